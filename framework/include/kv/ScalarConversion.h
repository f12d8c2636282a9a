// Conversions between scalar values of any two KvTypeCodes (0 to 11), through one
// 12 x 12 converter table. Cells: the 16-bit group (codes 0, 2, 3, 4, 5, 10) is an
// int16_t, 1 a uint16_t, 6 an int32_t, 7 a uint32_t, 8 a float, 9 a double, and 11 the
// characters of a zero-terminated text (at most 32767 of them).
//
// A conversion either gives the destination the same number or fails: a value outside
// the destination's range, a real that is not finite, and a text without a number
// answer -1. Reals go to integers by cutting toward zero; texts are read up to the
// first character that is not part of the number.
#pragma once
#include <cstdint>
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"

// Bytes of the cell of a type code: 2, 4 or 8; 0 for text and unknown codes.
uint32_t ScalarCellWidth(int32_t typeCode);

// Converts into a new cell (malloc'd; the caller frees it with FreeScalarCell) and
// stores its address in *dst. Answers -1, allocating nothing and leaving *dst alone,
// for a type code outside 0 to 11, a null pointer, or a value the destination cannot
// hold.
KvStatus ConvertScalar(void** dst, int32_t dstType, const void* src, int32_t srcType);

// Converts into the existing cell `dst` of `dstSize` bytes; a result that does not fit
// (a text and its terminator included) answers -1 and writes nothing.
KvStatus ConvertScalarInto(void* dst, uint32_t dstSize, int32_t dstType, const void* src, int32_t srcType);

void FreeScalarCell(void* cell);
