// The viewer program rendering unattended where something fails: no box waits for a user
// who is not there; the box's text goes to the error output and the render ends with a
// failure. The bound below only tells a render that ended from one that waits on a box.
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include "ProgramFolder.h"
#include "ViewerFixture.h"

namespace {

constexpr DWORD kHangBound = 60000;

struct RenderRun {
    bool ended = false;
    DWORD code = 0;
    std::string errors;
    bool pictureWritten = false;
};

std::string ReadFileText(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Wine starts the desktop's window station process with the first window made on it; a
// program started before that on the same desktop can make no window at all, not even
// the box this test is about. The test process makes one first.
void StartTheDesktop() {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window) DestroyWindow(window);
}

// Runs `program /render <folder>\out.png project` with its error output in a file.
RenderRun Render(const std::string& program, const std::string& folder, const std::string& project) {
    RenderRun run;
    StartTheDesktop();
    const std::string picture = folder + "\\out.png";
    const std::string errorsFile = folder + "\\errors.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errors = CreateFileA(errorsFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (errors == INVALID_HANDLE_VALUE) return run;
    std::string command = "\"" + program + "\" /render \"" + picture + "\" \"" + project + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errors;
    startup.hStdError = errors;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                  &startup, &process);
    CloseHandle(errors);
    if (!started) return run;
    run.ended = WaitForSingleObject(process.hProcess, kHangBound) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
    }
    GetExitCodeProcess(process.hProcess, &run.code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.errors = ReadFileText(errorsFile);
    run.pictureWritten = GetFileAttributesA(picture.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileA(errorsFile.c_str());
    DeleteFileA(picture.c_str());
    return run;
}

bool CopyFolderFiles(const std::string& from, const std::string& to, const std::function<bool(const std::string&)>& wanted) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool copied = true;
    do {
        std::string name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !wanted(name)) continue;
        copied = CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) && copied;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return copied;
}

void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

bool EndsWithNoCase(const std::string& name, const char* ending) {
    size_t length = lstrlenA(ending);
    return name.size() >= length && lstrcmpiA(name.c_str() + name.size() - length, ending) == 0;
}

std::string TempFolder(const char* kind) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kvviewer-" + kind + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

TEST(UnattendedRender, ADamagedProjectEndsTheRenderWithTheLoadErrorInsteadOfABox) {
    const std::string folder = TempFolder("damaged");
    const std::string project = folder + "\\Damaged.kvd";
    HANDLE file = CreateFileA(project.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a project at all", 20, &written, nullptr);
    CloseHandle(file);

    RenderRun run = Render(ProgramFolder() + "\\KVVIEWER.exe", folder, project);
    DeleteFileA(project.c_str());
    RemoveDirectoryA(folder.c_str());

    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.code, 0u);
    EXPECT_NE(run.errors.find("The project file " + project + " is damaged."), std::string::npos) << run.errors;
    EXPECT_FALSE(run.pictureWritten);
}

// The viewer and its environment copied whole but for one library: the scripts' engine,
// without which the form library does not load; or the table's, which the sample's Load
// procedure uses, so its script stops with a run error.
TEST(UnattendedRender, ALibraryLeftOutEndsTheRenderWithTheBoxsMessage) {
    struct Case {
        const char* leftOut;
        const char* told;
    };
    const Case cases[] = {
        {"kvvb.dll", "could not be loaded"},
        {"kvtable.dll", "There is a runtime error in form: Main"},
    };
    const std::string sample = viewertest::MakeSampleProject("nolibrary");
    ASSERT_FALSE(sample.empty());
    for (const Case& c : cases) {
        const std::string folder = TempFolder("nolibrary-program");
        ASSERT_TRUE(CopyFolderFiles(ProgramFolder(), folder, [&c](const std::string& name) {
            if (lstrcmpiA(name.c_str(), c.leftOut) == 0) return false;
            return EndsWithNoCase(name, ".dll") || EndsWithNoCase(name, ".kvx") || EndsWithNoCase(name, ".vbx") ||
                   EndsWithNoCase(name, ".ini") || lstrcmpiA(name.c_str(), "KVVIEWER.exe") == 0;
        }));
        RenderRun run = Render(folder + "\\KVVIEWER.exe", sample, sample + "\\AddressBook.kvd");
        RemoveFolder(folder);

        EXPECT_TRUE(run.ended) << c.leftOut;
        EXPECT_NE(run.code, 0u) << c.leftOut;
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << c.leftOut << ": " << run.errors;
        EXPECT_FALSE(run.pictureWritten) << c.leftOut;
    }
    viewertest::RemoveSampleProject(sample);
}

}  // namespace
