// ZelGetAdtMember and ZelSetAdtMember: a host reads or writes a member of a value of an
// abstract data type through the type's own read or write procedure. A module's type
// finds its procedures in the module's DLL procedure table (bound at load); a type the
// host registered in the instance has them as library entries, loaded for the call.
#include "AdtHandlers.h"
#include <string>
#include "DataTypes.h"
#include "ErrorText.h"
#include "Machine.h"
#include "NameLookup.h"
#include "TypeIndexTable.h"
#include "TypeSymbols.h"

namespace {

constexpr int16_t kErrBadTypeFlags = -1055;
constexpr int16_t kErrNoSuchType = -1075;
constexpr uint16_t kSourceInstance = 8;
constexpr uint16_t kModuleSources = 1 | 4 | 16;

int16_t CallModuleProcedure(zelInstance* instance, uint32_t module, int16_t index, adt::Procedure which,
                            uint32_t* value, uint16_t member, void* data) {
    LoadedModule* m = modules::ByHandle(instance, module);
    if (!m) return kErrBadModuleHandle;
    const image::AdtBinding* binding = index < 0 ? nullptr : adt::BindingOf(&m->image, static_cast<uint16_t>(index));
    if (!binding) return kErrNoSuchType;
    return adt::AccessMember(binding->procedures[which], value, member, data);
}

// A registered type's procedure: its library is loaded through the instance's DLL
// routines for the call and released afterwards.
int16_t CallRegisteredProcedure(zelInstance* instance, int16_t index, adt::Procedure which, uint32_t* value,
                                uint16_t member, void* data) {
    auto* symbol = index <= 0 ? nullptr : static_cast<zelRecordTypeSymbol*>(LookupTypeByIndex(instance, static_cast<uint16_t>(index)));
    if (!symbol || (symbol->type & kDtKindMask) != kDtAdt) return kErrNoSuchType;
    const ZelProcRecord* record = static_cast<zelAdtTypeSymbol*>(symbol)->handlers[which];
    if (!record || !instance->dllLoad || !instance->dllGetProc) return kErrNoSuchType;
    const char* library = nullptr;
    const char* entry = nullptr;
    uint16_t ordinal = 0;
    GetProcRecordDllEntry(record, &library, &entry, &ordinal);
    void* handle = instance->dllLoad(instance->context, library);
    if (!handle) {
        ReportMessage(instance, kErrDllNotLoaded, library);
        return kErrDllNotLoaded;
    }
    const char* name = entry ? entry : reinterpret_cast<const char*>(static_cast<uintptr_t>(ordinal));
    int16_t status = 0;
    if (const void* procedure = instance->dllGetProc(instance->context, handle, name)) {
        status = adt::AccessMember(procedure, value, member, data);
    } else {
        std::string shown = entry ? entry : "@" + std::to_string(ordinal);
        ReportMessage(instance, kErrDllProcNotFound, shown.c_str(), library);
        status = kErrDllProcNotFound;
    }
    if (instance->dllFree) instance->dllFree(instance->context, handle);
    return status;
}

int16_t AccessAdtMember(ZEL_INSTANCE handle, uint32_t module, uint16_t source, int16_t index, adt::Procedure which,
                        uint32_t* value, uint16_t member, void* data) {
    zelInstance* instance = InstanceOf(handle);
    if (!instance) return kErrBadModuleHandle;
    if (!(source & (kModuleSources | kSourceInstance))) return kErrBadTypeFlags;
    // The procedures may raise Basic errors, which reach the thread they run on.
    zelThread* t = CurrentBasicThread();
    if (!t || t->Inst() != instance) return kErrBadThread;
    int16_t status = (source & kModuleSources)
                         ? CallModuleProcedure(instance, module, index, which, value, member, data)
                         : CallRegisteredProcedure(instance, index, which, value, member, data);
    if (int16_t pending = PendingContextError(t)) return pending;
    return status;
}

}  // namespace

extern "C" {

ZEL_STATUS ZelGetAdtMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index, uint32_t* value,
                           uint16_t member, void* data) {
    return AccessAdtMember(instance, module, source, index, adt::kReadMember, value, member, data);
}

ZEL_STATUS ZelSetAdtMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index, uint32_t* value,
                           uint16_t member, void* data) {
    return AccessAdtMember(instance, module, source, index, adt::kWriteMember, value, member, data);
}

}  // extern "C"
