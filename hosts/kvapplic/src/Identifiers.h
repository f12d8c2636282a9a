// The identifiers of the server's type library, its class and its interfaces, and the
// C++ form of the dual interface `KV`.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace kvapplic {
inline constexpr GUID LIBID_KVInProc = {0xF6326113, 0x1448, 0x4050, {0xBC, 0x2D, 0x97, 0x0D, 0x54, 0xFF, 0x01, 0xA1}};
inline constexpr GUID IID__IKV = {0xF6326114, 0x1448, 0x4050, {0xBC, 0x2D, 0x97, 0x0D, 0x54, 0xFF, 0x01, 0xA1}};
inline constexpr GUID IID_KV = {0xF6326115, 0x1448, 0x4050, {0xBC, 0x2D, 0x97, 0x0D, 0x54, 0xFF, 0x01, 0xA1}};
inline constexpr GUID CLSID_KV = {0xF6326116, 0x1448, 0x4050, {0xBC, 0x2D, 0x97, 0x0D, 0x54, 0xFF, 0x01, 0xA1}};

// The members behind IDispatch, in the type library's order. Each answers its object as
// the function result (one reference for the caller) or null; a failure is recorded for
// Invoke to raise.
struct KV : public IDispatch {
    virtual IDispatch* STDMETHODCALLTYPE get_Components() = 0;
    virtual IDispatch* STDMETHODCALLTYPE LoadProject(BSTR projectName) = 0;
    virtual IDispatch* STDMETHODCALLTYPE LoadComponent(BSTR componentName) = 0;
    virtual IDispatch* STDMETHODCALLTYPE CreateConnectObject(BSTR componentName) = 0;
    virtual IDispatch* STDMETHODCALLTYPE CreateRefConnectObject(BSTR componentName) = 0;
    virtual IDispatch* STDMETHODCALLTYPE CreateParameterObject(BSTR componentName, BSTR methodName,
                                                               BSTR parameterName) = 0;
};
}
