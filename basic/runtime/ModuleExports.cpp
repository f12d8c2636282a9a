// The host's entry points for modules: load, unload, lookup, enumeration, and running
// a module's MAIN (which needs the interpreter and so is refused for now).
#include <cstring>
#include "EngineHeap.h"
#include "EngineObjects.h"
#include "ModuleTable.h"

namespace {

zelInstance* Inst(ZEL_INSTANCE handle) { return InstanceOf(handle); }

// The buffer must hold kModuleNameMax + 1 bytes. A longer name is cut to kModuleNameMax
// characters, and the closing zero goes right behind the last one copied.
void CopyName(char* out, const std::string& name) {
    size_t length = std::min<size_t>(name.size(), kModuleNameMax);
    std::memcpy(out, name.data(), length);
    out[length] = 0;
}

// Enumerations hold native pointers: they lie in the instance's record heap, out of the
// code's reach.
#pragma pack(push, 1)
struct ProcEnumHandle {
    // The image is reached through this pointer at each step without looking the handle up again,
    // so the module has to stay loaded until the enumeration ends.
    LoadedModule* module;
    uint32_t handle;
    uint16_t next;
    uint16_t count;
};
struct ModuleEnumHandle {
    zelInstance* instance;
    uint16_t limit;
    uint16_t returned;
    uint16_t nextSlot;
};
#pragma pack(pop)

// Module lookups that check only the slot, and those that answer -1053 for it.
LoadedModule* SlotOrNull(ZEL_INSTANCE instance, uint32_t handle) {
    // A null instance gives null just as an empty slot does, so callers need a single test for
    // both.
    return instance ? modules::BySlot(Inst(instance), handle) : nullptr;
}

}  // namespace

extern "C" {

ZEL_STATUS ZelLoad(ZEL_INSTANCE instance, const char* path, uint32_t* out) {
    if (!instance || !out) return 5;
    char name[kModuleNameMax + 1];
    int16_t status = modules::BaseName(path, name);
    if (status != 0) return status;
    uint32_t handle = 0;
    status = modules::LoadByName(Inst(instance), path, name, &handle);
    if (status != 0) return status;
    // The flag is set only after the load has succeeded, and the handle is handed out last, so a
    // failed load leaves the caller's variable as it was.
    if (LoadedModule* module = modules::ByHandle(Inst(instance), handle)) module->flags |= kModuleLoadedByHost;
    *out = handle;
    return 0;
}

ZEL_STATUS ZelUnload(ZEL_INSTANCE instance, uint32_t handle) {
    return instance ? modules::Unload(Inst(instance), handle) : kErrModuleNotFound;
}

ZEL_STATUS ZelUnloadByName(ZEL_INSTANCE instance, const char* path) {
    char name[kModuleNameMax + 1];
    int16_t status = modules::BaseName(path, name);
    if (status != 0 || !instance) return status;
    LoadedModule* module = modules::ByName(Inst(instance), name);
    // A module that is not loaded answers 0, since there is nothing to unload.
    return module ? modules::Unload(Inst(instance), module->handle) : 0;
}

ZEL_STATUS ZelFindModule(ZEL_INSTANCE instance, const char* name, uint32_t* out) {
    LoadedModule* module = instance ? modules::ByName(Inst(instance), name) : nullptr;
    if (!module) return kErrModuleNotFound;
    *out = module->handle;
    return 0;
}

ZEL_STATUS ZelGetModuleName(ZEL_INSTANCE instance, uint32_t handle, char* out) {
    LoadedModule* module = instance ? modules::ByHandle(Inst(instance), handle) : nullptr;
    if (!module) return kErrModuleNotFound;
    // The caller's buffer must have room for the whole module name and its closing zero; no size
    // is passed in to check against.
    std::strcpy(out, module->name);
    return 0;
}

ZEL_STATUS ZelFindProc(ZEL_INSTANCE instance, uint32_t handle, const char* name, uint16_t* out) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrModuleNotFound;
    const image::NameList& names = module->image.procedureNames;
    // A null or empty name never enters the loop and ends as kErrProcNotFound. Case is ignored and
    // the first match wins; its index is the procedure number because the names run parallel to
    // the procedures.
    for (uint16_t i = 0; name && *name && i < names.size(); ++i)
        if (lstrcmpiA(names[i].c_str(), name) == 0) { *out = i; return 0; }
    return kErrProcNotFound;
}

ZEL_STATUS ZelGetProcName(ZEL_INSTANCE instance, uint32_t handle, uint16_t number, char* out) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrModuleNotFound;
    if (number >= module->image.procedureNames.size()) return kErrProcNotFound;
    CopyName(out, module->image.procedureNames[number]);
    return 0;
}

// The number is checked here (the record would otherwise be read past its table).
ZEL_STATUS ZelGetProcLine(ZEL_INSTANCE instance, uint32_t handle, uint16_t number, uint16_t* out) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrModuleNotFound;
    if (number >= module->image.procedures.size()) return kErrProcNotFound;
    *out = module->image.procedures[number].firstLine;
    return 0;
}

// The names go out back to back, each with its own zero, and one more zero ends the list.
// Parameters "a" and "bc" need 2 + 3 + 1 = 6 bytes; a procedure without parameter names needs 1.
ZEL_STATUS ZelGetParameterNames(ZEL_INSTANCE instance, uint32_t handle, uint16_t number, char* buffer, uint16_t size) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrBadModuleHandle;
    if (number >= module->image.procedures.size()) return kErrProcNotFound;
    std::string list;
    if (number < module->image.signatures.size())
        for (const auto& name : module->image.signatures[number].parameterNames) list += name + '\0';
    list += '\0';
    // The size is compared before anything is copied, so a buffer that is too small is left
    // untouched.
    if (list.size() > size) return kErrBufferTooSmall;
    std::memcpy(buffer, list.data(), list.size());
    return 0;
}

// Fills types with the result type at index 0 and the parameter types behind it, and returns the
// number of parameters. Capacity counts array elements, not bytes: a procedure with two parameters
// needs 3 and returns 2.
int16_t ZelGetProcPrototype(ZEL_INSTANCE instance, uint32_t handle, uint16_t number, uint32_t* types, int16_t capacity) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrBadModuleHandle;
    if (number >= module->image.procedures.size()) return kErrProcNotFound;
    // The signature list may be shorter than the procedure list, so the number is tested against
    // it separately.
    const image::Signature* s = number < module->image.signatures.size() ? &module->image.signatures[number] : nullptr;
    if (!s || !s->present || s->types.empty()) return kErrProcNotFound;
    if (capacity < 0 || s->types.size() > static_cast<size_t>(capacity)) return kErrTypeBufferSmall;
    // Object types name their class by the module's own class map; the host gets the
    // instance's type index.
    for (size_t i = 0; i < s->types.size(); ++i) {
        uint32_t type = s->types[i];
        // The mask drops the class index in the high word and some modifier bits of the low word
        // for the comparison only. A type 0x00022008 gives kind 0x2008, so its class 2 is replaced
        // by the instance's index while the low word 0x2008 is kept whole.
        uint32_t kind = type & 0x22FF;
        if (kind == 0x2008 || kind == 0x2003 || kind == 0x2005)
            type = (uint32_t(modules::InstanceClassIndex(module, static_cast<uint16_t>(type >> 16))) << 16) | (type & 0xFFFF);
        types[i] = type;
    }
    // Index 0 holds the result type and is not counted; the list was found not to be empty above,
    // so this is never negative.
    return static_cast<int16_t>(s->types.size() - 1);
}

ZEL_STATUS ZelBeginEnumProc(ZEL_INSTANCE instance, uint32_t handle, void** out) {
    LoadedModule* module = SlotOrNull(instance, handle);
    if (!module) return kErrBadModuleHandle;
    // The record belongs to the caller from here on and is given back through ZelEndEnumProc.
    auto* e = static_cast<ProcEnumHandle*>(ZelAllocMem(Inst(instance)->RecordHeap(), sizeof(ProcEnumHandle)));
    if (!e) return 7;
    *e = {module, handle, 0, static_cast<uint16_t>(module->image.procedures.size())};
    *out = e;
    return 0;
}

ZEL_STATUS ZelGetNextProc(void* handle, ZEL_PROC_INFO* info, uint16_t size) {
    auto* e = static_cast<ProcEnumHandle*>(handle);
    // The caller passes its own structure size; a mismatch means another layout, and filling it
    // could write past its end.
    if (size != sizeof(ZEL_PROC_INFO)) return kErrProcInfoSize;
    if (e->next >= e->count) return kErrEnumerationCompleted;
    const image::ModuleImage& m = e->module->image;
    if (e->next >= m.procedureNames.size() || m.procedureNames[e->next].empty()) return kErrProcNotFound;
    const image::Procedure& p = m.procedures[e->next];
    info->module = e->handle;
    info->number = e->next;
    info->kind = p.kind;
    CopyName(info->name, m.procedureNames[e->next]);
    info->firstLine = p.firstLine;
    info->lineWord = p.lineWord;
    // The position moves only after the record has been filled, so an error return leaves it on
    // the same procedure.
    ++e->next;
    return 0;
}

// Frees the record itself, so the pointer must not be passed to ZelGetNextProc again.
ZEL_STATUS ZelEndEnumProc(void* handle) { engine::FreeRecord(handle); return 0; }
ZEL_STATUS ZelEndEnumModule(void* handle) { engine::FreeRecord(handle); return 0; }

ZEL_STATUS ZelBeginEnumModule(ZEL_INSTANCE instance, void** out) {
    auto* e = static_cast<ModuleEnumHandle*>(ZelAllocMem(Inst(instance)->RecordHeap(), sizeof(ModuleEnumHandle)));
    if (!e) return 7;
    *e = {Inst(instance), Inst(instance)->loadCounter, 0, 0};
    *out = e;
    return 0;
}

ZEL_STATUS ZelGetNextModule(void* handle, ZEL_MODULE_INFO* info, uint16_t size) {
    auto* e = static_cast<ModuleEnumHandle*>(handle);
    if (size != sizeof(ZEL_MODULE_INFO)) return kErrModuleInfoSize;
    // The limit was taken from loadCounter when the enumeration began. Once that many modules have
    // been returned the walk ends without looking at the remaining slots.
    if (e->returned == e->limit) return kErrEnumerationCompleted;
    for (; e->nextSlot < kModuleTableCapacity; ++e->nextSlot) {
        // A handle carries its slot in the high word, so slot 3 is looked up as 0x00030000. Empty
        // slots are passed over.
        LoadedModule* module = modules::BySlot(e->instance, static_cast<uint32_t>(e->nextSlot) << 16);
        if (!module) continue;
        info->module = module->handle;
        // Set when the image asks for module storage but none is attached to the module at this
        // moment.
        info->dataFlag = module->image.moduleStorageSize != 0 && !module->moduleData ? 1 : 0;
        std::strcpy(info->name, module->name);
        // The return leaves the loop before its own increment, so the slot is stepped here;
        // otherwise the next call would give the same module again.
        ++e->nextSlot;
        ++e->returned;
        return 0;
    }
    return kErrEnumerationCompleted;
}

}  // extern "C"
