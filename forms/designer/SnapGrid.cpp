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
// The new place is written as Left, Top, Width and Height through the control, so a
// control's own size rule (a combo box keeps the height of its font) holds.
int IDSGNSnapControlToGrid(HCTL object) {
    const UINT standard[4] = {5, 6, 7, 8};  // Left, Top, Width, Height
    int index[4];
    LPARAM value[4] = {};
    bool listed = true;
    for (int i = 0; i < 4; ++i) {
        index[i] = IOBJFindStdProp(object, standard[i]);
        listed = listed && index[i] >= 0 && TRGetControlProperty(object, UINT(index[i]), &value[i]) == 0;
    }
    RECT r = object->rect;
    POINT topLeft = {r.left, r.top}, bottomRight = {r.right, r.bottom};
    if (listed) {
        topLeft = {int16_t(value[0]), int16_t(value[1])};
        bottomRight = {topLeft.x + int16_t(value[2]), topLeft.y + int16_t(value[3])};
    }
    IDSGNSnapPoint(object->form, &topLeft, FALSE);
    IDSGNSnapPoint(object->form, &bottomRight, FALSE);
    if (!listed) {
        // A class that lists no place properties has no size rule to keep.
        r = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        IOBJSetPosition(object, &r);
        return 0;
    }
    const LPARAM snapped[4] = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    int result = 0;
    for (int i = 0; i < 4; ++i) result = TRSetControlProperty(object, UINT(index[i]), snapped[i]);
    return result;
}

extern "C" int KVAlignSelectedControls(UINT instance, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form) return 0;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) IDSGNSnapControlToGrid(form->objects[i]);
    return 0;
}
