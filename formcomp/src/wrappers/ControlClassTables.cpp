/*
 * Supplies the constant data from which the control class descriptions are built, with rows for
 * attributes, methods and parameters gathered into one StaticClassDesc per class. Macros fill the
 * columns that seldom vary, static_asserts check most of the array sizes, and the Kind templates
 * take their counts from the array types. Methods and parameters are tied together by position
 * alone: each method owns a fixed number of parameter slots, so the parameters of method m start
 * at m times that number. The tables point into these arrays, which have static storage and stay
 * valid for the whole run.
 */
#include "ControlClassTables.h"
#include <iterator>
#include "kv/TypeDesc.h"

namespace formcomp {
namespace {
// The last field of every attribute and method row, and of each parameter row except kNone and
// those written with PARAM_FLAGS.
constexpr uint32_t kMember = 0x30;
// Shared by the base table and all the kinds, so a change here reaches every description.
constexpr uint32_t kClassFlags = 0x8020;
constexpr int32_t Scalar = 0;

// The macros are expanded where an array uses them, so FONT_BLOCK, BUTTON_BLOCK and
// SCROLL_ATTRIBUTES work only while ATTR is still defined. ATTR fixes the third field to the text
// "0"; a row that needs another text has to be written out in full.
#define ATTR(name, type) {name, type, "0", kMember}
// The count must equal the number of named slots in the method's parameter row. The assertions
// below compare array sizes only, so this match is kept by hand.
#define METHOD(name, count, type) {name, count, Scalar, type, 0, kMember}
#define PARAM(name, type) {name, Scalar, type, 0, 1, 0, kMember}
// Differs from PARAM only in taking the last field from the caller; the rows that use it pass 0.
#define PARAM_FLAGS(name, type, flags) {name, Scalar, type, 0, 1, 0, flags}
// The sixth field is 1 here and 0 in the other parameter macros. It is used for parameters the
// method writes through: GetSelection of Edit stores its two results in the cells passed for them.
#define BYREF(name, type) {name, Scalar, type, 0, 1, 1, kMember}
// Fills an unused slot. A method with fewer parameters than the row is wide must still take up the
// whole row, or the rows of all later methods would shift.
constexpr StaticParameterEntry kNone = {nullptr, 0, 0, 0, 0, 0, 0};

// Written out row by row because the third field varies, such as "500" for Width and "None" for
// Name.
constexpr StaticAttributeEntry kControlAttributes[] = {
    {"Enable", KvTypeBoolean, "1", kMember}, {"Top", KvTypeShort, "100", kMember},
    {"Left", KvTypeShort, "100", kMember},   {"Width", KvTypeShort, "500", kMember},
    {"Height", KvTypeShort, "400", kMember}, {"Visible", KvTypeBoolean, "0", kMember},
    {"Tag", KvTypeString, "None", kMember},  {"HelpID", KvTypeLong, "0", kMember},
    {"Name", KvTypeString, "None", kMember}, {"Hwnd", KvTypeLong, "0", kMember},
};
// These eight take positions 0 to 7, and a kind's own methods are numbered on from there, which is
// why the Edit wrapper's enum starts at 8. Adding or removing a method here moves those numbers.
constexpr StaticMethodEntry kControlMethods[] = {
    METHOD("AddItem", 1, KvTypeNone), METHOD("Clear", 0, KvTypeNone),   METHOD("Drag", 1, KvTypeNone),
    METHOD("Move", 4, KvTypeNone),    METHOD("Refresh", 0, KvTypeNone), METHOD("RemoveItem", 1, KvTypeNone),
    METHOD("SetFocus", 0, KvTypeNone), METHOD("Zorder", 1, KvTypeNone),
};
// Four slots per method, the width that Move needs. Move is method 3, so x, y, cx and cy fill
// slots 12 to 15, while Clear takes no parameters and still has four kNone slots.
constexpr StaticParameterEntry kControlParameters[] = {
    PARAM("Item", KvTypeString), kNone, kNone, kNone,
    kNone, kNone, kNone, kNone,
    PARAM("Drag", KvTypeLong), kNone, kNone, kNone,
    PARAM("x", KvTypeLong), PARAM("y", KvTypeLong), PARAM("cx", KvTypeLong), PARAM("cy", KvTypeLong),
    kNone, kNone, kNone, kNone,
    PARAM("Item", KvTypeLong), kNone, kNone, kNone,
    kNone, kNone, kNone, kNone,
    PARAM("Position", KvTypeLong), kNone, kNone, kNone,
};

// The font block that most kinds carry after their first attributes.
#define FONT_BLOCK                                                                                       \
    ATTR("FontName", KvTypeString), ATTR("FontSize", KvTypeUShort), ATTR("FontBold", KvTypeBoolean),     \
        ATTR("FontItalic", KvTypeBoolean), ATTR("FontStrikeThru", KvTypeBoolean),                        \
        ATTR("FontUnderLine", KvTypeBoolean)
// BackColor to TabStop: the first twelve of the button-like kinds.
#define BUTTON_BLOCK                                                                                     \
    ATTR("BackColor", KvTypeULong), ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort),        \
        FONT_BLOCK, ATTR("Caption", KvTypeString), ATTR("ForeColor", KvTypeULong), ATTR("TabStop", KvTypeBoolean)

// The block gives 12 rows and this list adds 4, which makes the 16 asserted below. A row added to
// BUTTON_BLOCK also lengthens the label, option button and check box lists, so all four asserted
// sizes have to follow.
constexpr StaticAttributeEntry kPushButtonAttributes[] = {
    BUTTON_BLOCK, ATTR("Default", KvTypeBoolean), ATTR("Cancel", KvTypeBoolean), ATTR("Alignment", KvTypeShort),
    ATTR("DataAction", KvTypeShort),
};
constexpr StaticAttributeEntry kLabelAttributes[] = {
    BUTTON_BLOCK, ATTR("BorderStyle", KvTypeShort), ATTR("WordWrap", KvTypeBoolean), ATTR("Alignment", KvTypeShort),
    ATTR("AutoSize", KvTypeBoolean), ATTR("BackStyle", KvTypeShort), ATTR("Index", KvTypeShort),
};
constexpr StaticAttributeEntry kOptionButtonAttributes[] = {
    BUTTON_BLOCK, ATTR("Alignment", KvTypeShort), ATTR("Value", KvTypeShort), ATTR("Type", KvTypeShort),
};
// Value comes before Alignment here and after it in the option button, so a position taken from
// one list does not fit the other.
constexpr StaticAttributeEntry kCheckBoxAttributes[] = {
    BUTTON_BLOCK, ATTR("Value", KvTypeShort), ATTR("Alignment", KvTypeShort),
};

// There is no Caption, so the list uses FONT_BLOCK instead of BUTTON_BLOCK: 3 rows, 6 for the font
// and 12 more make the asserted 21.
constexpr StaticAttributeEntry kListBoxAttributes[] = {
    ATTR("BackColor", KvTypeULong), ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort), FONT_BLOCK,
    ATTR("ForeColor", KvTypeULong), ATTR("BorderStyle", KvTypeShort), ATTR("CurSel", KvTypeShort),
    ATTR("Alignment", KvTypeBoolean), ATTR("Columns", KvTypeShort), ATTR("ColWidth", KvTypeShort),
    ATTR("MultiSelect", KvTypeBoolean), ATTR("Sorted", KvTypeBoolean), ATTR("Type", KvTypeShort),
    ATTR("TopIndex", KvTypeShort), ATTR("Text", KvTypeString), ATTR("TabStop", KvTypeShort),
};
// Row n owns slots 3n to 3n+2 of kListBoxParameters, so a method can be moved only together with
// its parameter row. The first twelve names stand in the same order as in kComboBoxMethods, but
// GetText is row 18 here and row 12 there.
constexpr StaticMethodEntry kListBoxMethods[] = {
    METHOD("AddString", 1, KvTypeNone),       METHOD("DeleteString", 1, KvTypeNone),
    METHOD("Directory", 2, KvTypeShort),      METHOD("FindString", 2, KvTypeLong),
    METHOD("InsertString", 2, KvTypeNone),    METHOD("ResetContent", 0, KvTypeNone),
    METHOD("SelectString", 2, KvTypeNone),    METHOD("Fonts", 0, KvTypeNone),
    METHOD("GetCount", 0, KvTypeLong),        METHOD("GetCurSel", 0, KvTypeLong),
    METHOD("SetSel", 2, KvTypeNone),          METHOD("FindStringExact", 2, KvTypeLong),
    METHOD("GetSel", 1, KvTypeLong),          METHOD("GetSelCount", 0, KvTypeLong),
    METHOD("GetTopIndex", 0, KvTypeLong),     METHOD("GetCaretIndex", 0, KvTypeLong),
    METHOD("SelItemRange", 3, KvTypeNone),    METHOD("SetCaretIndex", 1, KvTypeLong),
    METHOD("GetText", 1, KvTypeString),
};
// Three slots per method, a width set by SelItemRange, which alone fills all three. It is method
// 16, so Flag, First and Last are slots 48 to 50.
constexpr StaticParameterEntry kListBoxParameters[] = {
    PARAM("String", KvTypeString), kNone, kNone,
    PARAM("Item", KvTypeLong), kNone, kNone,
    PARAM_FLAGS("attr", KvTypeShort, 0), PARAM_FLAGS("spec", KvTypeString, 0), kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString), kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString), kNone,
    kNone, kNone, kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString), kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    PARAM("Item", KvTypeLong), PARAM("State", KvTypeShort), kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString), kNone,
    PARAM("Selection", KvTypeLong), kNone, kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    PARAM("Flag", KvTypeShort), PARAM("First", KvTypeLong), PARAM("Last", KvTypeLong),
    PARAM("Index", KvTypeLong), kNone, kNone,
    PARAM("GetText", KvTypeLong), kNone, kNone,
};

#define SCROLL_ATTRIBUTES                                                                                  \
    ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort), ATTR("TabStop", KvTypeBoolean),          \
        ATTR("SmallChange", KvTypeShort), ATTR("LargeChange", KvTypeShort), ATTR("Min", KvTypeShort),      \
        ATTR("Max", KvTypeShort), ATTR("Value", KvTypeShort)
// One list serves both HScroll and VScroll, whose tables differ only in name.
constexpr StaticAttributeEntry kScrollAttributes[] = {SCROLL_ATTRIBUTES};

constexpr StaticAttributeEntry kPictureAttributes[] = {
    ATTR("BackColor", KvTypeULong), ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort),
    ATTR("TabStop", KvTypeBoolean), ATTR("BorderStyle", KvTypeShort), ATTR("PictureCrop", KvTypeShort),
    ATTR("PictureJustify", KvTypeShort), ATTR("Tiled", KvTypeShort),
};
// DragCursor, Cursor and Picture have the same names as the component members that
// AddPictureAndCursorMembers puts on the base description.
constexpr StaticAttributeEntry kGroupBoxAttributes[] = {
    ATTR("BackColor", KvTypeULong), ATTR("DragCursor", KvTypeULong), ATTR("DragMode", KvTypeShort),
    ATTR("Cursor", KvTypeULong), ATTR("TabIndex", KvTypeShort), FONT_BLOCK, ATTR("Caption", KvTypeString),
    ATTR("ForeColor", KvTypeULong), ATTR("Picture", KvTypeNone), ATTR("BorderStyle", KvTypeShort),
    ATTR("PictureCrop", KvTypeShort), ATTR("PictureJustify", KvTypeShort), ATTR("ClipControls", KvTypeBoolean),
    ATTR("Tiled", KvTypeShort),
};

// CanUndo is an attribute here and also a method in kEditMethods; the two are separate entries.
constexpr StaticAttributeEntry kEditAttributes[] = {
    ATTR("BackColor", KvTypeULong), ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort), FONT_BLOCK,
    ATTR("Text", KvTypeString), ATTR("ForeColor", KvTypeULong), ATTR("TabStop", KvTypeBoolean),
    ATTR("BorderStyle", KvTypeShort), ATTR("Alignment", KvTypeShort), ATTR("ExpandTabs", KvTypeBoolean),
    ATTR("HideSelection", KvTypeBoolean), ATTR("MaxLength", KvTypeShort), ATTR("MultiLine", KvTypeBoolean),
    ATTR("PasswordChar", KvTypeString), ATTR("ScrollBars", KvTypeBoolean), ATTR("GetLineText", KvTypeString),
    ATTR("ModifyFlag", KvTypeBoolean), ATTR("CanUndo", KvTypeBoolean),
};
// EditMethod in the Edit wrapper numbers these fifteen names in this same order, starting at 8:
// SetSelection is row 6 here and member 14 there. A change of order has to be made in both places,
// or a call would run another method's case.
constexpr StaticMethodEntry kEditMethods[] = {
    METHOD("EmptyUndoBuffer", 0, KvTypeNone), METHOD("Undo", 0, KvTypeNone),
    METHOD("FormatLines", 1, KvTypeNone),     METHOD("GetCharFromLine", 1, KvTypeLong),
    METHOD("GetLineFromChar", 1, KvTypeLong), METHOD("ReplaceSelection", 1, KvTypeNone),
    METHOD("SetSelection", 3, KvTypeNone),    METHOD("SetReadOnly", 1, KvTypeNone),
    METHOD("ScrollText", 2, KvTypeNone),      METHOD("CanUndo", 0, KvTypeShort),
    METHOD("GetVisibleLine", 0, KvTypeLong),  METHOD("GetLineCount", 0, KvTypeLong),
    METHOD("GetModify", 0, KvTypeShort),      METHOD("SetModify", 1, KvTypeShort),
    METHOD("GetSelection", 2, KvTypeNone),
};
// The types have to agree with how the Edit wrapper handles the cells: Start and End are read with
// ShortArgument, Line and Char with LongArgument, and piStart and piEnd are written as 32-bit
// integers.
constexpr StaticParameterEntry kEditParameters[] = {
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    PARAM_FLAGS("Format", KvTypeBoolean, 0), kNone, kNone,
    PARAM("Line", KvTypeLong), kNone, kNone,
    PARAM("Char", KvTypeLong), kNone, kNone,
    PARAM("String", KvTypeString), kNone, kNone,
    PARAM("Start", KvTypeShort), PARAM("End", KvTypeShort), PARAM("Scroll", KvTypeBoolean),
    PARAM("fReadOnly", KvTypeBoolean), kNone, kNone,
    PARAM("Vertical", KvTypeShort), PARAM("Horizontal", KvTypeShort), kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    kNone, kNone, kNone,
    PARAM("Modified", KvTypeBoolean), kNone, kNone,
    BYREF("piStart", KvTypeLong), BYREF("piEnd", KvTypeLong), kNone,
};

constexpr StaticAttributeEntry kComboBoxAttributes[] = {
    ATTR("BackColor", KvTypeULong), ATTR("DragMode", KvTypeShort), ATTR("TabIndex", KvTypeShort), FONT_BLOCK,
    ATTR("Caption", KvTypeString), ATTR("ForeColor", KvTypeULong), ATTR("TabStop", KvTypeBoolean),
    ATTR("Sorted", KvTypeBoolean), ATTR("Type", KvTypeShort), ATTR("TopIndex", KvTypeUShort),
    ATTR("Text", KvTypeString), ATTR("Selection", KvTypeString), ATTR("CurSel", KvTypeShort),
    ATTR("BorderStyle", KvTypeShort), ATTR("Style", KvTypeShort),
};
// SetSel takes one parameter here against two in the list box, and no method takes more than two.
constexpr StaticMethodEntry kComboBoxMethods[] = {
    METHOD("AddString", 1, KvTypeNone),    METHOD("DeleteString", 1, KvTypeNone),
    METHOD("Directory", 2, KvTypeShort),   METHOD("FindString", 2, KvTypeLong),
    METHOD("InsertString", 2, KvTypeNone), METHOD("ResetContent", 0, KvTypeNone),
    METHOD("SelectString", 2, KvTypeNone), METHOD("Fonts", 0, KvTypeNone),
    METHOD("GetCount", 0, KvTypeLong),     METHOD("GetCurSel", 0, KvTypeLong),
    METHOD("SetSel", 1, KvTypeNone),       METHOD("FindStringExact", 2, KvTypeLong),
    METHOD("GetText", 1, KvTypeString),
};
// Two slots per method, so 13 methods give 26 entries. FindString is method 3 and owns slots 6 and
// 7.
constexpr StaticParameterEntry kComboBoxParameters[] = {
    PARAM("String", KvTypeString), kNone,
    PARAM("Item", KvTypeLong), kNone,
    PARAM_FLAGS("attr", KvTypeShort, 0), PARAM_FLAGS("spec", KvTypeString, 0),
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString),
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString),
    kNone, kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString),
    kNone, kNone,
    kNone, kNone,
    kNone, kNone,
    PARAM("Item", KvTypeLong), kNone,
    PARAM("Index", KvTypeLong), PARAM("String", KvTypeString),
    PARAM("GetText", KvTypeLong), kNone,
};

constexpr StaticAttributeEntry kOleCTAttributes[] = {
    ATTR("OLEServerApp", KvTypeString), ATTR("LpOleObject", KvTypeLong), ATTR("AppIsRunning", KvTypeBoolean),
    ATTR("OLEServerType", KvTypeShort), ATTR("OLEClientState", KvTypeShort), ATTR("DisconnectAtRun", KvTypeShort),
    ATTR("UpdateOptions", KvTypeShort), ATTR("AutoActivate", KvTypeShort), ATTR("BorderStyle", KvTypeShort),
    ATTR("InPlaceState", KvTypeShort), ATTR("ClassID", KvTypeString), ATTR("Class", KvTypeString),
    ATTR("SizeMode", KvTypeShort), ATTR("TabIndex", KvTypeShort), ATTR("TabStop", KvTypeBoolean),
};
constexpr StaticMethodEntry kOleCTMethods[] = {METHOD("Reload", 0, KvTypeBoolean), METHOD("QueryLoadStatus", 0, KvTypeBoolean)};
#undef ATTR
#undef METHOD
#undef PARAM
#undef PARAM_FLAGS
#undef BYREF

// The 4 appears again as the slot count in ControlClassTable, and the two must change together.
static_assert(std::size(kControlParameters) == std::size(kControlMethods) * 4);
// A row lost or doubled in editing stops the build here; the shorter or longer array would
// otherwise compile without notice.
static_assert(std::size(kPushButtonAttributes) == 16 && std::size(kLabelAttributes) == 18);
static_assert(std::size(kOptionButtonAttributes) == 15 && std::size(kCheckBoxAttributes) == 14);
static_assert(std::size(kListBoxAttributes) == 21 && std::size(kListBoxMethods) == 19);
static_assert(std::size(kListBoxParameters) == std::size(kListBoxMethods) * 3);
static_assert(std::size(kGroupBoxAttributes) == 19 && std::size(kEditAttributes) == 23);
static_assert(std::size(kEditMethods) == 15 && std::size(kEditParameters) == std::size(kEditMethods) * 3);
static_assert(std::size(kComboBoxAttributes) == 20 && std::size(kComboBoxMethods) == 13);
static_assert(std::size(kComboBoxParameters) == std::size(kComboBoxMethods) * 2);

// For a kind without methods of its own: the method count and slot count are 0 and the method and
// parameter pointers are null. Taking the array by reference lets the compiler deduce A, so the
// attribute count follows the array.
template <size_t A>
constexpr StaticClassDesc Kind(const char* name, const StaticAttributeEntry (&attributes)[A]) {
    return {name, name, "Control", 0, 0, uint16_t(A), 0, kClassFlags, nullptr, nullptr, attributes, nullptr, nullptr};
}
// Works out the slots per method from the array sizes: 57 / 19 = 3 for the list box, 45 / 15 = 3
// for Edit and 26 / 13 = 2 for the combo box. Integer division would hide a remainder, which the
// assertions above rule out.
template <size_t A, size_t M, size_t P>
constexpr StaticClassDesc Kind(const char* name, const StaticAttributeEntry (&attributes)[A],
                               const StaticMethodEntry (&methods)[M], const StaticParameterEntry (&parameters)[P]) {
    return {name, name, "Control", uint16_t(M), 0, uint16_t(A), int16_t(P / M), kClassFlags, methods, nullptr,
            attributes, parameters, nullptr};
}
}  // namespace

// Written out because its third field is empty where Kind puts "Control". A const object at
// namespace scope is private to its source file unless it was declared extern first, so these
// definitions depend on the header being included.
const StaticClassDesc ControlClassTable = {
    "Control", "Control", "", uint16_t(std::size(kControlMethods)), 0, uint16_t(std::size(kControlAttributes)), 4,
    kClassFlags, kControlMethods, nullptr, kControlAttributes, kControlParameters, nullptr,
};
const StaticClassDesc PushButtonClassTable = Kind("PushButton", kPushButtonAttributes);
const StaticClassDesc LabelClassTable = Kind("Label", kLabelAttributes);
const StaticClassDesc OptionButtonClassTable = Kind("OptionButton", kOptionButtonAttributes);
const StaticClassDesc CheckBoxClassTable = Kind("CheckBox", kCheckBoxAttributes);
const StaticClassDesc ListBoxClassTable = Kind("ListBox", kListBoxAttributes, kListBoxMethods, kListBoxParameters);
const StaticClassDesc HScrollClassTable = Kind("HScroll", kScrollAttributes);
const StaticClassDesc VScrollClassTable = Kind("VScroll", kScrollAttributes);
const StaticClassDesc PictureClassTable = Kind("Picture", kPictureAttributes);
const StaticClassDesc GroupBoxClassTable = Kind("GroupBox", kGroupBoxAttributes);
const StaticClassDesc EditClassTable = Kind("Edit", kEditAttributes, kEditMethods, kEditParameters);
const StaticClassDesc ComboBoxClassTable = Kind("ComboBox", kComboBoxAttributes, kComboBoxMethods, kComboBoxParameters);
// Neither Kind fits here: there are methods, but both take no parameters, so there is no parameter
// array to deduce a size from. The slot count is 0 and the parameter pointer null.
const StaticClassDesc OleCTClassTable = {
    "OleCT", "OleCT", "Control", uint16_t(std::size(kOleCTMethods)), 0, uint16_t(std::size(kOleCTAttributes)), 0,
    kClassFlags, kOleCTMethods, nullptr, kOleCTAttributes, nullptr, nullptr,
};

}  // namespace formcomp
