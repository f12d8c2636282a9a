// The classes a module uses are bound by name when it is loaded: each entry of the
// module's class-use list names a class of the instance, whose type index goes into the
// module's class map at the module-local index the compiler gave it. Class operands of
// the module's code and class-typed data types go through that map.
#include "ClassRegistry.h"
#include "DataTypes.h"
#include "Context.h"
#include "ErrorText.h"
#include "ModuleTable.h"
#include "NameLookup.h"

namespace modules {

namespace {
constexpr int16_t kErrClassNotDefined = -2448;
constexpr int16_t kErrOldClassVersion = -2449;
}

int16_t BindClassUses(zelInstance* instance, LoadedModule* module) {
    const image::ModuleImage& m = module->image;
    module->image.classMap.assign(static_cast<size_t>(m.highestClassIndex) + 1, 0);
    for (const image::ClassUse& use : m.classUse) {
        zelSymbol* symbol = LookupType(use.name.c_str(), instance, 0);
        zelClassTypeSymbol* cls = symbol ? ClassOfType(instance, GetSymbolType(symbol)) : nullptr;
        if (!cls || use.typeIndex >= module->image.classMap.size() || use.typeIndex == 0) {
            ReportMessage(instance, kErrClassNotDefined);
            return kErrClassNotDefined;
        }
        if (cls->loadCheck) {
            zelContext* context = ContextOfSink(instance);
            uint32_t type = GetSymbolType(symbol);
            int16_t answer = cls->loadCheck(type, use.version, reinterpret_cast<ZEL_CONTEXT>(context));
            if (answer == 0) {
                ReportMessage(instance, kErrOldClassVersion);
                return kErrOldClassVersion;
            }
            if (int16_t stored = static_cast<int16_t>(context->ReadCode(true))) return stored;
        }
        module->image.classMap[use.typeIndex] = TypeIndexOf(GetSymbolType(symbol));
    }
    for (uint16_t index : module->image.classMap)
        if (index) AddClassUse(ClassOfIndex(instance, index));
    module->classesCounted = true;
    return 0;
}

void ReleaseClassUses(zelInstance* instance, LoadedModule* module) {
    if (!module->classesCounted) return;
    for (uint16_t index : module->image.classMap)
        if (index) ReleaseClassUse(ClassOfIndex(instance, index), instance);
    module->classesCounted = false;
}

uint16_t InstanceClassIndex(const LoadedModule* module, uint16_t operand) {
    return image::BoundClassIndex(module ? &module->image : nullptr, operand);
}

}  // namespace modules
