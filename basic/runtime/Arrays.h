// Array blocks on an instance heap: the header {u32 module handle, u16 element size,
// byte 0, byte dimension count, u32 element type}, the {lower, upper} pairs, then the
// elements with the first index varying fastest.
#pragma once
#include <cstdint>
#include "EngineObjects.h"

constexpr uint32_t kArrayHeader = 12;
constexpr uint16_t kArrayDescrFlags = 0x4200;
constexpr uint16_t kArrayFreed = 0x0001;
constexpr uint16_t kArrayDynamic = 0x0002;
// ZelRedim's flags: 1 keep the elements (Preserve); 2 a dimension may be empty (its upper
// bound one below its lower), as the argument array of a call that gives no extra arguments.
constexpr uint16_t kRedimPreserve = 0x0001;
constexpr uint16_t kRedimAllowEmpty = 0x0002;
// The high bit of REDIM's dimension-count word asks for kRedimAllowEmpty.
constexpr uint16_t kRedimEmptyDimensionBit = 0x8000;

enum VariableOperation : uint16_t { kOpInitialise = 1, kOpFree = 2, kOpDuplicate = 16, kOpInitObjects = 128 };

struct ArrayBlock {
    uint32_t module;
    uint16_t elementSize;
    uint8_t zero;
    uint8_t dimensions;
    uint32_t elementType;
};
static_assert(sizeof(ArrayBlock) == kArrayHeader);

ArrayBlock* BlockOf(const ZEL_ARRAY_DESCR* d);
// Inline: every array index of the machine reads both.
inline int16_t* BoundsOf(ArrayBlock* block) { return reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(block) + kArrayHeader); }
inline uint8_t* ElementsOf(ArrayBlock* block) { return reinterpret_cast<uint8_t*>(BoundsOf(block) + 2 * block->dimensions); }

// Applies operations to count elements of a type from first (String, Variant, lock and
// object elements; numeric elements need nothing).
int16_t WalkElements(zelErrorSink* context, uint32_t type, uint8_t* first, uint16_t size, uint32_t count, uint16_t operations);
int16_t WalkArrayElements(zelErrorSink* context, const ZEL_ARRAY_DESCR* d, uint16_t operations);
