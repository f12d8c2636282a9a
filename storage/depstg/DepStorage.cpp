#include "DepStorage.h"
#include <vector>
#include "DepStorageSections.h"
#include "ProjectTree.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"

using namespace depstg;

DepStorage::~DepStorage() { reader_.Close(); }

KvStatus DepStorage::GetFileName(char** out) {
    if (!out) return KvFail;
    *out = name_.GetBuffer();
    return KvOk;
}

KvStatus DepStorage::Load(const char* path, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (!path || reader_.OpenFile(path) != KvOk) return KvFail;
    sourceImage_.Reserve(0);
    KvObject::SetName(path, 0);
    return ReadProject(root);
}

KvStatus DepStorage::LoadFromSource(ProjectStorageSource* source, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (!source || source->kind != ProjectStorageSource::KindStream || !source->object) return KvFail;
    IStream* stream = nullptr;
    if (FAILED(source->object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream)
        return KvFail;
    KvStatus status = ReadSourceImage(stream);
    stream->Release();
    return status == KvOk ? ReadProject(root) : KvFail;
}

// The stream's bytes from its current position, as far as its size reaches, become the
// image the storage works from.
KvStatus DepStorage::ReadSourceImage(IStream* stream) {
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > kvd::MaxFileSize) return KvFail;
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG total = 0;
    while (total < bytes.size()) {
        ULONG moved = 0;
        HRESULT result = stream->Read(bytes.data() + total, static_cast<ULONG>(bytes.size() - total), &moved);
        if (FAILED(result)) return KvFail;
        if (moved == 0) break;
        total += moved;
    }
    reader_.Close();
    sourceImage_.SeekWrite(0, Stream::SeekStart, nullptr);
    if (sourceImage_.Write(bytes.data(), total, nullptr) != KvOk) return KvFail;
    return reader_.OpenImage(&sourceImage_);
}

// Builds the tree from the open image: the skeleton from "Contents", the root's own
// section, and every member marked as not loaded yet. A failure leaves nothing open.
KvStatus DepStorage::ReadProject(CompDesc** out) {
    CompDesc* root = nullptr;
    KvFactory* factory = GetFactory();
    KvStatus status = factory && factory->Create("CompDesc", &root) == KvOk && root ? KvOk : KvFail;
    if (status == KvOk) status = ReadContents(root);
    if (status == KvOk) {
        root_ = root;
        status = LoadComponent(root);
    }
    if (status == KvOk) {
        root->SetFlag(FlagNewDescription, 0);
        status = ForEachMember(root, [](KvComponent* member) { return member->SetFlag(FlagLoaded, 0); });
    }
    if (status == KvOk) {
        *out = root;
        return KvOk;
    }
    if (root) root->Release();
    root_ = nullptr;
    reader_.Close();
    return KvFail;
}

KvStatus DepStorage::ReadContents(CompDesc* root) {
    if (reader_.ReadSection(ContentsSection, plain_, packed_) != KvOk) return KvFail;
    if (root->Load(&plain_, ChildrenOnly) != KvOk) return KvFail;
    return root->SetFlag(FlagModified | FlagLoaded | FlagNewDescription, 0);
}

// A component read from its section is complete and unchanged: it is marked loaded, so
// it is not read again over edits made since, and not modified.
KvStatus DepStorage::LoadComponent(KvComponent* component) {
    if (!component || !reader_.IsOpen()) return KvFail;
    if (reader_.ReadSection(SectionNameOf(component), plain_, packed_) != KvOk) return KvFail;
    uint32_t flags = component == static_cast<KvComponent*>(root_) ? AllButChildren : Everything;
    if (component->Load(&plain_, flags) != KvOk) return KvFail;
    component->SetFlag(FlagModified, 0);
    return component->SetFlag(FlagLoaded, 1);
}
