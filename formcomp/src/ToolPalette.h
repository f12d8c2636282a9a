// The floating tool palette "Controls": one process-wide table of 28 by 28 buttons, one per
// class that can be placed on a form plus the pointer, in a "TRtoolbar" window. Pressing
// a button makes its class the tool of the active form through the palette's owner.
#pragma once
#include <windows.h>

namespace formcomp {

// What the palette window tells its owner (the FormManager).
class PaletteOwner {
public:
    virtual void ArmActiveFormTool(const char* className) = 0;
    virtual void PaletteClosed() = 0;
    virtual void SelectPaletteHelp() = 0;

protected:
    ~PaletteOwner() = default;
};

constexpr int kToolButtonSize = 28;
constexpr int kMaxToolButtons = 256;
constexpr int kFirstToolCommand = 10000;

struct ToolButtonEntry {
    int x, y, width, height;
    int command;                 // kFirstToolCommand + index; 0 ends the table
    HWND window;
    int pressed;
    int drawState;
    HBITMAP upImage, downImage;  // owned by the button window
    const char* className;       // not owned
    const char* moduleName;      // not owned
};

// 1 when both window classes were registered now.
int RegisterToolBarClasses(HINSTANCE module);
void InitToolBar(HINSTANCE module, HWND paletteWindow);
void AddToolButton(int index, int command, HBITMAP upImage, HBITMAP downImage);
void SetToolButtonStrings(int index, const char* className, const char* moduleName);
// The index of the button of this (class, module) pair, compared case-sensitively; -1.
int FindToolButton(const char* className, const char* moduleName);
void RemoveToolButton(int index);
void SetToolButtonState(ToolButtonEntry* entry, int state);
void ResetToolButtons(int clearPressed);
void LayoutToolButtons(HWND paletteWindow);
// The number of buttons in the table, and one entry (null past the end).
int ToolButtonCount();
ToolButtonEntry* ToolButtonAt(int index);

LRESULT CALLBACK ToolBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace formcomp
