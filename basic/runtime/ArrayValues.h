// A whole array that a member gave back, while a member chain is walked: a Variant of
// type 0x2000 | its elements' variant type whose value is the engine address of a dynamic
// array descriptor (ZelAllocDynArrayParameter) that the Variant owns. Such a value is
// indexed, or asked for a bound, by the next part of the chain; it never becomes the
// value of a Basic variable (a Variant holds no array).
#pragma once
#include <cstdint>
#include <vector>
#include "EngineObjects.h"

constexpr uint16_t kVtArrayValue = 0x2000;

inline bool IsArrayValue(const ZEL_VARIANT& v) { return (v.type & (kVtArrayValue | 0x4000)) == kVtArrayValue; }

// Frees the array (its elements first); the Variant is left Empty by the caller. An
// address that is no descriptor ZelAllocDynArrayParameter made and nothing freed since
// is left alone: a Variant claiming an array may be bytes that code wrote.
void FreeArrayValue(zelErrorSink* context, const ZEL_VARIANT& v);

// The record of the descriptors ZelAllocDynArrayParameter made that are not freed yet.
void RecordArrayParameter(const ZEL_ARRAY_DESCR* d);
// Takes d out of the record: false when the record did not hold it.
bool ForgetArrayParameter(const ZEL_ARRAY_DESCR* d);

// The element the indexes name, as a Variant of its own (a String copied): 9 when the
// count of indexes is not the array's dimension count or one lies outside its bounds, 13
// when an index is no number.
int16_t ArrayValueElement(zelErrorSink* context, const ZEL_VARIANT& array, const std::vector<const ZEL_VARIANT*>& indexes,
                          ZEL_VARIANT* element);

// LBound (upper false) or UBound of a dimension counted from 1: 9 outside the dimensions.
int16_t ArrayValueBound(const ZEL_VARIANT& array, int32_t dimension, bool upper, int16_t* bound);
