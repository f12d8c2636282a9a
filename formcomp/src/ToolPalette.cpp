// The tool palette's window classes, its button table and the buttons' press handling.
#include "ToolPalette.h"
#include <cstring>

namespace formcomp {
namespace {

// Byte offsets into the palette window's extra memory: a word that is nonzero while it floats, and
// the PaletteOwner pointer.
constexpr int kFloatingOffset = 4;
constexpr int kOwnerOffset = 8;
// A draw state that shows the down image even when the button's pressed field is 0.
constexpr int kPressedState = 8;

// The buttons stand without gaps from index 0, and the first entry with command 0 ends them. Each
// button window points at its entry here, so an entry that moves needs its window's pointer set
// again.
ToolButtonEntry g_buttons[kMaxToolButtons];
HWND g_palette = nullptr;
HINSTANCE g_module = nullptr;
// True from the button press until its release or until ResetToolButtons(1).
bool g_tracking = false;
bool g_armed = false;

bool Floating(HWND palette) { return palette && GetWindowWord(palette, kFloatingOffset) != 0; }

PaletteOwner* OwnerOf(HWND palette) {
    return palette ? reinterpret_cast<PaletteOwner*>(GetWindowLongPtrA(palette, kOwnerOffset)) : nullptr;
}

ToolButtonEntry* EntryOf(HWND button) { return reinterpret_cast<ToolButtonEntry*>(GetWindowLongPtrA(button, 0)); }

void Repaint(ToolButtonEntry* entry) {
    if (entry && entry->window) {
        InvalidateRect(entry->window, nullptr, FALSE);
        // Paints at once instead of waiting for the message queue, so a press shows while the
        // mouse is still being handled.
        UpdateWindow(entry->window);
    }
}

void PlaceEntry(ToolButtonEntry& entry, int index) {
    // A single row with a step of 30 for buttons 28 wide: index 2 starts at x = 95.
    // LayoutToolButtons later moves the windows without changing these fields.
    entry.x = 30 * index + 35;
    entry.y = 3;
    entry.width = entry.height = kToolButtonSize;
}

void CreateToolButtonWindow(HWND parent, ToolButtonEntry* entry) {
    entry->window = CreateWindowExA(0, "ToolBarButton", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, entry->x, entry->y,
                                    entry->width, entry->height, parent, nullptr, g_module, nullptr);
    // The pointer is set only after creation, so messages sent during CreateWindowExA find a null
    // entry; ToolButtonProc has to allow for that.
    if (entry->window) SetWindowLongPtrA(entry->window, 0, reinterpret_cast<LONG_PTR>(entry));
    entry->pressed = 0;
    entry->drawState = 0;
}

void PaintToolButton(HWND window, ToolButtonEntry* entry) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HBITMAP image = entry && (entry->pressed == 1 || entry->drawState == kPressedState) ? entry->downImage
                                                                                        : entry ? entry->upImage : nullptr;
    if (image) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, image);
        BitBlt(dc, 0, 0, entry->width, entry->width, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before the DC goes, as it belongs to the entry and
        // is selected again at the next paint.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(window, &ps);
}

// The palette's frame snaps to whole buttons: as many columns as fit (no more than there
// are buttons) and as many rows as they need.
void SnapToButtons(WINDOWPOS* position) {
    int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    int width = position->cx < kToolButtonSize ? kToolButtonSize : position->cx;
    // Rounds to the nearest whole button. With a frame of 4, cx = 100 gives (100 + 14) / 28 = 4
    // buttons and a width of 120; ten buttons then need three rows. With only three buttons the
    // width shrinks to 92 and one row is enough.
    width = 2 * frameX + kToolButtonSize * ((width + kToolButtonSize / 2) / kToolButtonSize);
    int count = ToolButtonCount();
    int columns = width / kToolButtonSize;
    if (count < columns) {
        width = kToolButtonSize * count + 2 * frameX;
        columns = width / kToolButtonSize;
    }
    // An empty table gives zero columns, which would divide by zero below.
    if (columns < 1) columns = 1;
    int rows = count / columns + (count % columns ? 1 : 0);
    position->cx = width;
    position->cy = 2 * frameY + GetSystemMetrics(SM_CYCAPTION) + kToolButtonSize * rows;
}

}  // namespace

int RegisterToolBarClasses(HINSTANCE module) {
    WNDCLASSA known = {};
    if (GetClassInfoA(nullptr, "TRtoolbar", &known)) return 0;
    g_module = module;
    WNDCLASSA palette = {};
    palette.lpfnWndProc = ToolBarProc;
    // Must reach past the owner pointer at offset 8, whatever the pointer size.
    palette.cbWndExtra = 12 + sizeof(LONG_PTR);
    palette.hInstance = module;
    palette.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    palette.lpszClassName = "TRtoolbar";
    WNDCLASSA button = palette;
    button.lpfnWndProc = ToolButtonProc;
    button.cbWndExtra = sizeof(LONG_PTR);
    button.lpszClassName = "ToolBarButton";
    if (!RegisterClassA(&palette)) return 0;
    // Both classes or neither: the palette class is taken back when the button class fails.
    if (!RegisterClassA(&button)) {
        UnregisterClassA("TRtoolbar", module);
        return 0;
    }
    return 1;
}

// The whole table is emptied: no entry keeps the names or windows of an earlier palette.
void InitToolBar(HINSTANCE, HWND paletteWindow) {
    g_palette = paletteWindow;
    // Windows and bitmaps are not freed here. A button window frees its bitmaps through its entry
    // in WM_DESTROY, so the earlier buttons must be gone before this call.
    for (ToolButtonEntry& entry : g_buttons) entry = ToolButtonEntry{};
    g_tracking = g_armed = false;
}

void AddToolButton(int index, int command, HBITMAP upImage, HBITMAP downImage) {
    // The bitmaps belong to this call even when it refuses the index, so it deletes them. The last
    // slot is refused because the end mark needs the slot after the new button.
    if (index < 0 || index >= kMaxToolButtons - 1) {
        DeleteObject(upImage);
        DeleteObject(downImage);
        return;
    }
    ToolButtonEntry& entry = g_buttons[index];
    // This also clears the names, so SetToolButtonStrings has to follow AddToolButton.
    entry = ToolButtonEntry{};
    PlaceEntry(entry, index);
    entry.command = command;
    entry.upImage = upImage;
    entry.downImage = downImage;
    CreateToolButtonWindow(g_palette, &entry);
    // Ends the table right behind the new button, so buttons must be added in ascending order:
    // adding index 2 cuts off whatever stood from 3 on.
    g_buttons[index + 1].command = 0;
}

void SetToolButtonStrings(int index, const char* className, const char* moduleName) {
    if (index < 0 || index >= kMaxToolButtons) return;
    // Only the pointers are kept; the strings must live as long as the entry uses them.
    g_buttons[index].className = className;
    g_buttons[index].moduleName = moduleName;
}

int FindToolButton(const char* className, const char* moduleName) {
    if (!className || !moduleName) return -1;
    for (int i = 0; i < kMaxToolButtons; ++i) {
        const ToolButtonEntry& entry = g_buttons[i];
        // The search covers the whole table, not just the part before the end mark, and passes
        // over entries without both names.
        if (entry.className && entry.moduleName && strcmp(entry.className, className) == 0 &&
            strcmp(entry.moduleName, moduleName) == 0)
            return i;
    }
    return -1;
}

void RemoveToolButton(int index) {
    if (index < 0 || index >= kMaxToolButtons) return;
    // Destroyed before the entries shift: WM_DESTROY runs inside this call and frees the bitmaps
    // through the entry, which must still be this button's own.
    if (g_buttons[index].window) DestroyWindow(g_buttons[index].window);
    for (int i = index; i + 1 < kMaxToolButtons; ++i) {
        g_buttons[i] = g_buttons[i + 1];
        // An entry without a window, such as the end mark, moves down with its command unchanged.
        if (!g_buttons[i].window) continue;
        // Commands follow the position: after index 1 is removed, the button from index 2 changes
        // from 10002 to 10001. Its window must then point at the new slot, or it would paint and
        // free its neighbour's images.
        g_buttons[i].command = kFirstToolCommand + i;
        SetWindowLongPtrA(g_buttons[i].window, 0, reinterpret_cast<LONG_PTR>(&g_buttons[i]));
    }
    g_buttons[kMaxToolButtons - 1] = ToolButtonEntry{};
}

void SetToolButtonState(ToolButtonEntry* entry, int state) {
    entry->drawState = state;
    Repaint(entry);
}

void ResetToolButtons(int clearPressed) {
    // Pressed flags go before the repaint below, so the buttons come up at once. Without
    // clearPressed only the draw state is reset, and a pressed button keeps its down image.
    if (clearPressed) {
        g_tracking = false;
        for (ToolButtonEntry& entry : g_buttons) entry.pressed = 0;
    }
    for (int i = 0; i < kMaxToolButtons && g_buttons[i].command; ++i) SetToolButtonState(&g_buttons[i], 0);
}

void LayoutToolButtons(HWND paletteWindow) {
    RECT client;
    GetClientRect(paletteWindow, &client);
    int x = 0, y = 0;
    for (int i = 0; i < kMaxToolButtons && g_buttons[i].command; ++i) {
        if (g_buttons[i].window) MoveWindow(g_buttons[i].window, x, y, kToolButtonSize, kToolButtonSize, TRUE);
        // Wraps when the next button would start at or beyond the right edge: a client width of 84
        // holds x = 0, 28 and 56, then a new row begins.
        if (x + kToolButtonSize < client.right) {
            x += kToolButtonSize;
        } else {
            x = 0;
            y += kToolButtonSize;
        }
    }
}

int ToolButtonCount() {
    int count = 0;
    while (count < kMaxToolButtons && g_buttons[count].command) ++count;
    return count;
}

ToolButtonEntry* ToolButtonAt(int index) {
    return index >= 0 && index < ToolButtonCount() ? &g_buttons[index] : nullptr;
}

LRESULT CALLBACK ToolBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool floating = Floating(window);
    switch (message) {
    case WM_SIZE:
        // Only a floating palette arranges its buttons by its size; otherwise the message gets
        // default handling.
        if (!floating) break;
        LayoutToolButtons(window);
        return 0;
    case WM_ACTIVATE:
        // wParam is zero when the window is being deactivated.
        if (wParam)
            if (PaletteOwner* owner = OwnerOf(window)) owner->SelectPaletteHelp();
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        if (!floating) {
            RECT top = {client.left, client.top, client.right, client.top + 1};
            RECT bottom = {client.left, client.bottom - 1, client.right, client.bottom};
            FillRect(dc, &top, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE:
        // The window is hidden and the default handling, which would destroy it, is skipped, so
        // the buttons and their table remain for the next showing.
        ShowWindow(window, SW_HIDE);
        if (PaletteOwner* owner = OwnerOf(window)) owner->PaletteClosed();
        return 0;
    case WM_GETMINMAXINFO:
        if (!floating) break;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {2 * GetSystemMetrics(SM_CXFRAME) + kToolButtonSize,
                                                                 2 * GetSystemMetrics(SM_CYFRAME) + kToolButtonSize};
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        // With SWP_NOSIZE the cx and cy fields carry no size to snap.
        if (!floating || (position->flags & SWP_NOSIZE)) break;
        SnapToButtons(position);
        // The client area still has its old size here; WM_SIZE lays the buttons out again once the
        // new one is in force.
        LayoutToolButtons(window);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ToolButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ToolButtonEntry* entry = EntryOf(window);
    // The coordinates are signed: under capture the pointer can be left of or above the button,
    // and -5 would otherwise read as 65531.
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    RECT client;
    GetClientRect(window, &client);
    switch (message) {
    case WM_PAINT: PaintToolButton(window, entry); return 0;
    case WM_DESTROY:
        if (entry) {
            DeleteObject(entry->upImage);
            DeleteObject(entry->downImage);
            entry->upImage = entry->downImage = nullptr;
        }
        break;
    case WM_LBUTTONDOWN:
        // Unless the palette floats, a button in a draw state other than 0 or 8 ignores the press.
        if (!entry || (!Floating(g_palette) && entry->drawState != 0 && entry->drawState != kPressedState)) return 0;
        // Must come before the next two lines, since it clears the tracking flag and every pressed
        // field.
        ResetToolButtons(1);
        g_tracking = true;
        entry->pressed = 1;
        Repaint(entry);
        // Capture brings the moves and the release here even when the pointer has left the button.
        SetCapture(window);
        g_armed = true;
        return 0;
    case WM_MOUSEMOVE:
        if (!g_tracking || !entry) break;
        {
            // While the press lasts the button shows pressed only with the pointer over it.
            int pressed = PtInRect(&client, point) ? 1 : 0;
            if (pressed != entry->pressed) {
                entry->pressed = pressed;
                Repaint(entry);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (!g_tracking || !entry) break;
        g_tracking = false;
        ReleaseCapture();
        // Releasing outside the button cancels the press: the owner is not told, and the button
        // comes up.
        if (!PtInRect(&client, point)) {
            g_armed = false;
            entry->pressed = 0;
        } else {
            if (PaletteOwner* owner = OwnerOf(g_palette)) owner->ArmActiveFormTool(entry->className ? entry->className : "");
            // Set after the owner call, so the chosen button stays down even if that call resets
            // the buttons. It comes up at the next ResetToolButtons(1).
            entry->pressed = 1;
        }
        Repaint(entry);
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace formcomp
