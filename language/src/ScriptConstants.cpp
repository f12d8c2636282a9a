// The named constants scripts see: colours (Long COLORREF values, red in the low byte)
// and the style values of the forms' controls (Integer).
#include "Registrations.h"

namespace kvlang {
namespace {

// One name and its number. The value is kept as 32 bits for both tables, and the type given at
// registration tells the engine how to read it.
struct NamedConstant {
    const char* name;
    int32_t value;
};

// Blue sits in the third byte: CLR_BLUE is 16711680, or 0xFF0000, and CLR_BROWN is 32896, or
// 0x8080, which is red 128 with green 128. CLR_GRAY and CLR_DARKGRAY are two names for one colour.
constexpr NamedConstant kColours[] = {
    {"CLR_BLACK", 0}, {"CLR_BLUE", 16711680}, {"CLR_BROWN", 32896}, {"CLR_CYAN", 12632064},
    {"CLR_DARKBLUE", 8388608}, {"CLR_DARKCYAN", 8421376}, {"CLR_DARKGRAY", 8421504}, {"CLR_DARKGREEN", 32768},
    {"CLR_DARKPINK", 8388736}, {"CLR_DARKRED", 128}, {"CLR_GREEN", 65280}, {"CLR_PALEGRAY", 12632256},
    {"CLR_PINK", 16711935}, {"CLR_RED", 255}, {"CLR_WHITE", 16777215}, {"CLR_YELLOW", 65535},
    {"CLR_GRAY", 8421504},
};

// Values are unique only within a group, and not always there: DIR_STANDARD and DIR_READWRITE are
// both 0. The other DIR_ values are single bits that can be combined, so read-only with hidden is
// 1 + 2 = 3. FORM_BORDER_ has no 2.
constexpr NamedConstant kStyles[] = {
    {"AUTOSIZE_OFF", 0}, {"AUTOSIZE_ON", 1},
    {"RADIO_ALIGN_LEFT", 0}, {"RADIO_ALIGN_RIGHT", 1}, {"RADIO_ALIGN_CENTERED", 2}, {"RADIO_ALIGN_TOP", 3},
    {"RADIO_ALIGN_BOTTOM", 4},
    {"RADIO_VALUE_UNCHECKED", 0}, {"RADIO_VALUE_CHECKED", 1},
    {"CHECK_VALUE_UNCHECKED", 0}, {"CHECK_VALUE_CHECKED", 1}, {"CHECK_VALUE_GRAYED", 2},
    {"ALIGN_LEFT", 0}, {"ALIGN_RIGHT", 1}, {"ALIGN_CENTER", 2}, {"ALIGN_TOP", 3}, {"ALIGN_BOTTOM", 4},
    {"PICTURE_UNTILED", 0}, {"PICTURE_TILED", 1},
    {"LISTBOX_SINGLECOLUMN", 0}, {"LISTBOX_MULTICOLUMN", 1},
    {"LISTBOX_SINGLESELECT", 0}, {"LISTBOX_MULTIPLESELECT", 1}, {"LISTBOX_MULTIPLESELECTEX", 2},
    {"COMBOBOX_DROPDOWN", 0}, {"COMBOBOX_DROPDOWNLIST", 1}, {"COMBOBOX_SIMPLE", 2},
    {"EDIT_SCROLL_NONE", 0}, {"EDIT_SCROLL_HORZ", 1}, {"EDIT_SCROLL_VERT", 2}, {"EDIT_SCROLL_BOTH", 3},
    {"LABEL_STYLE_OPAQUE", 0}, {"LABEL_STYLE_TRANSPARENT", 1},
    {"BORDER_NONE", 0}, {"BORDER_SINGLE", 1}, {"BORDER_BOTTOMLIT", 2}, {"BORDER_TOPLIT", 3}, {"BORDER_INDENTED", 4},
    {"GROUP_BORDER_NONE", 0}, {"GROUP_BORDER_SINGLE", 1}, {"GROUP_BORDER_INDENTED", 2},
    {"FORM_BORDER_NONE", 0}, {"FORM_BORDER_SINGLE", 1}, {"FORM_BORDER_SIZEABLE", 3}, {"FORM_BORDER_DIALOG", 4},
    {"FORM_STATE_NORMAL", 0}, {"FORM_STATE_MINIMIZED", 1}, {"FORM_STATE_MAXIMIZED", 2},
    {"DRAGMODE_MANUAL", 0}, {"DRAGMODE_AUTOMATIC", 1},
    {"PICTURE_CROP", 0}, {"PICTURE_SIZEPICTURE", 1}, {"PICTURE_SIZEOBJECT", 2},
    {"PIC_ALIGN_LEFTTOP", 0}, {"PIC_ALIGN_LEFTCENTER", 1}, {"PIC_ALIGN_LEFTBOTTOM", 2}, {"PIC_ALIGN_CENTERTOP", 3},
    {"PIC_ALIGN_CENTERED", 4}, {"PIC_ALIGN_CENTERBOTTOM", 5}, {"PIC_ALIGN_RIGHTTOP", 6},
    {"PIC_ALIGN_RIGHTCENTER", 7}, {"PIC_ALIGN_RIGHTBOTTOM", 8},
    {"MENU_BREAK_NONE", 0}, {"MENU_BREAK_BAR", 1}, {"MENU_BREAK_COLUMN", 2},
    {"DIR_STANDARD", 0}, {"DIR_READWRITE", 0}, {"DIR_READONLY", 1}, {"DIR_SYSTEM", 4}, {"DIR_HIDDEN", 2},
    {"DIR_DIRECTORY", 16}, {"DIR_ARCHIVE", 32}, {"DIR_DRIVES", 16384}, {"DIR_EXCLUSIVE", 32768},
    {"DRAG_ENTER", 0}, {"DRAG_LEAVE", 1}, {"DRAG_OVER", 2},
    {"DRAG_CANCEL", 0}, {"DRAG_BEGIN", 1}, {"DRAG_END", 2},
};
// Adding or dropping an entry stops the build until this number is changed too; a wrong value or a
// repeated name goes unnoticed.
static_assert(sizeof kStyles / sizeof kStyles[0] == 80, "eighty style constants");

// Taking the array by reference lets the compiler supply N. The loop variable is a reference as
// well, so the address passed on points into the static table, not at a temporary copy.
template <size_t N> void RegisterTable(ZEL_INSTANCE basic, const NamedConstant (&table)[N], ZEL_DT type) {
    for (const NamedConstant& constant : table) ZelRegisterConst(basic, constant.name, type, 1, &constant.value);
}

}  // namespace

// The two tables differ in type because a colour such as 16777215 needs more than 16 bits.
void RegisterConstants(ZEL_INSTANCE basic) {
    RegisterTable(basic, kColours, 129);
    RegisterTable(basic, kStyles, 128);
}

}  // namespace kvlang
