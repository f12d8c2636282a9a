// Conversions between scalar values of any two KvTypeCodes (0 to 11), through one
// 12 x 12 converter table. Cells: the 16-bit group (codes 0, 2, 3, 4, 5, 10) is an
// int16_t, 1 a uint16_t, 6 an int32_t, 7 a uint32_t, 8 a float, 9 a double, and 11 the
// characters of a zero-terminated text (at most 32767 of them).
//
// No conversion fails on the value itself. Whole numbers keep the low 16 or 32 bits the
// destination holds (70000 as a Short is 4464, a Short -1 as an Unsigned Long is
// 4294967295; Long and Unsigned Long copy their 32 bits); reals are cut toward zero to a
// 64-bit integer first, and NaN, the infinities and reals of 2^63 or more in size give 0.
// Texts are read up to the first character that is not part of the number: as an
// integer modulo 2^32, or as a decimal real; a text without digits gives 0. A double
// beyond the float range becomes an infinity. Callers that must not store a changed
// number ask ScalarValueFits first.
#pragma once
#include <cstdint>
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"

// Bytes of the cell of a type code: 2, 4 or 8; 0 for text and unknown codes.
uint32_t ScalarCellWidth(int32_t typeCode);

// Converts into a new cell (malloc'd; the caller frees it with FreeScalarCell) and
// stores its address in *dst. Answers -1, allocating nothing and leaving *dst alone,
// for a type code outside 0 to 11 or a null pointer.
KvStatus ConvertScalar(void** dst, int32_t dstType, const void* src, int32_t srcType);

// Converts into the existing cell `dst` of `dstSize` bytes; a result that does not fit
// (a text and its terminator included) answers -1 and writes nothing.
KvStatus ConvertScalarInto(void* dst, uint32_t dstSize, int32_t dstType, const void* src, int32_t srcType);

// True when the conversion keeps the number itself: a whole number within the
// destination's range (a real cut toward zero first; NaN and infinities never), a text
// that begins with such a number, a real within the float range for a Single, a
// readable text within the double range for a real. Every value fits a text.
bool ScalarValueFits(int32_t dstType, const void* src, int32_t srcType);

void FreeScalarCell(void* cell);
