/*
 * Keeps one type descriptor whose value field is a type code, an owned heap text or a counted
 * component reference, depending on the kind. The rules given at construction decide which kinds
 * carry text, and that answer must stay the same for a kind, since Clear relies on it to choose
 * how to let go of the value. Set and Load both build the new value in a local descriptor and
 * store it last.
 */
#include "HeldType.h"
#include <cstdlib>
#include <cstring>
#include "kv/CompDesc.h"

namespace core {
namespace {
// Null becomes an empty text, so null here means only that memory ran out. The copy comes from
// malloc because Clear hands it to free.
char* CopyText(const char* text) {
    const char* source = text ? text : "";
    size_t n = strlen(source);
    if (n > static_cast<size_t>(KvString::MaxStorableLength)) n = KvString::MaxStorableLength;   // what a load can read back
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy) { memcpy(copy, source, n); copy[n] = 0; }
    return copy;
}
KvComponent* HeldComponent(const TypeDesc& type) { return reinterpret_cast<KvComponent*>(type.value); }
const char* HeldText(const TypeDesc& type) { return reinterpret_cast<const char*>(type.value); }
}

// The reset afterwards keeps a later Clear or the destructor from releasing the same value twice.
void HeldType::Clear() {
    if (CarriesText(type_.kind)) free(reinterpret_cast<char*>(type_.value));
    else if (type_.kind == KvKindLocalComponent && type_.value) HeldComponent(type_)->Release();
    type_ = TypeDesc{};
}

// A failure returns before Clear and leaves the old type in place. Kinds outside the three groups
// are stored with value 0.
KvStatus HeldType::Set(const TypeDesc& type) {
    TypeDesc taken{type.kind, 0};
    if (type.kind == KvKindScalar) {
        taken.value = type.value;
    } else if (CarriesText(type.kind)) {
        char* copy = CopyText(HeldText(type));
        if (!copy) return KvFail;
        taken.value = reinterpret_cast<intptr_t>(copy);
    } else if (type.kind == KvKindLocalComponent) {
        if (!type.value) return KvFail;   // nothing to save or load for a missing component
        HeldComponent(type)->AddRef();
        taken.value = type.value;
    }
    Clear();   // after taking the new one: the caller may pass our own type
    type_ = taken;
    return KvOk;
}

// Texts compare by content, with null equal to empty; components compare by identity, not by what
// they describe.
bool HeldType::SameAs(const TypeDesc& type) const {
    if (type.kind != type_.kind) return false;
    if (type.kind == KvKindScalar || type.kind == KvKindLocalComponent) return type.value == type_.value;
    if (CarriesText(type.kind)) return strcmp(HeldText(type) ? HeldText(type) : "", HeldText(type_)) == 0;
    return true;
}

KvStatus HeldType::Save(Stream* stream) const {
    if (stream->WriteShort(static_cast<int16_t>(type_.kind)) != KvOk) return KvFail;
    // The code must fit 16 signed bits: 40000 would be loaded back as -25536.
    if (type_.kind == KvKindScalar) return stream->WriteShort(static_cast<int16_t>(type_.value));
    if (CarriesText(type_.kind)) return stream->WriteString(HeldText(type_));
    if (type_.kind == KvKindLocalComponent) return HeldComponent(type_)->Save(stream, rules_.componentFlags);
    return KvOk;
}

KvStatus HeldType::Load(Stream* stream, KvFactory* factory) {
    int16_t kind = 0;
    if (stream->ReadShort(&kind) != KvOk) return KvFail;
    // From here on a failed read leaves the type empty, unlike Set, which keeps the old one.
    Clear();
    TypeDesc loaded{kind, 0};
    if (kind == KvKindScalar) {
        int16_t code = 0;
        if (stream->ReadShort(&code) != KvOk) return KvFail;
        loaded.value = code;
    } else if (CarriesText(kind)) {
        KvString text;
        if (text.Load(stream) != KvOk) return KvFail;
        char* copy = CopyText(text);
        if (!copy) return KvFail;
        loaded.value = reinterpret_cast<intptr_t>(copy);
    } else if (kind == KvKindLocalComponent) {
        CompDesc* description = nullptr;
        if (!factory || factory->Create("CompDesc", &description) != KvOk || !description) return KvFail;
        if (description->Load(stream, rules_.componentFlags) != KvOk) { description->Release(); return KvFail; }
        // The reference obtained from Create passes to type_, so no AddRef is needed.
        loaded.value = reinterpret_cast<intptr_t>(description);
    }
    type_ = loaded;
    return KvOk;
}
}
