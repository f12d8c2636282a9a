// Outside clients create "Elvane.Application" as any automation client would, with the
// server registered by kvapplic-register: Wine's cscript runs a JScript file, and a
// Basic program uses CreateObject. Each prints what it got; the lines are compared here.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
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
    std::ifstream in(std::string(KVAPPLIC_CLIENTS) + "/client.js", std::ios::binary);
    const std::string script = Host::Get().SampleFolder() + "\\client.js";
    std::ofstream(script, std::ios::binary) << "var projectPath = \"" << Escaped(Project()) << "\";\r\n"
                                            << std::string(std::istreambuf_iterator<char>(in), {});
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
        // Wine's script engine numbers every exception that carries a 16-bit code E_FAIL.
        "missing component ! 80004005 Can not create the Component's Instance",
        "missing project ! 80004005 The project file C:\\no such folder\\Nothing.kvd cannot be opened or read.",
        "too long ! 80004005 An argument is longer than 299 characters or holds a null character",
        "no connection ! 80004005 Can not create the Component's Instance",
        "table after errors = 1",
    };
    EXPECT_EQ(SplitLines(run.output), expected);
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
