// The module as the engine sees it: eleven classes with their property and event lists,
// method tables, exports by ordinal and the bitmaps the palette and glyphs use.
#include "BaseForm.h"

namespace {

// One expected row for a registered class. The counts are compared for equality, so adding or
// dropping a property or event in a control means changing its row too.
struct ClassShape {
    const char* name;
    UINT properties, events;
    const char* firstOwnEvent;  // "" when the class has none
};

// The totals bound the positions used further down: KVListBox has 43 properties and 14 events, so
// property 42 and event 12 lie within its lists.
const ClassShape kShapes[] = {
    {"KVPushButton", 36, 12, ""}, {"KVOptionButton", 36, 13, ""}, {"KVCheckBox", 36, 13, ""},
    {"KVVScroll", 28, 12, "Scroll"}, {"KVHScroll", 28, 12, "Scroll"}, {"KVGroupBox", 33, 8, ""},
    {"KVListBox", 43, 14, "Change"}, {"KVComboBox", 38, 15, "Change"}, {"KVEdit", 42, 14, "Change"},
    {"KVLabel", 35, 9, "Change"}, {"KVPicture", 27, 8, ""},
};

// GetModuleHandleA adds no reference, so the handle must not be freed. It is null unless the
// module is already loaded in the process.
HMODULE Module() { return GetModuleHandleA("KVCNTRL.KVX"); }

}  // namespace

using ModuleTest = BaseForm;

// The loop holds each class to its row in kShapes; the checks after it pin single entries whose
// position, flags or data offset a reordered list would change.
TEST_F(ModuleTest, RegistersElevenClassesWithTheirListsAndPositions) {
    for (const ClassShape& shape : kShapes) {
        TRClass* cls = TRGetModel(instance, shape.name);
        // Stops the test on a missing class, because the checks below read through cls.
        ASSERT_NE(cls, nullptr) << shape.name;
        EXPECT_EQ(TRGetPropertyCount(cls), shape.properties) << shape.name;
        EXPECT_EQ(TRGetEventCount(cls), shape.events) << shape.name;
        // Positions 7 and 15 are Height and Width in every model: the control code relies on it.
        EXPECT_STREQ(TRGetProperty(cls, 7)->name, "Height") << shape.name;
        EXPECT_STREQ(TRGetProperty(cls, 15)->name, "Width") << shape.name;
        EXPECT_EQ(cls->model.version, 0x300);
    }
    EXPECT_EQ(TRGetModel(instance, "TRPushButton"), nullptr);  // only the KV spellings are registered
    TRClass* list = TRGetModel(instance, "KVListBox");
    EXPECT_STREQ(TRGetProperty(list, 42)->name, "Text");
    EXPECT_EQ(TRGetProperty(list, 42)->flags, 0x5d01u);
    EXPECT_STREQ(TRGetEvent(list, 12)->name, "Change");
    TRClass* scroll = TRGetModel(instance, "KVVScroll");
    EXPECT_STREQ(TRGetEvent(scroll, 9)->profile, "Value As Integer");
    EXPECT_EQ(TRGetModel(instance, "KVComboBox")->model.windowStyle, 0x46a00400u);
    EXPECT_EQ(TRGetModel(instance, "KVGroupBox")->model.dataSize, 27);
    TRClass* edit = TRGetModel(instance, "KVEdit");
    EXPECT_STREQ(TRGetProperty(edit, 33)->name, "PasswordChar");
    EXPECT_EQ(TRGetProperty(edit, 33)->dataOffset, 5);
}

TEST_F(ModuleTest, MethodTablesNameTheExportsByNameAndOrdinal) {
    // The method names are compared with strcmp, which minds case, so "scrolltext" has to be
    // spelled as the table spells it.
    struct { const char* cls; const char* method; const char* exportName; uint16_t ordinal; } kRows[] = {
        {"KVEdit", "GetSelection", "EDITGetSelection", 215}, {"KVEdit", "scrolltext", "EDITScrollText", 213},
        {"KVListBox", "SetSel", "LBOXSetSel", 316}, {"KVListBox", "Fonts", "LBOXFonts", 318},
        {"KVComboBox", "Directory", "CBOXDir", 602}, {"KVComboBox", "Fonts", "CBOXFonts", 618},
    };
    for (const auto& row : kRows) {
        // The table is an array ended by an entry with a null name; the walk below stops at the
        // matching name or at that end.
        const METHODINFO* method = TRGetModel(instance, row.cls)->methods;
        ASSERT_NE(method, nullptr) << row.cls;
        while (method->name && strcmp(method->name, row.method) != 0) ++method;
        // A null name here means the walk ran off the methods without a match, and the end entry
        // has nothing to compare.
        ASSERT_NE(method->name, nullptr) << row.method;
        EXPECT_STREQ(method->exportName, row.exportName);
        EXPECT_STREQ(method->fileName, "KVCNTRL.KVX");
        EXPECT_EQ(method->ordinal, row.ordinal);
        // MAKEINTRESOURCEA makes GetProcAddress look up by ordinal, so both lookups must reach the
        // same function.
        EXPECT_EQ(GetProcAddress(Module(), MAKEINTRESOURCEA(row.ordinal)), GetProcAddress(Module(), row.exportName));
    }
    // A class without methods has a null table, not an empty one, so a walk like the one above
    // needs the null check first.
    for (const char* name : {"KVLabel", "KVPicture", "KVPushButton"})
        EXPECT_EQ(TRGetModel(instance, name)->methods, nullptr) << name;
    using GetMethods = const METHODINFO*(WINAPI*)(TRClass*);
    auto getMethods = reinterpret_cast<GetMethods>(GetProcAddress(Module(), "TRGETMETHODS"));
    // A copy, so that renaming it leaves the registered class alone.
    TRClass older = *TRGetModel(instance, "KVListBox");
    older.model.className = "TRListBox";
    EXPECT_EQ(getMethods(&older), TRGetModel(instance, "KVListBox")->methods);
    // The copy still carries the list box's methods pointer, so a null answer shows that the
    // export goes by the class name and does not just hand back that field.
    older.model.className = "KVTestButton";
    EXPECT_EQ(getMethods(&older), nullptr);
}

TEST_F(ModuleTest, HoldsThePaletteAndGlyphBitmaps) {
    // A bitmap that fails to load leaves info zeroed and gives a size of 0 by 0, which fails the
    // checks below. A loaded one belongs to the caller and is deleted once measured.
    auto size = [](int id) {
        BITMAP info = {};
        HBITMAP bitmap = LoadBitmapA(Module(), MAKEINTRESOURCEA(id));
        if (bitmap) GetObjectA(bitmap, sizeof info, &info);
        if (bitmap) DeleteObject(bitmap);
        return std::make_pair(info.bmWidth, info.bmHeight);
    };
    for (const char* name : kClassNames) {
        int n = TRGetModel(instance, name)->model.bitmapId;
        // With a bitmapId of 100 this would load 100, 101, 103 and 106.
        for (int id : {n, n + 1, n + 3, n + 6}) EXPECT_GT(size(id).first, 0) << id;
    }
    EXPECT_GT(size(9130).first, 0);
    // The L suffixes match the LONG fields of BITMAP, so both sides are the same pair type.
    EXPECT_EQ(size(145), std::make_pair(56L, 13L));
    EXPECT_EQ(size(147), std::make_pair(70L, 13L));
    EXPECT_EQ(size(160), std::make_pair(70L, 13L));
}

// The test control module names its push and option buttons with the second spelling, so
// both modules load into one instance and each class keeps its own procedure.
TEST_F(ModuleTest, LoadsBesideTheTestControlModule) {
    // Must come before the loop: the TR names are found only once this module is registered.
    ASSERT_EQ(TRRegisterModelFile(instance, "TESTCTL.KVX"), 0);
    for (const char* name : {"PushButton", "OptionButton"}) {
        TRClass* base = TRGetModel(instance, (std::string("KV") + name).c_str());
        TRClass* test = TRGetModel(instance, (std::string("TR") + name).c_str());
        ASSERT_TRUE(base && test) << name;
        EXPECT_NE(base->model.controlProc, test->model.controlProc) << name;
        // Both controls are created by the class name in their own record, so the last two checks
        // show that each name leads back to the right class.
        HCTL baseControl = AddAt(base->model.className, 10, 10, 80, 20);
        HCTL testControl = AddAt(test->model.className, 10, 40, 80, 20);
        ASSERT_TRUE(baseControl && testControl) << name;
        EXPECT_EQ(TRGetControlModel32(baseControl), base);
        EXPECT_EQ(TRGetControlModel32(testControl), test);
    }
}
