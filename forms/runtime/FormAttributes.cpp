// Form attributes: how a host drives a form by attribute id (TRFormAttrSet) and reads its
// state (TRFormAttrGet). Each side knows its own ids.
#include <cstring>
#include <vector>
#include "Engine.h"
#include "Pictures.h"
#include "ToolWindows.h"
#include "../designer/Designer.h"
#include "../script/ScriptBridge.h"

extern "C" KV_API void IOBJPrintForm(HCTL formObject, HDC given);

namespace {

bool IsDesign(TRForm* form) { return form->mode != kModeRun; }

// The reference's page on the property window.
constexpr ULONG_PTR kPropertyWindowHelp = 900200;

int GridAttribute(TRForm* form, UINT id, LPARAM value) {
    if (!IsDesign(form)) return TRE_WRONGMODE;
    int word = int16_t(LOWORD(value));
    // A step of 0 switches the grid off; a negative step has no meaning.
    if ((id == 5 || id == 6) && word < 0) return TRE_BADVALUE;
    bool repaint = id != 7;
    switch (id) {
    case 5: form->gridWidth = word; break;
    case 6: form->gridHeight = word; break;
    case 7: form->snapToGrid = UINT(word); break;
    default:
        repaint = form->showGrid != UINT(word);
        form->showGrid = UINT(word);
        break;
    }
    if (repaint) InvalidateRect(form->surface, nullptr, TRUE);
    return TRE_OK;
}

int Activate(TRForm* form, LPARAM value) {
    TRInstance* instance = form->instanceRecord;
    if (value == 17) {
        IOBJSendActivation(FormObject(form), form->surface, FALSE);
        if (instance->currentForm && instance->currentForm != form) IOBJRefreshSelectionHandles(instance->currentForm);
        instance->currentForm = form;
        IOBJRefreshSelectionHandles(form);
        DebugOutput(0x0008, "Activate");
        TRInternalCallback(form->instance, form, 401, 0);
        if (form->pointerMode != 2) SendMessageA(form->surface, WM_ACTIVATE, WA_ACTIVE, 0);
        HWND focus = form->focusObject && form->focusObject->window ? form->focusObject->window : form->surface;
        if (IsWindowVisible(focus)) SetFocus(focus);
        return TRE_OK;
    }
    if (value == 45) {
        if (instance->currentForm == form) instance->currentForm = nullptr;
        if (form->pointerMode != 2) SendMessageA(form->surface, WM_ACTIVATE, WA_INACTIVE, 0);
        IOBJRefreshSelectionHandles(form);
        return TRE_OK;
    }
    return TRE_BADVALUE;
}

// Keys from the host: the first selected object (else the form object) at design time,
// the form object at run time. F1 while the property window is the active tool window
// opens the reference's page on that window and goes no further.
int Key(TRForm* form, UINT message, LPARAM value) {
    if (message == WM_KEYDOWN && IsDesign(form) && LOWORD(value) == VK_F1 && form->instanceRecord->activeKind == 2) {
        auto* info = static_cast<INFOWINDOW*>(form->instanceRecord->propertyWindow);
        WinHelpA(info ? INFOFrame(info) : nullptr, "kvref.hlp", HELP_CONTEXT, kPropertyWindowHelp);
        return TRE_OK;
    }
    HCTL target = FormObject(form);
    if (IsDesign(form))
        for (int i = 1; i < form->objectCount; ++i)
            if (IOBJIsSelected(form->objects[i])) {
                target = form->objects[i];
                break;
            }
    WPARAM key = LOWORD(value);
    if (TRProcessKeyboard(target, form->surface, message, key, 0)) return TRE_OK;
    return int(DefWindowProcA(form->surface, message, key, 0));
}

// Only the selected objects move; the others keep their order.
int ZOrderSelection(TRForm* form, LPARAM value) {
    UINT code = LOWORD(value);
    if (code != 33 && code != 34) return TRE_BADVALUE;
    for (int i = 1; i < form->objectCount; ++i)
        if (IOBJIsSelected(form->objects[i])) IOBJZOrder(form->objects[i], code == 33);
    return TRE_OK;
}

// The OLE class (its CLSID text) a palette tool "KvOLECT:" + CLSID armed together with the
// OLE container class, per engine instance; it counts only while that class is armed, so
// every disarming drops it. New containers drawn meanwhile hold an object of that class.
struct ArmedOleClass {
    UINT instance;
    char clsid[40];
};
std::vector<ArmedOleClass> g_armedOleClasses;

ArmedOleClass& ArmedOleClassOf(UINT instance) {
    for (ArmedOleClass& entry : g_armedOleClasses)
        if (entry.instance == instance) return entry;
    g_armedOleClasses.push_back({instance, ""});
    return g_armedOleClasses.back();
}

const char* ArmedOleClassText(TRForm* form) {
    UINT index = TRIndexFromClass(form->instance, "KVOleCT");
    if (!index || form->pointerMode != 1000 + index) return "";
    return ArmedOleClassOf(form->instance).clsid;
}

// The CLSID text of a palette tool "KvOLECT:" + CLSID: a braced class identifier.
bool OleToolClass(const char* text, char (&clsid)[40]) {
    wchar_t wide[40] = L"";
    CLSID parsed;
    if (strlen(text) != 38 || !MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 40) || FAILED(CLSIDFromString(wide, &parsed)))
        return false;
    lstrcpynA(clsid, text, sizeof clsid);
    return true;
}

int ArmClass(TRForm* form, LPARAM value) {
    const char* name = reinterpret_cast<const char*>(value);
    if (!name || !name[0]) {
        TRArmNewObjects(form->instanceRecord, 0);
        return TRE_OK;
    }
    // A palette tool "KvOLECT:" + CLSID arms the OLE container class with that OLE class.
    char oleClass[40] = "";
    if (strnlen(name, 8) == 8 && _strnicmp(name, "KvOLECT:", 8) == 0) {
        if (!OleToolClass(name + 8, oleClass)) return TRE_BADVALUE;
        name = "KVOleCT";
    }
    UINT index = TRIndexFromClass(form->instance, name);
    if (lstrcmpiA(name, "TRMenuBar") == 0) index = kClassMenuBar;
    if (lstrcmpiA(name, "TRMenuItem") == 0) index = kClassMenuItem;
    if (!index) return TRE_BADVALUE;
    TRArmNewObjects(form->instanceRecord, index);
    lstrcpynA(ArmedOleClassOf(form->instance).clsid, oleClass, sizeof oleClass);
    return TRE_OK;
}

// A new kept storage replaces the old one, which the form releases.
int KeepStorage(IUnknown** slot, LPARAM value) {
    auto* storage = reinterpret_cast<IUnknown*>(value);
    if (storage == *slot) return TRE_OK;
    if (*slot) (*slot)->Release();
    *slot = storage;
    return TRE_OK;
}

int NewParent(TRForm* form, LPARAM value) {
    auto parent = reinterpret_cast<HWND>(value);
    if (!parent) return 0xFFFF;
    SetParent(form->container, parent);
    RECT position, frame;
    IOBJGetPosition(FormObject(form), &position);
    FORMGetFrameSize(form, &frame);
    TRRaiseMessage(form->instance, form, 4, LPARAM(&position), LPARAM(&frame), 0);
    char caption[257] = "";
    GetWindowTextA(form->surface, caption, sizeof caption);
    TRRaiseMessage(form->instance, form, 5, LPARAM(caption), 0, 0);
    return TRE_OK;
}

void SetFlag(TRForm* form, UINT flag, LPARAM value) {
    form->formFlags = LOWORD(value) ? form->formFlags | flag : form->formFlags & ~flag;
}

// Frame style bits from BorderStyle and the caption buttons.
LPARAM FrameStyle(HCTL formObject) {
    LPARAM style = WS_CLIPSIBLINGS;
    switch (formObject->borderStyle) {
    case 1: style |= WS_BORDER; break;
    case 2: style |= WS_THICKFRAME; break;
    case 3: style |= WS_DLGFRAME; break;
    default: return style;
    }
    if (formObject->minButton) style |= WS_MINIMIZEBOX;
    if (formObject->maxButton) style |= WS_MAXIMIZEBOX;
    if (formObject->sysMenu) style |= WS_SYSMENU;
    if (formObject->hasCaption) style |= WS_CAPTION;
    return style;
}

LPARAM HostInterface(TRForm* form) {
    if (!form->hostInterface) {
        IUnknown* answer = nullptr;
        TRRaiseMessage(form->instance, form, 78, LPARAM(&answer), 1, 0);
        form->hostInterface = answer;
    }
    return LPARAM(form->hostInterface);
}

// The value points to the option byte of the text export, the file name right behind it.
int ExportText(TRForm* form, LPARAM value) {
    const auto* block = reinterpret_cast<const char*>(value);
    if (!block || !block[1]) return TRE_BADVALUE;
    return IDSGNSaveFormAsText(form, block + 1, uint8_t(block[0]));
}

const UINT kFormFlagOfAttribute[] = {0x01, 0x02, 0x04, 0x08};  // attributes 47 to 50

// The Edit commands of attribute 26 (the command in the low word, its target in the high
// word, 0 for the window that holds the user) go to the designer's clipboard; a damaged
// paste is refused.
int EditCommandSet(TRForm* form, LPARAM value) {
    int result = ICLIPProcessClipboard(form, LOWORD(value), HIWORD(value));
    return result < 0 ? result : TRE_OK;
}

// A disabled command clears the value's low word; an enabled one leaves the value alone.
void EditCommandState(TRForm* form, LPARAM* value) {
    if (!ICLIPGetClipboardState(form, LOWORD(*value), HIWORD(*value))) *value &= ~LPARAM(0xFFFF);
}

int ClearMarks(TRForm* form) {
    const TRScriptBridge* bridge = ScriptBridge();
    if (bridge && bridge->clearMarks) bridge->clearMarks(form);
    InvalidateRect(form->surface, nullptr, TRUE);
    return TRE_OK;
}

// The high word asks for a compile; 0 only forgets the last compile's errors.
int Compile(TRForm* form, LPARAM value) {
    if (!(form->instanceRecord->flags & TRF_RUN)) return TRE_BADVALUE;
    TRInternalCallback(form->instance, form, 407, 0);
    form->compileNeeded = HIWORD(value) ? 1 : 0;
    const TRScriptBridge* bridge = ScriptBridge();
    if (bridge && bridge->compileScripts) return bridge->compileScripts(form, form->compileNeeded != 0);
    if (!form->compileNeeded) form->errorCount = 0;
    return form->errorCount;
}

int LoadAndRun(UINT handle, UINT formHandle, TRForm* form, LPARAM value) {
    form->runInPlace = 1;
    if (int loaded = TRFormLoad(handle, formHandle, value)) return loaded;
    FORMSwitchMode(form, 3);
    return TRE_OK;
}

}  // namespace

// The icon of the form object's Icon picture, else the frame's class icon.
HICON FORMGetIcon(TRForm* form) {
    HCTL formObject = FormObject(form);
    if (const TRPicture* picture = TRPictureFromHandle(formObject ? formObject->icon : 0))
        if (picture->icon) return picture->icon;
    return reinterpret_cast<HICON>(GetClassLongPtrA(form->container, GCLP_HICON));
}

extern "C" {

int TRFormAttrSet(UINT handle, UINT formHandle, UINT id, LPARAM value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    switch (id) {
    case 1:
        if (value != 0 && value != 1) return TRE_BADVALUE;
        ShowWindow(form->container, value ? SW_HIDE : SW_SHOW);
        return TRE_OK;
    case 3: return FORMSwitchMode(form, UINT(value));
    case 5: case 6: case 7: case 8: return GridAttribute(form, id, value);
    case 13: return Activate(form, value);
    case 17: return TRFormSave(handle, formHandle, UINT(value));
    case 18: return TRFormLoad(handle, formHandle, value);
    case 19:
        if (!form->stopped) return TRE_WRONGMODE;
        if (value != 15 && value != 16 && value != 41) return TRE_BADVALUE;
        form->resumeCommand = value == 15 ? 1 : value == 16 ? 2 : 4;
        form->stopped = 0;
        return TRE_OK;
    case 22:
        if (!IsDesign(form)) return TRE_WRONGMODE;
        IDSGNAlign(form, LOWORD(value));
        return TRE_OK;
    case 23: return Key(form, WM_KEYDOWN, value);
    case 24: return ClearMarks(form);
    case 26: return EditCommandSet(form, value);
    case 40: return LoadAndRun(handle, formHandle, form, value);
    case 44: IOBJPrintForm(FormObject(form), reinterpret_cast<HDC>(value)); return TRE_OK;
    case 57: return Compile(form, value);
    case 32: return Key(form, WM_KEYUP, value);
    case 25: return ExportText(form, value);
    case 27: return ZOrderSelection(form, value);
    case 36: return NewParent(form, value);
    case 37: case 38:
        if (!IsDesign(form)) TRProcessKeyboard(FormObject(form), form->surface, id == 37 ? WM_SYSKEYDOWN : WM_SYSKEYUP,
                                                WPARAM(value), 0);
        return TRE_OK;
    case 30: case 31: return IMENUFormAttribute(form, id, value);
    case 39: form->clientData = value; return TRE_OK;
    case 41: form->embedded = LOWORD(value); return TRE_OK;
    case 42: return ArmClass(form, value);
    case 47: case 48: case 49: case 50: SetFlag(form, kFormFlagOfAttribute[id - 47], value); return TRE_OK;
    case 51: case 52: return KeepStorage(&form->keptStorage[id - 51], value);
    case 54: SendMessageA(form->surface, 0x1301, 0, 0); return TRE_OK;
    case 55: PostMessageA(form->surface, 0x1301, 1, value); return TRE_OK;
    case 59: MEMReplaceString(&form->objectFile, reinterpret_cast<const char*>(value)); return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

int TRFormLoadAndRun(UINT handle, UINT formHandle, LPARAM flag) { return TRFormAttrSet(handle, formHandle, 40, flag); }

int TRFormAttrGet(UINT handle, UINT formHandle, UINT id, LPARAM* value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    HCTL formObject = FormObject(form);
    switch (id) {
    case 1: *value = IsWindowVisible(form->container) ? 0 : 1; break;
    case 3: *value = form->pointerMode < 1000 ? form->pointerMode : 2; break;
    case 5: *value = form->gridWidth; break;
    case 6: *value = form->gridHeight; break;
    case 7: *value = form->snapToGrid; break;
    case 8: *value = form->showGrid; break;
    case 20: *value = form->stopped; break;
    case 21: *value = form->selectedCount; break;
    case 26: EditCommandState(form, value); break;
    case 28: *value = LPARAM(FORMGetIcon(form)); break;
    case 29: *value = IMENURunMenu(form); break;
    case 34: *value = formObject ? FrameStyle(formObject) : WS_CLIPSIBLINGS; break;
    case 35: *value = formObject && formObject->borderStyle == 3 ? 1 : 0; break;
    case 39: *value = form->clientData; break;
    case 41: *value = form->embedded; break;
    case 42: {
        TRClass* cls = form->pointerMode > 1000 ? ClassByIndex(instance, form->pointerMode - 1000) : nullptr;
        *value = LPARAM(cls ? MEMStringOrEmpty(cls->scriptClassName) : "");
        break;
    }
    case 45: *value = LPARAM(form->surface); break;
    case 46: *value = LPARAM(IOBJGetName(formObject)); break;
    case 47: case 48: case 49: case 50: *value = (form->formFlags & kFormFlagOfAttribute[id - 47]) ? 1 : 0; break;
    case 51: case 52: *value = LPARAM(form->keptStorage[id - 51]); break;
    case 53: *value = HostInterface(form); break;
    case 57: *value = form->scriptModule ? static_cast<TRMacro*>(form->scriptModule)->compiles : 0; break;
    case 58: *value = form->errorCount; break;
    case 60: *value = LPARAM(ArmedOleClassText(form)); break;
    default: return TRE_BADATTRIBUTE;
    }
    return TRE_OK;
}

}  // extern "C"
