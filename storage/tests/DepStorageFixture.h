// KVCORE's description classes and KVDEPSTG's DepStorage, both loaded as a host loads
// them and served through a stand-in environment; a scratch folder per test; and a
// small project of several components to save and load.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/Attribute.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/CompDesc.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectStorage.h"
#include "kv/Stream.h"

using Bytes = std::vector<uint8_t>;

// One component library, loaded by file name, its factories handed to the environment.
class ComponentLibrary {
public:
    explicit ComponentLibrary(const char* file) : module_(LoadLibraryA(file)) {
        entry_ = module_ ? reinterpret_cast<Entry>(GetProcAddress(module_, "GetDllFactory")) : nullptr;
    }
    ~ComponentLibrary() { if (module_) FreeLibrary(module_); }
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    // The environment comes first: Initialize makes the factory's message Resource through it.
    KvFactory* Serve(FakeCache& cache, const char* className) {
        KvFactory* factory = entry_ ? entry_(className) : nullptr;
        if (!factory) return nullptr;
        factory->SetService(ServiceCache, &cache);
        if (factory->Initialize() != KvOk) return nullptr;
        std::string key(className);
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        cache.factories[key] = factory;
        return factory;
    }

private:
    using Entry = KvFactory* (*)(const char*);
    HMODULE module_;
    Entry entry_ = nullptr;
};

struct DepStorageTest : ::testing::Test {
    FakeCache cache;
    ComponentLibrary resources{"KVRES.dll"};
    ComponentLibrary core{"KVCORE.dll"};
    ComponentLibrary depstg{"KVDEPSTG.dll"};
    std::vector<KvObject*> owned;
    std::string folder;
    KvObject* errors = nullptr;   // the thread's error list, as the environment shares it

    void SetUp() override {
        cache.AddRef();
        ASSERT_NE(resources.Serve(cache, "Resource"), nullptr);
        for (const char* name : {"CompDesc", "Attribute", "Method", "Event", "Parameter", "Collection", "Stream",
                                 "String", "Error"})
            ASSERT_NE(core.Serve(cache, name), nullptr) << name;
        ASSERT_EQ(cache.CreateComponent("Error", &errors), KvOk);
        cache.shared[ServiceErrorInfo] = errors;
        ASSERT_NE(depstg.Serve(cache, "DepStorage"), nullptr);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "depstg" + std::to_string(GetCurrentProcessId()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
        if (errors) errors->Release();
        cache.shared.erase(ServiceErrorInfo);
        for (const auto& name : FolderFiles()) DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // The error entries as "code: message", oldest first; empties the list.
    std::vector<std::string> TakeErrors();
    // The last of them, or "" when there is none.
    std::string TakeLastError();

    // A new object of a class, released by the fixture (after everything made later).
    template <class T> T* Make(const char* className, const char* name = nullptr) {
        KvObject* object = nullptr;
        if (cache.CreateComponent(className, &object) != KvOk || !object) return nullptr;
        owned.push_back(object);
        if (name) object->SetName(name, 0);
        return static_cast<T*>(object);
    }
    ProjectStorage* NewStorage() { return Make<ProjectStorage>("DepStorage"); }
    // Saves through a storage of its own that is gone afterwards (and so holds no file).
    KvStatus SaveProject(const std::string& path, CompDesc* root) {
        KvObject* object = nullptr;
        if (cache.CreateComponent("DepStorage", &object) != KvOk || !object) return KvFail;
        KvStatus status = static_cast<ProjectStorage*>(object)->SaveAs(path.c_str(), root);
        object->Release();
        return status;
    }
    // Takes over an object handed out with one reference.
    template <class T> T* Own(T* object) {
        if (object) owned.push_back(object);
        return object;
    }

    std::string PathOf(const char* file) const { return folder + file; }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
        return names;
    }
    // Opens the bytes as a .kvd image through an OLE stream on memory (LoadFromSource).
    static KvStatus OpenImage(ProjectStorage* storage, const Bytes& bytes, CompDesc** root);
    static Bytes ReadFileBytes(const std::string& path);
    static void WriteFileBytes(const std::string& path, const Bytes& bytes);

    // The project: root "Demo" with groups "Forms" (Form1, Form2) and "Modules" (Module1).
    // Form1 has attributes, a method with parameters, an event, controls, an embedded
    // stream, a relation to Module1 and a link; Module1 has module text and a comment.
    CompDesc* BuildProject(uint32_t embeddedBytes = 5000);
    CompDesc* Group(CompDesc* root, const char* name);
    CompDesc* Member(CompDesc* root, const char* group, const char* name);

    // The whole tree as one description save (everything), once root, groups and members
    // carry the flags that a file just read gives them (loaded, not modified, not new).
    Bytes Canonical(CompDesc* root);
    Bytes SaveAll(KvComponent* component);
    static bool IsLoaded(KvComponent* component);
    static int16_t CountOf(CompDesc* description, KvStatus (CompDesc::*count)(int16_t*));
};
