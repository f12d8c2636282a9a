// Reload and Close asked for by an event procedure replace or discard the form's objects,
// among them the control whose window procedure fired the event and still runs when the
// procedure returns. The request is therefore carried out later, from a message loop,
// once no window procedure of the engine is on the stack: event firing posts it to a
// message-only window of the engine, and a request that arrives while an engine window
// procedure runs (a nested loop: DoEvents, a modal form, a scroll bar's tracking) waits
// until the outermost such procedure has returned, which posts it again.
#include <vector>
#include "Engine.h"

namespace {

constexpr UINT kRunRequests = WM_APP + 0x3A1;
const char kRequestClass[] = "TRRequests";

struct PendingRequest {
    UINT instance, form;
    bool toDesign;   // the switch to design of a form that was stopped at a breakpoint
};

int g_windowProcDepth = 0;
bool g_waiting = false;
HWND g_requestWindow = nullptr;
std::vector<PendingRequest> g_pending;

void Post() {
    if (g_requestWindow) PostMessageA(g_requestWindow, kRunRequests, 0, 0);
}

// The form is looked up again by its handles: it may have closed since the request.
void CarryOut(PendingRequest request) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(request.instance), request.form);
    if (!form || form->mode != kModeRun) return;
    if (request.toDesign) {
        form->reloadRequested = 0;
        form->pointerMode = 2;
        if (IDSGNDesignerMode(form, 1) == 0) TellOleContainersMode(form, kModeDesign);
        return;
    }
    if (!form->reloadRequested) return;
    int answer = FORMCarryOutReloadRequest(form);
    if (answer == 1) TRRaiseMessage(form->instance, form, 19, 1002, 0, 0);
}

void RunPending() {
    if (g_windowProcDepth > 0) {
        g_waiting = true;
        return;
    }
    std::vector<PendingRequest> requests;
    requests.swap(g_pending);
    for (PendingRequest request : requests) CarryOut(request);
}

LRESULT CALLBACK RequestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunRequests) return DefWindowProcA(window, message, wParam, lParam);
    RunPending();
    return 0;
}

bool RequestWindow() {
    if (g_requestWindow && IsWindow(g_requestWindow)) return true;
    HINSTANCE module = GUIGetInstance();
    WNDCLASSA wc = {};
    if (!GetClassInfoA(module, kRequestClass, &wc)) {
        wc.lpfnWndProc = RequestWindowProc;
        wc.hInstance = module;
        wc.lpszClassName = kRequestClass;
        if (!RegisterClassA(&wc)) return false;
    }
    g_requestWindow = CreateWindowExA(0, kRequestClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    return g_requestWindow != nullptr;
}

}  // namespace

EngineWindowProcScope::EngineWindowProcScope() { ++g_windowProcDepth; }

EngineWindowProcScope::~EngineWindowProcScope() {
    if (--g_windowProcDepth == 0 && g_waiting) {
        g_waiting = false;
        Post();
    }
}

namespace {

void Defer(TRForm* form, bool toDesign) {
    for (const PendingRequest& request : g_pending)
        if (request.instance == form->instance && request.form == form->handle && request.toDesign == toDesign) return;
    if (!RequestWindow()) {
        DebugOutput(0x0008, "the form's request cannot be carried out: no request window");
        return;
    }
    g_pending.push_back({form->instance, form->handle, toDesign});
    Post();
}

}  // namespace

void FORMDeferReloadRequest(TRForm* form) { Defer(form, false); }

// The stopped procedure is told to end; the design objects come back once it has left
// the stack, since its objects are still in use until then.
void FORMDeferDesignSwitch(TRForm* form) { Defer(form, true); }

// Close (the reload file is empty) sends the form back to design; a reload file is
// loaded in the form's place and run.
int FORMCarryOutReloadRequest(TRForm* form) {
    if (form->reloadFile[0]) return IDSGNLoadAndRun(form);
    if (form->shownByScript) return 0;
    if (form->stopped) {
        MessageBoxA(nullptr, "Please end debug session normally", "Not yet implemented", MB_OK | MB_TASKMODAL);
        return 0;
    }
    form->reloadRequested = 0;
    form->debugFlag = 0;
    form->pointerMode = 2;
    TRRaiseMessage(form->instance, form, 18, 3, 2, 0);
    if (int result = IDSGNDesignerMode(form, 1)) return result;
    TRInternalCallback(form->instance, form, 402, 0);
    return 0;
}
