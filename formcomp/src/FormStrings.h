// Ids of KVFORM's string table: the form vocabulary (names of form properties and
// events) and the texts of the library's message boxes. Macros, as the resource
// compiler reads this file too.
#pragma once

#define IdsBorderStyle 108
#define IdsName 109
#define IdsCaption 110
#define IdsTop 111
#define IdsComponentDescription 112
#define IdsLeft 113
#define IdsHeight 114
#define IdsWidth 115
#define IdsFormWidth 118
#define IdsFormHeight 119
#define IdsWindowState 120
#define IdsFormRunError 121
#define IdsFormWillClose 122
#define IdsRuntimeErrorInForm 123
#define IdsFormError 126
#define IdsDuplicateName 127
#define IdsSuppressMessages 134
#define IdsLoad 136
#define IdsUnload 137
#define IdsActivate 138
#define IdsDeactivate 139
#define IdsEnable 140
#define IdsMaxButton 141
#define IdsMinButton 142
#define IdsSysMenu 144
#define IdsHasCaption 145
#define IdsVisible 146
#define IdsNameCannotChange 148
#define IdsFormAlreadyOpen 150
#define IdsKvMessage 151
#define IdsSourceStripped 152
#define IdsRuntimeError 153
#define IdsLoadEventError 154
#define IdsFormDisabled 155
#define IdsCannotBeModal 156
#define IdsBadArgumentCount 157
#define IdsOleControlError 158
#define IdsLoadingFormSystem 159
#define IdsComponentNotFound 149
// 150 holds the form-already-open text, so the delete-link question takes the next free id.
#define IdsDeleteLink 160
// Messages of the factory's error reports (KvFactory::ReportError).
#define MsgScriptProcNotFound 1002
#define MsgTooFewArguments 1003
// ... and of the project window's component clipboard and drag and drop.
#define MsgNoDataObject 1004
#define MsgCannotCopyComponent 1005
#define MsgNoSuchGroup 1006
#define MsgCannotAddComponent 1007
#define MsgNoClipboard 1008
// ... and of a form whose stored form file the engine cannot read.
#define MsgFormFileUnreadable 1009
// ... and of a form whose script does not compile, outside the workbench.
#define MsgScriptDoesNotCompile 1010

// The library's icon, and the in-place frame's status bar class icon.
#define IdiFormIcon 122
#define IdiInPlaceStatusIcon 132

// The Insert-OLE-control dialog "KVCUSTOM": the class list, the preview and the two
// check boxes that choose what the list shows.
#define IdcBrowse 3
#define IdcClassList 1055
#define IdcPreview 1056
#define IdcControlsCheck 1057
#define IdcInsertableCheck 1058

// The Grid Settings dialog and its refusal of a spacing the designer cannot use.
#define IdsGridSpacingRange 161
#define IdsGridSettings 162
