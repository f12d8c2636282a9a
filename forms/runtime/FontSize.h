// The bounds of an object's font size.
#pragma once
#include <windows.h>

// A font size, in points, is a 16-bit value wherever it comes from (the property, a stored
// record's 32-bit field): larger values reached the font mapper as heights of millions.
constexpr UINT kFontSizeMask = 0xFFFF;

// The font an object draws with is at most this many points high, whatever its size says:
// a character of 1,000 points is taller than a screen already, and the platform takes
// seconds to draw one of a few thousand points, over a minute from 24,000 on. The size
// itself is kept as set, saved and read back.
constexpr UINT kLargestFontPoints = 1000;
