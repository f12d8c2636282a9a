// Abstract data types: modules whose type table names values a library manages load with
// their procedures bound and the version checked; the values of module, procedure and
// temporary storage are created and released through the type's lifetime procedure;
// hosts read and write members through ZelGetAdtMember / ZelSetAdtMember and register
// types of their own with ZelRegisterADT. The "library" is the test itself, served
// through the instance's DLL routines.
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "PcodeAssembler.h"
#include "kvvb.h"

namespace {

using pasm::Code;
// Type codes as the records and variables below carry them. The low word of an abstract type's
// code is kAdt and the high word picks the type, so a module variable typed plain kAdt uses type
// record 0, and ZelRegisterADT returns its new index in the high word.
constexpr uint32_t kLong = 0x81, kVoid = 5, kAdt = 0x2004;
// The two words differ on purpose of the check: the lifetime procedure gets the whole version as
// an argument and its high word, 3, in the low byte of the operation, which is why the tests
// expect "check 103 30001".
constexpr uint32_t kVersion = 0x00030001;

// The values the test library hands out, and what it was asked to do.
struct TestLibrary {
    // Keyed by the number kept in the variable's slot. Releasing a value erases its entry, so an
    // empty map at the end of a test proves that nothing was left unreleased.
    std::map<uint32_t, std::vector<int32_t>> values;
    std::vector<std::string> events;
    // Numbers count up from 100 in the order of creation, so the expected events depend on that
    // order. Values the tests insert by hand (7 and 501 to 505) stay clear of the numbers reached
    // here.
    uint32_t next = 100;
    // The starting value differs from kVersion, so AdtModule's version is accepted until a test
    // sets this field.
    uint32_t refusedVersion = 0xFFFFFFFF;
    ZEL_CONTEXT raiseThrough = nullptr;   // set: reading a member stores error 5 there
    int loads = 0, frees = 0;
};
// The procedures and DLL routines are plain functions without a user pointer, so they all share
// this one object. SetUp replaces it, and no state passes from one test to the next.
TestLibrary g_library;

// Appends one line to the event log. Each format must consume exactly two unsigned 32-bit values,
// and the finished text has to fit in 64 bytes or snprintf cuts it and the comparison fails.
void Note(const char* format, uint32_t a, uint32_t b) {
    char text[64];
    snprintf(text, sizeof text, format, a, b);
    g_library.events.push_back(text);
}

// The high byte of the operation selects the action. The low byte is the scope for create and
// release, or the version's high word for a check. Zero means success; any other result refuses
// the request.
int16_t AdtLifetime(int16_t operation, uint32_t* slot, uint32_t version) {
    switch (operation & 0xFF00) {
    case ZEL_ADT_CHECK_VERSION:
        Note("check %x %x", static_cast<uint16_t>(operation), version);
        // A version check concerns the type and not a value, so it has to arrive without a slot.
        // Status 2 would make the load fail and expose a caller that passes one.
        if (slot) return 2;
        return version == g_library.refusedVersion ? 1 : 0;
    // Overwrites the slot without looking at its old content, so a value already held there must
    // be released first.
    case ZEL_ADT_CREATE:
        *slot = g_library.next++;
        // One zero for each member of Counter, Value at index 0 and Twice at index 1. The host
        // access test relies on a fresh local reading as 0.
        g_library.values[*slot] = {0, 0};
        Note("create %u scope %u", *slot, operation & 0xFF);
        return 0;
    // Logs before erasing and leaves the number in the slot. Erasing an absent key does nothing,
    // so a second release of the same value would show up in the events and not in the map.
    case ZEL_ADT_RELEASE:
        Note("release %u scope %u", *slot, operation & 0xFF);
        g_library.values.erase(*slot);
        return 0;
    default:
        return 3;
    }
}

// Fetches a member by its index within the value. Both lookups use at(), so a released value or an
// index other than 0 or 1 throws instead of yielding a made-up number.
void AdtRead(uint32_t* value, int16_t member, void* data) {
    if (g_library.raiseThrough) {
        ZEL_CONTEXT_ERROR error{5, "Member unreadable", 1, 0};
        // Stores the error through the context and leaves the output untouched. The error code 5
        // then comes back as the result of ZelGetAdtMember.
        ZelContext(g_library.raiseThrough, 12, &error);
        return;
    }
    *static_cast<int32_t*>(data) = g_library.values.at(*value).at(member);
}

// The counterpart of AdtRead. Because at() does not insert, a write through a stale number throws
// and cannot bring a released value back to life.
void AdtWrite(uint32_t* value, int16_t member, void* data) {
    g_library.values.at(*value).at(member) = *static_cast<int32_t*>(data);
}

// Gives the target a new number with the source's member values, so the two can be released
// independently. The target's previous number is overwritten, which is why its release has to come
// before this call.
void AdtCopy(uint32_t* target, const uint32_t* source) {
    *target = g_library.next++;
    g_library.values[*target] = g_library.values.at(*source);
    Note("copy %u to %u", *source, *target);
}

const std::map<std::string, void*> kEntries = {
    {"AdtLifetime", reinterpret_cast<void*>(AdtLifetime)}, {"AdtRead", reinterpret_cast<void*>(AdtRead)},
    {"AdtWrite", reinterpret_cast<void*>(AdtWrite)}, {"AdtCopy", reinterpret_cast<void*>(AdtCopy)},
};
// Indexed by ordinal. The entry at 0 is a filler, since GetProcStandIn accepts ordinals 1 to 4;
// ordinal 2, for instance, gives AdtRead.
const char* const kOrdinalNames[] = {"", "AdtLifetime", "AdtRead", "AdtWrite", "AdtCopy"};

void* LoadLibraryStandIn(ZEL_CONTEXT, const char* name) {
    if (lstrcmpiA(name, "ADTLIB") != 0) return nullptr;
    g_library.loads++;
    return &g_library;
}

void* GetProcStandIn(ZEL_CONTEXT, void*, const char* name) {
    auto ordinal = reinterpret_cast<uintptr_t>(name);
    // As with GetProcAddress, a pointer value below 65536 is an ordinal and not text. This test
    // must come before the map lookup, which would otherwise read a string at address 2. A null
    // name also ends here and finds nothing.
    if (ordinal < 65536) return ordinal >= 1 && ordinal <= 4 ? kEntries.at(kOrdinalNames[ordinal]) : nullptr;
    auto found = kEntries.find(name);
    return found == kEntries.end() ? nullptr : found->second;
}

void FreeLibraryStandIn(ZEL_CONTEXT, void*) { g_library.frees++; }

// A kind-2 type record: the type's name, then its members' names, as the compiler
// writes them; `memberCount` may claim more members than the record holds.
std::vector<uint8_t> AdtRecord(const std::string& name, uint32_t version, std::vector<uint16_t> procedures,
                               const std::vector<std::string>& members, uint16_t memberCount) {
    // The fixed part of the record, filled by offset below: kind at 0, total length at 2, version
    // at 8, four procedure indexes at 16 and the member count at 24. Numbers wider than a byte go
    // low byte first.
    std::vector<uint8_t> r(28, 0);
    r[0] = 2;
    for (int i = 0; i < 4; ++i) r[8 + i] = static_cast<uint8_t>(version >> (8 * i));
    // Reads exactly four entries, so the caller must pass at least that many. Their order is
    // lifetime, read, write, copy, and each is an index into the module's dllProcedures.
    for (size_t p = 0; p < 4; ++p) { r[16 + 2 * p] = uint8_t(procedures[p]); r[17 + 2 * p] = uint8_t(procedures[p] >> 8); }
    // Taken from the argument and not from members.size(), so a test can claim 40 members for a
    // record that holds one.
    r[24] = static_cast<uint8_t>(memberCount);
    for (size_t m = 0; m < members.size(); ++m) {
        // One 8-byte item per member, with the type code first and the member's offset at byte 4.
        // Value lies at offset 0 and Twice at offset 4.
        uint8_t item[8] = {uint8_t(kLong), 0, 0, 0, uint8_t(4 * m), 0, 4, 0};
        r.insert(r.end(), item, item + 8);
    }
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    for (const std::string& m : members) { r.insert(r.end(), m.begin(), m.end()); r.push_back(0); }
    // An extra zero after the last name's own terminator closes the list of names.
    r.push_back(0);
    // The length can be written only now that the names are in. For Counter with Value and Twice
    // it is 28 + 16 + 8 + 12 + 1 = 65 bytes.
    r[2] = static_cast<uint8_t>(r.size());
    r[3] = static_cast<uint8_t>(r.size() >> 8);
    return r;
}

// Module data: the lock "_" at 0 and Counter c at 4. Procedures: Touch (a local Counter;
// two statements, so the statement callback runs inside it) and Trash (releases the
// value `trashed` through OP_TRASH_ADT at its next statement).
image::ModuleImage AdtModule(uint32_t trashed) {
    image::ModuleImage m;
    m.moduleStorageSize = 8;
    m.moduleVariables = {{14, 0, 0}, {kAdt, 4, 0}};
    m.moduleVariableNames = {"_", "c"};
    m.dllLibraries = {"ADTLIB"};
    m.dllEntryNames = {"AdtLifetime", "AdtRead", "AdtWrite", "AdtCopy"};
    // Each entry joins library 0 with an index into dllEntryNames. The type record's {0, 1, 2, 3}
    // in turn indexes this table, so the order of all three lists must agree.
    m.dllProcedures = {{0, false, 0}, {0, false, 1}, {0, false, 2}, {0, false, 3}};
    m.typeRecords = {AdtRecord("Counter", kVersion, {0, 1, 2, 3}, {"Value", "Twice"}, 2)};
    Code touch;
    touch.Enter(0, 4, 0, 0).Statement(0).Statement(1).Leave();
    // Procedures are numbered in the order they are added, and the tests call them by number:
    // Touch is 0 and Trash is 1. Modules built on top of this one continue from 2.
    uint16_t number = pasm::AddProcedure(&m, "Touch", touch, {kVoid});
    m.procedures[number].hasLocals = true;
    // Describes the local so that its value can be created on entry and released on exit, and so
    // that the callback can look it up by the name "local".
    m.procedures[number].locals = {{kAdt, 0, 0}};
    m.procedures[number].localNames = {"local"};
    Code trash;
    // Pushes the value's number, marks it for release and pops it again. The release is due at
    // Statement(1), not at the pop.
    trash.Enter(0, 12, 0, 12).Statement(0).Op(OPC_PUSHI4).L(static_cast<int32_t>(trashed));
    trash.Op(OPC_OP_TRASH_ADT_B).B(0).Op(OPC_POP).Statement(1).Leave();
    pasm::AddProcedure(&m, "Trash", trash, {kVoid});
    return m;
}

class AbstractDataTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to precede everything else, since the counters and events of an earlier test would
        // otherwise spoil the expectations of this one.
        g_library = TestLibrary{};
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        // Must be in place before the first Load, because loading a module is what asks for ADTLIB
        // and its entries.
        ZelSetDLLFuncs(instance_, LoadLibraryStandIn, GetProcStandIn, FreeLibraryStandIn);
        ASSERT_EQ(ZelCreateThread(instance_, &thread_), 0);
    }
    void TearDown() override {
        // Removes a callback the test may have installed before the instance it belongs to is
        // terminated.
        ZelSetCallBackEx(instance_, nullptr, 0, 0);
        ZelTerminate(instance_);
    }
    int16_t Load(const std::string& file, const image::ModuleImage& m, uint32_t* handle) {
        return folder_.Load(instance_, file, m, handle);
    }
    std::string InstanceError() { return pasm::InstanceErrorText(instance_); }
    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
    void* thread_ = nullptr;
};

TEST_F(AbstractDataTypesTest, ValuesLiveAsLongAsTheirModuleFrameOrStatement) {
    uint32_t module = 0;
    ASSERT_EQ(Load("adt.zex", AdtModule(7), &module), 0);
    // Scope 2 marks the value of a module variable. The values of a procedure's frame are logged
    // with scope 1.
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"check 103 30001", "create 100 scope 2"}))
        << "the version is asked with its high word before anything is created";

    g_library.events.clear();
    // Touch creates 101 for its local on entry and releases it on leaving, while the module's own
    // value 100 is untouched.
    ASSERT_EQ(ZelCallProc(thread_, module, 0, nullptr), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"create 101 scope 1", "release 101 scope 1"}));

    g_library.events.clear();
    // Trash was built with the number 7, so that value is inserted by hand. If it were not
    // released, the check for an empty map at the end would fail.
    g_library.values[7] = {1, 2};
    ASSERT_EQ(ZelCallProc(thread_, module, 1, nullptr), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 7 scope 1"}))
        << "a value an expression left behind goes at the next statement";

    g_library.events.clear();
    ASSERT_EQ(ZelUnload(instance_, module), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 100 scope 2"}));
    EXPECT_TRUE(g_library.values.empty()) << "every value made was released";
}

TEST_F(AbstractDataTypesTest, RefusedVersionsAndDamagedTypeRecordsDoNotLoad) {
    g_library.refusedVersion = kVersion;
    uint32_t module = 0;
    EXPECT_EQ(Load("old.zex", AdtModule(0), &module), 909);
    EXPECT_EQ(InstanceError(), "ADT version mismatch");
    uint32_t found = 0;
    EXPECT_EQ(ZelFindModule(instance_, "old", &found), -1016) << "a refused module takes no slot";
    EXPECT_EQ(g_library.loads, g_library.frees) << "its library is released again";
    // Accepts the version again, so that the failures below can come from the damaged records
    // alone.
    g_library.refusedVersion = 0xFFFFFFFF;

    struct Case { const char* what; image::ModuleImage module; int16_t status; };
    image::ModuleImage outside = AdtModule(0);
    // Index 9 lies beyond the four entries of dllProcedures.
    outside.typeRecords = {AdtRecord("Counter", kVersion, {0, 1, 9, 3}, {"Value"}, 1)};
    image::ModuleImage tooManyMembers = AdtModule(0);
    // Forty items would need 320 bytes, but the whole record is 51 bytes long.
    tooManyMembers.typeRecords = {AdtRecord("Counter", kVersion, {0, 1, 2, 3}, {"Value"}, 40)};
    image::ModuleImage cut = AdtModule(0);
    // Overwrites the low byte of the length. The high byte is 0 for a 65-byte record, so the
    // length now reads 20, less than the fixed part of 28.
    cut.typeRecords[0][2] = 20;
    const Case cases[] = {
        {"a procedure outside the DLL procedure table", outside, -1013},
        {"more members than the record holds", tooManyMembers, -1013},
        {"a record shorter than its fixed part", cut, -1013},
    };
    for (const Case& c : cases) {
        g_library.events.clear();
        EXPECT_EQ(Load("bad.zex", c.module, &module), c.status) << c.what;
        EXPECT_EQ(ZelFindModule(instance_, "bad", &found), -1016) << c.what;
        // Looks for the word at the very start of each event. A version check may be logged before
        // the refusal, but no value may have been created.
        for (const std::string& e : g_library.events) EXPECT_EQ(e.rfind("create", 0), std::string::npos) << c.what;
    }
}

// A global Counter shared by two modules: made once, with the first module, and kept
// (with a reference of its own to the type's library) until the globals are freed.
TEST_F(AbstractDataTypesTest, GlobalValuesOutliveTheModulesThatDeclareThem) {
    image::ModuleImage declaring = AdtModule(0);
    // Both modules load this same declaration, and the global is matched by its name.
    declaring.globals = {{kAdt, 0, 0, 0, 4}};
    declaring.globalNames = {"Shared"};
    uint32_t first = 0, second = 0;
    ASSERT_EQ(Load("first.zex", declaring, &first), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"check 103 30001", "create 100 scope 2", "create 101 scope 2"}));
    ZEL_VAR_INFO info{};
    ASSERT_EQ(ZelGetGlobal(instance_, "shared", &info, sizeof info), 0);
    // The slot holds 100, so the global was created first and 101 belongs to the first module's
    // variable c.
    EXPECT_EQ(*static_cast<uint32_t*>(ZelEngineAddressToPointer(info.address)), 100u)
        << "globals are bound before the module's own data is made";

    g_library.events.clear();
    ASSERT_EQ(Load("second.zex", declaring, &second), 0);
    // The one value created, 102, is the second module's own c. A second create here would mean
    // that the global had been made again.
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"check 103 30001", "create 102 scope 2"}))
        << "the second module attaches to the global's value";
    ASSERT_EQ(ZelUnload(instance_, first), 0);
    ASSERT_EQ(ZelUnload(instance_, second), 0);
    EXPECT_EQ(g_library.values.count(100), 1u) << "the global's value stays with its modules gone";
    EXPECT_EQ(g_library.loads, g_library.frees + 1) << "the store keeps the type's library";

    g_library.events.clear();
    ASSERT_EQ(ZelFreeAllGlobals(instance_), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 100 scope 2"}));
    EXPECT_TRUE(g_library.values.empty());
    EXPECT_EQ(g_library.loads, g_library.frees);
}

// Holder: a record whose one member is a Counter. Module data: "_", r1 and r2 (Holders);
// CopyHolder does r2 = r1 with COPY_RECSTR_W.
image::ModuleImage RecordModule() {
    // Starts from AdtModule and so keeps Touch and Trash as procedures 0 and 1; CopyHolder becomes
    // 2. Type record 0 stays Counter.
    image::ModuleImage m = AdtModule(0);
    std::vector<uint8_t> holder(20, 0);
    holder[12] = 4;   // value size
    holder[14] = 1;   // one member
    // The member's type is kAdt with a zero high word, which refers to type record 0, Counter.
    uint8_t item[8] = {uint8_t(kAdt), uint8_t(kAdt >> 8), 0, 0, 0, 0, 4, 0};
    holder.insert(holder.end(), item, item + 8);
    for (const char* name : {"Holder", "item"}) {
        holder.insert(holder.end(), name, name + strlen(name));
        holder.push_back(0);
    }
    holder.push_back(0);
    // 20 bytes of fixed part, 8 for the item, 7 and 5 for the names and 1 for the closing zero
    // make 41.
    holder[2] = static_cast<uint8_t>(holder.size());
    // Appended after Counter, so Holder is type record 1. The variables below name it through the
    // high word of 0x00012000, and CopyHolder passes the same 1 to the copy instruction.
    m.typeRecords.push_back(holder);
    m.moduleStorageSize = 12;
    m.moduleVariables = {{14, 0, 0}, {0x00012000, 4, 0}, {0x00012000, 8, 0}};
    m.moduleVariableNames = {"_", "r1", "r2"};
    Code copy;
    // Pushes the address of r1 at offset 4 as the source, then that of r2 at offset 8 as the
    // target.
    copy.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHA_MD_W).W(4).Op(OPC_PUSHA_MD_W).W(8).Op(OPC_COPY_RECSTR_W).W(1);
    copy.Leave();
    pasm::AddProcedure(&m, "CopyHolder", copy, {kVoid});
    return m;
}

TEST_F(AbstractDataTypesTest, CopiedRecordsGetValuesOfTheirOwn) {
    uint32_t module = 0;
    ASSERT_EQ(Load("holder.zex", RecordModule(), &module), 0);
    g_library.events.clear();
    // Loading gave r1 the value 100 and r2 the value 101. The copy therefore releases 101 and
    // gives r2 the new number 102, while r1 keeps 100.
    ASSERT_EQ(ZelCallProc(thread_, module, 2, nullptr), 0);
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 101 scope 1", "copy 100 to 102"}))
        << "the target's old value goes, the copy is a value of its own";
    g_library.events.clear();
    ASSERT_EQ(ZelUnload(instance_, module), 0);
    // Values inside records are released with scope 1 even in module data, unlike a plain module
    // variable such as c, which gets scope 2.
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 100 scope 1", "release 102 scope 1"}));
    EXPECT_TRUE(g_library.values.empty());
}

// Module data: "_", c, a(1 To 3) As Counter (fixed, from its template) and d() As Counter.
// Procedures from 2: EraseA, EraseD, ReDim d(1 To 3), ReDim Preserve d(1 To 1), ReDim
// d(1 To 2), and Fill3 / Fill1, which store the values 501 to 503 in d(1 To 3) / 504 in
// d(1) as a library call's results would; Bump(x) erases d, then stores 505 in x; Lend
// does ReDim d(1 To 2) and passes d(1) to Bump, whose store so lands in the block d had.
image::ModuleImage ArrayModule() {
    image::ModuleImage m = AdtModule(0);
    // Becomes type record 1, which the variable a refers to through the high word of 0x00016004.
    m.typeRecords.push_back(pasm::ArrayTemplate(kAdt, 4, {{1, 3}}));
    m.moduleStorageSize = 24;
    m.moduleVariables = {{14, 0, 0}, {kAdt, 4, 0}, {0x00016004, 8, 0}, {kAdt | 0x400, 16, 0}};
    m.moduleVariableNames = {"_", "c", "a", "d"};
    // Wraps a body in the common entry and exit code and adds it as a procedure. The order of the
    // calls below fixes the procedure numbers, and the enum in the test has to follow it.
    auto add = [&m](const char* name, auto body) {
        Code c;
        c.Enter(0, 0, 0, 0).Statement(0);
        body(c);
        pasm::AddProcedure(&m, name, c.Leave(), {kVoid});
    };
    // Builds a body that pushes the lower bound 1, the upper bound and the address of d at offset
    // 16. The inner function captures by value because it is used after this one has returned.
    auto redim = [](uint16_t opcode, uint16_t upper) {
        return [=](Code& c) { c.Op(OPC_PUSHI_1).Op(OPC_PUSHI2).W(upper).Op(OPC_PUSHA_MD_B).B(16).Op(opcode).W(1); };
    };
    // Stores consecutive numbers in d(1) onwards; fill(501, 3) writes 501, 502 and 503. The plain
    // 4-byte store calls no type procedure, so filling logs no events.
    auto fill = [](int32_t first, int16_t count) {
        return [=](Code& c) {
            for (int16_t i = 1; i <= count; ++i)
                c.Op(OPC_PUSHI4).L(first + i - 1).Op(OPC_PUSHI2).W(uint16_t(i)).Op(OPC_PUSHA_MD_B).B(16)
                    .Op(OPC_ARRAY_INDEX).Op(OPC_STORE4);
        };
    };
    add("EraseA", [](Code& c) { c.Op(OPC_PUSHA_MD_B).B(8).Op(OPC_ERASE); });
    add("EraseD", [](Code& c) { c.Op(OPC_PUSHA_MD_B).B(16).Op(OPC_ERASE); });
    add("SizeD3", redim(OPC_REDIM, 3));
    add("KeepD1", redim(OPC_REDIM_PRESERVE, 1));
    add("SizeD2", redim(OPC_REDIM, 2));
    add("Fill3", fill(501, 3));
    add("Fill1", fill(504, 1));
    Code bump;
    bump.Enter(0, 0, 4, 0).Statement(0).Op(OPC_PUSHA_MD_B).B(16).Op(OPC_ERASE);
    // Loads the address passed for x and stores 505 through it, after d has already been erased.
    // This is the late store that the block kept for the call must still release.
    bump.Statement(1).Op(OPC_PUSHI4).L(505).Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_STORE4).Leave();
    // Added before Lend, because Lend's call instruction needs this number.
    uint16_t bumped = pasm::AddProcedure(&m, "Bump", bump, {kLong, kLong});
    add("Lend", [&](Code& c) {
        redim(OPC_REDIM, 2)(c);
        c.Statement(1).Op(OPC_PUSHZ4).Op(OPC_PUSHI_1).Op(OPC_PUSHA_MD_B).B(16).Op(OPC_ARRAY_INDEX);
        c.Op(OPC_CALL_B).B(uint8_t(bumped)).Op(OPC_POP4);
    });
    return m;
}

// An Erase or a ReDim releases the values of the elements it drops; an erased fixed-size
// array gets new values, as a fresh one does, and a ReDim gives dynamic elements none. A
// block kept for a call that holds one of its elements releases what the call stored in it.
TEST_F(AbstractDataTypesTest, ErasedAndDroppedArrayElementsReleaseTheirValues) {
    // Mirrors the order in which ArrayModule adds its procedures, after the inherited 0 and 1.
    enum : uint16_t { kEraseA = 2, kEraseD, kSizeD3, kKeepD1, kSizeD2, kFill3, kFill1, kBump, kLend };
    uint32_t module = 0;
    ASSERT_EQ(Load("arrays.zex", ArrayModule(), &module), 0);
    // Registers the numbers that the Fill procedures and Bump will store, so that each release has
    // an entry to erase and the final check for an empty map covers them.
    for (uint32_t v : {501u, 502u, 503u, 504u, 505u}) g_library.values[v] = {0, 0};
    struct Step { const char* what; std::vector<uint16_t> procedures; std::vector<std::string> events; };
    const Step steps[] = {
        {"Erase a", {kEraseA},
         {"release 101 scope 1", "release 102 scope 1", "release 103 scope 1", "create 104 scope 1",
          "create 105 scope 1", "create 106 scope 1"}},
        {"ReDim d(1 To 3), filled", {kSizeD3, kFill3}, {}},
        {"ReDim Preserve d(1 To 1)", {kKeepD1}, {"release 502 scope 1", "release 503 scope 1"}},
        {"ReDim d(1 To 2)", {kSizeD2}, {"release 501 scope 1"}},
        {"Erase d", {kFill1, kEraseD}, {"release 504 scope 1"}},
        {"Erase d while a call holds d(1)", {kLend}, {"release 505 scope 1"}},
    };
    // The steps build on one another and cannot be reordered. ReDim Preserve keeps 501 in d(1),
    // for example, and the next ReDim releases that very value.
    for (const Step& step : steps) {
        g_library.events.clear();
        for (uint16_t procedure : step.procedures) ASSERT_EQ(ZelCallProc(thread_, module, procedure, nullptr), 0) << step.what;
        EXPECT_EQ(g_library.events, step.events) << step.what;
    }
    g_library.events.clear();
    ASSERT_EQ(ZelUnload(instance_, module), 0);
    // c still holds its first value, and a holds the three made by its Erase. Nothing appears for
    // d, whose last value was released when Lend's call ended.
    EXPECT_EQ(g_library.events, (std::vector<std::string>{"release 100 scope 2", "release 104 scope 1",
                                                          "release 105 scope 1", "release 106 scope 1"}));
    EXPECT_TRUE(g_library.values.empty()) << "every value made or stored was released";
}

// What the statement callback found while Touch ran.
struct Inspection {
    uint32_t module = 0;
    uint16_t registeredIndex = 0;
    // These start at -1 because success is 0, so a call that never ran cannot pass for one that
    // succeeded. The statuses on the next line start at 0 because errors are expected there.
    int16_t setModule = -1, getModule = -1, getLocal = -1, setRegistered = -1, getRegistered = -1;
    int16_t badIndex = 0, badSource = 0, badModule = 0, raised = 0;
    int32_t moduleValue = 0, localValue = -1, registeredValue = 0;
    bool done = false;
};
Inspection g_inspection;

// Returns the address of the slot that holds the value's number, not the number itself, or null
// when the name is not found in that scope.
uint32_t* VariableSlot(void* thread, uint32_t module, const char* name, uint32_t scope) {
    ZEL_VAR_INFO info{};
    if (ZelGetVarInfo(thread, module, name, scope, 0, &info, sizeof info) != 0) return nullptr;
    return static_cast<uint32_t*>(ZelEngineAddressToPointer(info.address));
}

int16_t InspectAtStatement(int16_t code, ZEL_CONTEXT context) {
    // Handles statement notifications with code 0 and passes any other code back unchanged.
    if (code != 0) return code;
    Inspection& s = g_inspection;
    if (s.done) return 0;
    // Set before the work begins, so the second statement of Touch, or a nested call, returns at
    // once.
    s.done = true;
    void* thread = nullptr;
    ZEL_INSTANCE instance = nullptr;
    ZelGetCurrentThread(&thread);
    ZelGetCurrentInstance(&instance);
    uint32_t* c = VariableSlot(thread, s.module, "c", ZEL_SCOPE_MODULE);
    uint32_t* local = VariableSlot(thread, s.module, "local", ZEL_SCOPE_LOCALS);
    // Leaves the results at their starting values, so the test's expectations fail instead of a
    // null slot being used.
    if (!c || !local) return 0;
    int32_t value = 41;
    // Writes 41 to member 1 of c, which the next call reads back. The source argument is 4 for the
    // module's variable, 16 for the local and 8 for the type the host registered.
    s.setModule = ZelSetAdtMember(instance, s.module, 4, 0, c, 1, &value);
    s.getModule = ZelGetAdtMember(instance, s.module, 4, 0, c, 1, &s.moduleValue);
    s.getLocal = ZelGetAdtMember(instance, s.module, 16, 0, local, 0, &s.localValue);
    // The module has one type record, so index 1 is out of range.
    s.badIndex = ZelGetAdtMember(instance, s.module, 4, 1, c, 0, &value);
    s.badSource = ZelGetAdtMember(instance, s.module, 2, 0, c, 0, &value);
    s.badModule = ZelGetAdtMember(instance, s.module + 1, 4, 0, c, 0, &value);
    // A type the host registered: its procedures come from the library for the call.
    value = 77;
    // Applies the registered type Tally to the slot of a Counter. This works because both types
    // lead to the same test procedures and the same map of values.
    s.setRegistered = ZelSetAdtMember(instance, 0, 8, static_cast<int16_t>(s.registeredIndex), local, 1, &value);
    s.getRegistered = ZelGetAdtMember(instance, 0, 8, static_cast<int16_t>(s.registeredIndex), local, 1,
                                      &s.registeredValue);
    // Set for a single read and cleared right after it, so later reads behave normally again.
    g_library.raiseThrough = context;
    s.raised = ZelGetAdtMember(instance, s.module, 4, 0, c, 0, &value);
    g_library.raiseThrough = nullptr;
    return 0;
}

TEST_F(AbstractDataTypesTest, HostsReadAndWriteMembersOnTheRunningThread) {
    // The library comes first, then the lifetime, read, write and copy procedures. The read entry
    // is given as ordinal 2 and the others by name, so both forms are resolved.
    const char* handlers[] = {"ADTLIB", "AdtLifetime", reinterpret_cast<const char*>(uintptr_t(2)), "AdtWrite", "AdtCopy"};
    uint32_t registered = ZelRegisterADT(instance_, "Tally", 1, 0, nullptr, 0, nullptr, 0, handlers);
    ASSERT_EQ(registered & 0xFFFF, kAdt);

    g_inspection = Inspection{};
    g_inspection.registeredIndex = static_cast<uint16_t>(registered >> 16);
    ASSERT_EQ(Load("adt.zex", AdtModule(0), &g_inspection.module), 0);
    uint32_t outside = 0;
    int32_t value = 0;
    // Made outside any call, where no procedure is running; the same kind of request succeeds
    // inside the statement callback.
    EXPECT_EQ(ZelGetAdtMember(instance_, g_inspection.module, 4, 0, &outside, 0, &value), -1020)
        << "no Basic thread runs on this OS thread";

    ASSERT_EQ(ZelSetCallBackEx(instance_, InspectAtStatement, 1, 0), 0);
    ASSERT_EQ(ZelCallProc(thread_, g_inspection.module, 0, nullptr), 0);
    const Inspection& s = g_inspection;
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.setModule, 0);
    EXPECT_EQ(s.getModule, 0);
    EXPECT_EQ(s.moduleValue, 41) << "the member written through the module's type is read back";
    EXPECT_EQ(s.getLocal, 0);
    EXPECT_EQ(s.localValue, 0) << "the procedure's own value, created for this call";
    EXPECT_EQ(s.badIndex, -1075);
    EXPECT_EQ(s.badSource, -1055);
    EXPECT_EQ(s.badModule, -1053);
    EXPECT_EQ(s.setRegistered, 0);
    EXPECT_EQ(s.getRegistered, 0);
    EXPECT_EQ(s.registeredValue, 77) << "entries by name and by ordinal reach the registered type's library";
    // The calls through Tally loaded the library again, and each of those loads was matched by a
    // free.
    EXPECT_EQ(g_library.loads, g_library.frees + 1) << "only the module keeps its library loaded";
    EXPECT_EQ(s.raised, 5) << "an error the procedure stores is the answer";
}

TEST_F(AbstractDataTypesTest, RegistrationChecksEverythingBeforeTheTypeExists) {
    const char* handlers[] = {"ADTLIB", "AdtLifetime", "AdtRead", "AdtWrite", "AdtCopy"};
    ZEL_ADT_MEMBER_DESC members[] = {{"Value", 0, kLong, 0}, {"Twice", 0, kLong, 4}};
    const ZEL_DT scaledTypes[] = {kLong, 0xFFFF0000u | kAdt};
    ZEL_ADT_FUNCTION_DESC functions[] = {{"Scaled\nother", 0, 1, scaledTypes, 0}};
    uint32_t type = ZelRegisterADT(instance_, "Counter", kVersion, 2, members, 1, functions, 0, handlers);
    ASSERT_EQ(type & 0xFFFF, kAdt);
    EXPECT_NE(type >> 16, 0u);
    uint32_t located = 0;
    EXPECT_EQ(ZelLocateType(instance_, "counter", &located), 0);
    EXPECT_EQ(located, type);
    // Names are compared without regard to case, so COUNTER collides with Counter.
    EXPECT_EQ(ZelRegisterADT(instance_, "COUNTER", 1, 0, nullptr, 0, nullptr, 0, handlers), ZEL_TYPE_FAILED(-2123));

    ZEL_ADT_MEMBER_DESC twice[] = {{"Item", 0, kLong, 0}, {"ITEM", 0, kLong, 4}};
    EXPECT_EQ(ZelRegisterADT(instance_, "Pair", 1, 2, twice, 0, nullptr, 0, handlers), ZEL_TYPE_FAILED(-2124));
    EXPECT_EQ(InstanceError(), "TYPE member 'ITEM' redefinition");
    ZEL_ADT_FUNCTION_DESC badFlags[] = {{"Odd", 2, 0, scaledTypes, 0}};
    EXPECT_EQ(ZelRegisterADT(instance_, "Pair", 1, 0, nullptr, 1, badFlags, 0, handlers), ZEL_TYPE_FAILED(-1055));
    // Result 1 means that no such type was found. The last registration then succeeds under the
    // same name, which shows that the refusals did not reserve it.
    EXPECT_EQ(ZelLocateType(instance_, "Pair", &located), 1) << "a refused registration leaves no type behind";
    EXPECT_EQ(ZelRegisterADT(instance_, "Pair", 1, 2, members, 0, nullptr, 0, handlers) & 0xFFFF, kAdt);
}

}  // namespace
