/*
 * Runs the loader library against a real kv.ini in a temporary folder and checks return codes, the
 * file's exact bytes and which libraries stay loaded. Each test writes the file or leaves it out,
 * makes a loader from the folder's own KVLOADER.dll, calls Init before anything else on it and
 * releases it. Init returns -1 where the project cache library is absent, yet the class map and
 * profile calls work afterwards, so several tests ignore its result. The folder object must
 * outlive the loader, because its destructor unloads the library that holds the loader's code.
 */
#include <fstream>
#include "LoaderFixture.h"
#include "ModalWatcher.h"
#include "kv/Collection.h"
#include "kv/ProjectCache.h"

namespace {
// Binary mode keeps every \r\n as it is, so the result can be compared byte for byte with ReadIni.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A map with two sample classes and an unloadable row, and no project cache library.
const char* const SampleIni =
    "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n"
    "[prefs]\r\nsec-OLE=\r\nsec-OLEX=\r\n\r\n"
    "[sec-OLE]\r\nAccess Files=1\r\n\r\nModify Files=0\r\n[Other]\r\nAccess Files=1\r\n";
}

TEST(Loader, RecreatesMissingIniWithTheDefaultTextExactly) {
    LoaderFolder folder;
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Init(0, 0), -1);          // no project cache library in this folder
    EXPECT_EQ(folder.ReadIni(), ReadFile(DEFAULT_INI_FIXTURE));
    // The text is written beside it under another name and moved into place: nothing else stays.
    EXPECT_EQ(folder.CountFiles("kv.ini*"), 1);
    const char* path = nullptr;
    loader->GetIniPath(&path);
    EXPECT_EQ(std::string(path), folder.Path("kv.ini"));
    // A non-null start value makes the check below mean something: on failure the call itself has
    // to set the pointer to null.
    KvComponent* cache = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(loader->GetProjectCache(&cache), -1);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(loader->Release(), 0);
}

TEST(Loader, ExistingIniIsNeverRewritten) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    EXPECT_EQ(folder.ReadIni(), SampleIni);
    loader->Release();
}

// A writer killed in the middle of a write leaves its temporary file; the next start takes
// it away once it is a minute old, when no live writer can still be at it.
TEST(Loader, StartRemovesTemporaryFilesThatKilledWritersLeft) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto leave = [&](const char* name, int secondsAgo) {
        // The unnamed stream closes at the end of this statement. It has to, since the open below
        // allows no sharing and a later close could stamp a new write time.
        std::ofstream(folder.Path(name), std::ios::binary) << "[half";
        ULARGE_INTEGER time = {{now.dwLowDateTime, now.dwHighDateTime}};
        // File times count units of 100 ns, 10,000,000 to the second, so 120 seconds take off
        // 1,200,000,000. The 64-bit union carries the borrow between the two 32-bit halves.
        time.QuadPart -= ULONGLONG(secondsAgo) * 10000000;
        FILETIME written = {time.LowPart, time.HighPart};
        HANDLE file = CreateFileA(folder.Path(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    };
    // A file goes only if both its name and its age fit: kv.ini, a dot, digits, a dash, digits, in
    // either case, and at least a minute old. "12-x" lacks the second number and "-5" the first,
    // so both stay at 120 seconds, while 4243-78 has the right name but is only 5 seconds old.
    const struct { const char* name; int secondsAgo; bool stays; } files[] = {
        {"kv.ini.4242-77", 120, false},   // a killed writer's
        {"KV.INI.9-1", 3600, false},
        {"kv.ini.4243-78", 5, true},      // a writer may still be at it
        {"kv.ini.bak", 120, true},        // not a temporary file's name
        {"kv.ini.12-x", 120, true},
        {"kv.ini.-5", 120, true},
    };
    for (const auto& file : files) leave(file.name, file.secondsAgo);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    for (const auto& file : files)
        EXPECT_EQ(GetFileAttributesA(folder.Path(file.name).c_str()) != INVALID_FILE_ATTRIBUTES, file.stays) << file.name;
    EXPECT_EQ(folder.ReadIni(), SampleIni);
    loader->Release();
}

TEST(Loader, RowWithoutLibraryFailsInit) {
    LoaderFolder folder;
    folder.WriteIni("[builtins]\r\nSample=KvSample\r\nBroken=\r\n");
    Loader* loader = folder.NewLoader();
    // The first argument asks for the splash window, so the next check can tell that a failed Init
    // does not leave it on screen.
    EXPECT_EQ(loader->Init(1, 0), -1);
    EXPECT_EQ(FindWindowA("ElvaneSplash", nullptr), nullptr);
    loader->Release();
}

// Each successful GetClassFactory adds one to that class's count, and each class holds its own
// load of the library. Here Sample reaches 3 and Stream 1. Two releases leave Sample at 1,
// Stream's release drops only its own load, and Sample's third release unloads the DLL.
TEST(Loader, FactoriesAreCountedAndTheLibraryUnloadsAtTheLastRelease) {
    LoaderFolder folder({"KvSample.dll"});
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    KvFactory* factories[3] = {};
    const char* spellings[] = {"sample", "SAMPLE", "Sample"};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(loader->GetClassFactory(spellings[i], &factories[i]), 0);
    EXPECT_EQ(factories[0], factories[1]);
    EXPECT_EQ(factories[0], factories[2]);
    EXPECT_TRUE(folder.IsLoaded("KvSample.dll"));
    // The map spells this row's library "kvsample" and the other "KvSample"; both lead to the same
    // DLL file.
    KvFactory* stream = nullptr;                // a second class of the same library
    ASSERT_EQ(loader->GetClassFactory("stream", &stream), 0);
    const char* name = nullptr;
    stream->GetName(&name, 0);
    EXPECT_STREQ(name, "Stream");

    EXPECT_EQ(loader->ReleaseClassFactory("Sample"), 0);
    EXPECT_EQ(loader->ReleaseClassFactory("Sample"), 0);
    EXPECT_TRUE(folder.IsLoaded("KvSample.dll"));
    EXPECT_EQ(loader->ReleaseClassFactory("Stream"), 0);   // Stream's own load goes
    EXPECT_TRUE(folder.IsLoaded("KvSample.dll"));          // Sample's is still held
    EXPECT_EQ(loader->ReleaseClassFactory("Sample"), 0);
    EXPECT_FALSE(folder.IsLoaded("KvSample.dll"));
    // Releasing a known class whose count is already zero still returns 0; only a name absent from
    // the map gives -1.
    EXPECT_EQ(loader->ReleaseClassFactory("Sample"), 0);   // a fourth changes nothing
    EXPECT_EQ(loader->ReleaseClassFactory("Nobody"), -1);

    KvFactory* none = nullptr;
    EXPECT_EQ(loader->GetClassFactory("Nobody", &none), -1);
    EXPECT_EQ(loader->GetClassFactory("Ghost", &none), -1);   // library missing: no crash
    EXPECT_EQ(none, nullptr);
    HMODULE module = nullptr;
    ASSERT_EQ(loader->LoadClassLibrary("sample", &module), 0);
    EXPECT_NE(module, nullptr);
    // LoadClassLibrary hands its load to the caller, who must free it; ReleaseClassFactory does
    // not cover it.
    FreeLibrary(module);
    EXPECT_EQ(loader->LoadClassLibrary("Ghost", &module), -1);
    loader->Release();
}

TEST(Loader, DestructionFreesLibrariesAndClearsTheEnvironment) {
    LoaderFolder folder({"KvSample.dll"});
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    KvFactory* factory = nullptr;
    // This factory is deliberately not released, so the unload checked below can only come from
    // the loader's own destruction.
    ASSERT_EQ(loader->GetClassFactory("Sample", &factory), 0);
    EXPECT_EQ(loader->Release(), 0);
    EXPECT_FALSE(folder.IsLoaded("KvSample.dll"));
    KvObject* environment = nullptr;
    // The fixture still holds KVLOADER.dll, so its factory can be asked after the loader is gone,
    // and it must no longer offer an environment.
    EXPECT_EQ(folder.Factory()->GetService(ServiceCache, &environment), -1);
}

TEST(Loader, ProfileReadAndWrite) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    char buffer[32];
    ASSERT_EQ(loader->ReadProfileString("Other", "Access Files", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "1");
    // An empty value is reported just like a missing section or key, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(loader->ReadProfileString("prefs", "sec-OLE", buffer, sizeof buffer), -1);   // empty value
    EXPECT_EQ(loader->ReadProfileString("nope", "x", buffer, sizeof buffer), -1);
    ASSERT_EQ(loader->WriteProfileString("Other", "Long", "abcdefgh"), 0);
    // Size 0 does not mean that nothing is written: three characters and the terminator go out, so
    // the buffer needs at least 4 bytes.
    ASSERT_EQ(loader->ReadProfileString("Other", "Long", buffer, 0), 0);        // size 0 reads 3
    EXPECT_STREQ(buffer, "abc");
    Collection* keys = reinterpret_cast<Collection*>(1);
    EXPECT_EQ(loader->GetSectionKeys("Other", &keys), -1);   // no environment yet
    EXPECT_EQ(keys, nullptr);
    int32_t id = 0;
    loader->GetCreatorProcessId(&id);
    EXPECT_EQ(id, static_cast<int32_t>(GetCurrentProcessId()));
    loader->GetCurrentThreadId(&id);
    EXPECT_EQ(id, static_cast<int32_t>(GetCurrentThreadId()));
    loader->Release();
}

TEST(Loader, DeleteProfileKeyRewritesOnlyThatSection) {
    struct Case { const char* section; const char* key; const char* expected; };
    // A null key empties the section but keeps its header, followed by one blank line even though
    // the sample has none before [Other]. Keys match as whole names: deleting sec-OLE from prefs
    // leaves sec-OLEX and the section called sec-OLE alone. Deleting one key keeps the blank line
    // after it, and the same key in [Other] is untouched.
    const Case cases[] = {
        {"sec-OLE", nullptr,
         "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n"
         "[prefs]\r\nsec-OLE=\r\nsec-OLEX=\r\n\r\n[sec-OLE]\r\n\r\n[Other]\r\nAccess Files=1\r\n"},
        {"prefs", "sec-OLE",
         "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n"
         "[prefs]\r\nsec-OLEX=\r\n\r\n[sec-OLE]\r\nAccess Files=1\r\n\r\nModify Files=0\r\n[Other]\r\nAccess Files=1\r\n"},
        {"SEC-ole", "access files",      // headers and keys match without regard to case
         "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n"
         "[prefs]\r\nsec-OLE=\r\nsec-OLEX=\r\n\r\n[sec-OLE]\r\n\r\nModify Files=0\r\n[Other]\r\nAccess Files=1\r\n"},
    };
    for (const Case& c : cases) {
        LoaderFolder folder;
        folder.WriteIni(SampleIni);
        Loader* loader = folder.NewLoader();
        loader->Init(0, 0);
        ASSERT_EQ(loader->DeleteProfileKey(c.section, c.key), 0) << c.section;
        EXPECT_EQ(folder.ReadIni(), c.expected) << c.section;
        EXPECT_EQ(folder.CountFiles("kv.ini*"), 1) << "no temporary file stays";
        loader->Release();
    }
}

TEST(Loader, WriteProfileStringChangesOnlyItsLine) {
    const std::string head = "[builtins]\r\nSample=KvSample\r\n\r\n";
    const std::string text = head + "[kvcw]\r\n Left = 1\r\n;note\r\nTop=2\r\n\r\n[Other]\r\nA=1\r\n";
    struct Case { const char* section; const char* key; const char* value; std::string expected; };
    // A replaced line is written anew with the caller's spelling and no spaces, so " Left = 1"
    // becomes "left=7". A new key goes after the section's last line, before the blank one, and a
    // new section goes to the end after a blank line. A null value removes the key's line. A null
    // key removes the whole section with its header and trailing blank line, unlike
    // DeleteProfileKey, which keeps the header.
    const Case cases[] = {
        {"KVCW", "left", "7", head + "[kvcw]\r\nleft=7\r\n;note\r\nTop=2\r\n\r\n[Other]\r\nA=1\r\n"},
        {"kvcw", "Width", "360", head + "[kvcw]\r\n Left = 1\r\n;note\r\nTop=2\r\nWidth=360\r\n\r\n[Other]\r\nA=1\r\n"},
        {"New", "K", "v", text + "\r\n[New]\r\nK=v\r\n"},
        {"kvcw", "Top", nullptr, head + "[kvcw]\r\n Left = 1\r\n;note\r\n\r\n[Other]\r\nA=1\r\n"},
        {"kvcw", nullptr, nullptr, head + "[Other]\r\nA=1\r\n"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps one case's edit out of the next one's expected text.
        LoaderFolder folder;
        folder.WriteIni(text);
        Loader* loader = folder.NewLoader();
        loader->Init(0, 0);
        ASSERT_EQ(loader->WriteProfileString(c.section, c.key, c.value), 0) << c.section;
        EXPECT_EQ(folder.ReadIni(), c.expected) << c.section << " " << (c.key ? c.key : "(section)");
        EXPECT_EQ(folder.CountFiles("kv.ini*"), 1);
        loader->Release();
    }
    // A read-only kv.ini is left as it is, and a missing one is made.
    LoaderFolder folder;
    folder.WriteIni(text);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    SetFileAttributesA(folder.Path("kv.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(loader->WriteProfileString("kvcw", "Left", "9"), -1);
    EXPECT_EQ(folder.ReadIni(), text);
    // DeleteFileA refuses a read-only file, so the attribute has to be cleared first.
    SetFileAttributesA(folder.Path("kv.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(folder.Path("kv.ini").c_str());
    EXPECT_EQ(loader->WriteProfileString("kvcw", "Left", "9"), 0);
    // A file made by a write holds just the new section, without a leading blank line and without
    // the default text that Init would create.
    EXPECT_EQ(folder.ReadIni(), "[kvcw]\r\nLeft=9\r\n");
    loader->Release();
}

TEST(Loader, DeleteProfileKeyFailureKeepsTheOldFile) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    loader->Init(0, 0);
    // A folder standing where this thread's temporary file must go makes the write fail.
    const std::string temporary =
        folder.Path("kv.ini." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId()));
    // The name is built from the process and thread ids, for example kv.ini.4242-77, so the calls
    // below must run on this same thread to meet the obstacle.
    CreateDirectoryA(temporary.c_str(), nullptr);
    EXPECT_EQ(loader->DeleteProfileKey("sec-OLE", nullptr), -1);
    EXPECT_EQ(loader->WriteProfileString("Other", "New", "1"), -1);
    // Both failed calls must leave the old bytes in place, since the new text reaches kv.ini only
    // once its temporary file is complete.
    EXPECT_EQ(folder.ReadIni(), SampleIni);
    // The fixture's cleanup deletes files only; a subfolder left here would keep the temporary
    // folder from being removed.
    RemoveDirectoryA(temporary.c_str());
    loader->Release();
}

TEST(Loader, ReadOnlyIniIsWarnedAboutOnlyWhenAsked) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    SetFileAttributesA(folder.Path("kv.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    {
        Loader* loader = folder.NewLoader();
        // The watcher has to exist before Init, because the box is modal and Init does not return
        // until it is answered.
        ModalWatcher watcher("Elvane Warning", IDOK);
        loader->Init(0, 1);
        EXPECT_TRUE(watcher.Seen());
        EXPECT_EQ(watcher.Text(), "The KV.INI file is read-only.  Setting changes in this session will not be saved");
        loader->Release();
    }
    {
        Loader* loader = folder.NewLoader();
        ModalWatcher watcher("Elvane Warning", IDOK);
        loader->Init(0, 0);   // a box would be modal inside Init, so none can come later
        EXPECT_FALSE(watcher.Seen());
        loader->Release();
    }
}

TEST(Loader, SplashIsGoneWhenInitReturnsAFailure) {
    LoaderFolder folder;
    folder.WriteIni(SampleIni);
    Loader* loader = folder.NewLoader();
    EXPECT_EQ(loader->Init(1, 0), -1);
    WNDCLASSA info;
    // The window class is looked up under this folder's copy of the loader. Finding it registered
    // while no such window exists tells a splash that was taken down from one that was never
    // prepared.
    EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(folder.Path("KVLOADER.dll").c_str()), "ElvaneSplash", &info));
    EXPECT_EQ(FindWindowA("ElvaneSplash", nullptr), nullptr);
    loader->Release();
}
