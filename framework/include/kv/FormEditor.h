// The "FormEditor" component: the design-time face of one form. It forwards the frame,
// run and design operations to its Form and the designer's editing commands (alignment,
// clipboard, z-order, grid) to the form's engine form, and relays the form's events.
#pragma once
#include "kv/EditorBase.h"

// Command ids of FormEditor::ExecuteCommand, for the development host's menus and buttons.
enum FormEditorCommand : int32_t {
    // Give each new id its own number: an enumerator without one takes the previous value plus
    // one, so a name put in right after EditorPrint would become 8. The ids are arguments for
    // ExecuteCommand, not slot numbers: EditorPaste is 13, while Paste has slot 55.
    EditorPrint = 7, EditorCut = 11, EditorCopy = 12, EditorPaste = 13, EditorDelete = 14, EditorFind = 15,
    EditorReplace = 16, EditorBringToFront = 17, EditorSendToBack = 18, EditorSnapToGrid = 19,
    EditorAlignLefts = 20, EditorAlignRights = 21, EditorAlignTops = 22, EditorAlignBottoms = 23,
    // Ids and slots run in different orders here, so pair them by name and not by a fixed
    // distance. EditorAlignLefts is 20 and AlignLefts has slot 41, but adding the same 21 to
    // EditorSpaceVertically (24) gives 45, which is MakeSameHeight; SpaceVertically has slot 48.
    EditorSpaceVertically = 24, EditorSpaceHorizontally = 25, EditorStackVertically = 26,
    EditorStackHorizontally = 27, EditorSameHeight = 28, EditorSameWidth = 29, EditorSameSize = 30,
    EditorShowProperties = 31, EditorShowScript = 32, EditorShowVariables = 33, EditorShowPalette = 34,
    // The two resume ids run opposite to the methods with the same digits: 40 goes with the 4 and
    // 41 with the 1, while ResumeScript1 (63) comes before ResumeScript4 (64).
    EditorGridSettings = 35, EditorRunForm = 36, EditorDebugForm = 38, EditorResume4 = 40, EditorResume1 = 41,
    EditorToggleBreakpoint = 42, EditorClearMarks = 43,
};

// The slots carry on from EditorBase, whose last operation has 40. Declaration order fixes them,
// so a new operation belongs after 80; one put in earlier shifts those behind it, and callers
// built with the former order would reach the wrong operation.
class FormEditor : public EditorBase {
public:
    virtual KvStatus AlignLefts() = 0;                                                   // 41
    virtual KvStatus AlignRights() = 0;                                                  // 42
    virtual KvStatus AlignTops() = 0;                                                    // 43
    virtual KvStatus AlignBottoms() = 0;                                                 // 44
    virtual KvStatus MakeSameHeight() = 0;                                               // 45
    virtual KvStatus MakeSameWidth() = 0;                                                // 46
    virtual KvStatus MakeSameSize() = 0;                                                 // 47
    virtual KvStatus SpaceVertically() = 0;                                              // 48
    virtual KvStatus SpaceHorizontally() = 0;                                            // 49
    virtual KvStatus StackVertically() = 0;                                              // 50
    virtual KvStatus StackHorizontally() = 0;                                            // 51
    virtual KvStatus ClearErrorMarks() = 0;                                              // 52
    virtual KvStatus Cut() = 0;                                                          // 53
    virtual KvStatus Copy() = 0;                                                         // 54
    virtual KvStatus Paste() = 0;                                                        // 55
    virtual KvStatus Undo() = 0;                                                         // 56
    virtual KvStatus Redo() = 0;                                                         // 57
    virtual KvStatus PasteSpecial() = 0;                                                 // 58
    // Slots 59 to 65 repeat Form's 51 to 57 in the same order and with the same signatures, each
    // eight higher. The distance ends there: DesignActivate is 58 in Form and 75 here.
    virtual KvStatus Run(int16_t show, HWND parent) = 0;                                 // 59
    virtual KvStatus Debug(HWND parent) = 0;                                             // 60
    virtual KvStatus StopRun(int16_t ignored) = 0;                                       // 61
    virtual KvStatus DebugAsCopy(int16_t ignored) = 0;                                   // 62
    virtual KvStatus ResumeScript1() = 0;                                                // 63
    virtual KvStatus ResumeScript4() = 0;                                                // 64
    virtual KvStatus ResumeScript2() = 0;                                                // 65
    virtual KvStatus SetSnapToGrid(int16_t flag) = 0;                                    // 66
    virtual KvStatus SetShowGrid(int16_t flag) = 0;                                      // 67
    virtual KvStatus SetGridSize(int16_t width, int16_t height) = 0;                     // 68
    virtual KvStatus RefreshScriptMethods() = 0;                                         // 69
    virtual KvStatus SetFormActive(int16_t flag) = 0;                                    // 70
    // Holds its place in the order: without it ClearMarks would move from 72 to 71 and GetForm
    // from 80 to 79.
    virtual KvStatus Reserved71(intptr_t value) = 0;                                     // 71
    virtual KvStatus ClearMarks() = 0;                                                   // 72
    virtual KvStatus GridSettings(intptr_t ignored) = 0;                                 // 73
    // Named apart from the inherited Print(KvPtrList*) in slot 40; a Print without parameters
    // declared here would hide that one from calls through a FormEditor.
    virtual KvStatus PrintForm() = 0;                                                    // 74
    virtual KvStatus DesignActivate(int16_t selectHelp) = 0;                             // 75
    virtual KvStatus SnapSelectionToGrid() = 0;                                          // 76
    virtual KvStatus BringToFront() = 0;                                                 // 77
    virtual KvStatus SendToBack() = 0;                                                   // 78
    virtual KvStatus Delete() = 0;                                                       // 79
    // The Form being edited (with one added reference), or null before Open.
    virtual KvStatus GetForm(class Form** out) = 0;                                      // 80
};
