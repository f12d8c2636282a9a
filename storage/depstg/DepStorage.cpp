#include "DepStorage.h"
#include <vector>
#include "DepStorageMessages.h"
#include "DepStorageSections.h"
#include "ProjectTree.h"
#include "kv/CompDesc.h"
#include "kv/ComponentOpenError.h"
#include "kv/KvFactory.h"
#include "kv/ModifiedMarks.h"

using namespace depstg;

namespace {
// What a project read from an OLE stream is called in messages.
constexpr const char* StreamOrigin = "(OLE stream)";
}

DepStorage::DepStorage() = default;
DepStorage::~DepStorage() = default;

KvStatus DepStorage::GetFileName(char** out) {
    if (!out) return KvFail;
    *out = name_.GetBuffer();
    return KvOk;
}

KvStatus DepStorage::Report(int16_t code, const char* text, uint32_t number) {
    if (GetFactory()) GetFactory()->ReportError(0, code, text ? text : "", number);
    return KvFail;
}

KvStatus DepStorage::ReportRead(kvd::Failure why, const char* origin, const char* section) {
    switch (why) {
    case kvd::Failure::NoSuchSection:
        if (GetFactory()) GetFactory()->ReportError(0, MessageNoSuchSection, origin, section ? section : "");
        return KvFail;
    case kvd::Failure::SectionTooLarge: return Report(MessageSectionTooLarge, origin, kvd::MaxSectionSize);
    case kvd::Failure::ProjectTooLarge:
        return Report(MessageProjectTooLarge, origin, static_cast<uint32_t>(kvd::MaxProjectSize));
    case kvd::Failure::Unreadable: return Report(MessageUnreadable, origin);
    default: return Report(MessageDamaged, origin);
    }
}

KvStatus DepStorage::Load(const char* path, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (!path) return KvFail;
    auto source = std::make_unique<Source>();
    if (source->reader.OpenFile(path) != KvOk) return ReportRead(source->reader.LastFailure(), path);
    if (ReadProject(std::move(source), path, root) != KvOk) return KvFail;
    KvObject::SetName(path, 0);
    return KvOk;
}

KvStatus DepStorage::LoadFromSource(ProjectStorageSource* source, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (!source || source->kind != ProjectStorageSource::KindStream || !source->object) return KvFail;
    IStream* stream = nullptr;
    if (FAILED(source->object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream)
        return KvFail;
    auto image = std::make_unique<Source>();
    KvStatus status = ReadSourceImage(stream, image->image);
    stream->Release();
    if (status != KvOk) return Report(MessageUnreadable, StreamOrigin);
    if (image->reader.OpenImage(&image->image) != KvOk) return ReportRead(image->reader.LastFailure(), StreamOrigin);
    return ReadProject(std::move(image), StreamOrigin, root);
}

// The stream's bytes from its current position, as far as its size reaches, straight
// into the image the storage works from.
KvStatus DepStorage::ReadSourceImage(IStream* stream, StorageStream& image) {
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > kvd::MaxFileSize) return KvFail;
    auto size = static_cast<ULONG>(stat.cbSize.QuadPart);
    uint8_t* bytes = image.ResetForFill(size);
    if (!bytes) return KvFail;
    ULONG total = 0;
    while (total < size) {
        ULONG moved = 0;
        HRESULT result = stream->Read(bytes + total, size - total, &moved);
        if (FAILED(result)) return KvFail;
        if (moved == 0) break;
        total += moved;
    }
    return image.SeekWrite(static_cast<int32_t>(total), Stream::SeekStart, nullptr);
}

KvStatus DepStorage::ReadSection(KvdReader& reader, const char* section, const char* origin) {
    KvStatus status = reader.ReadSection(section, plain_, packed_);
    return status == KvOk ? KvOk : ReportRead(reader.LastFailure(), origin, section);
}

// Builds the tree from the source: the skeleton from "Contents", the root's own section,
// and every member marked as not loaded yet. Only a complete tree makes the source the
// storage's own; a failure leaves the storage reading what it read before.
KvStatus DepStorage::ReadProject(std::unique_ptr<Source> source, const char* origin, CompDesc** out) {
    CompDesc* root = nullptr;
    KvFactory* factory = GetFactory();
    KvStatus status = factory && factory->Create("CompDesc", &root) == KvOk && root ? KvOk : KvFail;
    if (status == KvOk) status = ReadSection(source->reader, ContentsSection, origin);
    if (status == KvOk && root->Load(&plain_, ChildrenOnly) != KvOk) status = ReportRead(kvd::Failure::Damaged, origin);
    if (status == KvOk) status = root->SetFlag(FlagModified | FlagLoaded | FlagNewDescription, 0);
    if (status == KvOk) status = ReadSection(source->reader, SectionNameOf(root), origin);
    if (status == KvOk && root->Load(&plain_, AllButChildren) != KvOk) status = ReportRead(kvd::Failure::Damaged, origin);
    plain_.ResetForFill(0);
    if (status == KvOk) {
        // The skeleton's groups and members were adopted as it was read, which marks them
        // modified: nothing of what was just read is changed.
        root->SetFlag(FlagModified, 0);
        root->SetFlag(FlagLoaded, 1);
        root->SetFlag(FlagNewDescription, 0);
        status = ForEachGroup(root, [](CompDesc* group) { return group->SetFlag(FlagModified, 0); });
        if (status == KvOk)
            status = ForEachMember(root, [](KvComponent* member) { return member->SetFlag(FlagModified | FlagLoaded, 0); });
    }
    // An image (a container's copy of a project) is the only copy there is and lies in
    // memory whole: every member is read now, so damage anywhere in it fails the open
    // instead of a later save.
    if (status == KvOk && source->reader.IsImage())
        status = ForEachMember(root, [&](KvComponent* member) {
            const std::string filedName = SectionNameOf(member);
            if (ReadMember(source->reader, member, origin) == KvOk) return KvOk;
            // The error names the member that cannot be read, by the name it is filed under.
            ReportCannotOpen(GetFactory(), filedName.c_str());
            return KvFail;
        });
    if (status != KvOk) {
        if (root) root->Release();
        return KvFail;
    }
    source_ = std::move(source);
    root_ = root;
    *out = root;
    return KvOk;
}

// A component read from its section is complete and unchanged: it is marked loaded, so
// it is not read again over edits made since, and not modified. The section's bytes
// are let go once the component holds what it needs of them.
KvStatus DepStorage::LoadComponent(KvComponent* component) {
    if (!component || !source_) return KvFail;
    const char* origin = source_->reader.IsImage() ? StreamOrigin : name_.GetBuffer();
    return ReadMember(source_->reader, component, origin);
}

KvStatus DepStorage::ReadMember(KvdReader& reader, KvComponent* component, const char* origin) {
    if (ReadSection(reader, SectionNameOf(component), origin) != KvOk) return KvFail;
    uint32_t flags = component == static_cast<KvComponent*>(root_) ? AllButChildren : Everything;
    // Reading adopts the component's children, which marks it and its owners modified:
    // the owners keep the marks they had.
    ModifiedMarks marks(component->Owner());
    KvStatus status = component->Load(&plain_, flags);
    plain_.ResetForFill(0);
    marks.Restore();
    if (status != KvOk) return ReportRead(kvd::Failure::Damaged, origin);
    component->SetFlag(FlagModified, 0);
    return component->SetFlag(FlagLoaded, 1);
}
