// Records and fixed-size arrays described by a module's type table: the walk over the
// members of record values (initialise, free, duplicate after a block copy) and the
// array blocks that fixed-size arrays get from their templates.
//
// Class-typed members and elements name their class by the module's own class number;
// the walk and the array blocks use the instance's number (the module's class map), so
// a reference is counted by the object's own class however the instance numbered it.
//
// Type records as loaded: byte kind at +0 and the type record's own size at +2.
// Kind 0, a record: u16 value size at +12, u16 member count at +14, members of
// {u32 data type, u16 offset, u16 size} from +20. Kind 1, an array template: u32
// element type at +4, byte dimension count at +8, u16 element size at +10, then one
// {i16 lower, i16 upper} pair per dimension from +12. The reader checked that the
// members and pairs lie inside the record; offsets inside the value are checked here.
#include <iterator>
#include "AdtHandlers.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "ErrorText.h"
#include "HeapBlockSize.h"
#include "Machine.h"
#include "PlainRecordCopy.h"
#include "Variant.h"

namespace {

constexpr int kMaxRecordDepth = 16;   // nesting deeper than this is a damaged type table
constexpr uint8_t kKindRecord = 0, kKindArrayTemplate = 1;

const std::vector<uint8_t>* TypeRecordAt(const image::ModuleImage* types, uint16_t index, uint8_t kind) {
    if (!types || index >= types->typeRecords.size()) return nullptr;
    const std::vector<uint8_t>& r = types->typeRecords[index];
    return !r.empty() && r[0] == kind ? &r : nullptr;
}

// Bytes an elementary member occupies inside a record.
uint32_t MemberSlotSize(uint32_t type) {
    if (type & (kDtArray | kDtDynamicArray)) return sizeof(ZEL_ARRAY_DESCR);
    switch (type & kDtKindMask) {
    case kDtString: return 8;
    case kDtVariant: return 16;
    case kDtLock: case kDtAdt: return 4;
    default: return IsObjectGroup(type) ? 6 : 0;
    }
}

// A record or a short String's text is a few bytes: copied and filled here by two
// overlapping word moves rather than by the C library's routines, whose call and set-up
// cost more than the bytes (a record move is one copy of the record and one of each String
// member's text). Longer or overlapping runs go to the C library.
constexpr size_t kSmallBytes = 32;
template <typename W> inline void MoveEnds(uint8_t* to, const uint8_t* from, size_t n) {
    W head = Get<W>(from), tail = Get<W>(from + n - sizeof(W));
    Put<W>(to, head);
    Put<W>(to + n - sizeof(W), tail);
}
struct Words16 { uint64_t low, high; };
inline void MoveBytes(uint8_t* to, const uint8_t* from, size_t n) {
    bool apart = to + n <= from || from + n <= to;
    if (!apart || n > kSmallBytes) memmove(to, from, n);
    else if (n >= 16) MoveEnds<Words16>(to, from, n);
    else if (n >= 8) MoveEnds<uint64_t>(to, from, n);
    else if (n >= 4) MoveEnds<uint32_t>(to, from, n);
    else if (n >= 2) MoveEnds<uint16_t>(to, from, n);
    else if (n == 1) *to = *from;
}
inline void ZeroBytes(uint8_t* to, size_t n) {
    static constexpr uint8_t kZeros[kSmallBytes] = {};
    if (n > kSmallBytes) memset(to, 0, n);
    else MoveBytes(to, kZeros, n);
}

// RewriteInOwnBlock of `d`, which holds `held`; inline where a record copy rewrites each
// of its Strings, which knows what each held.
[[gnu::always_inline]] inline bool RewriteOwnText(zelThread* t, ZEL_STRING_DESCR* d, ZEL_STRING_DESCR held, const char* text,
                                                  uint16_t length) {
    if (held.kind != 0 || !held.text || length == 0 || !text) return false;
    char* own = reinterpret_cast<char*>(PtrOf(held.text));
    // A sound header is not proof enough where module code could have forged one: the
    // bytes rewritten hold none of the heap's own records either.
    uint32_t capacity = OwnTextBlock(t, held.text);
    if (capacity == 0 || !SizeKeepsBlock(capacity, length + 1u)) return false;
    MoveBytes(reinterpret_cast<uint8_t*>(own), reinterpret_cast<const uint8_t*>(text), length);
    ZeroBytes(reinterpret_cast<uint8_t*>(own) + length, capacity - length);
    held.length = length;
    *d = held;
    return true;
}

ZEL_STRING_DESCR DescrOf(uint64_t word) { return Get<ZEL_STRING_DESCR>(&word); }

zelInstanceCore* OwnerOf(zelErrorSink* sink) {
    return sink ? static_cast<zelInstanceCore*>(sink->GetInstance()) : nullptr;
}

// A copied object slot holds one more reference; `type` names the instance's class.
void DuplicateObject(zelErrorSink* sink, uint32_t type, uint8_t* slot) {
    uint32_t object = Get<uint32_t>(slot);
    if (object) ClassAddRef(sink, object, TypeIndexOf(type));
}

int16_t WalkMember(zelErrorSink* sink, const image::ModuleImage* types, uint32_t type, uint8_t* slot,
                   uint16_t operations, int depth) {
    type = InstanceObjectType(types, type);
    // A fresh record's arrays are made as variables' are: a fixed-size one from its
    // template, a dynamic one without elements until a ReDim gives it some.
    if ((type & (kDtArray | kDtDynamicArray)) && (operations & kOpInitialise)) {
        zelInstanceCore* owner = OwnerOf(sink);
        if (!owner) return kErrBadAddress;
        return type & kDtDynamicArray ? MakeEmptyDynamicArray(owner, types, type, slot)
                                      : MakeFixedArray(owner, types, type, slot);
    }
    if (type & (kDtArray | kDtDynamicArray)) return WalkArraySlot(sink, types, slot, operations, depth);
    if ((type & kDtKindMask) == kDtRecord) return WalkRecords(sink, types, TypeIndexOf(type), slot, 1, operations, depth + 1);
    if (IsObjectGroup(type) && (operations & kOpDuplicate)) { DuplicateObject(sink, type, slot); return 0; }
    if ((type & kDtKindMask) == kDtAdt) return WalkAdtValues(types, type, slot, 4, 1, operations, adt::kScopeProcedure);
    return WalkElements(sink, type, slot, static_cast<uint16_t>(MemberSlotSize(type)), 1, operations);
}

}  // namespace

uint32_t InstanceObjectType(const image::ModuleImage* module, uint32_t type) {
    if (!IsObjectGroup(type) || (type & (kDtArray | kDtDynamicArray))) return type;
    uint16_t local = TypeIndexOf(type);
    return MakeType(static_cast<uint16_t>(image::BoundClassIndex(module, local) | (local & 0x8000)), TypeGroupOf(type));
}

// The elements of an array take part in every operation; a copied descriptor gets its
// own block, and a freed one releases it.
int16_t WalkArraySlot(zelErrorSink* sink, const image::ModuleImage* types, uint8_t* slot, uint16_t operations, int depth) {
    ZEL_ARRAY_DESCR d = Get<ZEL_ARRAY_DESCR>(slot);
    ArrayBlock* block = BlockOf(&d);
    if (!block) return 0;
    // The descriptor is variable memory that code, or a routine that faulted, may have
    // written: only a live block that holds what its header says is followed.
    uint32_t usable = 0;
    if (!engine::IsLiveBlock(block, &usable) || usable < kArrayHeader ||
        usable < kArrayHeader + 4u * block->dimensions + uint64_t(block->elementSize) * d.count) {
        Put<ZEL_ARRAY_DESCR>(slot, ZEL_ARRAY_DESCR{});
        return kErrBadAddress;
    }
    if (operations & kOpDuplicate) {
        uint32_t bytes = kArrayHeader + 4u * block->dimensions + uint32_t(block->elementSize) * d.count;
        auto* copy = OwnerOf(sink) ? static_cast<ArrayBlock*>(ZelAllocMem(OwnerOf(sink)->GetHeap(), bytes)) : nullptr;
        if (!copy) { Put<ZEL_ARRAY_DESCR>(slot, ZEL_ARRAY_DESCR{}); return kErrOutOfMemory; }
        memcpy(copy, block, bytes);
        d.block = engine::AddressOf(copy);
        Put<ZEL_ARRAY_DESCR>(slot, d);
        block = copy;
    }
    int16_t status = 0;
    if ((block->elementType & kDtKindMask) == kDtAdt) {
        status = WalkAdtValues(types, block->elementType, ElementsOf(block), block->elementSize, d.count, operations,
                               adt::kScopeProcedure);
    } else if ((block->elementType & kDtKindMask) == kDtRecord) {
        const auto* r = TypeRecordAt(types, TypeIndexOf(block->elementType), kKindRecord);
        if (r && Get<uint16_t>(r->data() + 12) == block->elementSize)
            status = WalkRecords(sink, types, TypeIndexOf(block->elementType), ElementsOf(block), d.count, operations, depth + 1);
    } else if (operations & kOpDuplicate) {
        if (IsObjectGroup(block->elementType))
            for (uint32_t i = 0; i < d.count; ++i) DuplicateObject(sink, block->elementType, ElementsOf(block) + i * block->elementSize);
        else
            status = WalkElements(sink, block->elementType, ElementsOf(block), block->elementSize, d.count, kOpDuplicate);
    } else {
        status = WalkArrayElements(sink, &d, operations);
    }
    if (operations & kOpFree) {
        ZelFreeMem(block);
        Put<ZEL_ARRAY_DESCR>(slot, ZEL_ARRAY_DESCR{});
    }
    return status;
}

uint32_t RecordSize(const image::ModuleImage* types, uint16_t typeIndex) {
    const auto* r = TypeRecordAt(types, typeIndex, kKindRecord);
    return r ? Get<uint16_t>(r->data() + 12) : 0;
}

namespace {

// Calls visit(type, slot) for each member of `count` record values from `first` that holds
// more than a number; a member reaching past its value is never visited. False for a
// missing record type or nesting deeper than a sound type table makes.
template <typename Visit>
bool ForEachMember(const image::ModuleImage* types, uint16_t typeIndex, uint8_t* first, uint32_t count, int depth,
                   Visit visit) {
    const auto* r = TypeRecordAt(types, typeIndex, kKindRecord);
    if (!r || depth > kMaxRecordDepth) return false;
    uint16_t size = Get<uint16_t>(r->data() + 12), members = Get<uint16_t>(r->data() + 14);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* value = first + size_t(i) * size;
        for (uint16_t m = 0; m < members; ++m) {
            const uint8_t* item = r->data() + 20 + 8u * m;
            uint32_t type = Get<uint32_t>(item);
            uint16_t offset = Get<uint16_t>(item + 4);
            uint32_t slotSize = (type & kDtKindMask) == kDtRecord && !(type & (kDtArray | kDtDynamicArray))
                                    ? RecordSize(types, TypeIndexOf(type)) : MemberSlotSize(type);
            if (slotSize == 0 || uint32_t(offset) + slotSize > size) continue;
            visit(type, value + offset);
        }
    }
    return true;
}

}  // namespace

int16_t WalkRecords(zelErrorSink* sink, const image::ModuleImage* types, uint16_t typeIndex, uint8_t* first,
                    uint32_t count, uint16_t operations, int depth) {
    int16_t status = 0;
    bool known = ForEachMember(types, typeIndex, first, count, depth, [&](uint32_t type, uint8_t* slot) {
        if (int16_t s = WalkMember(sink, types, type, slot, operations, depth)) status = s;
    });
    return known ? status : kErrBadAddress;
}

bool RecordTextsSound(zelThread* t, const image::ModuleImage* types, uint16_t typeIndex, uint8_t* value, int depth) {
    bool sound = true;
    ForEachMember(types, typeIndex, value, 1, depth, [&](uint32_t type, uint8_t* slot) {
        if (!sound || (type & (kDtArray | kDtDynamicArray))) return;
        if ((type & kDtKindMask) == kDtRecord) sound = RecordTextsSound(t, types, TypeIndexOf(type), slot, depth + 1);
        else if ((type & kDtKindMask) == kDtString) sound = DescrTextSound(t, Get<ZEL_STRING_DESCR>(slot));
    });
    return sound;
}

void ArraySlotsInRecords(const image::ModuleImage* types, uint16_t typeIndex, uint8_t* first, uint32_t count,
                         std::vector<ArraySlot>* slots, int depth) {
    ForEachMember(types, typeIndex, first, count, depth, [&](uint32_t type, uint8_t* slot) {
        if (type & (kDtArray | kDtDynamicArray)) slots->push_back({slot, depth + 1});
        else if ((type & kDtKindMask) == kDtRecord) ArraySlotsInRecords(types, TypeIndexOf(type), slot, 1, slots, depth + 1);
    });
}

bool RewriteInOwnBlock(zelThread* t, ZEL_STRING_DESCR* d, const char* text, uint16_t length) {
    return RewriteOwnText(t, d, *d, text, length);
}

std::vector<RecordCopyPlan> PlanRecordCopies(const image::ModuleImage& types) {
    std::vector<RecordCopyPlan> plans(types.typeRecords.size());
    for (size_t index = 0; index < plans.size(); ++index) {
        const auto* r = TypeRecordAt(&types, static_cast<uint16_t>(index), kKindRecord);
        if (!r) continue;
        RecordCopyPlan& plan = plans[index];
        plan.size = Get<uint16_t>(r->data() + 12);
        plan.plain = plan.size != 0;
        uint16_t members = Get<uint16_t>(r->data() + 14);
        for (uint16_t m = 0; m < members && plan.plain; ++m) {
            const uint8_t* item = r->data() + 20 + 8u * m;
            uint32_t type = Get<uint32_t>(item);
            uint16_t offset = Get<uint16_t>(item + 4);
            bool arrayed = type & (kDtArray | kDtDynamicArray);
            if (!arrayed && (type & kDtKindMask) == kDtString) {
                if (plan.strings == std::size(plan.at) || uint32_t(offset) + 8 > plan.size) plan.plain = false;
                else plan.at[plan.strings++] = offset;
                continue;
            }
            // A number or a fixed-length String is its bytes; anything else owns something.
            bool nested = arrayed || (type & kDtKindMask) == kDtRecord;
            if (nested || MemberSlotSize(type) != 0) plan.plain = false;
        }
    }
    return plans;
}

bool CopyPlainRecord(zelThread* t, const RecordCopyPlan& plan, uint8_t* target, const uint8_t* source) {
    if (!plan.plain || target == source) return false;
    // Each descriptor is kept whole, as it was read: one kept field by field and read back
    // whole would stall the read (a store the processor cannot forward).
    uint64_t kept[std::size(plan.at)], given[std::size(plan.at)];
    for (uint8_t i = 0; i < plan.strings; ++i) {
        uint64_t toWord = Get<uint64_t>(target + plan.at[i]), fromWord = Get<uint64_t>(source + plan.at[i]);
        ZEL_STRING_DESCR to = DescrOf(toWord), from = DescrOf(fromWord);
        if (to.kind != 0 || from.kind != 0 || (to.text && to.text == from.text)) return false;
        // Code can write any number over a member's descriptor: its text is read only
        // where the engine could have made it, else the copy fails before changing anything.
        if (!DescrTextSound(t, from)) {
            RaiseBasicError(t, kErrBadAddress, 0);
            return true;
        }
        kept[i] = toWord;
        given[i] = fromWord;
    }
    MoveBytes(target, source, plan.size);
    for (uint8_t i = 0; i < plan.strings; ++i) {
        auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(target + plan.at[i]);
        ZEL_STRING_DESCR held = DescrOf(kept[i]), from = DescrOf(given[i]);
        const char* text = static_cast<const char*>(engine::PointerAt(from.text));
        if (RewriteOwnText(t, d, held, text, from.length)) continue;
        *d = held;   // the target's own block again, never the source's
        AssignStringDescr(OwnerOf(t), t, d, text, from.length);
    }
    return true;
}

int16_t MakeFixedArray(zelInstanceCore* owner, const image::ModuleImage* types, uint32_t type, uint8_t* slot) {
    const auto* t = TypeRecordAt(types, TypeIndexOf(type), kKindArrayTemplate);
    if (!t || t->size() < 12) return kErrBadAddress;
    uint32_t elementType = InstanceObjectType(types, Get<uint32_t>(t->data() + 4));
    uint8_t dimensions = (*t)[8];
    uint16_t elementSize = Get<uint16_t>(t->data() + 10);
    if (t->size() < 12u + 4u * dimensions) return kErrBadAddress;
    uint32_t count = dimensions ? 1 : 0;
    for (uint8_t i = 0; i < dimensions; ++i) {
        int32_t lower = Get<int16_t>(t->data() + 12 + 4 * i), upper = Get<int16_t>(t->data() + 14 + 4 * i);
        if (upper < lower) return kErrBadAddress;
        count *= uint32_t(upper - lower + 1);
        if (count >= 65535) return kErrBadAddress;
    }
    if ((elementType & kDtKindMask) == kDtRecord && RecordSize(types, TypeIndexOf(elementType)) != elementSize)
        return kErrBadAddress;
    uint32_t bytes = kArrayHeader + 4u * dimensions + uint32_t(elementSize) * count;
    auto* block = static_cast<ArrayBlock*>(ZelAllocMem(owner->GetHeap(), bytes));
    if (!block) return kErrOutOfMemory;
    memset(block, 0, bytes);
    *block = {0xFFFFFFFFu, elementSize, 0, dimensions, elementType};
    memcpy(BoundsOf(block), t->data() + 12, 4u * dimensions);
    uint16_t flags = static_cast<uint16_t>(kArrayDescrFlags | kArrayFreed | (count ? 0 : kArrayDynamic));
    Put<ZEL_ARRAY_DESCR>(slot, ZEL_ARRAY_DESCR{flags, static_cast<uint16_t>(count), engine::AddressOf(block)});
    return InitialiseFixedElements(owner, types, elementType, ElementsOf(block), elementSize, count);
}

int16_t InitialiseFixedElements(zelErrorSink* sink, const image::ModuleImage* types, uint32_t elementType,
                                uint8_t* first, uint16_t elementSize, uint32_t count) {
    if ((elementType & kDtKindMask) == kDtRecord)
        return WalkRecords(sink, types, TypeIndexOf(elementType), first, count, kOpInitialise, 1);
    if ((elementType & kDtKindMask) == kDtAdt)
        return WalkAdtValues(types, elementType, first, elementSize, count, kOpInitialise, adt::kScopeProcedure);
    return WalkElements(sink, elementType, first, elementSize, count, kOpInitialise);
}

int16_t WalkAdtValues(const image::ModuleImage* types, uint32_t type, uint8_t* first, uint32_t stride, uint32_t count,
                      uint16_t operations, uint16_t scope) {
    const image::AdtBinding* binding = adt::BindingOf(types, TypeIndexOf(type));
    // A value of a type the module does not bind is a damaged layout: nothing is called.
    if (!binding || stride < 4) return kErrBadAddress;
    int16_t status = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* slot = first + size_t(i) * stride;
        if (operations & kOpFree) adt::ReleaseValue(*binding, scope, slot);
        else if (operations & kOpDuplicate) adt::DuplicateValue(*binding, slot);
        else if ((operations & kOpInitialise) && status == 0) status = adt::CreateValue(*binding, scope, slot);
    }
    return status;
}
