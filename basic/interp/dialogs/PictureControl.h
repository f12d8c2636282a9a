// The picture control of user dialogs: a window class of the engine's own that shows a
// bitmap from a file or from the clipboard, scaled to the control with its aspect kept.
#pragma once
#include <windows.h>
#include <cstdint>
#include "DialogRecord.h"

constexpr char kPictureClassName[] = "Zel32ClassBitmap";
// Sent by DlgSetPicture: wParam the new source type and error bit, lParam the file name;
// the answer is 0, or -1 when the picture is missing and the control asks for an error.
constexpr UINT kPictureLoadMessage = WM_USER + 1;

// One block per picture window; the dialog's run owns it, the window borrows it.
struct PictureControlData {
    DialogControl* control = nullptr;
    int16_t* errorWord = nullptr;   // where a control that refuses to be created leaves 171
};

// Registers the class once per process; false when registration failed.
bool RegisterPictureClass();

// The rectangle a w by h picture takes in a W by H client area, centred, aspect kept.
RECT FitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);
