// The write-back of an array element or record member that was passed by reference
// through a temporary (OP_COPYBK), and the release of a record value an expression left
// behind (OP_TRASH_ADT).
//
// OP_COPYBK's stack, from the top: the variable's address; for each array level an
// element number (saved by an &SAVE index instruction before the call) and the member
// offset inside that level's element; then the value. An element that no longer exists
// (the called procedure erased or shrank the array) is not written: the operands and
// the value are dropped.
#include <cstring>
#include "AdtHandlers.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "Machine.h"
#include "Variant.h"

namespace {

constexpr uint8_t kTypeRecordAdt = 2;         // first byte of an abstract data type's type record
constexpr uint16_t kTemporaryAdtRecord = 1;   // temporaries-list kind: a record its ADT releases

// The value kinds of the write-back.
enum CopyBackKind : uint8_t {
    kBackVariant = 0,
    kBackFixedString = 1,   // a fixed-length String buffer; the fourth operand is its length
    kBackString = 2,
    kBackTwoBytes = 3,
    kBackFourBytes = 4,
    kBackEightBytes = 5,
    kBackSharedString = 6,  // a String element that may hold a concurrent call's descriptor
};

// Stack bytes of the value of a kind (a variant: its own layout); 0 for no such kind.
uint32_t ValueBytes(uint8_t kind, const uint8_t* sp) {
    switch (kind) {
    case kBackVariant: return 4 + VariantStackBytes(Get<uint16_t>(sp - 4));
    case kBackFixedString: case kBackString: case kBackSharedString: case kBackTwoBytes: case kBackFourBytes: return 4;
    case kBackEightBytes: return 8;
    default: return 0;
    }
}

// Copies a string value into a fixed-length buffer: cut to its length or padded with spaces.
void StoreFixed(uint8_t* buffer, uint16_t length, const ZEL_STRING_DESCR& value) {
    uint16_t n = value.length < length ? value.length : length;
    if (n) memcpy(buffer, ZelDescrText(value), n);
    memset(buffer + n, ' ', length - n);
}

}  // namespace

int16_t CopyBack(zelThread* t, uint8_t levels, uint8_t kind, uint16_t member, uint16_t fourth, uint8_t** spp) {
    uint8_t* sp = *spp;
    uint8_t* const floor = t->stackBase;
    auto pop = [&](uint32_t* out) {
        if (sp - 4 < floor) return false;
        sp -= 4;
        *out = Get<uint32_t>(sp);
        return true;
    };
    uint32_t address = 0;
    if (!pop(&address)) return kErrBadAddress;
    address += member;
    bool gone = false;
    for (uint8_t level = 0; level < levels; ++level) {
        uint32_t element = 0, offset = 0;
        if (!pop(&element) || !pop(&offset)) return kErrBadAddress;
        if (gone) continue;
        auto* d = reinterpret_cast<ZEL_ARRAY_DESCR*>(CheckedPointer(t, address, sizeof(ZEL_ARRAY_DESCR)));
        if (!d) return kErrBadAddress;
        ArrayBlock* block = d->block ? reinterpret_cast<ArrayBlock*>(CheckedPointer(t, d->block, kArrayHeader)) : nullptr;
        uint16_t number = static_cast<uint16_t>(element);
        if (!block || !block->dimensions || number >= d->count) {
            gone = true;
            continue;
        }
        address = AddrOf(ElementsOf(block)) + uint32_t(number) * block->elementSize + static_cast<uint16_t>(offset);
    }
    if (sp - 4 < floor) return kErrBadAddress;
    uint32_t bytes = ValueBytes(kind, sp);
    if (bytes == 0) return kErrBadAddress;   // no such kind: the image is damaged
    if (uint32_t(sp - floor) < bytes) return kErrBadAddress;
    uint8_t* value = sp - bytes;
    *spp = value;
    if (gone) {
        if (kind == kBackVariant) {
            ZEL_VARIANT dropped;
            PopVariant(sp, &dropped);   // a value handed over by the temporary is not owned here
        }
        return 0;
    }
    switch (kind) {
    case kBackVariant: {
        auto* target = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, address, sizeof(ZEL_VARIANT)));
        if (!target) return kErrBadAddress;
        ZEL_VARIANT v;
        PopVariant(sp, &v);
        if (!VariantSound(t, v) || !VariantReleasable(t, target)) return kErrBadAddress;
        if (int16_t status = CopyVariant(t, target, &v)) return status;
        return t->raised;
    }
    case kBackFixedString: case kBackString: case kBackSharedString: {
        auto* source = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(value), sizeof(ZEL_STRING_DESCR)));
        if (!source) return kErrBadAddress;
        if (kind == kBackFixedString) {
            uint8_t* buffer = CheckedPointer(t, address, fourth);
            if (!buffer && fourth) return kErrBadAddress;
            StoreFixed(buffer, fourth, *source);
            return 0;
        }
        auto* target = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, address, sizeof(ZEL_STRING_DESCR)));
        if (!target) return kErrBadAddress;
        if (target != source) AssignStringDescr(t, t, target, ZelDescrText(*source), source->length);
        return t->raised;
    }
    default: {
        uint32_t size = kind == kBackTwoBytes ? 2 : kind == kBackFourBytes ? 4 : 8;
        uint8_t* target = CheckedPointer(t, address, size);
        if (!target) return kErrBadAddress;
        memcpy(target, value, size);
        return 0;
    }
    }
}

int16_t TrashRecord(zelThread* t, uint16_t type, const uint8_t* sp) {
    if (sp - 4 < t->stackBase) return kErrBadAddress;
    uint32_t pointer = Get<uint32_t>(sp - 4);
    const auto& records = t->moduleRecord->image.typeRecords;
    // Only abstract data types own what the record points to; any other type is a
    // damaged image.
    if (type >= records.size() || records[type].empty() || records[type][0] != kTypeRecordAdt) return kErrBadAddress;
    if (pointer == 0) return 0;
    return AddTemporary(t, pointer, type, kTemporaryAdtRecord);
}

void ReleaseAdtTemporary(zelThread* t, uint32_t value, uint16_t type) {
    const image::AdtBinding* binding = t->moduleRecord ? adt::BindingOf(&t->moduleRecord->image, type) : nullptr;
    uint8_t slot[4];
    Put<uint32_t>(slot, value);
    if (binding) adt::ReleaseValue(*binding, adt::kScopeProcedure, slot);
}
