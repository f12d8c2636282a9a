/*
 * Holds an array's elements in one heap block, either KvString objects made with new[] or zeroed
 * raw bytes from calloc, and the type code decides which form each method uses.
 */
#include "ArrayBlock.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace core {
uint32_t ArrayBlock::ElementWidth(int32_t typeCode) {
    return KvTypeElementWidth(typeCode);
}

std::unique_ptr<ArrayBlock> ArrayBlock::Create(int32_t typeCode, int64_t count) {
    // A negative count is also how ArrayImpl::CountOf reports too many elements, so that case ends
    // here.
    if (typeCode < 0 || typeCode >= KvTypeNone || count < 0) return nullptr;
    uint64_t width = typeCode == KvTypeString ? sizeof(KvString) : ElementWidth(typeCode);
    // The limit is on bytes, not elements: with 4-byte elements, 536870911 pass and 536870912
    // fail.
    if (static_cast<uint64_t>(count) * width > INT32_MAX) return nullptr;
    size_t elements = static_cast<size_t>(count);
    // An empty array still gets room for one element, so null here means only that allocation
    // failed.
    void* data = typeCode == KvTypeString ? static_cast<void*>(new (std::nothrow) KvString[elements ? elements : 1])
                                          : calloc(elements ? elements : 1, static_cast<size_t>(width));
    if (!data) return nullptr;
    std::unique_ptr<ArrayBlock> block(new (std::nothrow) ArrayBlock(typeCode, static_cast<int32_t>(count), data));
    if (block) return block;
    // No block took ownership of the data, so it is released here the way it was allocated.
    if (typeCode == KvTypeString) delete[] static_cast<KvString*>(data);
    else free(data);
    return nullptr;
}

ArrayBlock::~ArrayBlock() {
    if (IsText()) delete[] static_cast<KvString*>(data_);
    else free(data_);
}

void* ArrayBlock::At(int32_t index) const {
    if (IsText()) return &TextAt(index);
    return static_cast<uint8_t*>(data_) + static_cast<size_t>(index) * ElementWidth(typeCode_);
}

// Checks neither type nor range: both blocks must share a type and hold at least count elements,
// which RedimLast ensures by passing the smaller count.
void ArrayBlock::CopyFrom(const ArrayBlock& source, int32_t count) {
    if (IsText()) {
        for (int32_t i = 0; i < count; ++i) TextAt(i) = source.TextAt(i);
        return;
    }
    memcpy(data_, source.data_, static_cast<size_t>(count) * ElementWidth(typeCode_));
}
}
