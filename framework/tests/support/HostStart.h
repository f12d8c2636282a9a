// What a test does that stands for a host: start the environment through the loader of
// a folder, as a host program does, and make the sample project with the examples'
// generator into a folder of the test process's own.
#pragma once
#include <windows.h>
#include <string>
#include "ChildProcess.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

// The environment of a new Loader from folder\KVLOADER.dll, or null. The Loader and the
// library stay for the life of the process, as the environment's objects need them.
inline ProjectCache* StartHostEnvironment(const std::string& folder) {
    HMODULE library = LoadLibraryA((folder + "\\KVLOADER.dll").c_str());
    auto entry = library ? reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(library, "GetDllFactory"))
                         : nullptr;
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* loader = nullptr;
    KvComponent* cache = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &loader) != 0 || !loader) return nullptr;
    if (static_cast<Loader*>(loader)->Init(0, 0) != 0 || static_cast<Loader*>(loader)->GetProjectCache(&cache) != 0)
        return nullptr;
    return static_cast<ProjectCache*>(cache);
}

// The folder (named after `label` and the process) that make-addressbook.exe of
// `programs` wrote AddressBook.kvd and .kvp into, or "" with the generator's output in
// *failure when it failed.
inline std::string MakeSampleProject(const std::string& programs, const std::string& label, std::string* failure) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + label + "-" + std::to_string(GetCurrentProcessId());
    ProcessResult made = RunProcess("\"" + programs + "\\make-addressbook.exe\" \"" + folder + "\"");
    if (made.exitCode == 0) return folder;
    if (failure) *failure = made.output;
    return "";
}
