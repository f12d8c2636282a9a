/*
 * Runs the library procedures that manage one-word abstract values and keeps their addresses
 * beside the module's type records. BindModuleTypes makes one binding per type record, so a type
 * index works in both tables, and BindingOf hands out the binding that the value functions take.
 * The module's dllAddresses must be filled before binding. Each procedure is run through Call,
 * which turns a fault into error 51.
 */
#include "AdtHandlers.h"
#include <cstring>
#include "ErrorText.h"
#include "NativeCall.h"

namespace adt {
namespace {

constexpr uint8_t kKindAdt = 2;
constexpr size_t kAdtFixedPart = 28;
constexpr int16_t kErrInternal = 51;

uint16_t U16At(const std::vector<uint8_t>& r, size_t at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); }

// Procedures run through the native call routine, so one that faults ends its call with
// an error instead of taking the host down.
int16_t Call(const void* entry, std::initializer_list<uint64_t> arguments, uint64_t* result) {
    // Room for four arguments; the callers here pass at most three.
    uint64_t slots[4] = {};
    uint32_t count = 0;
    for (uint64_t a : arguments) slots[count++] = a;
    NativeResult r = CallNative(entry, slots, count);
    if (result) *result = r.integer;
    return r.fault ? kErrInternal : 0;
}

uint64_t Arg(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

int16_t BindModuleTypes(zelInstance* instance, LoadedModule* module) {
    image::ModuleImage& m = module->image;
    m.adtBindings.assign(m.typeRecords.size(), image::AdtBinding{});
    for (size_t i = 0; i < m.typeRecords.size(); ++i) {
        const std::vector<uint8_t>& r = m.typeRecords[i];
        if (r.empty() || r[0] != kKindAdt) continue;
        if (r.size() < kAdtFixedPart) return image::kErrBadFormat;
        image::AdtBinding& b = m.adtBindings[i];
        b.version = static_cast<uint32_t>(U16At(r, 8)) | static_cast<uint32_t>(U16At(r, 10)) << 16;
        for (uint8_t p = 0; p < 4; ++p) {
            // Four little-endian indexes into dllAddresses start at byte 16, in the order of the
            // Procedure enum, so the copy procedure (3) is read from byte 22.
            uint16_t entry = U16At(r, 16 + 2u * p);
            if (entry >= module->dllAddresses.size() || !module->dllAddresses[entry]) return image::kErrBadFormat;
            b.procedures[p] = module->dllAddresses[entry];
        }
        uint64_t answer = 0;
        uint16_t check = static_cast<uint16_t>(ZEL_ADT_CHECK_VERSION | (b.version >> 16));
        if (Call(b.procedures[kLifetime], {check, 0, b.version}, &answer)) return kErrInternal;
        if (static_cast<int16_t>(answer) != 0) {
            ReportMessage(instance, kErrVersionMismatch);
            return kErrVersionMismatch;
        }
    }
    return 0;
}

const image::AdtBinding* BindingOf(const image::ModuleImage* types, uint16_t typeIndex) {
    if (!types || typeIndex >= types->adtBindings.size()) return nullptr;
    const image::AdtBinding& b = types->adtBindings[typeIndex];
    // Records of other kinds keep an empty binding, so a missing lifetime procedure marks them.
    return b.procedures[kLifetime] ? &b : nullptr;
}

int16_t CreateValue(const image::AdtBinding& type, uint16_t scope, uint8_t* slot) {
    uint64_t answer = 0;
    if (Call(type.procedures[kLifetime], {uint16_t(ZEL_ADT_CREATE | scope), Arg(slot), type.version}, &answer))
        return kErrInternal;
    // The procedure answers in 16 bits, so only the low word of the result counts.
    return static_cast<int16_t>(answer);
}

void ReleaseValue(const image::AdtBinding& type, uint16_t scope, uint8_t* slot) {
    uint32_t value = 0;
    memcpy(&value, slot, 4);
    if (value == 0) return;
    Call(type.procedures[kLifetime], {uint16_t(ZEL_ADT_RELEASE | scope), Arg(slot), 0}, nullptr);
    // Cleared even after a fault, so a second release finds 0 and does nothing.
    memset(slot, 0, 4);
}

void DuplicateValue(const image::AdtBinding& type, uint8_t* slot) {
    uint32_t source = 0;
    memcpy(&source, slot, 4);
    // The slot is emptied before the call: if the copy procedure faults, the slot does not keep
    // the source's word, which would then be released twice.
    memset(slot, 0, 4);
    if (source != 0) Call(type.procedures[kCopy], {Arg(slot), Arg(&source)}, nullptr);
}

int16_t AccessMember(const void* procedure, uint32_t* value, uint16_t member, void* data) {
    return Call(procedure, {Arg(value), member, Arg(data)}, nullptr);
}

}  // namespace adt
