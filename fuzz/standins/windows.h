// The few Windows declarations the natively built readers see through the headers they
// share with the engine: types and one thread call. None of the code under test calls
// into the platform; these only let its headers compile with the host's clang.
#pragma once
#include <cstdint>

typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int32_t HRESULT;
typedef int BOOL;
typedef wchar_t WCHAR;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t INT_PTR;
typedef INT_PTR (*DLGPROC)(HWND, unsigned, WPARAM, LPARAM);
typedef const void* LPCDLGTEMPLATEA;
struct CRITICAL_SECTION { void* opaque; };

inline DWORD GetCurrentThreadId() { return 1; }
