// The value of one item read by Input #: the narrowest Variant its text fits.
#pragma once
#include <string_view>
#include "kvvb.h"

class zelContext;

// Empty text: Empty; #NULL#: Null; #date#: a Date (file-data order); a type suffix
// (! # % & @) the type it names; else Integer, Long, Currency or Double by the text;
// anything else a String holding the text. Raises 7 when memory fails.
void InputTextToVariant(zelContext* context, ZEL_VARIANT* out, std::string_view text);
