// The few Windows declarations the natively built readers see through the headers they
// share with the engine: types, the critical section (a recursive host mutex, so the
// framework's locks still lock), files (the host's own, so a storage can save and read
// back), and the module and picture calls a factory makes, which find nothing (a factory
// works without its resources). WindowsStandins.cpp holds what is not inline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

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
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef void* LPVOID;
typedef void* HDC;
typedef void* HGDIOBJ;
typedef void* HICON;
typedef void* HMETAFILE;
typedef void* HENHMETAFILE;
typedef void* HBITMAP;
struct RECT { LONG left, top, right, bottom; };
struct POINT { LONG x, y; };
struct SIZE { LONG cx, cy; };
union LARGE_INTEGER { LONGLONG QuadPart; };
union ULARGE_INTEGER { ULONGLONG QuadPart; };
struct CRITICAL_SECTION { void* opaque; };

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1u
#define FILE_SHARE_WRITE 2u
#define FILE_SHARE_DELETE 4u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_BEGIN 0u
#define MOVEFILE_REPLACE_EXISTING 1u
#define MOVEFILE_COPY_ALLOWED 2u
#define MOVEFILE_WRITE_THROUGH 8u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 2u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 4u
#define OBJ_BITMAP 7u

DWORD GetCurrentThreadId();

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Files: the host's own, so a storage can write a project and read it back. Paths are
// the host's; a handle is the host's file descriptor.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD attributes, HANDLE model);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* moved, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* moved, void* overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
DWORD GetFullPathNameA(LPCSTR path, DWORD capacity, LPSTR buffer, LPSTR* filePart);
DWORD GetTempPathA(DWORD capacity, LPSTR buffer);
unsigned GetTempFileNameA(LPCSTR folder, LPCSTR prefix, unsigned unique, LPSTR out);
// No module, no pictures: a factory works without its resources.
inline BOOL GetModuleHandleExA(DWORD, LPCSTR, HMODULE* module) { *module = nullptr; return 0; }
inline DWORD GetModuleFileNameA(HMODULE, LPSTR, DWORD) { return 0; }
inline DWORD GetObjectType(HGDIOBJ) { return 0; }
inline BOOL DeleteObject(HGDIOBJ) { return 1; }
inline BOOL DestroyIcon(HICON) { return 1; }
#include "EngineWindows.h"
