// The three formatters of Format and what they share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kvvb.h"

int16_t FormatText(const ZEL_VARIANT& value, const std::string& format, std::string* out);
int16_t FormatNumber(const ZEL_VARIANT& value, const std::string& format, std::string* out);
int16_t FormatDate(const ZEL_VARIANT& value, const std::string& format, std::string* out);

// The value's text as Str writes it, without the leading blank (dates with no format).
bool ValueText(const ZEL_VARIANT& value, std::string* text);
// The value of a numeric variant (Integer to Date); false for other types.
bool NumericValue(const ZEL_VARIANT& value, double* out);
// The sections of a format divided by ";" outside quotes.
std::vector<std::string> FormatSections(const std::string& format);
