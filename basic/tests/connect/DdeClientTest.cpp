// Basic programs talking DDE to a real DDEML server (DdeTestServer) on another thread.
#include <gtest/gtest.h>
#include "DdeTestServer.h"
#include "HostProgramFixture.h"
#include "RawDdeServer.h"

namespace {

struct DdePrograms : HostProgramFixture {
    DdeTestServer server;
    void SetUp() override {
        ASSERT_TRUE(server.Registered());
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        std::string parent = std::string(temp) + "kvvb_dde";
        CreateDirectoryA(parent.c_str(), nullptr);
        StartIn(parent);
    }
    void TearDown() override { Finish({}); }
    // MAIN with the body, where SERVICE stands for the server's service name.
    std::string Main(std::string body) const {
        for (size_t at; (at = body.find("SERVICE")) != std::string::npos;) body.replace(at, 7, server.Service());
        return "Sub Main\n" + body + "\nEnd Sub\n";
    }
};

TEST_F(DdePrograms, RequestPokeAndExecuteReachTheServer) {
    ASSERT_EQ(Run(Main(R"(    Dim a As Integer, b As Integer
    a = DDEInitiate("SERVICE", "Items")
    b = DDEInitiate("SERVICE", "Items2")
    Print a; b
    Print DDERequest(a, "Greeting")
    DDEPoke a, "Note", "written by Basic"
    Print DDERequest(b, "Note")
    Print DDEExecute(b, "[Beep]") <> 0
    Print DDERequest(a, "Executed")
    Print Len(DDERequest(a, "Huge"))
    DDETerminate a
    Print DDEInitiate("SERVICE", "Items"))")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({0, 1}), "Hello from the server", "written by Basic",
                                                 Numbers({-1}), "[Beep]", Numbers({0}), Numbers({0})}));
}

// Rounds of requests, pokes and executes on one conversation, checked through another.
// Fresh item names each round make the item atom a request's answer released free for the
// next name, and each transaction follows a request whose answer may bring a spare
// acknowledgement: a poke of a new item, a poke of the item just requested, an execute.
TEST_F(DdePrograms, EveryAnswerStaysWithItsOwnTransaction) {
    ASSERT_EQ(Run(Main(R"(    Dim a As Integer, b As Integer, i As Integer, bad As String
    b = DDEInitiate("SERVICE", "Items")
    For i = 1 To 150
        a = DDEInitiate("SERVICE", "Items" & i)
        If DDERequest(a, "R" & i) <> "" Then bad = bad & " fresh" & i
        DDEPoke a, "P" & i, "new " & i
        If DDERequest(b, "P" & i) <> "new " & i Then bad = bad & " new" & i
        If DDERequest(a, "P" & i) <> "new " & i Then bad = bad & " same" & i
        DDEPoke a, "P" & i, "again " & i
        If DDERequest(b, "P" & i) <> "again " & i Then bad = bad & " again" & i
        If DDEExecute(a, "run " & i) = 0 Then bad = bad & " execute" & i
        If DDERequest(b, "Executed") <> "run " & i Then bad = bad & " executed" & i
        DDETerminate a
        If Len(bad) > 60 Then Exit For
    Next i
    Print "[" & bad & "]")")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{"[]"}));
}

// The server holds the acknowledgement of a "Late" poke until it is asked for "Release" on
// another conversation, so the poke times out for certain and its acknowledgement comes in
// while the client waits for the next answer on the same conversation.
TEST_F(DdePrograms, ALateAcknowledgementIsNotTakenAsTheNextAnswer) {
    DdeTestServer other("Other");
    ASSERT_TRUE(other.Registered());
    std::string body = R"(    Dim a As Integer, r As Integer
    a = DDEInitiate("SERVICE", "Items")
    r = DDEInitiate("OTHER", "Items")
    On Error Resume Next
    DDEPoke a, "Late", "kept late"
    Print Err
    On Error GoTo 0
    Print DDERequest(r, "Release") = ""
    Print DDERequest(a, "Greeting")
    Print DDERequest(a, "Late")
    DDEPoke a, "Note", "in time"
    Print DDERequest(a, "Note"))";
    body.replace(body.find("OTHER"), 5, other.Service());
    ASSERT_EQ(Run(Main(body)), 0)
        << errorLine << " " << ::testing::PrintToString(printed);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({51}), Numbers({-1}), "Hello from the server", "kept late",
                                                 "in time"}));
}

// A server of the bare DDE messages sends nothing after a request's data and asks for an
// acknowledgement of "Greeting"'s: a poke of the item just requested takes its own answer,
// and the data that asked for it is acknowledged.
TEST_F(DdePrograms, AServerWithoutDdemlIsAnsweredAsTheMessagesAsk) {
    RawDdeServer raw;
    std::string body = R"(    Dim a As Integer
    a = DDEInitiate("RAW", "Raw")
    Print DDERequest(a, "Greeting")
    Print DDERequest(a, "Note") = ""
    DDEPoke a, "Note", "raw poke"
    Print DDERequest(a, "Note")
    DDEPoke a, "Note", "poked again"
    Print DDERequest(a, "Note")
    Print DDERequest(a, "Missing") = ""; DDEAppReturnCode() <> 0
    Print DDEExecute(a, "[Go]") <> 0
    Print DDERequest(a, "Executed")
    DDETerminate a)";
    body.replace(body.find("RAW"), 3, raw.Service());
    ASSERT_EQ(Run(Main(body)), 0) << errorLine << " " << ::testing::PrintToString(printed);
    EXPECT_EQ(printed, (std::vector<std::string>{"Hello, raw", Numbers({-1}), "raw poke", "poked again",
                                                 Numbers({-1, -1}), Numbers({-1}), "[Go]"}));
    EXPECT_EQ(raw.DataAcknowledged(), 1);
}

// The item is requested first: the refusal comes after the request's spare acknowledgement.
TEST_F(DdePrograms, ARefusedPokeIsAnError) {
    ASSERT_EQ(Run(Main(R"(    Dim a As Integer
    a = DDEInitiate("SERVICE", "Items")
    Print DDERequest(a, "Refused") = ""
    On Error Resume Next
    DDEPoke a, "Refused", "unwanted"
    Print Err; DDEAppReturnCode() <> 0
    On Error GoTo 0
    DDEPoke a, "Refused", "unwanted")")),
              51);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({-1}), Numbers({51, -1})}));
}

TEST_F(DdePrograms, ElevenChannelsGrowTheTableAndStayUsable) {
    ASSERT_EQ(Run(Main(R"(    Dim c(0 To 10) As Integer, i As Integer
    For i = 0 To 10
        c(i) = DDEInitiate("SERVICE", "Items" & i)
    Next i
    Print c(0); c(10)
    Print DDERequest(c(0), "Greeting") = DDERequest(c(10), "Greeting"))")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{Numbers({0, 10}), Numbers({-1})}));
}

TEST_F(DdePrograms, BadChannelsAndRefusedConversationsAreErrors) {
    struct Case {
        const char* body;
        int refused;
        int code;
    };
    const Case cases[] = {
        {"DDETerminate 3", 0, 51},                                                     // never opened
        {"Dim a As Integer\na = DDEInitiate(\"SERVICE\", \"Items\")\nDDETerminate a\nDDETerminate a", 0, 51},
        {"Print DDERequest(-1, \"Greeting\")", 0, 51},
        {"Print DDEInitiate(\"NoSuchService\", \"Items\")", 0, 51},
        {"Print DDEInitiate(\"SERVICE\", \"Elsewhere\")", 0, 51},                  // the server refuses the topic
        {"Print DDEInitiate(\"SERVICE\", \"Items\")", 1, 70},                     // the host refuses DDE
    };
    for (const Case& c : cases) {
        refusedCode = c.refused;
        EXPECT_EQ(Run(Main(c.body)), c.code) << c.body;
        EXPECT_TRUE(printed.empty()) << c.body;
    }
}

}  // namespace
