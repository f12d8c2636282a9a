// KVOLE unloaded by FreeLibrary takes its window classes with it: the control window's
// class and the parking window's. A copy of the library under another name is loaded
// beside the test's own, so that this copy alone is unloaded.
#include "ControlFixture.h"
#include "ServerFolder.h"

namespace {
using namespace kvoletest;

TEST(LibraryUnload, FreeingTheLibraryUnregistersItsWindowClasses) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    const std::string copy = ServerFolder::Get().Path("KVOLEUNLOAD.dll");
    ASSERT_TRUE(CopyFileA(ServerFolder::Get().Server().c_str(), copy.c_str(), FALSE));
    HMODULE library = LoadLibraryA(copy.c_str());
    ASSERT_NE(library, nullptr);
    auto* getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kvole::CLSID_KvOle, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IOleObject* control = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
    factory->Release();
    TestContainer container;
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    // Opened in a window of its own, the control window is made under the parking window.
    ASSERT_EQ(control->DoVerb(OLEIVERB_OPEN, nullptr, &container, 0, container.window, &container.place), S_OK);
    Pump(50);
    IOleWindow* window = nullptr;
    control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window));
    HWND shown = nullptr;
    window->GetWindow(&shown);
    window->Release();
    char className[128] = "";
    GetClassNameA(shown, className, sizeof className);
    control->Close(OLECLOSE_NOSAVE);
    control->SetClientSite(nullptr);
    EXPECT_EQ(control->Release(), 0u);
    Pump(20);
    WNDCLASSA found;
    ASSERT_TRUE(GetClassInfoA(library, className, &found)) << className;
    ASSERT_TRUE(GetClassInfoA(library, "CtlFrameWork_Parking", &found));

    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleA("KVOLEUNLOAD.dll"), nullptr) << "the copy is unloaded";
    EXPECT_FALSE(GetClassInfoA(library, className, &found));
    EXPECT_FALSE(GetClassInfoA(library, "CtlFrameWork_Parking", &found));
    OleUninitialize();
    DeleteFileA(copy.c_str());
}

}
