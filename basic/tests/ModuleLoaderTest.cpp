/*
 * Loads module files into an instance through the exported functions and checks handles, lookups,
 * enumerations, callbacks and the errors of refused files. The fixture creates an instance and a
 * folder per process; tests save images there with Save, load them with ZelLoad and pass the
 * handle to the other calls. Several tests also look at engine internals, to see where the
 * instance and module records lie in memory. Failures come back as int16_t codes, some with a text
 * kept in the instance.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <string>
#include "DataTypes.h"
#include "EngineHeap.h"
#include "ImageFixtures.h"
#include "ModuleTable.h"
#include "TypeIndexTable.h"
#include "Variant.h"
#include "kvvb.h"

namespace {

class ModuleLoaderTest : public ::testing::Test {
protected:
    // Creates the folder before the instance; a leftover folder from an earlier run is accepted,
    // since the result of CreateDirectoryA is not checked.
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "kvvb_modules_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
    }
    // The instance ends first, so that its modules are gone before their files. RemoveDirectoryA
    // works only on an empty folder, hence the files go before it.
    void TearDown() override {
        ZelTerminate(instance_);
        for (const auto& f : files_) DeleteFileA(f.c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::string Save(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::string path = folder_ + file;
        // The stream is a temporary and closes with this statement, so the file is complete when
        // its path reaches ZelLoad.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Files written without this entry would stay behind and keep the folder from being
        // removed.
        files_.push_back(path);
        return path;
    }
    std::string Save(const std::string& file, const image::ModuleImage& m) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(image::WriteModuleImage(m, &bytes), 0);
        return Save(file, bytes);
    }
    std::string folder_;
    std::vector<std::string> files_;
    ZEL_INSTANCE instance_ = nullptr;
};

// Reduces the full module to two procedures with their data and one DLL procedure found by name.
// Without globals, class use and prototypes, loading it does not depend on what a host has
// registered.
image::ModuleImage TwoProcedures() {
    image::ModuleImage m = fixtures::FullModule();
    m.globals.clear(); m.globalNames.clear();
    m.hasClassUse = false; m.classUse.clear(); m.prototypes.clear();
    m.classIndex = 0;
    m.dllProcedures = {{0, false, 0}};
    m.dllDeclaredNames = {"Beep"};
    return m;
}

TEST_F(ModuleLoaderTest, LoadFindAndUnloadThroughTheExports) {
    std::string path = Save("forms.zex", TwoProcedures());
    std::string withoutExtension = path.substr(0, path.size() - 4);
    uint32_t handle = 0, again = 0, found = 0;
    // The path has no extension here, so ZelLoad has to add .zex itself.
    ASSERT_EQ(ZelLoad(instance_, withoutExtension.c_str(), &handle), 0);
    EXPECT_NE(handle & 0xFFFF, 0u);
    EXPECT_EQ(ZelLoad(instance_, path.c_str(), &again), 0);
    EXPECT_EQ(again, handle) << "a loaded module is found by its base name";
    EXPECT_EQ(ZelFindModule(instance_, "FORMS", &found), 0);
    EXPECT_EQ(found, handle);
    // Room for a module name of 40 characters and the terminator; a name of 41 is refused at load,
    // as the test of refused images shows.
    char name[41];
    EXPECT_EQ(ZelGetModuleName(instance_, handle, name), 0);
    EXPECT_STREQ(name, "forms");
    uint16_t number = 0, line = 0;
    // The lookup ignores case: the procedure is named "Second". Numbers start at 0, so 1 is the
    // last of two and 2 below is already out of range.
    EXPECT_EQ(ZelFindProc(instance_, handle, "second", &number), 0);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(ZelFindProc(instance_, handle, "", &number), -1017);
    EXPECT_EQ(ZelFindProc(instance_, handle, "Nothing", &number), -1017);
    EXPECT_EQ(ZelGetProcLine(instance_, handle, 1, &line), 0);
    EXPECT_EQ(line, 10);
    EXPECT_EQ(ZelGetProcName(instance_, handle, 2, name), -1017);
    EXPECT_EQ(ZelUnload(instance_, handle), 0);
    // A handle is dead after the first unload and gives -1016, while unloading by an unknown name
    // counts as success.
    EXPECT_EQ(ZelUnload(instance_, handle), -1016);
    EXPECT_EQ(ZelFindModule(instance_, "forms", &found), -1016);
    EXPECT_EQ(ZelUnloadByName(instance_, "forms"), 0) << "a name that is not loaded gives 0";
}

// The instance object, its module table and type index table, and each loaded module's
// record hold native pointers (the module image's tables, bound routines, the next
// record): module code must reach none of them, neither through the address check nor by
// a text address it made that a Variant or String store then frees or resizes.
TEST_F(ModuleLoaderTest, TheInstanceAndItsModuleRecordsLieWhereModuleCodeCannotReachThem) {
    uint32_t handle = 0;
    ASSERT_EQ(ZelLoad(instance_, Save("records.zex", TwoProcedures()).c_str(), &handle), 0);
    zelInstance* instance = InstanceOf(instance_);
    LoadedModule* module = modules::ByHandle(instance, handle);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(instance->typeIndexTable, nullptr) << "the clipboard object's class has an index";
    // The pointers are collected once; the first loop only asks the engine's checks about them,
    // the second tries to free and resize them.
    void* records[] = {instance, instance->moduleTable, module, instance->typeIndexTable,
                       instance->typeIndexTable->entries};
    for (void* record : records) {
        EXPECT_FALSE(engine::LiesInHeapChunk(record, 8)) << "the address check would accept it";
        EXPECT_FALSE(engine::IsLiveBlock(record, nullptr)) << "an array, text or object check would take it for a block";
    }
    if (HasFailure()) return;   // the frees below would wreck the process
    for (void* record : records) {
        // A new watch for each record starts counting at zero. The three refusals are
        // ClearVariant, ZelFreeDescr and ZelReallocMem; ZelMemSize comes after the count is read.
        engine::HeapFaultWatch watch(nullptr, nullptr);
        ZEL_VARIANT text{};
        // The Variant's text pointer is set 4 past the record, so that freeing the text would free
        // the block that starts at the record itself.
        text.type = kVtString;
        text.value.bstr = engine::AddressOf(record) + 4;   // a counted text's length word lies before it
        ClearVariant(nullptr, &text);
        ZEL_STRING_DESCR typed{0, 1, engine::AddressOf(record)};
        ZelFreeDescr(&typed);
        EXPECT_EQ(ZelReallocMem(record, 4), nullptr);
        EXPECT_EQ(watch.Faults(), 3u) << "each refusal is reported to the running code's watch";
        EXPECT_EQ(ZelMemSize(record), 0u) << "a String store would write a text into it";
        EXPECT_TRUE(engine::IsLiveRecord(record, nullptr)) << "the record was freed";
    }
    uint16_t number = 0;
    // The module's tables must still work after the refused calls, which a lookup by name shows.
    EXPECT_EQ(ZelFindProc(instance_, handle, "second", &number), 0);
    EXPECT_EQ(number, 1);
}

TEST_F(ModuleLoaderTest, PrototypesAndParameterNames) {
    uint32_t handle = 0;
    ASSERT_EQ(ZelLoad(instance_, Save("proto.zex", TwoProcedures()).c_str(), &handle), 0);
    uint32_t types[2] = {};
    // The procedure has one parameter, so two types are written and the call returns 1. A capacity
    // of 1 is one short and gives -1070 instead of a cut list.
    EXPECT_EQ(ZelGetProcPrototype(instance_, handle, 1, types, 2), 1) << "capacity = parameters + 1";
    EXPECT_EQ(types[0], 2u);
    EXPECT_EQ(types[1], 8u);
    EXPECT_EQ(ZelGetProcPrototype(instance_, handle, 1, types, 1), -1070);
    EXPECT_EQ(ZelGetProcPrototype(instance_, handle, 9, types, 2), -1017);
    EXPECT_EQ(ZelGetProcPrototype(instance_, 0x00FE0001, 1, types, 2), -1053);
    char names[16];
    EXPECT_EQ(ZelGetParameterNames(instance_, handle, 1, names, sizeof names), 0);
    // The list is "text", its terminator and one more zero that ends the list: 4 + 1 + 1 = 6
    // bytes. The comparison takes a length because the text holds zeros, and a buffer of 5 is
    // refused.
    EXPECT_EQ(std::string(names, 6), std::string("text\0\0", 6));
    EXPECT_EQ(ZelGetParameterNames(instance_, handle, 1, names, 5), -1090);
}

TEST_F(ModuleLoaderTest, EnumerationsOfProceduresAndModules) {
    uint32_t a = 0, b = 0;
    ASSERT_EQ(ZelLoad(instance_, Save("a.zex", TwoProcedures()).c_str(), &a), 0);
    ASSERT_EQ(ZelLoad(instance_, Save("b.zex", fixtures::SmallModule()).c_str(), &b), 0);
    void* e = nullptr;
    ASSERT_EQ(ZelBeginEnumProc(instance_, a, &e), 0);
    // An enumeration holds native pointers: it lies among the instance's own records,
    // where no address the code makes reaches it.
    EXPECT_TRUE(engine::IsLiveRecord(e, nullptr));
    ZEL_PROC_INFO info{};
    // The size argument tells the call how large the caller's structure is. A size that is too
    // small is refused and uses up no entry: the next call still gives the first procedure.
    EXPECT_EQ(ZelGetNextProc(e, &info, 52), -1047);
    ASSERT_EQ(ZelGetNextProc(e, &info, sizeof info), 0);
    EXPECT_STREQ(info.name, "MAIN");
    ASSERT_EQ(ZelGetNextProc(e, &info, sizeof info), 0);
    EXPECT_STREQ(info.name, "Second");
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.lineWord, 3);
    EXPECT_EQ(ZelGetNextProc(e, &info, sizeof info), -1072);
    // Ends this enumeration before e is used again for the modules, or its record would be lost.
    ZelEndEnumProc(e);
    ASSERT_EQ(ZelBeginEnumModule(instance_, &e), 0);
    EXPECT_TRUE(engine::IsLiveRecord(e, nullptr));
    ZEL_MODULE_INFO module{};
    EXPECT_EQ(ZelGetNextModule(e, &module, 46), -1054);
    std::vector<std::string> seen;
    while (ZelGetNextModule(e, &module, sizeof module) == 0) seen.push_back(module.name);
    // Both modules still appear after the refused call with size 46, in the order they were
    // loaded.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    ZelEndEnumModule(e);
}

TEST_F(ModuleLoaderTest, RefusedImagesTakeNoSlot) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image::WriteModuleImage(fixtures::SmallModule(), &bytes), 0);
    std::vector<uint8_t> oldVersion = bytes;
    // Turns the low byte of the version 0x0413 into 0x12; the rest of the image stays valid, so
    // the version alone causes the refusal.
    oldVersion[26] = 0x12;
    image::ModuleImage withGlobals = fixtures::SmallModule();
    withGlobals.globals = {{3, 0, 0, 1, 4}};
    withGlobals.globalNames = {"G"};
    int16_t hostValue = 1;
    // The host's G has another type than the module's, which asks for type 3, so the load must
    // fail with 904 and name the variable.
    ASSERT_EQ(ZelCreateGlobal(instance_, "G", 0x80, &hostValue, 1), 0);   // G is an Integer already
    image::ModuleImage missingOrdinal = fixtures::SmallModule();
    missingOrdinal.dllLibraries = {"KERNEL32.DLL"};
    // Asks for the routine by ordinal, so the error text shows '@65000' and not the declared name
    // "Nope".
    missingOrdinal.dllProcedures = {{0, true, 65000}};
    missingOrdinal.dllDeclaredNames = {"Nope"};
    std::string absent = folder_ + "absent.zex";
    // Errors that name a file or a procedure leave that text as the instance's error.
    const struct { std::string path; int16_t code; std::string text; } cases[] = {
        {Save("oldversion.zex", oldVersion), -1013, ""},
        {Save("short.zex", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)), -1012, ""},
        {Save("globals.zex", withGlobals), 904, "Global variable 'G' type mismatch"},
        {Save("ordinal.zex", missingOrdinal), 35, "Sub or Function '@65000' in DLL 'KERNEL32.DLL' not found"},
        {absent, 53, "File '" + absent.substr(0, 40) + "' not found"},
        {folder_ + std::string(41, 'n') + ".zex", 64, ""},
    };
    // The file name in error 53 is cut to 40 characters. The module name of 41 characters gives 64
    // although no such file exists, so its length is checked before the file is looked for.
    for (const auto& c : cases) {
        uint32_t handle = 0;
        EXPECT_EQ(ZelLoad(instance_, c.path.c_str(), &handle), c.code) << c.path;
        // For refusals without a text only the returned code is checked.
        if (c.text.empty()) continue;
        int16_t code = 0;
        char text[200] = "";
        EXPECT_EQ(ZelGetInstanceError(instance_, &code, text, sizeof text), static_cast<int16_t>(c.text.size()));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(std::string(text), c.text);
    }
    void* e = nullptr;
    ZEL_MODULE_INFO module{};
    ASSERT_EQ(ZelBeginEnumModule(instance_, &e), 0);
    // An empty enumeration ends at once, so none of the six refusals left a module behind.
    EXPECT_EQ(ZelGetNextModule(e, &module, sizeof module), -1072) << "no failed load kept a slot";
    ZelEndEnumModule(e);
}

// What the module-loaded (3) and module-unloading (4) callbacks saw of the instance.
struct CallbackView {
    // The defaults are values a working callback replaces, so a call that filled in nothing shows
    // up in the comparisons.
    int32_t kind = -1;
    int16_t moduleStatus = 0;
    uint32_t module = 0;
    ZEL_INSTANCE current = nullptr;
};
// Global because RecordCallback is a plain function and ignores its first argument. It keeps its
// contents between tests, so a test clears it first.
std::vector<CallbackView> g_seen;

int16_t RecordCallback(void*, int32_t kind, ZEL_CONTEXT context) {
    CallbackView view;
    view.kind = kind;
    // Item 5 of a context is the current module's handle. The status is kept and checked later,
    // outside the callback.
    view.moduleStatus = ZelContext(context, 5, &view.module);
    ZelGetCurrentInstance(&view.current);
    g_seen.push_back(view);
    return 0;
}

TEST_F(ModuleLoaderTest, ModuleCallbacksSeeTheirModuleAsCurrent) {
    const ZEL_CALLBACK_PAIR pairs[] = {{3, RecordCallback}, {4, RecordCallback}};
    ASSERT_EQ(ZelRegisterCallbacks(instance_, 2, pairs), 0);
    ZEL_INSTANCE other = nullptr, current = nullptr;
    // Making a second instance current is what gives the test its meaning: loading into instance_
    // has to switch to it for the callbacks and then switch back.
    ASSERT_EQ(ZelInitiate(&other, nullptr), 0);   // now the current instance
    g_seen.clear();
    uint32_t handle = 0, module = 0;
    ASSERT_EQ(ZelLoad(instance_, Save("seen.zex", TwoProcedures()).c_str(), &handle), 0);
    ASSERT_EQ(ZelUnload(instance_, handle), 0);
    // Guards the two index accesses below: one call for the load and one for the unload.
    ASSERT_EQ(g_seen.size(), 2u);
    for (const CallbackView& view : g_seen) {
        EXPECT_EQ(view.moduleStatus, 0) << view.kind;
        EXPECT_EQ(view.module, handle) << view.kind;
        EXPECT_EQ(view.current, instance_) << "the loading instance is current in callback " << view.kind;
    }
    EXPECT_EQ(g_seen[0].kind, 3);
    EXPECT_EQ(g_seen[1].kind, 4);
    EXPECT_EQ(ZelContext(ZelGetInstanceContext(instance_), 5, &module), -2451) << "no current module afterwards";
    EXPECT_EQ(ZelGetCurrentInstance(&current), 0);
    EXPECT_EQ(current, other) << "the current instance is given back";
    EXPECT_EQ(ZelTerminate(other), 0);
}

TEST_F(ModuleLoaderTest, RunningNeedsABasicThread) {
    // Neither a null pointer nor the address of an ordinary int is a thread, and both give -1020.
    EXPECT_EQ(ZelRun(nullptr, "x", ""), -1020);
    int dummy = 0;
    EXPECT_EQ(ZelRunObject(&dummy, "x", "", nullptr), -1020);
}

}  // namespace
