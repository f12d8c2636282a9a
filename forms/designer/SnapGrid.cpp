// The design grid: its dots on the surface, points and rectangles pulled to the nearest
// grid line, and snapping the selected controls to it.
#include <cstdlib>
#include "Designer.h"

namespace {

bool HasGrid(TRForm* form) { return form->gridWidth > 0 && form->gridHeight > 0; }

int SnapOne(int value, int step) { return (value + step / 2) / step * step; }

// Keeps an edge of the starting rectangle where the raw pointer is nearer to it than to
// the grid line, so that an object off the grid does not jump when barely moved.
int KeepEdge(int raw, int snapped, int edge) { return std::abs(raw - edge) < std::abs(raw - snapped) ? edge : snapped; }

}  // namespace


extern "C" void IDSGNSnapPoint(void* formArgument, POINT* point, BOOL onlyWhenSnapping) {
    auto* form = static_cast<TRForm*>(formArgument);
    if ((onlyWhenSnapping && !form->snapToGrid) || !HasGrid(form)) return;
    point->x = SnapOne(point->x, form->gridWidth);
    point->y = SnapOne(point->y, form->gridHeight);
}

void IDSGNSnapTrackPoint(TRForm* form, POINT* point, BOOL onlyWhenSnapping) {
    POINT raw = *point;
    IDSGNSnapPoint(form, point, onlyWhenSnapping);
    const TRForm::TRDesignTrack& d = form->design;
    int code = d.hitCode;
    bool rightEdge = code == 2 || code == 3 || code == 6;
    bool bottomEdge = code == 3 || code == 4 || code == 8;
    point->x = KeepEdge(raw.x, point->x, rightEdge ? d.start.right : d.start.left);
    point->y = KeepEdge(raw.y, point->y, bottomEdge ? d.start.bottom : d.start.top);
}

void IDSGNEraseBackground(TRForm* form, HDC dc, const RECT* rectangle) {
    RECT area;
    if (rectangle) area = *rectangle;
    else GetClientRect(form->surface, &area);
    COLORREF back = FormObject(form)->backColor;
    if (back & 0x80000000) back = GetSysColor(int(back & 0xFF));
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    if (!form->showGrid || !HasGrid(form)) return;
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return;
    int stepX = form->gridWidth, stepY = form->gridHeight;
    for (int y = clip.top - clip.top % stepY; y <= clip.bottom; y += stepY)
        for (int x = clip.left - clip.left % stepX; x <= clip.right; x += stepX) SetPixel(dc, x, y, RGB(0, 0, 0));
}

// Both corners of the object's rectangle go to the grid, whether snapping is on or not.
int IDSGNSnapControlToGrid(HCTL object) {
    RECT r = object->rect;
    POINT topLeft = {r.left, r.top}, bottomRight = {r.right, r.bottom};
    IDSGNSnapPoint(object->form, &topLeft, FALSE);
    IDSGNSnapPoint(object->form, &bottomRight, FALSE);
    r = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    IOBJSetPosition(object, &r);
    return 0;
}

extern "C" int KVAlignSelectedControls(UINT instance, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form) return 0;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) IDSGNSnapControlToGrid(form->objects[i]);
    return 0;
}
