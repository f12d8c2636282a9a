// A value of one scalar type code, held in the type's own width (a KvString for type
// 11): the value of an Attribute and the default value of a Parameter.
#pragma once
#include <memory>
#include "kv/KvString.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace core {
class ValueCell {
public:
    static bool IsKnownType(int32_t typeCode) { return typeCode >= 0 && typeCode < KvTypeCodeCount; }
    // Bytes of the cell of a type: 1, 2, 4 or 8; 0 for the string type and unknown codes.
    static uint32_t Width(int32_t typeCode);

    // A cell copied from memory laid out as the type (type 11: a text); null for an
    // unknown type or a null pointer.
    static std::unique_ptr<ValueCell> FromMemory(int32_t typeCode, const void* value);
    // A cell read from a stream in the layout of the type; null when it cannot be read.
    static std::unique_ptr<ValueCell> Load(Stream* stream, int32_t typeCode);

    KvStatus Save(Stream* stream) const;
    // The cell's address, or the text of a string cell.
    const void* Value() const;
    int32_t TypeCode() const { return typeCode_; }

private:
    explicit ValueCell(int32_t typeCode) : typeCode_(typeCode) {}

    int32_t typeCode_;
    uint8_t bytes_[8] = {};   // little-endian, as in memory
    KvString text_;
};
}
