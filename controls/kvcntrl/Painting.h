// Drawing helpers the painting files share.
#pragma once
#include <windows.h>

void FillColour(HDC dc, const RECT& r, COLORREF colour);
// The two-line sunken border drawn on a rectangle.
void SunkenBorder(HDC dc, const RECT& r);
