// Globals shared between the modules of an instance: modules compiled from Basic source
// declare them with Global, load into one instance and see one storage; a module whose
// declaration differs is refused; the host reads, creates and frees them. What the modules
// share stays compared as each module's own Option Compare says.
#include <gtest/gtest.h>
#include <windows.h>
#include "CompileFixture.h"
#include "BuiltinSupport.h"

namespace {

// Points at the running fixture's lines, since CollectPrint is a plain function with no fixture to
// reach. It is null outside a test, and output is then dropped.
std::vector<std::string>* printed = nullptr;

// Adds one entry per call, so the expected lists below also show where one print ends and the next
// begins. A null text counts as an empty string.
int16_t CollectPrint(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (printed) printed->push_back(text ? std::string(::TextOf(text)) : std::string());
    return 0;
}

// One global of each kind: a number, a string, a record holding a string, a fixed array and a
// dynamic one. Both modules compile this same text, so their declarations cannot differ.
const char kSharedDeclarations[] =
    "Type Point\r\n    X As Integer\r\n    Label As String\r\nEnd Type\r\n"
    "Global Count As Integer\r\n"
    "Global Title As String\r\n"
    "Global Origin As Point\r\n"
    "Global Squares(1 To 3) As Long\r\n"
    "Global Names() As String\r\n";

// Compiles Basic text to image files, loads them into one instance and runs their procedures on
// one thread. What they print is gathered in lines, in the order of the calls.
struct SharedGlobals : CompileFixture {
    void* thread = nullptr;
    std::vector<std::string> lines;

    void SetUp() override {
        CompileFixture::SetUp();
        printed = &lines;
        ASSERT_EQ(ZelSetUserIOCallBack(instance, CollectPrint), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    }
    void TearDown() override {
        // Cleared before the base class tears down, because lines dies with the fixture and the
        // callback must not reach it afterwards.
        printed = nullptr;
        CompileFixture::TearDown();
    }

    // Compiles the source into NAME.zex and loads it; the load's status.
    int16_t CompileAndLoad(const std::string& name, const std::string& text, uint32_t* module) {
        // Emptied for each compile, since a test builds several modules one after another.
        collected.clear();
        std::string source = Write(name + ".bas", text);
        std::string image = folder + name + ".zex";
        int16_t compiled = ZelCompile(instance, source.c_str(), image.c_str(), reinterpret_cast<void*>(&Collect),
                                      nullptr, nullptr, nullptr);
        // A conflict between modules is no compile error: the tests that expect 904 or 905 still
        // need 0 here and get their status from the load. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_EQ(compiled, 0) << MessagesText();
        return ZelLoad(instance, image.c_str(), module);
    }

    // Returns only the message. The buffer starts empty, so the result is an empty string if the
    // engine writes nothing.
    std::string InstanceErrorText() {
        int16_t code = 0;
        char text[80] = "";
        ZelGetInstanceError(instance, &code, text, sizeof text);
        return text;
    }

    // Looks the procedure up by name, then calls it by number on the fixture's thread. The tests
    // pass upper-case names although the sources write Fill or Main. Error details are read from
    // that same thread, straight after the failed call, so a failure shows the Basic line.
    int16_t Call(uint32_t module, const char* procedure) {
        uint16_t number = 0;
        EXPECT_EQ(ZelFindProc(instance, module, procedure, &number), 0) << procedure;
        int16_t status = ZelCallProc(thread, module, number, nullptr);
        if (status != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            ADD_FAILURE() << procedure << ": error " << info.code << " line " << info.line << ": " << info.text;
        }
        return status;
    }
};

// Values have to travel both ways: the writer fills the globals, the reader prints and changes
// them, and the writer prints the changes.
TEST_F(SharedGlobals, TwoModulesSeeOneStorageOfEveryKind) {
    uint32_t writer = 0, reader = 0;
    ASSERT_EQ(CompileAndLoad("writer", std::string(kSharedDeclarations) +
                                           "Sub Fill\r\n"
                                           "    Count = 7\r\n    Title = \"shared\"\r\n"
                                           "    Origin.X = 3\r\n    Origin.Label = \"o\"\r\n"
                                           "    For i% = 1 To 3\r\n        Squares(i%) = i% * i%\r\n    Next\r\n"
                                           "    ReDim Names(2)\r\n    Names(2) = \"two\"\r\n"
                                           "End Sub\r\n"
                                           "Sub Show\r\n    Print Count; Title; Origin.Label\r\nEnd Sub\r\n",
                             &writer),
              0);
    ASSERT_EQ(CompileAndLoad("reader", std::string(kSharedDeclarations) +
                                           "Sub Main\r\n"
                                           "    Print Count; Title; Origin.X; Origin.Label\r\n"
                                           "    Print Squares(1) + Squares(2) + Squares(3); UBound(Names); Names(2)\r\n"
                                           "    Count = Count + 1\r\n    Title = Title & \"!\"\r\n"
                                           "    Origin.Label = \"moved\"\r\n"
                                           "End Sub\r\n",
                             &reader),
              0);
    // The order matters: the reader's output depends on FILL having run, including its ReDim of
    // Names, and SHOW must come after MAIN to see the changes.
    ASSERT_EQ(Call(writer, "FILL"), 0);
    ASSERT_EQ(Call(reader, "MAIN"), 0);
    ASSERT_EQ(Call(writer, "SHOW"), 0);
    // The squares add up to 1 + 4 + 9 = 14 and UBound(Names) is 2. Count goes from 7 to 8 in the
    // reader. A printed number carries a space in front for its sign and one behind.
    std::vector<std::string> expected = {" 7 shared 3 o", " 14  2 two", " 8 shared!moved"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ZelUnload(instance, reader), 0);
    EXPECT_EQ(ZelUnload(instance, writer), 0);
}

// One Variant global, two modules: the one with Option Compare Text compares the String it
// holds without regard to case (also in Select Case), the one without keeps binary
// comparisons, whichever was compiled or loaded last.
TEST_F(SharedGlobals, EachModuleComparesVariantTextsAsItsOwnOptionSays) {
    // Holds no Option line, so the same text serves both modules and only the prefix added below
    // differs.
    const std::string body = "Global V As Variant\r\n"
                             "Sub Main\r\n    V = \"ABC\"\r\n    Print V = \"abc\"; V < \"abb\";\r\n"
                             "    Select Case V\r\n    Case \"abc\": Print \"case\"\r\n    Case Else: Print \"else\"\r\n"
                             "    End Select\r\nEnd Sub\r\n";
    uint32_t text = 0, binary = 0;
    ASSERT_EQ(CompileAndLoad("text", "Option Compare Text\r\n" + body, &text), 0);
    ASSERT_EQ(CompileAndLoad("binary", body, &binary), 0);
    ASSERT_EQ(Call(text, "MAIN"), 0);
    ASSERT_EQ(Call(binary, "MAIN"), 0);
    // The text module runs again after the binary one, to show that the other module's run has not
    // changed how it compares.
    ASSERT_EQ(Call(text, "MAIN"), 0);
    // With text comparison "ABC" equals "abc" (-1) and is not below "abb" (0), because c follows
    // b. In binary "A" is 65 and "a" is 97, so the strings differ (0) and V is below "abb" (-1).
    // The semicolon ending the Print leaves the Select Case result as an entry of its own.
    std::vector<std::string> expected = {"-1  0 ", "case", " 0 -1 ", "else", "-1  0 ", "case"};
    EXPECT_EQ(lines, expected);
}

// A refused module must leave the existing global usable: after the failed load, the first module
// still stores 5 and the second still prints it.
TEST_F(SharedGlobals, ADifferentDeclarationIsRefusedAndTheFirstKeepsItsGlobal) {
    uint32_t first = 0, second = 0, third = 0;
    ASSERT_EQ(CompileAndLoad("first", "Global X As Integer\r\nSub Main\r\n    X = 5\r\nEnd Sub\r\n", &first), 0);
    ASSERT_EQ(CompileAndLoad("second", "Global x As Integer\r\nSub Main\r\n    Print x\r\nEnd Sub\r\n", &second), 0)
        << "names differing only in case are one global";
    // The type differs, Long against Integer, so the load fails with 904. The message names the
    // variable.
    EXPECT_EQ(CompileAndLoad("third", "Global X As Long\r\nSub Main\r\nEnd Sub\r\n", &third), 904);
    EXPECT_EQ(InstanceErrorText(), "Global variable 'X' type mismatch");
    ASSERT_EQ(Call(first, "MAIN"), 0);
    ASSERT_EQ(Call(second, "MAIN"), 0);
    EXPECT_EQ(lines, std::vector<std::string>{" 5 "});
}

// The globals are called P, Q and R, so no variable can clash and a refusal can only come from the
// type Pair.
TEST_F(SharedGlobals, ARecordTypeOfAnotherLayoutUnderTheSameNameIsRefused) {
    uint32_t first = 0, second = 0, same = 0;
    ASSERT_EQ(CompileAndLoad("first", "Type Pair\r\n    A As Integer\r\n    B As Integer\r\nEnd Type\r\n"
                                      "Global P As Pair\r\n",
                             &first),
              0);
    // Renaming a member keeps the layout; changing a member's type does not.
    EXPECT_EQ(CompileAndLoad("same", "Type Pair\r\n    First As Integer\r\n    Second As Integer\r\nEnd Type\r\n"
                                     "Global Q As Pair\r\n",
                             &same),
              0);
    // B grows from Integer to Long, which changes the layout, and the load gives 905, unlike the
    // 904 of a mismatched variable.
    EXPECT_EQ(CompileAndLoad("second", "Type Pair\r\n    A As Integer\r\n    B As Long\r\nEnd Type\r\n"
                                       "Global R As Pair\r\n",
                             &second),
              905);
    EXPECT_EQ(InstanceErrorText(), "User-defined type 'Pair' mismatch");
}

TEST_F(SharedGlobals, TheHostReadsCreatesAndFreesGlobals) {
    int16_t preset = 41;
    // Created before the module is loaded, so the module's Global Preset has to attach to this
    // storage and keep its value: 41 + 1 gives the 42 read below.
    ASSERT_EQ(ZelCreateGlobal(instance, "Preset", 128, &preset, 1), 0);
    uint32_t module = 0;
    ASSERT_EQ(CompileAndLoad("m", "Global Preset As Integer\r\nGlobal Total As Double\r\n"
                                  "Sub Main\r\n    Preset = Preset + 1\r\n    Total = 2.5\r\nEnd Sub\r\n",
                             &module),
              0);
    ASSERT_EQ(Call(module, "MAIN"), 0);

    ZEL_VAR_INFO info;
    // Filled with a pattern so that the fields checked later must have been written by the call;
    // an untouched moduleName would not compare equal to "".
    memset(&info, 0x55, sizeof info);
    // The global exists by now and names ignore case, so the size 145 is what gets refused. An
    // unknown name with the full size gives -1045 instead.
    EXPECT_EQ(ZelGetGlobal(instance, "TOTAL", &info, 145), -1046);
    EXPECT_EQ(ZelGetGlobal(instance, "Nowhere", &info, sizeof info), -1045);
    ASSERT_EQ(ZelGetGlobal(instance, "preset", &info, sizeof info), 0);
    // The name comes back in the lower-case spelling of the query, though the host and the module
    // both wrote Preset.
    EXPECT_STREQ(info.variableName, "preset");
    EXPECT_STREQ(info.moduleName, "");
    EXPECT_EQ(info.dataType, 128u);
    EXPECT_EQ(info.scope, 8);
    // The record holds an engine address, which has to be converted to a pointer before it can be
    // read.
    EXPECT_EQ(*static_cast<int16_t*>(ZelEngineAddressToPointer(info.address)), 42);
    ASSERT_EQ(ZelGetGlobal(instance, "Total", &info, sizeof info), 0);
    EXPECT_EQ(info.dataType, 131u);
    EXPECT_EQ(*static_cast<double*>(ZelEngineAddressToPointer(info.address)), 2.5);

    // Freeing depends on use: 1 while the module is loaded, 0 once it is unloaded, and after that
    // the name is unknown.
    EXPECT_EQ(ZelFreeGlobal(instance, "Total"), 1) << "a loaded module still uses it";
    EXPECT_EQ(ZelUnload(instance, module), 0);
    EXPECT_EQ(ZelFreeGlobal(instance, "Total"), 0);
    EXPECT_EQ(ZelGetGlobal(instance, "Total", &info, sizeof info), -1045);
    EXPECT_EQ(ZelCreateGlobalEx(instance, "When", 133, &preset, 0), -1043);
}

}  // namespace
