// Basic programs compiled from source, loaded and run on a Basic thread: every .bas in
// tests/programs and its folders runs MAIN and must print exactly its "' expect:" lines,
// in order. A program that stops on an unhandled error names it in an "' error: N line L"
// comment. Programs run in a folder of their own (the current directory, also handed to
// them as their command line); an "' file: NAME FIXTURE" comment asks that the file NAME
// the program left there holds exactly the bytes of tests/data/FIXTURE, a "' given: NAME
// FIXTURE" comment puts those bytes there before the program runs, a "' refuse: CODE"
// comment installs a security callback that refuses that code (and allows every other),
// and a "' instance flags: N" comment sets the instance's flags before the compile.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include "CompileFixture.h"
#include "BuiltinSupport.h"
#include "IntlSettings.h"
#include "ObjectTestHost.h"
#include "TempFolder.h"

namespace {

std::vector<std::string>* printed = nullptr;

int16_t CollectPrint(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (printed) printed->push_back(text ? std::string(::TextOf(text)) : std::string());
    return 0;
}

struct ProgramExpectation {
    std::vector<std::string> lines;
    int errorCode = 0;
    int errorLine = 0;
    std::vector<std::pair<std::string, std::string>> files;   // name the program wrote, fixture
    std::vector<std::pair<std::string, std::string>> given;   // name put there first, fixture
    int32_t refusedCode = 0;
    uint32_t instanceFlags = 0;
};

int32_t refusedSecurityCode = 0;
int16_t RefuseOneCode(ZEL_CONTEXT, int32_t code) { return code == refusedSecurityCode ? 0 : 1; }

// The two names after a comment's tag.
std::pair<std::string, std::string> NamePair(const std::string& text) {
    std::istringstream names(text);
    std::string name, fixture;
    names >> name >> fixture;
    return {name, fixture};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramExpectation ExpectationsOf(const std::string& source) {
    ProgramExpectation e;
    std::istringstream lines(source);
    std::string line;
    const std::string expect = "' expect:", error = "' error:", file = "' file:", given = "' given:",
                      refuse = "' refuse:", flags = "' instance flags:";
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find(expect);
        if (at != std::string::npos) {
            std::string rest = line.substr(at + expect.size());
            e.lines.push_back(rest.empty() ? rest : rest.substr(1));   // one blank after the colon
            continue;
        }
        at = line.find(file);
        if (at != std::string::npos) {
            e.files.push_back(NamePair(line.substr(at + file.size())));
            continue;
        }
        at = line.find(given);
        if (at != std::string::npos) {
            e.given.push_back(NamePair(line.substr(at + given.size())));
            continue;
        }
        at = line.find(flags);
        if (at != std::string::npos) {
            e.instanceFlags = static_cast<uint32_t>(strtoul(line.c_str() + at + flags.size(), nullptr, 0));
            continue;
        }
        at = line.find(refuse);
        if (at != std::string::npos) {
            e.refusedCode = atoi(line.c_str() + at + refuse.size());
            continue;
        }
        at = line.find(error);
        if (at != std::string::npos)
            sscanf(line.c_str() + at + error.size(), " %d line %d", &e.errorCode, &e.errorLine);
    }
    return e;
}

// The .bas files of a folder below tests/programs ("" for tests/programs itself) and of
// every folder inside it, as paths below tests/programs.
void CollectPrograms(const std::string& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((KVVB_TEST_PROGRAMS "/" + folder + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != "." && name != "..") CollectPrograms(folder + name + "/", names);
        } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bas") == 0) {
            names.push_back(folder + name);
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// The programs, as paths below tests/programs: its own and those of its folders.
std::vector<std::string> ProgramFiles() {
    std::vector<std::string> names;
    CollectPrograms("", names);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> OptimisedRuns() {
    std::vector<std::string> runs = ProgramFiles();
    for (std::string& run : runs) run += " -O";
    return runs;
}

struct BasicProgram : CompileFixture, ::testing::WithParamInterface<std::string> {
    void* thread = nullptr;
    std::vector<std::string> lines;

    void SetUp() override {
        CompileFixture::SetUp();
        ApplyIntlSettings(IntlSettings{});
        printed = &lines;
        ASSERT_EQ(ZelSetUserIOCallBack(instance, CollectPrint), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        objecthost::g_liveObjects = 0;
    }
    void TearDown() override {
        printed = nullptr;
        ApplyIntlSettings(IntlSettings{});   // a program's date-order option ends with it
        CompileFixture::TearDown();
    }
};

// A program named with " -O" after it is compiled with the peephole pass.
TEST_P(BasicProgram, PrintsWhatItsCommentsExpect) {
    std::string file = GetParam().substr(0, GetParam().find(' '));
    bool optimised = file.size() != GetParam().size();
    std::string source = ReadFile(std::string(KVVB_TEST_PROGRAMS "/") + file);
    ASSERT_FALSE(source.empty()) << GetParam();
    ProgramExpectation expected = ExpectationsOf(source);
    ASSERT_EQ(ZelSetInstanceFlags(instance, expected.instanceFlags), 0);
    ASSERT_EQ(Compile(source, optimised ? "-O" : nullptr), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);

    TempFolder work("program");
    for (const auto& [name, fixture] : expected.given)
        work.Write(name, TempFolder::ReadFile(std::string(KVVB_TEST_DATA "/") + fixture));
    refusedSecurityCode = expected.refusedCode;
    if (expected.refusedCode) ASSERT_EQ(ZelSetSecurityCallBack(instance, RefuseOneCode), 0);
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(work.path.c_str()));
    ASSERT_EQ(ZelSetCommandLine(thread, work.path.c_str()), 0);
    int16_t status = ZelCallProc(thread, module, main, nullptr);
    SetCurrentDirectoryA(previous);
    if (expected.errorCode == 0) {
        EXPECT_EQ(status, 0);
        if (status != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            ADD_FAILURE() << "error " << info.code << " line " << info.line << ": " << info.text;
        }
    } else {
        EXPECT_EQ(status, -1003) << "an unhandled error stops the thread";
        ZEL_ERROR_INFO info{};
        ASSERT_EQ(ZelGetErrorInfo(thread, &info, sizeof info), 0);
        EXPECT_EQ(info.code, expected.errorCode) << info.text;
        EXPECT_EQ(info.line, expected.errorLine);
        EXPECT_EQ(ZelThreadHalt(thread), 0);
    }
    EXPECT_EQ(lines, expected.lines) << (getenv("KVVB_LISTING") ? Listing(getenv("KVVB_LISTING")) : "");
    // Every object the program made is released once its module is gone.
    EXPECT_EQ(ZelUnload(instance, module), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 0);
    for (const auto& [name, fixture] : expected.files) {
        std::string want = TempFolder::ReadFile(std::string(KVVB_TEST_DATA "/") + fixture);
        ASSERT_FALSE(want.empty()) << fixture;
        EXPECT_EQ(work.Read(name), want) << name << " against " << fixture;
    }
}

std::string ProgramTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.find('.'));
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, BasicProgram, ::testing::ValuesIn(ProgramFiles()), ProgramTestName);
INSTANTIATE_TEST_SUITE_P(OptimisedPrograms, BasicProgram, ::testing::ValuesIn(OptimisedRuns()), ProgramTestName);

}  // namespace

namespace {

// DoEvents lets window messages through; a handler that halts the thread stops the pump
// at once (the next message waits) and ends the loop that called it.
void* haltedThread = nullptr;
bool dispatchedAfterHalt = false;
LRESULT CALLBACK HaltingWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP) {
        ZelThreadHalt(haltedThread);
        return 0;
    }
    if (message == WM_APP + 1) {
        dispatchedAfterHalt = true;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

struct DoEventsProgram : CompileFixture {};

TEST_F(DoEventsProgram, AHaltAskedForDuringDispatchEndsTheRun) {
    ASSERT_EQ(Compile("Sub Main\r\n    Do\r\n        DoEvents\r\n    Loop\r\nEnd Sub\r\n"), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    ASSERT_EQ(ZelCreateThread(instance, &haltedThread), 0);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HaltingWindow;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KvvbHaltingWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KvvbHaltingWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_APP, 0, 0);
    PostMessageA(window, WM_APP + 1, 0, 0);
    EXPECT_EQ(ZelCallProc(haltedThread, module, main, nullptr), -1005) << "halted";
    EXPECT_FALSE(dispatchedAfterHalt);
    MSG waiting;
    EXPECT_TRUE(PeekMessageA(&waiting, window, WM_APP + 1, WM_APP + 1, PM_REMOVE));
    DestroyWindow(window);
}

}  // namespace

namespace {

// A host whose user output callback asks for a suspension gets the same text again when
// it resumes the thread; the program then goes on with its next statement.
std::vector<std::string> screen;
int suspensionsLeft = 0;
int16_t SuspendingScreen(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    screen.push_back(text ? std::string(::TextOf(text)) : std::string());
    if (suspensionsLeft > 0) {
        --suspensionsLeft;
        return -1083;
    }
    return 0;
}

struct SuspendingPrint : CompileFixture {};

TEST_F(SuspendingPrint, ResumingHandsTheSameTextOverAgain) {
    ASSERT_EQ(Compile("Sub Main\r\n    Print \"one\"; 1\r\n    Print \"two\"\r\nEnd Sub\r\n"), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    ASSERT_EQ(ZelSetUserIOCallBack(instance, SuspendingScreen), 0);
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    screen.clear();
    suspensionsLeft = 2;
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    EXPECT_EQ(ZelResumeThread(thread, 1), -1083) << "suspended a second time";
    EXPECT_EQ(ZelResumeThread(thread, 1), 0);
    EXPECT_EQ(screen, (std::vector<std::string>{"one 1 ", "one 1 ", "one 1 ", "two"}));
}

}  // namespace

namespace {

// EMIT and CRTEMIT print to the host's emit channel: the text of the statement and the
// low flag bits (1: no line end, 2: CRTEMIT).
std::vector<std::pair<std::string, uint16_t>> emitted;
int16_t CollectEmit(ZEL_STRING_DESCR* text, uint16_t flags) {
    emitted.emplace_back(text ? std::string(::TextOf(text)) : std::string(), flags);
    return 0;
}

struct EmitProgram : CompileFixture {};

TEST_F(EmitProgram, EmitStatementsReachTheEmitCallback) {
    ASSERT_EQ(ZelSetEmitCallBack(instance, CollectEmit), 0);
    ASSERT_EQ(Compile("Sub Main\r\n    Emit \"a\"; 1\r\n    CrtEmit \"b\";\r\n    Emit\r\nEnd Sub\r\n"), 0)
        << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    emitted.clear();
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), 0);
    using Emitted = std::pair<std::string, uint16_t>;
    EXPECT_EQ(emitted, (std::vector<Emitted>{{"a 1 ", 0}, {"b", 3}, {"", 0}}));
}

TEST_F(EmitProgram, WithoutAnEmitCallbackEmitIsAName) {
    EXPECT_NE(Compile("Sub Main\r\n    Emit \"a\"\r\nEnd Sub\r\n"), 0);
}

}  // namespace

namespace {

// A module stays loaded while any frame of it runs, however its calls were made and left:
// the host's output callback tries to unload it at every Print.
ZEL_INSTANCE unloadingInstance = nullptr;
uint32_t unloadingModule = 0;
std::vector<int16_t> unloadStatuses;
int16_t TryUnload(ZEL_STRING_DESCR*, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    unloadStatuses.push_back(ZelUnload(unloadingInstance, unloadingModule));
    return 0;
}

struct RunningModule : CompileFixture {};

TEST_F(RunningModule, CannotBeUnloadedWhateverWayItsFramesWereLeft) {
    // Second calls of a procedure go the quick way in; a Variant result and an error
    // unwinding through nested calls leave such frames the full way.
    const char* source =
        "Function Depth(n As Long) As Long\r\n"
        "    If n > 0 Then\r\n        Depth = Depth(n - 1) + 1\r\n    Else\r\n        Print \"deepest\"\r\n    End If\r\n"
        "End Function\r\n"
        "Function Boxed(n As Long) As Variant\r\n    Boxed = n\r\nEnd Function\r\n"
        "Function Fails(n As Long) As Long\r\n"
        "    If n > 0 Then\r\n        Fails = Fails(n - 1)\r\n    Else\r\n        Error 5\r\n    End If\r\n"
        "End Function\r\n"
        "Sub Main\r\n"
        "    Dim r As Long, v As Variant\r\n"
        "    r = Depth(3) + Depth(3)\r\n"
        "    v = Boxed(1)\r\n    v = Boxed(2)\r\n"
        "    On Error Resume Next\r\n    r = Fails(2)\r\n    r = Fails(2)\r\n    On Error GoTo 0\r\n"
        "    Print \"back in Main\"; r + v\r\n"
        "End Sub\r\n";
    unloadingInstance = instance;
    ASSERT_EQ(ZelSetUserIOCallBack(instance, TryUnload), 0);
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    for (const char* options : {static_cast<const char*>(nullptr), "-O"}) {
        ASSERT_EQ(Compile(source, options), 0) << MessagesText();
        ASSERT_EQ(ZelLoad(instance, output.c_str(), &unloadingModule), 0);
        uint16_t main = 0;
        ASSERT_EQ(ZelFindProc(instance, unloadingModule, "MAIN", &main), 0);
        unloadStatuses.clear();
        EXPECT_EQ(ZelCallProc(thread, unloadingModule, main, nullptr), 0) << (options ? options : "");
        EXPECT_EQ(unloadStatuses, (std::vector<int16_t>{-1018, -1018, -1018})) << (options ? options : "");
        EXPECT_EQ(ZelUnload(instance, unloadingModule), 0) << "nothing runs it any more";
    }
}

}  // namespace
