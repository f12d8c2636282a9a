/*
 * Edits the "Trusted Hosts" profile section in a modal dialog, with a list of hosts and a check
 * box for local files. RunSafeServersDialog keeps the object on its stack while Run blocks, and
 * Procedure passes the window's messages on to that object. Initialise fills the controls from the
 * section's keys, and later edits change only the controls. Save writes them back on OK, so Cancel
 * leaves the section as it was.
 */
#include "SafeServersDialog.h"
#include <string>
#include <vector>
#include "DialogIds.h"
#include "DialogSupport.h"
#include "LibraryModule.h"
#include "kv/Loader.h"

namespace commonui {
namespace {
constexpr const char* TrustedHostsSection = "Trusted Hosts";
// Shares the section with the host names but is shown as the check box, not as a row of the list.
constexpr const char* LocalFilesKey = "Local Files";

class SafeServersDialog {
public:
    explicit SafeServersDialog(ProjectCache* environment)
        : environment_(environment), grey_(CreateSolidBrush(DialogGrey)) {}
    // The brush is handed out for painting, so it must last until the dialog has closed; Run
    // returns only then.
    ~SafeServersDialog() { DeleteObject(grey_); }

    INT_PTR Run(HWND owner) {
        return DialogBoxParamA(LibraryModule(), MAKEINTRESOURCEA(IDD_SAFE_SERVERS), owner, &Procedure,
                               reinterpret_cast<LPARAM>(this));
    }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(window, DWLP_USER, lParam);
            // Set before the message is handled, because Initialise already reaches the controls
            // through window_.
            reinterpret_cast<SafeServersDialog*>(lParam)->window_ = window;
        }
        auto* self = reinterpret_cast<SafeServersDialog*>(GetWindowLongPtrA(window, DWLP_USER));
        // Messages that arrive before WM_INITDIALOG find no stored pointer and get the default
        // handling.
        return self ? self->Handle(message, wParam) : FALSE;
    }

    INT_PTR Handle(UINT message, WPARAM wParam) {
        switch (message) {
        case WM_INITDIALOG:
            Initialise();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        // For these messages a dialog procedure returns the brush itself as its result, not just
        // TRUE or FALSE.
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
            return AnswerDialogColor(message, wParam, grey_);
        default:
            return FALSE;
        }
    }

    void OnCommand(int id, int code) {
        switch (id) {
        case IDC_HOST_NAME:
            if (code == EN_CHANGE) EnableControl(IDC_HOST_ADD, !ControlText(window_, IDC_HOST_NAME).empty());
            break;
        case IDC_HOST_ADD: AddHost(); break;
        case IDC_HOST_REMOVE: RemoveHighlighted(); break;
        case IDC_HOSTS:
            if (code == LBN_SELCHANGE) EnableControl(IDC_HOST_REMOVE, SendMessageA(List(), LB_GETCOUNT, 0, 0) > 0);
            break;
        case IDC_HOSTS_HELP: case ID_HELP_COMMAND: ShowCurrentHelp(environment_); break;
        case IDOK: Save(); EndDialog(window_, IDOK); break;
        case IDCANCEL: EndDialog(window_, IDCANCEL); break;
        default: break;
        }
    }

    void Initialise() {
        std::vector<std::string> keys;
        // When the keys cannot be read, the list stays empty and the check box keeps its initial
        // state.
        if (!ReadSectionKeys(EnvironmentLoader(environment_), TrustedHostsSection, &keys)) return;
        bool trustLocal = false;
        for (const std::string& key : keys) {
            if (lstrcmpiA(key.c_str(), LocalFilesKey) == 0)
                trustLocal = true;
            else
                SendMessageA(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
        }
        CheckDlgButton(window_, IDC_TRUST_LOCAL, trustLocal ? BST_CHECKED : BST_UNCHECKED);
    }

    // Enter in the host box reaches the default button, Add, only while Add is enabled.
    void AddHost() {
        if (!IsWindowEnabled(GetDlgItem(window_, IDC_HOST_ADD))) return;
        std::string host = ControlText(window_, IDC_HOST_NAME);
        if (host.empty()) return;
        SendMessageA(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(host.c_str()));
        SetDlgItemTextA(window_, IDC_HOST_NAME, "");
        EnableControl(IDC_HOST_ADD, false);
    }

    void RemoveHighlighted() {
        // A deletion pulls the next host into the same row, so the row number grows only when a
        // host stays. The count is asked anew each time because it shrinks along the way.
        for (int row = 0; row < SendMessageA(List(), LB_GETCOUNT, 0, 0);) {
            if (SendMessageA(List(), LB_GETSEL, row, 0) > 0)
                SendMessageA(List(), LB_DELETESTRING, row, 0);
            else
                ++row;
        }
        EnableControl(IDC_HOST_REMOVE, false);
    }

    // The section is written whole: every old key goes, every listed host comes back
    // with an empty value, and "Local Files" when local files are trusted.
    void Save() {
        Loader* loader = EnvironmentLoader(environment_);
        if (!loader) return;
        // A null key stands for the whole section. This must come before the writes: done later it
        // would wipe them, and left out it would let hosts removed from the list survive.
        loader->DeleteProfileKey(TrustedHostsSection, nullptr);
        int count = static_cast<int>(SendMessageA(List(), LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            loader->WriteProfileString(TrustedHostsSection, ListRowText(List(), row).c_str(), "");
        if (IsDlgButtonChecked(window_, IDC_TRUST_LOCAL) == BST_CHECKED)
            loader->WriteProfileString(TrustedHostsSection, LocalFilesKey, "");
    }

    HWND List() const { return GetDlgItem(window_, IDC_HOSTS); }
    void EnableControl(int id, bool on) { EnableWindow(GetDlgItem(window_, id), on); }

    ProjectCache* environment_;
    HBRUSH grey_;
    HWND window_ = nullptr;
};
}

// Gives IDOK or IDCANCEL according to how the dialog was closed; a value of 0 or -1 comes from the
// system when the dialog could not be run.
INT_PTR RunSafeServersDialog(HWND owner, ProjectCache* environment) {
    SafeServersDialog dialog(environment);
    return dialog.Run(owner);
}
}
