// The model data of the eleven base controls, kept together in the module's ".Model"
// section: own property and event records (shared between models where name, type, flags
// and offset agree), the property and event lists, and the MODEL records in kind order.
#include "Models.h"

// Records placed with this are left without const although their names begin with k: GCC reports a
// section type conflict when constant and writable objects share one named section.
#define MODEL_DATA __attribute__((section(".Model")))
#define STD(n) TR_STDENTRY(n)
// A list entry is either a standard number wrapped by STD or, as here, the address of a record.
// The record must therefore have static storage, and a plain 0 is left to end a list.
#define OWN(record) reinterpret_cast<TRLISTENTRY>(&(record))
// Fills the fields that nearly all records leave at 0. Here largest is the highest value of a
// property with a choice list, and texts is null for the others.
#define PROP(name, flags, offset, texts, largest) {name, flags, offset, 0, 0, texts, largest}

namespace {

// Standard property and event numbers of the engine used below.
enum StdProperty : UINT {
    // The values are the engine's own numbers, so the gaps are meant to be there: renumbering an
    // entry would put a different property into the models. Adding one needs the engine's number,
    // not the next free one.
    sName = 0, sIndex = 1, sHwnd = 2, sBackColor = 3, sForeColor = 4, sLeft = 5, sTop = 6, sWidth = 7, sHeight = 8,
    sEnable = 9, sVisible = 10, sCursor = 11, sCaption = 12, sFontName = 13, sFontBold = 14, sFontItalic = 15,
    sFontStrikeThru = 16, sFontUnderLine = 17, sFontSize = 18, sTabIndex = 19, sDragMode = 21, sDragCursor = 22,
    sTabStop = 24, sTag = 25, sText = 27, sNone = 30, sHelpID = 31, sDataSource = 40, sDataField = 41,
    sDataChanged = 42, sBorderStyle = 43,
};
// Counted separately from the properties: 0 is eClick here and sName above. Only the list in which
// an STD entry stands tells which is meant, and the compiler does not catch a mix-up.
enum StdEvent : UINT {
    eClick = 0, eDblClick = 1, eDragDrop = 2, eDragOver = 3, eGotFocus = 4, eKeyDown = 5, eKeyPress = 6, eKeyUp = 7,
    eLostFocus = 8, eMouseDown = 9, eMouseMove = 10, eMouseUp = 11, eRightClick = 17,
};

// Choices follow one another, each ended by a NUL, and the literal's own terminator adds the empty
// string that closes the list. The pieces must stay separate literals: written together, "\0"
// followed by "1" would be read as the single octal escape \01 and two choices would run into one.
const char kAlignTexts[] = "0 - Left\0" "1 - Right\0" "2 - Centered\0" "3 - Top\0" "4 - Bottom\0";
const char kDataActionTexts[] = "0 - None\0" "1 - First\0" "2 - Prev Page\0" "3 - Prev\0" "4 - Set Bookmark\0"
                                "5 - Goto Bookmark\0" "6 - Next\0" "7 - Next Page\0" "8 - Last\0";
const char kOptionValueTexts[] = "0 - Unchecked\0" "1 - Checked\0";
const char kCheckValueTexts[] = "0 - Unchecked\0" "1 - Checked\0" "2 - Grayed\0";
const char kButtonPictureTypeTexts[] = "0 - Standard\0" "1 - 3D Effect One\0" "2 - 3D Effect Two\0";
const char kBorderTexts[] = "0 - None\0" "1 - Fixed Single\0" "2 - 3D\0";
const char kCropTexts[] = "0 -  Crop Picture\0" "1 - Size Picture to Object\0" "2 - Size Object To Picture\0";
// The horizontal place changes slowest: the value divided by 3 gives left, center or right, the
// remainder top, center or bottom. So 7 is 2 * 3 + 1, right and centered vertically.
const char kJustifyTexts[] = "0 - Left-Top\0" "1 - Left-Center\0" "2 - Left-Bottom\0" "3 - Center-Top\0"
                             "4 - Center-Center\0" "5 - Center-Bottom\0" "6 - Right-Top\0" "7 - Right-Center\0"
                             "8 - Right-Bottom\0";
const char kTiledTexts[] = "0 - Untiled Bitmap\0" "1 - Tiled Bitmap\0";
const char kColumnsTexts[] = "0 - Single\0" "1 - Multiple\0";
const char kListAlignTexts[] = "0 - Left\0" "1 - Right\0";
const char kMultiSelectTexts[] = "0 - None\0" "1 - Simple\0" "2 - Extended\0";
const char kListPictureTypeTexts[] = "0 - Standard\0" "1 - Check Box One\0" "2 - Check Box Two\0"
                                     "3 - Check Box Three\0" "4 - Radio Button One\0" "5 - Radio Button Two\0";
const char kStyleTexts[] = "0 - Dropdown\0" "1 - Dropdown List\0" "2 - Simple\0";
const char kTextAlignTexts[] = "0 - Left justify\0" "1 - Right Justify\0" "2 - Center\0";
const char kScrollbarsTexts[] = "0 - None\0" "1 - Horizontal\0" "2 - Vertical\0" "3 - Both\0";
const char kBackStyleTexts[] = "0 - Opaque\0" "1 - Transparent\0";

// Own property records.
MODEL_DATA PROPINFO kPictureProp = PROP("Picture", 0x1a60c, 1, nullptr, 0);
// The third value is the offset of the property's field in the control's data. Default at 15 and
// Cancel at 19 lie four bytes apart, matching the Long reads with which FindFormButton looks for
// such buttons.
MODEL_DATA PROPINFO kDefaultProp = PROP("Default", 0x401a404, 15, nullptr, 0);
MODEL_DATA PROPINFO kCancelProp = PROP("Cancel", 0x401a404, 19, nullptr, 0);
MODEL_DATA PROPINFO kButtonAlignProp = PROP("Alignment", 0x1a406, 7, kAlignTexts, 4);
MODEL_DATA PROPINFO kDataActionProp = PROP("DataAction", 0x1a606, 31, kDataActionTexts, 8);
// Option buttons and check boxes keep Value at the same offset but need separate records, because
// only a check box has the third choice, "Grayed".
MODEL_DATA PROPINFO kOptionValueProp = PROP("Value", 0x1e406, 3, kOptionValueTexts, 1);
MODEL_DATA PROPINFO kCheckValueProp = PROP("Value", 0x1e406, 3, kCheckValueTexts, 2);
// Written out in full because its fifth field is 1, which PROP would set to 0.
MODEL_DATA PROPINFO kButtonPictureTypeProp = {"PictureType", 0x1ac06, 11, 0, 1, kButtonPictureTypeTexts, 4};
MODEL_DATA PROPINFO kSmallChangeProp = PROP("SmallChange", 0x12202, 5, nullptr, 0);
MODEL_DATA PROPINFO kLargeChangeProp = PROP("LargeChange", 0x12202, 1, nullptr, 0);
// Min, Max and Value of one scroll bar all have offset 0, as do many records below, so for them it
// cannot be a field of their own in the control's data.
MODEL_DATA PROPINFO kMinProp = PROP("Min", 0x14402, 0, nullptr, 0);
MODEL_DATA PROPINFO kMaxProp = PROP("Max", 0x14402, 0, nullptr, 0);
MODEL_DATA PROPINFO kScrollValueProp = PROP("Value", 0x14402, 0, nullptr, 0);
// Picture controls have their own BorderStyle record further down: the choices are the same, but
// the field lies at 23 here and at 19 there.
MODEL_DATA PROPINFO kGroupBorderProp = PROP("BorderStyle", 0x1a606, 23, kBorderTexts, 2);
MODEL_DATA PROPINFO kPictureCropProp = PROP("PictureCrop", 0x1c406, 0, kCropTexts, 2);
MODEL_DATA PROPINFO kPictureJustifyProp = PROP("PictureJustify", 0x1c406, 0, kJustifyTexts, 8);
MODEL_DATA PROPINFO kClipControlsProp = PROP("ClipControls", 0x201bc04, 7, nullptr, 0);
MODEL_DATA PROPINFO kTiledProp = PROP("Tiled", 0x1c406, 0, kTiledTexts, 1);
MODEL_DATA PROPINFO kColumnsProp = PROP("Columns", 0x21b406, 19, kColumnsTexts, 1);
MODEL_DATA PROPINFO kColWidthProp = PROP("ColWidth", 0x12402, 27, nullptr, 0);
// Shared by the list box and the combo box, like kSelectionProp, so a change here reaches both
// models.
MODEL_DATA PROPINFO kCurSelProp = PROP("CurSel", 0x14c02, 0, nullptr, 0);
// Same name, flags and offset as kButtonAlignProp, but list items offer only left and right, hence
// the separate record with 1 as its largest value.
MODEL_DATA PROPINFO kListAlignProp = PROP("Alignment", 0x1a406, 7, kListAlignTexts, 1);
MODEL_DATA PROPINFO kMultiSelectProp = PROP("MultiSelect", 0x21b406, 15, kMultiSelectTexts, 2);
MODEL_DATA PROPINFO kTopIndexProp = PROP("TopIndex", 0x14402, 0, nullptr, 0);
MODEL_DATA PROPINFO kListPictureTypeProp = PROP("PictureType", 0x1ac06, 11, kListPictureTypeTexts, 5);
MODEL_DATA PROPINFO kListSortedProp = PROP("Sorted", 0x21b404, 23, nullptr, 0);
MODEL_DATA PROPINFO kSelectionProp = PROP("Selection", 0x5c01, 0, nullptr, 0);
MODEL_DATA PROPINFO kListGetTextProp = PROP("GetText", 0x5d01, 0, nullptr, 0);
MODEL_DATA PROPINFO kListTextProp = PROP("Text", 0x5d01, 0, nullptr, 0);
// The combo box keeps its Sorted field at 5 and the list box at 23, so they cannot share one
// record.
MODEL_DATA PROPINFO kComboSortedProp = PROP("Sorted", 0x21b404, 5, nullptr, 0);
MODEL_DATA PROPINFO kStyleProp = PROP("Style", 0x21b406, 1, kStyleTexts, 2);
MODEL_DATA PROPINFO kComboTextProp = PROP("Text", 0x14c01, 0, nullptr, 0);
MODEL_DATA PROPINFO kComboGetTextProp = PROP("GetText", 0x5901, 0, nullptr, 0);
// Labels use the same choices through kLabelAlignProp, with the field at 1 instead of 11.
MODEL_DATA PROPINFO kEditAlignProp = PROP("Alignment", 0x21b406, 11, kTextAlignTexts, 2);
MODEL_DATA PROPINFO kExpandTabsProp = PROP("ExpandTabs", 0x1a404, 23, nullptr, 0);
MODEL_DATA PROPINFO kHideSelectionProp = PROP("HideSelection", 0x21a404, 7, nullptr, 0);
MODEL_DATA PROPINFO kMaxLengthProp = PROP("MaxLength", 0x12402, 15, nullptr, 0);
MODEL_DATA PROPINFO kMultilineProp = PROP("Multiline", 0x21b404, 19, nullptr, 0);
MODEL_DATA PROPINFO kPasswordCharProp = PROP("PasswordChar", 0x14401, 5, nullptr, 0);
MODEL_DATA PROPINFO kScrollbarsProp = PROP("Scrollbars", 0x21b406, 1, kScrollbarsTexts, 3);
MODEL_DATA PROPINFO kModifyFlagProp = PROP("ModifyFlag", 0xcc04, 0, nullptr, 0);
MODEL_DATA PROPINFO kCanUndoProp = PROP("CanUndo", 0x5c04, 0, nullptr, 0);
MODEL_DATA PROPINFO kGetLineTextProp = PROP("GetLineText", 0x5901, 0, nullptr, 0);
MODEL_DATA PROPINFO kWordWrapProp = PROP("WordWrap", 0x21b404, 5, nullptr, 0);
MODEL_DATA PROPINFO kLabelAlignProp = PROP("Alignment", 0x21b406, 1, kTextAlignTexts, 2);
MODEL_DATA PROPINFO kAutoSizeProp = PROP("AutoSize", 0x1a404, 13, nullptr, 0);
MODEL_DATA PROPINFO kBackStyleProp = PROP("BackStyle", 0x2011806, 0, kBackStyleTexts, 1);
MODEL_DATA PROPINFO kPicBorderProp = PROP("BorderStyle", 0x1a606, 19, kBorderTexts, 2);

// Own event records.
const uint16_t kIntegerParameter[] = {1};
// One parameter of type code 1; the text is its declaration as the script sees it.
MODEL_DATA EVENTINFO kScrollEvent = {"Scroll", 1, 2, kIntegerParameter, "Value As Integer", 0};
// Used by the list box, combo box, edit and label lists; a change here affects all four.
MODEL_DATA EVENTINFO kChangeEvent = {"Change", 0, 0, nullptr, "", 0};
MODEL_DATA EVENTINFO kEditChangeEvent = {"EditChange", 0, 0, nullptr, "", 0};

// Positions 0 to 17, the same in every model but the scroll bars' position 0.
#define COMMON_PROPERTIES(backColor)                                                                              \
    STD(backColor), STD(sName), STD(sDragCursor), STD(sNone), STD(sDragMode), STD(sNone), STD(sEnable),          \
        STD(sHeight), STD(sHelpID), STD(sLeft), STD(sCursor), STD(sTabIndex), STD(sTag), STD(sTop), STD(sVisible), \
        STD(sWidth), STD(sNone), STD(sHwnd)
// Six entries, which take positions 18 to 23 after the common ones. A model with fonts therefore
// has its first entry of its own at 24, a model without them at 18.
#define FONT_PROPERTIES \
    STD(sFontName), STD(sFontSize), STD(sFontBold), STD(sFontItalic), STD(sFontStrikeThru), STD(sFontUnderLine)
#define DATA_PROPERTIES STD(sDataSource), STD(sDataField), STD(sDataChanged)

// Order matters, as a property is known by its position: Caption lands at 24, the value property
// this model names in g_baseModels. An entry inserted before it would shift it and everything
// after, so new ones are better placed behind the existing entries, before the closing 0.
MODEL_DATA TRLISTENTRY kPushProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sCaption), OWN(kPictureProp), STD(sForeColor), STD(sTabStop),
    OWN(kDefaultProp), OWN(kCancelProp), OWN(kButtonAlignProp), STD(sIndex), DATA_PROPERTIES, OWN(kDataActionProp), 0};
// The sNone entry holds a position without offering a property: it puts TabStop at 28 here, while
// push buttons have it at 27. The check box list matches this one position by position and differs
// only in its Value record.
MODEL_DATA TRLISTENTRY kOptionProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sCaption), OWN(kPictureProp), STD(sForeColor), STD(sNone),
    STD(sTabStop), OWN(kButtonAlignProp), OWN(kOptionValueProp), OWN(kButtonPictureTypeProp), STD(sIndex),
    DATA_PROPERTIES, 0};
MODEL_DATA TRLISTENTRY kCheckProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sCaption), OWN(kPictureProp), STD(sForeColor), STD(sNone),
    STD(sTabStop), OWN(kButtonAlignProp), OWN(kCheckValueProp), OWN(kButtonPictureTypeProp), STD(sIndex),
    DATA_PROPERTIES, 0};
// Both scroll bar models use this list. They have no back colour, so sNone fills position 0 and
// the later common properties keep their places.
MODEL_DATA TRLISTENTRY kScrollProperties[] = {
    COMMON_PROPERTIES(sNone), STD(sTabStop), OWN(kSmallChangeProp), OWN(kLargeChangeProp), OWN(kMinProp),
    OWN(kMaxProp), OWN(kScrollValueProp), STD(sIndex), DATA_PROPERTIES, 0};
MODEL_DATA TRLISTENTRY kGroupProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sCaption), OWN(kPictureProp), STD(sForeColor),
    OWN(kGroupBorderProp), OWN(kPictureCropProp), OWN(kPictureJustifyProp), OWN(kClipControlsProp), OWN(kTiledProp),
    STD(sIndex), 0};
MODEL_DATA TRLISTENTRY kListProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, OWN(kPictureProp), STD(sForeColor), STD(sBorderStyle),
    STD(sTabStop), OWN(kColumnsProp), OWN(kColWidthProp), OWN(kCurSelProp), OWN(kListAlignProp),
    OWN(kMultiSelectProp), OWN(kTopIndexProp), OWN(kListPictureTypeProp), OWN(kListSortedProp), OWN(kSelectionProp),
    STD(sIndex), OWN(kListGetTextProp), DATA_PROPERTIES, OWN(kListTextProp), 0};
// Text falls at position 29: ForeColor is 24, the placeholder 25, TabStop 26, Sorted 27 and Style
// 28. The combo box model names 29 as its value property, so the two must change together.
MODEL_DATA TRLISTENTRY kComboProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sForeColor), STD(sNone), STD(sTabStop),
    OWN(kComboSortedProp), OWN(kStyleProp), OWN(kComboTextProp), OWN(kSelectionProp), STD(sIndex), OWN(kCurSelProp),
    OWN(kComboGetTextProp), DATA_PROPERTIES, STD(sBorderStyle), 0};
// Text takes position 24, where buttons and labels have Caption, so all of them can give 24 as
// their value property.
MODEL_DATA TRLISTENTRY kEditProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sText), STD(sForeColor), STD(sTabStop), STD(sBorderStyle),
    OWN(kEditAlignProp), OWN(kExpandTabsProp), OWN(kHideSelectionProp), OWN(kMaxLengthProp), OWN(kMultilineProp),
    OWN(kPasswordCharProp), OWN(kScrollbarsProp), OWN(kModifyFlagProp), OWN(kCanUndoProp), STD(sIndex),
    OWN(kGetLineTextProp), DATA_PROPERTIES, 0};
MODEL_DATA TRLISTENTRY kLabelProperties[] = {
    COMMON_PROPERTIES(sBackColor), FONT_PROPERTIES, STD(sCaption), STD(sForeColor), STD(sBorderStyle),
    OWN(kWordWrapProp), OWN(kLabelAlignProp), OWN(kAutoSizeProp), OWN(kBackStyleProp), STD(sIndex), DATA_PROPERTIES,
    0};
MODEL_DATA TRLISTENTRY kPictureProperties[] = {
    COMMON_PROPERTIES(sBackColor), OWN(kPicBorderProp), OWN(kPictureProp), OWN(kPictureCropProp),
    OWN(kPictureJustifyProp), OWN(kTiledProp), STD(sIndex), DATA_PROPERTIES, 0};

#define FOCUS_KEY_MOUSE                                                                                       \
    STD(eGotFocus), STD(eKeyDown), STD(eKeyPress), STD(eKeyUp), STD(eLostFocus), STD(eMouseDown), STD(eMouseMove), \
        STD(eMouseUp)

// Click stands first here and in kButtonEvents, so Press can fire it by one position for all three
// button kinds. Push buttons have no DblClick, which shifts the later events by one against that
// list.
MODEL_DATA TRLISTENTRY kPushEvents[] = {STD(eClick), STD(eDragDrop), FOCUS_KEY_MOUSE, STD(eDragOver), STD(eRightClick),
                                        0};
MODEL_DATA TRLISTENTRY kButtonEvents[] = {STD(eClick), STD(eDblClick), STD(eDragDrop), FOCUS_KEY_MOUSE,
                                          STD(eDragOver), STD(eRightClick), 0};
MODEL_DATA TRLISTENTRY kScrollEvents[] = {STD(eDragDrop), FOCUS_KEY_MOUSE, OWN(kScrollEvent), STD(eDragOver),
                                          STD(eRightClick), 0};
// Serves group boxes and pictures, which offer no focus or key events. Click comes seventh here,
// not first as in the button lists.
MODEL_DATA TRLISTENTRY kFrameEvents[] = {STD(eDragDrop), STD(eMouseDown), STD(eMouseMove), STD(eMouseUp),
                                         STD(eDragOver), STD(eRightClick), STD(eClick), STD(eDblClick), 0};
MODEL_DATA TRLISTENTRY kListEvents[] = {STD(eClick), STD(eDblClick), STD(eDragDrop), FOCUS_KEY_MOUSE, STD(eDragOver),
                                        OWN(kChangeEvent), STD(eRightClick), 0};
MODEL_DATA TRLISTENTRY kComboEvents[] = {STD(eClick), STD(eDblClick), STD(eDragDrop), FOCUS_KEY_MOUSE,
                                         OWN(kChangeEvent), OWN(kEditChangeEvent), STD(eDragOver), STD(eRightClick), 0};
MODEL_DATA TRLISTENTRY kEditEvents[] = {STD(eClick), STD(eDblClick), STD(eDragDrop), FOCUS_KEY_MOUSE,
                                        OWN(kChangeEvent), STD(eDragOver), STD(eRightClick), 0};
// Begins with the same eight entries as kFrameEvents and adds Change at the end, so the shared
// events keep equal positions.
MODEL_DATA TRLISTENTRY kLabelEvents[] = {STD(eDragDrop), STD(eMouseDown), STD(eMouseMove), STD(eMouseUp),
                                         STD(eDragOver), STD(eRightClick), STD(eClick), STD(eDblClick),
                                         OWN(kChangeEvent), 0};

}  // namespace

// Declared ahead of the table because every model stores its address; KindOfAnyControl later
// recognises the module's controls by it.
LRESULT CALLBACK BaseControlProc(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fixes what the models have in common, above all the one control procedure, which has to tell the
// kinds apart itself.
#define BASE_MODEL(flags, classStyle, windowStyle, dataSize, bitmap, defaultName, className, parent, properties, \
                   events, valueProperty)                                                                        \
    {0x0300, flags, BaseControlProc, classStyle, windowStyle, dataSize, bitmap, defaultName, className, parent,  \
     properties, events, 0, 0, valueProperty, 0}

// The index of a row is its ControlKind, as KindOfClassName casts it directly, so rows and
// enumeration must keep the same order. The data size has to cover the last field: PictureType of
// an option button starts at 11 and takes four bytes, giving 15, and the picture's BorderStyle at
// 19 gives 23.
MODEL_DATA MODEL g_baseModels[kKindCount] = {
    BASE_MODEL(0x36, 0x8, 0x4600000b, 43, 9010, "button", "KVPushButton", "button", kPushProperties, kPushEvents, 24),
    BASE_MODEL(0x36, 0x8, 0x4600000b, 15, 9020, "option", "KVOptionButton", "button", kOptionProperties,
               kButtonEvents, 24),
    BASE_MODEL(0x36, 0x8, 0x4600000b, 15, 9030, "check", "KVCheckBox", "button", kCheckProperties, kButtonEvents, 24),
    BASE_MODEL(0x33, 0x8, 0x46000001, 17, 9040, "vscroll", "KVVScroll", "scrollbar", kScrollProperties, kScrollEvents,
               0),
    BASE_MODEL(0x33, 0x8, 0x46000000, 17, 9050, "hscroll", "KVHScroll", "scrollbar", kScrollProperties, kScrollEvents,
               0),
    BASE_MODEL(0x3c, 0x8, 0x46000007, 27, 9060, "group", "KVGroupBox", "button", kGroupProperties, kFrameEvents, 0),
    BASE_MODEL(0x33, 0x8, 0x462001d1, 62, 9070, "list", "KVListBox", "listbox", kListProperties, kListEvents, 0),
    BASE_MODEL(0x33, 0xb, 0x46a00400, 33, 9080, "combo", "KVComboBox", "combobox", kComboProperties, kComboEvents, 29),
    BASE_MODEL(0x33, 0x3, 0x44010040, 28, 9090, "edit", "KVEdit", "edit", kEditProperties, kEditEvents, 24),
    BASE_MODEL(0x34, 0x8, 0x46800000, 18, 9110, "label", "KVLabel", "static", kLabelProperties, kLabelEvents, 24),
    BASE_MODEL(0x38, 0x8, 0x46000007, 23, 9120, "picture", "KVPicture", "button", kPictureProperties, kFrameEvents, 0),
};

ControlKind KindOfClassName(const char* name) {
    if (!name) return kUnknownKind;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const char* registered = g_baseModels[kind].className;
        // The comparison is case-sensitive, and the position of the match is the answer. "TREdit"
        // fails here, but its "Edit" after the prefix then matches that of "KVEdit".
        if (lstrcmpA(name, registered) == 0) return ControlKind(kind);
        // The older spelling: "TR" in place of "KV".
        if (name[0] == 'T' && name[1] == 'R' && lstrcmpA(name + 2, registered + 2) == 0) return ControlKind(kind);
    }
    return kUnknownKind;
}

ControlKind KindOfAnyControl(HCTL control) {
    TRClass* cls = control ? TRGetControlModel32(control) : nullptr;
    // FindFormButton walks through all controls of a form, including those of other modules. The
    // procedure's address is therefore compared before KindOf is asked, and a null control or one
    // without a model also ends as kUnknownKind.
    if (!cls || cls->model.controlProc != BaseControlProc) return kUnknownKind;
    return KindOf(control);
}
