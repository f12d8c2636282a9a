// The module's instance handle, kept by the entry routine: registration and the glyph
// bitmaps need it.
#pragma once
#include <windows.h>

HINSTANCE ModuleInstance();
