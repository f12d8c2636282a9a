// The Win32 in-memory dialog template of a dialog record (DLGTEMPLATE with one
// DLGITEMTEMPLATE per control), written field by field.
#pragma once
#include <windows.h>
#include <cstdint>
#include <vector>
#include "DialogRecord.h"
#include "DialogValues.h"

struct DialogFont {
    std::string name;    // empty: no DS_SETFONT
    uint16_t points = 8;
};
DialogFont InstanceDialogFont();

// Marks one OK, Cancel or push button as the default: the first whose field is 0x8000 or
// holds its own number (all three kinds numbered together), else the first button.
void ChooseDefaultButton(DialogRecord& record, const DialogValues& values);

// Pictures: the address of the window's data block travels in the item title.
using PictureDataFor = void* (*)(DialogControl& control, void* closure);

// The template; `parent` is where a centred dialog is first placed.
std::vector<uint8_t> BuildDialogTemplate(DialogRecord& record, const DialogValues& values, HWND parent,
                                         const DialogFont& font, PictureDataFor pictureData, void* closure);

// Dialog units and pixels by the system's dialog base units.
int PixelsToDialogX(int px);
int PixelsToDialogY(int py);
int DialogToPixelsX(int x);
int DialogToPixelsY(int y);

// Coordinates given in units of the system's icon-title font (x in eighths of its average
// character width, y in twelfths of its height) turned into dialog units of the dialog
// font; the default marker -32768 passes unchanged. Used when the instance asks for it.
void ConvertDialogCoordinates(int32_t* x, int32_t* y);
constexpr uint32_t kInstanceFlagConvertCoordinates = 0x0010;

// The title text that carries a picture data block's address: one character per 4 bits,
// most significant first, each added to '0'.
std::string EncodeAddressTitle(const void* address);
void* DecodeAddressTitle(const char* title);
