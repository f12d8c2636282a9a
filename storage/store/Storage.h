// Storage: reads and writes .kvp project files, OLE compound files with one storage per
// component description. Opening reads the tree and the root's own elements; the
// elements of every other component are read on first use (LoadComponent). Saving
// copies unchanged components from the file they came from and writes the rest; the
// result goes to a new compound file beside the target, which replaces the target only
// once it is complete.
#pragma once
#include <objbase.h>
#include <string>
#include <vector>
#include "OrderingRecord.h"
#include "StoragePath.h"
#include "StorageStream.h"
#include "kv/CompDesc.h"
#include "kv/ProjectStorage.h"

class Storage : public ProjectStorage {
public:
    Storage() = default;
    ~Storage() override;

    KvStatus LoadFromSource(ProjectStorageSource* source, CompDesc** root) override;  // 10
    KvStatus Load(const char* path, CompDesc** root) override;                        // 11
    KvStatus SaveToSource(ProjectStorageSource* source, CompDesc* root) override;     // 12
    KvStatus SaveAs(const char* path, CompDesc* root) override;                        // 13
    KvStatus LoadComponent(KvComponent* component) override;                           // 14
    KvStatus GetFileName(char** out) override;                                         // 15

private:
    // Where each written component's storage now lies; applied only once the save is
    // complete, so a failed save leaves every recorded path pointing into the old file.
    struct PathUpdate {
        CompDesc* component;   // one reference
        std::string path;
    };
    struct SaveState {
        std::vector<PathUpdate> updates;
        ~SaveState();
        void Record(CompDesc* component, const std::string& path);
    };

    // Opening.
    KvStatus OpenFile(const char* path);
    HRESULT ExpandToTemporaryFile(const char* path);
    void DropTemporaryFile();
    void HoldRoot(IStorage* storage);
    KvStatus ReadTree(bool fromSource, CompDesc** out);
    KvStatus ReadSourceContents(CompDesc** out);
    KvStatus ReadFromStream(IStream* stream, CompDesc** out);

    // Reading components (StorageRead.cpp).
    KvStatus NewDescription(IStorage* storage, CompDesc** out);
    KvStatus LoadChildren(CompDesc* component, IStorage* storage, const std::string& path, bool fromSource, int depth);
    KvStatus LoadRelations(CompDesc* component, IStorage* storage, const std::string& path,
                           const kvp::OrderingRecord& record, bool fromSource, int depth);
    KvStatus LoadElements(CompDesc* component, IStorage* storage, bool descendants, int depth);
    KvStatus LoadOwnElements(CompDesc* component, IStorage* storage, const kvp::OrderingRecord& record);
    KvStatus LoadElementStream(CompDesc* component, IStorage* storage, int kind, int16_t count);
    KvStatus LoadOlderElements(CompDesc* component, IStorage* storage, int kind, const std::vector<std::string>& names);
    KvStatus AddElement(CompDesc* component, int kind, Stream* bytes);
    KvStatus ReadOrderingOf(IStorage* storage, kvp::OrderingRecord& record);
    KvStatus LoadAllUnloaded(CompDesc* component, int depth);

    // Writing components (StorageWrite.cpp).
    KvStatus WriteComponent(CompDesc* component, IStorage* target, const std::string& path, SaveState& state, int depth);
    KvStatus WriteEverything(CompDesc* component, IStorage* target, const std::string& path, SaveState& state, int depth);
    KvStatus WriteMembers(CompDesc* component, IStorage* target, const std::string& path, bool relations,
                          kvp::OrderingRecord& record, SaveState& state, int depth);
    KvStatus WriteElements(CompDesc* component, IStorage* target, kvp::OrderingRecord& record);
    KvStatus CopyOldStorage(CompDesc* component, IStorage* target, const std::string& path, SaveState& state);
    void RecordMovedDescendants(CompDesc* component, const std::string& oldPrefix, const std::string& newPrefix,
                                SaveState& state, int depth);
    bool HasOldStorage(CompDesc* component);
    HRESULT OpenOldStorage(CompDesc* component, kvp::StorageChain& out);
    KvStatus LoadFromOldStorage(CompDesc* component);
    KvStatus WriteNewFile(const std::string& target, CompDesc* root, std::string& written, SaveState& state);
    KvStatus ReplaceTarget(const std::string& written, const std::string& target);
    void ApplyPaths(SaveState& state, bool clearMarks);

    KvStatus Report(HRESULT result, const char* what);

    IStorage* root_ = nullptr;        // the open file or the storage handed in
    CompDesc* rootDesc_ = nullptr;    // the root of the last load or save; not owned
    StorageStream work_;              // every stream passes through it
    int16_t incremental_ = 0;         // 1 while saving against an open file
    std::string temporaryFile_;       // an expanded copy of an LZ-compressed project
    std::string openFile_;            // the file root_ was opened from; empty for a storage handed in
};
