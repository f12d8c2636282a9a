/*
 * Matches each prototype in a module's binding section to a procedure record of the running
 * instance. BindMembers checks the entry's length, Candidates finds the record chain by class
 * member or global name, and Matches compares the fields until one record fits. Class uses must be
 * bound first, because both the class lookup and the type comparison translate class indexes
 * through the module's map.
 */
#include "MemberBinding.h"
#include <cstring>
#include "ErrorText.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

namespace modules {
namespace {

constexpr size_t kSignatureFixedPart = 40;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); }
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { PutU16(b, at, uint16_t(v)); PutU16(b, at + 2, uint16_t(v >> 16)); }

// The module's type and the instance's agree: the same kind, and the same type index,
// a class's index translated through the module's class map first.
bool SameType(const image::ModuleImage& m, uint32_t compiled, uint32_t registered) {
    if ((compiled & 0xFFFF) != (registered & 0xFFFF)) return false;
    uint16_t local = static_cast<uint16_t>(compiled >> 16), instance = static_cast<uint16_t>(registered >> 16);
    if (local == 0 && instance == 0) return true;
    // The index sits in the high half. If the module's map turns class 3 into 7, compiled
    // 0x00032000 agrees with registered 0x00072000.
    if (compiled & 0x2000) return image::BoundClassIndex(&m, local) == instance;
    return local == instance;
}

// Expects a signature whose length was already checked. The parameter counts are compared first,
// so the loop stays within both type lists. The class type at +36 takes no part.
bool Matches(const image::ModuleImage& m, const std::vector<uint8_t>& signature, const ZelProcRecord& r) {
    uint16_t count = U16(signature, 18);
    if (count != r.paramCount || U32(signature, 14) != r.convention || U16(signature, 20) != r.flags ||
        U32(signature, 22) != r.invokeKind || U32(signature, 26) != r.binding)
        return false;
    if (!SameType(m, U32(signature, 10), r.resultType)) return false;
    for (uint16_t i = count; i-- > 0;)
        if (!SameType(m, U32(signature, kSignatureFixedPart + 4u * i), r.types[i])) return false;
    return true;
}

// The records a binding entry may take: the class member's, or the global procedure's.
const ZelProcRecord* Candidates(zelInstance* instance, const image::ModuleImage& m, const image::Prototype& p) {
    if (p.classIndex != 0) {
        zelClassTypeSymbol* cls = ClassOfIndex(instance, image::BoundClassIndex(&m, p.classIndex));
        zelMethodSymbol* member = cls ? cls->FindMember(p.name.c_str(), false) : nullptr;
        return member ? member->records : nullptr;
    }
    zelSymbol* symbol = LookupSymbol(p.name.c_str(), instance, 0);
    // The kind must be tested before the cast below, since other symbols can share the lookup.
    if (!symbol || symbol->kind != kSymbolProcedure) return nullptr;
    return static_cast<zelBuiltinSymbol*>(symbol)->records;
}

}  // namespace

std::vector<uint8_t> ProcedureSignature(const ZelProcRecord& r) {
    // Three parameters give 40 + 12 = 52 bytes; bytes that no field fills stay 0.
    std::vector<uint8_t> b(kSignatureFixedPart + 4u * r.paramCount, 0);
    PutU32(b, 10, r.resultType);
    PutU32(b, 14, r.convention);
    PutU16(b, 18, r.paramCount);
    PutU16(b, 20, r.flags);
    PutU32(b, 22, r.invokeKind);
    PutU32(b, 26, r.binding);
    PutU32(b, 36, r.classType);
    for (uint16_t i = 0; i < r.paramCount; ++i) PutU32(b, kSignatureFixedPart + 4u * i, r.types[i]);
    return b;
}

int16_t BindMembers(zelInstance* instance, LoadedModule* module) {
    const image::ModuleImage& m = module->image;
    module->memberBindings.clear();
    for (const image::Prototype& p : m.prototypes) {
        const std::vector<uint8_t>& signature = p.record;
        // The first test guards the read of the count at +18 that the second one needs.
        if (signature.size() < kSignatureFixedPart || signature.size() < kSignatureFixedPart + 4u * U16(signature, 18))
            return image::kErrBadFormat;
        const ZelProcRecord* bound = nullptr;
        // The first matching record in the chain wins; a null chain leaves bound null and ends in
        // the error below.
        for (const ZelProcRecord* r = Candidates(instance, m, p); r && !bound; r = r->next)
            if (Matches(m, signature, *r)) bound = r;
        if (!bound) {
            int16_t status = p.classIndex != 0 ? kErrMemberNotRegistered : kErrFunctionNotSupported;
            ReportMessage(instance, status);
            return status;
        }
        // Pushed in prototype order, so a binding has the same index as its prototype.
        module->memberBindings.push_back(bound);
    }
    return 0;
}

}  // namespace modules
