// Outside clients drive KVOLE as any automation client would, with KVOLE registered by
// regsvr32: Wine's cscript runs a JScript and a VBScript file that make the objects by
// ProgID, and a Basic program makes them with CreateObject. Each prints what it got; the
// lines are compared here.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include "ServerFolder.h"
#include "kvvb.h"

namespace {
using namespace kvoletest;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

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

// A Basic program run on a thread of its own engine instance, its printed lines collected.
struct BasicRun {
    static inline std::vector<std::string>* printed = nullptr;
    static int16_t Collect(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
        if (printed)
            printed->push_back(text && text->length
                                   ? std::string(static_cast<const char*>(ZelEngineAddressToPointer(text->text)), text->length)
                                   : std::string());
        return 0;
    }
    static int16_t Quiet(uint16_t, int32_t, uint32_t, const char*, const char*) { return 0; }

    std::vector<std::string> lines;
    std::string error;

    void Run(const std::string& source) {
        ZEL_INSTANCE instance = nullptr;
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        printed = &lines;
        void* thread = nullptr;
        std::string sourcePath = ServerFolder::Get().Path("client.bas"), image = ServerFolder::Get().Path("client.zex");
        ServerFolder::Get().Write("client.bas", source);
        uint32_t module = 0;
        uint16_t main = 0;
        ASSERT_EQ(ZelSetUserIOCallBack(instance, Collect), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        ASSERT_EQ(ZelCompile(instance, sourcePath.c_str(), image.c_str(), reinterpret_cast<void*>(&Quiet), nullptr,
                             nullptr, nullptr), 0);
        ASSERT_EQ(ZelLoad(instance, image.c_str(), &module), 0);
        ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        if (ZelCallProc(thread, module, main, nullptr) != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            error = std::to_string(info.code) + ": " + (info.text ? info.text : "");
            ZelThreadHalt(thread);
        }
        ZelUnload(instance, module);
        ZelTerminate(instance);
        printed = nullptr;
    }
};

TEST_F(Clients, ABasicProgramMakesTheObjectWithCreateObject) {
    BasicRun run;
    run.Run("Sub Main\r\n"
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
