// The Loader component's private declaration, shared by its source files.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "IniSections.h"

class ProjectCache;

// One [builtins] row: a class name and the library that implements it.
struct LoaderClassEntry {
    std::string className;   // upper-cased
    std::string library;     // base name without extension, upper-cased
    KvFactory* factory = nullptr;
    HMODULE module = nullptr;
    int32_t references = 0;  // factory references handed out and not given back

    ~LoaderClassEntry() { if (module) FreeLibrary(module); }
};

class LoaderImpl : public Loader {
public:
    LoaderImpl();
    ~LoaderImpl() override;

    KvStatus Init(int16_t showSplash, int16_t warnIfReadOnly) override;
    KvStatus GetProjectCache(KvComponent** out) override;
    KvStatus GetClassFactory(const char* className, KvFactory** out) override;
    KvStatus ReleaseClassFactory(const char* className) override;
    KvStatus ReadProfileString(const char* section, const char* key, char* buffer, int16_t size) override;
    KvStatus WriteProfileString(const char* section, const char* key, const char* value) override;
    KvStatus GetSectionKeys(const char* section, Collection** out) override;
    KvStatus GetIniPath(const char** out) override;
    KvStatus DeleteProfileKey(const char* section, const char* key) override;
    KvStatus LoadClassLibrary(const char* className, HMODULE* out) override;
    KvStatus GetCurrentProcessId(int32_t* out) override;
    KvStatus GetCreatorProcessId(int32_t* out) override;
    KvStatus GetCurrentThreadId(int32_t* out) override;

    int16_t Drive() const { return drive_; }
    const std::string& Folder() const { return folder_; }

private:
    void LocateSelf();
    void RecreateIniWhenMissing();
    KvStatus ChangeIni(bool createWhenMissing, const std::function<void(std::vector<std::string>&)>& change);
    KvStatus ReadBuiltins();
    KvStatus CreateProjectCache();
    void WarnWhenReadOnly();
    LoaderClassEntry* Find(const char* className);
    HMODULE LoadLibraryFile(const std::string& library);
    void ReportLoadFailure(const char* className, const std::string& library);

    ProjectCache* cache_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<LoaderClassEntry>> classes_;
    std::string folder_;     // the loader's own folder, no trailing backslash
    std::string iniPath_;
    ini::SectionCache iniSections_;   // what reads of iniPath_ found, while it stays as it was
    std::wstring iniLockName_;   // the write lock every writer of iniPath_ takes
    int16_t drive_ = 0;
    int32_t creatorProcessId_;
};

// The loader library's resources and its one static factory.
namespace loader {
HMODULE Module();
std::string LoadText(UINT id);
KvFactory& Factory();
std::string Upper(const char* text);
}
