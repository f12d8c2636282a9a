// A TypeDesc together with what it holds: a heap copy of a text, or one reference to
// a component (a CompDesc). Parameter types and method return types differ only in
// which kinds carry a text and in the flags their component is saved with.
#pragma once
#include "kv/KvFactory.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace core {
struct HeldTypeRules {
    bool (*carriesText)(int32_t kind);
    uint32_t componentFlags;   // Save and Load flags of a kind-2 component
};

class HeldType {
public:
    explicit HeldType(const HeldTypeRules& rules) : rules_(rules) {}
    HeldType(const HeldType&) = delete;
    HeldType& operator=(const HeldType&) = delete;
    ~HeldType() { Clear(); }

    const TypeDesc& Get() const { return type_; }
    // Takes a copy of the text or a reference to the component; a kind-2 type needs a
    // component.
    KvStatus Set(const TypeDesc& type);
    bool SameAs(const TypeDesc& type) const;

    // Kind as signed 16-bit, then the type code, the text or the component's record.
    KvStatus Save(Stream* stream) const;
    // The same layout; a kind-2 component is created through the factory.
    KvStatus Load(Stream* stream, KvFactory* factory);

private:
    void Clear();
    bool CarriesText(int32_t kind) const { return rules_.carriesText(kind); }

    HeldTypeRules rules_;
    TypeDesc type_;
};
}
