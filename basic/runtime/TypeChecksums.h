// The CRC-32 checksums a module image carries for the shapes of its data types, records,
// constants and procedure prototypes, so that the loader can tell whether two modules
// see one global, record or procedure alike. The standard reflected CRC-32 (polynomial
// 0xEDB88320), started at 0xFFFFFFFF and used without the final inversion.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace checksums {

constexpr uint32_t kCrcStart = 0xFFFFFFFF;

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count);

constexpr uint8_t kTagRecord = 0x20;   // a record type's tag byte in the encodings
// The code byte of a scalar type in the encodings; 0 for types without one.
uint8_t ScalarCode(uint32_t kind);
// The encoding of a name: a tag byte, the name in upper case and its terminating NUL.
void AppendTaggedName(std::vector<uint8_t>* out, uint8_t tag, const std::string& name);

// What the type encoding needs to know of the module whose types it encodes.
class TypeFacts {
public:
    virtual ~TypeFacts() = default;
    virtual std::string RecordName(uint32_t recordType) const = 0;
    virtual std::vector<uint32_t> RecordFieldTypes(uint32_t recordType) const = 0;
    virtual std::string ClassName(uint32_t classType) const = 0;
    // The 4-byte dimension words of a fixed-size array type (none when not known).
    virtual std::vector<uint32_t> ArrayDimensions(uint32_t) const { return {}; }
};

// One data type's bytes added to crc; records by name or by their layout's checksum.
uint32_t EncodeType(uint32_t crc, uint32_t type, const TypeFacts& facts, bool recordsByName, int depth = 0);
uint32_t ComputeTypeCrc(uint32_t type, const TypeFacts& facts);
// type: the engine type code of the value (4 String, 6 fixed String, 7 Variant, 0x80..0x85).
uint32_t ComputeConstantCrc(uint32_t type, const void* value, size_t length);
uint32_t ComputeRecordCrc(uint32_t recordType, const TypeFacts& facts, int depth = 0);
uint32_t ComputePrototypeCrc(const std::string& name, uint32_t resultType, const std::vector<uint32_t>& parameterTypes,
                             const TypeFacts& facts);

}  // namespace checksums
