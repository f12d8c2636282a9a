// KvNameEntry: an alternate name keyed by a 32-bit id; also a description's comment.
#pragma once
#include "kv/KvString.h"

class KvNameEntry {
public:
    // First byte of an entry that carries trailing pairs; accepted on load.
    static constexpr uint8_t PairsPrefix = 25;

    KvNameEntry() : id_(0) {}
    KvNameEntry(const char* text, int32_t id) : text_(text), id_(id) {}

    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    KvString& Text() { return text_; }
    const KvString& Text() const { return text_; }

    bool operator==(const KvNameEntry& other) const {
        return id_ == other.id_ && text_.Compare(other.text_, 1) == 0;
    }
    KvNameEntry& operator=(const KvNameEntry& other) = default;

    KvStatus Save(Stream* stream) const;
    KvStatus Load(Stream* stream);

private:
    KvString text_;
    int32_t id_;
};
