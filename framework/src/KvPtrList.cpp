/*
 * Keeps an array of bare pointers and never deletes what they point to; that is left to the list's
 * user. upperBound_ is the last used index, -1 when empty, and storage grows in steps of
 * GrowthStep when it is full.
 */
#include "kv/KvPtrList.h"
#include <cstdint>
#include <cstring>

KvPtrList::KvPtrList(int16_t capacity)
    : items_(new void*[capacity > 0 ? capacity : 1]), capacity_(capacity > 0 ? capacity : 1), upperBound_(-1) {}

// Copies the pointers only, so both lists refer to the same objects.
KvPtrList::KvPtrList(const KvPtrList& other)
    : items_(new void*[other.capacity_]), capacity_(other.capacity_), upperBound_(other.upperBound_) {
    std::memcpy(items_, other.items_, sizeof(void*) * GetCount());
}

KvPtrList::~KvPtrList() { delete[] items_; }

void KvPtrList::Grow() { Reserve(static_cast<int16_t>(capacity_ + 1)); }

void KvPtrList::Reserve(int16_t count) {
    if (count <= capacity_) return;
    // Rounds up to whole steps: were GrowthStep 10, going from capacity 10 to 11 would give (1 +
    // 9) / 10 = 1 step and 20 slots.
    int32_t steps = (int32_t(count) - capacity_ + GrowthStep - 1) / GrowthStep;
    int32_t capacity = capacity_ + steps * GrowthStep;
    if (capacity > INT16_MAX) capacity = INT16_MAX;
    void** grown = new void*[capacity];
    std::memcpy(grown, items_, sizeof(void*) * GetCount());
    delete[] items_;
    items_ = grown;
    capacity_ = static_cast<int16_t>(capacity);
}

void KvPtrList::Add(void* p, int16_t n) {
    for (int16_t k = 0; k < n; ++k) {
        if (upperBound_ == capacity_ - 1) Grow();
        items_[++upperBound_] = p;
    }
}

void KvPtrList::InsertAt(int16_t i, void* p, int16_t n) {
    // Positions beyond the end append; negative ones insert at the front.
    if (i < 0) i = 0;
    if (i > GetCount()) i = GetCount();
    for (int16_t k = 0; k < n; ++k) {
        if (upperBound_ == capacity_ - 1) Grow();
        // Each pass opens one slot: a, b, c with p inserted twice at 1 becomes a, p, b, c and then
        // a, p, p, b, c.
        std::memmove(items_ + i + 1, items_ + i, sizeof(void*) * (GetCount() - i));
        items_[i] = p;
        ++upperBound_;
    }
}

// With upperBound_ 3, removing index 1 moves 3 - 1 = 2 pointers down. An invalid index is ignored.
void KvPtrList::RemoveAt(int16_t i) {
    if (!IsValidIndex(i)) return;
    std::memmove(items_ + i, items_ + i + 1, sizeof(void*) * (upperBound_ - i));
    --upperBound_;
}
