// A server without a loader beside it: the creation shows the start failure and fails.
// The copy has another name than the server's, so the loader is looked for beside the
// file that was loaded, not by cutting a fixed-length name off its path.
#include <gtest/gtest.h>
#include "ModalWatcher.h"
#include "ServerFixture.h"

namespace {
using namespace kvapplictest;

TEST(StartFailure, ALoaderMissingBesideTheServerFailsTheCreationWithItsMessage) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "elvane kvapplic alone " + std::to_string(GetCurrentProcessId());
    const std::string copy = folder + "\\Automation Server Copy.dll";
    CreateDirectoryA(folder.c_str(), nullptr);
    // The real loader stands beside the copy under a name that is not the loader's, so a
    // path made by replacing the copy's last 12 characters would find it.
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\KVAPPLIC.dll").c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\KVLOADER.dll").c_str(), (folder + "\\Automation Serkvloader.dll").c_str(), FALSE));
    HMODULE server = LoadLibraryA(copy.c_str());
    ASSERT_NE(server, nullptr);
    auto* getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(server, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kvapplic::CLSID_KV, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IDispatch* application = nullptr;
    {
        ModalWatcher watcher("KV Application", IDOK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&application)), E_FAIL);
        EXPECT_TRUE(watcher.Seen());
        EXPECT_EQ(watcher.Text(), "Error loading kvloader.dll");
    }
    EXPECT_EQ(application, nullptr);
    factory->Release();
    FreeLibrary(server);
    DeleteFileA(copy.c_str());
    DeleteFileA((folder + "\\Automation Serkvloader.dll").c_str());
    RemoveDirectoryA(folder.c_str());
}

}
