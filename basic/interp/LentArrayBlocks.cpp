// Array blocks lent to calls in progress. An element passed by reference reaches the
// called procedure as the element's address; when that procedure (or one it calls) ReDims
// or erases the array, the block the address points into must not go back to the heap
// while the address can still be used, or a write through it lands in whatever the heap
// hands out next (another array's element, a text). Such a block is retired instead: the
// array gets a block of its own, the retired one keeps its memory (its elements emptied,
// so writes into it own what they store) until no frame holds an address inside it, and
// is then released with whatever was stored there.
#include <cstring>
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
    } else if (block->dimensions) {
        WalkElements(t, block->elementType, ElementsOf(block), block->elementSize, r.count, kOpFree);
    }
    ZelFreeMem(block);
}

}  // namespace

bool AddressHeldByFrames(const zelThread* t, const uint8_t* top, uint32_t lo, uint32_t size) {
    // Each frame's evaluation stack runs from the end of its data to the call record of
    // the frame it called (the newest one's to the stack's top) and holds its pending
    // operands and the arguments of that call. The frames' words are the machine's own
    // (the seals): code may have written the copies in the frames. A chain that does not
    // go down the stack is taken to hold the address.
    const uint8_t* fp = t->fp;
    for (uint16_t depth = t->depth; depth > 0; --depth) {
        const zelThread::FrameSeal* seal = SealAt(t, depth);
        if (!seal) return true;
        const uint8_t* from = PtrOf(static_cast<uint32_t>(seal->header[0]));
        if (from < fp || from > top) return true;
        for (const uint8_t* p = from; p + 4 <= top; p += 4)
            if (Get<uint32_t>(p) - lo < size) return true;
        top = fp + frame::kCallRecord;
        const uint8_t* caller = PtrOf(static_cast<uint32_t>(seal->header[1]));
        if (depth > 1 && (caller >= fp || caller < t->stackBase)) return true;
        fp = caller;
    }
    return false;
}

void RetireLentBlock(zelThread* t, const uint8_t* top, ZEL_ARRAY_DESCR* d, const image::ModuleImage* types) {
    ReleaseUnheldBlocks(t, top);
    if (!(d->flags & kArrayDynamic) || !d->block) return;
    auto* block = static_cast<ArrayBlock*>(engine::PointerAt(d->block));
    if (!block->dimensions || !d->count) return;
    const uint32_t bytes = BlockBytes(block, d->count);
    if (!AddressHeldByFrames(t, top, d->block + kArrayHeader, bytes - kArrayHeader)) return;
    // The array takes a copy (its elements with it); the lent block keeps empty elements.
    void* own = ZelAllocMem(t->GetHeap(), bytes);
    if (!own) return;   // the ReDim or Erase that follows fails or frees as before
    memcpy(own, block, bytes);
    memset(ElementsOf(block), 0, bytes - (ElementsOf(block) - reinterpret_cast<uint8_t*>(block)));
    t->retiredBlocks.push_back({d->block, d->count, types});
    d->block = engine::AddressOf(own);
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
