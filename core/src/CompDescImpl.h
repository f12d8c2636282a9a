// The "CompDesc" class of KVCORE: a description of a component class or of one
// component of a project, with its members, texts, comment, embedded Stream and
// format word.
#pragma once
#include "MemberList.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/KvNameEntry.h"

namespace core {
// Format words: the current one, and the one of streams written before it existed.
inline constexpr uint32_t CurrentFormatWord = 0x020B0017;
inline constexpr uint32_t UntaggedFormatWord = 0x012A0001;

enum MemberKind { Attributes, Methods, Events, Relations, Links, Components, MemberKindCount };

class CompDescImpl;

// Keeps the current description format word for every description it makes.
class CompDescFactory : public KvSimpleFactory<CompDescImpl> {
public:
    CompDescFactory() : KvSimpleFactory<CompDescImpl>("CompDesc") {}
    uint32_t currentFormat = CurrentFormatWord;
};

class CompDescImpl : public CompDesc {
public:
    CompDescImpl();
    ~CompDescImpl() override;

    KvStatus Clone(KvComponent** out) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

#define KV_MEMBER_OPERATIONS(Kind, Plural) \
    KvStatus Get##Kind(int16_t index, KvComponent** out, int32_t) override { return Fetch(Plural, members_[Plural].Get(index, out), out); } \
    KvStatus Get##Kind##ByName(const char* name, KvComponent** out, int32_t) override { return Fetch(Plural, members_[Plural].GetByName(name, out), out); } \
    KvStatus Insert##Kind(int16_t index, KvComponent* member) override { return Adopt(Plural, member, true, index); } \
    KvStatus Add##Kind(KvComponent* member) override { return Adopt(Plural, member, false, 0); } \
    KvStatus Remove##Kind(const char* name) override { return members_[Plural].Remove(name); } \
    KvStatus Remove##Kind##At(int16_t index) override { return members_[Plural].RemoveAt(index); } \
    KvStatus Get##Kind##Count(int16_t* out) override { *out = members_[Plural].Count(); return KvOk; } \
    KvStatus IndexOf##Kind(const char* name, int16_t* out) override { return members_[Plural].IndexOf(name, out); }
    KV_MEMBER_OPERATIONS(Attribute, Attributes)
    KV_MEMBER_OPERATIONS(Method, Methods)
    KV_MEMBER_OPERATIONS(Event, Events)
    KV_MEMBER_OPERATIONS(Relation, Relations)
    KV_MEMBER_OPERATIONS(Link, Links)
    KV_MEMBER_OPERATIONS(Component, Components)
#undef KV_MEMBER_OPERATIONS

    KvStatus GetModuleText(const char** out) override { *out = moduleText_; return KvOk; }
    KvStatus GetClassText(const char** out) override { *out = classText_; return KvOk; }
    KvStatus GetComment(const char** out) override { *out = comment_.Text(); return KvOk; }
    KvStatus SetModuleText(const char* text) override { moduleText_ = text; return KvOk; }
    KvStatus SetClassText(const char* text) override { classText_ = text; return KvOk; }
    KvStatus SetComment(const char* text, int32_t id) override;
    KvStatus GetExtraText(const char** out) override { *out = extraText_; return KvOk; }
    KvStatus SetExtraText(const char* text) override { extraText_ = text; return KvOk; }
    KvStatus GetStream(Stream** out) override;
    KvStatus SetStream(Stream* stream) override;
    KvStatus GetPicture(KvObject** out) override;
    KvStatus GetFormatWord(uint32_t* out) override { *out = formatWord_; return KvOk; }
    KvStatus GetProjectDesc(KvComponent** out) override;

private:
    // Adds or inserts a member; descriptions (relations, links, children) mark
    // themselves and their new holder modified.
    KvStatus Adopt(MemberKind kind, KvComponent* member, bool insert, int16_t index);
    // Relations not yet loaded in full are loaded by the project's storage first.
    KvStatus Fetch(MemberKind kind, KvStatus status, KvComponent** out);
    KvStatus LoadInFull(KvComponent* member);
    uint32_t CurrentFormat() const;

    KvStatus SaveSections(Stream* stream, uint32_t flags);
    KvStatus LoadTag(Stream* stream, uint8_t tag, uint32_t flags);
    KvStatus LoadSection(Stream* stream, MemberKind kind, uint32_t flags);
    KvStatus CopyInto(CompDesc* copy);

    MemberList members_[MemberKindCount];
    Stream* stream_ = nullptr;
    KvString moduleText_;
    KvString classText_;
    KvNameEntry comment_;
    KvString extraText_;   // in memory only: never saved or cloned
    uint32_t formatWord_ = CurrentFormatWord;
};
}
