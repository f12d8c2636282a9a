// Variant arguments of the built-ins: conversion to the type a routine works in, and the
// guarded power of the financial functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "BuiltinSupport.h"

constexpr uint32_t kMissingValue = 0x80020004;   // a missing optional argument (type 10)

bool IsMissingArg(const ZEL_VARIANT* v);
bool IsNullArg(const ZEL_VARIANT* v);
// The variant's type without the by-reference flag, and a view of its value.
ZEL_VARIANT ValueOf(const ZEL_VARIANT* v);

// The source converted to the target variant type into destination (which starts Empty);
// a missing source gives 0 or the empty string. False after raising 13.
bool CoerceVariant(zelContext* context, ZEL_VARIANT* destination, const ZEL_VARIANT* source, uint16_t target);
// The same with the conversion's own status; destination is Empty on failure.
int16_t ConvertVariant(zelContext* context, ZEL_VARIANT* destination, const ZEL_VARIANT* source, uint16_t target);
// A variant's text after conversion to String; false after raising 13.
bool VariantText(zelContext* context, const ZEL_VARIANT* source, std::string* text);
// The text of a Variant: a String's own text without a copy, any other value converted
// into *copy (false after raising when it has no text).
bool VariantTextView(zelContext* context, const ZEL_VARIANT* source, std::string* copy, std::string_view* text);
void ClearValue(zelContext* context, ZEL_VARIANT* v);

// pow(x, y) with an invalid operation reported as EDOM and an overflow as ERANGE in
// *error (0 otherwise) instead of a floating-point fault.
double GuardedPower(double x, double y, int* error);
