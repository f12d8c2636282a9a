// Commands at the base controls: notifications of the platform controls and the events
// they fire, scroll-bar notices, the list methods AddItem, RemoveItem and Clear, the
// clipboard, help contexts and the default size of new controls.
#include <string>
#include "BaseControl.h"
#include "kvclipboard.h"

namespace {

constexpr LRESULT kInvalidIndex = 381;  // the script error for an index out of range

// The drop-down list of a combo box shows up to eight rows.
void SizeDropDown(HCTL control, HWND window) {
    // Style 2 is skipped because CompleteWindowStyle gives it CBS_SIMPLE, whose list stands open
    // permanently and has nothing to drop.
    if (!IsRunMode() || ControlData(control).Long(Field::kStyle) == 2) return;
    LRESULT rows = SendMessageA(window, CB_GETCOUNT, 0, 0);
    // An empty list still gets one row to show. 3 items give 3 rows, and 20 items give 8 with the
    // rest reached by scrolling.
    if (rows < 1) rows = 1;
    if (rows > 8) rows = 8;
    DWORD version = LOWORD(GetVersion());
    int extra = (version == 0x0F35 || version == 4) ? 4 * GetSystemMetrics(SM_CXEDGE) : 3 * GetSystemMetrics(SM_CXBORDER);
    // The window height of a combo box covers its field and the dropped list, so the field's
    // height (item -1) is added to that of the rows. With 20 items of 16 pixels and a field of 18
    // this is 16 * 8 + 18 = 146, plus the allowance for the borders.
    int height = int(SendMessageA(window, CB_GETITEMHEIGHT, 0, 0) * rows +
                     SendMessageA(window, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + extra;
    RECT place;
    GetWindowRect(window, &place);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child relative to its
    // parent's client area. Without the mapping the box would jump as it drops down.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    MoveWindow(window, place.left, place.top, place.right - place.left, height, TRUE);
}

// The argument record of AddItem: a 32-bit count (the arguments plus one) and
// pointer-wide argument slots from byte 8 (its text is a pointer).
struct MethodArguments {
    int32_t count = 0;
    intptr_t slots[2] = {0, 0};
};

// Takes the count minus one as the number of slots present and copies at most two: a count of 2
// fills slots[0], 3 fills both, 0 or 1 leaves both at 0. A null record gives count 0. A caller
// must test count before using slots[1], since 0 is also a valid index.
MethodArguments ReadArguments(LPARAM record) {
    MethodArguments arguments;
    if (!record) return arguments;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    memcpy(&arguments.count, bytes, sizeof arguments.count);
    int used = arguments.count - 1 < 2 ? arguments.count - 1 : 2;
    for (int i = 0; i < used; ++i) memcpy(&arguments.slots[i], bytes + 8 + i * sizeof(intptr_t), sizeof(intptr_t));
    return arguments;
}

// The first integer argument of a standard method's record: the 32-bit word after the
// count; 0 without one.
int32_t IntegerArgument(LPARAM record) {
    // Eight bytes are copied whatever the count says, so a record that is not null must be at
    // least that long. The words {2, 5} give 5; a count of 1 gives 0, which the caller cannot tell
    // from a real argument of 0.
    int32_t words[2] = {0, 0};
    if (record) memcpy(words, reinterpret_cast<const void*>(record), sizeof words);
    return words[0] >= 2 ? words[1] : 0;
}

// A control's picture as a clipboard format turns into it; the clipboard's own data stays.
HPIC PictureFromClipboard(HWND window, UINT format) {
    HPIC handle = 0;
    if (!KvOpenClipboard(window)) return 0;
    // The data handle belongs to the clipboard, so it is converted before CloseClipboard and is
    // not freed here. Without data in this format the result stays 0.
    if (HANDLE data = GetClipboardData(format)) TRPicFromCF(&handle, data, format);
    CloseClipboard();
    return handle;
}

// The width is in the low word and the height in the high word. The horizontal scroll bar falls to
// the default of 100 by 20, the vertical one's size turned round.
LRESULT DefaultSizeOf(ControlKind kind) {
    switch (kind) {
    case kVScroll: return MAKELONG(20, 100);
    case kGroupBox: case kListBox: case kComboBox: case kPicture: return MAKELONG(100, 100);
    default: return MAKELONG(100, 20);
    }
}

struct HelpEntry {
    uint16_t position, context;
};

// Property help contexts by kind.
const std::initializer_list<HelpEntry> kPropertyHelp[kKindCount] = {
    {{25, 1053}, {28, 1034}, {29, 1026}, {30, 1075}},
    {{25, 1053}, {29, 1075}, {30, 1065}, {31, 1064}},
    {{25, 1053}, {29, 1075}, {30, 1065}, {31, 1064}},
    {{19, 1058}, {20, 1043}, {21, 1048}, {22, 1044}, {23, 1065}},
    {{19, 1058}, {20, 1043}, {21, 1048}, {22, 1044}, {23, 1065}},
    {{25, 1053}, {27, 1023}, {28, 1054}, {29, 1055}, {31, 1062}},
    {{25, 1053}, {27, 1053}, {28, 1030}, {29, 1032}, {30, 1033}, {31, 1075}, {32, 1051}, {33, 1063}, {34, 1064},
     {35, 1059}},
    {{25, 1053}, {27, 1059}, {28, 1060}, {29, 1027}, {32, 1033}},
    {{27, 1053}, {28, 1038}, {29, 1036}, {30, 1041}, {31, 1046}, {32, 1050}, {33, 1052}, {34, 1056}},
    {{26, 1053}, {27, 1067}, {28, 1038}, {29, 1001}},
    {{18, 1023}, {19, 1053}, {20, 1054}, {21, 1055}, {22, 1062}},
};
// Indexed by ControlKind like kPropertyHelp, so both tables must keep the order of the enum. The
// two scroll bars share 506.
const uint16_t kControlHelp[kKindCount] = {502, 503, 504, 506, 506, 507, 508, 509, 510, 511, 512};

bool TakesText(ControlKind kind) {
    return kind == kPushButton || kind == kOptionButton || kind == kCheckBox || kind == kGroupBox || kind == kEdit ||
           kind == kLabel;
}

bool TakesBitmap(ControlKind kind) { return HasPicture(kind); }
bool TakesMetafile(ControlKind kind) { return kind == kPushButton || kind == kGroupBox || kind == kPicture; }

}  // namespace

// Turns a notification code into the event of the control's kind. The kind is tested first because
// the codes of different window classes overlap in value. Codes without a case are dropped, and
// the answer is 0 either way.
LRESULT CommandNotice(HCTL control, HWND window, WPARAM wParam) {
    UINT code = HIWORD(wParam);
    switch (KindOf(control)) {
    case kListBox:
        if (code == LBN_SELCHANGE) TRFireEvent(control, EventPos::kListChange, nullptr);
        break;
    case kComboBox:
        if (code == CBN_SELCHANGE) TRFireEvent(control, EventPos::kComboChange, nullptr);
        if (code == CBN_EDITCHANGE) TRFireEvent(control, EventPos::kComboEditChange, nullptr);
        if (code == CBN_DROPDOWN) SizeDropDown(control, window);
        break;
    case kEdit:
        if (code == EN_CHANGE) {
            // The flag is set before the event fires, so code run by the event already finds it
            // set.
            TRSetControlFlags(control, 16, 16);
            TRFireEvent(control, EventPos::kEditChange, nullptr);
        }
        break;
    case kPushButton:
        // Reached for a click that did not come from a mouse release in the button; EngineMessage
        // posts the data action for that one instead.
        if (code == BN_CLICKED) RunDataAction(control);
        break;
    default: break;
    }
    return 0;
}

LRESULT ScrollNotice(HCTL control, HWND window, WPARAM wParam) {
    ControlData data(control);
    int position = GetScrollPos(window, SB_CTL);
    int low = 0, high = 0;
    GetScrollRange(window, SB_CTL, &low, &high);
    int target = position;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: target = position - data.Long(Field::kSmallChange); break;
    case SB_LINEDOWN: target = position + data.Long(Field::kSmallChange); break;
    case SB_PAGEUP: target = position - data.Long(Field::kLargeChange); break;
    case SB_PAGEDOWN: target = position + data.Long(Field::kLargeChange); break;
    // The thumb position travels in 16 bits and is read as signed, so a range below zero works:
    // 0xFFF6 is -10.
    case SB_THUMBPOSITION: case SB_THUMBTRACK: target = short(HIWORD(wParam)); break;
    case SB_TOP: target = low; break;
    case SB_BOTTOM: target = high; break;
    default: break;
    }
    if (target != position) SetScrollPos(window, SB_CTL, target, TRUE);
    // The position is read back because the scroll bar holds it within its range. With a Max of
    // 100 and a LargeChange of 10, a page down from 95 asks for 105 and ends at 100.
    int now = GetScrollPos(window, SB_CTL);
    // Arrow and page steps move the bar silently, and the end-of-scroll notice that follows them
    // fires the event once. Dragging fires for each tracked change of position, and once more at
    // its end.
    bool fire = (LOWORD(wParam) == SB_THUMBTRACK && now != position) || LOWORD(wParam) == SB_ENDSCROLL;
    if (fire) {
        LPARAM value = now;
        // The event takes an array of pointers to its arguments, so value has to live until
        // TRFireEvent returns.
        void* block[1] = {&value};
        TRFireEvent(control, EventPos::kScroll, block);
    }
    return 0;
}

// Serves list and combo boxes alike, choosing the LB_ or CB_ message by kind. The answer is 0 on
// success, kInvalidIndex for a bad index, and kNotHandled for other kinds or methods, which sends
// the call on to the engine's default processing.
LRESULT StandardMethod(HCTL control, WPARAM method, LPARAM record) {
    ControlKind kind = KindOf(control);
    if (kind != kListBox && kind != kComboBox) return kNotHandled;
    bool list = kind == kListBox;
    HWND window = TRGetControlHwnd(control);
    MethodArguments arguments = ReadArguments(record);
    LRESULT count = SendMessageA(window, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    switch (method) {
    case 1: {  // AddItem(text [, index])
        const char* text = TRDerefHsz(reinterpret_cast<TRHSZ>(arguments.slots[0]));
        // The count includes one extra, so 3 means a text and an index. Without an index the
        // ADDSTRING message is used, which respects a sorted list; INSERTSTRING puts the text at
        // the index without sorting.
        if (arguments.count >= 3) {
            int16_t index = int16_t(arguments.slots[1]);
            if (index < 0 || index >= count) return kInvalidIndex;
            SendMessageA(window, list ? LB_INSERTSTRING : CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text));
        } else {
            SendMessageA(window, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        return 0;
    }
    case 2: {  // RemoveItem(index)
        // The engine sends an integer argument as the 32-bit word after the count (only
        // AddItem's text pointer sits pointer-aligned at byte 8).
        int16_t index = int16_t(IntegerArgument(record));
        // Valid indexes run from 0 to count - 1: with 3 items, 2 is removed and 3 answers 381. An
        // empty list refuses every index.
        if (index < 0 || index >= count) return kInvalidIndex;
        return SendMessageA(window, list ? LB_DELETESTRING : CB_DELETESTRING, WPARAM(index), 0) < 0 ? kInvalidIndex : 0;
    }
    case 10:  // Clear
        SendMessageA(window, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
        return 0;
    default: return kNotHandled;
    }
}

// Answers how many of the clipboard's present formats this kind can take, 0 meaning that nothing
// can be pasted. A bitmap and a DIB count separately, so a push button may reach 4 with text and a
// metafile.
LRESULT PasteQuery(HCTL control) {
    ControlKind kind = KindOf(control);
    LRESULT count = 0;
    if (TakesText(kind) && IsClipboardFormatAvailable(CF_TEXT)) ++count;
    if (TakesBitmap(kind) && IsClipboardFormatAvailable(CF_BITMAP)) ++count;
    if (TakesBitmap(kind) && IsClipboardFormatAvailable(CF_DIB)) ++count;
    if (TakesMetafile(kind) && IsClipboardFormatAvailable(CF_METAFILEPICT)) ++count;
    return count;
}

// A bitmap, metafile or DIB on the clipboard becomes the control's picture; data that
// makes no picture changes nothing.
LRESULT Paste(HCTL control, LPARAM format) {
    ControlKind kind = KindOf(control);
    if (!HasPicture(kind)) return 0;
    UINT clipboardFormat = LOWORD(format);
    bool picture = clipboardFormat == CF_BITMAP || clipboardFormat == CF_METAFILEPICT || clipboardFormat == CF_DIB;
    HWND window = TRGetControlHwnd(control);
    if (!picture || !window) return 1;
    if (HPIC handle = PictureFromClipboard(window, clipboardFormat)) {
        TRSetControlProperty(control, PicturePosition(kind), LPARAM(handle));
        Invalidate(control);
    }
    return 1;
}

LRESULT Copy(HCTL control, HWND window) {
    int length = GetWindowTextLengthA(window);
    HPIC picture = HasPicture(KindOf(control)) ? HPIC(ControlData(control).Word(Field::kPictureHandle)) : 0;
    // With neither text nor picture the function leaves before EmptyClipboard, so what the
    // clipboard held before is kept.
    if ((length <= 0 && !picture) || !KvOpenClipboard(window)) return 1;
    EmptyClipboard();
    // One byte more than the text holds the closing zero: 5 characters need 6 bytes, the size also
    // given to GetWindowTextA.
    HGLOBAL block = length > 0 ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(length) + 1) : nullptr;
    if (block) {
        auto* text = static_cast<char*>(GlobalLock(block));
        GetWindowTextA(window, text, length + 1);
        GlobalUnlock(block);
        // After a successful SetClipboardData the system owns the block, so it is freed here just
        // when the call fails.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    if (picture) TRCopyPictureToClipboard(picture);
    CloseClipboard();
    return 1;
}

// Must match the kinds that keep a picture handle at Field::kPictureHandle. Other kinds use those
// bytes for something else: on a scroll bar they begin LargeChange, so a value of 10 would be
// taken for picture handle 10 and copied or freed.
bool HasPicture(ControlKind kind) {
    return kind == kPushButton || kind == kOptionButton || kind == kCheckBox || kind == kGroupBox ||
           kind == kListBox || kind == kPicture;
}

UINT PicturePosition(ControlKind kind) {
    switch (kind) {
    case kListBox: return Pos::kListPicture;
    case kPicture: return Pos::kPicPicture;
    default: return Pos::kPushPicture;  // 25 for push, option and check buttons and the group box
    }
}

// The palette of a bitmap picture with one; 0 for other pictures; no picture: default.
LRESULT PaletteQuery(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HPIC handle = HasPicture(KindOf(control)) ? HPIC(ControlData(control).Word(Field::kPictureHandle)) : 0;
    if (!handle) return Default(control, window, message, wParam, lParam);
    PIC pic;
    TRGetPicEx(handle, &pic, 0x300);
    return pic.type == 1 ? reinterpret_cast<LRESULT>(pic.picture.bmp.palette) : 0;
}

LRESULT HelpContext(HCTL control, WPARAM request) {
    ControlKind kind = KindOf(control);
    // Guards the two table lookups below; kUnknownKind is 255 and would index far past their 11
    // rows.
    if (kind >= kKindCount) return kNotHandled;
    switch (request & 0xFF) {
    // The low byte selects the request and the next byte carries the property position. For a push
    // button 0x1901 means position 25, which gives context 1053.
    case 1:
        for (const HelpEntry& entry : kPropertyHelp[kind])
            if (entry.position == ((request >> 8) & 0xFF)) return entry.context;
        return kNotHandled;
    case 3: return TRGetMode() == 1 ? kControlHelp[kind] : 0;
    default: return kNotHandled;
    }
}

LRESULT DefaultSize(HCTL control) { return DefaultSizeOf(KindOf(control)); }
