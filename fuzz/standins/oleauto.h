// OLE automation as far as the engine's headers that the natively built sources include
// name it: the types only. The sources that use OLE automation are left out natively.
#pragma once
#include <windows.h>
#include <unknwn.h>

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef LONG DISPID;
struct IDispatch;
struct ITypeInfo;
struct ITypeLib;
struct tagVARIANT;
typedef tagVARIANT VARIANT;
extern const IID IID_IDispatch;
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocStringByteLen(LPCSTR text, UINT length);
void SysFreeString(BSTR text);
