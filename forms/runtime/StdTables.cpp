// The standard properties and standard events every class may list as ~n entries.
#include "Engine.h"

namespace {

// P is for entries without a list of choices: the texts are null and the largest value is 0.
#define P(name, flags) {name, flags, 0, 0, 0, nullptr, 0}
// The largest value is the limit that TRCheckPropertyValue applies to entries of the TRDATA_ENUM
// kind: with 1, a value of 2 is refused with 5112. Each choice ends in a zero and the literal's
// own terminator closes the list. The choices must stay separate literals, because "9\0" "10\0"
// written as one would contain \010, a single octal escape.
#define PE(name, flags, texts, largest) {name, flags, 0, 0, 0, texts, largest}

// An entry's position is its standard number, and the switches in BASEGet, BASEPostSet and
// TRCheckStandardProperty rely on it. New entries therefore belong at the end, and "dummy" and
// "none" must keep their places. Names are not unique: Left is 5 and 36, Top is 6 and 37,
// BorderStyle is 23, 28 and 43.
const PROPINFO kStdProperties[] = {
    P("Name", 0x04015401), P("Index", 0x00014C02), P("hwnd", 0x00005802),
    P("BackColor", 0x00114405), P("ForeColor", 0x00114405), P("Left", 0x00014402),
    P("Top", 0x00014402), P("Width", 0x00014402), P("Height", 0x00014402),
    PE("Enable", 0x00014404, nullptr, 1), PE("Visible", 0x00014404, nullptr, 1), P("Cursor", 0x00114480),
    P("Caption", 0x00014401), P("FontName", 0x00014401), PE("FontBold", 0x00014404, nullptr, 1),
    PE("FontItalic", 0x00014404, nullptr, 1), PE("FontStrikeThru", 0x00014404, nullptr, 1),
    PE("FontUnderLine", 0x00014404, nullptr, 1),
    PE("FontSize", 0x00114402, "8\0" "9\0" "10\0" "11\0" "12\0" "14\0" "16\0" "18\0" "20\0" "22\0" "24\0" "26\0"
                               "28\0" "36\0" "48\0" "72\0", 255),
    P("TabIndex", 0x04014402), P("Parent", 0x00005802),
    PE("DragMode", 0x00014406, "0 - Manual\0" "1 - Automatic\0", 1), P("DragCursor", 0x00114480),
    PE("BorderStyle", 0x00014406, "0 - None\0" "1 - Fixed Single\0", 1), PE("TabStop", 0x00014404, nullptr, 1),
    P("Tag", 0x00014401), P("dummy", 0x00000802), P("Text", 0x00014401),
    PE("BorderStyle", 0x00014406, "0 - None\0" "1 - Fixed Single\0", 1), P("ClipCntrls", 0x00014402),
    P("none", 0x02001802), P("HelpID", 0x00014403), P("linkmode", 0x00014C02), P("linkitem", 0x00014C01),
    P("linktopic", 0x00014C01), P("linktimeout", 0x00014C03), P("Left", 0x00014402), P("Top", 0x00014402),
    PE("Align", 0x00014406, "0 -  none\0" "1 - To Top\0" "2 - To Bottom\0", 2), P("FK_IME", 0x00014C02),
    P("DataSource", 0x00114C01), P("DataField", 0x00114C01), P("DataChanged", 0x00004C04),
    PE("BorderStyle", 0x00014406, "0 - None\0" "1 - Fixed Single\0" "2 - Indented\0", 2),
    P("DragOverCursor", 0x00114C80),
};
// Catches an entry added or dropped by mistake, but not two that changed places.
static_assert(sizeof kStdProperties / sizeof kStdProperties[0] == 45, "45 standard properties");

// The type codes go with the profile texts: 2 stands for a Control, 1 for an Integer and 6 for a
// String. The method tables use 20 for a string, so the codes cannot be shared between the two.
const uint16_t kDragDrop[] = {2, 1, 1};
const uint16_t kDragOver[] = {2, 1, 1, 1};
const uint16_t kTwoInts[] = {1, 1};
const uint16_t kOneInt[] = {1};
const uint16_t kFourInts[] = {1, 1, 1, 1};
const uint16_t kTwoStrings[] = {6, 6};
const char kMouseProfile[] = "MouseButton As Integer, KeyShift As Integer, xPos As Integer, yPos As Integer";

#define E0(name) {name, 0, 0, nullptr, "", 0}
// The size is two bytes for each argument, so 3 arguments give 6. The types array needs one code
// per argument, in the order of the profile.
#define E(name, count, size, types, profile) {name, count, size, types, profile, 0}

// Here too the position is the number, and callers fire events by it: GuiWindowProc uses 4 for
// GotFocus, 9 for MouseDown and 20 for Resize. "Common" is written out because it has a profile
// text but no arguments.
const EVENTINFO kStdEvents[] = {
    E0("Click"), E0("DblClick"),
    E("DragDrop", 3, 6, kDragDrop, "Source As Control, X As Integer, Y As Integer"),
    E("DragOver", 4, 8, kDragOver, "Source As Control, X As Integer, Y As Integer, State As Integer"),
    E0("GotFocus"), E("KeyDown", 2, 4, kTwoInts, "KeyCode As Integer, KeyShift As Integer"),
    E("KeyPress", 1, 2, kOneInt, "KeyCode As Integer"), E("KeyUp", 2, 4, kTwoInts, "KeyCode As Integer, KeyShift As Integer"),
    E0("LostFocus"), E("MouseDown", 4, 8, kFourInts, kMouseProfile), E("MouseMove", 4, 8, kFourInts, kMouseProfile),
    E("MouseUp", 4, 8, kFourInts, kMouseProfile), E0("LinkError"), E0("LinkOpen"), E0("LinkClose"),
    E0("LinkNotify"), E0("LinkChange"), E0("RightClick"),
    E("DragLeave", 2, 4, kTwoStrings, "ControlName As String, DropData As String"), E0("Load"),
    E("Resize", 4, 8, kFourInts, "LeftSide As Integer, TopSide As Integer, RightSide As Integer, BottomSide As Integer"),
    {"Common", 0, 0, nullptr, "put common definitions here", 0}, E0("Timer"), E0("Unload"), E0("Activate"),
    E0("Deactivate"), E("MenuInit", 1, 2, kOneInt, "MenuId As Integer"), E("MenuSelect", 1, 2, kOneInt, "MenuId As Integer"),
};
static_assert(sizeof kStdEvents / sizeof kStdEvents[0] == 28, "28 standard events");

}  // namespace

// The parameter is unsigned, so a standard number of -1 becomes a huge value and gives null like
// any other number past the end.
const PROPINFO* StdProperty(UINT n) { return n < StdPropertyCount() ? &kStdProperties[n] : nullptr; }
const EVENTINFO* StdEvent(UINT n) { return n < StdEventCount() ? &kStdEvents[n] : nullptr; }
UINT StdPropertyCount() { return sizeof kStdProperties / sizeof kStdProperties[0]; }
UINT StdEventCount() { return sizeof kStdEvents / sizeof kStdEvents[0]; }

// The standard number of a ~n entry, or -1 for a record address or 0.
int StdNumberOfEntry(TRLISTENTRY entry) {
    // The test has to come first, since complementing a record address would also yield a number.
    // For the entry ~5 the second complement and the mask give 5 back. The number is not compared
    // with the table's size; StdProperty and StdEvent do that.
    if (!IOBJIsStdPropEntry(entry)) return -1;
    return int(~entry & 0xFFFF);
}
