// Basic programs compiled from source, loaded and run on a Basic thread: every .bas in
// tests/programs runs MAIN and must print exactly its "' expect:" lines, in order. A
// program that stops on an unhandled error names it in an "' error: N line L" comment.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include "CompileFixture.h"
#include "BuiltinSupport.h"
#include "IntlSettings.h"
#include "ObjectTestHost.h"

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
};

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
    const std::string expect = "' expect:", error = "' error:";
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find(expect);
        if (at != std::string::npos) {
            std::string rest = line.substr(at + expect.size());
            e.lines.push_back(rest.empty() ? rest : rest.substr(1));   // one blank after the colon
            continue;
        }
        at = line.find(error);
        if (at != std::string::npos)
            sscanf(line.c_str() + at + error.size(), " %d line %d", &e.errorCode, &e.errorLine);
    }
    return e;
}

std::vector<std::string> ProgramFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(KVVB_TEST_PROGRAMS "/*.bas", &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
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
        CompileFixture::TearDown();
    }
};

TEST_P(BasicProgram, PrintsWhatItsCommentsExpect) {
    std::string source = ReadFile(std::string(KVVB_TEST_PROGRAMS "/") + GetParam());
    ASSERT_FALSE(source.empty()) << GetParam();
    ProgramExpectation expected = ExpectationsOf(source);
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);

    int16_t status = ZelCallProc(thread, module, main, nullptr);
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
}

INSTANTIATE_TEST_SUITE_P(Programs, BasicProgram, ::testing::ValuesIn(ProgramFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
