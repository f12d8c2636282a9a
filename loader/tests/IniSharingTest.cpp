// kv.ini is shared by every host started from one folder: a host keeping a setting (the
// designer its palette's place) while another starts and reads its class map must leave
// the reader the whole file, old or new, never an empty, half-written or locked one, and
// its own write must not be refused because somebody was reading. Hosts and threads
// writing at the same moment all keep their changes.
#include <atomic>
#include <cstring>
#include <thread>
#include "ChildProcess.h"
#include "LoaderFixture.h"

namespace {
const char* const kIniVariable = "ELVANE_INI_UNDER_WRITE";
const char* const kReadyVariable = "ELVANE_INI_WRITER_READY";
constexpr int kKeysEach = 150;
const char* const kClassMapIni =
    "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n[kvcw]\r\nLeft=0\r\n";

// Reads the class map the way the loader does (the key list, then a value) 500 times, and
// counts the reads that did not find it whole.
TEST(IniSharing, DISABLED_Reader) {
    char path[MAX_PATH] = "";
    ASSERT_GT(GetEnvironmentVariableA(kIniVariable, path, sizeof path), 0u);
    const char expectedKeys[] = "Sample\0Stream\0Ghost\0";
    int misses = 0;
    for (int read = 0; read < 500; ++read) {
        char keys[256] = "", value[64] = "";
        DWORD length = GetPrivateProfileStringA("builtins", nullptr, "", keys, sizeof keys, path);
        GetPrivateProfileStringA("builtins", "Stream", "", value, sizeof value, path);
        if (length != sizeof expectedKeys - 1 || std::memcmp(keys, expectedKeys, length) != 0 ||
            std::strcmp(value, "kvsample") != 0)
            ++misses;
    }
    EXPECT_EQ(misses, 0) << "of 500 reads";
}

// Runs one hidden case of this program in a process of its own.
ProcessResult RunHiddenCase(const char* name) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    return RunProcess(std::string("\"") + self + "\" --gtest_filter=IniSharing." + name + " --gtest_also_run_disabled_tests");
}

// Writes kKeysEach keys, prefix0 = 0 and on, into section "writers"; the writes refused.
int WriteKeys(Loader* loader, const std::string& prefix) {
    int refused = 0;
    for (int i = 0; i < kKeysEach; ++i) {
        const std::string key = prefix + std::to_string(i), value = std::to_string(i);
        if (loader->WriteProfileString("writers", key.c_str(), value.c_str()) != 0) ++refused;
    }
    return refused;
}

// A second host: loads the loader of the folder the parent made and writes its keys,
// telling the parent when it starts.
TEST(IniSharing, DISABLED_Writer) {
    char path[MAX_PATH] = "", ready[MAX_PATH] = "";
    ASSERT_GT(GetEnvironmentVariableA(kIniVariable, path, sizeof path), 0u);
    ASSERT_GT(GetEnvironmentVariableA(kReadyVariable, ready, sizeof ready), 0u);
    std::string folder(path);
    folder.erase(folder.find_last_of('\\'));
    HMODULE module = LoadLibraryA((folder + "\\KVLOADER.dll").c_str());
    Loader* loader = LoaderFolder::NewLoaderOf(LoaderFolder::FactoryOf(module));
    ASSERT_NE(loader, nullptr);
    loader->Init(0, 0);
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    ASSERT_NE(event, nullptr);
    SetEvent(event);
    CloseHandle(event);
    EXPECT_EQ(WriteKeys(loader, "process"), 0) << "writes refused";
    loader->Release();
    FreeLibrary(module);
}
}

TEST(IniSharing, AWriteLeavesAReaderInAnotherProcessTheWholeClassMapAndIsNeverRefused) {
    LoaderFolder folder;
    folder.WriteIni(kClassMapIni);
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    loader->Init(0, 0);   // fails here (no project cache library) but finds its kv.ini

    SetEnvironmentVariableA(kIniVariable, folder.Path("kv.ini").c_str());
    std::atomic<bool> readerEnded{false};
    ProcessResult reader;
    std::thread child([&] {
        reader = RunHiddenCase("DISABLED_Reader");
        readerEnded = true;
    });
    // The writes run from before the reader starts until after it has ended.
    int writes = 0, refused = 0;
    while (!readerEnded) {
        if (loader->WriteProfileString("kvcw", "Left", std::to_string(++writes).c_str()) != 0) ++refused;
    }
    child.join();
    SetEnvironmentVariableA(kIniVariable, nullptr);

    EXPECT_EQ(reader.exitCode, 0u) << reader.output;
    EXPECT_NE(reader.output.find("[  PASSED  ] 1 test"), std::string::npos) << reader.output;
    EXPECT_EQ(refused, 0) << "of " << writes << " writes";
    char value[32] = "";
    ASSERT_EQ(loader->ReadProfileString("kvcw", "Left", value, sizeof value), 0);
    EXPECT_EQ(std::string(value), std::to_string(writes)) << "the last write is the one kept";
    EXPECT_EQ(folder.CountFiles("kv.ini*"), 1) << "no temporary file stays";
    loader->Release();
}

TEST(IniSharing, WritersInTwoProcessesAndTwoThreadsKeepEveryKeyAndAreNeverRefused) {
    LoaderFolder folder;
    folder.WriteIni(kClassMapIni);
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    loader->Init(0, 0);

    const std::string readyName = "Local\\elvane-ini-writer-ready-" + std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    ASSERT_NE(ready, nullptr);
    SetEnvironmentVariableA(kIniVariable, folder.Path("kv.ini").c_str());
    SetEnvironmentVariableA(kReadyVariable, readyName.c_str());
    ProcessResult writer;
    std::thread child([&] {
        writer = RunHiddenCase("DISABLED_Writer");
        SetEvent(ready);   // also when the child failed before it started writing
    });
    // This host's two threads start writing when the other host does.
    WaitForSingleObject(ready, INFINITE);
    int refused[2] = {};
    std::thread first([&] { refused[0] = WriteKeys(loader, "first"); });
    std::thread second([&] { refused[1] = WriteKeys(loader, "second"); });
    first.join();
    second.join();
    child.join();
    SetEnvironmentVariableA(kIniVariable, nullptr);
    SetEnvironmentVariableA(kReadyVariable, nullptr);
    CloseHandle(ready);

    EXPECT_EQ(writer.exitCode, 0u) << writer.output;
    EXPECT_NE(writer.output.find("[  PASSED  ] 1 test"), std::string::npos) << writer.output;
    EXPECT_EQ(refused[0] + refused[1], 0) << "writes refused in this host";
    int missing = 0;
    std::string firstMissing;
    for (const char* prefix : {"process", "first", "second"}) {
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string key = prefix + std::to_string(i);
            char value[16] = "";
            if (loader->ReadProfileString("writers", key.c_str(), value, sizeof value) != 0 || value != std::to_string(i)) {
                if (!missing++) firstMissing = key;
            }
        }
    }
    EXPECT_EQ(missing, 0) << "of " << 3 * kKeysEach << " keys, the first " << firstMissing;
    EXPECT_EQ(folder.CountFiles("kv.ini*"), 1) << "no temporary file stays";
    loader->Release();
}
