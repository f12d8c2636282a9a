// The ListBox and ComboBox wrappers: their own methods are messages to the list's window.
#include <string>
#include <vector>
#include "Control.h"
#include "ControlKinds.h"

namespace formcomp {
namespace {

// Turns numbered script method calls into window messages for list boxes and combo boxes. Each
// control class takes its member number in CallMethod, leaves 1 to 7 to the base class, finds its
// window, reads the arguments and sends the matching message. Work that both controls share goes
// through helper functions, which are handed a table holding that control's own message numbers.
// Sends are synchronous, so pointers to local buffers and structures stay valid for as long as the
// window needs them.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(window, message, wParam, lParam);
}
LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }
// Keeps the low 16 bits and sign-extends them to the full width: 65535 becomes -1, which the find
// messages take as "search from the top".
WPARAM Word(int32_t value) { return WPARAM(INT_PTR(int16_t(value))); }

// The messages a list box and a combo box answer alike, each in its own numbering.
struct ListMessages {
    // The two tables below fill these fields by position, so a field added or moved here must be
    // added or moved in both.
    UINT add, findExact, textLength, text, dir;
};
const ListMessages kListBox = {LB_ADDSTRING, LB_FINDSTRINGEXACT, LB_GETTEXTLEN, LB_GETTEXT, LB_DIR};
const ListMessages kComboBox = {CB_ADDSTRING, CB_FINDSTRINGEXACT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_DIR};

// Fails only when the text argument can't be read; what the list answers to the add is not passed
// on.
KvStatus AddText(HWND window, const ListMessages& m, KvPtrList* params) {
    const char* text = nullptr;
    if (!TextArgument(params, 0, &text)) return KvFail;
    Send(window, m.add, 0, Text(text));
    return KvOk;
}

struct FontFill {
    HWND window;
    const ListMessages* messages;
};

// Runs once per enumerated family; returning 0 ends the enumeration, 1 asks for the next.
int CALLBACK AddFontFamily(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD, LPARAM data) {
    auto* fill = reinterpret_cast<FontFill*>(data);
    if (!font || !metric || !fill->window) return 0;
    // Searching from -1 covers the whole list, so a face name that is already an item, even from
    // before this call, is not added again.
    if (Send(fill->window, fill->messages->findExact, WPARAM(-1), Text(font->lfFaceName)) == LB_ERR)
        Send(fill->window, fill->messages->add, 0, Text(font->lfFaceName));
    return 1;
}

// Each family the window's device context knows, once.
KvStatus AddFonts(HWND window, const ListMessages& m) {
    HDC dc = window ? GetDC(window) : nullptr;
    if (!dc) return KvOk;
    FontFill fill = {window, &m};
    // A null family name makes GDI report one font of each family. The call returns only after the
    // last callback, so fill can live on the stack.
    EnumFontFamiliesA(dc, nullptr, reinterpret_cast<FONTENUMPROCA>(&AddFontFamily), reinterpret_cast<LPARAM>(&fill));
    ReleaseDC(window, dc);
    return KvOk;
}

// Asks for the length first, then fetches the text into a buffer of that size.
KvStatus ItemText(HWND window, const ListMessages& m, KvPtrList* params, void* result) {
    int32_t index = 0;
    ShortArgument(params, 0, &index);
    // Without a place for the result the list is not asked at all. LB_ERR and CB_ERR are both -1,
    // so one test serves both controls.
    LRESULT length = result ? Send(window, m.textLength, WPARAM(index)) : LB_ERR;
    if (length == LB_ERR || length < 0) return KvFail;
    // Leaves room for the terminator, which the length excludes: 5 characters get 8 zeroed bytes.
    std::vector<char> buffer(size_t(length) + 3, '\0');
    if (Send(window, m.text, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data())) == LB_ERR) return KvFail;
    return StoreText(result, buffer.data()) ? KvOk : KvFail;
}

// A folder listing shows local file names to the script: host kinds that run untrusted
// forms (OLE control, web browser, engine-only, automation server) are refused it, as
// the list controls' own Directory methods are.
KvStatus Directory(HCTL control, HWND window, const ListMessages& m, KvPtrList* params) {
    int32_t attributes = 0;
    const char* pattern = nullptr;
    if (!ShortArgument(params, 0, &attributes) || !TextArgument(params, 1, &pattern)) return KvFail;
    int hostKind = TRSendClientMsg(control, 91, 0, 0, 0);
    // Must come before the send, which fills the list at once. Answers 2 to 5 are refused; 1 or 6
    // would go on.
    if (hostKind >= 2 && hostKind <= 5) return KvFail;
    Send(window, m.dir, Word(attributes), Text(pattern));
    return KvOk;
}

// Lists with multiple or extended selection.
bool IsMultiSelect(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

class ListBoxControl : public Control {
public:
    using Control::Control;
    KvStatus CallMethod(int16_t member, KvPtrList* params, void* result) override {
        // Passed on before the window is looked up, so these members don't depend on the check
        // below.
        if (member >= 1 && member <= 7) return Control::CallMethod(member, params, result);
        HWND window = Window();
        if (!window) return KvFail;
        const ListMessages& m = kListBox;
        int32_t a = 0, b = 0, c = 0;
        const char* text = nullptr;
        switch (member) {
        case 0: case 8: return AddText(window, m, params);
        case 9: LongArgument(params, 0, &a); Send(window, LB_DELETESTRING, WPARAM(a)); return KvOk;
        case 10: return Directory(Target(), window, m, params);
        case 11: case 19:
            if (!ShortArgument(params, 0, &a) || !TextArgument(params, 1, &text)) return KvFail;
            StoreLong(result, int32_t(Send(window, member == 11 ? LB_FINDSTRING : LB_FINDSTRINGEXACT, Word(a), Text(text))));
            return KvOk;
        case 12:
            if (!ShortArgument(params, 0, &a) || !TextArgument(params, 1, &text)) return KvFail;
            Send(window, LB_INSERTSTRING, Word(a), Text(text));
            return KvOk;
        case 13: Send(window, LB_RESETCONTENT); return KvOk;
        case 14: return SelectString(window, params);
        case 15: return AddFonts(window, m);
        case 16: StoreLong(result, int32_t(Send(window, LB_GETCOUNT))); return KvOk;
        case 17: StoreLong(result, int32_t(Send(window, LB_GETCURSEL))); return KvOk;
        case 18:
            // The script gives the index first and the on/off flag second, while LB_SETSEL wants
            // the flag in wParam and the index in lParam.
            ShortArgument(params, 1, &b);
            LongArgument(params, 0, &a);
            Send(window, LB_SETSEL, Word(b), LPARAM(a));
            return KvOk;
        case 20: ShortArgument(params, 0, &a); StoreLong(result, int32_t(Send(window, LB_GETSEL, Word(a)))); return KvOk;
        case 21:
            // LB_GETSELCOUNT answers LB_ERR for a single-selection list, so there the count is 0
            // or 1, taken from whether a current selection exists.
            if (IsMultiSelect(window)) StoreLong(result, int32_t(Send(window, LB_GETSELCOUNT)));
            else StoreLong(result, Send(window, LB_GETCURSEL) == LB_ERR ? 0 : 1);
            return KvOk;
        case 22: StoreLong(result, int32_t(Send(window, LB_GETTOPINDEX))); return KvOk;
        case 23: StoreLong(result, int32_t(Send(window, LB_GETCARETINDEX))); return KvOk;
        case 24:
            ShortArgument(params, 0, &a);
            ShortArgument(params, 1, &b);
            ShortArgument(params, 2, &c);
            // The range travels as two 16-bit halves, first item low and last item high: arguments
            // 1, 2, 5 select items 2 through 5.
            Send(window, LB_SELITEMRANGE, Word(a), MAKELPARAM(b, c));
            return KvOk;
        case 25: ShortArgument(params, 0, &a); Send(window, LB_SETCARETINDEX, Word(a), 0); return KvOk;
        case 26: return ItemText(window, m, params, result);
        default: return KvFail;
        }
    }

    // A list's Text is its item at an index: through the attribute, the selected one.
    bool ArrayElement(const char* property, int32_t* element) override {
        HWND window = Window();
        // The name is compared without regard to case. With nothing selected the element becomes
        // -1 and the answer is still true.
        if (!window || lstrcmpiA(property, "Text") != 0) return false;
        *element = int32_t(Send(window, LB_GETCURSEL));
        return true;
    }

private:
    // A list with several selections keeps the others when one more is selected.
    static KvStatus SelectString(HWND window, KvPtrList* params) {
        int32_t start = 0;
        const char* text = nullptr;
        if (!ShortArgument(params, 0, &start) || !TextArgument(params, 1, &text)) return KvFail;
        // LB_SELECTSTRING is meant for single-selection lists, so the others find the item and
        // select it in two steps.
        if (!IsMultiSelect(window)) {
            Send(window, LB_SELECTSTRING, Word(start), Text(text));
            return KvOk;
        }
        LRESULT found = Send(window, LB_FINDSTRING, Word(start), Text(text));
        // The test matters: LB_SETSEL with index -1 would select every item.
        if (found != LB_ERR) Send(window, LB_SETSEL, 1, LPARAM(found));
        return KvOk;
    }
};

// Numbers its members like the list box up to 17, then differs: 18 sets the current selection and
// 20 fetches an item's text, which is 26 there.
class ComboBoxControl : public Control {
public:
    using Control::Control;
    KvStatus CallMethod(int16_t member, KvPtrList* params, void* result) override {
        if (member >= 1 && member <= 7) return Control::CallMethod(member, params, result);
        HWND window = Window();
        if (!window) return KvFail;
        const ListMessages& m = kComboBox;
        int32_t a = 0;
        const char* text = nullptr;
        switch (member) {
        case 0: case 8: return AddText(window, m, params);
        case 9: LongArgument(params, 0, &a); Send(window, CB_DELETESTRING, WPARAM(a)); return KvOk;
        case 10: return Directory(Target(), window, m, params);
        case 11: case 12: case 14: case 19: {
            if (!LongArgument(params, 0, &a) || !TextArgument(params, 1, &text)) return KvFail;
            UINT message = member == 11 ? CB_FINDSTRING : member == 12 ? CB_INSERTSTRING
                         : member == 14 ? CB_SELECTSTRING : CB_FINDSTRINGEXACT;
            LRESULT answer = Send(window, message, Word(a), Text(text));
            // Only the two searches report an index, -1 when nothing matches; inserting and
            // selecting leave result untouched.
            if (member == 11 || member == 19) StoreLong(result, int32_t(answer));
            return KvOk;
        }
        case 13: Send(window, CB_RESETCONTENT); return KvOk;
        case 15: return AddFonts(window, m);
        case 16: StoreLong(result, int32_t(Send(window, CB_GETCOUNT))); return KvOk;
        case 17: StoreLong(result, int32_t(Send(window, CB_GETCURSEL))); return KvOk;
        // An index of -1 clears the selection.
        case 18: LongArgument(params, 0, &a); Send(window, CB_SETCURSEL, WPARAM(a)); return KvOk;
        case 20: return ItemText(window, m, params, result);
        default: return KvFail;
        }
    }
};

}  // namespace

// Gives null, not an exception, when memory runs out.
Control* MakeListBox(const ControlKind* kind) { return new (std::nothrow) ListBoxControl(kind); }
Control* MakeComboBox(const ControlKind* kind) { return new (std::nothrow) ComboBoxControl(kind); }

}  // namespace formcomp
