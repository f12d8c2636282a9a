// The dynamic properties of an OLE control: one engine property per readable property
// of the control's dispatch interface, after the class's fixed ones.
#pragma once
#include "Tenant.h"
#include <commdlg.h>

enum DynamicPropertyKind : uint32_t { kPlainValue = 0, kEnumerated = 1, kCustom = 2, kAboutBox = 3, kFont = 4 };

struct DynamicProperty {
    DISPID member;
    DynamicPropertyKind kind;
    CHOOSEFONTA* fontDialog;  // kind 4 only
    LOGFONTA* font;           // kind 4 only
    int32_t* enumValues;      // enumerated: the constant of each listed text
};

// The window procedure of the property window's proxy pop-ups (class KVOLEDUMMY).
LRESULT CALLBACK EditorProxyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The counted and appended properties of a type description (recursively through the
// interfaces it implements).
int CountTypeInfoProperties(ITypeInfo* info);
