/*
 * Reduces types, constants, records and prototypes to 32-bit checksums by feeding a defined byte
 * sequence through a running CRC. EncodeType is the centre: it peels modifiers off a type word,
 * writes a byte for each, and ends at a scalar, string, class or record. With records by layout it
 * calls ComputeRecordCrc, which calls EncodeType again for each field, and the depth argument
 * bounds that mutual recursion. What a type word does not hold itself, such as names, fields and
 * dimensions, comes from the caller's TypeFacts. Any change to a byte or to the order of bytes
 * changes the resulting checksums.
 */
#include "TypeChecksums.h"
#include <array>
#include <cctype>
#include "DataTypes.h"
#include "SymbolTable.h"

namespace checksums {
namespace {

constexpr int kMaxNesting = 16;   // records inside records: deeper is a cycle or a corrupt table

const std::array<uint32_t, 256>& Table() {
    // Built on the first call and then shared; the language makes the initialization of a local
    // static run once even with several threads.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One shift per bit of the index. Index 128 is shifted down to 1 by seven steps, and
            // the eighth turns it into 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Byte(uint32_t crc, uint8_t b) { return Crc32Update(crc, &b, 1); }
uint32_t Word(uint32_t crc, uint16_t w) {
    // Bytes are split out low byte first instead of copied from memory, so the result does not
    // depend on the machine's byte order: 0x1234 goes in as 0x34, 0x12.
    uint8_t bytes[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    return Crc32Update(crc, bytes, 2);
}
uint32_t Long(uint32_t crc, uint32_t v) {
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
    return Crc32Update(crc, bytes, 4);
}

uint32_t TaggedName(uint32_t crc, uint8_t tag, const std::string& name) {
    std::vector<uint8_t> bytes;
    AppendTaggedName(&bytes, tag, name);
    return Crc32Update(crc, bytes.data(), bytes.size());
}

uint8_t ClassHashByte(const std::string& name, uint8_t seed) {
    uint16_t h = name.empty() ? 0 : HashSymbolName(name.c_str(), 0);
    // Folds both halves of the hash and the seed into one byte: hash 0x1234 with seed 0x23 gives
    // 0x12 ^ 0x23 ^ 0x34 = 0x05. With an empty name the byte is the seed itself.
    return static_cast<uint8_t>((h >> 8) ^ seed ^ h);
}

}  // namespace

uint8_t ScalarCode(uint32_t kind) {
    switch (kind) {
    case kDtString: return 0x01;
    case kDtVoid: return 0x02;
    case kDtVariant: return 0x0B;
    case kDtInteger: return 0x04;
    case kDtLong: return 0x05;
    case kDtSingle: return 0x06;
    case kDtDouble: return 0x07;
    case kDtCurrency: return 0x09;
    case kDtDate: return 0x0A;
    // Zero doubles as "no code" in EncodeType's test, so a real code must not be 0.
    default: return 0;
    }
}

void AppendTaggedName(std::vector<uint8_t>* out, uint8_t tag, const std::string& name) {
    out->push_back(tag);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF. Tag 0x20 with "Ab" yields 0x20, 0x41, 0x42, 0x00.
    for (char ch : name) out->push_back(static_cast<uint8_t>(toupper(static_cast<unsigned char>(ch))));
    out->push_back(0);
}

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    const auto& table = Table();
    // With no final inversion the returned value is also the running state, so feeding data in
    // pieces gives the same result as feeding it at once.
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t EncodeType(uint32_t crc, uint32_t type, const TypeFacts& facts, bool recordsByName, int depth) {
    // Each step clears the flag it has written, so the recursion ends. The order is fixed by these
    // tests: an optional by-value Long gives 0x60, 0x70, 0x05.
    if (type & kDtByValue) return EncodeType(Byte(crc, 0x60), type & ~kDtByValue, facts, recordsByName, depth);
    if (type & kDtOptional) return EncodeType(Byte(crc, 0x70), type & ~kDtOptional, facts, recordsByName, depth);
    // Both array flags are cleared together; if both are set, the dynamic form is the one encoded.
    uint32_t element = type & ~(kDtArray | kDtDynamicArray);
    if (type & kDtDynamicArray) return EncodeType(Byte(crc, 0x11), element, facts, recordsByName, depth);
    if (type & kDtArray) {
        // When the facts know no dimensions, a count byte of 0 is written and the element type
        // follows directly.
        std::vector<uint32_t> dimensions = facts.ArrayDimensions(type);
        crc = Byte(Byte(crc, 0x10), static_cast<uint8_t>(dimensions.size()));
        for (uint32_t d : dimensions) crc = Long(crc, d);
        return EncodeType(crc, element, facts, recordsByName, depth);
    }
    uint32_t kind = type & kDtKindMask;
    if (uint8_t code = ScalarCode(kind)) return Byte(crc, code);
    switch (kind) {
    // The upper half of the type word follows the three marker bytes, low byte first; an upper
    // half of 20 adds 0x14, 0x00.
    case kDtFixedString: return Word(Byte(Byte(Byte(crc, 0x03), 0x23), 0x23), static_cast<uint16_t>(type >> 16));
    case kDtRecord: case kDtAppDialog:
        if (recordsByName) return TaggedName(crc, kTagRecord, facts.RecordName(type));
        // The nested record gets a checksum of its own, started afresh, and its four bytes are
        // folded into the outer one. By name, in contrast, a changed layout under the same name
        // goes unnoticed.
        return Long(Byte(crc, kind == kDtAppDialog ? 0x24 : 0x20), ComputeRecordCrc(type, facts, depth + 1));
    case kDtObject: return Byte(crc, ClassHashByte(facts.ClassName(type), 0x23));
    case kDtClass: return Byte(crc, ClassHashByte(facts.ClassName(type), 0x22));
    default: return crc;
    }
}

uint32_t ComputeTypeCrc(uint32_t type, const TypeFacts& facts) { return EncodeType(kCrcStart, type, facts, true); }

uint32_t ComputeConstantCrc(uint32_t type, const void* value, size_t length) {
    // The mask drops the upper half of the type word, so a fixed string's extra word does not
    // enter a constant's checksum; the value bytes that follow do.
    uint32_t kind = type & 0xFFFF;
    uint8_t letter = kind == kDtFixedString ? 0x03 : ScalarCode(kind);
    uint32_t crc = Byte(Byte(kCrcStart, 8), letter);
    return Crc32Update(crc, value, length);
}

uint32_t ComputeRecordCrc(uint32_t recordType, const TypeFacts& facts, int depth) {
    uint32_t crc = TaggedName(kCrcStart, kTagRecord, facts.RecordName(recordType));
    // Depths 0 to 16 write their fields; beyond that the name alone counts, so a record that
    // contains itself still gets a checksum.
    if (depth > kMaxNesting) return crc;
    std::vector<uint32_t> fields = facts.RecordFieldTypes(recordType);
    crc = Word(crc, static_cast<uint16_t>(fields.size()));
    // Fields are encoded by layout, so a change in an inner record alters the outer checksum as
    // well. Field order counts, field names do not.
    for (uint32_t field : fields) crc = EncodeType(crc, field, facts, false, depth);
    return crc;
}

uint32_t ComputePrototypeCrc(const std::string& name, uint32_t resultType, const std::vector<uint32_t>& parameterTypes,
                             const TypeFacts& facts) {
    uint32_t crc = TaggedName(kCrcStart, 0x40, name);
    // The parameter count precedes the result type, and records are taken by name throughout.
    crc = Word(crc, static_cast<uint16_t>(parameterTypes.size()));
    crc = EncodeType(crc, resultType, facts, true);
    for (uint32_t type : parameterTypes) crc = EncodeType(crc, type, facts, true);
    return crc;
}

}  // namespace checksums
