// The lock every writer of one kv.ini takes: one for every spelling of the file's path,
// and never kept by a writer that ended holding it.
#include <algorithm>
#include <optional>
#include <thread>
#include "IniLock.h"
#include "LoaderFixture.h"

namespace {
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The name without its namespace ("Local\") holds no backslash, and fits a name.
void ExpectUsableName(const std::wstring& name) {
    EXPECT_EQ(name.rfind(L'\\'), 5u);
    EXPECT_LT(name.size(), size_t(MAX_PATH));
}
}  // namespace

TEST(IniWriteLock, EverySpellingOfOneFileNamesOneLockAndOtherFilesOthers) {
    LoaderFolder folder;
    const std::string path = folder.Path("kv.ini");
    const std::wstring name = ini::WriteLockName(path);
    ExpectUsableName(name);
    std::string slashes = path;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    char shortFolder[MAX_PATH] = "";
    GetShortPathNameA(folder.Folder().c_str(), shortFolder, sizeof shortFolder);
    const std::string spellings[] = {
        Lower(path), folder.Folder() + "\\KV.INI", slashes, folder.Folder() + "\\.\\kv.ini",
        folder.Folder() + "\\absent\\..\\kv.ini", std::string(shortFolder) + "\\kv.ini",
    };
    for (const std::string& spelling : spellings) EXPECT_EQ(ini::WriteLockName(spelling), name) << spelling;

    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Folder().c_str()));
    const std::wstring relative = ini::WriteLockName("kv.ini");
    SetCurrentDirectoryA(current);
    EXPECT_EQ(relative, name);

    EXPECT_NE(ini::WriteLockName(folder.Path("other.ini")), name);
    // Paths too long for a name: names of their own all the same.
    const std::wstring longA = ini::WriteLockName(folder.Folder() + "\\" + std::string(300, 'a') + "\\kv.ini");
    const std::wstring longB = ini::WriteLockName(folder.Folder() + "\\" + std::string(300, 'b') + "\\kv.ini");
    ExpectUsableName(longA);
    ExpectUsableName(longB);
    EXPECT_NE(longA, longB);
}

TEST(IniWriteLock, AWriterEndedWhileHoldingTheLockLeavesItToTheNext) {
    LoaderFolder folder;
    folder.WriteIni("[kvcw]\r\nLeft=0\r\n");
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    loader->Init(0, 0);
    std::optional<ini::WriteLock> abandoned;
    std::thread([&] { abandoned.emplace(ini::WriteLockName(folder.Path("kv.ini"))); }).join();
    ASSERT_TRUE(abandoned->Held());

    EXPECT_EQ(loader->WriteProfileString("kvcw", "Left", "7"), 0);
    char value[8] = "";
    EXPECT_EQ(loader->ReadProfileString("kvcw", "Left", value, sizeof value), 0);
    EXPECT_STREQ(value, "7");
    EXPECT_EQ(loader->DeleteProfileKey("kvcw", "Left"), 0);
    loader->Release();
}
