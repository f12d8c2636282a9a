/*
 * Checks the holders that carry text between ANSI, BSTR and resource form, then the library
 * object, one heap shared by several threads, and how the process ends behind an assertion box.
 * The holder tests work on the fixture's instance; the others need no fixture. Several tests ask
 * the memory manager for a block's size or owning heap, so they cover allocation as well as text.
 * The last test starts this same executable again as a child and answers its box from outside.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>
#include "Assertion.h"
#include "AssertionBoxWatcher.h"
#include "EngineFixture.h"
#include "EngineLibrary.h"
#include "OleString.h"
#include "ResString.h"

namespace {
using HolderTest = EngineFixture;
}

TEST_F(HolderTest, ResStringLoadsOnDemand) {
    zelResString none(instance, 0u, 0u);
    EXPECT_STREQ(none.GetText(), "");
    zelResString message(instance, 7u, 0u);
    EXPECT_STREQ(message.GetText(), "Out of memory");
    // The order of the two checks matters: the first read of an id without a string gives empty
    // text, and only later reads give the message.
    zelResString missing(instance, 4242u, 0u);
    EXPECT_STREQ(missing.GetText(), "") << "first call: the empty text";
    EXPECT_STREQ(missing.GetText(), "resource id: 4242 not found") << "later calls: the held text";
    zelResString sized(instance, 0u, 12u);
    const char* buffer = sized.GetText();
    // ZelMemSize reports the block's size, here 16 for the 12 asked for.
    EXPECT_EQ(ZelMemSize(const_cast<char*>(buffer)), 16u);
    zelResString assigned(instance, "copied");
    EXPECT_STREQ(assigned.GetText(), "copied");
    // The load replaces the assigned text. Its result is not a length: it is 1, while "object" has
    // six letters.
    EXPECT_EQ(assigned.Load(253), 1);
    EXPECT_STREQ(assigned.GetText(), "object");
}

TEST_F(HolderTest, OleStringMakesTheMissingFormOnce) {
    zelOleString empty(instance, 1, 0);
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetBstr(), nullptr);
    zelOleString sized(instance, 1, 10);
    ASSERT_NE(sized.GetText(), nullptr);
    EXPECT_EQ(ZelMemSize(sized.GetText()), 16u);
    EXPECT_EQ(SysStringLen(sized.GetBstr()), 10u);

    zelOleString text(instance, 1, 0);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" would become part of \xDF.
    text.Assign("Gr\xFC\xDF" "e");   // ANSI (code page 1252) bytes
    BSTR first = text.GetBstr();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first), L"Grüße");
    EXPECT_EQ(text.GetBstr(), first) << "converted once";
    text.Append(" und mehr");
    EXPECT_STREQ(text.GetText(), "Gr\xFC\xDF" "e und mehr");
    // Only FC and DC differ in case here; DF is the same byte on both sides.
    EXPECT_EQ(text.CompareNoCase("GR\xDC\xDF" "E UND MEHR"), 0);
    EXPECT_NE(text.CompareNoCase("other"), 0);
    // In code page 1252 "Grüße " is six bytes, one per letter plus the space, which leaves the
    // eight of "und mehr".
    text.DropFront(6);
    EXPECT_STREQ(text.GetText(), "und mehr");
    EXPECT_EQ(text.GetLength(), 8u);

    BSTR incoming = SysAllocString(L"from OLE");
    zelOleString back(instance, 1, 0);
    back.AllocBstr(incoming);
    SysFreeString(incoming);
    EXPECT_STREQ(back.GetText(), "from OLE");
    *back.GetBstrAt(0) = L'F';
    EXPECT_STREQ(back.GetText(), "From OLE") << "the ANSI copy was dropped and made again";

    // With 0 as the second argument the BSTR carries the ANSI bytes unconverted, hence the casts.
    zelOleString bytes(instance, 0, 0);
    bytes.AllocBstr("ansi bytes");
    EXPECT_STREQ(reinterpret_cast<char*>(bytes.GetBstr()), "ansi bytes");
    EXPECT_STREQ(bytes.GetText(), "ansi bytes");
    bytes.DropFront(5);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes.GetBstr()), "bytes");
    // A failed load returns 0 and keeps the held text; the successful one below returns the new
    // length, 3.
    EXPECT_EQ(bytes.LoadResourceText(engine::Library().module, 9999), 0u);
    EXPECT_STREQ(bytes.GetText(), "bytes");
    EXPECT_EQ(bytes.LoadResourceText(engine::Library().module, 251), 3u);
    EXPECT_STREQ(bytes.GetText(), "ZEX");
}

TEST(StringFunnel, ConvertsOrPassesThrough) {
    CStringFunnel wide(1);
    EXPECT_EQ(wide.Convert(nullptr), nullptr);
    // Both results are taken before either is compared, so a buffer reused by the second call
    // would show.
    const char* a = wide.Convert(L"first");
    const char* b = wide.Convert(L"second");
    EXPECT_STREQ(a, "first") << "results live until the funnel ends";
    EXPECT_STREQ(b, "second");
    ZEL_HEAP owner = nullptr;
    ZelQueryHeap(const_cast<char*>(a), &owner);
    EXPECT_EQ(owner, wide.Heap());
    CStringFunnel narrow(0);
    const WCHAR* same = L"x";
    EXPECT_EQ(narrow.Convert(same), reinterpret_cast<const char*>(same));
}

TEST(LibraryObject, PlatformAndDoubleByteFlag) {
    engine::zelDllInst& library = engine::Library();
    EXPECT_EQ(library.platform, 1) << "Windows NT";
    EXPECT_EQ(library.doubleByte, 0) << "the table has no string 284";
    EXPECT_NE(library.lockListSlot, TLS_OUT_OF_INDEXES);
    ZEL_HEAP cursor = nullptr;
    char name[64];
    bool found = false;
    // Null both starts and ends the walk, so the cursor can only be tested after a step.
    do {
        MMMalHeap(&cursor, nullptr, nullptr, nullptr, name);
        found = found || (cursor == library.heap && std::string(name) == "zelDllInst::zelDllInst");
    } while (cursor);
    EXPECT_TRUE(found);
}

TEST(HeapConcurrency, ThreadsAllocateAndFreeInOneHeap) {
    ZEL_HEAP heap = ZelCreateHeapEx(0x8000, 0, "shared");
    std::vector<std::thread> workers;
    // Each worker counts in its own element, so the counters need no lock.
    std::vector<int> mismatches(4, 0);
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while workers run.
        workers.emplace_back([&, w] {
            for (int round = 0; round < 300; ++round) {
                std::vector<unsigned char*> blocks;
                for (uint32_t size : {8u, 100u, 300u, 5000u}) {
                    auto* p = static_cast<unsigned char*>(ZelAllocMem(heap, size));
                    memset(p, w + 1, size);
                    blocks.push_back(p);
                }
                for (unsigned char* p : blocks) {
                    uint32_t usable = ZelMemSize(p);
                    // The smallest request is 8 bytes, so each byte compared was written.
                    for (uint32_t i = 0; i < 8 && i < usable; ++i) mismatches[w] += p[i] != w + 1;
                    ZelFreeMem(p);
                }
            }
        });
    }
    // Joining comes before the counters are read and the heap is destroyed.
    for (std::thread& t : workers) t.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
    uint32_t inUse = 1;
    ZEL_HEAP cursor = nullptr;
    do MMMalHeap(&cursor, nullptr, nullptr, &inUse, nullptr); while (cursor && cursor != heap);
    EXPECT_EQ(inUse, 128u) << "only the heap's name is left (a raised small block)";
    ZelDestroyHeap(heap);
}

// Run by AnsweringNoEndsTheProcess in a child process: an assertion nobody continues.
TEST(AssertionExit, DISABLED_Child) { AssertionFailed("child", "test", 1); }

TEST(AssertionExit, AnsweringNoEndsTheProcess) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The quotes keep a path with spaces in one piece.
    std::string command = std::string("\"") + exe + "\" --gtest_filter=AssertionExit.DISABLED_Child --gtest_also_run_disabled_tests";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // No time limits of the test's own: on a loaded machine the child may take long to
    // start or to end, and ctest's time-out still ends a test that really hangs.
    HWND box = nullptr;
    while (!box && WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) box = FindAssertionBox(process.dwProcessId);
    EXPECT_NE(box, nullptr) << "the child ended without showing its assertion box";
    // A press that arrives while the box is still being set up can be lost: press No
    // until the child has ended.
    while (box && WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
    // The child has ended by now, so this is its final code.
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0xDEADu);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
