// OP_CALL and CALL_FS of registered class members that the compiler bound: the record is
// the one the loader tied to the module's binding-section entry, so the call needs no
// lookup by name; the arguments arrive as Variants of the parameters' types.
#include <vector>
#include "BasicStrings.h"
#include "Machine.h"
#include "ModuleTable.h"
#include "RegisteredCalls.h"
#include "Variant.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr size_t kSiteSize = 6;
constexpr uint8_t kSiteTakesValue = 1;

uint16_t Word(const std::vector<uint8_t>& data, size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }

// An argument marked missing (an omitted one, passed by reference to a missing Variant)
// is no argument: the call treats its parameter as not given.
bool IsMissing(zelThread* t, const ZEL_VARIANT& v) {
    if (v.type == kVtMissing) return true;
    if (v.type != (kVtByRef | kVtVariant)) return false;
    uint8_t* p = CheckedPointer(t, v.value.ref, 16);
    return p && Get<ZEL_VARIANT>(p).type == kVtMissing;
}

}  // namespace

int16_t CallBoundMember(zelThread* t, uint16_t op, uint16_t site, uint8_t** spp) {
    LoadedModule* module = t->moduleRecord;
    const image::ModuleImage& m = module->image;
    if (size_t(site) + kSiteSize > m.constantData.size()) return image::kErrBadFormat;
    uint16_t referenceIndex = Word(m.constantData, site);
    uint8_t count = m.constantData[site + 2];
    bool takesValue = (m.constantData[site + 3] & kSiteTakesValue) != 0;
    uint16_t classOperand = Word(m.constantData, site + 4);
    if (referenceIndex >= m.references.size()) return image::kErrBadFormat;
    uint16_t entry = m.references[referenceIndex].locator;
    if (entry >= module->memberBindings.size() || !module->memberBindings[entry]) return image::kErrBadFormat;
    const ZelProcRecord* record = module->memberBindings[entry];

    uint8_t* sp = *spp;
    std::vector<ZEL_VARIANT> popped(count);   // the last argument first
    for (uint8_t i = 0; i < count; ++i)
        if (!PopVariantChecked(t, &sp, &popped[i])) return kErrBadAddress;
    if (sp - 4 < t->stackBase) return kErrBadAddress;
    sp -= 4;
    ZEL_VARIANT object{};
    object.type = kVtObject;
    object.classIndex = ClassOfOperand(t, classOperand);
    object.value.ref = Get<uint32_t>(sp);
    ZEL_VARIANT value{};
    if (takesValue && !PopVariantChecked(t, &sp, &value)) return kErrBadAddress;
    *spp = sp;
    if (object.value.ref == 0) return kErrObjectNothing;

    std::vector<const ZEL_VARIANT*> arguments;
    arguments.reserve(count);
    for (uint8_t i = count; i-- > 0;) arguments.push_back(IsMissing(t, popped[i]) ? nullptr : &popped[i]);
    uint16_t savedClass = t->classIndex;
    t->classIndex = object.classIndex;
    ZEL_VARIANT result{};
    int16_t status = CallRegisteredRecord(t, record, object, arguments, takesValue ? &value : nullptr, &result);
    t->classIndex = savedClass;
    if (status != 0) return status;
    if (op != OPC_OP_CALL) {
        ClearVariant(t, &result);
        return 0;
    }
    // The result goes on the stack; what it owns is released at the next statement.
    if (result.type == kVtString && result.value.bstr) status = AddTemporary(t, result.value.bstr, 0, 16);
    else if (result.type == kVtObject && result.value.ref) status = AddTemporary(t, result.value.ref, result.classIndex, 0);
    if (status != 0) {
        ClearVariant(t, &result);
        return status;
    }
    if (*spp + 16 > t->stackLimit) return kErrOutOfStack;
    *spp = PushVariant(*spp, result);
    return 0;
}
