// The test control's type information, built once per process.
#pragma once
#include <windows.h>
#include <oaidl.h>

enum : MEMBERID { kCaptionId = 1, kCountId = 2, kEnabledId = 3, kSecretId = 4, kWhenId = 5, kLockedId = 6, kStyleId = 7, kFontId = 8, kPictureId = 9,
                  kClickedId = 1 };

// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0012}
inline const IID kEventInterface = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x12}};
inline const CLSID kControlClassId = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x02}};

// How the control's type library declares its font (and picture) properties: through an
// alias of its own named IFontDisp, or through the standard OLE library's own "Font" and
// "Picture" dispinterfaces (the library then has a Picture property as well).
enum class ControlTypeKind { OwnFontAlias, StandardTypes };

struct ControlTypes {
    ITypeInfo* coclass;
    ITypeInfo* dispatch;
    ITypeInfo* events;
};
const ControlTypes& TestControlTypes(ControlTypeKind kind = ControlTypeKind::OwnFontAlias);
