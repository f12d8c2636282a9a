// The script message window: a small popup beside an error line of the script editor with
// the compile or run-time error recorded for that line.
#include <algorithm>
#include <cstring>
#include <string>
#include "ScriptEditor.h"
#include "../graphics/PaintInfo.h"

namespace {

// Shows the recorded error of a marked script line in a popup that closes itself when it loses the
// focus. SCRIPTDisplayMessage looks the text up, measures it and offers it to the host first; only
// if the host returns zero is the popup created. The text travels as the window's title, which the
// window procedure reads back when painting.
constexpr size_t kMessageLimit = 255;

// The error record of module line `line`, or the general text with every record.
std::string ErrorText(const TRForm* form, int line, int* number) {
    for (int i = 0; i < form->errorCount; ++i)
        if (int(form->errorLines[i]) == line) {
            *number = form->errorNumbers[i];
            return std::string(form->errorTexts[i] ? form->errorTexts[i] : "").substr(0, kMessageLimit);
        }
    std::string text = "General errors.\nPossibly missing a DLL or file\n Or these errors exist in init code:\n";
    for (int i = 0; i < form->errorCount; ++i) {
        std::string more = std::string(form->errorTexts[i] ? form->errorTexts[i] : "") + "\n";
        // Only whole records are added, and the first that does not fit ends the list. The heading
        // takes 84 characters, which leaves 171 for records with their line breaks.
        if (text.size() + more.size() > kMessageLimit) break;
        text += more;
    }
    // No record belongs to the general text: the first record's number goes with it.
    *number = form->errorCount > 0 ? form->errorNumbers[0] : 0;
    return text;
}

HFONT BoldFont(UINT instance) {
    TRPaintInfo* paint = TRInstancePaintInfo(instance);
    return paint && paint->boldFont ? paint->boldFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

extern "C" {

void SCRIPTDisplayMessage(SCRIPTWINDOW* editor, int line) {
    if (!editor || !editor->entry || !editor->form) return;
    if (!(MASKGet(editor->entry->lineMask, line) & (kMarkError | kMarkRunError))) return;
    int absolute = editor->entry->firstLine + line + 1;
    int number = 0;
    std::string text = ErrorText(editor->form, absolute, &number);
    HDC dc = GetDC(editor->frame);
    HGDIOBJ old = SelectObject(dc, BoldFont(editor->instance));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    // The width is capped at 300 pixels; DrawTextA then wraps at words and works out the height.
    // The font has to be the one used for painting, or the text would not fit.
    RECT calc = {0, 0, std::min(int(extent.cx), 300), 0};
    DrawTextA(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(editor->frame, dc);
    RECT edit;
    GetWindowRect(editor->edit, &edit);
    int first = int(SendMessageA(editor->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    int rectangle[4] = {int(edit.left) + editor->lineHeight + 4,
                        int(edit.top) + editor->lineHeight * (line - first + 1) + 5,
                        int(calc.right) + 74, int(calc.bottom) + 30};
    // The rectangle is passed by address and read again below, so changes made to it by the
    // receiver apply to the popup.
    if (TRRaiseMessage(editor->instance, nullptr, 49, LPARAM(text.c_str()), number, LPARAM(rectangle))) return;
    HWND popup = CreateWindowExA(0, "ScriptMessage", text.c_str(), WS_POPUP | WS_VISIBLE | WS_BORDER, rectangle[0],
                                 rectangle[1], rectangle[2], rectangle[3], editor->frame, nullptr, EngineModule(),
                                 nullptr);
    if (!popup) return;
    SetWindowLongPtrA(popup, 0, reinterpret_cast<LONG_PTR>(editor));
    // The focus is needed for closing, since WM_KILLFOCUS is what destroys the popup.
    SetFocus(popup);
}

LRESULT CALLBACK ScriptMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* editor = reinterpret_cast<SCRIPTWINDOW*>(GetWindowLongPtrA(window, 0));
    if (message == WM_KILLFOCUS) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_PAINT && editor) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, BoldFont(editor->instance));
        ScriptDrawHand(dc, 3, (client.bottom - 31) / 2, 33, 31);
        // Room for the longest text, 255 characters, and its terminator.
        char text[257] = "";
        GetWindowTextA(window, text, sizeof text);
        RECT place = {35, 10, client.right - 20, client.bottom - 10};
        // DT_NOPREFIX shows an ampersand in an error text as it is instead of underlining the next
        // letter.
        DrawTextA(dc, text, -1, &place, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"
