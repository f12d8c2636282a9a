#include <vector>
#include "DepStorage.h"
#include "DepStorageMessages.h"
#include "DepStorageSections.h"
#include "ProjectTree.h"
#include "kv/CompDesc.h"

using namespace depstg;

namespace {
constexpr const char* StreamTarget = "(OLE stream)";

// A whole file's bytes; false when it cannot be read completely.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    DWORD moved = 0;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= static_cast<LONGLONG>(kvd::MaxFileSize);
    if (ok) bytes.resize(static_cast<size_t>(size.QuadPart));
    ok = ok && ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr) && moved == bytes.size();
    CloseHandle(file);
    return ok;
}
}

// A member that still lies unread in the open file would be saved with only what
// "Contents" gave it, so every one is read before anything is written; one that cannot
// be read fails the save.
KvStatus DepStorage::LoadUnloadedMembers(CompDesc* root) {
    return ForEachMember(root, [this](KvComponent* member) {
        int16_t loaded = 0;
        member->TestFlag(FlagLoaded, &loaded);
        return loaded ? KvOk : LoadComponent(member);
    });
}

// Two sections of one name would share one directory entry and lose the earlier one's
// data, so a repeated name fails the save, naming the component.
KvStatus DepStorage::WriteSection(KvdWriter& writer, const char* section, KvComponent* component, uint32_t flags,
                                  const char* target) {
    if (writer.Sections().Find(section)) return Report(MessageNamesAlike, section);
    plain_.SeekWrite(0, Stream::SeekStart, nullptr);
    packed_.SeekWrite(0, Stream::SeekStart, nullptr);
    KvStatus status = component->Save(&plain_, flags);
    if (status == KvOk) status = writer.WriteSection(section, plain_, packed_);
    if (status == KvOk) return KvOk;
    switch (writer.LastFailure()) {
    case kvd::Failure::SectionTooLarge: return Report(MessageSaveSectionTooLarge, target, kvd::MaxSectionSize);
    case kvd::Failure::ProjectTooLarge:
        return Report(MessageSaveProjectTooLarge, target, static_cast<uint32_t>(kvd::MaxProjectSize));
    default: return Report(MessageCannotSave, target);
    }
}

// The two buffers serve every section of the save (each section empties them and keeps
// their memory) and are let go at its end.
KvStatus DepStorage::WriteProject(KvdWriter& writer, CompDesc* root, const char* target) {
    uint32_t members = 0;
    ForEachMember(root, [&members](KvComponent*) { ++members; return KvOk; });
    writer.ExpectSections(members + 2);
    KvStatus status = WriteSection(writer, ContentsSection, root, ChildrenOnly, target);
    if (status == KvOk) status = WriteSection(writer, SectionNameOf(root), root, AllButChildren, target);
    if (status == KvOk)
        status = ForEachMember(root, [&](KvComponent* member) {
            return WriteSection(writer, SectionNameOf(member), member, Everything, target);
        });
    plain_.ResetForFill(0);
    packed_.ResetForFill(0);
    return status;
}

// The reader lets go of its file while the new one takes its place (a file still open
// cannot be replaced), then reads from whichever file is now the project's.
KvStatus DepStorage::Commit(KvdWriter& writer, const char* path) {
    bool readingFile = source_ && !source_->reader.IsImage();
    KvString previous = name_;
    if (readingFile) source_->reader.Close();
    if (writer.Commit() != KvOk) {
        if (readingFile) source_->reader.OpenFile(previous);
        return Report(MessageCannotSave, path);
    }
    KvObject::SetName(path, 0);
    auto written = std::make_unique<Source>();
    if (written->reader.OpenFile(path) == KvOk) source_ = std::move(written);
    else source_.reset();
    return KvOk;
}

KvStatus DepStorage::SaveAs(const char* path, CompDesc* root) {
    if (!path || !root) return KvFail;
    if (LoadUnloadedMembers(root) != KvOk) return KvFail;
    KvdWriter writer;
    if (writer.Begin(path) != KvOk) return Report(MessageCannotSave, path);
    if (WriteProject(writer, root, path) != KvOk) return KvFail;
    if (Commit(writer, path) != KvOk) return KvFail;
    root_ = root;
    return KvOk;
}

KvStatus DepStorage::SaveToSource(ProjectStorageSource* source, CompDesc* root) {
    if (!source || !root || source->kind != ProjectStorageSource::KindStream || !source->object) return KvFail;
    IStream* stream = nullptr;
    if (FAILED(source->object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream)
        return KvFail;
    KvStatus status = LoadUnloadedMembers(root) == KvOk ? WriteImage(stream, root) : KvFail;
    stream->Release();
    if (status == KvOk) root_ = root;
    return status;
}

// The image is built in a temporary file (the writer's own way) and copied to the
// stream at its current position; LoadFromSource reads it back from there.
KvStatus DepStorage::WriteImage(IStream* stream, CompDesc* root) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, "kvi", 0, path)) return KvFail;
    KvdWriter writer;
    std::vector<uint8_t> image;
    bool built = writer.Begin(path) == KvOk && WriteProject(writer, root, StreamTarget) == KvOk &&
                 writer.Commit() == KvOk && ReadWholeFile(path, image);
    DeleteFileA(path);
    ULONG moved = 0;
    if (!built || FAILED(stream->Write(image.data(), static_cast<ULONG>(image.size()), &moved))) return KvFail;
    return moved == image.size() ? KvOk : KvFail;
}
