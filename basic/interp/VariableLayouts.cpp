// The variable-layout walker: initialises and frees the strings, variants, objects,
// dynamic arrays and module locks of a frame or a module-data block from its variable
// list. Numbers need nothing (blocks start zero-filled).
#include <new>
#include "AdtHandlers.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "EngineLocks.h"
#include "Machine.h"
#include "Variant.h"

namespace {

uint16_t ElementSize(uint32_t type) {
    switch (type & kDtKindMask) {
    case kDtInteger: return 2;
    case kDtLong: case kDtSingle: return 4;
    case kDtDouble: case kDtCurrency: case kDtDate: case kDtString: return 8;
    case kDtVariant: return 16;
    case kDtAdt: return 4;
    default: return IsObjectGroup(type) ? 8 : 0;
    }
}

// Bytes the variable itself occupies in its block.
uint32_t SlotSize(uint32_t type, const image::ModuleImage* types) {
    if (type & (kDtArray | kDtDynamicArray)) return sizeof(ZEL_ARRAY_DESCR);
    if ((type & kDtKindMask) == kDtRecord) return RecordSize(types, TypeIndexOf(type));
    if ((type & 0xFFFF) == kDtLock) return 4;
    return ElementSize(type);
}

bool IsAdtValue(uint32_t type) { return (type & kDtKindMask) == kDtAdt && !(type & (kDtArray | kDtDynamicArray)); }

// A variable-length String variable lives in the block's descriptor area, whose offsets
// are not offsets into the data: the area is freed on its own, and walking the entry here
// would free whatever data variable shares its offset (an object's reference, say).
bool InDescriptorArea(uint32_t type) {
    return (type & kDtKindMask) == kDtString && !(type & (kDtArray | kDtDynamicArray));
}

int16_t InitialiseVariable(zelInstanceCore* owner, const image::ModuleImage* types, uint32_t type, uint8_t* slot,
                           uint16_t adtScope) {
    if (IsAdtValue(type)) return WalkAdtValues(types, type, slot, 4, 1, kOpInitialise, adtScope);
    if (IsObjectGroup(type) && !(type & (kDtArray | kDtDynamicArray))) {
        // The slot's class word: the instance's class, bit 15 kept for a variable that
        // creates its object on first use.
        uint16_t local = TypeIndexOf(type);
        Put<uint16_t>(slot + 4, static_cast<uint16_t>(image::BoundClassIndex(types, local) | (local & 0x8000)));
        return 0;
    }
    if ((type & kDtArray) && !(type & kDtDynamicArray)) return types ? MakeFixedArray(owner, types, type, slot) : 0;
    if ((type & kDtKindMask) == kDtRecord && !(type & kDtDynamicArray))
        return WalkRecords(owner, types, TypeIndexOf(type), slot, 1, kOpInitialise);
    if (type & kDtDynamicArray) return MakeEmptyDynamicArray(owner, types, type, slot);
    if ((type & 0xFFFF) == kDtLock) {
        // The module's hidden lock variable: Lock statements on module data take it.
        Sema4* lock = MakeEngineLock(owner->RecordHeap());
        if (!lock) return kErrOutOfMemory;
        Put<uint32_t>(slot, engine::AddressOf(lock));
    }
    return 0;
}

void FreeVariable(zelErrorSink* sink, const image::ModuleImage* types, uint32_t type, uint8_t* slot, uint16_t adtScope) {
    if (IsAdtValue(type)) {
        WalkAdtValues(types, type, slot, 4, 1, kOpFree, adtScope);
        return;
    }
    if (type & (kDtArray | kDtDynamicArray)) {
        // Dynamic arrays and the blocks fixed-size arrays got from their templates.
        WalkArraySlot(sink, types, slot, kOpFree);
        return;
    }
    if ((type & kDtKindMask) == kDtRecord) {
        WalkRecords(sink, types, TypeIndexOf(type), slot, 1, kOpFree);
        return;
    }
    if ((type & 0xFFFF) == kDtLock) {
        FreeEngineLock(static_cast<Sema4*>(engine::PointerAt(Get<uint32_t>(slot))));
        Put<uint32_t>(slot, 0);
        return;
    }
    switch (type & kDtKindMask) {
    case kDtString: ZelFreeDescr(reinterpret_cast<ZEL_STRING_DESCR*>(slot)); return;
    case kDtVariant: ClearVariant(sink, reinterpret_cast<ZEL_VARIANT*>(slot)); return;
    default:
        if (IsObjectGroup(type)) {
            uint32_t object = Get<uint32_t>(slot);
            if (object) ReleaseSlotObject(sink, object, Get<uint16_t>(slot + 4) & 0x7FFF);
            Put<uint32_t>(slot, 0);
        }
        return;
    }
}

}  // namespace

int16_t MakeEmptyDynamicArray(zelInstanceCore* owner, const image::ModuleImage* types, uint32_t type, uint8_t* slot) {
    uint32_t element = InstanceObjectType(types, type & ~uint32_t(kDtArray | kDtDynamicArray));
    // Records of a dynamic array take their type's size; ReDim gives the elements.
    uint16_t size = (element & kDtKindMask) == kDtRecord ? static_cast<uint16_t>(RecordSize(types, TypeIndexOf(element)))
                                                          : ElementSize(element);
    auto* block = static_cast<ArrayBlock*>(ZelAllocMem(owner->GetHeap(), kArrayHeader + 4));
    if (!block) return kErrOutOfMemory;
    *block = {0xFFFFFFFFu, size, 0, 0, element};
    ZEL_ARRAY_DESCR d{static_cast<uint16_t>(kArrayDescrFlags | kArrayDynamic), 0, engine::AddressOf(block)};
    Put<ZEL_ARRAY_DESCR>(slot, d);
    return 0;
}

bool NeedsLayoutWalk(const std::vector<image::Variable>& list) {
    for (const image::Variable& v : list) {
        if (v.flags & image::kVariableStatic) continue;
        uint32_t kind = v.type & kDtKindMask;
        bool number = kind >= kDtInteger && kind <= kDtDate;
        if (!number || (v.type & (kDtArray | kDtDynamicArray))) return true;
    }
    return false;
}

int16_t WalkVariables(zelInstanceCore* owner, const std::vector<image::Variable>& list, uint8_t* base,
                      uint32_t limit, VariableWalk operation, const image::ModuleImage* types, uint16_t adtScope) {
    int16_t status = 0;
    for (const image::Variable& v : list) {
        uint32_t size = SlotSize(v.type, types);
        // Arguments (negative offsets) belong to the caller; a slot outside the block is
        // a damaged layout and is never touched.
        // Static locals live in the module's data and are looked after with it.
        if (v.flags & image::kVariableStatic) continue;
        if (InDescriptorArea(v.type)) continue;
        if (size == 0 || int16_t(v.offset) < 0 || uint32_t(v.offset) + size > limit) continue;
        uint8_t* slot = base + v.offset;
        if (operation == VariableWalk::Initialise) {
            if (int16_t s = InitialiseVariable(owner, types, v.type, slot, adtScope)) return s;
        } else {
            FreeVariable(owner, types, v.type, slot, adtScope);
        }
    }
    return status;
}

namespace modules {

int16_t InitialiseModuleVariables(zelInstance* instance, LoadedModule* module) {
    return WalkVariables(instance, module->image.moduleVariables, static_cast<uint8_t*>(module->moduleData),
                         module->image.moduleStorageSize, VariableWalk::Initialise, &module->image, adt::kScopeModule);
}

void FreeModuleVariables(zelInstance* instance, LoadedModule* module) {
    if (!module->moduleData) return;
    for (const image::Variable& v : module->image.moduleVariables) {
        uint32_t size = SlotSize(v.type, &module->image);
        if (InDescriptorArea(v.type)) continue;
        if (size == 0 || uint32_t(v.offset) + size > module->image.moduleStorageSize) continue;
        FreeVariable(instance, &module->image, v.type, static_cast<uint8_t*>(module->moduleData) + v.offset,
                     adt::kScopeModule);
    }
    if (auto* area = static_cast<ZEL_STRING_DESCR*>(module->descriptorArea))
        for (uint16_t i = 0; i < module->image.descriptorSlots; ++i) ZelFreeDescr(area + i);
}

}  // namespace modules
