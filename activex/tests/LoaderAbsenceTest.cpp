// KVOLE whose folder lacks the loader: creating an object fails with E_OUTOFMEMORY and
// leaves nothing behind, and a later creation, once the loader is there, tries again and
// succeeds. KVOLE keeps the loader it found for the life of the process, so this runs in a
// child process (this program running the hidden test below) on a folder of its own.
#include "ControlFixture.h"
#include "ServerFolder.h"

namespace {
using namespace kvoletest;

// The call returns 0 for a variable that is not set, and for a value that does not fit it returns
// the size needed, which is at least the buffer's. Both cases give an empty string.
std::string Environment(const char* name) {
    char value[MAX_PATH] = "";
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length && length < sizeof value ? value : "";
}

// The DISABLED_ prefix keeps an ordinary run from starting this body, which needs the two
// variables that the parent test sets. The parent names it in a filter and allows disabled tests.
TEST(LoaderAbsence, DISABLED_Child) {
    const std::string folder = Environment("KVOLE_BARE_FOLDER");
    const std::string loader = Environment("KVOLE_LOADER_SOURCE");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HMODULE library = LoadLibraryA((folder + "\\KVOLE.dll").c_str());
    ASSERT_NE(library, nullptr);
    auto* getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    for (const CLSID* clsid : {&kvole::CLSID_KvOle, &kvole::CLSID_Autoobject}) {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        // Starts as a pointer that is not null, so the check below proves that the failing
        // creation itself writes null.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), E_OUTOFMEMORY);
        EXPECT_EQ(object, nullptr);
        factory->Release();
    }
    auto* canUnloadNow = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
    EXPECT_EQ(canUnloadNow(), S_OK) << "the failed creations hold nothing";

    // The same library stays loaded while the loader is put beside it. A success now therefore
    // shows that the earlier failure was not remembered.
    ASSERT_TRUE(CopyFileA(loader.c_str(), (folder + "\\KVLOADER.dll").c_str(), FALSE));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kvole::CLSID_KvOle, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IOleObject* control = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK)
        << "the creation after the loader came tries again";
    factory->Release();
    if (control) {
        EXPECT_EQ(control->Release(), 0u);
    }
    OleUninitialize();
}

TEST(LoaderAbsence, CreationFailsWithOutOfMemoryAndALaterOneTriesAgain) {
    // The folder: the server folder's files but the loader.
    const std::string folder = ServerFolder::Get().Path("bare");
    // A folder left by an earlier run that broke off is used again, and its files are copied over.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(ServerFolder::Get().Path("*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> copied;
    do {
        // Skipping directories leaves out the dot entries and the "bare" folder itself, which lies
        // inside the folder being listed. In a do loop, continue jumps to the condition, so the
        // search still moves to the next file.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || lstrcmpiA(found.cFileName, "KVLOADER.dll") == 0) continue;
        ASSERT_TRUE(CopyFileA(ServerFolder::Get().Path(found.cFileName).c_str(), (folder + "\\" + found.cFileName).c_str(), FALSE));
        copied.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The child copies the loader in, so it goes on the list too: RemoveDirectory works only on an
    // empty folder.
    copied.push_back("KVLOADER.dll");

    // A child process inherits these variables, so they must be set before it starts. They are
    // cleared again once it has ended.
    SetEnvironmentVariableA("KVOLE_BARE_FOLDER", folder.c_str());
    SetEnvironmentVariableA("KVOLE_LOADER_SOURCE", ServerFolder::Get().Path("KVLOADER.dll").c_str());
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    ProcessResult child = RunProcess(std::string("\"") + self +
                                     "\" --gtest_filter=LoaderAbsence.DISABLED_Child --gtest_also_run_disabled_tests");
    SetEnvironmentVariableA("KVOLE_BARE_FOLDER", nullptr);
    SetEnvironmentVariableA("KVOLE_LOADER_SOURCE", nullptr);
    EXPECT_EQ(child.exitCode, 0u) << child.output;
    // Google Test also exits with 0 when a filter matches nothing. The line counting one passed
    // test proves that the child's body ran.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    for (const auto& file : copied) DeleteFileA((folder + "\\" + file).c_str());
    RemoveDirectoryA(folder.c_str());
}

}
