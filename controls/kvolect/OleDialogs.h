// The OLE dialog services the control uses: start and end of the dialog library, the
// Insert Object dialog, shading and object frames, and switching the display aspect.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oledlg.h>

// The module's own Insert Object choice: Create Control selected.
enum : DWORD { kInsertCreateControl = 0x0800 };

void OleUIInitialize(HINSTANCE module, HINSTANCE);
void OleUIUninitialize();

// Runs the Insert Object dialog on the ANSI request record; OLEUI_OK, OLEUI_CANCEL or an
// OLEUI_ERR_* code.
UINT InsertObjectDialog(OLEUIINSERTOBJECTA* request);

// Shading of an open object: OLEUI_SHADE_FULLRECT the whole rectangle, else a border of
// `width` pixels.
enum : UINT { OLEUI_SHADE_FULLRECT = 1, OLEUI_SHADE_BORDERIN = 2 };
void OleUIDrawShading(const RECT* rectangle, HDC dc, UINT flags, UINT width);
// The frame around an object: dotted for a link, solid for an embedding.
void OleUIShowObject(const RECT* rectangle, HDC dc, BOOL isLink);

// Switches an object's display between content and icon through its cache.
HRESULT OleStdSwitchDisplayAspect(IOleObject* object, DWORD* aspect, DWORD newAspect, HGLOBAL iconPicture,
                                  BOOL deleteOld, BOOL setupViewAdvise, IAdviseSink* sink, BOOL* mustUpdate);
// Frees an icon picture (a global METAFILEPICT); null does nothing.
void OleUIMetafilePictIconFree(HGLOBAL picture);
