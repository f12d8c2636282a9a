/*
 * Describes three classes as constant tables: a form with methods and attributes, a clipboard with
 * methods only, and an editor class with neither. Each description at the end points to its
 * method, attribute and parameter arrays and takes their counts from the arrays themselves.
 * Methods and parameters are tied by position alone, so a method added, removed or moved needs the
 * same change to its block of parameter rows. The arrays have static storage, so the pointers in
 * the descriptions stay valid for the whole program.
 */
#include "FormClassTables.h"
#include <iterator>
#include "kv/TypeDesc.h"

namespace formcomp {
namespace {
constexpr uint32_t kMember = 0x30;
// Variant entries below carry type 0, while Scalar ones name a KvType, with KvTypeNone for a
// method without a result.
constexpr int32_t Scalar = 0, Variant = 4;

// Initial values are written as text whatever the type: Width is a short but holds "500".
// Scrollbars and Scrollbar are two separate entries.
constexpr StaticAttributeEntry kFormAttributes[] = {
    {"Caption", KvTypeString, "Form1", kMember},     {"Top", KvTypeShort, "100", kMember},
    {"Left", KvTypeShort, "100", kMember},           {"Width", KvTypeShort, "500", kMember},
    {"Height", KvTypeShort, "400", kMember},         {"FormTop", KvTypeShort, "0", kMember},
    {"FormLeft", KvTypeShort, "0", kMember},         {"FormWidth", KvTypeShort, "400", kMember},
    {"FormHeight", KvTypeShort, "600", kMember},     {"Scrollbars", KvTypeBoolean, "0", kMember},
    {"BorderStyle", KvTypeShort, "2", kMember},      {"Visible", KvTypeBoolean, "0", kMember},
    {"BackColor", KvTypeULong, "0", kMember},        {"Enable", KvTypeBoolean, "1", kMember},
    {"MaxButton", KvTypeBoolean, "1", kMember},      {"MinButton", KvTypeBoolean, "1", kMember},
    {"WindowState", KvTypeShort, "0", kMember},      {"TabIndex", KvTypeShort, "0", kMember},
    {"SysMenu", KvTypeBoolean, "1", kMember},        {"HasCaption", KvTypeBoolean, "1", kMember},
    {"Scrollbar", KvTypeBoolean, "0", kMember},      {"SuppressMessages", KvTypeBoolean, "0", kMember},
    {"Tiled", KvTypeShort, "0", kMember},            {"HelpFileName", KvTypeString, "None", kMember},
    {"Timer", KvTypeShort, "0", kMember},            {"Name", KvTypeString, "Form1", kMember},
    {"DragCursor", KvTypeShort, "0", kMember},       {"DragMode", KvTypeShort, "0", kMember},
    {"Hwnd", KvTypeULong, "0", kMember},
};

// The second field is the parameter count and must match the filled rows of the method's block:
// SetProperty, at index 6, has 3, so rows 24 to 26 are filled and row 27 is kNone.
constexpr StaticMethodEntry kFormMethods[] = {
    {"Show", 1, Scalar, KvTypeNone, 0, kMember},        {"Hide", 0, Scalar, KvTypeNone, 0, kMember},
    {"Move", 4, Scalar, KvTypeNone, 0, kMember},        {"Refresh", 0, Scalar, KvTypeNone, 0, kMember},
    {"SetFocus", 0, Scalar, KvTypeNone, 0, kMember},    {"GetProperty", 2, Variant, 0, 0, kMember},
    {"SetProperty", 3, Scalar, KvTypeNone, 0, kMember},
};

// Fills the unused slots of a block, keeping the next method's rows at a multiple of four.
constexpr StaticParameterEntry kNone = {nullptr, 0, 0, 0, 0, 0, 0};
#define KV_PARAM(name, kind, type, flags) {name, kind, type, 0, 1, 0, flags}
// Four rows per method, in method order.
constexpr StaticParameterEntry kFormParameters[] = {
    KV_PARAM("fModal", Scalar, KvTypeShort, kMember), kNone, kNone, kNone,
    kNone, kNone, kNone, kNone,
    KV_PARAM("x", Scalar, KvTypeLong, 0), KV_PARAM("y", Scalar, KvTypeLong, 0),
    KV_PARAM("cx", Scalar, KvTypeLong, 0), KV_PARAM("cy", Scalar, KvTypeLong, 0),
    kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone,
    KV_PARAM("ControlName", Scalar, KvTypeString, kMember), KV_PARAM("PropertyName", Scalar, KvTypeString, kMember),
    kNone, kNone,
    KV_PARAM("ControlName", Scalar, KvTypeString, kMember), KV_PARAM("PropertyName", Scalar, KvTypeString, kMember),
    KV_PARAM("Property", Variant, 0, kMember), kNone,
};

constexpr StaticMethodEntry kClipboardMethods[] = {
    {"Clear", 0, Scalar, KvTypeNone, 0, kMember},     {"GetText", 0, Scalar, KvTypeString, 0, kMember},
    {"SetText", 1, Scalar, KvTypeNone, 0, kMember},   {"GetData", 1, Scalar, KvTypeLong, 0, kMember},
    {"SetData", 2, Scalar, KvTypeNone, 0, kMember},   {"GetFormat", 1, Scalar, KvTypeBoolean, 0, kMember},
};

// GetText, at index 1, takes nothing yet still needs its four empty rows; without them SetText's
// Text would no longer sit at row 8.
constexpr StaticParameterEntry kClipboardParameters[] = {
    kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone,
    KV_PARAM("Text", Scalar, KvTypeString, 0), kNone, kNone, kNone,
    KV_PARAM("GetData", Scalar, KvTypeLong, kMember), kNone, kNone, kNone,
    KV_PARAM("hPic", Scalar, KvTypeLong, kMember), KV_PARAM("lFormat", Scalar, KvTypeLong, kMember), kNone, kNone,
    KV_PARAM("lFormat", Scalar, KvTypeLong, kMember), kNone, kNone, kNone,
};
#undef KV_PARAM

static_assert(std::size(kFormAttributes) == 29);
// Catches a missing or extra row, 7 methods needing 28, but not rows in the wrong order.
static_assert(std::size(kFormParameters) == std::size(kFormMethods) * 4);
static_assert(std::size(kClipboardParameters) == std::size(kClipboardMethods) * 4);
}  // namespace

// The 4 after the attribute count equals the rows per method; Move already fills all four.
const StaticClassDesc FormClassTable = {
    "Form1", "Form", "Form", uint16_t(std::size(kFormMethods)), 0, uint16_t(std::size(kFormAttributes)), 4,
    0x28020, kFormMethods, nullptr, kFormAttributes, kFormParameters, nullptr,
};

const StaticClassDesc ClipboardClassTable = {
    "Clipboard", "Clipboard", "Clipboard", uint16_t(std::size(kClipboardMethods)), 0, 0, 4,
    0x20, kClipboardMethods, nullptr, nullptr, kClipboardParameters, nullptr,
};

// Without methods, the row count is 0 too and every table pointer is null.
const StaticClassDesc FormEditorClassTable = {
    "FormEditor", "FormEditor", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace formcomp
