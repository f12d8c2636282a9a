// Outside clients drive KVOLE as any automation client would, with KVOLE registered by
// regsvr32: Wine's cscript runs a JScript and a VBScript file that make the objects by
// ProgID, and a Basic program makes them with CreateObject. Each prints what it got; the
// lines are compared here.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include "ControlFixture.h"
#include "ServerFolder.h"
#include "BasicProgram.h"

namespace {
using namespace kvoletest;

struct Clients : ::testing::Test {
    void SetUp() override {
        ProcessResult registered = Regsvr32();
        ASSERT_EQ(registered.exitCode, 0u) << registered.output;
    }
    void TearDown() override { Regsvr32(true); }

    // The client script's printed lines, run by cscript from the server's folder.
    static std::vector<std::string> RunScript(const std::string& file) {
        std::ifstream in(std::string(KVOLE_CLIENTS) + "/" + file, std::ios::binary);
        ServerFolder::Get().Write(file, std::string(std::istreambuf_iterator<char>(in), {}));
        ProcessResult run = RunProcess("cscript.exe //nologo \"" + ServerFolder::Get().Path(file) + "\"");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        return SplitLines(run.output);
    }
};

TEST_F(Clients, AJScriptClientReadsWritesAndCallsThroughProgIds) {
    const std::vector<std::string> expected = {
        "unlinked = Not Linked",
        "linked = OleProbe",
        "count = 42",
        "title = Hello string",
        "ratio = 5",
        "small = 13",
        "flag = true",
        "letter = 200",
        "big = 70000",
        "real = 0.5",
        "serial = 7",
        "add = 42",
        "join = a|b|c",
        "join two = a|2|<none>",
        "echo text = text",
        "echo number = 6.5",
        "serial put ! 80070057 ",
        "too many ! 8002000e ",
        "bad type ! 80020005 ",
        "unknown ! 800a01b6 Object doesn't support this property or method",
        "fail ! 800a04d2 The probe refuses this call",
        "busy ! 80010001 ",
        "count after errors = 41",
        "missing project ! 80004005 No component named \"NoSuchProject\\Nothing\" can be found.",
        "still unlinked = Not Linked",
        // A component that resolves names itself.
        "sum = 6.5",
        "sum many = 28",
        "describe = 3: a|2|-1",
        "describe none = 0:",
        "value = kept string",
        "value number = 5",
        "sum none ! 800a03e9 Sum needs at least one number",
        "sum text ! 800a03ea Sum takes numbers only",
        "unknown ! 800a01b6 Object doesn't support this property or method",
        "value after errors = 2.5",
        "control add = 3",
    };
    EXPECT_EQ(RunScript("client.js"), expected);
}

TEST_F(Clients, AVBScriptClientPassesVariablesByReferenceAndSeesTheErrorText) {
    const std::vector<std::string> expected = {
        "twice = 42 Long",
        "twice text = 10 Long",
        "count = 7 Long",
        "types = Boolean Integer Single Byte",
        "echo = Integer String",
        "fail = 1234 The probe refuses this call (OleProbe)",
        "missing argument = 80020010",
    };
    EXPECT_EQ(RunScript("client.vbs"), expected);
}

// A cscript client makes its objects from the same KVOLE folder while this process, as a
// container would, holds a project control running the sample project's form.
TEST_F(Clients, AClientInAnotherProcessCreatesObjectsWhileAContainerHoldsAControl) {
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    ASSERT_FALSE(SampleProject::Get().Image().empty());
    IOleObject* held = nullptr;
    ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&held)), S_OK);
    IPersistStreamInit* persist = nullptr;
    held->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    IStream* image = StreamOf(SampleProject::Get().Image());
    EXPECT_EQ(persist->Load(image), S_OK);
    image->Release();
    persist->Release();
    ServerFolder::Get().Write("both.vbs",
                              "Set control = CreateObject(\"Elvane.Component\")\r\n"
                              "WScript.Echo \"control = \" & control.Link\r\n"
                              "Set probe = CreateObject(\"Elvane.Autoobject\")\r\n"
                              "probe.Link = \"OleProbe\"\r\n"
                              "WScript.Echo \"probe = \" & probe.Add(40, 2)\r\n");
    ProcessResult run = RunProcess("cscript.exe //nologo \"" + ServerFolder::Get().Path("both.vbs") + "\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(SplitLines(run.output), (std::vector<std::string>{"control = Not Linked", "probe = 42"}));
    held->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(held->Release(), 0u);
    OleUninitialize();
}

TEST_F(Clients, ABasicProgramMakesTheObjectWithCreateObject) {
    BasicRun run;
    run.Run(ServerFolder::Get().Path("client"), "Sub Main\r\n"
            "Dim o As Object\r\n"
            "Set o = CreateObject(\"Elvane.Autoobject\")\r\n"
            "o.Link = \"OleProbe\"\r\n"
            "o.Count = 5\r\n"
            "o.Title = \"from Basic\"\r\n"
            "Print o.Count + 1; o.Title\r\n"
            "Print o.Add(2, 3); o.Join(\"x\", \"y\", \"z\")\r\n"
            "Dim n As Long\r\n"
            "n = 4\r\n"
            "o.Twice n\r\n"
            "Print n; o.Echo(\"v\"); o.Serial\r\n"
            "o.Fail\r\n"
            "Print \"not reached\"\r\n"
            "End Sub\r\n");
    const std::vector<std::string> expected = {" 6 from Basic", " 5 x|y|z", " 8 v 7 "};
    EXPECT_EQ(run.lines, expected);
    // The Basic engine raises its automation error with the source before the text.
    EXPECT_EQ(run.error, "440: OleProbe: The probe refuses this call");
}

}
