// The designer's mouse on a design form: selecting by click, Shift-click and band,
// moving and sizing objects, drawing new objects of the armed class and moving objects
// into containers. The host follows each gesture through host messages and may veto
// the moves into containers.
#include <algorithm>
#include "Designer.h"

namespace {

using Track = TRForm::TRDesignTrack;

// Cursor resources of the engine module.
enum { kCursorMenuBar = 144, kCursorPlace = 158, kCursorDropAllowed = 159, kCursorDropRefused = 160,
       kCursorPlaceOnBlack = 173 };
// Tracking kinds reported with host message 44.
enum { kKindNewObject = 1, kKindOne = 2, kKindGroup = 3, kKindBand = 5 };
// The smallest drawn rectangle that is taken as a new object's size.
enum { kMinDrawn = 10 };

// Each half goes through short so that positions left of or above the surface stay negative: a low
// word of 0xFFFF becomes -1, not 65535.
POINT Unpack(LPARAM packed) { return {short(LOWORD(packed)), short(HIWORD(packed))}; }

// The message carries the address and not a copy, so the rectangle must stay alive and in place
// until the host has answered.
LPARAM PackRect(const RECT& r) { return LPARAM(&r); }

// A pointerMode above 1000 is 1000 plus the class index, so 1007 yields class 7. Other values,
// such as the 2 that IDSGNStartNewObject stores when disarming, yield 0.
UINT ArmedClass(TRForm* form) { return form->pointerMode > 1000 ? form->pointerMode - 1000 : 0; }

HCURSOR EngineCursor(int id) {
    HCURSOR cursor = LoadCursorA(EngineModule(), MAKEINTRESOURCEA(id));
    return cursor ? cursor : LoadCursorA(nullptr, IDC_CROSS);
}

RECT SurfaceArea(TRForm* form) {
    RECT r;
    GetClientRect(form->surface, &r);
    return r;
}

// The client area of an object's container in form coordinates, else the surface's.
RECT ContainerArea(TRForm* form, IObject* object) {
    if (!object || !object->container) return SurfaceArea(form);
    RECT r;
    IOBJMapObjectToForm(object->container, &r);
    return r;
}

// The window parent of an object: its container, or the form object.
IObject* WindowParent(IObject* object) { return object->container ? object->container : FormObject(object->form); }

// The result is the host's answer. For messages 56, 57 and 58 the callers read zero as consent and
// anything else as a veto.
int Raise(TRForm* form, UINT id, LPARAM p1, LPARAM p2, POINT point) {
    return TRRaiseMessage(form->instance, form, id, p1, p2, MAKELPARAM(point.x, point.y));
}

void Event(TRForm* form, UINT id, IObject* object = nullptr) {
    TRInternalCallback(form->instance, form, id, LPARAM(object));
}

// The kind and firstMove are set here so that the first IDSGNMouseMove can announce the gesture
// with message 44 and this kind; later moves send 45.
void Begin(TRForm* form, POINT point, const RECT& rectangle, const RECT& area, int style, int hitCode, int kind) {
    form->design.kind = kind;
    form->design.firstMove = true;
    IDSGNInitTrack(form, point, rectangle, area, style);
    IDSGNStartTrack(form, point, hitCode);
}

void DisarmAll(TRForm* form) { TRArmNewObjects(form->instanceRecord, 0); }

// Armed for a new object: a container under the pointer receives it; a plain control
// under the pointer cancels placing and the press is an ordinary click.
bool ArmedDown(TRForm* form, IObject* under, POINT point) {
    Track& d = form->design;
    // The menu bar needs no rectangle, so no tracking starts. FinishNewObject therefore has to
    // branch off for this class before it ends any track.
    if (ArmedClass(form) == kClassMenuBar) {
        d.state = kDesignDrawing;
        return true;
    }
    RECT area;
    // Returning false with the state idle lets IDSGNMouseDown carry on into IdleDown, where the
    // same press selects or drags the control.
    if (under && !IOBJIsParent(under)) {
        d.state = kDesignIdle;
        DisarmAll(form);
        IDSGNSetTrackCursor(form, point);
        return false;
    }
    // The container is remembered for FinishNewObject, which creates the object inside it. On the
    // bare surface the target stays null, as IDSGNMouseDown left it.
    if (under) {
        d.target = under;
        IOBJMapObjectToForm(under, &area);
    } else {
        area = SurfaceArea(form);
    }
    RECT start;
    GUISetRectSize(&start, point.x, point.y, 5, 5);
    d.state = kDesignDrawing;
    Begin(form, point, start, area, 1, kHitBand, kKindNewObject);
    return true;
}

// The rectangle around the selection in form coordinates, measured through the containers
// of the last selected object.
RECT GroupRect(TRForm* form) {
    RECT r;
    IDSGNGetSelectedBoundingRect(form, &r);
    // Selected rectangles are relative to their container, so each enclosing container's corner is
    // added. A container at (100,50) inside one at (20,10) shifts the result by (120,60). This
    // holds only while the whole selection shares one container.
    if (IObject* last = IDSGNGetSelected(form))
        for (IObject* up = last->container; up; up = up->container) OffsetRect(&r, up->rect.left, up->rect.top);
    return r;
}

// A veto does not end the gesture: IdleDown then keeps its ordinary move state and the container's
// own area.
bool IntoContainerAllowed(TRForm* form, bool group, POINT point) {
    return Raise(form, 56, LPARAM(form->anchor), group ? 1 : 0, point) == 0;
}

// The order of the tests decides the gesture. Shift is settled first, so it never starts a drag,
// and a member of a multiple selection is caught before the single-object case, which would drop
// the rest of the selection.
void IdleDown(TRForm* form, UINT keys, IObject* under, int hitCode, POINT point) {
    Track& d = form->design;
    bool shift = (keys & MK_SHIFT) != 0, control = (keys & MK_CONTROL) != 0;
    if (shift && !under) {
        RECT band = {point.x, point.y, point.x, point.y};
        d.state = kDesignToggleBand;
        return Begin(form, point, band, SurfaceArea(form), 1, kHitBand, kKindBand);
    }
    if (shift) {
        // No tracking starts here. Track and start both take the object's own rectangle because
        // FinishMove compares the two to tell a move from a plain selection.
        d.moving = under;
        IOBJMapObjectToForm(under, &d.track);
        d.start = d.track;
        d.state = kDesignShiftClick;
        return;
    }
    // With just one object selected the press falls through to the single-object branch, which
    // passes the hit code on so that a handle can size it. A group passes 0.
    if (under && (under->flags & OBJ_SELECTED) && form->selectedCount > 1) {
        IObject* last = IDSGNGetSelected(form);
        RECT area = ContainerArea(form, last);
        // The pressed member becomes the anchor, which stands for the whole group in message 56
        // and in IDSGNCanDropInto, since d.moving stays null for a group.
        if (under != form->anchor) {
            form->anchor = under;
            IOBJSetHandles(under, TRUE);
        }
        d.state = kDesignMoveGroup;
        // With the host's consent the area widens from the container to the whole surface, so that
        // the rectangle can reach other containers.
        if (control && IntoContainerAllowed(form, true, point)) {
            d.state = kDesignIntoContainer;
            area = SurfaceArea(form);
        }
        return Begin(form, point, GroupRect(form), area, 2, 0, kKindGroup);
    }
    if (under) {
        RECT area = ContainerArea(form, under), rect;
        IOBJMapObjectToForm(under, &rect);
        d.moving = under;
        d.state = kDesignMoveOne;
        if (control && IntoContainerAllowed(form, false, point)) {
            d.state = kDesignIntoContainer;
            area = SurfaceArea(form);
        }
        IDSGNSelectObject(form, nullptr, FALSE);
        return Begin(form, point, rect, area, 0, hitCode, kKindOne);
    }
    // FinishBand toggles what it hits, so a plain band must start from an empty selection to
    // select everything it touches. The Shift band skips this step and flips the objects instead.
    IDSGNSelectObject(form, nullptr, FALSE);
    d.state = kDesignBand;
    RECT band = {point.x, point.y, point.x, point.y};
    Begin(form, point, band, SurfaceArea(form), 1, kHitBand, kKindBand);
}

// The tracking rectangle of a single object, put back into its container's coordinates.
RECT InContainer(IObject* object, const RECT& formRect) {
    RECT r;
    IOBJMapFormToObject(object, &r, &formRect);
    return r;
}

// Ends both a drag of one object and a Shift-click. The host gets the final rectangle in message
// 46 before the object itself is repositioned.
void FinishMove(TRForm* form, POINT point) {
    Track& d = form->design;
    IDSGNEndTrack(form, point);
    Raise(form, 46, 0, PackRect(d.track), point);
    IObject* object = d.moving;
    bool moved = !EqualRect(&d.track, &d.start);
    IObject* selected = IDSGNGetSelected(form);
    // An unmoved object in another container than the current selection is not added to it. This
    // keeps a selection inside one container, as GroupRect needs. After a plain press the
    // selection was cleared, so the test is false there.
    bool otherContainer = selected && object && selected->container != object->container;
    if (object && (moved || !otherContainer)) {
        // A click that did not move the object leaves the form unmodified.
        if (moved) {
            RECT r = InContainer(object, d.track);
            IOBJSetPosition(object, &r);
            if (object->align) IOBJRealignObjects(form, object->align);
            UpdateWindow(form->surface);
        }
        IDSGNSelectObject(form, object, TRUE);
        Event(form, 402);
    }
    Event(form, 419);
    d.state = kDesignIdle;
    // The pointer must not outlive the gesture: a later group drag would otherwise be taken for a
    // single object by IDSGNCanDropInto and FinishIntoContainer.
    d.moving = nullptr;
}

bool BandHits(IObject* object, const RECT& band) {
    RECT r, meet;
    IOBJMapObjectToForm(object, &r);
    // IntersectRect finds nothing for a band without width or height, so a click or a straight
    // line is tested by its two ends. Both must lie in the object: a click at (40,40) hits
    // whatever contains that point.
    if (IsRectEmpty(&band)) {
        POINT a = {band.left, band.top}, b = {band.right, band.bottom};
        return PtInRect(&r, a) && PtInRect(&r, b);
    }
    return IntersectRect(&meet, &r, &band) != 0;
}

void FinishBand(TRForm* form, POINT point) {
    Track& d = form->design;
    IDSGNEndTrack(form, point);
    Raise(form, 46, 0, PackRect(d.track), point);
    DebugOutput(0x4000, "Start selection");
    // A band starts on the bare surface, so it reaches the objects that sit directly on the
    // form and never those inside containers.
    IObject* formObject = FormObject(form);
    IObject* lastNew = nullptr;
    int count = 0;
    // The walk runs from the end of the table and leaves out entry 0. If entries 7, 5 and 2 become
    // selected, lastNew ends as entry 2 and count as 3.
    for (int i = form->objectCount - 1; i >= 1; --i) {
        IObject* object = form->objects[i];
        if (ObjectClassIndex(object) == kClassMenuBar || WindowParent(object) != formObject) continue;
        IObject* selected = IDSGNGetSelected(form);
        // A Shift band leaves surface objects alone while the selection sits inside a container,
        // so the two never mix.
        if (selected && WindowParent(selected) != WindowParent(object)) continue;
        if (!BandHits(object, d.track)) continue;
        bool on = !(object->flags & OBJ_SELECTED);
        IOBJSetSelected(object, on);
        // Objects switched off by the band are not counted, so message 9 can carry a null object
        // and a count of 0.
        if (on) ++count, lastNew = object;
    }
    Event(form, 402);
    TRRaiseMessage(form->instance, form, 9, LPARAM(lastNew), count, 0);
    d.state = kDesignIdle;
    DebugOutput(0x4000, "End selection");
}

// A new object's rectangle in form coordinates: the drawn one, or the control's
// preferred size at the drawn corner.
RECT NewObjectRect(TRForm* form, IObject* object, const RECT& drawn) {
    // Both sides must reach kMinDrawn: a drawing of 12 by 9 counts as a mere click and takes the
    // preferred size.
    if (drawn.right - drawn.left >= kMinDrawn && drawn.bottom - drawn.top >= kMinDrawn) return drawn;
    LRESULT preferred = TRSendControlMsg(object, 0x1023, 0, LPARAM(&object->cls->model));
    // The control answers with its width in the low word and its height in the high word; zero
    // means it has no preference. A click at (33,47) then spans to (213,127) before snapping.
    int width = preferred ? LOWORD(preferred) : 180, height = preferred ? HIWORD(preferred) : 80;
    POINT a = {drawn.left, drawn.top}, b = {drawn.left + width, drawn.top + height};
    // Both corners are snapped separately, so the far edges are aligned too and the size may
    // differ a little from the preferred one.
    IDSGNSnapPoint(form, &a, TRUE);
    IDSGNSnapPoint(form, &b, TRUE);
    return {a.x, a.y, b.x, b.y};
}

void FinishNewObject(TRForm* form, UINT keys, POINT point) {
    Track& d = form->design;
    // Set before anything can fail, so each early return below leaves the form ready for the next
    // press.
    d.state = kDesignIdle;
    if (ArmedClass(form) == kClassMenuBar) {
        HCTL menuBar = nullptr;
        if (TRFormAddControl(form->instance, form->handle, "TRMenuBar", nullptr, &menuBar) != 0 || !menuBar)
            DisarmAll(form);
        return;
    }
    IDSGNEndTrack(form, point);
    Raise(form, 46, 0, PackRect(d.track), point);
    UINT armed = ArmedClass(form);
    IObject* container = d.target;
    IObject* object = armed ? IDSGNBeginNewObject(form, armed, container) : nullptr;
    if (!object || IDSGNMakeNewControl(form, object, container) != 0) {
        DisarmAll(form);
        return;
    }
    // The object must already exist at this point: its control is asked for a preferred size, and
    // its container decides the coordinates of the final rectangle.
    RECT r = InContainer(object, NewObjectRect(form, object, d.track));
    IOBJSetPosition(object, &r);
    IDSGNSetModifyFlag(form, TRUE);
    IDSGNSelectObject(form, object, FALSE);
    // Shift keeps the same class armed so that several objects can be drawn in a row.
    if (keys & MK_SHIFT) IDSGNStartNewObject(form, armed);
    else DisarmAll(form);
    Event(form, 414, object);
}

// Ctrl-drag into a container: a single object lands where its rectangle was dropped; a
// group keeps its arrangement with its top-left corner at the drop.
void FinishIntoContainer(TRForm* form, POINT point) {
    Track& d = form->design;
    IDSGNEndTrack(form, point);
    int hit = 0;
    IObject* under = IOBJFindObject(form, point, &hit);
    IObject* target = under ? under : FormObject(form);
    int allowed = IDSGNCanDropInto(form, point);
    // The host is asked even when the drop is not allowed, and learns so from the first parameter.
    // Objects change container only if both sides agree.
    if (Raise(form, 58, LPARAM(target), allowed, point) == 0 && allowed) {
        RECT origin;
        IOBJMapObjectToForm(target, &origin);
        if (d.moving) {
            RECT r = d.track;
            // The tracked rectangle is in form coordinates, the position in those of the target: a
            // left of 150 over a target at 100 becomes 50.
            OffsetRect(&r, -origin.left, -origin.top);
            IOBJChangeParent(d.moving, target);
            IOBJSetPosition(d.moving, &r);
        } else {
            HCTL* list = nullptr;
            int count = 0;
            IDSGNGetSelectionList(form, &list, &count);
            LONG left = 30000, top = 30000;
            // Finds the top-left corner of the group in its old container. The rectangles are
            // still untouched here, because the loop that moves the objects comes after.
            for (int i = 0; i < count; ++i) left = std::min(left, list[i]->rect.left), top = std::min(top, list[i]->rect.top);
            for (int i = 0; i < count; ++i) {
                RECT r = list[i]->rect;
                // Each object moves by the same amount, which keeps the gaps. With lefts 20 and
                // 60, a drop at 200 and a target at 120, the shift is 200 - 120 - 20 = 60, giving
                // 80 and 120.
                OffsetRect(&r, d.track.left - origin.left - left, d.track.top - origin.top - top);
                // The parent changes before the position is set, because the new rectangle is
                // relative to the new parent.
                IOBJChangeParent(list[i], target);
                IOBJSetPosition(list[i], &r);
            }
            MEMFree(list);
        }
        Event(form, 419);
    }
    d.state = kDesignIdle;
    d.moving = nullptr;
    // IDSGNMouseMove left the drop cursor in this field; without the reset IDSGNSetTrackCursor
    // would go on showing it.
    form->designerCursor = nullptr;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace

void IDSGNMouseDown(TRForm* form, UINT keys, LPARAM packed) {
    Track& d = form->design;
    POINT point = Unpack(packed);
    if (form->menuBar && (form->menuBar->flags & OBJ_SELECTED)) IOBJSetSelected(form->menuBar, FALSE);
    int hitCode = 0;
    IObject* under = IOBJFindObject(form, point, &hitCode);
    // Cleared on each press, so that drawing on the bare surface does not pick up the container of
    // an earlier gesture.
    d.target = nullptr;
    if (ArmedClass(form) && ArmedDown(form, under, point)) return;
    // A press that arrives while another gesture is under way is ignored.
    if (DesignState(form) != kDesignIdle) return;
    IdleDown(form, keys, under, hitCode, point);
}

void IDSGNMouseMove(TRForm* form, UINT, LPARAM packed) {
    Track& d = form->design;
    if (!d.active || d.state == kDesignShiftClick) return;
    POINT point = Unpack(packed);
    IDSGNTrackMove(form, point);
    if (d.state == kDesignIntoContainer) {
        int hit = 0;
        IObject* under = IOBJFindObject(form, point, &hit);
        int allowed = IDSGNCanDropInto(form, point);
        // The host is asked on every move, also when the drop is not allowed. This gesture reports
        // with message 57 and returns before 44 or 45 would be sent.
        bool drop = Raise(form, 57, LPARAM(under ? under : FormObject(form)), allowed, point) == 0 && allowed;
        form->designerCursor = EngineCursor(drop ? kCursorDropAllowed : kCursorDropRefused);
        SetCursor(form->designerCursor);
        return;
    }
    if (d.firstMove) Raise(form, 44, d.kind, PackRect(d.track), point);
    else Raise(form, 45, 0, PackRect(d.track), point);
    d.firstMove = false;
}

void IDSGNMouseUp(TRForm* form, UINT keys, LPARAM packed) {
    Track& d = form->design;
    d.firstMove = false;
    POINT point = Unpack(packed);
    switch (DesignState(form)) {
    case kDesignIdle: break;
    case kDesignMoveOne: case kDesignShiftClick: FinishMove(form, point); break;
    case kDesignBand: case kDesignToggleBand: FinishBand(form, point); break;
    case kDesignDrawing: FinishNewObject(form, keys, point); break;
    case kDesignMoveGroup: {
        IDSGNEndTrack(form, point);
        Raise(form, 46, 0, PackRect(d.track), point);
        d.state = kDesignIdle;
        int dx = d.track.left - d.start.left, dy = d.track.top - d.start.top;
        // A click on a selected group without any drag leaves the objects and the modify flag
        // alone.
        if (dx || dy) {
            IOBJMoveObjects(form, dx, dy);
            IDSGNSetModifyFlag(form, TRUE);
        }
        break;
    }
    case kDesignIntoContainer: FinishIntoContainer(form, point); break;
    default: GUIBeep(); break;
    }
}

// A gesture whose capture went elsewhere (or whose form goes away) ends where it is,
// changing nothing.
void IDSGNCancelGesture(TRForm* form) {
    Track& d = form->design;
    // Shift-click and menu bar placing start no track, so there is nothing to end for them.
    if (d.active) IDSGNEndTrack(form, d.last);
    d.state = kDesignIdle;
    d.moving = d.target = nullptr;
}

int IDSGNMouseDblClk(TRForm* form, UINT, LPARAM packed) {
    form->design.firstMove = false;
    int hit = 0;
    IObject* under = IOBJFindObject(form, Unpack(packed), &hit);
    return TRInternalCallback(form->instance, form, 411, LPARAM(under ? under : FormObject(form)));
}

// An object under the pointer decides the shape, except that a container gives way to a designer
// cursor in force, since it can receive the object. Returns the cursor that was shown before.
HCURSOR IDSGNSetTrackCursor(TRForm* form, POINT point) {
    int hit = 0;
    IObject* under = IOBJFindObject(form, point, &hit);
    HCURSOR cursor;
    if (under && !(form->designerCursor && IOBJIsParent(under))) {
        // Hit codes 1 to 4 give the diagonal arrows of the corners, 5 to 8 the straight arrows of
        // the edges, and any other code the plain arrow.
        LPCSTR shape = hit == 1 || hit == 3 ? IDC_SIZENWSE : hit == 2 || hit == 4 ? IDC_SIZENESW
                     : hit == 5 || hit == 6 ? IDC_SIZEWE : hit == 7 || hit == 8 ? IDC_SIZENS : IDC_ARROW;
        cursor = LoadCursorA(nullptr, shape);
    } else if (form->designerCursor) {
        cursor = form->designerCursor;
    } else if (UINT armed = ArmedClass(form)) {
        COLORREF back = FormObject(form)->backColor;
        // The high bit marks a system colour whose index is in the low byte: 0x8000000F is index
        // 15. It must be resolved before the comparison with black.
        if (back & 0x80000000) back = GetSysColor(int(back & 0xFF));
        // The choice is kept in designerCursor, so the background is looked at only once until
        // IDSGNStartNewObject clears the field.
        form->designerCursor = EngineCursor(armed == kClassMenuBar ? kCursorMenuBar
                                            : back == RGB(0, 0, 0)  ? kCursorPlaceOnBlack
                                                                    : kCursorPlace);
        cursor = form->designerCursor;
    } else {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    return SetCursor(cursor);
}

int IDSGNCanDropInto(TRForm* form, POINT point) {
    int hit = 0;
    IObject* target = IOBJFindObject(form, point, &hit);
    // A single drag has d.moving; a group is judged by its anchor alone.
    IObject* moving = form->design.moving ? form->design.moving : form->anchor;
    if (!moving) return 0;
    if (target && !IOBJIsParent(target)) return 0;
    // On the bare surface the target is null, and so is the container of an object lying directly
    // on the form, so the second test also refuses a drop where the object already is.
    if (target == moving || moving->container == target) return 0;
    if (target && (target->flags & OBJ_SELECTED)) return 0;
    // Walking up from the target refuses a drop into the object's own contents, which would make
    // the container chain circular.
    for (IObject* up = target; up; up = up->container)
        if (up == moving) return 0;
    return 1;
}

extern "C" int IDSGNStartNewObject(void* formArgument, UINT classIndex) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (form->menuBar) IMENUArm(form, 0);
    // Clearing the old cursor makes IDSGNSetTrackCursor choose a fitting one for the newly armed
    // class.
    form->designerCursor = nullptr;
    form->pointerMode = classIndex ? 1000 + classIndex : 2;
    if (!classIndex) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
}
