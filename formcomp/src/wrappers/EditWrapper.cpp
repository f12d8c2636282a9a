// The Edit wrapper: its own methods are edit messages to the control's window.
#include <new>
#include "Control.h"
#include "ControlKinds.h"

namespace formcomp {
namespace {

// Starts at 8 because the base class methods take 0 to 7; the order must stay that of
// kEditMethods.
enum EditMethod : int16_t {
    EmptyUndoBuffer = 8, Undo, FormatLines, GetCharFromLine, GetLineFromChar, ReplaceSelection, SetSelection,
    SetReadOnly, ScrollText, CanUndo, GetVisibleLine, GetLineCount, GetModify, SetModify, GetSelection,
};

// Sign-extends the low 16 bits to the full width of a WPARAM, so that 0xFFFF arrives as -1, a
// value EM_SETSEL treats specially, and not as 65535.
WPARAM Word(int32_t value) { return WPARAM(INT_PTR(int16_t(value))); }

class EditControl : public Control {
public:
    using Control::Control;
    KvStatus CallMethod(int16_t member, KvPtrList* params, void* result) override {
        // The base gets the first try, and only a member it does not answer with KvOk goes on to
        // the edit messages.
        if (Control::CallMethod(member, params, result) == KvOk) return KvOk;
        HWND window = Window();
        if (!window) return KvFail;
        // The results of ShortArgument and LongArgument are not checked below, so 0 is what a
        // message carries if one of them leaves its variable alone.
        int32_t a = 0, b = 0, c = 0;
        const char* text = nullptr;
        switch (member) {
        case EmptyUndoBuffer: SendMessageA(window, EM_EMPTYUNDOBUFFER, 0, 0); return KvOk;
        case Undo: SendMessageA(window, EM_UNDO, 0, 0); return KvOk;
        case FormatLines:
            ShortArgument(params, 0, &a);
            SendMessageA(window, EM_FMTLINES, WPARAM(uint16_t(a)), 0);
            return KvOk;
        // The two messages are inverses: EM_LINEINDEX turns a line into its first character's
        // index, EM_LINEFROMCHAR a character index into its line. A line of -1 means the one with
        // the caret.
        case GetCharFromLine: case GetLineFromChar:
            LongArgument(params, 0, &a);
            StoreLong(result, int32_t(SendMessageA(window, member == GetCharFromLine ? EM_LINEINDEX : EM_LINEFROMCHAR,
                                                   WPARAM(a), 0)));
            return KvOk;
        case ReplaceSelection:
            if (!TextArgument(params, 0, &text)) return KvFail;
            // A wParam of 0 means that the replacement cannot be undone.
            SendMessageA(window, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
            return KvOk;
        case SetSelection:
            ShortArgument(params, 0, &a);
            ShortArgument(params, 1, &b);
            ShortArgument(params, 2, &c);
            // Start 0 with end -1 selects the whole text.
            SendMessageA(window, EM_SETSEL, Word(a), LPARAM(int16_t(b)));
            // EM_SETSEL does not bring the caret into view by itself, so scrolling is a message of
            // its own.
            if (c) SendMessageA(window, EM_SCROLLCARET, 0, 0);
            return KvOk;
        case SetReadOnly: ShortArgument(params, 0, &a); SendMessageA(window, EM_SETREADONLY, Word(a), 0); return KvOk;
        case ScrollText:
            // The character count (wParam) scrolls across, the line count (lParam) down.
            ShortArgument(params, 0, &a);
            ShortArgument(params, 1, &b);
            // The arguments arrive as vertical, then horizontal, the reverse of the message: 3 and
            // 0 send wParam 0 and lParam 3, three lines down.
            SendMessageA(window, EM_LINESCROLL, Word(b), LPARAM(int16_t(a)));
            return KvOk;
        case CanUndo: StoreShort(result, SendMessageA(window, EM_CANUNDO, 0, 0)); return KvOk;
        case GetVisibleLine: StoreLong(result, int32_t(SendMessageA(window, EM_GETFIRSTVISIBLELINE, 0, 0))); return KvOk;
        case GetLineCount: StoreLong(result, int32_t(SendMessageA(window, EM_GETLINECOUNT, 0, 0))); return KvOk;
        case GetModify: StoreShort(result, SendMessageA(window, EM_GETMODIFY, 0, 0)); return KvOk;
        case SetModify: ShortArgument(params, 0, &a); SendMessageA(window, EM_SETMODIFY, Word(a), 0); return KvOk;
        case GetSelection: {
            // The answer packs the start in the low word and the end in the high word: 0x00050002
            // gives 2 and 5.
            DWORD selection = DWORD(SendMessageA(window, EM_GETSEL, 0, 0));
            // Each cell is optional; a missing list or a null entry is skipped and the call still
            // succeeds.
            if (void* start = params ? params->GetAt(0) : nullptr) *static_cast<int32_t*>(start) = LOWORD(selection);
            if (void* end = params ? params->GetAt(1) : nullptr) *static_cast<int32_t*>(end) = HIWORD(selection);
            return KvOk;
        }
        default: return KvFail;
        }
    }

private:
    // Writes a 16-bit cell, the width of the KvTypeShort results of CanUndo and GetModify. Without
    // a cell the answer is dropped.
    static void StoreShort(void* result, LRESULT answer) {
        if (result) *static_cast<int16_t*>(result) = int16_t(answer);
    }
};

}  // namespace

Control* MakeEdit(const ControlKind* kind) { return new (std::nothrow) EditControl(kind); }

}  // namespace formcomp
