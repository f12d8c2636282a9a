// The form class's control procedure: the handlers of the form object's 35 properties,
// their checks, and the form timer. The values live in the form object and the form
// record; the position comes from the host when it keeps its own form rectangle.
#include <cstring>
#include "Engine.h"

namespace {

// Routes each property message by its index, which arrives in wParam: FORMControlProc hands 0x1003
// to the getter, 0x1004 to the check and 0x1005 to the setter. The setter does not call the check,
// so a value sent straight to it is stored without a range test. Position changes go to both the
// form record and the host's rectangle, while FormWidth and FormHeight act on the container
// window. Indexes 2, 15 and 29 have no name here, and kHwnd can be read but is ignored when set.
enum FormProperty {
    kBackColor = 0, kDragCursor = 1, kDragOverCursor = 3, kEnable = 4, kHeight = 5, kHelpId = 6, kLeft = 7,
    kCursor = 8, kTag = 9, kTop = 10, kVisible = 11, kWidth = 12, kPicture = 13, kCaption = 14, kHwnd = 16,
    kSysmenu = 17, kTiled = 18, kWindowState = 19, kBorderStyle = 20, kHelpFileName = 21, kIcon = 22,
    kMaxButton = 23, kMinButton = 24, kMenuVisible = 25, kDragMode = 26, kHasCaption = 27, kTimer = 28,
    kName = 30, kFormWidth = 31, kFormHeight = 32, kComponentDescription = 33, kSuppressMessages = 34,
};

constexpr UINT_PTR kFormTimer = 1;

// The surface window keeps its form record's pointer in its extra window bytes at offset 0;
// FORMTimerProc allows for a null there.
TRForm* FormOfSurface(HWND surface) { return reinterpret_cast<TRForm*>(GetWindowLongPtrA(surface, 0)); }

// Message 3 lets the host fill in its own rectangle. A zero answer means it keeps none, and the
// form record's rectangle counts instead; a host that answers nonzero has to fill all four edges.
RECT HostRectangle(TRForm* form) {
    RECT r;
    if (!TRRaiseMessage(form->instance, form, 3, LPARAM(&r), 0, 0)) r = form->formRect;
    return r;
}

// Each read of a text property creates a new string on the object's heap, so the caller never gets
// a pointer into the form's own fields.
LPARAM NewText(HCTL object, const char* text) { return LPARAM(TRCreateHsz(object->heap, text)); }
const char* Text(LPARAM value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// Left and Top keep the size; Height and Width move the bottom or right edge.
void MoveEdge(RECT* r, UINT index, int value) {
    // With left 10 and right 110, Left = 30 gives 30 to 130, while Width = 50 gives 10 to 60.
    switch (index) {
    case kLeft: OffsetRect(r, value - r->left, 0); break;
    case kTop: OffsetRect(r, 0, value - r->top); break;
    case kWidth: r->right = r->left + value; break;
    case kHeight: r->bottom = r->top + value; break;
    default: break;
    }
}

void SetPosition(HCTL object, UINT index, int value) {
    TRForm* form = object->form;
    // While the form loads or a reload file is set, position values are dropped, not kept for
    // later.
    if (form->loading || form->reloadFile[0]) return;
    RECT host = HostRectangle(form);
    // The form's own rectangle and the host's may differ, so the edge is moved in each separately
    // rather than copying one over the other.
    MoveEdge(&form->formRect, index, value);
    MoveEdge(&host, index, value);
    RECT frame;
    FORMGetFrameSize(form, &frame);
    RECT position;
    IOBJGetPosition(object, &position);
    RECT grown = host;
    // The host gets two rectangles: the plain one, and one enlarged by what the frame takes beyond
    // the object. With a frame 120 wide around an object 100 wide, the right edge of the second
    // lies 20 further out.
    grown.right += (frame.right - frame.left) - (position.right - position.left);
    grown.bottom += (frame.bottom - frame.top) - (position.bottom - position.top);
    TRRaiseMessage(form->instance, form, 4, LPARAM(&host), LPARAM(&grown), 0);
}

void CALLBACK FORMTimerProc(HWND surface, UINT, UINT_PTR, DWORD) {
    EngineWindowProcScope scope;
    // A Windows timer repeats until it is killed, so this makes it fire once. It has to come
    // before the event: the event procedure may set the Timer property again, and a later kill
    // would stop that new timer.
    KillTimer(surface, kFormTimer);
    TRForm* form = FormOfSurface(surface);
    if (!form) return;
    form->timerActive = 0;
    // Pending painting is finished first, so the event procedure starts with an up-to-date
    // surface.
    UpdateWindow(surface);
    IOBJFireStdEvent(FormObject(form), 22);
}

// A nonzero value (re)starts the timer, which fires once; 0 stops a timer already started.
void SetTimerProperty(TRForm* form, LPARAM value) {
    // Only the low word counts, so the longest delay is 65,535 ms, and 65,536 has a low word of 0
    // and stops the timer.
    UINT milliseconds = UINT(value & 0xFFFF);
    if (milliseconds) {
        // Reusing the same window and timer id replaces a running timer, so the delay starts over
        // instead of a second timer being added.
        SetTimer(form->surface, kFormTimer, milliseconds, FORMTimerProc);
        form->timerActive = 1;
    } else {
        KillTimer(form->surface, kFormTimer);
        form->timerActive = 0;
    }
}

void SetName(HCTL object, const char* name) {
    TRForm* form = object->form;
    // The name is fixed at run time. In other modes the host hears of the new name first (27), and
    // a nonzero answer keeps the old one; 415 follows only once the name has changed.
    if (form->mode == kModeRun) return;
    if (TRRaiseMessage(form->instance, form, 27, LPARAM(object), LPARAM(name), 0)) return;
    IOBJSetName(object, name);
    TRInternalCallback(form->instance, form, 415, LPARAM(object));
}

// FormWidth and FormHeight: the host may take the size (63, 64); else the container takes it.
// The value is the size the property reads back (the surface's), so the container grows by
// what its own borders and caption take: applying a value read never changes the form.
void SetFormSize(HCTL object, UINT index, LPARAM value) {
    TRForm* form = object->form;
    // When the host takes the size, neither the object's fields nor the container are touched
    // here.
    if (TRRaiseMessage(form->instance, form, index == kFormWidth ? 63 : 64, value, 0, 0)) return;
    RECT outer = {};
    GetWindowRect(form->container, &outer);
    // Both extras must be measured before the field below is overwritten. With a container 208
    // wide around a width of 200 the extra is 8, so setting 300 makes the container 308 wide; the
    // other dimension comes out as it was.
    const int extraWidth = (outer.right - outer.left) - object->width;
    const int extraHeight = (outer.bottom - outer.top) - object->height;
    (index == kFormWidth ? object->width : object->height) = int16_t(value);
    SetWindowPos(form->container, nullptr, 0, 0, object->width + extraWidth, object->height + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A BOOL property reaches the form as -1 for true; its field keeps 1 or 0, as the form
// block of a form file stores it.
UINT Flag(LPARAM value) { return (value & 0xFF) ? 1 : 0; }

// Returns 0 for every index, also when a value was ignored or the host turned it down, so the
// result does not tell whether the property changed.
int FORMSetProperty(HCTL object, UINT index, LPARAM value) {
    TRForm* form = object->form;
    switch (index) {
    case kBackColor: IOBJSetFORMBackColor(object, COLORREF(value)); break;
    case kDragCursor: ReplaceCursor(&object->dragCursor, value); break;
    case kDragOverCursor: ReplaceCursor(&object->dragOverCursor, value); break;
    case kEnable: IOBJSetEnabled(object, (value & 0xFF) != 0); break;
    // The low word is read as signed, so 0xFFF6 places an edge at -10.
    case kHeight: case kLeft: case kTop: case kWidth: SetPosition(object, index, int16_t(value)); break;
    case kHelpId: IOBJSetHelpId(object, UINT(value)); break;
    case kCursor:
        ReplaceCursor(&object->mousePointer, value);
        // Outside run mode the new cursor is only stored.
        if (form->mode == kModeRun) IOBJChangeCursor(object);
        break;
    case kTag: IOBJSetTag(object, Text(value)); break;
    case kVisible: IOBJSetFORMVisible(object, (value & 0xFF) != 0); break;
    case kPicture:
        // The object takes over the handle it is given: the old picture is freed and the new
        // handle stored without a copy. The icon below follows the same rule.
        TRFreePic(object->picture);
        object->picture = HPIC(value);
        IOBJInvalidate(object);
        break;
    case kCaption:
        IOBJSetFORMText(object, Text(value));
        // The host is told as well, since it may show the caption in a frame of its own.
        TRRaiseMessage(form->instance, form, 5, LPARAM(Text(value)), 0, 0);
        break;
    case kSysmenu: object->sysMenu = Flag(value); break;
    case kTiled:
        object->tiled = UINT(value & 0xFFFF);
        IOBJInvalidate(object);
        break;
    case kWindowState: IOBJSetFORMWinState(object, int16_t(value)); break;
    case kBorderStyle: IOBJSetFORMBorder(object, int16_t(value)); break;
    case kHelpFileName: IOBJSetFORMHelpFile(object, Text(value)); break;
    case kIcon:
        TRFreePic(object->icon);
        object->icon = HPIC(value);
        break;
    case kMaxButton: object->maxButton = Flag(value); break;
    case kMinButton: object->minButton = Flag(value); break;
    case kMenuVisible: IOBJSetFORMMenuVisible(object, (value & 0xFFFF) != 0); break;
    case kDragMode: IOBJSetDragMode(object, int(value & 0xFF)); break;
    case kHasCaption: object->hasCaption = Flag(value); break;
    case kTimer: SetTimerProperty(form, value); break;
    case kName: SetName(object, Text(value)); break;
    case kFormWidth: case kFormHeight: SetFormSize(object, index, value); break;
    case kComponentDescription: MEMReplaceString(&form->componentDescription, Text(value)); break;
    case kSuppressMessages: form->suppressMessages = UINT(value); break;
    default: break;
    }
    return 0;
}

// 0 accepts the value; 5115 means below the range, 5114 above it and 5118 a picture of the wrong
// type. The low word is read as signed, so 0xFFFF is -1 and gives 5115.
int FORMCheckProperty(HCTL, UINT index, LPARAM value) {
    int small = int16_t(value);
    switch (index) {
    case kWindowState: return small < 0 ? 5115 : small > 2 ? 5114 : 0;
    case kBorderStyle: return small < 0 ? 5115 : small > 3 ? 5114 : 0;
    case kIcon: {
        if (!HPIC(value)) return 0;  // no icon at all is always acceptable
        PIC pic;
        TRGetPicEx(HPIC(value), &pic, 0);
        return pic.type == 3 ? 0 : 5118;
    }
    default: return 0;
    }
}

}  // namespace

// Returns 0 even for an index it does not know, so a caller that must tell the difference has to
// preset the value.
int FORMGetProperty(HCTL object, UINT index, LPARAM* value) {
    TRForm* form = object->form;
    switch (index) {
    case kBackColor: *value = LPARAM(IOBJGetBackColor(object)); break;
    case kDragCursor: *value = LPARAM(object->dragCursor); break;
    case kDragOverCursor: *value = LPARAM(object->dragOverCursor); break;
    case kCursor: *value = LPARAM(object->mousePointer); break;
    case kEnable: *value = IOBJGetEnabled(object); break;
    case kHeight: case kLeft: case kTop: case kWidth: {
        // Position and size come from the rectangle SetPosition changes, not from the object's
        // width and height, which FormWidth and FormHeight report.
        RECT r = HostRectangle(form);
        *value = index == kLeft ? r.left : index == kTop ? r.top : index == kWidth ? r.right - r.left : r.bottom - r.top;
        break;
    }
    case kHelpId: *value = LPARAM(IOBJGetHelpId(object)); break;
    case kTag: *value = NewText(object, IOBJGetTag(object)); break;
    case kVisible: *value = IOBJGetVisible(object); break;
    // The stored handle itself is returned, not a copy; the form object frees it when the property
    // is next set.
    case kPicture: *value = object->picture; break;
    case kIcon: *value = object->icon; break;
    case kCaption: *value = NewText(object, IOBJGetText(object)); break;
    case kHwnd: *value = LPARAM(object->window && IOBJHasWindow(object) ? object->window : form->surface); break;
    case kSysmenu: *value = LOWORD(object->sysMenu); break;
    case kMaxButton: *value = LOWORD(object->maxButton); break;
    case kMinButton: *value = LOWORD(object->minButton); break;
    case kMenuVisible: *value = IOBJGetFORMMenuVisible(object); break;
    case kHasCaption: *value = LOWORD(object->hasCaption); break;
    case kTiled: *value = LOWORD(object->tiled); break;
    case kWindowState: *value = IOBJGetFORMWinState(object); break;
    case kBorderStyle: *value = IOBJGetFORMBorder(object); break;
    case kHelpFileName: *value = NewText(object, form->helpFile); break;
    case kDragMode: *value = IOBJGetDragMode(object); break;
    // The Timer property starts or stops a timer and keeps no interval to read back.
    case kTimer: *value = 0; break;
    case kName: *value = NewText(object, IOBJGetName(object)); break;
    case kFormWidth: *value = object->width; break;
    case kFormHeight: *value = object->height; break;
    case kComponentDescription: *value = NewText(object, MEMStringOrEmpty(form->componentDescription)); break;
    case kSuppressMessages: *value = LPARAM(form->suppressMessages); break;
    default: break;  // 2, 15, 29 and unknown indexes leave the value alone
    }
    return 0;
}

// Property messages end here; all others, and any message without an object, go on to the default
// procedure.
LRESULT CALLBACK FORMControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (object) {
        switch (message) {
        case 0x1003: return FORMGetProperty(object, UINT(wParam), reinterpret_cast<LPARAM*>(lParam));
        case 0x1004: return uint16_t(FORMCheckProperty(object, UINT(wParam), lParam));
        case 0x1005: return FORMSetProperty(object, UINT(wParam), lParam);
        default: break;
        }
    }
    return TRDefControlProc(object, window, message, wParam, lParam);
}

extern "C" {

void IOBJSetFORMText(HCTL object, const char* text) {
    // While this flag is set, TRFireEvent refuses events of this object, so a text change made by
    // the engine does not run the script's event procedures.
    object->flags |= OBJ_SETTINGTEXT;
    SetWindowTextA(object->form->surface, text);
    FormStringReplace(object->form, &object->textCache, text);
    object->flags &= ~OBJ_SETTINGTEXT;
    IOBJInvalidate(object);
}

void IOBJSetFORMBackColor(HCTL object, COLORREF colour) { IOBJSetBackColor(object, colour); }
void IOBJSetFORMForeColor(HCTL object, COLORREF colour) { IOBJSetForeColor(object, colour); }

void IOBJSetFORMEnabled(HCTL object, BOOL on) {
    object->flags = on ? object->flags | OBJ_ENABLED : object->flags & ~OBJ_ENABLED;
    // Outside run mode only the flag changes, so a form marked disabled can still be worked on in
    // the designer.
    if (object->form->mode == kModeRun) EnableWindow(object->form->surface, on);
}

void IOBJSetFORMVisible(HCTL object, BOOL on) {
    object->flags = on ? object->flags | OBJ_VISIBLE : object->flags & ~OBJ_VISIBLE;
    // Outside run mode the flag is only recorded; the form is not shown or hidden.
    if (object->form->mode != kModeRun) return;
    object->form->loadedBy = nullptr;
    if (on) FORMShow(object, 0);
    else FORMHide(object);
}

// Only the field changes; the window styles are worked out from it when the host asks for form
// attribute 34.
void IOBJSetFORMBorder(HCTL object, int style) { object->borderStyle = uint8_t(style); }
int IOBJGetFORMBorder(HCTL object) { return object->borderStyle; }

void IOBJSetFORMWinState(HCTL object, int state) {
    TRForm* form = object->form;
    if (form->loading) return;
    object->windowState = uint16_t(state);
    // In design mode the state is stored for later and the frame keeps its present size.
    if (form->mode == kModeDesign) return;
    ShowWindow(FORMGetFrameWindow(form), state == 1 ? SW_SHOWMINIMIZED : state == 2 ? SW_SHOWMAXIMIZED : SW_RESTORE);
}

int IOBJGetFORMWinState(HCTL object) {
    TRForm* form = object->form;
    if (form->mode == kModeDesign) return object->windowState;
    HWND frame = FORMGetFrameWindow(form);
    // The user can minimize or maximize the frame directly, so outside design mode the state is
    // read from the window and the stored field is brought into line with it.
    object->windowState = uint16_t(IsIconic(frame) ? 1 : IsZoomed(frame) ? 2 : 0);
    return object->windowState;
}

void IOBJSetFORMHelpFile(HCTL object, const char* name) {
    MEMCopyStringN(object->form->helpFile, name ? name : "", 132);
}

void IOBJGetFORMHelpFile(HCTL object, char* buffer) { strcpy(buffer, object->form->helpFile); }

int IOBJGetFORMMenuVisible(HCTL object) { return LOWORD(object->form->menuVisible); }

void IOBJSetFORMMenuVisible(HCTL object, BOOL on) {
    TRForm* form = object->form;
    if (form->loading) return;
    form->menuVisible = on;
    // The setting is kept even without a menu; the layout and the host notice are needed only when
    // there is a menu bar to show or hide.
    if (!form->menuBar || !form->menu) return;
    FORMArrangeContainer(form);
    IMENUVisibilityChanged(form);
    if (form->mode == kModeRun) TRRaiseMessage(form->instance, form, 17, 40, on, 0);
}

}  // extern "C"
