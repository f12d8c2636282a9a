// The built kvvb.dll itself: its exports by name, its own string table and its memory.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

namespace {
// Holds the library loaded for one test. Pointers obtained through `Get` are valid only while this
// object lives, and a copy would release the same module twice, so each test keeps a single local
// one.
struct Library {
    HMODULE module = LoadLibraryA("kvvb.dll");
    ~Library() {
        if (module) FreeLibrary(module);
    }
    // The cast checks nothing: `F` must match the export's real signature. A missing export gives
    // null, which is why tests assert the pointers before calling them.
    template <typename F> F Get(const char* name) { return reinterpret_cast<F>(GetProcAddress(module, name)); }
};
}

TEST(KvvbLibrary, ExportsItsInterfaceByName) {
    Library kvvb;
    ASSERT_NE(kvvb.module, nullptr);
    const char* names[] = {"ZelCreateHeapEx", "ZelCreateHeap", "ZelDestroyHeap", "ZelAllocMem", "ZelFreeMem",
        "ZelMemSize", "ZelReallocMem", "ZelQueryHeap", "ZelHeapSize", "MMMalStat", "MMMalHeap",
        "ZelCreateStringDescr", "ZelCreateSzDescr", "ZelSetStringDescr", "ZelFreeDescr", "ZelAllocStringLen",
        "ZelAllocString", "ZelFreeString", "ZelStringLen", "ZelGetBstrHeap", "ZelGetPlainErrorText",
        "ZelGetInstanceError", "ZelGetErrorText", "ZelSetObjLong", "ZelGetObjLong", "ZelSetObjLongCount",
        "ZelGetObjLongCount", "ZelSetInstanceLong", "ZelGetInstanceLong", "ZelHelpContext", "ZelLockParam",
        "ZelLockVariable", "ZelEngineAddressToPointer", "ZelPointerToEngineAddress", "ZelReleaseEngineHandle"};
    for (const char* name : names) EXPECT_NE(GetProcAddress(kvvb.module, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(kvvb.module, "GetDllFactory"), nullptr) << "a plain function library";
}

TEST(KvvbLibrary, CreatesInstancesAndRegistersThroughItsExports) {
    Library kvvb;
    ASSERT_NE(kvvb.module, nullptr);
    auto initiate = kvvb.Get<int16_t (*)(void**, HWND, uint32_t)>("ZelInitiateEx");
    auto terminate = kvvb.Get<int16_t (*)(void*)>("ZelTerminate");
    auto version = kvvb.Get<uint16_t (*)()>("ZelVersion");
    auto registerConst = kvvb.Get<int16_t (*)(void*, const char*, uint32_t, uint16_t, const void*)>("ZelRegisterConst");
    auto getClass = kvvb.Get<uint32_t (*)(void*, const char*)>("ZelGetClass");
    ASSERT_TRUE(initiate && terminate && version && registerConst && getClass);
    EXPECT_EQ(version(), 832);
    void* instance = nullptr;
    ASSERT_EQ(initiate(&instance, nullptr, 0), 0);
    int32_t value = 5;
    EXPECT_EQ(registerConst(instance, "Five", 0x81, 2, &value), 0);
    // Registering the same name again is refused with -2110 and does not replace the first
    // constant.
    EXPECT_EQ(registerConst(instance, "Five", 0x81, 2, &value), -2110);
    // "Five" is a constant and not a class, so the result carries an error: the status in the high
    // word and 15 in the low one. Here -1075 becomes 0xFBCD, giving 0xFBCD000F.
    EXPECT_EQ(getClass(instance, "Five"), (uint32_t(uint16_t(-1075)) << 16) | 15u);
    EXPECT_EQ(terminate(instance), 0);
}

TEST(KvvbLibrary, AnswersFromItsOwnStringTableAndMemory) {
    Library kvvb;
    ASSERT_NE(kvvb.module, nullptr);
    auto text = kvvb.Get<uint16_t (*)(int16_t, char*, uint16_t)>("ZelGetPlainErrorText");
    char buffer[80];
    // The return value is the text's length without its terminating zero, 26 for the message
    // below.
    EXPECT_EQ(text(-1016, buffer, sizeof buffer), 26);
    EXPECT_STREQ(buffer, "Cannot find module by name");
    EXPECT_EQ(text(1201, buffer, sizeof buffer), 60);
    auto allocString = kvvb.Get<char* (*)(const char*)>("ZelAllocString");
    auto freeString = kvvb.Get<void (*)(char*)>("ZelFreeString");
    char* s = allocString("from the library");
    ASSERT_NE(s, nullptr);
    // The string must lie below 4 GB so that its address fits in 32 bits.
    EXPECT_LT(reinterpret_cast<uintptr_t>(s), 0x100000000ull);
    EXPECT_STREQ(s, "from the library");
    // Goes back through the library's own export, since the library's memory functions allocated
    // it.
    freeString(s);
    auto help = kvvb.Get<uint32_t (*)(const char*)>("ZelHelpContext");
    EXPECT_EQ(help("MsgBox"), 13975u);
}

// The exported date conversions against rows of the Python datetime fixtures.
TEST(KvvbLibrary, BuildsAndDissectsSerialDates) {
    Library kvvb;
    auto build = kvvb.Get<int16_t (*)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, double*)>("ZelBuildDate");
    auto dissect = kvvb.Get<void (*)(double, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*,
                                     int16_t*, int16_t*)>("ZelDissectDate");
    ASSERT_TRUE(build && dissect);
    double serial = 0;
    EXPECT_EQ(build(1899, 12, 31, 21, 56, 12, &serial), 0);
    // Day 1 is 1899-12-31, and the time is the fraction of a day: 21:56:12 is 78972 of 86400
    // seconds, or 0.9140277.
    EXPECT_NEAR(serial, 1.9140277777777777, 1e-9);
    // The result pointer may be null when only the status is wanted.
    EXPECT_EQ(build(100, 1, 1, 20, 56, 9, nullptr), 0);
    EXPECT_EQ(build(2023, 2, 29, 0, 0, 0, &serial), 1) << "not a leap year";
    int16_t year = 0, month = 0, day = 0, weekday = 0, dayOfYear = 0, week = 0, hour = 0, minute = 0, second = 0;
    dissect(2958465.083252315, &year, &month, &day, &weekday, &dayOfYear, &week, &hour, &minute, &second);
    // The fraction 0.083252315 is 7193 seconds, or 1:59:53. Weekday 6 is a Friday, counting from
    // Sunday as 1.
    EXPECT_EQ((std::vector<int16_t>{year, month, day, weekday, dayOfYear, week, hour, minute, second}),
              (std::vector<int16_t>{9999, 12, 31, 6, 365, 53, 1, 59, 53}));
    // In a negative serial the fraction still counts forward from midnight: -657434 is 1 January
    // 100 and .8723 of a day is 20:56. Rounding down would give the day before. Unwanted parts may
    // be null.
    dissect(-657434.8723263888, &year, nullptr, nullptr, nullptr, nullptr, nullptr, &hour, nullptr, nullptr);
    EXPECT_EQ(year, 100);
    EXPECT_EQ(hour, 20);
}
