// Colours of the base controls: property colours with bit 31 naming a system colour, the
// colour of disabled text, and the combo box's brush for its colour messages.
#include "BaseControl.h"

COLORREF TranslateColour(COLORREF colour) {
    return (colour & 0x80000000) ? GetSysColor(int(colour & 0xFF)) : colour;
}

// Grey text, unless it would vanish on the back colour.
COLORREF DisabledTextColour(COLORREF back) {
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    if (grey == 0 || grey == back) grey = RGB(0xC0, 0xC0, 0xC0);
    if (grey == back) grey = RGB(0x80, 0x80, 0x80);
    return grey;
}

COLORREF BackColour(HCTL control) { return TranslateColour(IOBJGetBackColor(control)); }
COLORREF ForeColour(HCTL control) { return TranslateColour(IOBJGetForeColor(control)); }

// One solid brush per combo box, made again when BackColor changed since it was made.
HBRUSH ComboBrush(HCTL control) {
    ControlData data(control);
    auto colour = COLORREF(IOBJGetBackColor(control));
    auto brush = reinterpret_cast<HBRUSH>(data.Pointer(Field::kBrush));
    if (brush && COLORREF(data.Long(Field::kBrushColour)) == colour) return brush;
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(TranslateColour(colour));
    data.SetPointer(Field::kBrush, reinterpret_cast<uintptr_t>(brush));
    data.SetLong(Field::kBrushColour, int32_t(colour));
    return brush;
}

void DeleteComboBrush(HCTL control) {
    ControlData data(control);
    if (auto brush = reinterpret_cast<HBRUSH>(data.Pointer(Field::kBrush))) DeleteObject(brush);
    data.SetPointer(Field::kBrush, 0);
}

// The back colour of the control's container (or form) when its class has a BackColor,
// else the control's own.
COLORREF ContainerBackColour(HCTL control) {
    HCTL container = TRGetControl(control, TRCTL_CONTAINER);
    if (!container) container = TRGetControl(control, TRCTL_FORM);
    int position = -1;
    if (container && IOBJFindPropertyByName(container, "BackColor", &position) && position >= 0)
        return TranslateColour(IOBJGetBackColor(container));
    return BackColour(control);
}
