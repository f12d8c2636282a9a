// Places a copy of the loader (and any libraries a test names) in a fresh temporary
// folder and loads it from there, as a host would, so kv.ini is looked for beside it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <string>
#include <vector>
#include "kv/KvFactory.h"
#include "kv/Loader.h"

class LoaderFolder {
public:
    explicit LoaderFolder(const std::vector<std::string>& libraries = {}) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // A folder a process of the same id left behind (process ids are reused) is never
        // taken over: its kv.ini and libraries would not be this test's.
        const std::string base = std::string(temp) + "elvane-loader-" + std::to_string(GetCurrentProcessId()) + "-";
        do folder_ = base + std::to_string(counter_++);
        while (!CreateDirectoryA(folder_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
        Copy("KVLOADER.dll");
        for (const auto& library : libraries) Copy(library);
    }
    ~LoaderFolder() {
        if (module_) FreeLibrary(module_);
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((folder_ + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string file = folder_ + "\\" + data.cFileName;
                SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file.c_str());
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        RemoveDirectoryA(folder_.c_str());
    }

    void Copy(const std::string& library) {
        ASSERT_TRUE(CopyFileA(library.c_str(), Path(library).c_str(), FALSE)) << library;
    }
    std::string Path(const std::string& file) const { return folder_ + "\\" + file; }
    const std::string& Folder() const { return folder_; }

    void WriteIni(const std::string& text) {
        std::ofstream(Path("kv.ini"), std::ios::binary) << text;
    }
    std::string ReadIni() const {
        std::ifstream in(Path("kv.ini"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The loader library's factory (loaded on first use) and a new Loader from it.
    KvFactory* Factory() {
        if (!module_) module_ = LoadLibraryA(Path("KVLOADER.dll").c_str());
        return FactoryOf(module_);
    }
    Loader* NewLoader() { return NewLoaderOf(Factory()); }
    // The same for a loader library loaded elsewhere (a child process's, from a folder
    // its parent made).
    static KvFactory* FactoryOf(HMODULE module) {
        auto entry = module ? reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(module, "GetDllFactory")) : nullptr;
        return entry ? entry(nullptr) : nullptr;
    }
    static Loader* NewLoaderOf(KvFactory* factory) {
        KvObject* object = nullptr;
        if (!factory || factory->CreateInstance(nullptr, &object) != 0) return nullptr;
        return static_cast<Loader*>(object);
    }
    // How many files of the folder match a pattern ("kv.ini*": kv.ini and any temporary
    // file a rewrite of it left).
    int CountFiles(const std::string& pattern) const {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(Path(pattern).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return 0;
        int count = 0;
        do ++count; while (FindNextFileA(find, &found));
        FindClose(find);
        return count;
    }
    bool IsLoaded(const std::string& library) const { return GetModuleHandleA(Path(library).c_str()) != nullptr; }

private:
    static inline int counter_ = 0;
    std::string folder_;
    HMODULE module_ = nullptr;
};
