/*
 * Runs the viewer's top-level window, with a view that fills its client area and shows the app's
 * document. Windows messages come through FrameProc to OnMessage, and menu commands go on to
 * OnCommand, which leaves opening, saving and closing to the document and keeps the title in step.
 * A close starts with WM_CLOSE and destroys the frame only when the project agrees and no instance
 * is shown any more; WM_DESTROY then ends the message loop. RenderAndClose writes a picture of the
 * view and posts the same WM_CLOSE. Create has to succeed before the other steps are of use.
 */
#include "MainFrame.h"
#include "ViewerPermissions.h"
#include <commdlg.h>
#include <cstdio>
#include "Snapshot.h"
#include "UnattendedBoxes.h"
#include "ViewerApp.h"
#include "ViewerDocument.h"
#include "ViewerResources.h"
#include "ViewerStrings.h"
#include "ViewerView.h"
#include "WindowHideWatch.h"

namespace viewer {
namespace {
const char* const kFrameClass = "KvMainFrame";
// Its lParam carries an Instance pointer, which OnMessage passes on to CloseViewerProject.
constexpr UINT kCloseRetry = WM_USER + 1;
// Create gives this number to the hide watch, and OnMessage takes the notice under it.
constexpr UINT kWindowHidden = WM_USER + 2;

void RegisterFrameClass(WNDPROC procedure) {
    WNDCLASSA cls = {};
    if (GetClassInfoA(GetModuleHandleA(nullptr), kFrameClass, &cls)) return;
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = procedure;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    cls.lpszClassName = kFrameClass;
    RegisterClassA(&cls);
}

// The file filter of the common dialogs: the document's own type, the other project
// file kind, and every file.
std::string FileFilter() {
    // The dialogs want pairs of label and pattern, each ended by a null, and one more null after
    // the last. The nulls are added as single characters, since one inside a literal would cut the
    // text there. DocumentField(4) has to start with its dot, as it follows the star directly.
    std::string filter = DocumentField(3) + '\0' + "*" + DocumentField(4) + '\0';
    filter += std::string("Projects (*.kvp)") + '\0' + "*.kvp" + '\0';
    filter += std::string("All Files (*.*)") + '\0' + "*.*" + '\0';
    return filter + '\0';
}

// Asks for a file; `proposed` (a full path, or empty) gives the folder the dialog opens
// in and the name it offers.
bool AskFileName(HWND owner, bool save, const std::string& proposed, std::string* path) {
    char buffer[MAX_PATH * 4] = "";
    // C:\work\a.kvp splits into the folder C:\work and the name a.kvp; an empty proposal leaves
    // both empty.
    size_t slash = proposed.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? "" : proposed.substr(0, slash);
    std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    // A name too long for the buffer is left out rather than offered cut short.
    if (name.size() < sizeof buffer) lstrcpynA(buffer, name.c_str(), int(sizeof buffer));
    // The request below holds pointers only, so filter, extension and folder have to live until
    // the dialog returns.
    std::string filter = FileFilter();
    std::string extension = DocumentField(4);
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = buffer;
    request.nMaxFile = sizeof buffer;
    request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The dialog wants the extension without its dot. A field of one character or none gives null,
    // and nothing is appended to a typed name.
    request.lpstrDefExt = extension.size() > 1 ? extension.c_str() + 1 : nullptr;
    request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    BOOL chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    // A cancelled dialog and a failed one look the same to the caller, and path keeps its old
    // value.
    if (!chosen) return false;
    *path = buffer;
    return true;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        std::string line = LoadText(IDS_VERSION) + "2.11 - 32 bit";
        SetDlgItemTextA(dialog, IDC_VERSION_LINE, line.c_str());
        SendDlgItemMessageA(dialog, IDC_PROGRAM_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_APPLICATION)), 0);
        return TRUE;
    }
    case WM_COMMAND:
        // Esc and the close box arrive as IDCANCEL, so they end the dialog as well.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}
}  // namespace

MainFrame::MainFrame(ViewerApp& app) : app_(app) {}

// The watch stops before the window it reports to goes. frame_ is already null when WM_DESTROY has
// been handled, so the window is not destroyed twice.
MainFrame::~MainFrame() {
    StopWindowHideWatch();
    if (frame_) DestroyWindow(frame_);
}

// Passes this object as the creation parameter, from which FrameProc ties the window to it. On
// false the frame may already exist; the destructor then destroys it.
bool MainFrame::Create() {
    RegisterFrameClass(FrameProc);
    HINSTANCE module = GetModuleHandleA(nullptr);
    accelerators_ = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    std::string title = LoadText(IDS_APP_TITLE);
    frame_ = CreateWindowExA(0, kFrameClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                             CW_USEDEFAULT, 640, 480, nullptr, LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME)),
                             module, this);
    if (!frame_) return false;
    view_ = CreateViewerView(frame_, app_.Document());
    if (!view_) return false;
    // Called by hand, because a WM_SIZE that came before view_ was set had no effect.
    LayoutView();
    StartWindowHideWatch(frame_, view_, kWindowHidden);
    return true;
}

void MainFrame::ShowInitially(int show) {
    ShowWindow(frame_, show);
    if (show != SW_HIDE) UpdateWindow(frame_);
}

LRESULT CALLBACK MainFrame::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_NCCREATE find no object and get the default handling. frame_ is set
    // here and not just after CreateWindowExA returns, because OnMessage already needs it for the
    // messages sent during creation.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainFrame*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->frame_ = window;
    }
    auto* self = reinterpret_cast<MainFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT MainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: LayoutView(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    case WM_INITMENUPOPUP: OnInitMenuPopup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    // The end of the Windows session goes through the same close protocol; a project that refuses
    // is reported as FALSE.
    case WM_QUERYENDSESSION: return app_.CloseViewerProject(nullptr) ? TRUE : FALSE;
    case kCloseRetry: app_.CloseViewerProject(reinterpret_cast<Instance*>(lParam)); return 0;
    // A form of the project hid itself or closed (the sample's File > Exit hides its
    // form): the project closes when nothing of it shows any more.
    case kWindowHidden:
        WindowHideNoticeTaken();
        // A box without an owner window (the project's questions and messages) leaves
        // nothing active when it closes, since it disables the frame while it shows: the
        // frame takes the activation back, and with it the shown form the focus.
        if (!GetForegroundWindow() && IsWindowVisible(frame_) && IsWindowEnabled(frame_)) SetForegroundWindow(frame_);
        if (app_.Document() && app_.Document()->CloseWhenNothingShows()) UpdateTitle();
        return 0;
    case WM_ACTIVATE: {
        // The default handling comes first: it gives the frame the focus, which WM_SETFOCUS then
        // passes to the view.
        LRESULT result = DefWindowProcA(frame_, message, wParam, lParam);
        app_.PointHelpAtViewer();
        return result;
    }
    case WM_SETFOCUS:
        if (view_) SetFocus(view_);
        return 0;
    case WM_DESTROY:
        // The view is a child and goes with the frame, so both handles are cleared; LayoutView,
        // UpdateTitle and PreTranslate do nothing from then on.
        StopWindowHideWatch();
        frame_ = nullptr;
        view_ = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(frame_, message, wParam, lParam);
}

void MainFrame::OnCommand(UINT id) {
    ViewerDocument* document = app_.Document();
    switch (id) {
    case ID_FILE_NEW: document->OnNewDocument(); UpdateTitle(); break;
    case ID_FILE_OPEN: PromptOpen(); break;
    case ID_FILE_SAVE:
        // OnInitMenuPopup does not grey Save, so the command can arrive without a project and is
        // ignored here.
        if (!document->HoldsProject()) break;
        if (document->PathName().empty()) PromptSaveAs();
        else document->OnSaveDocument(document->PathName().c_str());
        break;
    case ID_FILE_SAVE_AS:
        if (document->HoldsProject()) PromptSaveAs();
        break;
    case ID_FILE_CLOSE:
        if (document->ShowsInstance()) document->OnCloseDocument();
        UpdateTitle();
        break;
    case ID_FILE_REVOKE_PERMISSIONS: RevokePermissions(document->Cache(), document->PathName()); break;
    // Posted rather than called, so the command finishes first and the close takes the same way as
    // one from the close box.
    case ID_APP_EXIT: PostMessageA(frame_, WM_CLOSE, 0, 0); break;
    case ID_APP_ABOUT:
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), frame_, AboutProc, 0);
        break;
    case ID_HELP: app_.ShowHelp(); break;
    }
}

// The close protocol first; then the shown component goes, then the frame.
void MainFrame::OnClose() {
    // A refusal by the project stops the close with everything still in place.
    if (!app_.CloseViewerProject(nullptr)) return;
    ViewerDocument* document = app_.Document();
    if (document->ShowsInstance()) document->OnCloseDocument();
    // OnCloseDocument may leave the instance shown; the frame stays open then. Otherwise the
    // contents are deleted while the frame and view still exist.
    if (document->ShowsInstance()) return;
    document->DeleteContents();
    DestroyWindow(frame_);
}

// Runs before a menu drops down and reads the state afresh, so no other code has to keep the items
// up to date. An item that is not in the menu being opened is simply not found.
void MainFrame::OnInitMenuPopup(HMENU menu) {
    ViewerDocument* document = app_.Document();
    EnableMenuItem(menu, ID_FILE_SAVE_AS, MF_BYCOMMAND | (document->HoldsProject() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_FILE_CLOSE, MF_BYCOMMAND | (document->ShowsInstance() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_FILE_REVOKE_PERMISSIONS, MF_BYCOMMAND | (document->HoldsProject() ? MF_ENABLED : MF_GRAYED));
}

void MainFrame::LayoutView() {
    if (!frame_ || !view_) return;
    RECT client;
    GetClientRect(frame_, &client);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    MoveWindow(view_, 0, 0, client.right, client.bottom, TRUE);
}

bool MainFrame::OpenDocumentFile(const char* path) {
    char full[MAX_PATH * 4] = "";
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    // The length is 0 on failure and the size needed when the buffer is too small; in both cases
    // the path is used as given. A full path keeps a later save on the same file even if the
    // current directory has changed.
    const char* chosen = length > 0 && length < sizeof full ? full : path;
    if (!app_.Document()->OnOpenDocument(chosen)) return false;
    app_.Document()->SetPathName(chosen);
    UpdateTitle();
    return true;
}

// The document takes the new path after the save has succeeded, so a failed one leaves its old
// path and title.
bool MainFrame::SaveDocumentAs(const char* path) {
    if (!app_.Document()->OnSaveDocument(path)) return false;
    app_.Document()->SetPathName(path);
    UpdateTitle();
    return true;
}

void MainFrame::PromptOpen() {
    std::string path;
    if (AskFileName(frame_, false, "", &path)) OpenDocumentFile(path.c_str());
}

void MainFrame::PromptSaveAs() {
    std::string path;
    // The shown project's own folder and name are proposed.
    if (AskFileName(frame_, true, app_.Document()->PathName(), &path)) SaveDocumentAs(path.c_str());
}

void MainFrame::DetachDocument() {
    // Clears the view's user data alone; the window itself stays.
    if (view_) SetWindowLongPtrA(view_, GWLP_USERDATA, 0);
}

void MainFrame::UpdateTitle() {
    if (!frame_) return;
    std::string title = app_.Document()->Title() + " - " + LoadText(IDS_APP_TITLE);
    SetWindowTextA(frame_, title.c_str());
}

// True means the message was used up as a shortcut and must not be dispatched again. Messages for
// windows outside the frame are let through, so typing in another top-level window does not set
// off the frame's commands.
bool MainFrame::PreTranslate(MSG* message) {
    if (!frame_) return false;
    if (message->hwnd != frame_ && !IsChild(frame_, message->hwnd)) return false;
    return accelerators_ && TranslateAcceleratorA(frame_, accelerators_, message);
}

// The shown form starts running from the message loop: its queue is emptied first.
void PumpUntilIdle() {
    // A return is possible from the fourth round on, so a queue that is empty from the start still
    // gets three pauses of 10 ms for timers and late messages. With messages turning up in every
    // round, it stops after 100 rounds.
    MSG message;
    for (int round = 0; round < 100; ++round) {
        bool any = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (!any && round > 2) return;
        Sleep(10);
    }
}

// Lets the form start and settle before its picture is taken. The answer tells whether the picture
// was written; the frame is asked to close either way, and the caller's message loop has to run
// for that to happen.
bool MainFrame::RenderAndClose(const std::string& pngPath) {
    PumpUntilIdle();
    std::string error;
    // A box answered in place of the user means the form is not what its author meant
    // to show (a library missing, a script stopped): no picture of it is made.
    bool written = false;
    if (UnattendedBoxSeen()) error = "the project reported an error";
    else written = RenderWindowToPng(view_, pngPath, &error);
    char line[MAX_PATH * 4 + 64];
    if (written) std::snprintf(line, sizeof line, "The start form was rendered into %s\n", pngPath.c_str());
    else std::snprintf(line, sizeof line, "Rendering into %s failed: %s\n", pngPath.c_str(), error.c_str());
    DWORD moved = 0;
    HANDLE out = GetStdHandle(written ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A windowed program may have no standard handles, so the handle is checked before the line is
    // written.
    if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, line, DWORD(strlen(line)), &moved, nullptr);
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    return written;
}

}  // namespace viewer
