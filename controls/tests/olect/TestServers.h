// In-process OLE servers of the tests, registered for this process only: an embeddable
// document that draws one colour and keeps it in its storage, and an OLE control with a
// type library built at run time, properties (one of an enumeration whose constants are
// not its positions), a refused property and one event.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "TypeLibrary.h"

// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0001}
inline const CLSID kDocumentClass = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x01}};
// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0002}
inline const CLSID kControlClass = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x02}};
// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0FFF}: registered nowhere.
inline const CLSID kUnknownClass = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x0F, 0xFF}};
inline const char kDocumentName[] = "Elvane Test Document";
inline const char kControlName[] = "Elvane Test Control";
inline const char kDocumentProgId[] = "ElvaneTest.Document";
inline const char kControlProgId[] = "ElvaneTest.Control";
// The text of the control's about box.
inline const wchar_t kAboutText[] = L"Elvane Test Control 1.0";
// The document class's DefaultIcon: an icon of a library every prefix has.
inline const char kDocumentIconFile[] = "C:\\windows\\system32\\shell32.dll";
inline const int kDocumentIconIndex = 3;
// The document's verbs (name, menu flags, attributes): 2 is OLEVERBATTRIB_ONCONTAINERMENU.
inline const std::pair<const char*, const char*> kDocumentVerbs[] = {
    {"0", "&Edit,0,2"}, {"1", "&Play,0,2"}, {"2", "Secret,0,0"}, {"-3", "Hide,0,2"}};

// The bytes of the metafile an icon picture (a global METAFILEPICT) holds; empty for none.
inline std::vector<BYTE> MetafileBits(HGLOBAL picture) {
    std::vector<BYTE> bits;
    auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!record) return bits;
    bits.resize(GetMetaFileBitsEx(record->hMF, 0, nullptr));
    if (!bits.empty()) GetMetaFileBitsEx(record->hMF, UINT(bits.size()), bits.data());
    GlobalUnlock(picture);
    return bits;
}

// What the servers' objects hold, for the tests to look at and change.
struct ServerState {
    COLORREF documentColour = RGB(0, 128, 0);  // a new document's colour
    COLORREF controlColour = RGB(0, 0, 200);
    std::wstring caption;                      // the control's properties
    LONG count = 0;
    LONG style = 0;                            // a TestStyle constant: 0, 1 or 4
    bool styleRefused = false;                 // the control refuses a new Style
    VARIANT_BOOL enabled = VARIANT_TRUE;
    ControlTypeKind types = ControlTypeKind::OwnFontAlias;  // the type library the next control shows
    // The control's Font, as the font object last put held it (a new object on each read).
    std::wstring fontName = L"Tahoma";
    LONGLONG fontSize = 120000;                // points x 10000, as CURRENCY
    bool fontUnderline = false;
    int aboutBoxes = 0;                        // the control's about box was shown
    std::function<void()> duringAboutBox;      // called while the about box shows
    std::wstring hostObjectName;               // as the container named the last object
    LONG lastVerb = 0x7FFF;
    int liveObjects = 0;
    std::vector<IDispatch*> eventSinks;        // the controls' connected event sinks, oldest first
    IOleClientSite* site = nullptr;            // the last object's client site (not counted)
    // The next document saved is saved wrongly: without its data stream, or under a
    // class nobody serves.
    enum { kSavedWell, kNoStream, kUnknownClass };
    int breakNextSave = kSavedWell;
    std::vector<BYTE> iconBits;                // the metafile of the icon picture a document's cache got
    // Activation as the document drives it through its site: the primary verb and verbs
    // -4 and -5 activate it in place (UI active but for -5), the open verb opens its own
    // window and the hide verb closes that again.
    bool inPlaceActive = false, uiActive = false, windowOpen = false;
    RECT placedAt = {};                        // the position the site gave for in-place activation
    bool hadFrame = false;                     // the site gave a frame
    std::vector<DISPID> ambientChanges;        // what the control was told of its ambient properties
    // With `frameProtocol` a document that is UI active also works with the frame it was
    // given: it has a window of its own in the site's window, names itself the active
    // object, merges its "&Edit" menu after the container's File group, asks for border
    // space and shows a status text; on UI deactivation it undoes all of that. What the
    // frame answered is kept here.
    bool frameProtocol = false;
    HWND frameWindow = nullptr;                // the frame's window (IOleWindow::GetWindow)
    HWND objectWindow = nullptr;               // the document's own window while UI active
    std::vector<std::string> mergedMenu;       // the shared menu's items after the merge
    std::vector<std::string> menuAfterRemove;  // and after the container removed its own
    OLEMENUGROUPWIDTHS groupWidths = {};       // as the container set them
    RECT border = {};                          // the frame's border rectangle
    HRESULT setMenuResult = E_FAIL;
    int resizeBorderCalls = 0;
    // What an object answers when drawn in its content aspect and when given a size (a
    // failure refuses it); the aspects it was drawn in and the sizes it took, in order.
    HRESULT contentDrawAnswer = S_OK;
    HRESULT extentAnswer = S_OK;
    std::vector<DWORD> drawnAspects;
    std::vector<SIZEL> extentsTaken;
};
ServerState& Servers();

// Registers both classes (registry keys under the classes root and class factories).
bool RegisterTestServers();
// For a test suite: OLE started on the calling thread with both classes registered, and
// their end again.
bool StartTestServers();
void StopTestServers();
// A key below the classes root (made with its parents; its default value set when given),
// and the removal of a key with everything below it.
bool SetClassesKey(const std::string& key, const char* value);
void DeleteClassesKey(const std::string& key);
// The texts of a menu's items, in order.
std::vector<std::string> MenuTexts(HMENU menu);
// A class identifier in registry form, with its braces.
std::string ClassText(const CLSID& clsid);
void RevokeTestServers();

// The newest connected control fires its Clicked(X As Long, Text As String) event through
// its sink; the answer of the sink's Invoke, and the string as the sink left it.
HRESULT FireClicked(LONG x, std::wstring* text);
