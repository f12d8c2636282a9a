/*
 * Checks the path from a numeric error code to its text, and from there to an instance, a sink or
 * a host callback. The first tests read the fixed table directly. The instance tests build on
 * EngineFixture: SetInstanceError or FormatInstanceError leaves a code and text on the instance,
 * and ZelGetInstanceError prefers that text to the table and asks the host callback last. Error
 * marks on a sink decide whether a further first-only report gets through. Two smaller groups
 * cover the numbered long slots of instances and threads and the lookup of help topics by keyword.
 */
#include <gtest/gtest.h>
#include <string>
#include "EngineFixture.h"
#include "ErrorText.h"
#include "kvvb.h"

namespace {

// The buffer starts uninitialised, so turning it into a string relies on ZelGetPlainErrorText
// writing a terminator even for a code without text.
std::string PlainText(int16_t code) {
    char buffer[300];
    ZelGetPlainErrorText(code, buffer, sizeof buffer);
    return buffer;
}

// Shared by the whole test program, so a test that checks the count sets it to 0 first.
int16_t g_callbackCalls = 0;
// The result is the text length without the terminator: "host text -1002" gives 15.
int16_t HostErrorText(int16_t code, char* buffer, uint16_t size) {
    ++g_callbackCalls;
    return static_cast<int16_t>(snprintf(buffer, size, "host text %d", code));
}

// Keeps just the latest text, so a report that was held back shows up as an unchanged lastText.
// Errors raised by number alone leave no trace here.
struct RecordingSink : zelErrorSink {
    std::string lastText;
    void* GetInstance() override { return nullptr; }
    void RaiseError(int32_t, uint32_t) override {}
    void RaiseErrorText(int32_t, const char* text) override { lastText = text; }
};

using InstanceErrorTest = EngineFixture;
using ObjectLongTest = EngineFixture;

// For code 35 the table holds "Sub or Function '%.20s' in DLL '%.40s' not found". Each placeholder
// goes together with its quotes and one neighbouring space, so no double blanks remain.
TEST(ErrorTextWithoutArguments, PlaceholdersAndTheirQuotesAreLeftOut) {
    struct Case { int32_t code; const char* text; };
    const Case cases[] = {
        {53, "File not found"},
        {48, "Error in loading DLL"},
        {35, "Sub or Function in DLL not found"},
        {6, "Overflow"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        EXPECT_EQ(ErrorTextWithoutArguments(c.code, buffer, sizeof buffer), strlen(c.text)) << c.code;
        EXPECT_STREQ(buffer, c.text);
    }
    // Five bytes hold four characters and the terminator, so "File not found" is cut to "File" and
    // the result counts what was written, not the full length.
    char small[5];
    EXPECT_EQ(ErrorTextWithoutArguments(53, small, sizeof small), 4u);
    EXPECT_STREQ(small, "File");
    // The buffer starts with "x" to show that a code without text still empties it.
    char none[8] = "x";
    EXPECT_EQ(ErrorTextWithoutArguments(-1002, none, sizeof none), 0u) << "a code without text";
    EXPECT_STREQ(none, "");
}

}  // namespace

TEST(StringTable, AnswersTheTextsExactly) {
    struct { int16_t code; const char* text; } cases[] = {
        {5, "Illegal function call"},
        {7, "Out of memory"},
        {35, "Sub or Function '%.20s' in DLL '%.40s' not found"},
        {264, "Invalid datasource conenction"},
        {310, "n"},
        {1200, "Concurrent OLE Automation call in the KVVB"},
        {1201, "Global string argument in the concurrent OLE Automation call"},
        {-1, "The file could not be opened"},
        {-1004, "!!!Invalid OP Code!!!"},
        {-1016, "Cannot find module by name"},
        {-1104, "Active Thread"},
        {-2061, "Operands for '\\' must be numbers"},
        {-2156, "> 64k  of shared data"},
        {-2240, "Includes too deeply nested.  Limit is %d\n"},
        {-2249, "Type mismatch on field '%.40s' "},
        {-2383, "Expected:  ')' or ','"},
        {-2413, "FOR and NEXT statments must be in same block"},
        {-2438, "The specifed datatype is a non-class type"},
        {-2465, "`%.40s' is not a class"},
        {-2526, "Unsupported \"invkind\": %d"},
        {-2552, "An undefined value was passed for the cmd parameter to ZelLockParam"},
        {-2555, "Flags is non zero, user Ex version of Zel API call"},
        {-9000, "Function '%.50s' used as a subprogram"},
        {-9008, "Class %.40s encountered errors during method registration"},
    };
    // Plain text is the raw table entry: placeholders such as %.20s and the trailing newline of
    // -2240 come back unexpanded.
    for (auto c : cases) EXPECT_EQ(PlainText(c.code), c.text) << c.code;
    // The last value works out to -3001. Codes in gaps, like 4 and 284, or just past a listed one,
    // like 1202, must give an empty string and not a neighbour's text.
    for (int16_t missing : {-1002, 284, 0, 4, 1202, -2001 - 1000})
        EXPECT_EQ(PlainText(missing), "") << missing;
}

TEST(StringTable, PlainTextCopiesWithinTheBuffer) {
    char buffer[64] = "junk";
    EXPECT_EQ(ZelGetPlainErrorText(-1016, buffer, 64), 26);
    EXPECT_STREQ(buffer, "Cannot find module by name");
    char small[7];
    // The text has 26 characters; seven bytes leave room for six and the terminator.
    EXPECT_EQ(ZelGetPlainErrorText(-1016, small, sizeof small), 6);
    EXPECT_STREQ(small, "Cannot");
    // Refilled so that the empty result below must come from the call for -1002 and not from
    // earlier contents.
    strcpy(buffer, "junk");
    EXPECT_EQ(ZelGetPlainErrorText(-1002, buffer, 64), 0);
    EXPECT_STREQ(buffer, "");
    // With size 0 there is no room even for a terminator, so the size passed counts, not the real
    // array.
    EXPECT_EQ(ZelGetPlainErrorText(5, buffer, 0), 0);
}

TEST_F(InstanceErrorTest, LookupOrderIsStoredTextThenTableThenHost) {
    char buffer[64];
    int16_t code = 0;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 0);
    EXPECT_EQ(code, 0);

    SetInstanceError(instance, 53, "File 'x.txt' not found");
    // The code is both input and output: 0 asks for the instance's last error, and the call writes
    // back 53.
    code = 0;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 22);
    EXPECT_EQ(code, 53);
    EXPECT_STREQ(buffer, "File 'x.txt' not found");
    // Naming the stored code gives the stored text too, here cut to four characters by the size of
    // 5.
    code = 53;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, 5), 4);
    EXPECT_STREQ(buffer, "File");

    // Error 53 is still stored, but its text belongs to that code alone, so 7 is answered from the
    // table.
    code = 7;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Out of memory");

    code = -1002;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 0) << "no text, no callback";
    EXPECT_STREQ(buffer, "");
    // Installed only now, so the lookup above shows the result without a host and the next one
    // shows the same code answered by it.
    instance->errorTextCallback = HostErrorText;
    g_callbackCalls = 0;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "host text -1002");
    // The table knows 7, so the count must stay at the 1 left by the lookup of -1002.
    code = 7;
    ZelGetInstanceError(instance, &code, buffer, sizeof buffer);
    EXPECT_EQ(g_callbackCalls, 1) << "the host is asked last";
}

TEST_F(InstanceErrorTest, CurrentInstanceAndTheFullLengthText) {
    std::string longest(1024, 'e');
    SetInstanceError(instance, 901, longest.c_str());
    std::string tooLong(1500, 'f');
    // Larger than the 1024 characters an instance keeps, so a cut at 1024 comes from that limit
    // and not from this buffer.
    char buffer[1100];
    int16_t code = 901;
    EXPECT_EQ(ZelGetInstanceError(instance, &code, buffer, sizeof buffer), 1024);
    EXPECT_EQ(std::string(buffer), longest) << "1024 characters and the terminator fit";
    SetInstanceError(instance, 902, tooLong.c_str());
    // The assignment yields code itself, so its address can be passed in the same expression. Of
    // 1500 characters, 1024 come back.
    EXPECT_EQ(ZelGetInstanceError(instance, &(code = 902), buffer, sizeof buffer), 1024);

    // ZelGetErrorText takes no instance and depends on the current one. Without it the text stored
    // for 902 is out of reach and the 22-character table text is returned.
    EXPECT_EQ(ZelGetErrorText(902, buffer, sizeof buffer), 22) << "no current instance: the table";
    engine::SetCurrent(instance, nullptr);
    EXPECT_EQ(ZelGetErrorText(902, buffer, sizeof buffer), 1024);
    // A terminated instance is no longer current, and neither is its thread.
    engine::SetCurrent(instance, thread);
    engine::ForgetInstance(instance);
    EXPECT_EQ(engine::CurrentInstance(), nullptr);
    EXPECT_EQ(engine::CurrentThread(), nullptr);
}

TEST_F(InstanceErrorTest, FormattingAndReporting) {
    // The argument takes the place of the table's placeholder, and the result is stored as the
    // instance's last error.
    FormatInstanceError(instance, 53, "data.bin");
    EXPECT_EQ(instance->lastErrorCode, 53);
    EXPECT_STREQ(instance->lastErrorText, "File 'data.bin' not found");
    FormatInstanceError(instance, -1002, "ignored");
    EXPECT_STREQ(instance->lastErrorText, "Internal error") << "a code without text";
    // Sixteen bytes hold 15 characters of the formatted text. The null first argument shows that
    // formatting works without an instance.
    char text[16];
    FormatErrorMessageV(nullptr, text, sizeof text, -2025, "averyveryverylongname");
    EXPECT_STREQ(text, "Unknown variabl") << "cut to the buffer";

    RecordingSink sink;
    // Code -9002 is a warning: its text reaches the sink but the failed mark stays clear, whereas
    // -2001 below sets it.
    ReportMessage(&sink, -9002, "x");
    EXPECT_EQ(sink.lastText, "No DIM statement for Variable 'x'");
    EXPECT_FALSE(sink.failed) << "warnings never fail";
    ReportMessage(&sink, -2001, "here");
    EXPECT_EQ(sink.lastText, "Parsing error: here");
    EXPECT_TRUE(sink.failed);
    // The mark left by -2001 holds this report back, so lastText keeps the parsing error until
    // ClearErrorMark lets the next one through.
    ReportFirstMessage(&sink, -2002, "later");
    EXPECT_EQ(sink.lastText, "Parsing error: here") << "only the first is reported";
    ClearErrorMark(&sink);
    ReportFirstMessage(&sink, -2002, "f");
    EXPECT_EQ(sink.lastText, "Unknown function: f");
    // An instance carries a failed mark as well, set here together with the last error code.
    RaiseBasicError(instance, 7, 0);
    EXPECT_EQ(instance->lastErrorCode, 7);
    EXPECT_TRUE(instance->failed);
}

TEST_F(ObjectLongTest, ReservedAndHostSlots) {
    uint32_t value = 0;
    EXPECT_EQ(ZelGetObjLong(thread, -1, &value), 0);
    EXPECT_EQ(value, ZelPointerToEngineAddress(instance)) << "a thread's slot -1 holds its instance";
    // The reserved negative range depends on the kind of object: -4 is refused for a thread, while
    // an instance accepts -6 and refuses -7.
    EXPECT_EQ(ZelGetObjLong(thread, -4, &value), -2497);
    EXPECT_EQ(ZelGetObjLong(instance, -6, &value), 0);
    EXPECT_EQ(ZelGetObjLong(instance, -7, &value), -2497);
    EXPECT_EQ(ZelGetObjLongCount(instance), 2);
    // With a count of 2 the host slots are 0 and 1, so index 2 is the first one out of range.
    EXPECT_EQ(ZelGetObjLong(instance, 2, &value), -2497);
    EXPECT_EQ(ZelSetObjLong(instance, 1, 0xCAFE), 0);
    EXPECT_EQ(ZelSetInstanceLong(instance, -2, 0xBEEF), 0);
    // Growing from 2 to 5 must keep slot 1, written before, and clear the new slots. The Obj and
    // Instance calls are mixed on purpose to show that they reach the same storage.
    EXPECT_EQ(ZelSetObjLongCount(instance, 5), 0);
    EXPECT_EQ(ZelGetObjLongCount(instance), 5);
    EXPECT_EQ(ZelGetInstanceLong(instance, 1, &value), 0);
    EXPECT_EQ(value, 0xCAFEu);
    EXPECT_EQ(ZelGetObjLong(instance, 4, &value), 0);
    EXPECT_EQ(value, 0u) << "new slots read 0";
    EXPECT_EQ(ZelGetObjLong(instance, -2, &value), 0);
    EXPECT_EQ(value, 0xBEEFu) << "the reserved part is kept";
    // A count of 0 is accepted and leaves no host slot, so even index 0 is refused.
    EXPECT_EQ(ZelSetObjLongCount(instance, 0), 0);
    EXPECT_EQ(ZelGetObjLong(instance, 0, &value), -2497);
}

// Case is ignored, but an opening parenthesis can select another topic: "MsgBox" gives 13975 and
// "msgbox(" 13950. Unknown words, with or without it, give 0.
TEST(HelpContext, KeywordsAndTheParenthesisFallback) {
    struct { const char* keyword; uint32_t id; } cases[] = {
        {"MsgBox", 13975}, {"msgbox(", 13950}, {"abc_contents", 16}, {"ZELvsVB", 40070},
        {"zelvsvb", 40070}, {"date(", 10900}, {"Date", 10925}, {"CreateObject", 10725},
        {"versions", 800010}, {"sqlopen", 15210}, {"abs(", 10050}, {"nosuchword", 0}, {"", 0}, {"zzz(", 0}};
    for (auto c : cases) EXPECT_EQ(ZelHelpContext(c.keyword), c.id) << c.keyword;
    EXPECT_EQ(ZelHelpContext(nullptr), 0u);
}
