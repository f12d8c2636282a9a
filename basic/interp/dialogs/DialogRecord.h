// A user dialog's description at run time: the dialog's frame, its controls in order and
// the identifier list the Dlg built-ins search. The compiled Begin Dialog block, the
// message box and the input box all build one with the same three steps (begin, one
// control at a time, finish); the template and the run read it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum DialogControlKind : uint16_t {
    kCtlText = 1, kCtlTextBox = 2, kCtlOptionButton = 3, kCtlCheckBox = 4, kCtlGroupBox = 5,
    kCtlListBox = 6, kCtlComboBox = 7, kCtlOkButton = 8, kCtlCancelButton = 9, kCtlPushButton = 10,
    kCtlCaption = 11, kCtlIcon = 14, kCtlPicture = 15,
};

// Record flags.
enum DialogRecordFlag : uint16_t {
    kDlgScreenRelative = 0x0001,   // position relative to the screen, not the parent window
    kDlgNoPrefix = 0x0002,         // texts show '&' literally (message box)
    kDlgInternal = 0x0004,         // the engine's own box
    kDlgHasFunction = 0x0008,
    kDlgFunctionThread = 0x0010,
    kDlgResultVariant = 0x0020, kDlgIdVariant = 0x0040, kDlgActionVariant = 0x0080, kDlgValueVariant = 0x0100,
    kDlgStatement = 0x0200,        // opened by the Dialog statement: Cancel raises 102
    kDlgNoButton = 0x0400,
    kDlgHostFunction = 0x0800,
};
constexpr uint16_t kDlgInternalMask = kDlgNoPrefix | kDlgInternal;

// Style bits of a control.
enum DialogControlStyle : uint32_t {
    kStylePassword = 0x10000,      // text box
    kStyleDropList = 0x20000,      // combo box without edit field; its value is an index
    kStyleStaticList = 0x40000,    // combo box whose list is always shown
    kStyleDefault = 0x80000,       // the default button, chosen when the template is built
    kStylePictureSource = 0x3,     // 3 the clipboard bitmap, 0-2 a bitmap file
    kStylePictureRequired = 0x10,  // a missing picture is error 171
};

constexpr uint16_t kNoField = 0x8000;
constexpr int32_t kCentred = -32768;
constexpr size_t kDialogTextMax = 1024;
constexpr uint16_t kCancelId = 2;

// Basic errors of the dialog operations.
enum DialogError : int16_t {
    kErrDlgIllegalCall = 5, kErrDlgNoMemory = 7, kErrDlgSubscript = 9, kErrDlgMismatch = 13,
    kErrDlgCancelled = 102, kErrDlgControlNotFound = 140, kErrDlgNotForControl = 141,
    kErrDlgFocus = 144, kErrDlgFocusChanging = 161, kErrDlgNoActive = 163, kErrDlgTooMany = 170,
    kErrDlgMissingPicture = 171, kErrDlgProcNotFound = 903, kErrDlgInterface = 906,
    kErrDlgNoPushButton = 907, kErrDlgNotDeclared = 910,
};

struct DialogControl {
    uint16_t kind = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;   // dialog units
    uint16_t field = kNoField;    // byte offset of the control's value in the dialog variable
    uint16_t id = 0;              // window id: 10 + position; Cancel always 2
    std::string text;             // caption, icon name or picture file name
    std::vector<std::string> items;   // list and combo boxes
    uint32_t style = 0;
    std::string keptText;         // last known text of a text box or editable combo box
    bool hasKeptText = false;
    bool selected = false;        // option button: the selected one of its group
};

// Kinds of controls by what they hold.
inline bool IsDropList(const DialogControl& c) { return c.kind == kCtlComboBox && (c.style & kStyleDropList); }
// A text box or editable combo box: its value is its text.
inline bool HoldsText(const DialogControl& c) {
    return c.kind == kCtlTextBox || (c.kind == kCtlComboBox && !IsDropList(c));
}
// A list box or drop-down list: its value is the selected item.
inline bool IsSelectList(const DialogControl& c) { return c.kind == kCtlListBox || IsDropList(c); }

struct DialogRecord {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint16_t flags = 0;
    std::string caption;
    int16_t error = 0;            // Basic error to raise when the dialog ends
    int16_t result = 0;           // -1 OK, 0 Cancel, n push button n, or DlgEnd's value
    uint16_t procedure = 0xFFFF;  // dialog function, 0xFFFF none
    uint32_t module = 0;
    std::vector<std::string> identifiers;   // the identifier list, one entry a control or a mark
    std::vector<DialogControl> controls;
};

// The build flags of BeginDialogRecord: bit 0 screen-relative, bit 1 internal, bit 2 texts
// show '&' literally.
enum DialogBuildFlag : uint16_t { kBuildScreen = 1, kBuildInternal = 2, kBuildNoPrefix = 4 };

// Starts a record: a width whose low 16 bits are 0x8000 means that the first two numbers
// were the size and the dialog is centred.
void BeginDialogRecord(DialogRecord& record, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t buildFlags);
// Adds a control, or the caption for kind 11. 0, or 5 when the control does not fit.
int16_t AddDialogControl(DialogRecord& record, uint16_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t field, std::string_view text, uint32_t style);
// Items from a list text: every tab, LF and CR ends an item; at most `limit` characters.
std::vector<std::string> SplitListText(std::string_view text, size_t limit);
// Ends the record: default caption, shared button field, identifier list (NUL-separated
// entries ended by an empty one). 0, or 907 when the dialog has no button.
int16_t FinishDialogRecord(DialogRecord& record, std::string_view identifierList);

// The engine string with that id ("" without one), and its number (fallback when missing).
std::string DialogSetting(uint32_t id);
int DialogSettingNumber(uint32_t id, int fallback);
// Engine strings the dialogs read.
enum DialogSettingId : uint32_t {
    kSetBoxTitle = 220, kSetDefaultCaption = 221, kSetFontName = 223, kSetFontSize = 224,
    kSetOk = 225, kSetCancel = 226, kSetAbort = 227, kSetRetry = 228, kSetIgnore = 229, kSetYes = 230, kSetNo = 231,
    kSetButtonWidth = 232, kSetButtonHeight = 233, kSetStop = 234, kSetQuestion = 235, kSetExclamation = 236,
    kSetInformation = 237, kSetListLimit = 238, kSetDialogLimit = 256,
};
