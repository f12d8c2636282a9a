// The elements of an Array in linear order: cells of the element type's width (1, 2,
// 4 or 8 bytes), or one KvString per element for texts.
#pragma once
#include <memory>
#include "kv/KvString.h"
#include "kv/TypeDesc.h"

namespace core {
class ArrayBlock {
public:
    // Bytes of one element in the block: 1, 2, 4 or 8; 0 for text and unknown codes.
    static uint32_t ElementWidth(int32_t typeCode);
    // A zeroed block (texts empty) of `count` elements; null for an unknown type, a
    // negative count, a block above 2 GB or when memory runs out.
    static std::unique_ptr<ArrayBlock> Create(int32_t typeCode, int64_t count);
    ~ArrayBlock();
    ArrayBlock(const ArrayBlock&) = delete;
    ArrayBlock& operator=(const ArrayBlock&) = delete;

    int32_t Count() const { return count_; }
    void* Data() const { return data_; }
    bool IsText() const { return typeCode_ == KvTypeString; }
    // The cell of an element (a KvString for texts); index must lie in the block.
    void* At(int32_t index) const;
    KvString& TextAt(int32_t index) const { return static_cast<KvString*>(data_)[index]; }
    // Copies the first `count` elements of `source` (same type) into this block.
    void CopyFrom(const ArrayBlock& source, int32_t count);

private:
    ArrayBlock(int32_t typeCode, int32_t count, void* data) : typeCode_(typeCode), count_(count), data_(data) {}

    int32_t typeCode_;
    int32_t count_;
    void* data_;
};
}
