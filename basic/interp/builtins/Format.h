// Format: a value and a format text become a string, by text placeholders (@ &), number
// placeholders (# 0) or date tokens (d m y h n s ...), after named formats are replaced.
#pragma once
#include <cstdint>
#include <string>
#include "kvvb.h"

// 0 and the text; or the error (5, 7, 13, 94).
int16_t FormatValue(const ZEL_VARIANT* value, const ZEL_VARIANT* format, std::string* out);
// The text of a date with no format: the short date, and the long time unless midnight.
std::string DateTextWithoutFormat(double serial);
