// The OLE dialog services the control uses: start and end of the dialog library, the
// Insert Object and Change Icon dialogs, their icon box and result image windows, icon
// pictures, shading and object frames, and switching the display aspect.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oledlg.h>
#include <string>

// The module's own Insert Object choice: Create Control selected.
enum : DWORD { kInsertCreateControl = 0x0800 };

void OleUIInitialize(HINSTANCE module, HINSTANCE);
void OleUIUninitialize();

// Runs the Insert Object dialog on the ANSI request record, from the caller's template
// when it gives one, and makes the object its creation bits ask for; OLEUI_OK,
// OLEUI_CANCEL, OLEUI_IOERR_SCODEHASERROR (sc holds the failure) or an OLEUI_ERR_* code.
extern "C" UINT WINAPI InsertObjectDialog(OLEUIINSERTOBJECTA* request);

// Runs the Change Icon dialog: OLEUI_OK puts a new icon picture in the request's
// hMetaPict and frees the one passed in; OLEUI_CANCEL leaves it; else an OLEUI_ERR_* code.
UINT ChangeIconDialog(OLEUICHANGEICONA* request);

// Registers the three messages below by name (again at every dialog call).
void RegisterDialogMessages();

// The registered messages a dialog offers its hook before browsing, before Change Icon,
// and to end a dialog.
UINT BrowseMessage();
UINT ChangeIconMessage();
UINT EndDialogMessage();

// The icon box ("ole2uiIBCls": IBXM_IMAGESET returns the previous picture, or frees it
// and returns null when lParam is non-zero; IBXM_IMAGEGET) and the result image
// ("ole2uiRICls": RIM_IMAGESET with one of the kResult* images; RIM_IMAGEGET).
enum : UINT { IBXM_IMAGESET = WM_USER, IBXM_IMAGEGET, RIM_IMAGESET = WM_USER, RIM_IMAGEGET };
enum : UINT { kResultEmbed = 1, kResultEmbedIcon, kResultLink, kResultLinkIcon };
void RegisterIconWindows(HINSTANCE module);
void UnregisterIconWindows(HINSTANCE module);

// Icon pictures: global METAFILEPICT records whose metafile draws an icon and its label.
// A null label takes the class's user type (of a class) or no label (of a file icon).
HGLOBAL IconPictureOfClass(const CLSID& clsid, const char* label);
HGLOBAL IconPictureOfFile(const char* path, bool labelIsFileName);
HGLOBAL IconPictureFromFile(const char* path, int index, const char* label);
HGLOBAL CopyIconPicture(HGLOBAL picture);
std::string IconPictureLabel(HGLOBAL picture);
// Draws the picture at its own size, centred in the rectangle (scaled down to fit).
void OleUIDrawIconPicture(HDC dc, const RECT& rectangle, HGLOBAL picture);
// The user type of a class as its registry entry names it, else "Unknown Type".
std::string UserTypeOfClass(const CLSID& clsid);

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
