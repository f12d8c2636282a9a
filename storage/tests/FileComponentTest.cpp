// The File component (KVFILE) with KVCORE's descriptions, streams and strings, in a
// stand-in environment that records the permission checks and the wait cursor.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "DepStorageFixture.h"
#include "kv/CommonUI.h"
#include "kv/FileComponent.h"
#include "kv/KvValue.h"

namespace {
// Permission is refused until a test sets answer to KvOk, so a copy that succeeds with the default
// cannot have depended on the answer. Each question is recorded before it is answered, so refused
// ones are listed as well.
struct PermissionCache : FakeCache {
    KvStatus answer = KvFail;
    std::vector<std::string> asked;   // section | key | message
    KvStatus CheckPermission(const char* section, const char* key, const char* message, KvComponent*) override {
        asked.push_back(std::string(section) + "|" + key + "|" + message);
        return answer;
    }
};

// Turning the cursor on adds one to depth and turning it off takes one away, while calls counts
// both. A depth of 0 at the end of a test means that each wait cursor was taken back, also on the
// paths that failed. The other dialogs answer KvFail.
struct CountingUI : CommonUI {
    int depth = 0, calls = 0;
    KvStatus ShowSecurityPreferences(HWND, int16_t) override { return KvFail; }
    KvStatus InsertComponent(HWND, CompDesc**, int16_t*, Project*, int16_t) override { return KvFail; }
    KvStatus EditRelations(HWND, CompDesc*) override { return KvFail; }
    KvStatus ShowLastError(int16_t) override { return KvFail; }
    KvStatus ErrorBox(const char*) override { return KvFail; }
    KvStatus MessageBoxFlags(const char*, const char*, int16_t) override { return KvFail; }
    KvStatus ValidateAction(const char*, const char*) override { return KvFail; }
    KvStatus MessageBoxPlain(const char*, const char*) override { return KvFail; }
    KvStatus SetWaitCursor(int16_t on) override {
        ++calls;
        depth += on ? 1 : -1;
        return KvOk;
    }
};

// The term i * 7 repeats every 256 bytes, and i >> 9 adds one more after each 512, so blocks in
// different places differ. At i = 0 the byte is 0, at 512 it is 1, at 32768 it is 64 and at 65536
// it is 128, so a block that was lost, repeated or swapped shows in the comparison.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return bytes;
}
}

// Each test gets a File with a description that has a "FileName" attribute, a recording
// environment and a folder of its own. Objects made through Make are kept in owned and released in
// TearDown, which runs before the members are destroyed, so both libraries are still there when
// the objects go.
struct FileTest : ::testing::Test {
    PermissionCache cache;
    CountingUI ui;
    ComponentLibrary core{"KVCORE.dll"};
    ComponentLibrary kvfile{"KVFILE.dll"};
    std::vector<KvObject*> owned;
    std::string folder;
    File* file = nullptr;
    CompDesc* description = nullptr;

    void SetUp() override {
        // The cache and the UI are plain members and not heap objects, so the fixture takes a
        // reference of its own to each before handing them to the components.
        cache.AddRef();
        ui.AddRef();
        cache.SetSharedObject(ServiceCommonUI, &ui);
        for (const char* name : {"CompDesc", "Attribute", "Stream", "String", "Collection", "Method", "Parameter", "Event"})
            ASSERT_NE(core.Serve(cache, name), nullptr) << name;
        // The class description is built from the library's table through the environment,
        // so the factory gets its environment before it initialises.
        HMODULE module = GetModuleHandleA("KVFILE.dll");
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(module, "GetDllFactory"));
        KvFactory* factory = entry("File");
        factory->SetService(ServiceCache, &cache);
        ASSERT_EQ(factory->Initialize(), KvOk);
        // The factory is entered by hand, and only once it has initialised, so that Make can
        // create a File through the cache like the other classes.
        cache.factories["FILE"] = factory;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA returns a path that ends in a backslash, so the name can follow directly.
        // The process id and the test name keep runs side by side from sharing a folder.
        folder = std::string(temp) + "kvfile" + std::to_string(GetCurrentProcessId()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        file = Make<File>("File");
        ASSERT_NE(file, nullptr);
        description = Make<CompDesc>("CompDesc");
        auto* name = Make<Attribute>("Attribute");
        name->SetName("FileName", 0);
        name->SetType(KvTypeString);
        description->AddAttribute(name);
        ASSERT_EQ(file->SetFileDescription(description), KvOk);
    }
    void TearDown() override {
        // Objects are released in the reverse order of their making, so the File, which was made
        // first and was given the description, goes last.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileA((folder + found.cFileName).c_str()); while (FindNextFileA(h, &found));
            // The search handle has to be closed before the folder is removed, since an open one
            // keeps the directory in use. The loop also meets "." and "..", for which DeleteFileA
            // just fails.
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
    // The cast is not checked, so T has to be the type that className makes. The reference from
    // CreateComponent passes to owned, and callers must not release the result themselves.
    template <class T> T* Make(const char* className) {
        KvObject* object = nullptr;
        if (cache.CreateComponent(className, &object) != KvOk || !object) return nullptr;
        owned.push_back(object);
        return static_cast<T*>(object);
    }
    std::string PathOf(const char* name) const { return folder + name; }
    Bytes Embedded() {
        Stream* stream = nullptr;
        description->GetStream(&stream);
        uint32_t length = 0;
        stream->GetLength(&length);
        // The bytes are copied while the reference is held, because the data pointer belongs to
        // the stream that is released next. A length of 0 gives an empty result.
        Bytes bytes(stream->Data(), stream->Data() + length);
        stream->Release();
        return bytes;
    }
    int FilesInFolder() {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
        int count = 0;
        if (h == INVALID_HANDLE_VALUE) return 0;
        // Skipping directories also leaves out "." and "..", so the count is of files alone,
        // including any temporary one left by a copy.
        do if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count; while (FindNextFileA(h, &found));
        FindClose(h);
        return count;
    }
};

TEST_F(FileTest, ImportAndExportCarryEveryByteAtChunkEdges) {
    // The sizes lie around 32768: nothing, one byte, one below, exactly that, and 70000, which is
    // two blocks of 32768 and a rest of 4464.
    for (size_t size : {size_t(0), size_t(1), size_t(32767), size_t(32768), size_t(70000)}) {
        const std::string in = PathOf("in.bin"), out = PathOf("out.bin");
        DepStorageTest::WriteFileBytes(in, Pattern(size));
        ASSERT_EQ(file->Import(in.c_str()), KvOk) << size;
        EXPECT_EQ(Embedded(), Pattern(size)) << size;
        DepStorageTest::WriteFileBytes(out, Bytes(100000, 0xAA));   // a longer file is replaced whole
        ASSERT_EQ(file->Export(out.c_str()), KvOk) << size;
        EXPECT_EQ(DepStorageTest::ReadFileBytes(out), Pattern(size)) << size;
        EXPECT_EQ(FilesInFolder(), 2) << size;                        // nothing left beside them
    }
    EXPECT_EQ(ui.depth, 0);
    // Five sizes, each with one import and one export, make 10 copies, and two cursor calls for
    // each make 20.
    EXPECT_EQ(ui.calls, 20);                                           // on and off for each copy
    EXPECT_TRUE(cache.asked.empty());                                  // not activated: no question
}

TEST_F(FileTest, ActivatedFileAsksTheEnvironmentAndKeepsDataOnRefusal) {
    const std::string in = PathOf("in.bin"), out = PathOf("out.bin");
    DepStorageTest::WriteFileBytes(in, Pattern(10));
    ASSERT_EQ(file->Import(in.c_str()), KvOk);
    // The import above ran before activation and so asked nothing. It leaves the 10 bytes that the
    // refused import below must not replace.
    ASSERT_EQ(file->EnablePrompt(3), KvOk);
    DepStorageTest::WriteFileBytes(in, Pattern(20));
    EXPECT_EQ(file->Import(in.c_str()), KvFail);
    EXPECT_EQ(Embedded(), Pattern(10));
    EXPECT_EQ(file->Export(out.c_str()), KvFail);
    // A refused export must not even create its target file.
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(cache.asked, (std::vector<std::string>{
                               "sec-Web Browser|Access Files|An Elvane file component it attempting to import a file.",
                               "sec-Web Browser|Modify Files|An Elvane file component it attempting to export a file."}));
    cache.answer = KvOk;
    ASSERT_EQ(file->Import(in.c_str()), KvOk);
    EXPECT_EQ(Embedded(), Pattern(20));
    // Each host kind asks in its own section; kinds beyond the table in none.
    const std::pair<int32_t, const char*> sections[] = {{0, "sec-Workbench"}, {1, "sec-OLE"}, {2, "sec-OLE"}, {4, ""}, {9, ""}};
    for (auto [kind, section] : sections) {
        cache.asked.clear();
        file->EnablePrompt(kind);
        // The answer is KvOk by now, and the list is emptied on each pass, so exactly one question
        // per export is expected.
        file->Export(out.c_str());
        ASSERT_EQ(cache.asked.size(), 1u);
        // The section is the text before the first bar. For kinds 4 and 9 the record starts with
        // the bar, so find gives 0 and the section is empty, yet the question is still asked.
        EXPECT_EQ(cache.asked[0].substr(0, cache.asked[0].find('|')), section) << kind;
    }
    EXPECT_EQ(ui.depth, 0);
}

TEST_F(FileTest, BadPathsFailAndTouchNothing) {
    DepStorageTest::WriteFileBytes(PathOf("in.bin"), Pattern(5));
    ASSERT_EQ(file->Import(PathOf("in.bin").c_str()), KvOk);
    EXPECT_EQ(file->Import(PathOf("missing.bin").c_str()), KvFail);
    EXPECT_EQ(file->Import(folder.c_str()), KvFail);
    EXPECT_EQ(file->Import(""), KvFail);
    // The five bytes from the one good import survive the three failed ones.
    EXPECT_EQ(Embedded(), Pattern(5));
    EXPECT_EQ(file->Export(folder.c_str()), KvFail);                               // a folder is no file
    EXPECT_EQ(file->Export((folder + "no such folder\\x.bin").c_str()), KvFail);
    EXPECT_EQ(file->Export(""), KvFail);
    EXPECT_EQ(FilesInFolder(), 1);
    EXPECT_EQ(ui.depth, 0);
    file->SetFileDescription(nullptr);
    EXPECT_EQ(file->Import(PathOf("in.bin").c_str()), KvFail);
    EXPECT_EQ(file->Export(PathOf("out.bin").c_str()), KvFail);
    // The pointer starts with a value that is not null and is never followed, so the check below
    // proves that the failing call sets it to null itself.
    CompDesc* none = reinterpret_cast<CompDesc*>(1);
    EXPECT_EQ(file->GetFileDescription(&none), KvFail);
    EXPECT_EQ(none, nullptr);
    const char* text = nullptr;
    EXPECT_EQ(file->GetComment(&text), KvFail);
}

TEST_F(FileTest, InvokeAnswersExportAndImportOnly) {
    const std::string in = PathOf("in.bin"), out = PathOf("out.bin");
    DepStorageTest::WriteFileBytes(in, Pattern(300));
    auto* argument = Make<StringValue>("String");
    argument->SetText(in.c_str());
    KvPtrList params;
    // The list keeps the pointer to the argument, so changing its text further down changes the
    // path that the next Invoke uses.
    params.Add(argument);
    int16_t result = 99;
    ASSERT_EQ(file->Invoke(1, 0, &params, &result), KvOk);
    EXPECT_EQ(result, KvOk);
    EXPECT_EQ(Embedded(), Pattern(300));
    argument->SetText(out.c_str());
    ASSERT_EQ(file->Invoke(0, 0, &params, &result), KvOk);
    EXPECT_EQ(DepStorageTest::ReadFileBytes(out), Pattern(300));
    argument->SetText(PathOf("missing.bin").c_str());
    // The return value says whether a method was called, and result holds that method's own
    // status. A missing file therefore gives KvOk here with KvFail in result, while an unknown
    // index or a null list fails the call itself.
    ASSERT_EQ(file->Invoke(1, 0, &params, &result), KvOk);
    EXPECT_EQ(result, KvFail);
    EXPECT_EQ(file->Invoke(2, 0, &params, &result), KvFail);
    EXPECT_EQ(file->Invoke(0, 1, &params, &result), KvFail);
    EXPECT_EQ(file->Invoke(0, 0, nullptr, &result), KvFail);
}

TEST_F(FileTest, FileNameLivesInTheAttributeAndSettingItImports) {
    const std::string in = PathOf("named.bin");
    DepStorageTest::WriteFileBytes(in, Pattern(42));
    ASSERT_EQ(file->SetFileName(in.c_str()), KvOk);
    const char* name = nullptr;
    ASSERT_EQ(file->GetFileName(&name), KvOk);
    EXPECT_EQ(std::string(name), in);
    EXPECT_EQ(Embedded(), Pattern(42));
    EXPECT_EQ(file->SetDescriptionName("Readme", 0), KvOk);
    const char* text = nullptr;
    description->GetName(&text, 0);
    EXPECT_STREQ(text, "Readme");
    // The 4 does not shorten the text: all five letters of "notes" are read back.
    EXPECT_EQ(file->SetComment("notes", 4), KvOk);
    file->GetComment(&text);
    EXPECT_STREQ(text, "notes");
    // The class description the factory publishes.
    CompDesc* classDescription = nullptr;
    ASSERT_EQ(file->GetFactory()->GetClassDescription(&classDescription), KvOk);
    int16_t index = -1;
    EXPECT_EQ(classDescription->IndexOfMethod("Export", &index), KvOk);
    // These positions are the numbers that Invoke takes, 0 for Export and 1 for Import, so
    // reordering the methods would change what a call runs.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(classDescription->IndexOfMethod("Import", &index), KvOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(classDescription->IndexOfAttribute("FileName", &index), KvOk);
    classDescription->Release();
}
