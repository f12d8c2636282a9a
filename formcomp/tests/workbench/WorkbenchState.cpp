#include "WorkbenchState.h"
#include <cstdio>
#include <utility>
#include "kv/Form.h"
#include "ToolPalette.h"
#include "kv.h"

namespace {

const char* Text(const char* text) { return text ? text : ""; }

// The events whose scripts the session writes and reads back.
const char* const kEvents[] = {"Click", "Load", "Change"};

void WriteObject(FILE* out, HCTL object) {
    RECT r = {};
    IOBJGetPosition(object, &r);
    std::fprintf(out, "object|%s|%s|%ld,%ld,%ld,%ld|%d|%d|%s|%06lX|%s,%u,%d\n", Text(IOBJGetName(object)),
                 Text(IOBJGetClassName(object)), r.left, r.top, r.right, r.bottom, IOBJGetTabIndex(object),
                 IOBJIsSelected(object) ? 1 : 0, Text(IOBJGetText(object)),
                 static_cast<unsigned long>(IOBJGetBackColor(object) & 0xFFFFFF), Text(IOBJGetFontName(object)),
                 IOBJGetFontSize(object), IOBJGetFontStyle(object, 1));
    for (const char* event : kEvents) {
        const char* script = IOBJGetScript(object, event);
        if (!script || !script[0]) continue;
        std::fprintf(out, "script|%s|%s|", Text(IOBJGetName(object)), event);
        for (const char* c = script; *c; ++c)
            if (*c == '\n') std::fputs("\\n", out);
            else if (*c != '\r') std::fputc(*c, out);
        std::fputc('\n', out);
    }
}

void WriteScreenRect(FILE* out, HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    std::fprintf(out, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
}

// The variable window at a debugger stop: its caption, its owner's caption, and each line
// of its list (tabs kept).
void WriteVariableWindow(FILE* out) {
    HWND frame = FindWindowA("VariableEditor", nullptr);
    if (!frame || !IsWindowVisible(frame)) return;
    char caption[128] = "", owner[128] = "";
    GetWindowTextA(frame, caption, sizeof caption);
    if (HWND ownerWindow = GetWindow(frame, GW_OWNER)) GetWindowTextA(ownerWindow, owner, sizeof owner);
    std::fprintf(out, "variables|%s|%s", caption, owner);
    HWND list = FindWindowExA(frame, nullptr, "listbox", nullptr);
    char line[512];
    for (LRESULT i = 0, n = list ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0; i < n; ++i)
        if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof line) &&
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(line)) != LB_ERR)
            std::fprintf(out, "|%s", line);
    std::fputc('\n', out);
}

// The script editor's find window: its title and each of its buttons and boxes with its
// text and place.
void WriteFindWindow(FILE* out) {
    HWND finder = FindWindowA("ScriptFindReplace", nullptr);
    if (!finder || !IsWindowVisible(finder)) return;
    char text[128] = "";
    GetWindowTextA(finder, text, sizeof text);
    std::fprintf(out, "finder|%s\n", text);
    for (HWND child = GetWindow(finder, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextA(child, text, sizeof text);
        std::fprintf(out, "findpart|%s|", text);
        WriteScreenRect(out, child);
        std::fputc('\n', out);
    }
}

// Where a person finds things on the screen: each palette button with the class it arms,
// the form surface's origin, and the property window's rows and value field.
void WriteScreen(FILE* out, UINT engine, UINT handle) {
    if (HWND palette = FindWindowA("TRtoolbar", "Controls"))
        for (HWND button = GetWindow(palette, GW_CHILD); button; button = GetWindow(button, GW_HWNDNEXT)) {
            auto* entry = reinterpret_cast<const formcomp::ToolButtonEntry*>(GetWindowLongPtrA(button, 0));
            if (!entry || !entry->className || !IsWindowVisible(button)) continue;
            std::fprintf(out, "palette|%s|", entry->className);
            WriteScreenRect(out, button);
            std::fputc('\n', out);
        }
    LPARAM surface = 0;
    if (TRFormAttrGet(engine, handle, 45, &surface) == 0 && surface) {
        POINT origin = {0, 0};
        ClientToScreen(reinterpret_cast<HWND>(surface), &origin);
        std::fprintf(out, "surface|%ld,%ld\n", origin.x, origin.y);
    }
    HWND list = nullptr, edit = nullptr;
    if (TRGetHWND(engine, 2, &list) == 0 && list && IsWindowVisible(list)) {
        RECT first = {};
        SendMessageA(list, LB_GETITEMRECT, WPARAM(SendMessageA(list, LB_GETTOPINDEX, 0, 0)), LPARAM(&first));
        POINT corner = {first.left, first.top};
        ClientToScreen(list, &corner);
        POINT right = {first.right, first.top};
        ClientToScreen(list, &right);
        // The rows below the list's client bottom are out of view until the list scrolls.
        RECT client = {};
        GetClientRect(list, &client);
        POINT bottom = {0, client.bottom};
        ClientToScreen(list, &bottom);
        std::fprintf(out, "propertylist|%ld,%ld|%ld|%ld|%ld|%ld|%ld\n", corner.x, corner.y, first.bottom - first.top,
                     long(SendMessageA(list, LB_GETTOPINDEX, 0, 0)), right.x, bottom.y,
                     long(SendMessageA(list, LB_GETCURSEL, 0, 0)));
        char name[128];
        for (LRESULT i = 0, n = SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i)
            if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof name) &&
                SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(name)) != LB_ERR)
                std::fprintf(out, "row|%ld|%s\n", long(i), name);
    }
    LPARAM scripts = 0;
    if (TRAttrGet(engine, 113, &scripts) == 0 && scripts && IsWindowVisible(reinterpret_cast<HWND>(scripts))) {
        // The object list, the event list and the script shown.
        std::fprintf(out, "scripteditor");
        for (HWND child = GetWindow(reinterpret_cast<HWND>(scripts), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char cls[32] = "", text[4096] = "";
            GetClassNameA(child, cls, sizeof cls);
            if (lstrcmpiA(cls, "ComboBox") != 0 && lstrcmpiA(cls, "Edit") != 0) continue;
            GetWindowTextA(child, text, sizeof text);
            std::fprintf(out, "|%s:%d:", cls, IsWindowEnabled(child) ? 1 : 0);
            for (const char* c = text; *c; ++c)
                if (*c == '\n') std::fputs("\\n", out);
                else if (*c != '\r' && *c != '|') std::fputc(*c, out);
        }
        std::fputc('\n', out);
    }
    HWND palette = nullptr;
    if (TRGetHWND(engine, 5, &palette) == 0 && palette && IsWindowVisible(palette)) {
        std::fprintf(out, "colourpalette|");
        WriteScreenRect(out, palette);
        std::fputc('\n', out);
    }
    WriteVariableWindow(out);
    WriteFindWindow(out);
    if (TRGetHWND(engine, 4, &edit) == 0 && edit && IsWindowVisible(edit)) {
        char text[256] = "";
        GetWindowTextA(edit, text, sizeof text);
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        std::fprintf(out, "valuefield|");
        WriteScreenRect(out, edit);
        std::fprintf(out, "|%d|%lu,%lu|%s\n", GetFocus() == edit ? 1 : 0, start, end, text);
    }
}

// What else a person points at: the size of the form's surface, the workbench's menu
// titles and the items of the menu open under one, and the rows of the variable window.
void WritePointerTargets(FILE* out, UINT engine, UINT handle) {
    LPARAM surface = 0;
    RECT client = {};
    if (TRFormAttrGet(engine, handle, 45, &surface) == 0 && surface &&
        GetClientRect(reinterpret_cast<HWND>(surface), &client))
        std::fprintf(out, "surfacesize|%ld,%ld\n", client.right, client.bottom);
    HWND workbench = FindWindowA("ElvaneDesignerWorkbench", nullptr);
    HMENU bar = workbench ? GetMenu(workbench) : nullptr;
    char text[128];
    for (int i = 0, n = bar ? GetMenuItemCount(bar) : 0; i < n; ++i) {
        RECT r;
        if (!GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION) || !GetMenuItemRect(workbench, bar, UINT(i), &r))
            continue;
        std::fprintf(out, "menu|%s|%ld,%ld,%ld,%ld\n", text, r.left, r.top, r.right, r.bottom);
        // A menu's items have a place on the screen only while it is open.
        HMENU popup = GetSubMenu(bar, i);
        for (int j = 0, m = popup ? GetMenuItemCount(popup) : 0; j < m; ++j)
            if (GetMenuStringA(popup, UINT(j), text, sizeof text, MF_BYPOSITION) && GetMenuItemRect(nullptr, popup, UINT(j), &r))
                std::fprintf(out, "menuitem|%s|%ld,%ld,%ld,%ld\n", text, r.left, r.top, r.right, r.bottom);
    }
    HWND variables = FindWindowA("VariableEditor", nullptr);
    HWND list = variables && IsWindowVisible(variables) ? FindWindowExA(variables, nullptr, "listbox", nullptr) : nullptr;
    for (LRESULT i = 0, n = list ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0; i < n; ++i) {
        RECT r;
        if (SendMessageA(list, LB_GETITEMRECT, WPARAM(i), LPARAM(&r)) == LB_ERR) continue;
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        std::fprintf(out, "variablerow|%ld|%ld,%ld,%ld,%ld\n", long(i), r.left, r.top, r.right, r.bottom);
    }
    HWND focus = GetFocus();
    if (list) std::fprintf(out, "variableedit|%d\n", focus && IsChild(list, focus) ? 1 : 0);
    // The script editor's caret line: where a debugger stop shows the statement reached.
    HWND scriptText = nullptr;
    if (TRGetHWND(engine, 17, &scriptText) == 0 && scriptText && IsWindowVisible(scriptText))
        std::fprintf(out, "scriptcaret|%ld\n", long(SendMessageA(scriptText, EM_LINEFROMCHAR, WPARAM(-1), 0)));
    // The places of the windows a person sees side by side: the workbench, its form's
    // frame and each tool window shown.
    LPARAM scripts = 0;
    HWND properties = nullptr, frame = nullptr;
    TRAttrGet(engine, 113, &scripts);
    if (TRGetHWND(engine, 1, &properties) == 0 && properties) properties = GetAncestor(properties, GA_ROOT);
    if (LPARAM surface = 0; TRFormAttrGet(engine, handle, 45, &surface) == 0 && surface)
        frame = GetAncestor(reinterpret_cast<HWND>(surface), GA_ROOT);
    const std::pair<const char*, HWND> shown[] = {{"workbench", workbench},
                                                  {"form", frame},
                                                  {"palette", FindWindowA("TRtoolbar", "Controls")},
                                                  {"properties", properties},
                                                  {"scripts", reinterpret_cast<HWND>(scripts)},
                                                  {"variables", variables}};
    for (const auto& [kind, window] : shown) {
        if (!window || !IsWindowVisible(window)) continue;
        std::fprintf(out, "window|%s|", kind);
        WriteScreenRect(out, window);
        std::fputc('\n', out);
    }
}

// Whether the workbench takes a person's input: its window enabled, which window holds the
// mouse capture, which window is active and which has the focus (their classes), whether
// Shift, Ctrl and Alt are down, and where its input last took the pointer.
void WriteInputState(FILE* out) {
    HWND workbench = FindWindowA("ElvaneDesignerWorkbench", nullptr);
    char capture[64] = "", active[64] = "", focus[64] = "";
    if (HWND w = GetCapture()) GetClassNameA(w, capture, sizeof capture);
    if (HWND w = GetActiveWindow()) GetClassNameA(w, active, sizeof active);
    if (HWND w = GetFocus()) GetClassNameA(w, focus, sizeof focus);
    std::fprintf(out, "input|%d|%s|%s|%s|%d%d%d\n", workbench && IsWindowEnabled(workbench) ? 1 : 0, capture, active, focus,
                 GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
    // The pointer's place when the message that asked for this report was taken: input is
    // taken before timers, so by now the mouse message of a pointer moved there, and with it
    // the cursor the window below chose, has been handled.
    DWORD taken = GetMessagePos();
    std::fprintf(out, "pointer|%d,%d\n", int(short(LOWORD(taken))), int(short(HIWORD(taken))));
}

}  // namespace

bool WriteFormState(FormEditor* editor, const std::string& path) {
    Form* form = nullptr;
    if (editor->GetForm(&form) != KvOk || !form) return false;
    UINT* field = nullptr;
    UINT engine = form->GetEngineInstanceRef(&field) == KvOk && field ? *field : 0;
    UINT handle = form->GetFormHandleRef(&field) == KvOk && field ? *field : 0;
    form->Release();
    std::string partial = path + ".part";
    FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) return false;
    HCTL formObject = TRGetFormControl(engine, handle);
    if (formObject) WriteObject(out, formObject);
    for (HCTL object = formObject ? TRGetControl(formObject, 4098) : nullptr; object; object = TRGetControl(object, 4099))
        WriteObject(out, object);
    TRDEBUGINFO debug = {};
    debug.size = sizeof debug;
    bool stopped = TRGetDebugInfo(engine, &debug) == 0 && debug.form != 0;
    std::fprintf(out, "debugger|%d\n", stopped ? 1 : 0);
    WriteScreen(out, engine, handle);
    WritePointerTargets(out, engine, handle);
    WriteInputState(out);
    bool written = std::fclose(out) == 0;
    // The reader sees a whole report or none.
    return written && MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
