// BaseControlProc, the one control procedure of the eleven models: it tells the kinds
// apart by the kind byte of the per-control data and answers each message itself, hands
// it to the engine's default processing, or does both. Also the controls' life cycle:
// initial values, the window style before each window is made, and the window's end.
#include "BaseControl.h"

bool IsRunMode() { return TRGetMode() == 2; }
bool HasWindow(HCTL control) { return TRGetControlHwnd(control) != nullptr; }
void Invalidate(HCTL control) { TRInvalidateRect(control, nullptr, TRUE); }
void InvalidateAndUpdate(HCTL control) {
    Invalidate(control);
    TRUpdateControl(control);
}
// Styles such as sorting or multiple columns are fixed when a window is made, so changing them
// takes a new window. A control without a window needs nothing, as its first window is built from
// the current fields.
void Recreate(HCTL control) {
    if (HasWindow(control)) TRRecreateControlHwnd(control);
}

int ControlWidth(HCTL control) {
    RECT r;
    IOBJGetPosition(control, &r);
    return r.right - r.left;
}
int ControlHeight(HCTL control) {
    RECT r;
    IOBJGetPosition(control, &r);
    return r.bottom - r.top;
}
// The object takes the rectangle and the engine places its window in it (2 pixels inside
// on every side with the indented border the engine draws).
void SetControlRect(HCTL control, int left, int top, int width, int height) {
    RECT r;
    GUISetRectSize(&r, left, top, width, height);
    IOBJSetPosition(control, &r);
}

namespace {

// A colour of 0 means that the engine's own value stays, so plain black cannot be set through this
// helper.
void InitialColours(HCTL control, COLORREF back, COLORREF fore) {
    if (back) IOBJSetBackColor(control, back);
    if (fore) IOBJSetForeColor(control, fore);
}

// BorderStyle is set the way a property set would: the engine's field, then our action.
void InitialBorder(HCTL control, UINT position, int style) {
    IOBJSetBorderStyle(control, style);
    SetProperty(control, TRGetControlHwnd(control), position, style);
}

// Bit 31 marks a system colour and the low byte is its index, which TranslateColour passes to
// GetSysColor: 0x8000000F asks for index 15, the button face. The colour is looked up when used
// and so follows the user's scheme.
constexpr COLORREF kButtonFace = 0x8000000F, kButtonText = 0x80000012, kWindowText = 0x80000008;

}  // namespace

void InitialiseControl(HCTL control) {
    ControlData data(control);
    ControlKind kind = KindOfClassName(TRGetControlModel32(control)->model.className);
    // The kind byte goes in before anything else, because InitialBorder below calls SetProperty,
    // and the other handlers find the kind through this byte too.
    data.SetKind(kind);
    switch (kind) {
    case kPushButton:
        data.SetLong(Field::kPushAlignment, 2);
        InitialColours(control, kButtonFace, kButtonText);
        break;
    case kOptionButton: case kCheckBox:
        data.SetLong(Field::kButtonAlignment, 0);
        data.SetLong(Field::kButtonPictureType, 1);
        InitialColours(control, kButtonFace, kButtonText);
        break;
    case kVScroll: case kHScroll:
        // These values sit in the data area until WindowCreated passes Min and Max to the window;
        // ScrollNotice reads the two step sizes from here at each notice.
        data.SetLong(Field::kLargeChange, 10);
        data.SetLong(Field::kSmallChange, 1);
        data.SetLong(Field::kMin, 0);
        data.SetLong(Field::kMax, 100);
        break;
    case kGroupBox:
        data.SetLong(Field::kClipControls, 1);
        data.SetLong(Field::kGroupBorder, 1);
        InitialColours(control, kButtonFace, kButtonText);
        data.SetLong(Field::kGroupBorder, 2);
        break;
    case kListBox:
        data.SetWord(Field::kColWidth, 0);
        data.SetLong(Field::kColumns, 0);
        // The border of a list box is a single byte; SetLong here would overwrite the three bytes
        // after it. The column width above is a 16-bit word for the same reason.
        data.SetByte(Field::kListBorder, 2);
        InitialColours(control, 0, kWindowText);
        InitialBorder(control, Pos::kListBorder, 2);
        break;
    case kComboBox:
        data.SetLong(Field::kComboSorted, 1);
        // Style 1 becomes CBS_DROPDOWNLIST in CompleteWindowStyle, so a new combo box starts as a
        // sorted drop-down list.
        data.SetLong(Field::kStyle, 1);
        InitialColours(control, 0, kWindowText);
        InitialBorder(control, Pos::kComboBorder, 2);
        break;
    case kEdit:
        data.SetLong(Field::kHideSelection, 1);
        InitialBorder(control, Pos::kEditBorder, 2);
        break;
    case kLabel:
        data.SetByte(Field::kLabelBorder, 0);
        InitialColours(control, kButtonFace, 0);
        InitialBorder(control, Pos::kLabelBorder, 0);
        break;
    case kPicture:
        InitialColours(control, kButtonFace, 0);
        data.SetLong(Field::kPicBorder, 2);
        break;
    default: break;
    }
}

// Builds the style from the model's style and the property fields, then replaces the one in the
// creation record. It runs before the window exists, which is the time when bits such as LBS_SORT
// or CBS_DROPDOWN can take effect. EngineMessage still passes the message to the default
// processing afterwards.
void CompleteWindowStyle(HCTL control, CREATESTRUCTA* creation) {
    if (!creation) return;
    ControlData data(control);
    DWORD style = TRGetControlModel32(control)->model.windowStyle | WS_CHILD;
    switch (data.Kind()) {
    case kListBox:
        // Just the value 1 asks the platform for a border. The value 2 set at initialisation adds
        // no WS_BORDER.
        if (data.Byte(Field::kListBorder) == 1) style |= WS_BORDER;
        if (data.Long(Field::kColumns)) style |= LBS_MULTICOLUMN;
        if (data.Long(Field::kMultiSelect) == 1) style |= LBS_MULTIPLESEL;
        if (data.Long(Field::kMultiSelect) == 2) style |= LBS_EXTENDEDSEL;
        if (data.Long(Field::kListSorted)) style |= LBS_SORT;
        break;
    case kComboBox: {
        static const DWORD kStyles[] = {CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_SIMPLE};
        int comboStyle = data.Long(Field::kStyle);
        // The range test protects the table; a value outside 0 to 2 adds no combo style bits.
        if (comboStyle >= 0 && comboStyle <= 2) style |= kStyles[comboStyle];
        if (data.Long(Field::kComboSorted)) style |= CBS_SORT;
        break;
    }
    case kEdit: {
        if (data.Byte(Field::kEditBorder) == 1) style |= WS_BORDER;
        int alignment = data.Long(Field::kEditAlignment);
        // The property counts 1 as right and 2 as centre, while ES_RIGHT is 2 and ES_CENTER is 1,
        // so the number cannot be merged into the style directly. 0 adds no bit, which means left.
        // The label below follows the same numbering.
        if (alignment == 1) style |= ES_RIGHT;
        if (alignment == 2) style |= ES_CENTER;
        static const DWORD kBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
        int bars = data.Long(Field::kScrollbars);
        if (bars >= 0 && bars <= 3) style |= kBars[bars];
        // ES_WANTRETURN lets Enter start a new line in a multi-line edit. A single-line one gets
        // ES_AUTOHSCROLL, without which typing would stop at the right edge.
        style |= data.Long(Field::kMultiline) ? ES_MULTILINE | ES_WANTRETURN : ES_AUTOHSCROLL;
        // The platform's bit has the opposite sense of the property: the selection stays visible
        // without focus when HideSelection is 0.
        if (!data.Long(Field::kHideSelection)) style |= ES_NOHIDESEL;
        break;
    }
    case kLabel: {
        if (data.Byte(Field::kLabelBorder) == 1) style |= WS_BORDER;
        int alignment = data.Long(Field::kLabelAlignment);
        if (alignment == 1) style |= SS_RIGHT;
        if (alignment == 2) style |= SS_CENTER;
        break;
    }
    default: return;  // the other kinds keep the engine's style
    }
    creation->style = LONG(style);
}

// Carries settings from the data area into a new window. The scroll range is kept by the window
// itself, so a window made again would lose it without this step.
void WindowCreated(HCTL control) {
    ControlData data(control);
    switch (data.Kind()) {
    case kListBox: SetListItemHeight(control); break;
    case kVScroll: case kHScroll:
        SetScrollRange(TRGetControlHwnd(control), SB_CTL, data.Long(Field::kMin), data.Long(Field::kMax), FALSE);
        break;
    case kEdit: ApplyEditLimits(control); break;
    default: break;
    }
}

// The window also ends when the engine makes it again for a style change; the engine then
// takes one more reference of the picture for the next window, so the window's own
// reference is released here either way.
void WindowDestroyed(HCTL control) {
    ControlKind kind = KindOf(control);
    // DeleteComboBrush also clears the stored handle, so a later window gets a fresh brush from
    // ComboBrush instead of a deleted one.
    if (kind == kComboBox) DeleteComboBrush(control);
    if (kind == kPushButton) ForgetBookmark(control);
    if (HasPicture(kind)) TRFreePic(HPIC(ControlData(control).Word(Field::kPictureHandle)));
}

namespace {

// The option button being pressed by the mouse: its focus does not click it, the release
// of the press does.
HCTL g_pressedOption = nullptr;

// The push button whose mouse release is in its own window: its clicked notice comes
// before the engine fires Click for the release, so its data action is posted to run
// after Click, the order of every other way of pressing it.
HCTL g_releasedButton = nullptr;
// The value is 0x600, below the 0x1000 limit in BaseControlProc, so the posted message arrives in
// WindowMessage and not in EngineMessage.
constexpr UINT kMsgDataActionAfterClick = WM_USER + 0x200;

// Handles the platform's own messages. A case that breaks goes on to the default processing at the
// end, while one that returns has replaced it or has already called it. A new case must choose
// between the two with care, or the default runs twice or not at all.
LRESULT WindowMessage(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlKind kind = KindOf(control);
    switch (message) {
    case WM_SETFOCUS:
        if (kind == kOptionButton) {
            // The value is read before the button is touched, so that focus arriving at a button
            // already set does not count as a click. Focus moved by the keyboard to an unset
            // button fires Click here; during a mouse press g_pressedOption holds it back.
            bool wasSet = ControlData(control).Long(Field::kValue) != 0;
            SendMessageA(window, BM_SETSTATE, 1, 0);
            InvalidateRect(window, nullptr, TRUE);
            if (!wasSet && g_pressedOption != control) TRFireEvent(control, EventPos::kClick, nullptr);
        }
        break;
    case WM_KILLFOCUS: {
        HCTL button = FindFormButton(control, Field::kDefault);
        if (button && button != control) Invalidate(button);
        break;
    }
    case WM_SETTEXT:
        // The repaint is only queued here, so it happens after the default processing has stored
        // the new text.
        if (kind == kGroupBox) Invalidate(control);
        break;
    case WM_PAINT:
        if (kind == kGroupBox || kind == kPicture) return PaintFrame(control, window, reinterpret_cast<HDC>(wParam));
        if (wParam) return PaintImage(control, window, reinterpret_cast<HDC>(wParam));
        break;
    case WM_ERASEBKGND:
        // Style 2 is the simple combo box with its open list. Its background takes the container's
        // colour, so the parts around the field and list blend in; returning 1 tells the platform
        // that the erasing is done.
        if (kind == kComboBox && ControlData(control).Long(Field::kStyle) == 2) {
            RECT client;
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(ContainerBackColour(control));
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            DeleteObject(brush);
            return 1;
        }
        break;
    case WM_WINDOWPOSCHANGING:
        if (kind == kEdit) {
            auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
            int minimum = EditMinimumHeight(control);
            // With SWP_NOSIZE the height in the record is ignored by the platform, so it is left
            // alone. Otherwise a height that is too small is raised: with a minimum of 20, a
            // request for 12 becomes 20.
            if (!(place->flags & SWP_NOSIZE) && place->cy < minimum) {
                place->cy = minimum;
                return 0;
            }
        }
        break;
    case WM_NCHITTEST:
        if (kind == kGroupBox || kind == kLabel || kind == kPicture) {
            // The default processing still sees the message, but its answer is replaced. A group
            // box or static window may answer HTTRANSPARENT, which would send mouse messages to
            // the window beneath instead of to the control.
            Default(control, window, message, wParam, lParam);
            return HTCLIENT;
        }
        break;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        if (kind == kComboBox) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ForeColour(control));
            SetBkColor(dc, BackColour(control));
            SetBkMode(dc, OPAQUE);
            // The platform does not delete a brush returned from a colour message. It stays in the
            // data area for the next request and is released when the colour changes or the window
            // ends.
            return reinterpret_cast<LRESULT>(ComboBrush(control));
        }
        break;
    case WM_KEYDOWN: {
        LRESULT answer = KeyDown(control, window, wParam, lParam);
        if (answer != kNotHandled) return answer;
        if (kind == kVScroll || kind == kHScroll) {
            // The platform's scroll bar moves on a key without an end-of-scrolling notice;
            // it is sent here so that a scroll by the keyboard fires Scroll once, as a
            // click on an arrow does.
            int before = GetScrollPos(window, SB_CTL);
            answer = Default(control, window, message, wParam, lParam);
            // A key that moves nothing sends no notice: at a position of 100 with a Max of 100,
            // the Down key leaves the bar where it is and Scroll does not fire.
            if (GetScrollPos(window, SB_CTL) != before)
                SendMessageA(GetParent(window), kind == kVScroll ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL,
                             reinterpret_cast<LPARAM>(window));
            return answer;
        }
        break;
    }
    case WM_CHAR: {
        LRESULT answer = Character(control, window, wParam, lParam);
        if (answer != kNotHandled) return answer;
        break;
    }
    case WM_LBUTTONDOWN:
        // The platform's scroll bar does not take the focus on a click by itself.
        if (kind == kVScroll || kind == kHScroll) SetFocus(window);
        if (kind == kOptionButton) {
            // The focus change happens inside the default processing, so WM_SETFOCUS runs while
            // this variable is set. It is cleared directly afterwards, so later focus changes by
            // the keyboard click the button again.
            g_pressedOption = control;
            LRESULT answer = Default(control, window, message, wParam, lParam);
            g_pressedOption = nullptr;
            return answer;
        }
        break;
    case WM_LBUTTONUP:
        if (kind == kPushButton) {
            // The clicked notice is sent during this default call and comes back as kMsgCommand,
            // where EngineMessage compares the control with this variable and posts the data
            // action.
            g_releasedButton = control;
            LRESULT answer = Default(control, window, message, wParam, lParam);
            g_releasedButton = nullptr;
            return answer;
        }
        break;
    case kMsgDataActionAfterClick:
        if (kind == kPushButton) RunDataAction(control);
        return 0;
    case WM_DESTROY: {
        // The default processing goes first, while the brush, bookmark and picture still exist;
        // WindowDestroyed then releases them.
        LRESULT answer = Default(control, window, message, wParam, lParam);
        WindowDestroyed(control);
        return answer;
    }
    default: break;
    }
    return Default(control, window, message, wParam, lParam);
}

// Handles the engine's own messages. Where a handler's result is kept in answer, kNotHandled leads
// to the default processing and other values are returned as they are. WindowCreated and
// CompleteWindowStyle do their work and then let the default run as well.
LRESULT EngineMessage(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlKind kind = KindOf(control);
    LRESULT answer = kNotHandled;
    switch (message) {
    case kMsgInitialise: InitialiseControl(control); return 0;
    case kMsgCreated: WindowCreated(control); break;
    case kMsgGetProperty: answer = GetProperty(control, UINT(wParam), reinterpret_cast<void*>(lParam)); break;
    case kMsgCheckProperty: answer = CheckProperty(control, UINT(wParam), lParam); break;
    case kMsgSetProperty: return SetProperty(control, window, UINT(wParam), lParam);
    case kMsgPasteQuery: return PasteQuery(control);
    case kMsgPaste: return Paste(control, lParam);
    case kMsgCopy: return Copy(control, window);
    case kMsgPalette: return PaletteQuery(control, window, message, wParam, lParam);
    case kMsgAccessKey:
        if (kind == kPushButton) return ClickButton(control);
        break;
    case kMsgMethod: answer = StandardMethod(control, wParam, lParam); break;
    case kMsgHelp: answer = HelpContext(control, wParam); break;
    case kMsgDefaultSize: return DefaultSize(control);
    case kMsgWantsKey: return WantsKey(control, wParam);
    case kMsgDataNotice:
        if (kind == kListBox) return RefillFromData(control, window, lParam);
        break;
    case kMsgWindowStyle: CompleteWindowStyle(control, reinterpret_cast<CREATESTRUCTA*>(lParam)); break;
    // Enter and Escape may arrive at a control of another kind, so the button is searched on the
    // form. The argument is the byte offset of the field to look at, kDefault or kCancel.
    case kMsgEnter: return ClickButton(FindFormButton(control, Field::kDefault));
    case kMsgEscape: return ClickButton(FindFormButton(control, Field::kCancel));
    case kMsgTakeFocus:
        if (kind == kVScroll || kind == kHScroll) {
            SetFocus(window);
            return 0;
        }
        break;
    case kMsgDrawItem:
        if (kind == kPushButton || kind == kOptionButton || kind == kCheckBox || kind == kListBox)
            return DrawItem(control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case kMsgCommand:
        // HIWORD holds the notification code. A click by mouse release is posted so that Click
        // fires first; the other notices, and clicks made in other ways, go straight to
        // CommandNotice.
        if (kind == kPushButton && HIWORD(wParam) == BN_CLICKED && control == g_releasedButton)
            PostMessageA(window, kMsgDataActionAfterClick, 0, 0);
        else
            CommandNotice(control, window, wParam);
        return 0;
    case kMsgHScroll: case kMsgVScroll:
        if (kind == kVScroll || kind == kHScroll) return ScrollNotice(control, window, wParam);
        // Scroll notices of other kinds end here and do not reach the default processing.
        return 0;
    default: break;
    }
    if (answer != kNotHandled) return answer;
    return Default(control, window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK BaseControlProc(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handlers read the kind and fields through the control, so a message without one goes
    // straight to the engine.
    if (!control) return Default(control, window, message, wParam, lParam);
    // Engine messages begin at 0x1000, which splits the two handlers: WM_PAINT (0x000F) goes to
    // WindowMessage, kMsgCommand (0x2111) to EngineMessage.
    if (message >= 0x1000) return EngineMessage(control, window, message, wParam, lParam);
    return WindowMessage(control, window, message, wParam, lParam);
}
