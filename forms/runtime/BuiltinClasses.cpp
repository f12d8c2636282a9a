// The three built-in classes every engine instance has: the form, the menu bar and the
// menu item. Their own procedures belong to the form class and menu layers; until those
// exist the default control procedure serves both.
#include <cstring>
#include "Engine.h"

namespace {

// Describes three classes in constant tables and registers them with an engine instance. The
// property and event lists name standard entries by number through S and records of these tables
// through R, and a 0 closes each list. A row of kBuiltins joins a model to its methods and help
// context. TRInitializeObjectClasses turns each row into a class record, copies the lists into it,
// names it and adds it to the class table.
#define S(n) TR_STDENTRY(n)
// Stores the record's address as a list entry. Readers tell it from a standard entry by the
// negative answer of StdNumberOfEntry.
#define R(record) reinterpret_cast<TRLISTENTRY>(&record)

const PROPINFO kPicture = {"Picture", 0x0011C40C, 0, 0, 0, nullptr, 0};
const PROPINFO kSysmenu = {"Sysmenu", 0x0001C404, 0, 0, 0, nullptr, 1};
// Each text carries its own NUL, and the NUL that ends the literal supplies the empty text closing
// the list. The final number is the highest entry: 1 for these two texts.
const PROPINFO kTiled = {"Tiled", 0x0001C406, 0, 0, 0, "0 - Untiled Bitmap\0" "1 - Tiled Bitmap\0", 1};
const PROPINFO kWindowState = {"WindowState", 0x0001C406, 0, 0, 0, "0 - Normal\0" "1 - Minimized\0" "2 - Maximized\0", 2};
const PROPINFO kFormBorder = {"BorderStyle", 0x0001C406, 0, 0, 0,
                              "0 - None\0" "1 - Fixed Single\0" "2 - Sizeable\0" "3 - Dialog\0", 3};
const PROPINFO kHelpFileName = {"HelpFileName", 0x0001C401, 0, 0, 0, nullptr, 0};
const PROPINFO kIcon = {"Icon", 0x0411C40C, 0, 0, 0, nullptr, 0};
const PROPINFO kMaxButton = {"MaxButton", 0x0001C404, 0, 0, 0, nullptr, 0};
const PROPINFO kMinButton = {"MinButton", 0x0001C404, 0, 0, 0, nullptr, 0};
const PROPINFO kMenuVisible = {"MenuVisible", 0x0001CC04, 0, 0, 0, nullptr, 0};
const PROPINFO kHasCaption = {"HasCaption", 0x0001C404, 0, 0, 0, nullptr, 0};
const PROPINFO kTimer = {"Timer", 0x0201CC02, 0, 0, 0, nullptr, 0};
const PROPINFO kFormWidth = {"FormWidth", 0x0001C402, 0, 0, 0, nullptr, 0};
const PROPINFO kFormHeight = {"FormHeight", 0x0001C402, 0, 0, 0, nullptr, 0};
const PROPINFO kComponentDescription = {"ComponentDescription", 0x00004401, 0, 0, 0, nullptr, 0};
const PROPINFO kSuppressMessages = {"SuppressMessages", 0x0000C404, 0, 0, 0, nullptr, 0};

// The position in this list is the property index that IOBJGetProperty takes: S(3) is 0 and
// kPicture is 13. Inserting an entry in the middle moves all later indices.
const TRLISTENTRY kFormProperties[] = {
    S(3), S(22), S(30), S(44), S(9), S(8), S(31), S(5), S(11), S(25), S(6), S(10), S(7), R(kPicture), S(12),
    S(30), S(2), R(kSysmenu), R(kTiled), R(kWindowState), R(kFormBorder), R(kHelpFileName), R(kIcon),
    R(kMaxButton), R(kMinButton), R(kMenuVisible), S(21), R(kHasCaption), R(kTimer), S(1), S(0), R(kFormWidth),
    R(kFormHeight), R(kComponentDescription), R(kSuppressMessages), 0};
// Counts the closing 0 as well, so 36 elements make 35 properties; a change to the list has to be
// matched here.
static_assert(sizeof kFormProperties / sizeof kFormProperties[0] == 36, "35 form properties");

// An event's position here is also its index in an object's script table.
const TRLISTENTRY kFormEvents[] = {S(4), S(9), S(10), S(11), S(8), S(21), S(24), S(25), S(19), S(20),
                                   S(22), S(23), S(0), S(1), S(2), S(3), S(5), S(6), S(7), 0};
static_assert(sizeof kFormEvents / sizeof kFormEvents[0] == 20, "19 form events");

// One set of records serves both the menu bar and the menu item, so a change here alters both
// classes.
const PROPINFO kMenuProperties[] = {
    {"Greyed", 0x0401C504, 0, 0, 0, nullptr, 0},
    {"Checked", 0x0401C504, 0, 0, 0, nullptr, 0},
    {"HelpID", 0x0401C503, 0, 0, 0, nullptr, 0},
    {"HelpString", 0x0401C501, 0, 0, 0, nullptr, 0},
    {"Caption", 0x0401C501, 0, 0, 0, nullptr, 0},
    {"Id", 0x0601D502, 0, 0, 0, nullptr, 0},
    {"Separator", 0x0401C504, 0, 0, 0, nullptr, 0},
    {"MenuBreak", 0x0401C506, 0, 0, 0, "0 - None\0" "1 - Bar\0" "2 - Column\0", 2},
    {"AccelState", 0x0401D506, 0, 0, 0,
     "0 - NONE\0" "1 - ALT\0" "2 - CONTROL\0" "3 - CONTROL+ALT\0" "4 - SHIFT\0" "5 - SHIFT+ALT\0"
     "6 - SHIFT+CONTROL\0" "7 - SHIFT+CONTROL+ALT\0", 7},
    {"AccelChar", 0x0411D501, 0, 0, 0,
     "F1\0" "F2\0" "F3\0" "F4\0" "F5\0" "F6\0" "F7\0" "F8\0" "F9\0" "F10\0" "F11\0" "F12\0" "DEL\0" "INSERT\0"
     "HOME\0" "END\0" "PAGE UP\0" "PAGE DOWN\0" "NUMPAD +\0" "NUMPAD -\0", 19},
    {"OleGroup", 0x0401C506, 0, 0, 0, "0 - Don't \0" "1 - File\0" "2 - Container\0" "3 - Window\0", 3},
    {"hMenu", 0x0400CD03, 0, 0, 0, nullptr, 0},
};
// The records have to be listed one by one; a record added to kMenuProperties stays unknown to the
// classes until it has an entry here.
const TRLISTENTRY kMenuPropertyList[] = {
    R(kMenuProperties[0]), R(kMenuProperties[1]), R(kMenuProperties[2]), R(kMenuProperties[3]),
    R(kMenuProperties[4]), R(kMenuProperties[5]), R(kMenuProperties[6]), R(kMenuProperties[7]),
    R(kMenuProperties[8]), R(kMenuProperties[9]), R(kMenuProperties[10]), R(kMenuProperties[11]), 0};
const TRLISTENTRY kMenuEvents[] = {S(26), S(27), 0};

const uint16_t kString[] = {20};
const uint16_t kInteger[] = {1};
const uint16_t kAppendTypes[] = {1, 1, 20, 1};

// The functions are given by library and export name, as texts and not addresses. No count goes
// with the table, so the row with the null name has to stay last.
const METHODINFO kFormMethods[] = {
    {"Reload", 1, 2, kString, 0, 0, "KV.DLL", "FORMReload", 0},
    {"PrintForm", 0, 0, nullptr, 0, 0, "KV.DLL", "FORMPrint", 0},
    {"Show", 1, 2, kInteger, 0, 0, "KV.DLL", "FORMShow", 0},
    {"Hide", 0, 0, nullptr, 0, 0, "KV.DLL", "FORMHide", 0},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};
const METHODINFO kMenuMethods[] = {
    {"Clear", 0, 0, nullptr, 0, 0, "KV.DLL", "TRMenuClear", 0},
    {"Delete", 1, 1, kInteger, 0, 0, "KV.DLL", "TRMenuDelete", 0},
    {"GetItemCount", 1, 1, kInteger, 1, 0, "KV.DLL", "IMENUGetItemCount", 0},
    {"Append", 4, 5, kAppendTypes, 0, 0, "KV.DLL", "TRMenuAppend", 0},
    {"Insert", 4, 5, kAppendTypes, 0, 0, "KV.DLL", "TRMenuInsert", 0},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};

// The class name must stay equal to the one in kBuiltinClassNames of CallbackHub.cpp; otherwise
// TRRegisterCallback would announce the form to the host like a module's class.
const MODEL kFormModel = {0x300, 0x000A, FORMControlProc, 0, 0, 0, 0, "form", "KVForm", "",
                          kFormProperties, kFormEvents, 0, 0, 0, 0};
const MODEL kMenuBarModel = {0x300, 0x0002, MENUControlProc, 8, 0, 0, 9130, "menubar", "TRMenuBar", "",
                             kMenuPropertyList, kMenuEvents, 0, 0, 0, 0};
// Differs from the menu bar's model just in class name and in the number 9140; procedure, lists
// and flags are the same.
const MODEL kMenuItemModel = {0x300, 0x0002, MENUControlProc, 8, 0, 0, 9140, "menubar", "TRMenuItem", "",
                              kMenuPropertyList, kMenuEvents, 0, 0, 0, 0};

// The last field decides what TRGetControlModel answers for the class: the constant model when
// true, the copy inside the class record when false.
struct BuiltinRow {
    const MODEL* model;
    UINT helpContext;
    const METHODINFO* methods;
    bool referencesStaticModel;
};

const BuiltinRow kBuiltins[] = {
    {&kFormModel, 501, kFormMethods, true},
    {&kMenuBarModel, 513, kMenuMethods, true},
    {&kMenuItemModel, 513, kMenuMethods, false},
};

}  // namespace

// These are defined in ClassRegistry.cpp, so built-in and module classes get their records built
// in the same way.
TRClass* NewClassRecord(UINT handle, const MODEL* model);
bool CopyClassLists(TRClass* cls, const TRLISTENTRY* properties, const TRLISTENTRY* events);
char* EngineText(const char* text);
void NameScriptClass(TRClass* cls, const char* proposed, bool askHost);

// Expects an instance whose class table can take entries; a class whose record cannot be allocated
// is passed over and the others still follow.
void TRInitializeObjectClasses(UINT handle, void*, TRInstance* instance) {
    for (const BuiltinRow& row : kBuiltins) {
        TRClass* cls = NewClassRecord(handle, row.model);
        if (!cls) continue;
        cls->module = EngineModule();
        cls->methods = row.methods;
        cls->helpContext = row.helpContext;
        cls->staticModel = row.referencesStaticModel ? row.model : nullptr;
        CopyClassLists(cls, row.model->properties, row.model->events);
        // The form is named "Form" without asking. For the menu classes the host may give a name,
        // with "Menu" as the fallback; both thus share one script name unless the host tells them
        // apart.
        if (row.model == &kFormModel) NameScriptClass(cls, "Form", false);
        else NameScriptClass(cls, "Menu", true);
        // The class enters the table last, when its lists and name are complete, since lookups can
        // find it from here on.
        TRClassTableAdd(handle, cls);
    }
    instance->builtinClassCount = 3;
}

extern "C" {
int TRCommitNewObjectClass(UINT) { return 0; }
void TRCommitAllClasses(void) {}
}
