// The library's table of COM classes: what registration writes, what DllGetClassObject
// hands out factories for, and what every object reads about its own class.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

namespace kvole {

enum ObjectKind : uint32_t { KindPlain = 0, KindAutomation = 1, KindControl = 2, KindPropertyPage = 3, KindEnd = 0xFFFF };

using CreateFunction = IUnknown* (*)(IUnknown* outer);

struct AutomationInfo {
    const GUID* clsid;
    const char* name;
    CreateFunction create;
    uint32_t version;
    const GUID* dispatchIID;
    const char* helpFile;
    ITypeInfo* typeInfo;        // the interface's dispatch description, loaded on first use
    int32_t typeInfoUsers;      // objects holding typeInfo; at 0 it is released
};

struct ControlInfo {
    AutomationInfo automation;
    const GUID* eventsIID;
    uint32_t miscStatus;
    uint16_t toolboxBitmap;
    const char* windowClass;
    uint16_t classRegistered;
    uint16_t pageCount;
    const GUID* const* pages;
    uint16_t customVerbCount;
    const OLEVERB* customVerbs;
};

struct PageInfo {
    const GUID* clsid;
    const char* name;
    CreateFunction create;
    uint16_t templateId;
    uint16_t title;
    uint32_t docString;
    const char* helpFile;
    uint32_t helpContext;
};

struct ObjectTableRow {
    uint32_t kind;
    void* info;
};

// The rows, ended by a row of kind KindEnd.
extern ObjectTableRow ObjectTable[];

// The library's type library and the locale type libraries are loaded with.
extern const GUID LibId;
inline constexpr LCID LibraryLocale = 0x0400;

// The clsid, name and create function every kind of row starts with.
struct RowHead {
    const GUID* clsid;
    const char* name;
    CreateFunction create;
};
RowHead HeadOf(const ObjectTableRow& row);
// The automation part of a row of kind 0, 1 or 2; null for pages.
AutomationInfo* AutomationOf(int32_t row);

// Starts the engine and makes an object of the row: the inner unknown for an aggregated
// request (which must ask for IUnknown), else the interface riid.
HRESULT CreateObjectByIndex(IUnknown* outer, int32_t row, void** out, REFIID riid);
// A class factory for the row's objects; one reference for the caller, or null.
IClassFactory* NewTableClassFactory(int32_t row);
// The first row whose CLSID is clsid, or -1.
int32_t FindRow(REFCLSID clsid);

}
