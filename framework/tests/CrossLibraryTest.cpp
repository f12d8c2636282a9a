// A component library loaded with LoadLibrary is driven through its virtual slots.
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>
#include "SampleComponent.h"
#include "kv/KvFactory.h"
#include "kv/Stream.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);

// Keeps the DLL loaded for its own lifetime. Declared first in the test, it is destroyed last,
// after the objects whose code lives in the DLL have been released.
struct Library {
    HMODULE module = LoadLibraryA("KvSample.dll");
    ~Library() { if (module) FreeLibrary(module); }
    KvFactory* Factory(const char* name) {
        auto entry = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(module, "GetDllFactory"));
        return entry ? entry(name) : nullptr;
    }
};
}

TEST(CrossLibrary, ComponentFromAnotherDllWorksThroughItsSlots) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    EXPECT_EQ(library.Factory("form"), nullptr);
    // The lookup ignores case: this spelling must find the class that calls itself Sample, while
    // "form" above gives null.
    KvFactory* factory = library.Factory("sAmPlE");
    ASSERT_NE(factory, nullptr);
    const char* className = nullptr;
    factory->GetName(&className, 0);
    EXPECT_STREQ(className, "Sample");

    KvObject* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, &object), 0);
    auto* sample = static_cast<SampleComponent*>(object);
    EXPECT_EQ(sample->GetFactory(), factory);
    sample->Bump(40);
    sample->Bump(2);
    int32_t counter = 0;
    sample->GetCounter(&counter);
    EXPECT_EQ(counter, 42);
    sample->SetName("Made elsewhere", 0);

    KvObject* streamObject = nullptr;
    // The stream comes from the library too, so both sides of Save run on objects made there.
    ASSERT_EQ(library.Factory("STREAM")->CreateInstance(nullptr, &streamObject), 0);
    auto* stream = static_cast<Stream*>(streamObject);
    ASSERT_EQ(sample->Save(stream, 0), 0);
    uint8_t tag = 0;
    ASSERT_EQ(stream->ReadUChar(&tag), 0);
    // Save opens with tag 10, followed by the name as a counted string.
    EXPECT_EQ(tag, 10);
    char name[32];
    ASSERT_EQ(stream->ReadString(name, sizeof name), 0);
    EXPECT_STREQ(name, "Made elsewhere");
    EXPECT_EQ(stream->Release(), 0);
    EXPECT_EQ(sample->Release(), 0);
}
