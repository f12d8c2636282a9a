// The eleven base-control models: their MODEL records, property and event lists, and the
// positions by which the control code names properties and events.
#pragma once
#include "ControlData.h"

extern MODEL g_baseModels[kKindCount];

// The kind of a class name: the registered "KV" spelling or the older "TR" one, compared
// with case; kUnknownKind for any other name.
ControlKind KindOfClassName(const char* name);

// Property positions shared by every model.
namespace Pos {
constexpr UINT kBackColor = 0, kEnable = 6, kHeight = 7, kLeft = 9, kTop = 13, kWidth = 15;
// push button
constexpr UINT kPushPicture = 25, kPushForeColor = 26, kDefault = 28, kCancel = 29, kPushAlignment = 30;
// option button and check box
constexpr UINT kButtonPicture = 25, kButtonForeColor = 26, kButtonAlignment = 29, kValue = 30, kButtonPictureType = 31;
// scroll bars
constexpr UINT kSmallChange = 19, kLargeChange = 20, kMin = 21, kMax = 22, kScrollValue = 23;
// group box
constexpr UINT kGroupCaption = 24, kGroupPicture = 25, kGroupForeColor = 26, kGroupBorder = 27, kGroupCrop = 28,
               kGroupJustify = 29, kClipControls = 30, kGroupTiled = 31;
// list box
constexpr UINT kListPicture = 24, kListForeColor = 25, kListBorder = 26, kColumns = 28, kColWidth = 29,
               kListCurSel = 30, kListAlignment = 31, kMultiSelect = 32, kTopIndex = 33, kListPictureType = 34,
               kListSorted = 35, kListSelection = 36, kListGetText = 38, kListDataField = 40, kListText = 42;
// combo box
constexpr UINT kComboForeColor = 24, kComboSorted = 27, kStyle = 28, kComboText = 29, kComboSelection = 30,
               kComboCurSel = 32, kComboGetText = 33, kComboBorder = 37;
// edit
constexpr UINT kFontName = 18, kFontSize = 19, kEditForeColor = 25, kEditBorder = 27, kEditAlignment = 28,
               kExpandTabs = 29, kHideSelection = 30, kMaxLength = 31, kMultiline = 32, kPasswordChar = 33,
               kScrollbars = 34, kCanUndo = 36, kGetLineText = 38;
// label
constexpr UINT kLabelCaption = 24, kLabelForeColor = 25, kLabelBorder = 26, kWordWrap = 27, kLabelAlignment = 28,
               kAutoSize = 29;
// picture
constexpr UINT kPicBorder = 18, kPicPicture = 19, kPicCrop = 20, kPicJustify = 21, kPicTiled = 22;
}  // namespace Pos

// Event positions the control code fires.
namespace EventPos {
constexpr UINT kClick = 0;                         // push button, option button, check box
constexpr UINT kListChange = 12;
constexpr UINT kComboChange = 11, kComboEditChange = 12;
constexpr UINT kEditChange = 11;
constexpr UINT kLabelChange = 8;
constexpr UINT kScroll = 9;
}  // namespace EventPos

// The kind of any control: kUnknownKind for controls of other modules, whose data area
// does not start with a kind byte.
ControlKind KindOfAnyControl(HCTL control);
