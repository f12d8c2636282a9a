// Array blocks lent to calls in progress. An element passed by reference reaches the
// called procedure as the element's address; when that procedure (or one it calls) ReDims
// or erases the array, the block the address points into must not go back to the heap
// while the address can still be used, or a write through it lands in whatever the heap
// hands out next (another array's element, a text). Such a block is retired instead: the
// array gets a block of its own, the retired one keeps its memory (its elements emptied,
// so writes into it own what they store) until no frame holds an address inside it, and
// is then released with whatever was stored there. An array inside a record goes with the
// record (an Erase or ReDim of an array of records frees its elements' arrays too), so the
// arrays inside the records are retired the same way when a frame holds one's element.
#include <algorithm>
#include <cstring>
#include <vector>
#include "AdtHandlers.h"
#include "Arrays.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "Machine.h"

namespace {

uint32_t BlockBytes(const ArrayBlock* block, uint32_t count) {
    return kArrayHeader + 4u * block->dimensions + count * uint32_t(block->elementSize);
}

// Frees what the block's elements hold, then the block.
void ReleaseRetired(zelThread* t, const zelThread::RetiredBlock& r) {
    auto* block = static_cast<ArrayBlock*>(engine::PointerAt(r.block));
    if ((block->elementType & kDtKindMask) == kDtRecord) {
        if (r.types) WalkRecords(t, r.types, TypeIndexOf(block->elementType), ElementsOf(block), r.count, kOpFree);
    } else if ((block->elementType & kDtKindMask) == kDtAdt) {
        if (r.types && block->dimensions)
            WalkAdtValues(r.types, block->elementType, ElementsOf(block), block->elementSize, r.count, kOpFree,
                          adt::kScopeProcedure);
    } else if (block->dimensions) {
        WalkElements(t, block->elementType, ElementsOf(block), block->elementSize, r.count, kOpFree);
    }
    ZelFreeMem(block);
}

// Calls held(word) for each word on a frame's evaluation stack until it answers true.
// Each frame's evaluation stack runs from the end of its data to the call record of the
// frame it called (the newest one's to the stack's top) and holds its pending operands
// and the arguments of that call. The frames' words are the machine's own (the seals):
// code may have written the copies in the frames. A chain that does not go down the stack
// is taken to hold every address: true.
template <typename Held>
bool AnyFrameWord(const zelThread* t, const uint8_t* top, Held held) {
    const uint8_t* fp = t->fp;
    for (uint16_t depth = t->depth; depth > 0; --depth) {
        const zelThread::FrameSeal* seal = SealAt(t, depth);
        if (!seal) return true;
        const uint8_t* from = PtrOf(static_cast<uint32_t>(seal->header[0]));
        if (from < fp || from > top) return true;
        for (const uint8_t* p = from; p + 4 <= top; p += 4)
            if (held(Get<uint32_t>(p))) return true;
        top = fp + frame::kCallRecord;
        const uint8_t* caller = PtrOf(static_cast<uint32_t>(seal->header[1]));
        if (depth > 1 && (caller >= fp || caller < t->stackBase)) return true;
        fp = caller;
    }
    return false;
}

// The words the frames hold that may address heap blocks (not the stack's own slots),
// sorted, to test many blocks against one walk of the frames; all of them when the chain
// is unsound.
struct HeldWords {
    bool all = false;
    std::vector<uint32_t> words;
    HeldWords(const zelThread* t, const uint8_t* top) {
        const uint32_t stack = engine::AddressOf(t->stackBase);
        const uint32_t stackSize = static_cast<uint32_t>(t->stackLimit - t->stackBase);
        all = AnyFrameWord(t, top, [&](uint32_t w) {
            if (w && w - stack >= stackSize) words.push_back(w);
            return false;
        });
        std::sort(words.begin(), words.end());
    }
    bool None() const { return !all && words.empty(); }
    bool AnyIn(uint32_t lo, uint32_t size) const {
        auto at = std::lower_bound(words.begin(), words.end(), lo);
        return all || (at != words.end() && *at - lo < size);
    }
};

// The array takes a copy of its block (its elements with it); the block is kept with
// empty elements until no frame holds an address inside it.
void MoveToOwnCopy(zelThread* t, ZEL_ARRAY_DESCR* d, const image::ModuleImage* types) {
    auto* block = static_cast<ArrayBlock*>(engine::PointerAt(d->block));
    const uint32_t bytes = BlockBytes(block, d->count);
    void* own = ZelAllocMem(t->GetHeap(), bytes);
    if (!own) return;   // the ReDim or Erase that follows fails or frees as before
    memcpy(own, block, bytes);
    memset(ElementsOf(block), 0, bytes - (ElementsOf(block) - reinterpret_cast<uint8_t*>(block)));
    t->retiredBlocks.push_back({d->block, d->count, types});
    d->block = engine::AddressOf(own);
}

// The arrays inside the records of a block (members of its elements, of their nested
// records, and so on down through arrays of records) go with the records when the block's
// array is erased or shrunk: those whose elements a frame holds move to copies of their
// own as the array does, so the blocks the frames point into are kept. Only a live block
// that holds what its descriptor counts is followed, as the record walk does.
void RetireHeldArraysInRecords(zelThread* t, const HeldWords& held, ArrayBlock* block, uint32_t count,
                               const image::ModuleImage* types, int depth) {
    std::vector<ArraySlot> slots;
    ArraySlotsInRecords(types, TypeIndexOf(block->elementType), ElementsOf(block), count, &slots, depth);
    for (const ArraySlot& s : slots) {
        ZEL_ARRAY_DESCR inner = Get<ZEL_ARRAY_DESCR>(s.slot);
        auto* innerBlock = BlockOf(&inner);
        uint32_t usable = 0;
        if (!innerBlock || !engine::IsLiveBlock(innerBlock, &usable) || usable < kArrayHeader ||
            !innerBlock->dimensions || !inner.count || usable < uint64_t(BlockBytes(innerBlock, 0)) +
                                                                   uint64_t(innerBlock->elementSize) * inner.count)
            continue;
        if (held.AnyIn(inner.block + kArrayHeader, BlockBytes(innerBlock, inner.count) - kArrayHeader)) {
            MoveToOwnCopy(t, &inner, types);
            Put<ZEL_ARRAY_DESCR>(s.slot, inner);
        }
        if ((innerBlock->elementType & kDtKindMask) == kDtRecord)
            RetireHeldArraysInRecords(t, held, BlockOf(&inner), inner.count, types, s.depth);
    }
}

}  // namespace

bool AddressHeldByFrames(const zelThread* t, const uint8_t* top, uint32_t lo, uint32_t size) {
    return AnyFrameWord(t, top, [&](uint32_t w) { return w - lo < size; });
}

void RetireLentBlock(zelThread* t, const uint8_t* top, ZEL_ARRAY_DESCR* d, const image::ModuleImage* types) {
    ReleaseUnheldBlocks(t, top);
    if (!d->block) return;
    auto* block = static_cast<ArrayBlock*>(engine::PointerAt(d->block));
    if (!block->dimensions || !d->count) return;
    const bool records = (block->elementType & kDtKindMask) == kDtRecord && types;
    // A fixed array keeps its block; only the arrays inside its records can go.
    if (!(d->flags & kArrayDynamic) && !records) return;
    const HeldWords held(t, top);
    if (held.None()) return;
    if ((d->flags & kArrayDynamic) && held.AnyIn(d->block + kArrayHeader, BlockBytes(block, d->count) - kArrayHeader))
        MoveToOwnCopy(t, d, types);
    if (records)
        RetireHeldArraysInRecords(t, held, static_cast<ArrayBlock*>(engine::PointerAt(d->block)), d->count, types, 0);
}

void ReleaseUnheldBlocks(zelThread* t, const uint8_t* top) {
    auto& retired = t->retiredBlocks;
    for (size_t i = retired.size(); i-- > 0;) {
        const zelThread::RetiredBlock r = retired[i];
        const auto* block = static_cast<const ArrayBlock*>(engine::PointerAt(r.block));
        if (top && AddressHeldByFrames(t, top, r.block + kArrayHeader, BlockBytes(block, r.count) - kArrayHeader)) continue;
        retired.erase(retired.begin() + static_cast<ptrdiff_t>(i));
        ReleaseRetired(t, r);
    }
}
