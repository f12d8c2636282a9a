// KvPtrList: a growable array of untyped pointers with 16-bit indices. It grows by a
// fixed step of 10 slots and never owns what the slots point at; Reserve takes the steps
// a known number of elements needs in one move.
#pragma once
#include "kv/KvTypes.h"

class KvPtrList {
public:
    static constexpr int16_t GrowthStep = 10;

    explicit KvPtrList(int16_t capacity = 10);
    KvPtrList(const KvPtrList& other);
    KvPtrList& operator=(const KvPtrList&) = delete;
    ~KvPtrList();

    int16_t GetCount() const { return static_cast<int16_t>(upperBound_ + 1); }
    int16_t GetUpperBound() const { return upperBound_; }
    int16_t GetCapacity() const { return capacity_; }
    bool IsValidIndex(int16_t i) const { return i >= 0 && i <= upperBound_; }
    void* GetAt(int16_t i) const { return IsValidIndex(i) ? items_[i] : nullptr; }
    // The slot itself, for writing in place; null outside 0..upper bound, so a bad index
    // can never write over another element.
    void** ElementAt(int16_t i) { return IsValidIndex(i) ? &items_[i] : nullptr; }

    void Add(void* p, int16_t n = 1);
    void InsertAt(int16_t i, void* p, int16_t n = 1);
    void RemoveAt(int16_t i);
    void Grow();
    // Room for `count` elements, the capacity still a whole number of steps past where it
    // was: a list filled from a known count is copied once instead of once per step.
    void Reserve(int16_t count);

private:
    void** items_;
    int16_t capacity_;
    int16_t upperBound_;
};
