// Storage (KVSTORE) driven through the shared storage interface, with KVCORE's
// descriptions and the demonstration project of the DepStorage tests; helpers that
// look into a compound file directly through OLE.
#pragma once
#include <objbase.h>
#include "DepStorageFixture.h"
#include "kv/Project.h"

struct KvpTest : DepStorageTest {
    ComponentLibrary store{"KVSTORE.dll"};

    void SetUp() override {
        DepStorageTest::SetUp();
        ASSERT_NE(core.Serve(cache, "Project"), nullptr);
        ASSERT_NE(store.Serve(cache, "Storage"), nullptr);
    }

    ProjectStorage* NewKvpStorage() { return Make<ProjectStorage>("Storage"); }
    KvStatus SaveKvp(const std::string& path, CompDesc* root) {
        KvObject* object = nullptr;
        if (cache.CreateComponent("Storage", &object) != KvOk || !object) return KvFail;
        KvStatus status = static_cast<ProjectStorage*>(object)->SaveAs(path.c_str(), root);
        object->Release();
        return status;
    }
    // Opens a file as the environment does: the tree under a Project that holds the
    // storage, so that relations and members are read on demand through it.
    CompDesc* OpenKvp(const std::string& path, ProjectStorage** storageOut = nullptr) {
        ProjectStorage* storage = NewKvpStorage();
        CompDesc* root = nullptr;
        if (storage->Load(path.c_str(), &root) != KvOk || !root) return nullptr;
        Own(root);
        auto* project = Make<Project>("Project");
        project->SetDescriptionAndStorage(root, storage);
        if (storageOut) *storageOut = storage;
        return root;
    }
    // Every member of the tree read in full.
    void LoadAll(ProjectStorage* storage, CompDesc* root) {
        for (const char* name : {"Form1", "Form2"}) ASSERT_EQ(storage->LoadComponent(Member(root, "Forms", name)), KvOk);
        ASSERT_EQ(storage->LoadComponent(Member(root, "Modules", "Module1")), KvOk);
    }
    // The whole tree as one description save, once every description in it carries the
    // marks of one just read (loaded, not modified, not new); relations are read first.
    Bytes Whole(CompDesc* root);
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
    // The names of a storage's elements inside the file at `path` ("" for the root).
    static std::vector<std::string> ElementNames(const std::string& path, const std::vector<std::string>& storages);
    static Bytes StreamBytes(const std::string& path, const std::vector<std::string>& storages, const char* stream);
};
