// The control palette of the development host: the "Controls" window the FormManager owns,
// with the pointer button and one button per control class the engine announces.
#pragma once
#include <windows.h>
#include "InsertControlDialog.h"
#include "ToolPalette.h"
#include "kv.h"

namespace formcomp {

class ControlPalette {
public:
    ControlPalette() = default;
    ~ControlPalette();
    ControlPalette(const ControlPalette&) = delete;
    ControlPalette& operator=(const ControlPalette&) = delete;

    HWND Create(PaletteOwner* owner, HWND ownerWindow);
    HWND Window() const { return window_; }
    // 1 also clears the armed tool and every button's pressed state; 0 only redraws.
    void ResetTools(int16_t clearPressed);
    void Show(int16_t show);
    void Move(int16_t x, int16_t y, int16_t width, int16_t height);
    void MoveTo(int16_t x, int16_t y);
    int AddClass(const TRClass* cls);
    // Runs the Insert-OLE-control dialog and adds a button for the chosen class (once per
    // class): 1 when the dialog was confirmed, 0 otherwise.
    int AddCustomControl();
    // 1 when the class had a button, 0 otherwise.
    int RemoveClass(const TRClass* cls);
    int ButtonCount() const { return buttonCount_; }

private:
    void AddButton(const char* className, const char* moduleName, HBITMAP up, HBITMAP down);
    void AddPointerButton();
    void Relayout();

    HWND window_ = nullptr;
    int buttonCount_ = 0;
    InsertControlDialog insertDialog_;
    // The texts the buttons name their classes by (the table keeps pointers to them).
    struct Names {
        char className[64];
        char moduleName[16];
    } names_[kMaxToolButtons] = {};
};

}  // namespace formcomp
