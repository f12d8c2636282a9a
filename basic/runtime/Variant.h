// Operations on engine variants: clear, copy, convert, and apply an operator-table row
// with the floating-point guard and overflow widening; object references through the
// class's reserved members.
#pragma once
#include "EngineObjects.h"
#include "OperatorTable.h"

int16_t ClearVariant(zelErrorSink* context, ZEL_VARIANT* v);
int16_t CopyVariant(zelErrorSink* context, ZEL_VARIANT* dest, const ZEL_VARIANT* src);
int16_t ChangeVariantType(zelErrorSink* context, ZEL_VARIANT* dest, const ZEL_VARIANT* src, uint16_t flags, uint16_t vt);
int16_t ApplyBinaryVariantOp(zelErrorSink* context, const OperatorDescriptor& row, ZEL_VARIANT* result,
                             const ZEL_VARIANT* a, const ZEL_VARIANT* b);
int16_t ApplyUnaryVariantOp(zelErrorSink* context, const OperatorDescriptor& row, ZEL_VARIANT* result,
                            const ZEL_VARIANT* a);

// _addRef / _decRef of the object's class (by type index); the status is the error the
// context holds afterwards.
int16_t ClassAddRef(zelErrorSink* context, uint32_t object, uint16_t typeIndex);
int16_t ClassDecRef(zelErrorSink* context, uint32_t object, uint16_t typeIndex);
// The release of an object a variable slot holds when its variable is freed. A host that
// sets instance flag 0x40 may have destroyed objects its scripts still name: a pointer
// that cannot be read is then left alone.
constexpr uint32_t kInstanceChecksObjectPointers = 0x40;
int16_t ReleaseSlotObject(zelErrorSink* context, uint32_t object, uint16_t typeIndex);

// Runs a routine with invalid-operation, zero-divide and overflow watched: a fault of
// the routine becomes Basic error 6 or 11.
int16_t RunGuarded(OperatorRoutine routine, zelErrorSink* context, void* result, const void* a, const void* b);

// Like: -1 match, 0 no match, 93 invalid pattern.
int16_t LikeBinary(zelErrorSink* context, const char* text, const char* pattern);
int16_t LikeText(zelErrorSink* context, const char* text, const char* pattern);
