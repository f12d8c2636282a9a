// Setting and checking the properties of the base controls (control messages 0x1005 and
// 0x1004): each kind's action for the positions it handles, and what those actions share
// (the option group, the list's item height, the edit's limits and minimum height, the
// label's automatic size).
#include <string>
#include <vector>
#include "BaseControl.h"
#include "Glyphs.h"

namespace {

// Looks at the low 16 bits alone, as a 16-bit truth value: -1 and 1 are true, while 0x10000 is
// false.
bool Truth(LPARAM value) { return int16_t(value) != 0; }
int32_t Number(LPARAM value) { return int32_t(value); }

PIC ReadPicture(HPIC handle) {
    PIC pic;
    TRGetPicEx(handle, &pic, 0x300);
    return pic;
}

// The picture handle is kept as a 16-bit word in the control's data, so it is widened again here.
HPIC PictureOf(HCTL control) { return HPIC(ControlData(control).Word(Field::kPictureHandle)); }

// A bitmap picture with a palette marks the control as palette aware; no picture clears
// the mark; other pictures leave it.
void PaletteMark(HCTL control) {
    HPIC handle = PictureOf(control);
    PIC pic = ReadPicture(handle);
    if (!handle) TRSetControlFlags(control, 1, 2);
    else if (pic.type == 1 && pic.picture.bmp.palette) TRSetControlFlags(control, 1, 3);
}

// PictureCrop 2: the control takes its picture's size (a group box also room for half its
// caption's height, a picture control for its border).
void SizeToPicture(HCTL control) {
    int width = 0, height = 0;
    TRGetPictureSize(PictureOf(control), &width, &height);
    // Without a usable size the control keeps its rectangle; otherwise it would shrink to nothing
    // or to its bare border.
    if (!width || !height) return;
    RECT r;
    IOBJGetPosition(control, &r);
    if (KindOf(control) == kGroupBox) {
        HWND window = TRGetControlHwnd(control);
        HFONT font = window ? reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
        int text = 0;
        if (window) {
            HDC dc = GetDC(window);
            // A null font from WM_GETFONT means the system font, which a fresh device context
            // already has selected, so measuring goes on without a selection.
            HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            TEXTMETRICA metrics = {};
            GetTextMetricsA(dc, &metrics);
            text = metrics.tmHeight;
            if (old) SelectObject(dc, old);
            ReleaseDC(window, dc);
        }
        // Half the text height is rounded up: a picture 40 high with text 13 high gives 40 + 7 =
        // 47. Without a window the text height stays 0 and nothing is added.
        SetControlRect(control, r.left, r.top, width, height + (text + 1) / 2);
    } else {
        // One pixel for the border on each side, so a 32 by 32 picture makes the control 34 by 34.
        SetControlRect(control, r.left, r.top, width + 2, height + 2);
    }
}

// A new picture of a control that sizes itself to its picture.
void PictureChanged(HCTL control, int cropField) {
    // Takes no picture argument: this call and SizeToPicture both read the handle in the control's
    // data, which must hold the new picture when this runs. The crop field is passed in because a
    // group box and a picture control keep it in different places.
    PaletteMark(control);
    if (ControlData(control).Long(cropField) == 2) SizeToPicture(control);
    Invalidate(control);
}

// Only one push button of a form is the default (cancel) button.
void MakeOnlyButton(HCTL control, int field, LPARAM value) {
    // Only a true value touches the other buttons; switching a button off leaves the form with no
    // default (or cancel) button. The field says which of the two marks is meant, and the other
    // mark is not changed.
    if (Truth(value)) {
        for (HCTL c = TRGetControl(control, TRCTL_FIRSTINFORM); c; c = TRGetControl(c, TRCTL_NEXTINFORM)) {
            // The kind test must come before ControlData is used on the control: the form may hold
            // controls of other modules, whose data has a different layout.
            if (c == control || KindOfAnyControl(c) != kPushButton) continue;
            ControlData other(c);
            // Only a button that really carried the mark is changed and repainted.
            if (other.Long(field)) {
                other.SetLong(field, 0);
                InvalidateAndUpdate(c);
            }
        }
    }
    ControlData(control).SetLong(field, Truth(value) ? 1 : 0);
    InvalidateAndUpdate(control);
}

// A null or empty text stores 0, which makes the edit show its characters again. The value is kept
// in the data as well as sent to the window, so that ApplyEditLimits can send it to a new window.
void SetPasswordChar(HCTL control, const char* text) {
    ControlData data(control);
    data.SetByte(Field::kPasswordChar, uint8_t(text ? text[0] : 0));
    // Keeps a zero after the character, so the two bytes together form a zero-terminated string.
    data.SetByte(Field::kPasswordChar + 1, 0);
    if (HWND window = TRGetControlHwnd(control)) SendMessageA(window, EM_SETPASSWORDCHAR, data.Byte(Field::kPasswordChar), 0);
    Invalidate(control);
}

// The data is written whether or not a window exists, and ApplyEditLimits sends the stored length
// later. A length of 0 does not forbid typing: EM_LIMITTEXT takes it as the control's own largest
// limit.
void SetMaxLength(HCTL control, int32_t length) {
    ControlData(control).SetLong(Field::kMaxLength, length);
    if (HWND window = TRGetControlHwnd(control)) SendMessageA(window, EM_LIMITTEXT, WPARAM(length), 0);
    InvalidateAndUpdate(control);
}

void Store(HCTL control, int field, LPARAM value) { ControlData(control).SetLong(field, Number(value)); }

// Answers kNotHandled even for the positions it acts on, so that SetProperty still hands the value
// to Default afterwards. The other setters do the same unless they return an answer of their own.
LRESULT SetPushButton(HCTL control, UINT position, LPARAM value) {
    switch (position) {
    case Pos::kPushPicture: PaletteMark(control); Invalidate(control); break;
    case Pos::kDefault: MakeOnlyButton(control, Field::kDefault, value); break;
    case Pos::kCancel: MakeOnlyButton(control, Field::kCancel, value); break;
    case Pos::kPushAlignment: Store(control, Field::kPushAlignment, value); InvalidateAndUpdate(control); break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetButton(HCTL control, UINT position, LPARAM value, bool option) {
    switch (position) {
    case Pos::kButtonPicture: PaletteMark(control); Invalidate(control); break;
    case Pos::kButtonAlignment: Store(control, Field::kButtonAlignment, value); InvalidateAndUpdate(control); break;
    case Pos::kButtonPictureType: Store(control, Field::kButtonPictureType, value); InvalidateAndUpdate(control); break;
    case Pos::kValue:
        // The group is cleared before the new value is stored, so two buttons are not left on
        // together. Setting an option button to false clears no other button.
        if (option && Truth(value)) ClearOptionGroup(control);
        // An option button's true value is stored as 1, so -1 becomes 1. A check box keeps the
        // number it is given, since it has more than two states.
        Store(control, Field::kValue, option && Truth(value) ? 1 : value);
        InvalidateAndUpdate(control);
        break;
    default: break;
    }
    return kNotHandled;
}

// The values are cut to 16 bits with their sign before they are stored, so 65535 is stored as -1.
LRESULT SetScrollBar(HCTL control, HWND window, UINT position, LPARAM value) {
    ControlData data(control);
    switch (position) {
    case Pos::kSmallChange: data.SetLong(Field::kSmallChange, int16_t(value)); break;
    case Pos::kLargeChange: data.SetLong(Field::kLargeChange, int16_t(value)); break;
    case Pos::kMin: case Pos::kMax:
        data.SetLong(position == Pos::kMin ? Field::kMin : Field::kMax, int16_t(value));
        // The window takes both ends of the range at once, so the end that was not set comes from
        // the data: with 0 to 100 stored, setting kMax to 50 sends 0 to 50. The new end must be
        // stored first.
        if (window) SetScrollRange(window, SB_CTL, data.Long(Field::kMin), data.Long(Field::kMax), TRUE);
        break;
    case Pos::kScrollValue:
        // The position is kept by the window and not stored in the data here; reading the property
        // asks the window for it.
        if (window) SetScrollPos(window, SB_CTL, int16_t(value), TRUE);
        break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetGroupBox(HCTL control, HWND window, UINT position, LPARAM value) {
    switch (position) {
    case Pos::kEnable: Invalidate(control); break;
    case Pos::kGroupCaption:
        // The caption goes straight to the window, and the answer 0 keeps SetProperty from passing
        // it on to Default. A null text clears the caption.
        if (window) SetWindowTextA(window, value ? reinterpret_cast<const char*>(value) : "");
        InvalidateAndUpdate(control);
        return 0;
    case Pos::kGroupPicture: PictureChanged(control, Field::kGroupCrop); break;
    case Pos::kGroupBorder: Store(control, Field::kGroupBorder, value); Invalidate(control); break;
    case Pos::kGroupCrop:
        Store(control, Field::kGroupCrop, value);
        // SizeToPicture is called only for the new value 2; other values leave the rectangle at
        // its present size.
        if (Number(value) == 2) SizeToPicture(control);
        InvalidateAndUpdate(control);
        break;
    case Pos::kGroupJustify: Store(control, Field::kGroupJustify, value); InvalidateAndUpdate(control); break;
    case Pos::kClipControls: Store(control, Field::kClipControls, value); break;
    case Pos::kGroupTiled: Store(control, Field::kGroupTiled, value); Invalidate(control); break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetListBox(HCTL control, HWND window, UINT position, LPARAM value) {
    ControlData data(control);
    switch (position) {
    case Pos::kListPicture: SetListItemHeight(control); PaletteMark(control); Invalidate(control); break;
    case Pos::kListBorder: {
        // Default is called here and its answer returned, because it has to run before the window
        // is made again. Returning kNotHandled instead would make SetProperty call it a second
        // time.
        LRESULT answer = Default(control, window, kMsgSetProperty, position, value);
        data.SetByte(Field::kListBorder, uint8_t(value));
        TRRecreateControlHwnd(control);
        return answer;
    }
    // Columns, multiple selection and sorting are styles a list box takes only when it is created,
    // so each value is stored first and the window is then made anew from it.
    case Pos::kColumns: Store(control, Field::kColumns, value); Recreate(control); break;
    case Pos::kMultiSelect: Store(control, Field::kMultiSelect, value); Recreate(control); break;
    case Pos::kListSorted: Store(control, Field::kListSorted, Truth(value)); Recreate(control); break;
    case Pos::kColWidth: {
        // Anything below 2, negative numbers included, becomes a width of 1: -5 and 0 give 1,
        // while 2 stays 2.
        int16_t width = int16_t(value) < 2 ? 1 : int16_t(value);
        data.SetWord(Field::kColWidth, width);
        if (window) SendMessageA(window, LB_SETCOLUMNWIDTH, WPARAM(width), 0);
        break;
    }
    // The cast keeps the sign, so -1 reaches the list as -1 and removes the selection.
    case Pos::kListCurSel: if (window) SendMessageA(window, LB_SETCURSEL, WPARAM(int16_t(value)), 0); break;
    case Pos::kListAlignment: Store(control, Field::kListAlignment, value); InvalidateAndUpdate(control); break;
    case Pos::kTopIndex: if (window) SendMessageA(window, LB_SETTOPINDEX, WPARAM(int16_t(value)), 0); break;
    case Pos::kListPictureType:
        // SetListItemHeight reads the picture type from the data, so the store has to come before
        // it.
        Store(control, Field::kListPictureType, value);
        SetListItemHeight(control);
        InvalidateAndUpdate(control);
        break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetComboBox(HCTL control, HWND window, UINT position, LPARAM value) {
    ControlData data(control);
    switch (position) {
    case Pos::kComboSorted: Store(control, Field::kComboSorted, Truth(value)); Recreate(control); break;
    case Pos::kStyle: {
        // The style must be stored before Recreate, since a combo box takes its style when its
        // window is created.
        Store(control, Field::kStyle, value);
        Recreate(control);
        if (Number(value) != 1) {
            IOBJSetBorderStyle(control, 0);
            // The window handle is asked for again because Recreate may have replaced the one
            // passed in. This inner call reaches the kComboBorder case below, which runs Default
            // and makes the window once more.
            SetProperty(control, TRGetControlHwnd(control), Pos::kComboBorder, 0);
        }
        if (Number(value) == 2) {
            RECT r;
            IOBJGetPosition(control, &r);
            // Style 2 gets a fixed height of 100 and keeps its corner and width. It comes last,
            // after the steps that make the window again.
            SetControlRect(control, r.left, r.top, r.right - r.left, 100);
        }
        break;
    }
    case Pos::kComboText:
        // A null value is sent as an empty string, so it clears the text.
        if (window) SendMessageA(window, WM_SETTEXT, 0, value ? value : reinterpret_cast<LPARAM>(""));
        break;
    case Pos::kComboCurSel: if (window) SendMessageA(window, CB_SETCURSEL, WPARAM(int16_t(value)), 0); break;
    case Pos::kComboBorder: {
        LRESULT answer = Default(control, window, kMsgSetProperty, position, value);
        TRRecreateControlHwnd(control);
        return answer;
    }
    default: break;
    }
    return kNotHandled;
}

// After a font change the edit's window must still fit its text. With the indented border
// the engine draws, the window sits 2 pixels inside the rectangle on every side, so the
// rectangle is 4 pixels taller than the window.
LRESULT EditFontChanged(HCTL control, HWND window, UINT position, LPARAM value) {
    // Default comes first so that the window has its new font when EditMinimumHeight asks for it.
    LRESULT answer = Default(control, window, kMsgSetProperty, position, value);
    RECT r;
    IOBJGetPosition(control, &r);
    int inset = ControlData(control).Byte(Field::kEditBorder) == 2 ? 4 : 0;
    int minimum = EditMinimumHeight(control);
    // The rectangle is only made taller, never lower. With the indented border, text 16 high and
    // no external leading, the minimum is 17: a rectangle 18 high leaves 14 for the window, so it
    // grows to 17 + 4 = 21.
    if (r.bottom - r.top - inset < minimum) SetControlRect(control, r.left, r.top, r.right - r.left, minimum + inset);
    return answer;
}

// The text limit and the password character belong to the window and are lost with it, so they are
// sent again to the new one.
void RecreateEdit(HCTL control) {
    Recreate(control);
    ApplyEditLimits(control);
}

LRESULT SetEdit(HCTL control, HWND window, UINT position, LPARAM value) {
    ControlData data(control);
    switch (position) {
    case Pos::kFontName: case Pos::kFontSize: return EditFontChanged(control, window, position, value);
    case Pos::kEditBorder: {
        LRESULT answer = Default(control, window, kMsgSetProperty, position, value);
        data.SetByte(Field::kEditBorder, uint8_t(value));
        TRRecreateControlHwnd(control);
        return answer;
    }
    case Pos::kEditAlignment:
        // A single-line edit shows its text from the left only. Before its window exists
        // (a form file or a run copy sets the properties of a new edit in their list
        // order, Alignment before Multiline) the value is kept: the window is made with
        // both.
        if (!data.Long(Field::kMultiline) && window) {
            // The refused value is replaced by 0, and the answer 0 ends the call so that Default
            // does not receive it.
            data.SetLong(Field::kEditAlignment, 0);
            return 0;
        }
        Store(control, Field::kEditAlignment, value);
        RecreateEdit(control);
        break;
    case Pos::kExpandTabs: Store(control, Field::kExpandTabs, Truth(value)); break;
    // Whether an edit hides its selection is fixed when the window is created, hence the new
    // window.
    case Pos::kHideSelection: data.SetLong(Field::kHideSelection, Truth(value) ? 1 : 0); Recreate(control); break;
    case Pos::kMaxLength: SetMaxLength(control, int16_t(value)); break;
    case Pos::kMultiline: Store(control, Field::kMultiline, Truth(value)); RecreateEdit(control); break;
    case Pos::kScrollbars: Store(control, Field::kScrollbars, value); RecreateEdit(control); break;
    case Pos::kPasswordChar: SetPasswordChar(control, reinterpret_cast<const char*>(value)); break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetLabel(HCTL control, HWND window, UINT position, LPARAM value) {
    ControlData data(control);
    // The range runs from the font name to the caption. These and the border can alter the size
    // the text needs, so Default is run first and the label is measured with the new font or text.
    if ((position >= Pos::kFontName && position <= Pos::kLabelCaption) || position == Pos::kLabelBorder) {
        LRESULT answer = Default(control, window, kMsgSetProperty, position, value);
        if (position == Pos::kLabelBorder) {
            // ResizeLabel takes its margin from this byte, so it is written before the resize
            // below.
            data.SetByte(Field::kLabelBorder, uint8_t(value));
            Recreate(control);
        }
        if (data.Long(Field::kAutoSize)) ResizeLabel(control);
        // The event is fired after the label has its new text and size, so a handler finds both in
        // place. It is fired even if the new caption equals the old one.
        if (position == Pos::kLabelCaption && IsRunMode()) TRFireEvent(control, EventPos::kLabelChange, nullptr);
        return answer;
    }
    switch (position) {
    case Pos::kWordWrap: Store(control, Field::kWordWrap, Truth(value)); Recreate(control); break;
    case Pos::kLabelAlignment: Store(control, Field::kLabelAlignment, value); Recreate(control); break;
    case Pos::kAutoSize:
        // ResizeLabel does not look at kAutoSize itself; its callers decide. Switching the
        // property on fits the label at once, and switching it off leaves it at its last size.
        if (Truth(value)) ResizeLabel(control);
        Store(control, Field::kAutoSize, Truth(value));
        break;
    default: break;
    }
    return kNotHandled;
}

LRESULT SetPicture(HCTL control, UINT position, LPARAM value) {
    switch (position) {
    case Pos::kPicBorder: Store(control, Field::kPicBorder, value); Invalidate(control); break;
    case Pos::kPicPicture: PictureChanged(control, Field::kPicCrop); break;
    case Pos::kPicCrop:
        // The crop is stored whatever its value, because PictureChanged reads it when a later
        // picture arrives and sizes the control again if it is 2.
        Store(control, Field::kPicCrop, value);
        if (Number(value) == 2) SizeToPicture(control);
        Invalidate(control);
        break;
    case Pos::kPicJustify: Store(control, Field::kPicJustify, value); Invalidate(control); break;
    case Pos::kPicTiled: Store(control, Field::kPicTiled, value); Invalidate(control); break;
    default: break;
    }
    return kNotHandled;
}

HFONT WindowFont(HWND window) {
    return window ? reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
}

// With a null font the metrics are those of the device context's default font. A null window
// measures on the screen, so this also works before the control has a window.
TEXTMETRICA FontMetrics(HWND window, HFONT font) {
    TEXTMETRICA metrics = {};
    HDC dc = GetDC(window);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextMetricsA(dc, &metrics);
    // The font belongs to the window, so it is taken out of the device context before that is
    // released.
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics;
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Words of a caption cut at spaces and semicolons, each keeping its separator.
std::vector<std::string> Words(const std::string& text) {
    // Joined again the pieces give the whole caption: "one two;three" becomes "one ", "two;" and
    // "three". Two spaces in a row give a piece that is a single space, and an empty caption gives
    // no pieces.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        word += c;
        if (c == ' ' || c == ';') {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

LRESULT SetProperty(HCTL control, HWND window, UINT position, LPARAM value) {
    LRESULT answer = kNotHandled;
    switch (KindOf(control)) {
    case kPushButton: answer = SetPushButton(control, position, value); break;
    case kOptionButton: answer = SetButton(control, position, value, true); break;
    case kCheckBox: answer = SetButton(control, position, value, false); break;
    case kVScroll: case kHScroll: answer = SetScrollBar(control, window, position, value); break;
    case kGroupBox: answer = SetGroupBox(control, window, position, value); break;
    case kListBox: answer = SetListBox(control, window, position, value); break;
    case kComboBox: answer = SetComboBox(control, window, position, value); break;
    case kEdit: answer = SetEdit(control, window, position, value); break;
    case kLabel: answer = SetLabel(control, window, position, value); break;
    case kPicture: answer = SetPicture(control, position, value); break;
    default: break;
    }
    // Any answer other than kNotHandled is final, even an error. Everything else goes on to
    // Default, including values a setter has already acted on.
    if (answer != kNotHandled) return answer;
    return Default(control, window, kMsgSetProperty, position, value);
}

// Pictures are refused by type with the engine's "picture type not supported" (a
// picture number the engine cannot describe is left to the engine); a password character
// must be one character.
LRESULT CheckProperty(HCTL control, UINT position, LPARAM value) {
    constexpr LRESULT kPictureTypeNotSupported = 5118;
    ControlKind kind = KindOf(control);
    bool metafileRefused = (kind == kPushButton && position == Pos::kPushPicture) ||
                           (kind == kListBox && position == Pos::kListPicture);
    bool iconRefused = (kind == kOptionButton || kind == kCheckBox) && position == Pos::kButtonPicture;
    if (metafileRefused || iconRefused) {
        UINT type = ReadPicture(HPIC(value)).type;
        // Type 2 is refused for all four kinds and type 3 just for option buttons and check boxes,
        // so a push button accepts type 3. The answer 0 accepts the value.
        return type == 2 || (iconRefused && type == 3) ? kPictureTypeNotSupported : 0;
    }
    if (kind == kEdit && position == Pos::kPasswordChar) {
        const char* text = reinterpret_cast<const char*>(value);
        // A null or empty text passes, as it stands for no password character: "" and "*" give 0,
        // "**" gives 1.
        return text && strlen(text) > 1 ? 1 : 0;
    }
    return kNotHandled;
}

// The group is the set of controls directly inside one container, or directly on the form when
// there is none. Option buttons inside a nested container are not visited and keep their value.
// The given control is skipped, so its own value is left to the caller.
void ClearOptionGroup(HCTL control) {
    HCTL container = TRGetControl(control, TRCTL_CONTAINER);
    if (!container) container = TRGetControl(control, TRCTL_FORM);
    for (HCTL child = TRGetControl(container, TRCTL_TOPCHILD); child; child = TRGetControl(child, TRCTL_PREVSIBLING)) {
        if (child == control || KindOfAnyControl(child) != kOptionButton) continue;
        // Reached only for option buttons of this module, so the value field is certain to be
        // there.
        ControlData other(child);
        if (other.Long(Field::kValue)) {
            other.SetLong(Field::kValue, 0);
            Invalidate(child);
        }
    }
}

// The larger of the text height and the glyph height of the list's bitmap picture or its
// PictureType.
void SetListItemHeight(HCTL control) {
    HWND window = TRGetControlHwnd(control);
    // The item height is kept by the window alone, so there is nothing to set without one.
    if (!window) return;
    int glyph = 0;
    int type = ControlData(control).Long(Field::kListPictureType);
    Glyph picture = PictureGlyph(control, 4, false);
    // A bitmap picture takes precedence: the picture type is looked at only when there is none,
    // and any type outside 1 to 5 leaves the glyph height at 0.
    if (picture.bitmap) {
        glyph = picture.height;
    } else if (type == 1) {
        // The check box bitmap is loaded just to learn the height of one cell and is freed at
        // once.
        Glyph boxes = LoadGlyph(kSystemCheckBoxes, nullptr);
        glyph = boxes.CellHeight();
        FreeGlyph(boxes);
    } else if (type >= 2 && type <= 5) {
        glyph = 13;
    }
    int text = FontMetrics(window, WindowFont(window)).tmHeight;
    // With text 11 high and a glyph of 13 the items become 13 high; with text 16 high they become
    // 16.
    SendMessageA(window, LB_SETITEMHEIGHT, 0, MAKELPARAM(text > glyph ? text : glyph, 0));
}

// Sends the stored values through the normal setters, which write the same values back to the data
// and pass them to the present window. It must therefore run after the window has been made again.
void ApplyEditLimits(HCTL control) {
    ControlData data(control);
    SetMaxLength(control, data.Long(Field::kMaxLength));
    char text[2] = {char(data.Byte(Field::kPasswordChar)), 0};
    SetPasswordChar(control, text);
}

int EditMinimumHeight(HCTL control) {
    HWND window = TRGetControlHwnd(control);
    TEXTMETRICA metrics = FontMetrics(window, WindowFont(window));
    // Room beyond the text depends on the border: text 16 high without external leading needs 22
    // with border 1 and 17 with any other. EditFontChanged adds the inset of border 2 itself.
    int extra = ControlData(control).Byte(Field::kEditBorder) == 1 ? 6 : 1;
    return metrics.tmHeight + 2 * metrics.tmExternalLeading + extra;
}

void ResizeLabel(HCTL control) {
    HWND window = TRGetControlHwnd(control);
    HFONT font = WindowFont(window);
    // Covers two cases: no window yet, and a window that has been given no font. In both the label
    // keeps its size.
    if (!font) return;
    ControlData data(control);
    int length = GetWindowTextLengthA(window);
    std::string caption(size_t(length) + 1, '\0');
    GetWindowTextA(window, caption.data(), length + 1);
    caption.resize(size_t(length));
    // The border value doubles as the margin in pixels, limited to 2: border 1 adds 1, border 3
    // adds 2.
    int margin = data.Byte(Field::kLabelBorder);
    if (margin > 2) margin = 2;
    int alignment = data.Long(Field::kLabelAlignment);
    RECT r;
    IOBJGetPosition(control, &r);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    int width, height;
    if (!data.Long(Field::kWordWrap)) {
        // On one line, text 50 wide and 16 high with border 1 gives a width of 50 + 1 + 2 = 53 and
        // a height of 17.
        width = TextWidth(dc, caption) + margin + 2;
        height = margin + metrics.tmHeight;
        // A centred label gets an even width, 54 in place of 53, so that half of it is a whole
        // number when the left edge is worked out below.
        if (alignment == 2 && (width & 1)) ++width;
    } else {
        std::vector<std::string> words = Words(caption);
        width = r.right - r.left;
        // A wrapped label keeps its present width unless one word needs more, since a word is
        // never broken. It does not become narrower again here.
        for (const std::string& word : words)
            if (TextWidth(dc, word) + margin > width) width = TextWidth(dc, word) + margin;
        // Starts at one, so an empty caption still gives a label one line high.
        int lines = 1;
        std::string line;
        for (const std::string& word : words) {
            // A line is filled until the next word would pass the width. If pieces measure 30, 25
            // and 20 and the width is 60, the first two share a line at 55 and the third would
            // make 75, so it starts line two. The test for an empty line keeps a first word from
            // opening a needless line.
            if (!line.empty() && TextWidth(dc, line + word) > width) {
                ++lines;
                line.clear();
            }
            line += word;
        }
        height = lines * metrics.tmHeight + margin;
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // The edge that the alignment names stays in place while the width changes. From 100 to 200
    // with a new width of 54, alignment 1 gives left 146, alignment 2 gives 150 - 27 = 123, and
    // any other keeps 100. The top never moves.
    int left = alignment == 1 ? r.right - width : alignment == 2 ? (r.left + r.right) / 2 - width / 2 : r.left;
    SetControlRect(control, left, r.top, width, height);
}
