// Control modules: loading by file name, VBINITCC and VBTERMCC, and unloading, which is
// refused while objects of the module's classes exist.
#include "EngineFixture.h"
#include "PictureFixtures.h"

namespace {
template <typename Function>
Function TestExport(const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), name));
}
}  // namespace

TEST_F(EngineTest, LoadFailuresAnswerTheirStep) {
    EXPECT_EQ(TRRegisterModelFile(30, "TESTCTL.KVX"), 1);
    EXPECT_EQ(TRRegisterModelFile(instance, nullptr), 2);
    EXPECT_EQ(host.Last(19)->p1, 5002);
    size_t before = host.messages.size();
    EXPECT_EQ(TRRegisterModelFile(instance, "NOSUCH.KVX"), 3);
    EXPECT_EQ(host.messages.size(), before);  // a missing module raises no message
    // Only bare names inside the engine's folder are loaded.
    for (const char* name : {"..\\bin\\TESTCTL.KVX", "C:\\windows\\system32\\user32.dll", "sub/TESTCTL.KVX", ""})
        EXPECT_EQ(TRRegisterModelFile(instance, name), 3) << name;
    // A library without VBINITCC is no control module.
    EXPECT_EQ(TRRegisterModelFile(instance, "kvvb.dll"), 4);
    EXPECT_EQ(host.Last(19)->p1, 5004);
    EXPECT_STREQ(reinterpret_cast<const char*>(host.Last(19)->p2), "kvvb.dll");
}

TEST_F(EngineTest, InitGetsVersionAndRunFlagAndUnloadWaitsForObjects) {
    LoadControls();
    HMODULE pin = LoadLibraryA("TESTCTL.KVX");  // keeps the counters readable after the unload
    int version = 0;
    EXPECT_EQ(TestExport<int (*)(int*)>("TestControlsLastInit")(&version), 0);  // a design instance
    EXPECT_EQ(version, 768);
    auto termCount = TestExport<int (*)()>("TestControlsTermCount");
    int terms = termCount();

    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    EXPECT_EQ(TRCanUnRegisterModelFile(instance, "testctl.kvx"), 0);
    EXPECT_EQ(TRUnRegisterModelFile(instance, "testctl.kvx"), -1);
    EXPECT_NE(TRGetModel(instance, "KVTestButton"), nullptr);
    EXPECT_EQ(TRFormDeleteControl(button), 0);
    EXPECT_EQ(TRCanUnRegisterModelFile(instance, "TESTCTL.KVX"), 1);
    EXPECT_EQ(TRUnRegisterModelFile(instance, "TESTCTL.KVX"), 0);
    EXPECT_EQ(host.Count(47), 11);  // one per class of the module
    EXPECT_EQ(TRGetModel(instance, "KVTestButton"), nullptr);
    EXPECT_EQ(termCount(), terms + 1);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(GUIGetInstance(), "ZiduvudKVTestButton", &wc));  // last instance
    EXPECT_EQ(TRUnRegisterModelFile(instance, "TESTCTL.KVX"), -1);
    EXPECT_EQ(TRUnRegisterModelFile(instance, "OTHER.KVX"), -1);
    // The freed slots are taken again by the next load; built-in indexes never move.
    LoadControls();
    EXPECT_EQ(TRIndexFromClass(instance, "KVTestButton"), 4u);
    EXPECT_EQ(TRIndexFromClass(instance, "KVForm"), 1u);
    TRDeleteForm(instance, form);
    FreeLibrary(pin);
}

TEST(Modules, RunInstancesInitAsRunTimeAndEndTheirModules) {
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_RUN | TRF_EVENTS), 0);
    ASSERT_EQ(TRRegisterModelFile(handle, "TESTCTL.KVX"), 0);
    HMODULE module = GetModuleHandleA("TESTCTL.KVX");
    int version = 0;
    auto lastInit = reinterpret_cast<int (*)(int*)>(GetProcAddress(module, "TestControlsLastInit"));
    EXPECT_EQ(lastInit(&version), 1);
    auto termCount = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestControlsTermCount"));
    int terms = termCount();
    // Keep the library mapped so its counter can be read after the instance ends it.
    HMODULE pin = LoadLibraryA("TESTCTL.KVX");
    EXPECT_EQ(TRDestroy(handle), 0);
    EXPECT_EQ(termCount(), terms + 1);
    FreeLibrary(pin);
}

// The version a module's VBINITCC gets is the settings file's "VBXVersion" when it has
// one. The instance is given a settings file of its own: TR.INI is one for every test
// program running at the same time.
TEST(Modules, InitGetsTheVersionOfTheInstancesSettingsFile) {
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_RUN | TRF_EVENTS), 0);
    const std::string settings = TempPath("kv_modules.ini");
    MEMCopyStringN(TRSystemFromHandle(handle)->iniFile, settings.c_str(), sizeof TRSystemFromHandle(handle)->iniFile);
    HMODULE pin = LoadLibraryA("TESTCTL.KVX");
    auto lastInit = reinterpret_cast<int (*)(int*)>(GetProcAddress(pin, "TestControlsLastInit"));
    ASSERT_TRUE(lastInit);
    for (const char* stored : {static_cast<const char*>("1024"), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(stored ? stored : "none");
        WritePrivateProfileStringA("Trellimore", "VBXVersion", stored, settings.c_str());
        ASSERT_EQ(TRRegisterModelFile(handle, "TESTCTL.KVX"), 0);
        int version = 0;
        EXPECT_EQ(lastInit(&version), 1);
        EXPECT_EQ(version, stored ? 1024 : 768);
        EXPECT_EQ(TRUnRegisterModelFile(handle, "TESTCTL.KVX"), 0);
    }
    EXPECT_EQ(TRDestroy(handle), 0);
    FreeLibrary(pin);
    DeleteFileA(settings.c_str());
}

// With the data-control module loaded, the engine finds data controls through it and
// tells it of every focus change of a control that may be bound.
TEST_F(EngineTest, TheDataControlModuleListsDataControlsAndHearsOfFocus) {
    LoadControls();
    ASSERT_EQ(TRRegisterModelFile(instance, "TRDATA.VBX"), 0);
    HMODULE data = GetModuleHandleA("TRDATA.VBX");
    auto reports = reinterpret_cast<int (*)(HCTL*, int*, int)>(GetProcAddress(data, "TestDataReports"));
    auto clear = reinterpret_cast<void (*)()>(GetProcAddress(data, "TestDataClearReports"));
    ASSERT_TRUE(reports && clear);
    UINT form = ShownForm(300, 200, SW_SHOW);
    HCTL orders = Add(form, "KVTestData"), customers = Add(form, "KVTestData");
    IOBJSetName(orders, "Orders");
    IOBJSetName(customers, "Customers");
    HCTL bound = Add(form, "KVProbe");
    HCTL first = Add(form, "TRPushButton"), second = Add(form, "TRPushButton");
    Place(first, 10, 10, 60, 24);
    Place(second, 10, 50, 60, 24);
    int flag = 0;
    struct Case {
        const char* source;
        HCTL found;
    } cases[] = {{"Customers", customers}, {"orders", orders}, {IOBJGetName(first), nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        std::string source = c.source;
        ASSERT_EQ(TRSetControlProperty(bound, TR_STDPROPERTY(40), LPARAM(source.c_str())), 0);
        EXPECT_EQ(TRGetDataSourceControl(bound, &flag), c.found) << source;   // only data controls count
        EXPECT_EQ(flag, 1);
    }

    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    SetFocus(first->window);
    clear();
    SetFocus(second->window);
    HCTL objects[8] = {};
    int actions[8] = {};
    int count = reports(objects, actions, 8);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(objects[0], first);
    EXPECT_EQ(actions[0], 2);   // lost
    EXPECT_EQ(objects[1], second);
    EXPECT_EQ(actions[1], 1);   // gained
    TRFormAttrSet(instance, form, 3, 2);
    TRDeleteForm(instance, form);
    EXPECT_EQ(TRUnRegisterModelFile(instance, "TRDATA.VBX"), 0);
    EXPECT_EQ(TRSystemFromHandle(instance)->dataEntries[kDataGetDataControl], nullptr);
}
