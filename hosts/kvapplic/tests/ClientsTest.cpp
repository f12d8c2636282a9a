// Outside clients create "Elvane.Application" as any automation client would, with the
// server registered by kvapplic-register: Wine's cscript runs a JScript file and a
// VBScript file, and a Basic program uses CreateObject. Each prints what it got; the lines are compared here.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include "BasicProgram.h"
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
