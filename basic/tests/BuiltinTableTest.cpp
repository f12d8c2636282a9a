// The built-in table as data, its registration into an instance and its lookups.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "BuiltinFixture.h"
#include "BuiltinSignatures.h"
#include "Instance.h"
#include "NameLookup.h"

namespace {

// Checks the built-in table at three levels: the static records, the symbols an instance builds
// from them, and one entry called through its pointer. The first tests index the table by id
// through Rec, which does no range check, so ids must stay at or below kBuiltinCount, where the
// end record sits. The registration tests start an instance and follow a symbol's chain of records
// back to their ids. The last test needs a thread to catch the error its entry raises.
const BuiltinRecord& Rec(uint32_t id) { return BuiltinTable[id]; }

// The argument codes end at a zero byte, which is left out, so comparing the vectors also checks
// the number of arguments.
std::vector<uint8_t> Machine(uint32_t id) {
    std::vector<uint8_t> bytes;
    for (const uint8_t* p = Rec(id).machineArgs; *p; ++p) bytes.push_back(*p);
    return bytes;
}

TEST(BuiltinTable, RecordsAreInIdOrderWithTheNamesOfTheLanguage) {
    std::set<std::string> names;
    for (uint32_t i = 0; i < kBuiltinCount; ++i) {
        // Records are fetched by using the id as an index, so a record out of place would give
        // another built-in's data.
        EXPECT_EQ(Rec(i).id, i);
        names.insert(Rec(i).name);
        EXPECT_EQ(Rec(i).machineArgs[0], kMachine32) << Rec(i).name;   // the context comes first
        EXPECT_NE(Rec(i).entry, nullptr) << Rec(i).name;
    }
    EXPECT_EQ(Rec(kBuiltinCount).id, kBuiltinEndId);
    // Fewer names than records, because variants share one: ids 228 and 229 are both INSTR, and
    // 194 and 230 both STRCOMP.
    EXPECT_EQ(names.size(), 174u);
    const std::pair<uint32_t, const char*> spots[] = {
        {0, "ABS"}, {5, "_ABSVAR"}, {10, "_BEGIN_DIALOG"}, {18, "_CONTROL"}, {19, "_CONTROLARRAY"}, {27, "DATE_ST"},
        {30, "_DIALOG"}, {31, "_DIALOG_FUNC"}, {54, "_END_DIALOG"}, {62, "ERL"}, {68, "_ERRSTMT"}, {99, "_INSTR"},
        {113, "LBOUND"}, {118, "LEN"}, {119, "_LENVAR"}, {132, "_MIDASSIGN"}, {134, "_MIDASSIGN2V"},
        {137, "_MIDASSIGN_F"}, {138, "MID"}, {166, "RANDOMIZE"}, {172, "RND"}, {178, "ZELOS"}, {194, "STRCOMP"},
        {197, "STR"}, {205, "TIME_ST"}, {213, "VAL"}, {224, "YEAR"}, {225, "DLGEND"}, {226, "CREATEOBJECT"}, {227, "GETOBJECT"},
        {228, "INSTR"}, {229, "INSTR"}, {230, "STRCOMP"}};
    for (auto [id, name] : spots) EXPECT_STREQ(Rec(id).name, name) << id;
}

TEST(BuiltinTable, ArgumentBytesAndMachineArgumentsFollowTheParameters) {
    // The byte count follows from the codes: in these cases 4, 2 and 0x88 take four bytes each,
    // 0x87 and 0x89 eight. So {4, 4, 2} makes 12, and a 4 with five 0x87 makes 4 + 5 * 8 = 44.
    struct Case { uint32_t id; uint16_t bytes; std::vector<uint8_t> machine; };
    const Case cases[] = {
        {62, 4, {4}}, {68, 8, {4, 2}}, {113, 12, {4, 4, 2}}, {118, 8, {4, 4}}, {132, 20, {4, 4, 2, 2, 4}},
        {137, 24, {4, 4, 2, 2, 2, 4}}, {142, 16, {4, 4, 4, 4}}, {166, 8, {4, 4}}, {172, 8, {4, 4}}, {178, 4, {4}},
        {183, 12, {4, 4, 2}}, {185, 20, {4, 4, 2, 4, 4}}, {187, 12, {4, 4, 4}}, {194, 16, {4, 4, 4, 2}},
        {99, 20, {4, 2, 4, 4, 2}}, {89, 8, {4, 4}}, {0, 12, {4, 0x89}}, {1, 12, {4, 0x87}}, {2, 8, {4, 0x88}},
        {81, 44, {4, 0x87, 0x87, 0x87, 0x87, 0x87}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rec(c.id).argumentBytes, c.bytes) << Rec(c.id).name;
        EXPECT_EQ(Machine(c.id), c.machine) << Rec(c.id).name;
    }
    // The formal lists the compiler checks calls against.
    EXPECT_EQ(Rec(113).formals[0], 2u);   // LBOUND: array, dimension; no context entry
    // Element 0 counts the formals that follow, and it can differ from the number of machine
    // arguments: record 113 has two formals but three machine arguments.
    EXPECT_EQ(Rec(113).formals[1], 0x4000u);
    EXPECT_EQ(Rec(89).formals[0], 1u);    // _INPUTCURRENCY: the context alone
    EXPECT_EQ(Rec(142).formals[3], 0x8007u);
    EXPECT_EQ(Rec(146).formals[3], 0x4083u);
    EXPECT_EQ(Rec(183).formals[3], 0x8180u);
    EXPECT_EQ(Rec(24).resultType, 7u);
    EXPECT_EQ(Rec(172).resultType, 0x82u);
    EXPECT_EQ(Rec(124).resultType, 5u);
}

TEST(BuiltinTable, SecurityCodesGuardFilesOutputSystemAndShell) {
    std::map<std::string, uint32_t> expected;
    for (const char* n : {"FILECOPY", "FILEDATETIME", "FILELEN", "GETATTR", "SETATTR", "_OPEN"}) expected[n] = 2;
    for (const char* n : {"KILL", "NAME", "_PRINTCUR", "_PRINTDELIM", "_PRINTDOUBLE", "_PRINTFLOAT", "_PRINTINT",
                          "_PRINTLONG", "_PRINTSTR", "_PRINTVAR", "_WRITECUR", "_WRITEDOUBLE", "_WRITEFLOAT",
                          "_WRITEINT", "_WRITELONG", "_WRITESTR", "_WRITEVAR"})
        expected[n] = 3;
    for (const char* n : {"CHDIR", "CHDRIVE", "CURDIR", "DIR", "MKDIR", "RMDIR"}) expected[n] = 4;
    expected["APPACTIVATE"] = 5;
    expected["ENVIRON"] = 6;
    expected["SENDKEYS"] = 7;
    expected["SHELL"] = 8;
    for (uint32_t i = 0; i < kBuiltinCount; ++i) {
        auto it = expected.find(Rec(i).name);
        // A name not listed above must have code 0, so giving another built-in a code fails here
        // until it is listed. Records that share a name must share the code.
        EXPECT_EQ(Rec(i).securityCode, it == expected.end() ? 0u : it->second) << Rec(i).name;
    }
}

TEST(BuiltinTable, NamesByIdEndWithIllegalBuiltin) {
    EXPECT_STREQ(GetBuiltinName(225), "DLGEND");
    EXPECT_STREQ(GetBuiltinName(0), "ABS");
    EXPECT_STREQ(GetBuiltinName(230), "STRCOMP");
    EXPECT_STREQ(GetBuiltinName(kBuiltinCount), "Illegal Builtin");
    EXPECT_STREQ(GetBuiltinName(9999), "Illegal Builtin");
    // The table does hold an end record at this index, but the lookup must not hand it out.
    EXPECT_EQ(FindBuiltinRecord(kBuiltinCount), nullptr);
}

TEST(BuiltinTable, TheShippedStringTableIsNotDoubleByte) { EXPECT_EQ(IsDbcsBuild(GetModuleHandleA(nullptr)), 0); }

// Starting the instance is what registers the built-ins; each test gets a fresh one, so the exact
// symbol count is not disturbed by other tests.
struct BuiltinRegistration : ::testing::Test {
    ZEL_INSTANCE handle = nullptr;
    void SetUp() override { ASSERT_EQ(ZelInitiateEx(&handle, nullptr, 0), 0); }
    void TearDown() override { EXPECT_EQ(ZelTerminate(handle), 0); }
    zelInstanceCore* Core() { return CoreOf(handle); }
};

TEST_F(BuiltinRegistration, EveryNameHasOneSymbolWithItsRecordsNewestFirst) {
    zelSymbol* upper = LookupBuiltin("ABS", Core());
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(LookupBuiltin("abs", Core()), upper);
    EXPECT_EQ(LookupBuiltin("Abs", Core()), upper);
    std::vector<uint16_t> ids;
    for (ZelProcRecord* r = static_cast<zelBuiltinSymbol*>(upper)->records; r; r = r->next) {
        EXPECT_EQ(r->convention, kConventionBuiltin);
        ids.push_back(BuiltinIdOf(r));
    }
    // ABS has five records, ids 0 to 4, on one symbol; id 0 was registered first and so ends the
    // chain.
    EXPECT_EQ(ids, (std::vector<uint16_t>{4, 3, 2, 1, 0}));
    // 174 built-in names, and the 9 SQL and 6 DDE procedures and the Clipboard variable
    // every instance registers.
    EXPECT_EQ(Core()->ExistingDictionary(kPermanentSymbols)->Count(), 174 + 9 + 6 + 1);
}

TEST_F(BuiltinRegistration, RecordsCarryTypesResultAndParameterNames) {
    auto* symbol = static_cast<zelBuiltinSymbol*>(LookupBuiltin("dateserial", Core()));
    ASSERT_NE(symbol, nullptr);
    ZelProcRecord* r = symbol->records;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(BuiltinIdOf(r), 24);
    EXPECT_EQ(r->resultType, 7u);
    // The context counts as a parameter but has no name, so there are four types and only three
    // names.
    ASSERT_EQ(r->paramCount, 4);
    EXPECT_EQ(r->types[0], 9u);
    EXPECT_EQ(r->types[1], 0x180u);
    ASSERT_NE(r->paramNames, nullptr);
    // The names lie end to end, each closed by a zero: year takes 5 bytes, month 6 and day 4,
    // which puts the starts at 0, 5 and 11 and the empty name that ends the list at 15.
    EXPECT_STREQ(r->paramNames, "year");
    EXPECT_STREQ(r->paramNames + 5, "month");
    EXPECT_STREQ(r->paramNames + 11, "day");
    EXPECT_EQ(r->paramNames[15], 0);
}

TEST_F(BuiltinRegistration, ScannerClassifiesBuiltinNames) {
    EXPECT_EQ(IsBuiltinFunctionName(Core(), "Left"), 1);
    EXPECT_EQ(IsBuiltinFunctionName(Core(), "shell"), 1);
    EXPECT_EQ(IsBuiltinFunctionName(Core(), "NoSuchBuiltin"), 0);
}

struct DlgEndEntry : BuiltinFixture {};

// The table's entry for DlgEnd is the real routine: outside a dialog function it refuses.
TEST_F(DlgEndEntry, RaisesNoActiveDialogOutsideADialogFunction) {
    // The table keeps entries without their signatures, so this cast must match the routine's real
    // parameters: the context, then a 32-bit integer.
    auto dlgEnd = reinterpret_cast<void (*)(zelContext*, int32_t)>(Rec(225).entry);
    dlgEnd(Ctx(), 1);
    EXPECT_EQ(Raised(), 163);
}

}  // namespace
