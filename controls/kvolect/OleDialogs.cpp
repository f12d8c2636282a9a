// The OLE dialog library services: the library's messages and window classes, icon
// pictures, shading, object frames and display aspect switching. The dialogs themselves
// are in InsertObjectDialog.cpp and ChangeIconDialog.cpp, the picture windows in
// IconWindows.cpp.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>
#include "Module.h"
#include "DialogIds.h"
#include "OleDialogs.h"
#include <shellapi.h>

namespace {

// Supplies the parts that OLE dialogs and the control share, above all icon pictures. Those are
// global METAFILEPICT records that own a second resource, their metafile, so copying and freeing
// must deal with both. Pictures built from a class, a file or a file and index all end in
// PictureOfIcon, which consumes the icon handle it gets. Paths and labels are ANSI here and become
// wide text where OLE needs it. OleUIInitialize sets the message numbers and window classes, and
// OleUIUninitialize removes the classes again.
UINT g_browseMessage = 0, g_changeIconMessage = 0, g_endDialogMessage = 0;
HINSTANCE g_library = nullptr;
constexpr UINT kUnknownTypeText = IDS_UNKNOWNTYPE;

// The measured length includes the terminator, so "ab" measures 3 and the result is cut back to 2.
// A failed conversion measures 0; the one zero character kept in the buffer then makes the result
// empty.
std::wstring Wide(const char* text) {
    if (!text) return {};
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// The reverse of Wide, with the same handling of null, terminator and failure. Characters the ANSI
// code page lacks come out as its default character.
std::string Narrow(const wchar_t* text) {
    if (!text) return {};
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(length > 0 ? length : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(strlen(narrow.c_str()));
    return narrow;
}

// The text of a text record of a metafile: META_TEXTOUT holds its count and then the
// characters; META_EXTTEXTOUT holds y, x, count and options, a clipping rectangle when
// the options ask for one, then the characters. Counts are checked against the record.
std::string RecordText(const METARECORD* record) {
    // rdSize counts 16-bit words and includes the three words of size and function, so a record of
    // size 10 has 7 parameter words.
    const DWORD words = record->rdSize > 3 ? record->rdSize - 3 : 0;  // parameter words
    const auto* parameters = reinterpret_cast<const WORD*>(record->rdParm);
    DWORD first = 0, count = 0;
    if (record->rdFunction == META_TEXTOUT && words >= 1) {
        count = parameters[0], first = 1;
    } else if (record->rdFunction == META_EXTTEXTOUT && words >= 4) {
        count = parameters[2];
        // The optional rectangle takes four words, which moves the text from word 4 to word 8.
        first = 4 + ((parameters[3] & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0);
    } else {
        return {};
    }
    // The test of first comes before the subtraction, which is unsigned and would wrap. Each word
    // holds two characters: with 7 words and the text at word 4, a count up to 6 is accepted.
    if (first > words || count > (words - first) * 2) return {};
    return std::string(reinterpret_cast<const char*>(parameters + first), count);
}

// Returning 1 keeps the enumeration going. The record is read but not played, so nothing is drawn.
int CALLBACK CollectText(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM lines) {
    std::string text = RecordText(record);
    if (!text.empty()) reinterpret_cast<std::vector<std::string>*>(lines)->push_back(text);
    return 1;
}

}  // namespace

// Windows gives the same number for the same name throughout a session, so repeated calls change
// nothing and other modules that register these names agree on the numbers.
void RegisterDialogMessages() {
    g_browseMessage = RegisterWindowMessageA("OLEUI_MSG_BROWSE");
    g_changeIconMessage = RegisterWindowMessageA("OLEUI_MSG_CHANGEICON");
    g_endDialogMessage = RegisterWindowMessageA("OLEUI_MSG_ENDDIALOG");
}

// The second handle is ignored. The module is remembered because the window classes must be
// unregistered with the handle they were registered with.
void OleUIInitialize(HINSTANCE module, HINSTANCE) {
    RegisterDialogMessages();
    g_library = module;
    RegisterIconWindows(module);
}

// Clearing the handle makes a second call, or a call without initialization, do nothing.
void OleUIUninitialize() {
    if (g_library) UnregisterIconWindows(g_library);
    g_library = nullptr;
}

// These three return 0 until RegisterDialogMessages has run.
UINT BrowseMessage() { return g_browseMessage; }
UINT ChangeIconMessage() { return g_changeIconMessage; }
UINT EndDialogMessage() { return g_endDialogMessage; }

namespace {

// A picture of an icon and a label; the icon is destroyed.
HGLOBAL PictureOfIcon(HICON icon, const std::string& label, const std::string& source, UINT index) {
    if (!icon) return nullptr;
    std::wstring wideLabel = Wide(label.c_str()), wideSource = Wide(source.c_str());
    // An empty source is passed as null, so the picture records no icon file.
    HGLOBAL picture = OleMetafilePictFromIconAndLabel(icon, &wideLabel[0], source.empty() ? nullptr : &wideSource[0], index);
    DestroyIcon(icon);
    return picture;
}

// The default value of a key under the classes root; empty when there is none.
std::string ClassesValue(const std::string& key) {
    char value[MAX_PATH] = {};
    LONG size = sizeof value;
    // A value that does not fit the buffer makes the query fail and so counts as absent, not as a
    // shortened path.
    return RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) == ERROR_SUCCESS ? value : "";
}

// The icon a class names: its DefaultIcon entry ("file,index"), else the first icon of
// its server, else the system's application icon.
HICON ClassIcon(const CLSID& clsid, std::string* source, UINT* index) {
    wchar_t wide[64] = {};
    // The registry form takes 38 characters and a terminator, well within the buffer.
    StringFromGUID2(clsid, wide, 64);
    std::string key = "CLSID\\" + Narrow(wide);
    std::string entry = ClassesValue(key + "\\DefaultIcon");
    *index = 0;
    // The last comma is the separator, so a path may itself contain commas: "C:\a,b.exe,2" gives
    // "C:\a,b.exe" and index 2. Without a comma the whole entry is the path and the index stays 0.
    size_t comma = entry.rfind(',');
    if (comma != std::string::npos) {
        *index = UINT(atoi(entry.c_str() + comma + 1));
        entry.resize(comma);
    }
    for (const std::string& candidate : {entry, ClassesValue(key + "\\LocalServer32"), ClassesValue(key + "\\InprocServer32")}) {
        if (candidate.empty()) continue;
        HICON icon = ExtractIconA(ModuleInstance(), candidate.c_str(), *index);
        // ExtractIcon returns null for a file without icons and 1 for a file that cannot hold
        // them; neither is a handle. The next candidate is then tried from its first icon.
        if (icon && icon != reinterpret_cast<HICON>(1)) {
            *source = candidate;
            return icon;
        }
        *index = 0;
    }
    source->clear();
    // The system's icon is shared and must not be destroyed, while PictureOfIcon destroys what it
    // is given, hence the copy.
    return CopyIcon(LoadIconA(nullptr, IDI_APPLICATION));
}

}  // namespace

// An empty label is kept as empty; null alone asks for the user type. The caller owns the picture
// and frees it with OleUIMetafilePictIconFree.
HGLOBAL IconPictureOfClass(const CLSID& clsid, const char* label) {
    std::string source;
    UINT index = 0;
    HICON icon = ClassIcon(clsid, &source, &index);
    return PictureOfIcon(icon, label ? label : UserTypeOfClass(clsid), source, index);
}

// A file of an OLE class shows its class's icon; another file the icon its type is
// associated with.
HGLOBAL IconPictureOfFile(const char* path, bool labelIsFileName) {
    const char* title = strrchr(path, '\\');
    std::string label = labelIsFileName ? (title ? title + 1 : path) : "";
    CLSID clsid;
    std::wstring wide = Wide(path);
    if (SUCCEEDED(GetClassFile(wide.c_str(), &clsid))) {
        std::string source;
        UINT index = 0;
        HICON icon = ClassIcon(clsid, &source, &index);
        return PictureOfIcon(icon, label, source, index);
    }
    char source[MAX_PATH] = {};
    // ExtractAssociatedIcon may replace the path with that of the file the icon came from, so it
    // needs a writable buffer of MAX_PATH characters. The picture then records that file and
    // index.
    lstrcpynA(source, path, MAX_PATH);
    WORD index = 0;
    HICON icon = ExtractAssociatedIconA(ModuleInstance(), source, &index);
    return PictureOfIcon(icon, label, source, index);
}

HGLOBAL IconPictureFromFile(const char* path, int index, const char* label) {
    HICON icon = ExtractIconA(ModuleInstance(), path, UINT(index));
    // PictureOfIcon rejects null but not the value 1, so both are turned away here.
    if (!icon || icon == reinterpret_cast<HICON>(1)) return nullptr;
    return PictureOfIcon(icon, label ? label : "", path, UINT(index));
}

// Copies the metafile as well as the record. Two records sharing one metafile would each delete it
// when freed.
HGLOBAL CopyIconPicture(HGLOBAL picture) {
    auto* source = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!source) return nullptr;
    METAFILEPICT record = *source;
    GlobalUnlock(picture);
    record.hMF = CopyMetaFileA(record.hMF, nullptr);
    HGLOBAL copy = record.hMF ? GlobalAlloc(GMEM_MOVEABLE, sizeof record) : nullptr;
    auto* target = copy ? static_cast<METAFILEPICT*>(GlobalLock(copy)) : nullptr;
    // Releases whatever was made before the failing step; the source picture is left as it was.
    if (!target) {
        if (copy) GlobalFree(copy);
        if (record.hMF) DeleteMetaFile(record.hMF);
        return nullptr;
    }
    *target = record;
    GlobalUnlock(copy);
    return copy;
}

// The label is what the picture's text records draw, line after line.
std::string IconPictureLabel(HGLOBAL picture) {
    auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!record) return {};
    std::vector<std::string> lines;
    HDC dc = CreateCompatibleDC(nullptr);
    EnumMetaFile(dc, record->hMF, CollectText, reinterpret_cast<LPARAM>(&lines));
    DeleteDC(dc);
    GlobalUnlock(picture);
    std::string label;
    // Lines are joined without a separator, so a label drawn as "My " and "File" reads "My File".
    for (const std::string& line : lines) label += line;
    return label;
}

void OleUIDrawIconPicture(HDC dc, const RECT& rectangle, HGLOBAL picture) {
    auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!record) return;
    // Extents are in hundredths of a millimetre, 2540 to the inch: an extent of 2540 at 96 dots
    // per inch gives 96 pixels.
    int width = MulDiv(record->xExt, GetDeviceCaps(dc, LOGPIXELSX), 2540);
    int height = MulDiv(record->yExt, GetDeviceCaps(dc, LOGPIXELSY), 2540);
    int roomX = rectangle.right - rectangle.left, roomY = rectangle.bottom - rectangle.top;
    // Extents that are zero or negative give no usable size, so the picture fills the rectangle.
    if (width <= 0 || height <= 0) width = roomX, height = roomY;
    // Each step scales the other side too and so keeps the proportions. A 100 by 50 picture in a
    // room of 40 by 10 becomes 40 by 20, then 20 by 10.
    if (width > roomX) height = MulDiv(height, roomX, width), width = roomX;
    if (height > roomY) width = MulDiv(width, roomY, height), height = roomY;
    // The saved state undoes both the mapping set below and whatever the metafile's records
    // change.
    int saved = SaveDC(dc);
    // The mode must be set before the extents, since SetViewportExtEx has no effect in the
    // fixed-scale modes.
    SetMapMode(dc, record->mm == MM_ISOTROPIC ? MM_ISOTROPIC : MM_ANISOTROPIC);
    SetViewportOrgEx(dc, rectangle.left + (roomX - width) / 2, rectangle.top + (roomY - height) / 2, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    PlayMetaFile(dc, record->hMF);
    RestoreDC(dc, saved);
    GlobalUnlock(picture);
}

std::string UserTypeOfClass(const CLSID& clsid) {
    LPOLESTR name = nullptr;
    std::string type;
    if (SUCCEEDED(OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &name)) && name) {
        type = Narrow(name);
        CoTaskMemFree(name);
    }
    // A class without a registered name, or with an empty one, gets the string resource.
    if (!type.empty()) return type;
    char text[64] = {};
    LoadStringA(ModuleInstance(), kUnknownTypeText, text, sizeof text);
    return text;
}

void OleUIDrawShading(const RECT* rectangle, HDC dc, UINT flags, UINT width) {
    static const WORD kHatch[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kHatch);
    // A monochrome pattern brush takes its two colours from the DC's text and background colours,
    // so the shading depends on what the caller has set there.
    HBRUSH brush = CreatePatternBrush(pattern);
    HGDIOBJ previous = SelectObject(dc, brush);
    RECT r = *rectangle;
    const DWORD kDarken = 0x00A000C9;  // pattern AND destination
    if (flags & OLEUI_SHADE_FULLRECT) {
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, kDarken);
    } else {
        int w = int(width);
        PatBlt(dc, r.left, r.top, r.right - r.left, w, kDarken);
        PatBlt(dc, r.left, r.bottom - w, r.right - r.left, w, kDarken);
        // The side strips leave out the top and bottom strips, so corners are drawn once: at
        // height 100 and width 4 they are 92 high.
        PatBlt(dc, r.left, r.top + w, w, r.bottom - r.top - 2 * w, kDarken);
        PatBlt(dc, r.right - w, r.top + w, w, r.bottom - r.top - 2 * w, kDarken);
    }
    // The brush must be out of the DC before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(pattern);
}

void OleUIShowObject(const RECT* rectangle, HDC dc, BOOL isLink) {
    HPEN pen = CreatePen(isLink ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    // The null brush keeps Rectangle from painting over the object inside the frame.
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rectangle->left, rectangle->top, rectangle->right, rectangle->bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

// On entry aspect must hold the current aspect; it changes only on success. mustUpdate may be
// null, and TRUE tells the caller that the new view still has to be filled by an update of the
// object.
HRESULT OleStdSwitchDisplayAspect(IOleObject* object, DWORD* aspect, DWORD newAspect, HGLOBAL iconPicture,
                                  BOOL deleteOld, BOOL, IAdviseSink*, BOOL* mustUpdate) {
    if (mustUpdate) *mustUpdate = FALSE;
    IOleCache* cache = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IOleCache, reinterpret_cast<void**>(&cache)))) return E_INVALIDARG;
    FORMATETC format = {0, nullptr, newAspect, -1, TYMED_NULL};
    DWORD connection = 0;
    // The new view is cached before the old one goes, so a failure here leaves the object with its
    // former cache.
    HRESULT result = cache->Cache(&format, ADVF_PRIMEFIRST, &connection);
    if (FAILED(result)) {
        cache->Release();
        return result;
    }
    if (newAspect == DVASPECT_ICON && iconPicture) {
        FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
        STGMEDIUM medium = {TYMED_MFPICT, {nullptr}, nullptr};
        medium.hMetaFilePict = iconPicture;
        // FALSE leaves the picture with the caller, who still has to free it.
        cache->SetData(&picture, &medium, FALSE);
    } else if (mustUpdate) {
        *mustUpdate = TRUE;
    }
    if (deleteOld) {
        IEnumSTATDATA* entries = nullptr;
        if (SUCCEEDED(cache->EnumCache(&entries)) && entries) {
            STATDATA entry = {};
            while (entries->Next(1, &entry, nullptr) == S_OK) {
                // Compares with the former aspect, which is why *aspect is overwritten only after
                // this loop.
                if (entry.formatetc.dwAspect == *aspect) cache->Uncache(entry.dwConnection);
                // Next hands over a reference to the entry's sink, which is released here.
                if (entry.pAdvSink) entry.pAdvSink->Release();
            }
            entries->Release();
        }
    }
    cache->Release();
    *aspect = newAspect;
    return S_OK;
}

void OleUIMetafilePictIconFree(HGLOBAL picture) {
    if (!picture) return;
    // Freeing the global memory alone would leak the metafile, whose handle is stored inside it.
    if (auto* record = static_cast<METAFILEPICT*>(GlobalLock(picture))) {
        if (record->hMF) DeleteMetaFile(record->hMF);
        GlobalUnlock(picture);
    }
    GlobalFree(picture);
}
