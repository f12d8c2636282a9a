// Outside clients create "Elvane.Application" as any automation client would, with the
// server registered by kvapplic-register: Wine's cscript runs a JScript file and a
// VBScript file, and a Basic program uses CreateObject. Each prints what it got; the lines are compared here.
#include <gtest/gtest.h>
#include <psapi.h>
#include <fstream>
#include <iterator>
#include <map>
#include "BasicProgram.h"
#include "DamagedProjects.h"
#include "ServerFixture.h"

namespace {
using namespace kvapplictest;

// Backslashes doubled, for a path inside a script's string literal.
std::string Escaped(const std::string& path) {
    std::string text;
    for (char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

// The class names of the loader's class map (the [builtins] section of its kv.ini).
std::vector<std::string> ClassMapNames() {
    std::ifstream in(KVAPPLIC_CLASS_MAP);
    std::vector<std::string> names;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inSection = line == "[builtins]";
        else if (inSection && line.find('=') != std::string::npos) names.push_back(line.substr(0, line.find('=')));
    }
    return names;
}

std::string ReadClient(const char* file) {
    std::ifstream in(std::string(KVAPPLIC_CLIENTS) + "/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A client run that the test reads while it goes on: its output, the memory it holds,
// and a file it waits for before going on.
class SteppedClient {
public:
    explicit SteppedClient(const std::string& commandLine) {
        if (StartCapturedProcess(commandLine, &process_, &readEnd_)) CloseHandle(process_.hThread);
    }
    ~SteppedClient() {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
        }
        if (readEnd_) CloseHandle(readEnd_);
    }
    // Waits (two minutes at most) for a line of the client's output.
    bool WaitForLine(const std::string& wanted) {
        for (ULONGLONG deadline = GetTickCount64() + 120000; GetTickCount64() < deadline;) {
            bool ended = !process_.hProcess || WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0;
            DWORD available = 0;
            while (PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
                char buffer[4096];
                DWORD read = 0;
                if (!ReadFile(readEnd_, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr)) break;
                output_.append(buffer, read);
            }
            for (const std::string& line : SplitLines(output_))
                if (line == wanted || line == wanted + "\r") return true;
            if (ended) {
                DWORD code = 0;
                GetExitCodeProcess(process_.hProcess, &code);
                char text[64];
                snprintf(text, sizeof text, "(ended with 0x%lx)", static_cast<unsigned long>(code));
                output_ += text;
                return false;
            }
        }
        return false;
    }
    // The memory the client holds for itself alone: its private bytes, or where the
    // platform does not count those, the pages of its own that are in use.
    SIZE_T PrivateBytes() const {
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(process_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
            return 0;
        return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    }
    const std::string& Output() const { return output_; }
    // Makes the file the client waits for, whole at once: written beside it and renamed.
    static void GoOn(const std::string& path) {
        std::ofstream(path + ".new").put('\n');
        MoveFileExA((path + ".new").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }

private:
    PROCESS_INFORMATION process_ = {};
    HANDLE readEnd_ = nullptr;
    std::string output_;
};

struct Clients : ::testing::Test {
    static ProcessResult Register(bool remove) {
        return RunProcess("\"" + ProgramFolder() + "\\kvapplic-register.exe\"" + (remove ? " /u" : ""));
    }
    void SetUp() override {
        ASSERT_FALSE(Host::Get().SampleFolder().empty());
        ProcessResult registered = Register(false);
        ASSERT_EQ(registered.exitCode, 0u) << registered.output;
    }
    void TearDown() override { EXPECT_EQ(Register(true).exitCode, 0u); }
    static std::string Project() { return Host::Get().SampleFolder() + "\\AddressBook.kvd"; }
};

TEST_F(Clients, RegistrationNamesTheServerBesideTheRegisterProgramUnderBothProgIds) {
    for (const char* progId : {"Elvane.Application", "Orvetta.Application"}) {
        ProcessResult query = RunProcess(std::string("reg.exe query \"HKCR\\") + progId + "\\CLSID\"");
        EXPECT_NE(query.output.find("{F6326116-1448-4050-BC2D-970D54FF01A1}"), std::string::npos) << query.output;
    }
    ProcessResult server =
        RunProcess("reg.exe query \"HKCR\\CLSID\\{F6326116-1448-4050-BC2D-970D54FF01A1}\\InprocServer32\"");
    EXPECT_NE(server.output.find(ProgramFolder() + "\\KVAPPLIC.dll"), std::string::npos) << server.output;
    ASSERT_EQ(Register(true).exitCode, 0u);
    ProcessResult gone = RunProcess("reg.exe query \"HKCR\\Elvane.Application\"");
    EXPECT_NE(gone.exitCode, 0u) << gone.output;
    ASSERT_EQ(Register(false).exitCode, 0u);
}

TEST_F(Clients, AJScriptClientLoadsTheSampleAndDrivesAComponent) {
    const std::string script = Host::Get().SampleFolder() + "\\client.js";
    std::ofstream(script, std::ios::binary) << "var projectPath = \"" << Escaped(Project()) << "\";\r\n"
                                            << ReadClient("client.js");
    ProcessResult run = RunProcess("cscript.exe //nologo \"" + script + "\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::vector<std::string> expected = {
        "load = Nothing",
        "load again = Nothing",
        "components = Nothing",
        "same application = true",
        "table = object",
        "rows = 0",
        "add = 1",
        "position = 0",
        // A member's error number arrives as a control-facility code, 0x800A0000 + number.
        "missing component ! 800a0004 Can not create the Component's Instance",
        "missing project ! 800a0001 The project file C:\\no such folder\\Nothing.kvd cannot be opened or read.",
        "too long ! 800a0004 An argument is longer than 299 characters or holds a null character",
        "no connection ! 800a0004 Can not create the Component's Instance",
        "table after errors = 1",
    };
    EXPECT_EQ(SplitLines(run.output), expected);
}

// Every class name of the class map, and names that are none, through LoadComponent
// from a VBScript client, before and after a project is loaded: each answers an object
// or an error whose Err.Number a script can test, and the client never crashes.
TEST_F(Clients, AVBScriptClientGetsAnObjectOrANumberedErrorForEveryClassName) {
    const std::vector<std::string> classes = ClassMapNames();
    ASSERT_GT(classes.size(), 40u);
    std::string list;
    for (const std::string& name : classes) list += (list.empty() ? "\"" : ", \"") + name + "\"";
    const std::string script = Host::Get().SampleFolder() + "\\classes.vbs";
    std::ofstream(script, std::ios::binary) << "classNames = Array(" << list << ")\r\nprojectPath = \"" << Project()
                                            << "\"\r\n" << ReadClient("classes.vbs");
    ProcessResult run = RunProcess("cscript.exe //nologo \"" + script + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::map<std::string, std::string> answers;
    for (const std::string& line : SplitLines(run.output)) {
        size_t mark = line.find(" = ") != std::string::npos ? line.find(" = ") : line.find(" ! ");
        if (mark != std::string::npos) answers[line.substr(0, mark)] = line.substr(mark + 1);
    }
    for (const std::string& prefix : {std::string(), std::string("loaded ")})
        for (const std::string& name : classes) {
            const std::string& answer = answers[prefix + name];
            bool object = answer == "= object";
            bool numbered = answer.size() > 4 && answer.compare(0, 2, "! ") == 0 && answer.compare(0, 4, "! 0 ") != 0;
            EXPECT_TRUE(object || numbered) << prefix << name << ": " << answer;
        }
    EXPECT_EQ(answers["Column"], "= object");
    EXPECT_EQ(answers["loaded Table"], "= object");
    for (const char* name : {"String", "Timer", "Collection", "Marshaller", "Crypto"})
        EXPECT_EQ(answers[std::string("loaded ") + name],
                  std::string("! 4 The class ") + name + " has no class description: no component of it can be made by name");
    EXPECT_EQ(answers["missing component"], "! 4 Can not create the Component's Instance");
    EXPECT_EQ(answers["missing class"], "! 4 Can not create the Component's Instance");
    EXPECT_EQ(answers["missing project"],
              "! 1 The project file C:\\no such folder\\Nothing.kvd cannot be opened or read.");
    EXPECT_EQ(answers["table rows"], "= 0");
}

// A client that loads the sample's form component and lets it go, hundreds of times,
// ends with about the memory it had: each round gives back what it took (the script
// objects of the form and its controls, their engine handles, the control libraries'
// thread records).
TEST_F(Clients, AFormComponentLoadedAndReleasedInALoopGivesItsMemoryBack) {
    const std::string folder = Host::Get().SampleFolder();
    const std::string script = folder + "\\rounds.vbs";
    const std::string goOn = folder + "\\rounds.go";
    constexpr int measuredRounds = 300;
    std::ofstream(script, std::ios::binary) << "projectPath = \"" << Project() << "\"\r\ngoOn = \"" << goOn
                                            << "\"\r\nwarmRounds = 60\r\nmeasuredRounds = " << measuredRounds << "\r\n"
                                            << ReadClient("rounds.vbs");
    DeleteFileA(goOn.c_str());
    SteppedClient client("cscript.exe //nologo \"" + script + "\"");
    ASSERT_TRUE(client.WaitForLine("warm")) << client.Output();
    const SIZE_T warm = client.PrivateBytes();
    ASSERT_GT(warm, 0u);
    client.GoOn(goOn);
    ASSERT_TRUE(client.WaitForLine("done")) << client.Output();
    const SIZE_T done = client.PrivateBytes();
    client.GoOn(goOn);
    // A round kept about 1.3 KB (3.5 KB in a longer run); what is left is the allocator's rounding.
    const SIZE_T bound = measuredRounds * 512;
    EXPECT_LT(done, warm + bound) << "warm " << warm << " bytes, after " << measuredRounds << " rounds " << done
                                  << " bytes (" << (ptrdiff_t(done) - ptrdiff_t(warm)) / measuredRounds << " a round)";
}

TEST_F(Clients, ABasicProgramMakesTheApplicationWithCreateObject) {
    BasicRun run;
    run.Run(Host::Get().SampleFolder() + "\\client",
            "Sub Main\r\n"
            "Dim app As Object\r\n"
            "Dim table As Object\r\n"
            "Set app = CreateObject(\"Elvane.Application\")\r\n"
            "app.LoadProject \"" + Project() + "\"\r\n"
            "Set table = app.LoadComponent(\"AddressBook|Contacts\")\r\n"
            "Print table.RowCount\r\n"
            "table.AddNew\r\n"
            "table.Update\r\n"
            "table.AbsolutePosition = 0\r\n"
            "Print table.RowCount; table.AbsolutePosition\r\n"
            "Set table = app.LoadComponent(\"AddressBook|Nothing\")\r\n"
            "Print \"not reached\"\r\n"
            "End Sub\r\n");
    const std::vector<std::string> expected = {" 0 ", " 1  0 "};
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.error, "440: Elvane.Application: Can not create the Component's Instance");
}

}

// A damaged start form, opened by an automation client: the exception names the
// project's member "Main" and the cause, for a .kvd whose Main section no longer reads
// (when the component is asked for) and for a .kvp whose Main description is cut short
// (when the project is loaded). Both once named only the damaged file.
TEST_F(Clients, AVBScriptClientOpeningADamagedStartFormHearsTheComponentAndTheCause) {
    const std::string folder = Host::Get().SampleFolder();
    const std::string image = damaged::ReadFileBytes(Project());
    const std::string kvd = folder + "\\DamagedImage.kvd", kvp = folder + "\\DamagedTree.kvp";
    ASSERT_TRUE(damaged::WriteFileBytes(kvd, damaged::WithByteFlipped(image, "Main", 0)));
    ASSERT_TRUE(CopyFileA((folder + "\\AddressBook.kvp").c_str(), kvp.c_str(), FALSE));
    ASSERT_TRUE(damaged::ChangeComponentData(kvp, "Main", [](std::string bytes) { return bytes.substr(0, 40); }));
    const std::string script = folder + "\\damaged.vbs";
    std::ofstream(script, std::ios::binary) << "projectFiles = Array(\"" << kvd << "\", \"" << kvp
                                            << "\")\r\nprojectNames = Array(\"DamagedImage\", \"DamagedTree\")\r\n"
                                            << ReadClient("damaged.vbs");
    ProcessResult run = RunProcess("cscript.exe //nologo \"" + script + "\"");
    DeleteFileA(kvd.c_str());
    DeleteFileA(kvp.c_str());
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string cannotOpen = "The component \"Main\" cannot be opened: ";
    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_EQ(lines.size(), 4u) << run.output;
    EXPECT_EQ(lines[0], "DamagedImage load ok");
    EXPECT_EQ(lines[1], "DamagedImage component ! 2 " + cannotOpen + "The project file " + kvd + " is damaged.");
    EXPECT_EQ(lines[2].substr(0, 19), "DamagedTree load ! ") << lines[2];
    EXPECT_NE(lines[2].find(cannotOpen), std::string::npos) << lines[2];
    EXPECT_GT(lines[2].size(), lines[2].find(cannotOpen) + cannotOpen.size() + 2) << "the cause is named";
    EXPECT_EQ(lines[3].substr(0, 24), "DamagedTree component ! ") << lines[3];
}
