// Console host: loads a component library the way every host does (LoadLibrary and
// GetDllFactory), creates a component, saves its component record to a Stream and
// prints the bytes.
#include <windows.h>
#include <cstdio>
#include "kv/KvComponent.h"
#include "kv/KvFactory.h"
#include "kv/Stream.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);

KvObject* Create(GetDllFactoryFn entry, const char* className) {
    KvFactory* factory = entry(className);
    KvObject* object = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk) return nullptr;
    return object;
}
}

int main() {
    const char* library = "KvSample.dll";
    HMODULE module = LoadLibraryA(library);
    if (!module) { std::fprintf(stderr, "cannot load %s (error %lu)\n", library, GetLastError()); return 1; }
    auto entry = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(module, "GetDllFactory"));
    if (!entry) { std::fprintf(stderr, "%s exports no GetDllFactory\n", library); return 1; }

    auto* component = static_cast<KvComponent*>(Create(entry, "Sample"));
    auto* stream = static_cast<Stream*>(Create(entry, "Stream"));
    if (!component || !stream) { std::fprintf(stderr, "cannot create the sample objects\n"); return 1; }
    component->SetName("Greeting", 0);
    component->SetName("Salut", 1036);
    component->SetFlag(FlagModified, 1);
    if (component->Save(stream, 0) != KvOk) { std::fprintf(stderr, "save failed\n"); return 1; }

    uint32_t length = 0;
    stream->GetLength(&length);
    std::printf("Loaded %s; component record of \"Greeting\" (%lu bytes):\n", library, static_cast<unsigned long>(length));
    for (uint32_t i = 0; i < length; ++i)
        std::printf("%02X%s", stream->Data()[i], (i + 1) % 16 == 0 || i + 1 == length ? "\n" : " ");
    stream->Release();
    component->Release();
    FreeLibrary(module);
    return 0;
}
