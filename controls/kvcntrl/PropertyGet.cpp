// Reading the properties a base control answers itself (control message 0x1003). A text
// is answered as a new zero-terminated string handle that the caller frees; an item or
// selection that is missing reads as an empty text.
#include <string>
#include "BaseControl.h"

namespace {

// An indexed property's value address is its element record, read by its fields: the
// value slot is pointer-wide, so the element is not where a 32-bit record kept it.
int ElementIndex(const void* record) {
    // Copies the record out before anything is written: callers pass the same address to
    // AnswerText, which overwrites it with the handle, so the index has to be taken first.
    TRArrayValue block;
    memcpy(&block, record, sizeof block);
    return block.element;
}

// Writes exactly two bytes at the address and leaves the rest of the slot as it was. The number is
// cut to 16 bits with its sign, so the -1 a list answers for no selection still reads as -1.
LRESULT AnswerShort(void* value, LRESULT number) {
    int16_t word = int16_t(number);
    memcpy(value, &word, sizeof word);
    return 0;
}

// The handle is written even when creation fails, so on answer 7 the caller finds a null handle
// and not the element record that may have stood there.
LRESULT AnswerText(void* value, const std::string& text) {
    TRHSZ handle = TRCreateHsz(nullptr, text.c_str());
    memcpy(value, &handle, sizeof handle);
    return handle ? 0 : 7;  // 7: out of memory
}

// The text of a list or combo item, read into a zero-filled buffer of its length + 1.
std::string ItemText(HWND window, UINT lengthMessage, UINT textMessage, LRESULT index) {
    // An index past the last item makes the length message answer -1, which takes the same exit as
    // a negative index. An item of length 0 also ends here, so the text message is sent just for
    // items that have text.
    LRESULT length = SendMessageA(window, lengthMessage, WPARAM(index), 0);
    if (index < 0 || length <= 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(window, textMessage, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    // Cuts the text at its first zero, because the length message may report more characters than
    // the text message then copies.
    text.resize(strlen(text.c_str()));
    return text;
}

// Reads at most limit characters; the one byte more is for the terminating zero that
// GetWindowTextA counts in its size. A longer text comes back cut.
std::string WindowText(HWND window, int limit) {
    std::string text(size_t(limit) + 1, '\0');
    GetWindowTextA(window, text.data(), limit + 1);
    text.resize(strlen(text.c_str()));
    return text;
}

// Line n of an edit: EM_GETLINE takes the buffer's size in its first 16-bit word.
std::string EditLine(HWND window, int line) {
    // EM_LINELENGTH wants the position of a character in the line, not the line number, so the
    // line's first character is looked up before. A line past the end answers -1 and reads as
    // empty.
    LRESULT first = SendMessageA(window, EM_LINEINDEX, WPARAM(line), 0);
    if (first < 0) return std::string();
    LRESULT length = SendMessageA(window, EM_LINELENGTH, WPARAM(first), 0);
    // The room for a WORD is needed even for an empty line, since the size is written into the
    // buffer before the text: length 0 still gives 3 bytes.
    std::string text(size_t(length) + sizeof(WORD) + 1, '\0');
    WORD size = WORD(length);
    memcpy(text.data(), &size, sizeof size);
    LRESULT copied = SendMessageA(window, EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(text.data()));
    // EM_GETLINE adds no terminating zero, so the text is cut by the count it answers; a count
    // outside 1 to length gives an empty text.
    text.resize(size_t(copied > 0 && copied <= length ? copied : 0));
    return text;
}

// The caller has already limited the position to kMin, kMax or kScrollValue; what is neither of
// the first two reads the scroll position. All three come from the window, not from the control's
// data.
LRESULT ScrollValue(HWND window, UINT position, void* value) {
    int low = 0, high = 0;
    GetScrollRange(window, SB_CTL, &low, &high);
    LRESULT number = position == Pos::kMin ? low : position == Pos::kMax ? high : GetScrollPos(window, SB_CTL);
    return AnswerShort(value, number);
}

}  // namespace

// The address serves both ways: for an indexed property it brings the element record in, and for
// every handled one it takes the answer out. Positions without a case end in kNotHandled with the
// slot untouched.
LRESULT GetProperty(HCTL control, UINT position, void* value) {
    if (!value) return kNotHandled;
    ControlData data(control);
    HWND window = TRGetControlHwnd(control);
    switch (data.Kind()) {
    case kOptionButton:
        // SetButton stores 1 for any true value, so one bit is enough here. A check box keeps two
        // bits, so a stored 2 reads back as 2.
        if (position == Pos::kValue) return AnswerShort(value, data.Long(Field::kValue) & 1);
        break;
    case kCheckBox:
        if (position == Pos::kValue) return AnswerShort(value, data.Long(Field::kValue) & 3);
        break;
    case kVScroll: case kHScroll:
        if (position >= Pos::kMin && position <= Pos::kScrollValue) return ScrollValue(window, position, value);
        break;
    case kGroupBox: {
        static const struct { UINT position; int field; } kFields[] = {
            {Pos::kGroupBorder, Field::kGroupBorder}, {Pos::kGroupCrop, Field::kGroupCrop},
            {Pos::kGroupJustify, Field::kGroupJustify}, {Pos::kClipControls, Field::kClipControls},
            {Pos::kGroupTiled, Field::kGroupTiled}};
        for (const auto& entry : kFields)
            if (entry.position == position) return AnswerShort(value, data.Word(entry.field));
        break;
    }
    case kListBox:
        switch (position) {
        case Pos::kListCurSel: return AnswerShort(value, SendMessageA(window, LB_GETCURSEL, 0, 0));
        case Pos::kTopIndex: return AnswerShort(value, SendMessageA(window, LB_GETTOPINDEX, 0, 0));
        case Pos::kListSelection:
            // With nothing selected the index is -1, which ItemText turns into an empty text, so
            // no test is needed here.
            return AnswerText(value, ItemText(window, LB_GETTEXTLEN, LB_GETTEXT, SendMessageA(window, LB_GETCURSEL, 0, 0)));
        case Pos::kListGetText: case Pos::kListText:
            return AnswerText(value, ItemText(window, LB_GETTEXTLEN, LB_GETTEXT, ElementIndex(value)));
        default: break;
        }
        break;
    case kComboBox:
        switch (position) {
        case Pos::kComboText: return AnswerText(value, WindowText(window, 256));
        case Pos::kComboSelection:
            return AnswerText(value,
                              ItemText(window, CB_GETLBTEXTLEN, CB_GETLBTEXT, SendMessageA(window, CB_GETCURSEL, 0, 0)));
        case Pos::kComboCurSel: return AnswerShort(value, SendMessageA(window, CB_GETCURSEL, 0, 0));
        case Pos::kComboGetText:
            return AnswerText(value, ItemText(window, CB_GETLBTEXTLEN, CB_GETLBTEXT, ElementIndex(value)));
        default: break;
        }
        break;
    case kEdit:
        switch (position) {
        case Pos::kEditBorder: return AnswerShort(value, data.Byte(Field::kEditBorder));
        case Pos::kPasswordChar: {
            // A password character of 0 makes this an empty string, which is how an edit without
            // one reads.
            char text[2] = {char(data.Byte(Field::kPasswordChar)), 0};
            return AnswerText(value, text);
        }
        case Pos::kCanUndo: return AnswerShort(value, SendMessageA(window, EM_CANUNDO, 0, 0));
        case Pos::kGetLineText: return AnswerText(value, EditLine(window, ElementIndex(value)));
        default: break;
        }
        break;
    case kPicture: {
        static const struct { UINT position; int field; } kFields[] = {
            {Pos::kPicBorder, Field::kPicBorder}, {Pos::kPicCrop, Field::kPicCrop},
            {Pos::kPicJustify, Field::kPicJustify}, {Pos::kPicTiled, Field::kPicTiled}};
        for (const auto& entry : kFields)
            if (entry.position == position) return AnswerShort(value, data.Word(entry.field));
        break;
    }
    default: break;
    }
    return kNotHandled;
}
