/*
 * Shows a modal dialog that edits which actions are restricted in each "sec-" section, plus one
 * prompt setting shared by them all. Initialise loads the environments and fills both lists; from
 * then on a list row number is the index into the matching vector, so the list boxes must keep
 * insertion order. TransferActions carries data both ways: to the list it refreshes from the cache
 * and sets highlights, from the list it writes values to the cache and the profile. Edits are
 * stored when the user picks another environment, presses OK or closes from the system menu.
 */
#include "SecurityPrefsDialog.h"
#include <cstring>
#include "DialogIds.h"
#include "DialogSupport.h"
#include "SafeServersDialog.h"
#include "LibraryModule.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

namespace commonui {
namespace {
constexpr const char* EnvironmentPrefix = "sec-";
constexpr int32_t SecurityHelpContext = 900305;
}

SecurityPrefsDialog::SecurityPrefsDialog(HWND owner, int16_t useOwner, ProjectCache* environment, Loader* loader)
    : owner_(owner), useOwner_(useOwner), environment_(environment), loader_(loader),
      grey_(CreateSolidBrush(DialogGrey)) {}

// The brush has to live as long as the window, because it is handed to the colour messages until
// the dialog is gone.
SecurityPrefsDialog::~SecurityPrefsDialog() { DeleteObject(grey_); }

INT_PTR SecurityPrefsDialog::Run() {
    return DialogBoxParamA(LibraryModule(), MAKEINTRESOURCEA(IDD_SECURITY_PREFS), owner_, &Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK SecurityPrefsDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        reinterpret_cast<SecurityPrefsDialog*>(lParam)->window_ = window;
    }
    // Windows sends some messages, WM_SETFONT for one, before WM_INITDIALOG has stored the
    // pointer. Those find null here and get the default handling.
    auto* self = reinterpret_cast<SecurityPrefsDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR SecurityPrefsDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return TRUE;   // the first control takes the focus
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        // A close from the system menu keeps what the user set, then closes as cancelled.
        if ((wParam & 0xFFF0) == SC_CLOSE) SaveShown();
        // FALSE passes the message on to the default dialog handling, which does the closing
        // itself.
        return FALSE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return AnswerDialogColor(message, wParam, grey_);
    default:
        (void)lParam;
        return FALSE;
    }
}

void SecurityPrefsDialog::OnCommand(int id, int code) {
    switch (id) {
    case IDC_ENVIRONMENTS:
        if (code == LBN_SELCHANGE) EnvironmentChanged();
        break;
    case IDOK:
        SaveShown();
        EndDialog(window_, IDOK);
        break;
    case IDCANCEL:   // Escape: the shown environment is not saved
        EndDialog(window_, IDCANCEL);
        break;
    case IDC_PREFS_HELP:
    case ID_HELP_COMMAND:
        ShowCurrentHelp(environment_);
        break;
    case IDC_SAFE_SERVERS:
        RunSafeServersDialog(window_, environment_);
        break;
    default:
        break;
    }
}

void SecurityPrefsDialog::Initialise() {
    LoadEnvironments();
    if (environment_) environment_->GetPromptForOverride(&prompt_);
    HWND list = GetDlgItem(window_, IDC_ENVIRONMENTS);
    // The text shown skips the four characters of the prefix: section "sec-lab" appears as "lab",
    // while the full name stays in environments_ for lookups.
    for (const Environment& environment : environments_)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(environment.section.c_str() + 4));
    if (!environments_.empty()) {
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        current_ = 0;
    }
    // FillActions must run before TransferActions, since a highlight can only be set on a row that
    // exists.
    FillActions();
    CheckDlgButton(window_, IDC_PROMPT_OVERRIDE, prompt_ ? BST_CHECKED : BST_UNCHECKED);
    TransferActions(Direction::ToList, -1);
    SetHelpContext(environment_, SecurityHelpContext);
}

// Environments are the [prefs] keys that start with "sec-" exactly; each lists the
// actions of its section that the cache knows and has flagged.
void SecurityPrefsDialog::LoadEnvironments() {
    std::vector<std::string> keys;
    if (!ReadSectionKeys(loader_, "prefs", &keys)) return;
    for (const std::string& key : keys) {
        // A key shorter than the prefix compares unequal, so "sec" is skipped while "sec-lab" is
        // taken.
        if (key.compare(0, 4, EnvironmentPrefix) != 0) continue;
        Environment environment{key, {}};
        std::vector<std::string> actions;
        ReadSectionKeys(loader_, key.c_str(), &actions);
        for (const std::string& action : actions) {
            const char* value = nullptr;
            int16_t flag = 0;
            // Actions that fail the lookup or carry flag 0 are left out of the vector altogether,
            // so they get no row and are not written back.
            if (environment_ && environment_->GetPreference(key.c_str(), action.c_str(), &value, &flag) == KvOk && flag)
                environment.actions.push_back({action, value ? value : "", 1});
        }
        environments_.push_back(std::move(environment));
    }
}

// Rebuilds the action rows for the selected environment, names only; the highlights come from a
// later TransferActions to the list. With no selection the list is left empty.
void SecurityPrefsDialog::FillActions() {
    HWND list = GetDlgItem(window_, IDC_ACTIONS);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    LRESULT row = SendDlgItemMessageA(window_, IDC_ENVIRONMENTS, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR || row < 0 || static_cast<size_t>(row) >= environments_.size()) return;
    for (const Action& action : environments_[static_cast<size_t>(row)].actions)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(action.name.c_str()));
}

// Index -1 means the row now selected. If nothing is selected either, LB_GETCURSEL also gives -1,
// the actions are skipped and just the prompt setting is stored. That setting is written in both
// directions, so callers must bring prompt_ up to date first if the check box is to count. An
// empty environment list returns -1 before anything is written.
int16_t SecurityPrefsDialog::TransferActions(Direction direction, int index) {
    if (environments_.empty()) return -1;
    if (index == -1) index = static_cast<int>(SendDlgItemMessageA(window_, IDC_ENVIRONMENTS, LB_GETCURSEL, 0, 0));
    if (index >= 0 && static_cast<size_t>(index) < environments_.size()) {
        Environment& environment = environments_[static_cast<size_t>(index)];
        for (size_t k = 0; k < environment.actions.size(); ++k)
            TransferAction(direction, environment.section, environment.actions[k], static_cast<int>(k));
    }
    if (loader_) loader_->WriteProfileString("prefs", "PromptForOverride", prompt_ ? "1" : "0");
    if (environment_) environment_->SetPromptForOverride(prompt_);
    return 0;
}

// Row k of the action list is action k: highlighted means restricted, value "0".
void SecurityPrefsDialog::TransferAction(Direction direction, const std::string& section, Action& action, int row) {
    HWND list = GetDlgItem(window_, IDC_ACTIONS);
    if (direction == Direction::ToList) {
        const char* value = nullptr;
        int16_t flag = 0;
        if (environment_ && environment_->GetPreference(section.c_str(), action.name.c_str(), &value, &flag) == KvOk) {
            action.value = value ? value : "";
            action.flag = flag;
        }
        // Only the first character decides: "0" highlights the row, while "1" or an empty value
        // clears it.
        SendMessageA(list, LB_SETSEL, !action.value.empty() && action.value[0] == '0', row);
        return;
    }
    // LB_GETSEL gives a positive number for a highlighted row, 0 for a plain one and LB_ERR (-1)
    // for a bad row, so an error counts as not restricted.
    action.value = SendMessageA(list, LB_GETSEL, row, 0) > 0 ? "0" : "1";
    if (environment_)   // an entry the cache lost is simply not updated there
        environment_->SetPreference(section.c_str(), action.name.c_str(), action.value.c_str(), action.flag);
    if (loader_) loader_->WriteProfileString(section.c_str(), action.name.c_str(), action.value.c_str());
}

// By the time LBN_SELCHANGE arrives the list box has moved to the new row, but the action list
// still shows the old environment. Its highlights are therefore read with the old index before
// FillActions clears them. Going from row 0 to row 2 stores environment 0, then loads environment
// 2. Picking the same row again does nothing, which keeps unsaved highlights.
void SecurityPrefsDialog::EnvironmentChanged() {
    int old = current_;
    current_ = static_cast<int>(SendDlgItemMessageA(window_, IDC_ENVIRONMENTS, LB_GETCURSEL, 0, 0));
    if (current_ == old || old == -1) return;
    TransferActions(Direction::FromList, old);
    prompt_ = IsDlgButtonChecked(window_, IDC_PROMPT_OVERRIDE) == BST_CHECKED ? 1 : 0;
    FillActions();
    TransferActions(Direction::ToList, -1);
}

void SecurityPrefsDialog::SaveShown() {
    prompt_ = IsDlgButtonChecked(window_, IDC_PROMPT_OVERRIDE) == BST_CHECKED ? 1 : 0;
    TransferActions(Direction::FromList, -1);
}
}
