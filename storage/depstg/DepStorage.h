// DepStorage: reads and writes .kvd project files. Opening a project reads the tree's
// skeleton ("Contents") and the root's own section; each member is read from the file
// on first use (LoadComponent). Saving writes every section anew through a temporary
// file, so a failed save never damages the file in place.
#pragma once
#include "KvdReader.h"
#include "KvdWriter.h"
#include "StorageStream.h"
#include "kv/ProjectStorage.h"

class DepStorage : public ProjectStorage {
public:
    DepStorage() = default;
    ~DepStorage() override;

    KvStatus LoadFromSource(ProjectStorageSource* source, CompDesc** root) override;  // 10
    KvStatus Load(const char* path, CompDesc** root) override;                        // 11
    KvStatus SaveToSource(ProjectStorageSource* source, CompDesc* root) override;     // 12
    KvStatus SaveAs(const char* path, CompDesc* root) override;                        // 13
    KvStatus LoadComponent(KvComponent* component) override;                           // 14
    KvStatus GetFileName(char** out) override;                                         // 15

private:
    // Building the tree from the open reader (file or image).
    KvStatus ReadProject(CompDesc** out);
    KvStatus ReadContents(CompDesc* root);
    KvStatus ReadSourceImage(IStream* stream);

    // Writing: everything a save needs in memory first, then the sections.
    KvStatus LoadUnloadedMembers(CompDesc* root);
    KvStatus WriteProject(KvdWriter& writer, CompDesc* root);
    KvStatus WriteSection(KvdWriter& writer, const char* section, KvComponent* component, uint32_t flags);
    KvStatus WriteImage(IStream* stream, CompDesc* root);
    KvStatus Commit(KvdWriter& writer, const char* path);

    KvdReader reader_;
    StorageStream plain_;        // a section's uncompressed bytes
    StorageStream packed_;       // a section's stored bytes
    StorageStream sourceImage_;  // a whole .kvd image read from an OLE stream
    CompDesc* root_ = nullptr;   // the root of the last load or save; not owned
};
