// The rectangle a gesture drags over the surface: XOR focus rectangles drawn over the
// controls, the pointer kept inside the gesture's area, and the minimum size of sizing.
#include <algorithm>
#include "Designer.h"

namespace {

using Track = TRForm::TRDesignTrack;

// Every selected object at the offset the group has been dragged by, in form coordinates.
void DrawGroup(TRForm* form, HDC dc) {
    Track& d = form->design;
    int dx = d.track.left - d.start.left, dy = d.track.top - d.start.top;
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!(object->flags & OBJ_SELECTED)) continue;
        RECT r;
        IOBJMapObjectToForm(object, &r);
        OffsetRect(&r, dx, dy);
        DrawFocusRect(dc, &r);
    }
}

// XOR drawing: a second call erases the first.
void Draw(TRForm* form) {
    Track& d = form->design;
    if (!d.dc) return;
    if (d.style == 2) DrawGroup(form, d.dc);
    else DrawFocusRect(d.dc, &d.track);
    d.drawn = !d.drawn;
}

void Erase(TRForm* form) {
    if (form->design.drawn) Draw(form);
}

// Shrinks the pointer's area so that sizing keeps the minimum width and height, and a
// moved object keeps a grip inside the area.
void ConfineForHandle(Track& d, POINT point) {
    RECT& c = d.confine;
    const RECT& t = d.track;
    switch (d.hitCode) {
    case 1: c.right = t.right - kMinTrackWidth; c.bottom = t.bottom - kMinTrackHeight; break;
    case 2: c.bottom = t.bottom - kMinTrackHeight; c.left = t.left + kMinTrackWidth; break;
    case 3: c.top = t.top + kMinTrackHeight; c.left = t.left + kMinTrackWidth; break;
    case 4: c.top = t.top + kMinTrackHeight; c.right = t.right - kMinTrackWidth; break;
    case 5: c.right = t.right - kMinTrackWidth; break;
    case 6: c.left = t.left + kMinTrackWidth; break;
    case 7: c.bottom = t.bottom - kMinTrackHeight; break;
    case 8: c.top = t.top + kMinTrackHeight; break;
    case 0:
        if (c.bottom - point.y < 8) c.top += 8;
        if (c.right - point.x < 6) c.left += 6;
        break;
    default: break;
    }
}

// The dragged edges follow the point, never closer than the minimum size.
void SizeByHandle(RECT& r, int code, POINT p) {
    bool left = code == 1 || code == 4 || code == 5, right = code == 2 || code == 3 || code == 6;
    bool top = code == 1 || code == 2 || code == 7, bottom = code == 3 || code == 4 || code == 8;
    if (left) r.left = std::min<LONG>(p.x, r.right - kMinTrackWidth);
    if (right) r.right = std::max<LONG>(p.x, r.left + kMinTrackWidth);
    if (top) r.top = std::min<LONG>(p.y, r.bottom - kMinTrackHeight);
    if (bottom) r.bottom = std::max<LONG>(p.y, r.top + kMinTrackHeight);
}

}  // namespace

void IDSGNInitTrack(TRForm* form, POINT point, const RECT& rectangle, const RECT& confinement, int style) {
    Track& d = form->design;
    d.start = d.track = rectangle;
    d.last = point;
    d.style = style;
    d.confine = confinement;
}

void IDSGNStartTrack(TRForm* form, POINT point, int hitCode) {
    Track& d = form->design;
    UpdateWindow(form->surface);
    d.pressed = point;
    // A band or a new object starts on the grid. A moved object measures from the raw
    // pointer: its rectangle follows the pointer's own motion, then snaps.
    if (d.style == 1) IDSGNSnapPoint(form, &point, TRUE);
    d.last = point;
    d.hitCode = d.style == 1 ? kHitBand : hitCode;
    // Not clipped by the children: the rectangles are drawn over the controls.
    d.dc = GetDCEx(form->surface, nullptr, DCX_CACHE);
    SetCapture(form->surface);
    if (d.dc) IntersectClipRect(d.dc, d.confine.left, d.confine.top, d.confine.right, d.confine.bottom);
    d.drawn = false;
    Draw(form);
    ConfineForHandle(d, point);
    d.active = true;
    d.confined = false;
}

void IDSGNTrackMove(TRForm* form, POINT point) {
    Track& d = form->design;
    // The pointer is confined once it moves, not at the press: under Wine's X11 driver the
    // confinement is a pointer grab that ends only after the release is handled, and the
    // second press of a double click that comes before then is lost to the grab.
    if (!d.confined && (point.x != d.pressed.x || point.y != d.pressed.y)) {
        RECT screen = d.confine;
        MapWindowPoints(form->surface, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        ClipCursor(&screen);
        d.confined = true;
    }
    POINT raw = point;
    IDSGNSnapTrackPoint(form, &point, TRUE);
    Erase(form);
    if (d.hitCode == 0) {
        OffsetRect(&d.track, raw.x - d.last.x, raw.y - d.last.y);
        POINT corner = {d.track.left, d.track.top};
        IDSGNSnapTrackPoint(form, &corner, TRUE);
        int cx = corner.x - d.track.left, cy = corner.y - d.track.top;
        OffsetRect(&d.track, cx, cy);
        d.last = {raw.x + cx, raw.y + cy};
    } else if (d.hitCode >= 1 && d.hitCode <= 8) {
        SizeByHandle(d.track, d.hitCode, point);
    } else {
        d.track = {d.last.x, d.last.y, point.x, point.y};
    }
    GUINormalizeRect(&d.track);
    Draw(form);
}

void IDSGNEndTrack(TRForm* form, POINT point) {
    Track& d = form->design;
    if (d.confined) ClipCursor(nullptr);
    d.confined = false;
    IDSGNSnapPoint(form, &point, TRUE);
    Erase(form);
    d.active = false;   // before the capture goes: losing it cancels an active gesture
    if (GetCapture() == form->surface) ReleaseCapture();
    if (d.dc) ReleaseDC(form->surface, d.dc);
    d.dc = nullptr;
}
