// DepStorage: reads and writes .kvd project files. Opening a project reads the tree's
// skeleton ("Contents") and the root's own section; each member is read from the file
// on first use (LoadComponent), and at once from an image read out of an OLE stream. Saving writes every section anew through a temporary
// file, so a failed save never damages the file in place. An open that fails leaves the
// project opened before it (and its file or image) as it was.
#pragma once
#include <memory>
#include "KvdReader.h"
#include "KvdWriter.h"
#include "StorageStream.h"
#include "kv/ProjectStorage.h"

class DepStorage : public ProjectStorage {
public:
    DepStorage();
    ~DepStorage() override;

    KvStatus LoadFromSource(ProjectStorageSource* source, CompDesc** root) override;  // 10
    KvStatus Load(const char* path, CompDesc** root) override;                        // 11
    KvStatus SaveToSource(ProjectStorageSource* source, CompDesc* root) override;     // 12
    KvStatus SaveAs(const char* path, CompDesc* root) override;                        // 13
    KvStatus LoadComponent(KvComponent* component) override;                           // 14
    KvStatus GetFileName(char** out) override;                                         // 15

private:
    // Where sections are read from: an open file, or a whole .kvd image read from an
    // OLE stream (which the reader then works on).
    struct Source {
        KvdReader reader;
        StorageStream image;
    };

    // Building the tree from a freshly opened source, which becomes the storage's own
    // only when the whole tree was read.
    KvStatus ReadProject(std::unique_ptr<Source> source, const char* origin, CompDesc** out);
    KvStatus ReadSection(KvdReader& reader, const char* section, const char* origin);
    // One member (or the root's own data) from its section, marked loaded and unchanged.
    KvStatus ReadMember(KvdReader& reader, KvComponent* component, const char* origin);
    KvStatus ReadSourceImage(IStream* stream, StorageStream& image);

    // Writing: everything a save needs in memory first, then the sections.
    KvStatus LoadUnloadedMembers(CompDesc* root);
    KvStatus WriteProject(KvdWriter& writer, CompDesc* root, const char* target);
    KvStatus WriteSection(KvdWriter& writer, const char* section, KvComponent* component, uint32_t flags,
                          const char* target);
    KvStatus WriteImage(IStream* stream, CompDesc* root);
    KvStatus Commit(KvdWriter& writer, const char* path);

    // Reports why reading or writing failed through the factory, naming the file.
    KvStatus ReportRead(kvd::Failure why, const char* origin, const char* section = nullptr);
    KvStatus Report(int16_t code, const char* text, uint32_t number = 0);

    std::unique_ptr<Source> source_;
    StorageStream plain_;        // a section's uncompressed bytes
    StorageStream packed_;       // a section's stored bytes
    CompDesc* root_ = nullptr;   // the root of the last load or save; not owned
};
