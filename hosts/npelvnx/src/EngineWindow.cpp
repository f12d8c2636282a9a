// The hidden engine windows and the fetch dialog: their procedures are the module's
// exports KvEngineWndProc and KvEngineDlgProc.
#include "PlugInHostServices.h"

namespace npelvnx {

// The procedure is looked up by its exported name. If it is not found, no class is registered and
// creating an engine window fails.
void RegisterEngineClass() {
    WNDCLASSA cls = {};
    cls.style = 0;
    cls.lpfnWndProc = reinterpret_cast<WNDPROC>(GetProcAddress(PluginModule(), "KvEngineWndProc"));
    cls.hInstance = PluginModule();
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    cls.lpszClassName = kEngineClass;
    if (cls.lpfnWndProc) RegisterClassA(&cls);   // registered already after an earlier start
}

// The record arrives as the creation parameter and is kept in DWLP_USER, which stays null until
// WM_INITDIALOG. Closing clears fetchDialog before EndDialog, so the record does not keep a handle
// to a dialog that is going away.
INT_PTR CALLBACK FetchDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<InstanceRecord*>(lParam);
        record->fetchDialog = dialog;
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    case WM_CLOSE: {
        if (auto* record = reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER)))
            record->fetchDialog = nullptr;
        EndDialog(dialog, 0);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace npelvnx

using npelvnx::TheHostServices;

// The host services act first, then each message still goes on to DefWindowProcA. A timer tick
// passes a null instance, which means trying all deferred releases; kRetryRelease names one, or
// does the same as a tick when lParam is 0.
extern "C" LRESULT CALLBACK KvEngineWndProc(HWND window, UINT message, WPARAM wParam,
                                                                   LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: TheHostServices().OnEngineWindowDestroyed(window); break;
    case npelvnx::kRetryRelease: TheHostServices().OnRetry(window, reinterpret_cast<Instance*>(lParam)); break;
    case WM_TIMER: TheHostServices().OnRetry(window, nullptr); break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK KvEngineDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                                                   LPARAM lParam) {
    return npelvnx::FetchDialogProc(dialog, message, wParam, lParam);
}
