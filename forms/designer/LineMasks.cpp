// Line masks: {32-bit row count, 32-bit capacity, capacity row bytes}.
#include "LineMasks.h"
#include <algorithm>
#include <cstring>
#include "Engine.h"

namespace {

struct MaskBlock {
    uint32_t rows;
    uint32_t capacity;
    uint8_t bits[1];
};

constexpr uint32_t kSpareRows = 512;

UINT BlockBytes(uint32_t capacity) { return UINT(offsetof(MaskBlock, bits) + capacity); }

MaskBlock* NewBlock(UINT_PTR heap, uint32_t rows, uint32_t capacity) {
    auto* block = static_cast<MaskBlock*>(MEMAlloc(heap, BlockBytes(capacity)));
    if (!block) return nullptr;
    memset(block->bits, 0, capacity);
    block->rows = rows;
    block->capacity = capacity;
    return block;
}

// A copy of the old rows in a block of `rows` rows and `capacity` room; the old one goes.
MaskBlock* Regrow(UINT_PTR heap, void** mask, uint32_t rows, uint32_t capacity) {
    auto* old = static_cast<MaskBlock*>(*mask);
    MaskBlock* grown = NewBlock(heap, rows, capacity);
    if (!grown) return nullptr;
    if (old) {
        memcpy(grown->bits, old->bits, std::min(old->rows, rows));
        MEMFree(old);
    }
    *mask = grown;
    return grown;
}

}  // namespace

void* MASKCreate(UINT_PTR heap, int row) {
    uint32_t rows = uint32_t(std::max(row, 0)) + 1;
    return NewBlock(heap, rows, rows - 1 + kSpareRows);
}

void MASKDelete(void* mask) { MEMFree(mask); }

int MASKRows(const void* mask) { return mask ? int(static_cast<const MaskBlock*>(mask)->rows) : 0; }

uint8_t MASKOrRows(const void* mask) {
    uint8_t any = 0;
    for (int i = 0; i < MASKRows(mask); ++i) any |= static_cast<const MaskBlock*>(mask)->bits[i];
    return any;
}

uint8_t MASKGet(const void* mask, int row) {
    return row >= 0 && row < MASKRows(mask) ? static_cast<const MaskBlock*>(mask)->bits[row] : 0;
}

bool MASKSet(UINT_PTR heap, void** mask, int row, uint8_t bits) {
    if (row < 0) return false;
    if (!*mask) *mask = MASKCreate(heap, row);
    auto* block = static_cast<MaskBlock*>(*mask);
    if (!block) return false;
    if (uint32_t(row) >= block->rows) {
        if (uint32_t(row) < block->capacity) {
            block->rows = uint32_t(row) + 1;   // rows past the count are kept zero
        } else if (!(block = Regrow(heap, mask, uint32_t(row) + 1, uint32_t(row) + kSpareRows))) {
            return false;
        }
    }
    block->bits[row] = bits;
    return true;
}

void MASKClearMarks(void* mask, uint8_t bits) {
    for (int i = 0; i < MASKRows(mask); ++i) static_cast<MaskBlock*>(mask)->bits[i] &= uint8_t(~bits);
}

int MASKRealloc(UINT_PTR heap, void** mask, int caret, int before, int after) {
    if (!*mask && !(*mask = MASKCreate(heap, after))) return 0;
    auto* block = static_cast<MaskBlock*>(*mask);
    caret = std::max(caret, 0);
    if (after < before) {
        // The lines [caret, caret + d) went; rows before the caret stay where they are.
        uint32_t d = uint32_t(before - after);
        if (uint32_t(caret) >= block->rows) return 0;
        uint32_t gone = std::min(d, block->rows - uint32_t(caret));
        memmove(block->bits + caret, block->bits + caret + gone, block->rows - caret - gone);
        memset(block->bits + block->rows - gone, 0, gone);
        block->rows -= gone;
        return -int(gone);
    }
    if (after == before) return 0;
    uint32_t d = uint32_t(after - before);
    int result = 0;
    if (block->capacity < block->rows + d) {
        uint32_t capacity = std::max(uint32_t(after) + kSpareRows, block->rows + d);
        if (!(block = Regrow(heap, mask, block->rows, capacity))) return 0;
        result = int(d);
    }
    // The lines typed or pasted end at the caret: the marks from caret - d on move down by d.
    int from = std::max(caret - int(d), 0);
    if (uint32_t(from) < block->rows) {
        memmove(block->bits + from + d, block->bits + from, block->rows - from);
        memset(block->bits + from, 0, std::min<uint32_t>(d, block->capacity - from));
    }
    block->rows += d;
    return result;
}
