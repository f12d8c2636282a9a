// Shared declarations of KVOLECT.KVX, the OLE container control module: the module
// instance, the per-control data area, and the operations the control procedure calls.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "kv.h"

class Tenant;
class TempStorageUser;

// The engine's function through which an OLE control's events are fired (message 0x1224):
// (control, DISPID of the event, argument array, the last argument first).
typedef int(CALLBACK* OLEEVENTENTRY)(HCTL control, DISPID member, LPARAM* arguments);

// The per-control data area (the model's data size). Pointer fields are pointer-sized.
struct OleControlData {
    UINT instance;
    UINT form;
    HWND siteWindow;
    uint16_t autoActivate;
    uint16_t updateOptions;
    uint32_t reserved1;
    uint32_t storageExpected;
    uint32_t storageAnnounced;
    Tenant* tenant;
    IStorage* objectStorage;
    OLEEVENTENTRY eventEntry;
    TempStorageUser* tempUser;
    wchar_t storageName[32];
    uint32_t loadStatus;
    uint32_t modeWord;
    uint32_t reserved2;
};

HINSTANCE ModuleInstance();
OleControlData* ControlData(HCTL control);

// Model and control procedure.
extern const MODEL g_oleModel;
enum : UINT { kFixedPropertyCount = 27 };
LRESULT CALLBACK OleControlProc(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Property access (get: 0 handled, -1 default, else an error; set: 0 or -1).
LRESULT GetOleProperty(HCTL control, UINT position, LPARAM* value);
LRESULT SetOleProperty(HCTL control, UINT position, LPARAM value);
LRESULT AfterSetOleProperty(HCTL control, UINT position);

// Control-level operations on the tenant.
int CreateTenant(HCTL control);
int InsertObjectThroughDialog(HCTL control);
// A new object of the class, as the palette tool "KvOLECT:" + CLSID asks for it.
int InsertObjectOfClass(HCTL control, REFCLSID clsid);
// The OLE class armed with the container class on the control's form; false for none.
bool ArmedOleClass(HCTL control, CLSID* out);
int InsertObjectFromData(HCTL control, IDataObject* data, int link);
int LoadTenantObject(HCTL control);
int ReloadOleControl(HCTL control);
int ReleaseTenant(HCTL control);
int ReleaseObjectStorage(HCTL control);

// The method exports (also messages 0x1031 and 0x1032).
extern "C" int WINAPI CtlReloadOCX(HCTL control);
extern "C" int WINAPI CtlQueryLoadStatus(HCTL control);

// The host message that tells a failed load, and its texts.
enum : UINT { kHostLoadFailed = 92 };

// Variant type names of the type-information descriptions.
const char* VarTypeName(UINT vt);

// A modal message box owned by nobody (the module's notices).
void Notice(const char* text, const char* caption, UINT flags);
