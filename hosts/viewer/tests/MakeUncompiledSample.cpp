// Saves the sample project given first as the project given second with a Main form whose
// script does not compile, for the tests that open such a form as a person does. Run under
// Wine from the folder of the component libraries.
#include <windows.h>
#include <cstdio>
#include <string>
#include "ProgramFolder.h"
#include "UncompiledSample.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-uncompiled-sample <sample project> <project to write>\n");
        return 2;
    }
    HMODULE library = LoadLibraryA((ProgramFolder() + "\\KVLOADER.dll").c_str());
    auto entry = library ? reinterpret_cast<GetDllFactoryFn>(GetProcAddress(library, "GetDllFactory")) : nullptr;
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* object = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk) {
        std::fprintf(stderr, "make-uncompiled-sample: no Loader\n");
        return 1;
    }
    auto* loader = static_cast<Loader*>(object);
    KvComponent* cache = nullptr;
    std::string problem = loader->Init(0, 0) == KvOk && loader->GetProjectCache(&cache) == KvOk
                              ? viewertest::SaveUncompiledSample(static_cast<ProjectCache*>(cache), argv[1], argv[2])
                              : "no project cache";
    if (cache) cache->Release();
    loader->Release();
    FreeLibrary(library);
    if (!problem.empty()) std::fprintf(stderr, "make-uncompiled-sample: %s\n", problem.c_str());
    else std::printf("wrote %s\n", argv[2]);
    return problem.empty() ? 0 : 1;
}
