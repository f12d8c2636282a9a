// kv.ini is shared by every host started from one folder: a host keeping a setting (the
// designer its palette's place) while another starts and reads its class map must leave
// the reader the whole file, old or new, never an empty, half-written or locked one, and
// its own write must not be refused because somebody was reading.
#include <atomic>
#include <cstring>
#include <thread>
#include "ChildProcess.h"
#include "LoaderFixture.h"

namespace {
const char* const kIniVariable = "ELVANE_INI_UNDER_WRITE";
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
}

TEST(IniSharing, AWriteLeavesAReaderInAnotherProcessTheWholeClassMapAndIsNeverRefused) {
    LoaderFolder folder;
    folder.WriteIni(kClassMapIni);
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    loader->Init(0, 0);   // fails here (no project cache library) but finds its kv.ini

    SetEnvironmentVariableA(kIniVariable, folder.Path("kv.ini").c_str());
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::atomic<bool> readerEnded{false};
    ProcessResult reader;
    std::thread child([&] {
        reader = RunProcess(std::string("\"") + self +
                            "\" --gtest_filter=IniSharing.DISABLED_Reader --gtest_also_run_disabled_tests");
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
