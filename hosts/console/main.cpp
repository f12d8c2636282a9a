// Console host: starts the environment the way every host does (KVLOADER by file name,
// its factory, the Loader and its Init), shows what it loaded, creates components by
// class name, and shuts down cleanly.
#include <windows.h>
#include <psapi.h>
#include <cstdio>
#include <string>
#include <vector>
#include "kv/Collection.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/Stream.h"
#include "ProgramFolder.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);

// The index is the service id, so the order is fixed: 0 is the environment, 7 the automation
// application, 18 the timer. A null entry (14) marks an id that PrintServices skips. The table
// needs an entry for every id up to ServiceTimer, because the loop there indexes it without
// another bound.
const char* const serviceNames[] = {
    "environment", "error information", "resource", "form manager", "loader", "project host",
    "host window", "automation application", "instance manager", "help", "common dialogs",
    "request queue", "marshaller", "socket", nullptr, "host services", "engine", "user manager", "timer"};

// The component libraries of this folder that the process holds right now.
std::vector<std::string> LoadedLibraries(const std::string& folder) {
    HMODULE modules[512];
    DWORD needed = 0;
    std::vector<std::string> names;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return names;
    // EnumProcessModules reports the bytes that all modules would need, which can be more than the
    // array holds; the second test keeps the index inside the 512 slots.
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
        char path[MAX_PATH * 4] = {0};
        GetModuleFileNameA(modules[i], path, sizeof path);
        std::string file(path);
        size_t slash = file.find_last_of('\\');
        // A module whose name could not be read leaves an empty path, has no backslash and is
        // skipped. Windows paths ignore case, hence _stricmp for the folder.
        if (slash == std::string::npos || _stricmp(file.substr(0, slash).c_str(), folder.c_str()) != 0) continue;
        std::string name = file.substr(slash + 1);
        // The last four characters are compared, so the host program itself stays out of the list;
        // the length test keeps that pointer inside the string.
        if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") != 0) names.push_back(name);
    }
    return names;
}

void PrintLibraries(const char* heading, const std::string& folder) {
    std::printf("%s:", heading);
    for (const std::string& name : LoadedLibraries(folder)) std::printf(" %s", name.c_str());
    std::printf("\n");
}

void PrintClassMap(Loader* loader) {
    Collection* keys = nullptr;
    if (loader->GetSectionKeys("builtins", &keys) != KvOk) { std::printf("[builtins]: unreadable\n"); return; }
    int16_t count = 0;
    keys->GetCount(&count);
    std::printf("[builtins] (%d classes):\n", count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* key = nullptr;
        // An entry that cannot be fetched is left out, so fewer lines may follow than the count in
        // the heading.
        if (keys->GetItem(i, &key) != KvOk) continue;
        char* name = nullptr;
        static_cast<KvStringBase*>(key)->GetText(&name);
        char library[100] = {0};
        loader->ReadProfileString("builtins", name, library, sizeof library);
        std::printf("  %-18s -> %s\n", name, library);
        // The key goes only after its text has served both the lookup and the output.
        key->Release();
    }
    keys->Release();
}

void PrintServices(ProjectCache* cache) {
    std::printf("Services present:");
    for (int32_t id = 0; id <= ServiceTimer; ++id) {
        KvObject* service = nullptr;
        // GetSharedObject hands over a reference on success, which the end of the loop body gives
        // back; absent services are passed over.
        if (!serviceNames[id] || cache->GetSharedObject(id, &service) != KvOk) continue;
        const char* className = "";
        // A service without a factory keeps the empty name and is printed as "no class".
        if (service->GetFactory()) service->GetFactory()->GetName(&className, 0);
        std::printf(" %d %s (%s);", id, serviceNames[id], *className ? className : "no class");
        service->Release();
    }
    std::printf("\n");
}

// Exercises the environment end to end: a Project is made, named and saved into a Stream whose
// bytes are dumped, then a String is built and read back. A class that cannot be created is passed
// over silently, so its missing output is the only sign.
void CreateSomeComponents(ProjectCache* cache) {
    KvObject* object = nullptr;
    if (cache->CreateComponent("Project", &object) == KvOk) {
        auto* project = static_cast<Project*>(object);
        project->SetName("Greeting", 0);
        project->NewComponent("Forms");
        project->SetLongName("A greeting project");
        const char* longName = "";
        project->GetLongName(&longName);
        CompDesc* root = nullptr;
        project->GetDescription(&root);
        KvObject* streamObject = nullptr;
        if (root && cache->CreateComponent("Stream", &streamObject) == KvOk) {
            auto* stream = static_cast<Stream*>(streamObject);
            root->Save(stream, static_cast<uint32_t>(-1));
            uint32_t length = 0;
            stream->GetLength(&length);
            std::printf("Created a Project \"%s\" (%s); its description saves as %lu bytes:\n", "Greeting", longName,
                        static_cast<unsigned long>(length));
            // Sixteen bytes go on a line, and the last byte ends its line too: with 20 bytes,
            // breaks follow i = 15 and i = 19.
            for (uint32_t i = 0; i < length; ++i)
                std::printf("%02X%s", stream->Data()[i], (i + 1) % 16 == 0 || i + 1 == length ? "\n" : " ");
            stream->Release();
        }
        if (root) root->Release();
        project->Release();
    }
    if (cache->CreateComponent("String", &object) == KvOk) {
        auto* text = static_cast<StringValue*>(object);
        text->SetText("hello");
        text->Append(", world");
        char* value = nullptr;
        text->GetText(&value);
        std::printf("Created a String: \"%s\"\n", value);
        text->Release();
    }
}
}

// Start order matters: the library gives the factory, the factory the Loader, and the cache is
// asked for only after Init succeeded. Shutdown runs backwards, and the library is freed last
// because the Loader's code lives in it. Each failure to start ends with exit code 1.
int main() {
    const std::string folder = ProgramFolder();
    HMODULE module = LoadLibraryA((folder + "\\KVLOADER.dll").c_str());
    if (!module) { std::fprintf(stderr, "cannot load KVLOADER.dll (error %lu)\n", GetLastError()); return 1; }
    auto entry = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(module, "GetDllFactory"));
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* object = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk) {
        std::fprintf(stderr, "KVLOADER.dll gives no Loader\n");
        return 1;
    }
    auto* loader = static_cast<Loader*>(object);
    KvStatus status = loader->Init(0, 0);
    const char* ini = "";
    // The path is read before the status is judged, so that a failed start also names its
    // configuration.
    loader->GetIniPath(&ini);
    std::printf("Elvane environment %s (configuration %s)\n", status == KvOk ? "started" : "failed to start", ini);
    if (status != KvOk) { loader->Release(); FreeLibrary(module); return 1; }

    KvComponent* component = nullptr;
    loader->GetProjectCache(&component);
    auto* cache = static_cast<ProjectCache*>(component);
    PrintClassMap(loader);
    PrintServices(cache);
    CreateSomeComponents(cache);
    PrintLibraries("Libraries loaded", folder);

    // Both references go before the second listing, which then shows which libraries stayed
    // loaded. KVLOADER.dll can still appear there, as this function's own module handle is freed
    // only afterwards.
    cache->Release();
    loader->Release();
    PrintLibraries("After shutdown", folder);
    FreeLibrary(module);
    std::printf("Shut down cleanly.\n");
    return 0;
}
