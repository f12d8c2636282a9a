/*
 * Gives each object of a class module its own block of the module's variables, which the object
 * itself keeps through two members of its class, one that returns the block's 32-bit address and
 * one that stores it. GetObjectModuleData asks the object for its block and, on first use,
 * allocates, initialises and hands over a new one; an ordinary module gets its single shared block
 * instead. ZelFreeObjectVars goes the other way: it asks for the block, stores 0 in the object,
 * then frees the variables, string descriptors and memory.
 */
#include "ObjectModuleData.h"
#include <cstring>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "Context.h"
#include "EngineAddress.h"
#include "Machine.h"
#include "NameLookup.h"
#include "TypeSymbols.h"
#include "kvvb.h"

namespace objectdata {

namespace {

using GetInstanceData = uint32_t (*)(void* object, ZEL_CONTEXT context);
using PutInstanceData = void (*)(void* object, uint32_t block, ZEL_CONTEXT context);

// A class module's image names its class by the instance's number (the compile's class kind).
zelClassTypeSymbol* ModuleClass(zelInstance* instance, const LoadedModule* module) {
    // The top bit is no part of the index: 0x8003 names class 3. A value of 0x8000 leaves index 0
    // and so gives null, although CheckObject still counts that module as a class module.
    uint16_t index = module->image.classIndex & 0x7FFF;
    return index ? ClassOfIndex(instance, index) : nullptr;
}

uint32_t BlockBytes(const LoadedModule* module) {
    // Each string descriptor takes 8 bytes on top of the variables: 20 bytes of storage and 3
    // descriptors make 44.
    return module->image.moduleStorageSize + module->image.descriptorSlots * 8u;
}

// The error a class member stored in the context, taken out of it.
int16_t StoredError(zelContext* context) {
    return context ? static_cast<int16_t>(context->ReadCode(true)) : 0;
}

void* ObjectOfModuleClass(zelClassTypeSymbol* cls, uint32_t object) {
    return engine::ObjectAt(object, TypeIndexOf(cls->type));
}

int16_t AskBlock(zelClassTypeSymbol* cls, zelContext* context, uint32_t object, uint32_t* block) {
    void* target = ObjectOfModuleClass(cls, object);
    // The lookup takes the target, so the object is resolved first, but a missing member is
    // reported ahead of a bad reference.
    void* entry = GetMemberCallback(cls, kReservedGetInstanceData, target);
    if (!entry) return kErrNoGetInstanceData;
    if (!target) return kErrBadAddress;
    *block = reinterpret_cast<GetInstanceData>(entry)(target, reinterpret_cast<ZEL_CONTEXT>(context));
    return StoredError(context);
}

// A block of 0 makes the object give up the one it holds; freeing that memory stays with the
// caller.
int16_t HandBlock(zelClassTypeSymbol* cls, zelContext* context, uint32_t object, uint32_t block) {
    void* target = ObjectOfModuleClass(cls, object);
    void* entry = GetMemberCallback(cls, kReservedPutInstanceData, target);
    if (!entry) return kErrNoPutInstanceData;
    if (!target) return kErrBadAddress;
    reinterpret_cast<PutInstanceData>(entry)(target, block, reinterpret_cast<ZEL_CONTEXT>(context));
    return StoredError(context);
}

void FreeBlock(zelInstance* instance, LoadedModule* module, uint8_t* block) {
    const image::ModuleImage& m = module->image;
    // The variables and descriptors live inside the block, so both are released before its memory
    // goes.
    WalkVariables(instance, m.moduleVariables, block, m.moduleStorageSize, VariableWalk::Free, &m);
    auto* descriptors = reinterpret_cast<ZEL_STRING_DESCR*>(DescriptorsOf(module, block));
    for (uint16_t i = 0; i < m.descriptorSlots; ++i) ZelFreeDescr(descriptors + i);
    ZelFreeMem(block);
}

// A check of the module against the object: -2455 for an ordinary module given one,
// -2456 for a class module without one, 51 for a reference that names no object.
int16_t CheckObject(zelInstance* instance, const LoadedModule* module, uint32_t object) {
    bool isClass = module->image.classIndex != 0;
    if (!isClass) return object ? kErrRefusesObject : 0;
    if (!object) return kErrNeedsObject;
    zelClassTypeSymbol* cls = ModuleClass(instance, module);
    // An unresolved class passes here with 0; GetObjectModuleData then reports it as
    // kErrNoGetInstanceData.
    return !cls || ObjectOfModuleClass(cls, object) ? 0 : kErrBadAddress;
}

}  // namespace

bool KeepsObjectBlocks(zelInstance* instance, LoadedModule* module) {
    if (module->image.classIndex == 0) return false;
    zelClassTypeSymbol* cls = ModuleClass(instance, module);
    // One of the two members is enough for true; a class with only one gets the error for the
    // missing member when a block is needed.
    return cls && (GetReservedMember(cls, kReservedGetInstanceData) || GetReservedMember(cls, kReservedPutInstanceData));
}

int16_t GetObjectModuleData(zelInstance* instance, zelContext* context, LoadedModule* module, uint32_t object,
                            uint8_t** block) {
    *block = nullptr;
    if (int16_t status = CheckObject(instance, module, object)) return status;
    if (module->image.classIndex == 0) {
        *block = static_cast<uint8_t*>(module->moduleData);
        return 0;
    }
    // A class module without variables or descriptors succeeds with a null block, so callers must
    // not take status 0 as proof of a pointer.
    if (BlockBytes(module) == 0) return 0;
    zelClassTypeSymbol* cls = ModuleClass(instance, module);
    if (!cls) return kErrNoGetInstanceData;
    uint32_t held = 0;
    if (int16_t status = AskBlock(cls, context, object, &held)) return status;
    if (held) {
        *block = static_cast<uint8_t*>(engine::PointerAt(held));
        return 0;
    }
    // Checked before allocating, since a new block that cannot be stored in the object would be
    // lost.
    if (!GetMemberCallback(cls, kReservedPutInstanceData, ObjectOfModuleClass(cls, object))) return kErrNoPutInstanceData;
    auto* made = static_cast<uint8_t*>(ZelAllocMem(instance->GetHeap(), BlockBytes(module)));
    if (!made) return kErrOutOfMemory;
    // FreeBlock may run after an initialisation that stopped halfway, and must then find zeroes,
    // not leftover heap contents.
    memset(made, 0, BlockBytes(module));
    int16_t status = WalkVariables(instance, module->image.moduleVariables, made, module->image.moduleStorageSize,
                                   VariableWalk::Initialise, &module->image);
    if (status == 0) status = HandBlock(cls, context, object, engine::AddressOf(made));
    // Until the object has accepted the block it belongs to this function, so a failure in either
    // step frees it here.
    if (status != 0) {
        FreeBlock(instance, module, made);
        return status;
    }
    *block = made;
    return 0;
}

}  // namespace objectdata

extern "C" int16_t ZelFreeObjectVars(ZEL_INSTANCE handle, uint32_t moduleHandle, void* object) {
    zelInstance* instance = InstanceOf(handle);
    LoadedModule* module = instance ? modules::ByHandle(instance, moduleHandle) : nullptr;
    if (!module) return kErrBadModuleHandle;
    if (module->image.classIndex == 0) return objectdata::kErrRefusesObject;
    if (objectdata::BlockBytes(module) == 0) return 0;
    zelClassTypeSymbol* cls = objectdata::ModuleClass(instance, module);
    if (!cls) return objectdata::kErrNoGetInstanceData;
    zelContext* context = ContextOfSink(instance);
    uint32_t address = engine::AddressOf(object);
    // The host names its own object of the module's class.
    RecordObjectOfClass(instance, address, TypeIndexOf(cls->type));
    uint32_t held = 0;
    int16_t status = objectdata::AskBlock(cls, context, address, &held);
    if (status == 0 && held) {
        // The object drops its address before the memory is freed; if it reports an error, the
        // block is left allocated. An object holding no block skips this and returns 0.
        status = objectdata::HandBlock(cls, context, address, 0);
        if (status == 0) objectdata::FreeBlock(instance, module, static_cast<uint8_t*>(engine::PointerAt(held)));
    }
    // Reached on success and failure alike once the address has been made.
    engine::ReleaseHandle(address);
    return status;
}
