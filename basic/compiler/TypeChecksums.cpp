// Checksums of declared types: the loader compares them to tell whether a global that two
// modules declare, or a record type they share, has the same shape in both.
//
// Each checksum is the reflected CRC-32 over an encoding of the type, started from
// 0xFFFFFFFF and taken without the final inversion (the text "abc" gives 0xCADBBE3D).
#include "Compiler.h"
#include "EngineObjects.h"
#include "SymbolTable.h"
#include "TypeChecksums.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

using checksums::AppendTaggedName;
using checksums::kTagRecord;

void AppendU16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t Checksum(const std::vector<uint8_t>& bytes) {
    return checksums::Crc32Update(checksums::kCrcStart, bytes.data(), bytes.size());
}

}  // namespace

void Compiler::EncodeType(uint32_t type, const ArrayShape* shape, bool recordsByValue, std::vector<uint8_t>* out) {
    if (type & kDtByValue) {
        out->push_back(0x60);
        type &= ~kDtByValue;
    }
    if (type & kDtOptional) {
        out->push_back(0x70);
        type &= ~kDtOptional;
    }
    if (type & kDtArray) {
        uint32_t element = type & ~uint32_t(kDtArray | kDtDynamicArray);
        if ((type & kDtDynamicArray) || !shape) {
            out->push_back(0x11);
        } else {
            out->push_back(0x10);
            out->push_back(shape->dimensions);
            for (auto [low, high] : shape->bounds) {
                AppendU16(out, static_cast<uint16_t>(low));
                AppendU16(out, static_cast<uint16_t>(high));
            }
        }
        EncodeType(element, nullptr, recordsByValue, out);
        return;
    }
    uint32_t kind = type & 0xFFFF;
    if (kind == kDtFixedString) {
        out->insert(out->end(), {0x03, 0x23, 0x23});
        AppendU16(out, static_cast<uint16_t>(type >> 16));
        return;
    }
    if ((type & kDtKindMask) == kDtRecord) {
        const RecordType* r = RecordOf(type);
        if (!r) return;
        if (!recordsByValue) {
            AppendTaggedName(out, kTagRecord, r->name);
            return;
        }
        out->push_back(kTagRecord);
        uint32_t layout = RecordCrc(*r);
        for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(layout >> (8 * i)));
        return;
    }
    if (kind == kDtObject || kind == kDtClass) {
        zelClassTypeSymbol* cls = ClassOfLocal(type);
        uint16_t h = cls ? HashSymbolName(cls->name, 0) : 0;
        uint8_t seed = kind == kDtObject ? 0x23 : 0x22;
        out->push_back(static_cast<uint8_t>((h >> 8) ^ seed ^ h));
        return;
    }
    if (uint8_t code = checksums::ScalarCode(kind)) out->push_back(code);
}

// A record's checksum takes its members' records by their own checksums, so each is worked
// out once and kept once the record is complete: nested records cost linear time.
uint32_t Compiler::RecordCrc(const RecordType& r) {
    if (r.crcKnown) return r.crc;
    std::vector<uint8_t> bytes;
    AppendTaggedName(&bytes, kTagRecord, r.name);
    AppendU16(&bytes, static_cast<uint16_t>(r.members.size()));
    for (const RecordMember& m : r.members) EncodeType(m.type, nullptr, true, &bytes);
    uint32_t crc = Checksum(bytes);
    if (r.ended) {
        r.crc = crc;
        r.crcKnown = true;
    }
    return crc;
}

uint32_t Compiler::VariableTypeCrc(const Symbol& s) {
    std::vector<uint8_t> bytes;
    EncodeType(s.type, s.array.get(), false, &bytes);
    return Checksum(bytes);
}

}  // namespace compiler
