// The saved form of a description: the component record, then one-byte tagged
// sections, then 0xFF and the comment. Also its clone.
#include "CompDescImpl.h"
#include "RecordReading.h"
#include "kv/Stream.h"

namespace core {
namespace {
enum DescriptionTag : uint8_t {
    TagFormatWord = 0xF5, TagLinks = 0xF6, TagRelations = 0xF7, TagStream = 0xF8, TagModuleText = 0xF9,
    TagClassText = 0xFA, TagAttributes = 0xFB, TagMethods = 0xFC, TagEvents = 0xFD, TagComponents = 0xFE,
};
constexpr uint32_t StreamSectionFlag = 0x40;

// One member section: its tag, the Save/Load flag bit that selects it and the class of
// its members. Attributes, methods and events are always saved and loaded with every
// flag; descriptions pass the caller's flags on.
struct Section {
    uint8_t tag;
    MemberKind kind;
    uint32_t flag;
    const char* className;
    bool nested;   // members are descriptions
};
constexpr Section sections[] = {   // in save order; the embedded stream goes after the children
    {TagAttributes, Attributes, 0x1, "Attribute", false},
    {TagMethods, Methods, 0x2, "Method", false},
    {TagEvents, Events, 0x8, "Event", false},
    {TagComponents, Components, 0x20, "CompDesc", true},
    {TagLinks, Links, 0x80, "CompDesc", true},
    {TagRelations, Relations, 0x100, "CompDesc", true},
};
uint32_t MemberFlags(const Section& section, uint32_t flags) {
    return section.nested ? flags : AllFlags;
}

// Nested descriptions (children, and descriptions inside parameter types) load
// recursively; a stream nested deeper than this is refused rather than overflowing the stack.
constexpr int MaximumLoadDepth = 64;
thread_local int loadDepth = 0;
struct DepthGuard {
    DepthGuard() { ++loadDepth; }
    ~DepthGuard() { --loadDepth; }
    bool TooDeep() const { return loadDepth > MaximumLoadDepth; }
};
}

// Every section that fails makes the save fail: a description written in part must
// not pass as saved.
KvStatus CompDescImpl::SaveSections(Stream* stream, uint32_t flags) {
    for (const Section& section : sections) {
        if (section.tag == TagLinks && (flags & StreamSectionFlag) && stream_) {
            if (stream->WriteUChar(TagStream) != KvOk || SaveEmbeddedStream(stream, stream_) != KvOk) return KvFail;
        }
        if ((flags & section.flag) &&
            members_[section.kind].SaveSection(stream, section.tag, MemberFlags(section, flags)) != KvOk)
            return KvFail;
    }
    return KvOk;
}

KvStatus CompDescImpl::Save(Stream* stream, uint32_t flags) {
    if (KvComponent::Save(stream, flags) != KvOk) return KvFail;
    uint32_t format = CurrentFormat();
    if (stream->WriteUChar(TagModuleText) != KvOk || moduleText_.Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(TagClassText) != KvOk || classText_.Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(TagFormatWord) != KvOk || stream->WriteULong(format) != KvOk) return KvFail;
    if (SaveSections(stream, flags) != KvOk) return KvFail;
    if (stream->WriteUChar(TagEnd) != KvOk || comment_.Save(stream) != KvOk) return KvFail;
    formatWord_ = format;
    return KvOk;
}

// A section replaces the members of its kind; they are kept only when the load flags
// select the section, and read and dropped otherwise.
KvStatus CompDescImpl::LoadSection(Stream* stream, MemberKind kind, uint32_t flags) {
    const Section* section = nullptr;
    for (const Section& candidate : sections)
        if (candidate.kind == kind) section = &candidate;
    members_[kind].Reset();
    int16_t count = 0;
    if (ReadMemberCount(stream, &count) != KvOk) return KvFail;
    // A project's group of thousands of members fills its list in one growth, not one per step.
    if ((flags & section->flag) && count > 0) members_[kind].Reserve(count);
    return LoadCountedMembers(stream, GetFactory(), section->className, MemberFlags(*section, flags), count,
                              [&](KvComponent* member) {
                                  if (flags & section->flag) Adopt(kind, member, false, 0);   // a clashing name drops it
                                  return KvOk;
                              });
}

KvStatus CompDescImpl::LoadTag(Stream* stream, uint8_t tag, uint32_t flags) {
    switch (tag) {
    case TagFormatWord: return stream->ReadULong(&formatWord_);
    case TagModuleText: return moduleText_.Load(stream);
    case TagClassText: return classText_.Load(stream);
    case TagStream: return LoadEmbeddedStream(stream, &stream_, GetFactory());
    default: break;
    }
    for (const Section& section : sections)
        if (section.tag == tag) return LoadSection(stream, section.kind, flags);
    return KvOk;   // unknown bytes between sections are skipped one at a time
}

// A stream that ends before the closing tag is truncated, not complete: -1.
KvStatus CompDescImpl::Load(Stream* stream, uint32_t flags) {
    DepthGuard depth;
    if (depth.TooDeep()) return KvFail;
    KvStatus status = KvComponent::Load(stream, flags);
    if (status != KvOk) return status;
    formatWord_ = UntaggedFormatWord;
    for (;;) {
        uint8_t tag = 0;
        if (stream->ReadUChar(&tag) != KvOk) return KvFail;
        if (tag == TagEnd) return comment_.Load(stream);
        if (LoadTag(stream, tag, flags) != KvOk) return KvFail;
    }
}

KvStatus CompDescImpl::CopyInto(CompDesc* copy) {
    copy->SetModuleText(moduleText_);
    copy->SetClassText(classText_);
    static_cast<CompDescImpl*>(copy)->formatWord_ = formatWord_;
    if (stream_) {
        Stream* copied = nullptr;
        if (copy->GetStream(&copied) != KvOk) return KvFail;
        KvStatus status = CopyEmbeddedStream(stream_, copied);
        copied->Release();
        if (status != KvOk) return KvFail;
    }
    constexpr MemberKind cloneOrder[] = {Attributes, Methods, Events, Links, Relations, Components};
    for (MemberKind kind : cloneOrder) {
        for (int16_t i = 0; i < members_[kind].Count(); ++i) {
            KvComponent* member = nullptr;
            KvComponent* cloned = nullptr;
            KvStatus status = members_[kind].Get(i, &member);
            if (status == KvOk) status = member->Clone(&cloned);
            if (status == KvOk) status = static_cast<CompDescImpl*>(copy)->Adopt(kind, cloned, false, 0);
            if (member) member->Release();
            if (cloned) cloned->Release();
            if (status != KvOk) return KvFail;
        }
    }
    return copy->SetComment(comment_.Text(), comment_.GetId());
}

KvStatus CompDescImpl::Clone(KvComponent** out) {
    KvComponent* copy = nullptr;
    KvStatus status = KvComponent::Clone(&copy);
    if (status == KvOk) status = CopyInto(static_cast<CompDesc*>(copy));
    if (status == KvOk) copy->SetFlag(FlagModified, 1);
    if (status != KvOk && copy) { copy->Release(); copy = nullptr; }
    *out = copy;
    return status == KvOk ? KvOk : KvFail;
}
}
