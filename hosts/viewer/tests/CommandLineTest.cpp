// The viewer's command line: split into words by the system's rules (checked against the
// shell library's own splitting) and read into what to open and where to render it.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>
#include "ViewerApp.h"

namespace {

std::vector<std::wstring> SystemSplit(const wchar_t* line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> split(words, words + (words ? count : 0));
    LocalFree(words);
    return split;
}

TEST(ViewerCommandLine, WordsSplitAsTheSystemSplitsThem) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> words;
    };
    const Case cases[] = {
        {L"viewer a b", {L"viewer", L"a", L"b"}},
        {L"\"C:\\Program Files\\viewer.exe\" x", {L"C:\\Program Files\\viewer.exe", L"x"}},
        {L"C:\\dir\\viewer.exe\t  x  ", {L"C:\\dir\\viewer.exe", L"x"}},
        {L"viewer \"a b\"c d", {L"viewer", L"a bc", L"d"}},
        {L"viewer a\\\\b\\", {L"viewer", L"a\\\\b\\"}},         // backslashes before no quote stay
        {L"viewer a\\\\\"b c\"", {L"viewer", L"a\\b c"}},       // 2n backslashes: n, and the quote opens
        {L"viewer a\\\"b", {L"viewer", L"a\"b"}},               // 2n+1: n and a quote
        {L"viewer \"Z:\\out dir\\\\\" next", {L"viewer", L"Z:\\out dir\\", L"next"}},
        {L"viewer \"a\"\"b\"", {L"viewer", L"a\"b"}},
        {L"viewer \"\" x", {L"viewer", L"", L"x"}},
        {L"viewer \"open", {L"viewer", L"open"}},
        {L"viewer", {L"viewer"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> words = viewer::SplitCommandLine(c.line);
        EXPECT_EQ(words, c.words) << std::string(c.line, c.line + wcslen(c.line));
        EXPECT_EQ(words, SystemSplit(c.line)) << std::string(c.line, c.line + wcslen(c.line));
    }
}

TEST(ViewerCommandLine, ReadsTheProjectAndTheRenderTargetAndRefusesTheRest) {
    viewer::ViewerCommandLine both =
        viewer::ParseCommandLine(L"\"C:\\a b\\KVVIEWER.exe\" /RENDER \"Z:\\out dir\\x.png\" \"Z:\\my projects\\p.kvd\"");
    EXPECT_TRUE(both.valid);
    EXPECT_EQ(both.renderPath, "Z:\\out dir\\x.png");
    EXPECT_EQ(both.projectPath, "Z:\\my projects\\p.kvd");
    viewer::ViewerCommandLine none = viewer::ParseCommandLine(L"KVVIEWER.exe");
    EXPECT_TRUE(none.valid);
    EXPECT_TRUE(none.projectPath.empty() && none.renderPath.empty());
    for (const wchar_t* refused : {L"KVVIEWER.exe p.kvd /render", L"KVVIEWER.exe a.kvd b.kvd", L"KVVIEWER.exe /x a.kvd"})
        EXPECT_FALSE(viewer::ParseCommandLine(refused).valid) << std::string(refused, refused + wcslen(refused));
}

}  // namespace
