// Start-up side by side, each a whole process started and waited for: a Basic program
// (basic_program_start.exe running a compiled module) against a plain console program,
// and the viewer rendering the sample's start form against a plain Win32 form of the same
// controls. The four are run in turn, kRounds times, so that the machine's other work
// falls on all of them alike; the fastest run of each counts. The Basic program's output
// and the two pictures are checked: a process that fails or says something else fails
// the benchmark.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "kvvb.h"

namespace {

constexpr int kRounds = 7;
constexpr DWORD kProcessTimeoutMs = 120000;
const char kGreeting[] = "Hello from Basic";

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

std::string ReadText(const std::string& path) {
    std::string text;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        std::fclose(in);
    }
    return text;
}

// Runs the command line with its standard output in outputPath; its time in seconds, or
// a negative number when it could not start or ended with a status other than 0.
double TimeProcess(const std::string& commandLine, const std::string& outputPath) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    double start = Now();
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    DWORD status = 1;
    if (started) {
        // A program that shows a message box instead of ending fails the run, not the machine.
        if (WaitForSingleObject(process.hProcess, kProcessTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    double seconds = Now() - start;
    CloseHandle(output);
    return started && status == 0 ? seconds : -1;
}

struct Contender {
    const char* name;
    std::string commandLine;
    std::string outputPath;
    std::vector<double> times;
};

double Best(const Contender& c) { return *std::min_element(c.times.begin(), c.times.end()); }
double Median(Contender c) {
    std::sort(c.times.begin(), c.times.end());
    return c.times[c.times.size() / 2];
}

int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool CompileGreeting(const std::string& folder, std::string* module) {
    std::string source = folder + "greeting.bas";
    if (FILE* out = std::fopen(source.c_str(), "wb")) {
        std::fprintf(out, "Sub Main\r\n    Print \"%s\"\r\nEnd Sub\r\n", kGreeting);
        std::fclose(out);
    } else {
        return false;
    }
    *module = folder + "greeting.zex";
    ZEL_INSTANCE instance = nullptr;
    if (ZelInitiate(&instance, nullptr) != 0) return false;
    bool compiled = ZelCompile(instance, source.c_str(), module->c_str(), nullptr, nullptr, nullptr, nullptr) == 0;
    ZelTerminate(instance);
    return compiled;
}

// The folder's files (the sample's among them) and the folder.
void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + found.cFileName).c_str());
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main() {
    char temp[MAX_PATH];
    char exe[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string bin(exe);
    bin.erase(bin.find_last_of('\\') + 1);
    std::string folder = std::string(temp) + "elvane_startup_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string module;
    if (!CompileGreeting(folder, &module)) {
        std::printf("the greeting program does not compile\n");
        return 1;
    }
    std::string sampleOutput = folder + "sample.txt";
    // The folder without its last backslash, which would escape the closing quote.
    std::string sampleFolder = folder.substr(0, folder.size() - 1);
    if (TimeProcess("\"" + bin + "make-addressbook.exe\" \"" + sampleFolder + "\"", sampleOutput) < 0) {
        std::printf("the sample was not built: %s\n", ReadText(sampleOutput).c_str());
        return 1;
    }
    std::vector<Contender> contenders = {
        {"plain console program", "\"" + bin + "plain_console_start.exe\"", folder + "console.txt", {}},
        {"Basic program", "\"" + bin + "basic_program_start.exe\" \"" + module + "\"", folder + "basic.txt", {}},
        {"plain Win32 form", "\"" + bin + "plain_form_start.exe\" \"" + folder + "plain.png\"", folder + "form.txt", {}},
        {"viewer, sample's start form",
         "\"" + bin + "KVVIEWER.exe\" /render \"" + folder + "viewer.png\" \"" + folder + "AddressBook.kvd\"",
         folder + "viewer.txt", {}},
    };
    for (int round = 0; round < kRounds; ++round) {
        for (Contender& c : contenders) {
            double seconds = TimeProcess(c.commandLine, c.outputPath);
            if (seconds < 0) {
                std::printf("%s failed: %s\n", c.name, ReadText(c.outputPath).c_str());
                return 1;
            }
            c.times.push_back(seconds);
        }
    }
    bool good = ReadText(contenders[1].outputPath).find(kGreeting) != std::string::npos &&
                FileSize(folder + "plain.png") > 0 && FileSize(folder + "viewer.png") > 0;
    std::printf("kvvb.dll %.1f MB; best and median of %d interleaved runs, seconds:\n",
                double(FileSize(bin + "kvvb.dll")) / 1e6, kRounds);
    for (const Contender& c : contenders) std::printf("  %-28s %.3f  %.3f\n", c.name, Best(c), Median(c));
    std::printf("Basic program / plain console program: %.2f (goal at most 1.5)\n",
                Best(contenders[1]) / Best(contenders[0]));
    std::printf("viewer / plain Win32 form: %.2f (goal at most 2)\n", Best(contenders[3]) / Best(contenders[2]));
    std::printf("checksum %s\n", good ? "greeting printed, both pictures written" : "WRONG");
    RemoveFolder(folder);
    return good ? 0 : 1;
}
