// Application dialogs: a host registers a dialog type and the procedures that show it and
// move its values; Basic programs declare records of it, fill them, show the dialog and
// get the values back. The test host keeps the dialog's current values as an application
// would, and shows the dialog as an input box for the printer's name that a watcher
// answers as a user.
#include <gtest/gtest.h>
#include <cstring>
#include "DialogWatcher.h"
#include "ProgramRunFixture.h"

namespace {

// The record of the registered fields, as Basic lays it out: each field right after the
// one before, a String as its 8-byte descriptor.
#pragma pack(push, 1)
struct PrintSetupRecord {
    // Takes bytes 0 to 7, so copies lies at 8 and collate at 10. The text is reached through the
    // descriptor and has to be replaced with ZelSetStringDescr, not by overwriting the field.
    ZEL_STRING_DESCR printer;
    int16_t copies;
    int16_t collate;
};
#pragma pack(pop)

// The application's own copy of the values. It holds the name as a std::string, so it does not
// depend on the lifetime of a Basic record's string.
struct PrintSetupState {
    std::string printer = "Office";
    int16_t copies = 1, collate = 0;
};

// Everything here is static because the exported procedures below receive a context and a record
// but no pointer to the test. SetUp resets it for each test.
struct Host {
    static inline ZEL_INSTANCE instance = nullptr;
    static inline PrintSetupState current;
    static inline std::vector<std::string> calls;

    // Asks the context for its thread, which arrives as a 32-bit engine address and has to be
    // converted to a pointer. Gives null if the request fails.
    static void* ThreadOf(ZEL_CONTEXT context) {
        uint32_t thread = 0;
        return ZelContext(context, 1, &thread) == 0 ? ZelEngineAddressToPointer(thread) : nullptr;
    }
    // Copies by length, so the text needs no terminator, and skips the text lookup for an empty
    // string.
    static std::string Text(const ZEL_STRING_DESCR& d) { return d.length ? std::string(ZelDescrText(d), d.length) : std::string(); }
    static void Fill(ZEL_CONTEXT context, PrintSetupRecord* r, const PrintSetupState& from) {
        ZelSetStringDescr(ThreadOf(context), &r->printer, from.printer.data(), static_cast<uint16_t>(from.printer.size()));
        r->copies = from.copies;
        r->collate = from.collate;
    }
    // The order of the list must follow the members of PrintSetupState.
    static void Take(const PrintSetupRecord* r) { current = {Text(r->printer), r->copies, r->collate}; }
};

// Returns -1 when the user accepts and 0 on cancel, which is what the program receives from
// Dialog(p). It is exported so that it can be found by name in the test executable.
extern "C" __declspec(dllexport) int16_t KvvbTestAppDialogDisplay(ZEL_CONTEXT context, PrintSetupRecord* r,
                                                                  const char* type) {
    // Logged before the box opens, so the entry shows the values the record came in with.
    Host::calls.push_back(std::string("display ") + type + " " + Host::Text(r->printer) + " " + std::to_string(r->copies));
    void* thread = Host::ThreadOf(context);
    ZEL_STRING_DESCR prompt = ZelCreateStringDescr(thread, "Printer:", 8);
    ZEL_STRING_DESCR title = ZelCreateStringDescr(thread, type, static_cast<uint16_t>(strlen(type)));
    // The record's printer name is passed as the box's initial text, which the test looks for in
    // the edit field.
    ZEL_STRING_DESCR answer = ZelInputBox(Host::instance, &prompt, &title, &r->printer, nullptr, nullptr, 0);
    ZelFreeDescr(&prompt);
    ZelFreeDescr(&title);
    int16_t result = 0;
    // An empty answer counts as a cancel, and in that case neither the record nor the
    // application's values change.
    if (answer.length) {   // OK: the dialog's values are the record's and the application's
        ZelSetStringDescr(thread, &r->printer, ZelDescrText(answer), answer.length);
        // Has to follow the update of the printer name, or the application would keep the old one.
        // With the answer Laser and 2 copies, both end up in Host::current.
        Host::Take(r);
        result = -1;
    }
    ZelFreeDescr(&answer);
    return result;
}

extern "C" __declspec(dllexport) void KvvbTestAppDialogGetCurrent(ZEL_CONTEXT context, PrintSetupRecord* r,
                                                                 const char* type) {
    Host::calls.push_back(std::string("current ") + type);
    Host::Fill(context, r, Host::current);
}

// Fills the record without touching Host::current. A call that names only some fields starts from
// these values: Copies := 5, Collate := 1 arrives at the set procedure as "Default 5 1".
extern "C" __declspec(dllexport) void KvvbTestAppDialogGetDefaults(ZEL_CONTEXT context, PrintSetupRecord* r,
                                                                  const char* type) {
    Host::calls.push_back(std::string("defaults ") + type);
    Host::Fill(context, r, PrintSetupState{"Default", 1, 0});
}

extern "C" __declspec(dllexport) void KvvbTestAppDialogSet(ZEL_CONTEXT, PrintSetupRecord* r, const char* type) {
    Host::calls.push_back(std::string("set ") + type + " " + Host::Text(r->printer) + " " + std::to_string(r->copies) +
                          " " + std::to_string(r->collate));
    Host::Take(r);
}

// The order and types must match PrintSetupRecord, because the procedures above access the record
// through that struct.
const ZEL_APPDLG_FIELD kPrintSetupFields[] = {{"Printer", 4}, {"Copies", 0x80}, {"Collate", 0x80}};

struct AppDialog : ProgramRunFixture {
    void SetUp() override {
        // Runs first because it provides the instance that the lines below use.
        ProgramRunFixture::SetUp();
        Host::instance = instance;
        Host::current = PrintSetupState{};
        Host::calls.clear();
        // Done before a test compiles anything, so that programs can declare records of type
        // PrintSetup.
        ASSERT_EQ(ZelRegisterAppDialogBox(instance, "PrintSetup", 3, kPrintSetupFields, 0), 0);
    }
    void RegisterHostProcedures(bool display = true) {
        // (context, the record, the dialog type's name)
        const uint32_t shows[] = {0x80, 9, 13, 0x104};
        // The first entry is the result type and the remaining three are the parameters, which is
        // why Register passes a count of 3. These procedures return nothing, whereas the display
        // procedure returns a 16-bit result.
        const uint32_t moves[] = {5, 9, 13, 0x104};
        if (display) Register("_Display", shows, "KvvbTestAppDialogDisplay");
        Register("_GetCurValues", moves, "KvvbTestAppDialogGetCurrent");
        Register("_GetDefaultValues", moves, "KvvbTestAppDialogGetDefaults");
        Register("_SetValues", moves, "KvvbTestAppDialogSet");
    }
    void Register(const char* name, const uint32_t* types, const char* entry) {
        // Names the test executable itself as the library, so the entries are the exported
        // functions above.
        ASSERT_EQ(ZelRegisterDLLProc(instance, name, 3, types, "basic_tests.exe", reinterpret_cast<uintptr_t>(entry)), 0);
    }
};

TEST_F(AppDialog, RegistrationRefusesWhatItCannotKeep) {
    // The two names differ only in case, which is enough to be refused as a duplicate.
    const ZEL_APPDLG_FIELD twice[] = {{"Name", 4}, {"NAME", 0x80}};
    const ZEL_APPDLG_FIELD object[] = {{"Owner", 0x2003}};
    const ZEL_APPDLG_FIELD unnamed[] = {{"", 0x80}};
    struct Case { const char* name; int16_t count; const ZEL_APPDLG_FIELD* fields; int16_t status; } cases[] = {
        {"PrintSetup", 3, kPrintSetupFields, -2273},   // the name is taken
        {"Other", 2, twice, -2272},
        {"Other", 1, object, -2286},
        {"Other", 1, unnamed, 5},
        {"Other", 1, nullptr, 5},
        {nullptr, 0, nullptr, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelRegisterAppDialogBox(instance, c.name, c.count, c.fields, 0), c.status) << (c.name ? c.name : "null");
    // A refused registration leaves the name free.
    EXPECT_EQ(ZelRegisterAppDialogBox(instance, "Other", 3, kPrintSetupFields, 0), 0);
}

TEST_F(AppDialog, AProgramShowsTheDialogAndMovesItsValues) {
    RegisterHostProcedures();
    std::string source = Main(
        "    Dim p As PrintSetup\r\n"
        "    GetCurValues p\r\n"
        "    Print p.Printer & \" \" & CStr(p.Copies)\r\n"
        "    p.Copies = 2\r\n"
        "    r = Dialog(p)\r\n"
        "    Print CStr(r) & \" \" & p.Printer & \" \" & CStr(p.Copies)\r\n"
        "    Dialog p\r\n"
        "    Print p.Printer\r\n"
        "    PrintSetup Copies := 5, Collate := 1\r\n"
        "    PrintSetup.Copies = 7\r\n"
        "    p.Printer = \"Plotter\"\r\n"
        "    PrintSetup p\r\n"
        "    Print CStr(PrintSetup.Copies)");
    // The answers are used in order: the first dialog gets Laser and OK, the second is cancelled.
    DialogWatcher watcher({[](HWND dialog, const SeenDialog&) {
                               TypeInto(FindChildOfClass(dialog, "Edit"), "Laser");
                               Press(FindButton(dialog, "OK"));
                           },
                           PressButton("Cancel")});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    // The final 7 is the field set through the type's own name. Passing p afterwards sent 2 copies
    // to the application but did not change that field.
    EXPECT_EQ(printed, (std::vector<std::string>{"Office 1", "-1 Laser 2", "Laser", "7"}));
    // Each use of the type's name with fields begins again from the defaults, so the Collate of 1
    // from the first call is back to 0 in the second.
    EXPECT_EQ(Host::calls, (std::vector<std::string>{
                               "current PrintSetup", "display PrintSetup Office 2", "display PrintSetup Laser 2",
                               "defaults PrintSetup", "set PrintSetup Default 5 1",      // Copies := 5, Collate := 1
                               "defaults PrintSetup", "set PrintSetup Default 7 0",      // PrintSetup.Copies = 7
                               "set PrintSetup Plotter 2 0"}))                          // PrintSetup p
        << "a cancelled dialog hands nothing back";
    EXPECT_EQ(Host::current.printer, "Plotter");
    ASSERT_EQ(watcher.Seen().size(), 2u);
    EXPECT_EQ(watcher.Seen()[0].caption, "PrintSetup");
    EXPECT_NE(watcher.Seen()[0].Find("Edit", "Office"), nullptr) << "the dialog opens with the record's value";
}

// A module compiled against one registration loads only where the dialog type has the same
// fields: its procedures write records by the layout it was compiled with.
TEST_F(AppDialog, AModuleLoadsOnlyWhereItsDialogLayoutIsRegistered) {
    RegisterHostProcedures();
    ASSERT_EQ(Compile(Main("    Dim p As PrintSetup\r\n    GetCurValues p")), 0) << MessagesText();
    // Copies has type code 0x81 here instead of 0x80; the number of fields and their names stay
    // the same.
    const ZEL_APPDLG_FIELD wider[] = {{"Printer", 4}, {"Copies", 0x81}, {"Collate", 0x80}};
    const ZEL_APPDLG_FIELD longer[] = {{"Printer", 4}, {"Copies", 0x80}, {"Collate", 0x80}, {"Pages", 4}};
    // The types are the same and in the same order, and the module still loads, so the names play
    // no part in the comparison.
    const ZEL_APPDLG_FIELD renamed[] = {{"Device", 4}, {"Count", 0x80}, {"Sorted", 0x80}};
    struct Case { const char* what; int16_t count; const ZEL_APPDLG_FIELD* fields; int16_t status; } cases[] = {
        {"the same fields", 3, kPrintSetupFields, 0},
        {"other names, same types", 3, renamed, 0},
        {"a field of another type", 3, wider, 905},
        {"one field more", 4, longer, 905},
        {"one field less", 2, kPrintSetupFields, 905},
        {"not registered", -1, nullptr, 910},
    };
    for (const Case& c : cases) {
        ZEL_INSTANCE other = nullptr;
        ASSERT_EQ(ZelInitiate(&other, nullptr), 0);
        // A count of -1 marks the case where the dialog type is left unregistered, which gives
        // status 910 instead of 905.
        if (c.count >= 0) ASSERT_EQ(ZelRegisterAppDialogBox(other, "PrintSetup", c.count, c.fields, 0), 0);
        // Register works on the fixture's instance, so that member points to the new instance
        // during the registration. It must be put back before other is terminated, since the
        // fixture still needs its own.
        ZEL_INSTANCE first = instance;
        instance = other;
        RegisterHostProcedures();
        instance = first;
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(other, output.c_str(), &module), c.status) << c.what;
        if (c.status == 0) EXPECT_EQ(ZelUnload(other, module), 0) << c.what;
        ZelTerminate(other);
    }
}

TEST_F(AppDialog, MisusesAreReportedWithTheirMessages) {
    struct Case { const char* body; int32_t code; const char* text; } cases[] = {
        {"    Dim n As Integer\r\n    GetCurValues n", -2275, "'n' is not a system dialog"},
        {"    Dim p As PrintSetup\r\n    Dialog p", -2341, "GSD Function '_Display' not registered correctly"},
        {"    PrintSetup", -2386, "Invalid system dialog call"},
        {"    PrintSetup 1, 2", -2386, "Invalid system dialog call"},
        {"    Dim o As Other\r\n    PrintSetup o", -2342, "'o' is not of type PrintSetup"},
        {"    PrintSetup.Pages = 2", -2126, "'Pages' is not a field in the record type"},
        {"    GetCurValues", -2288, "GETCURVALUES syntax error"},
    };
    // Registers a second dialog type with just the first field, so that a record of the wrong
    // dialog type can be passed to PrintSetup.
    ASSERT_EQ(ZelRegisterAppDialogBox(instance, "Other", 1, kPrintSetupFields, 0), 0);
    // Leaves out _Display on purpose, which the case with Dialog p needs for its message.
    RegisterHostProcedures(false);
    for (const Case& c : cases) {
        Compile(Main(c.body));
        bool found = false;
        // Searches all the collected messages for one with both the code and the text, so further
        // messages from the same source do not matter.
        for (const CompileMessage& m : collected) found |= m.code == c.code && m.text == c.text;
        EXPECT_TRUE(found) << c.body << "\n" << MessagesText();
    }
}

}  // namespace

// A With block on a record of the dialog type, and on the type's own name: a field written
// with a leading period is that record's, or goes to the application as the field would.
TEST_F(AppDialog, WithBlocksReachTheFields) {
    RegisterHostProcedures();
    std::string source = Main(
        "    Dim p As PrintSetup\r\n"
        "    With p\r\n"
        "        GetCurValues p\r\n"
        "        .Copies = .Copies + 2\r\n"
        "        Print .Printer & \" \" & CStr(.Copies)\r\n"
        "    End With\r\n"
        "    With PrintSetup\r\n"
        "        .Copies = 7\r\n"
        "        Print CStr(.Copies)\r\n"
        "    End With");
    EXPECT_EQ(Run(source), 0) << MessagesText();
    // GetCurValues brings 1 copy and the block adds 2, which gives 3.
    EXPECT_EQ(printed, (std::vector<std::string>{"Office 3", "7"}));
    // Inside With p, the field accesses work on the record and cause no calls. Assigning through
    // With PrintSetup fetches the defaults and sets the result, while reading the field back adds
    // no call.
    EXPECT_EQ(Host::calls, (std::vector<std::string>{"current PrintSetup", "defaults PrintSetup",
                                                     "set PrintSetup Default 7 0"}));
}
