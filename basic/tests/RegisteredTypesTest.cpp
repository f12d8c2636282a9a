// Record types a host declares with ZelRegisterType(Ex): Basic code uses them like its
// own Type records (objects among their members included), packing lays the members out,
// and a refused registration names the fault and leaves the instance as it was.
#include <gtest/gtest.h>
#include <cstring>
#include "ObjectTestHost.h"
#include "ProgramRunFixture.h"

namespace {

ZEL_TYPE_MEMBER Member(const char* name, uint32_t type, uint16_t option = 0) {
    ZEL_TYPE_MEMBER m{};
    strncpy(m.name, name, sizeof m.name);
    m.type = type;
    m.option = option;
    return m;
}

constexpr uint32_t kInteger = 0x80, kLong = 0x81, kDouble = 0x83, kString = 4, kVariant = 7;

struct RegisteredTypes : ProgramRunFixture {
    // The offsets of a type as the module that uses it lays it out.
    std::vector<uint16_t> OffsetsInModule(const char* typeName, const std::string& source) {
        std::vector<uint16_t> offsets;
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        uint16_t index = 0;
        EXPECT_EQ(ZelFindType(instance, module, 4, typeName, &index), 0);
        ZEL_MEMBER_INFO members[8]{};
        EXPECT_EQ(ZelGetTypeMembers(instance, module, 4, index, members, sizeof members), 0);
        ZEL_TYPE_INFO info{};
        EXPECT_EQ(ZelGetTypeInfo(instance, module, 4, index, &info, sizeof info), 0);
        for (uint16_t i = 0; i < info.memberCount && i < 8; ++i) offsets.push_back(members[i].offset);
        ZelUnload(instance, module);
        return offsets;
    }
};

TEST_F(RegisteredTypes, BasicCodeUsesARegisteredTypeLikeItsOwn) {
    const ZEL_TYPE_MEMBER point[] = {Member("X", kInteger), Member("Y", kDouble), Member("Label", kString),
                                     Member("Tag", kVariant), Member("Code", (5u << 16) | 6)};
    uint32_t pointType = ZelRegisterType(instance, "Point", 5, point);
    ASSERT_EQ(pointType & 0xFFFF, 0x2000u);
    // A later type holds records of the first.
    const ZEL_TYPE_MEMBER segment[] = {Member("A", pointType), Member("B", pointType), Member("Count", kLong)};
    ASSERT_EQ(ZelRegisterType(instance, "Segment", 3, segment) & 0xFFFF, 0x2000u);
    EXPECT_EQ(Run(Main("    Dim p As Point, s As Segment, q As Point\r\n"
                       "    p.X = 3: p.Y = 1.5: p.Label = \"north\": p.Tag = \"t\": p.Code = \"abcdefg\"\r\n"
                       "    s.B = p\r\n    s.B.X = 9: s.Count = 2\r\n    q = s.B\r\n"
                       "    Print p.X; p.Y; p.Label; p.Tag; p.Code\r\n"
                       "    Print q.X; q.Label; s.A.X; s.Count; Len(s.A.Label)")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 3  1.5 northtabcde", " 9 north 0  2  0 "}));
}

// A member holds an object of a registered class or As Object: a copied record holds
// references of its own, and each goes with the record that holds it (the procedure's
// records at its end, the module's when the module is unloaded).
TEST_F(RegisteredTypes, ARecordHoldsObjectsAndReleasesThemWithItself) {
    uint32_t counterType = objecthost::RegisterClasses(instance);
    ASSERT_EQ(counterType & 0xFFFF, 0x2008u);
    objecthost::g_liveObjects = 0;
    const ZEL_TYPE_MEMBER holder[] = {Member("Tag", kInteger), Member("Item", counterType), Member("Any", 0x2003)};
    ASSERT_EQ(ZelRegisterType(instance, "Holder", 3, holder) & 0xFFFF, 0x2000u);
    EXPECT_EQ(Run("Dim kept As Holder\r\n"
                  "Sub Fill()\r\n"
                  "    Dim h As Holder, copy As Holder\r\n"
                  "    Set h.Item = New Counter\r\n    h.Item.Value = 4\r\n    Set h.Any = h.Item\r\n"
                  "    copy = h\r\n    Set h.Item = Nothing\r\n"
                  "    Print copy.Item.Value; copy.Any Is copy.Item; h.Item Is Nothing\r\n"
                  "    kept = copy\r\n"
                  "End Sub\r\n"
                  "Sub Main\r\n    Fill\r\n    kept.Item.Add 3\r\n    Print kept.Item.Value\r\nEnd Sub\r\n"),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 4 -1 -1 ", " 7 "}));
    EXPECT_EQ(objecthost::g_liveObjects, 0) << "a reference outlived its record";
}

TEST_F(RegisteredTypes, PackingLaysTheMembersOut) {
    const ZEL_TYPE_MEMBER members[] = {Member("A", kInteger), Member("B", kDouble), Member("C", kInteger)};
    struct Case { const char* name; uint16_t pack; uint32_t flags; std::vector<uint16_t> offsets; } cases[] = {
        {"Plain", 0, 0, {0, 2, 10}},                 // a Type statement's own layout
        {"Pack4", 4, ZEL_TYPE_PACKED, {0, 4, 12}},
        {"Pack8", 8, ZEL_TYPE_PACKED, {0, 8, 16}},
        {"Pack1", 1, ZEL_TYPE_PACKED, {0, 2, 10}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ZelRegisterTypeEx(instance, c.name, 3, members, c.pack, c.flags) & 0xFFFF, 0x2000u) << c.name;
        EXPECT_EQ(OffsetsInModule(c.name, std::string("Dim v As ") + c.name + "\r\n"), c.offsets) << c.name;
    }
}

TEST_F(RegisteredTypes, ARefusedRegistrationNamesTheFaultAndAddsNothing) {
    const ZEL_TYPE_MEMBER good[] = {Member("A", kInteger)};
    ASSERT_EQ(ZelRegisterType(instance, "Taken", 1, good) & 0xFFFF, 0x2000u);
    const ZEL_TYPE_MEMBER twice[] = {Member("A", kInteger), Member("a", kLong)};
    const ZEL_TYPE_MEMBER adt[] = {Member("H", 0x2004)};
    const ZEL_TYPE_MEMBER array[] = {Member("List", kInteger | 0x4000)};
    const ZEL_TYPE_MEMBER unknownRecord[] = {Member("R", (77u << 16) | 0x2000)};
    const ZEL_TYPE_MEMBER unknownClass[] = {Member("C", (77u << 16) | 0x2008)};
    const ZEL_TYPE_MEMBER noName[] = {Member("", kInteger)};
    const ZEL_TYPE_MEMBER huge[] = {Member("A", (30000u << 16) | 6), Member("B", (30000u << 16) | 6)};
    struct Case { const char* name; int16_t count; const ZEL_TYPE_MEMBER* members; uint16_t pack; uint32_t flags;
                  int16_t status; } cases[] = {
        {"Taken", 1, good, 0, 0, -2123},           {"TAKEN", 1, good, 0, 0, -2123},
        {"Twice", 2, twice, 0, 0, -2124},          {"WithAdt", 1, adt, 0, 0, -2286},
        {"WithArray", 1, array, 0, 0, -2286},      {"WithUnknown", 1, unknownRecord, 0, 0, -2286},
        {"WithNoClass", 1, unknownClass, 0, 0, -2286},
        {"NoName", 1, noName, 0, 0, 5},            {"Huge", 2, huge, 0, 0, -2417},
        {"Empty", 0, good, 0, 0, 5},               {nullptr, 1, good, 0, 0, 5},
        {"BadPack", 1, good, 3, ZEL_TYPE_PACKED, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZelRegisterTypeEx(instance, c.name, c.count, c.members, c.pack, c.flags), ZEL_TYPE_FAILED(c.status))
            << (c.name ? c.name : "null");
        if (c.name && c.status != -2123)
            EXPECT_EQ(ZelRegisterType(instance, c.name, 1, good) & 0xFFFF, 0x2000u) << c.name << " left no trace";
    }
    // A name the instance already gave a type is refused whatever kind that type is.
    ZelRegisterAppDialogBox(instance, "Dlg", 0, nullptr, 0);
    EXPECT_EQ(ZelRegisterType(instance, "Dlg", 1, good), ZEL_TYPE_FAILED(-2123));
}

int cleanedReferences = 0;
void CountCleaned(ZEL_INSTANCE, int, const char*, const char*) { ++cleanedReferences; }

// A type unregistered while a program runs stays pending; the next compile carries the
// unregistration out first, so a variable of the type is gone for it.
TEST_F(RegisteredTypes, ACompileCarriesOutPendingUnregistrationsFirst) {
    const ZEL_TYPE_MEMBER good[] = {Member("A", kInteger)};
    uint32_t gone = ZelRegisterType(instance, "Gone", 1, good);
    ASSERT_EQ(gone & 0xFFFF, 0x2000u);
    ASSERT_EQ(ZelRegisterVar(instance, "Kept", gone, 2), 0);
    ASSERT_EQ(ZelUnregisterType(instance, "Gone"), 0);
    EXPECT_NE(Compile("Sub Main\r\nKept.A = 1\r\nEnd Sub\r\n"), 0) << "the variable went with its type";
    cleanedReferences = 0;
    EXPECT_EQ(ZelUnregisterClean(instance, CountCleaned), 0);
    EXPECT_EQ(cleanedReferences, 0) << "nothing was left pending";
}

TEST_F(RegisteredTypes, AnUnregisteredTypeIsGoneForLaterCompiles) {
    const ZEL_TYPE_MEMBER good[] = {Member("A", kInteger)};
    ASSERT_EQ(ZelRegisterType(instance, "Gone", 1, good) & 0xFFFF, 0x2000u);
    EXPECT_EQ(Compile("Dim g As Gone\r\n"), 0) << MessagesText();
    ASSERT_EQ(ZelUnregisterType(instance, "Gone"), 0);
    EXPECT_NE(Compile("Dim g As Gone\r\n"), 0) << "the type is no longer known";
    EXPECT_EQ(ZelRegisterType(instance, "Gone", 1, good) & 0xFFFF, 0x2000u) << "the name is free again";
}

}  // namespace
