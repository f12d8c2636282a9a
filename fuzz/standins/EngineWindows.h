// What the Basic engine's natively built sources see of the platform beyond windows.h's
// readers' part: more types, case-blind comparison, thread-local slots read as the
// platform's thread block is (a host thread_local block, see EngineStandins.cpp), virtual
// memory (the host's mmap, below 4 GB), time, and the error mode. Routines declared here
// and not made real in EngineStandins.cpp trap when called (fuzz/TrapStubs.cmake).
#pragma once
#include <cstdint>
#include <strings.h>

typedef unsigned int UINT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef char CHAR;
typedef int INT;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;
typedef LONG_PTR LRESULT;
typedef size_t SIZE_T;
typedef DWORD* LPDWORD;
typedef void* HGLOBAL;
typedef void* HRSRC;
typedef void* FARPROC;
typedef int HFILE;
typedef uint64_t DWORD64;
struct FILETIME { DWORD dwLowDateTime, dwHighDateTime; };
struct SYSTEMTIME { WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds; };

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define FLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define SEM_FAILCRITICALERRORS 1u
#define SEM_NOOPENFILEERRORBOX 0x8000u
#define CP_ACP 0u
#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_DECOMMIT 0x4000u
#define MEM_RELEASE 0x8000u
#define PAGE_NOACCESS 1u
#define PAGE_READONLY 2u
#define PAGE_READWRITE 4u
#define OF_READ 0u
#define OF_WRITE 1u
#define OF_READWRITE 2u
#define OF_SHARE_COMPAT 0u
#define OF_SHARE_EXCLUSIVE 0x10u
#define OF_SHARE_DENY_WRITE 0x20u
#define OF_SHARE_DENY_READ 0x30u
#define OF_SHARE_DENY_NONE 0x40u
#define FILE_APPEND_DATA 4u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define HFILE_ERROR (-1)

inline int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
inline int _strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrcmpA(LPCSTR a, LPCSTR b);

// The thread block: the engine reads its thread id (0x48) and its first 64 thread-local
// slots (0x1480) straight from it.
uint64_t __readgsqword(unsigned long offset);
DWORD TlsAlloc();
BOOL TlsFree(DWORD slot);
LPVOID TlsGetValue(DWORD slot);
BOOL TlsSetValue(DWORD slot, LPVOID value);
typedef void (*PFLS_CALLBACK_FUNCTION)(void*);
DWORD FlsAlloc(PFLS_CALLBACK_FUNCTION callback);
BOOL FlsFree(DWORD slot);
LPVOID FlsGetValue(DWORD slot);
BOOL FlsSetValue(DWORD slot, LPVOID value);

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD protect, DWORD* previous);
BOOL IsBadReadPtr(const void* address, UINT_PTR size);

DWORD GetLastError();
void SetLastError(DWORD error);
UINT SetErrorMode(UINT mode);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
BOOL FileTimeToLocalFileTime(const FILETIME* in, FILETIME* out);
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
int MultiByteToWideChar(UINT page, DWORD flags, LPCSTR text, int length, WCHAR* out, int capacity);
int WideCharToMultiByte(UINT page, DWORD flags, const WCHAR* text, int length, LPSTR out, int capacity, LPCSTR fallback, BOOL* used);
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
int GetProfileIntA(LPCSTR section, LPCSTR key, int fallback);
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, DWORD capacity);
int LoadStringA(HINSTANCE module, UINT id, LPSTR out, int capacity);

#define OPEN_ALWAYS 4u
#define ERROR_PRIVILEGE_NOT_HELD 1314u
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define LOWORD(value) (static_cast<WORD>(static_cast<uintptr_t>(value) & 0xFFFF))
#define HIWORD(value) (static_cast<WORD>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF))
#define _MCW_EM 0x0008001Fu
#define _MCW_RC 0x00000300u
#define _MCW_PC 0x00030000u
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
LPSTR lstrcpynA(LPSTR out, LPCSTR text, int capacity);
// The floating-point control word and status, as the platform's C library keeps them.
unsigned int _controlfp(unsigned int value, unsigned int mask);
unsigned int _clearfp();
unsigned int _statusfp();
inline int _controlfp_s(unsigned int* current, unsigned int value, unsigned int mask) {
    unsigned int word = _controlfp(value, mask);
    if (current) *current = word;
    return 0;
}
// Characters of the host's code page (Latin-1 here).
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
BOOL IsCharAlphaA(CHAR c);
BOOL IsCharAlphaNumericA(CHAR c);
BOOL IsCharUpperA(CHAR c);
BOOL IsCharLowerA(CHAR c);
// One byte is one character in the host's code page: no byte leads a pair.
inline BOOL IsDBCSLeadByte(BYTE) { return FALSE; }
#define NORM_IGNORECASE 1u
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
// Compares two texts of the code page (a length of -1: up to the terminating zero),
// letter case ignored under NORM_IGNORECASE.
int CompareStringA(DWORD locale, DWORD flags, LPCSTR first, int firstLength, LPCSTR second, int secondLength);
BOOL SetLocalTime(const SYSTEMTIME* time);
SHORT VkKeyScanA(CHAR c);
#include <ctime>
inline int localtime_s(std::tm* out, const time_t* time) { return localtime_r(time, out) ? 0 : 22; }
inline int gmtime_s(std::tm* out, const time_t* time) { return gmtime_r(time, out) ? 0 : 22; }

#define WINAPI
#define CALLBACK
#define APIENTRY
#define LOCALE_USER_DEFAULT 0x0400u
#define LCMAP_LOWERCASE 0x100u
#define LCMAP_UPPERCASE 0x200u
int LCMapStringW(DWORD locale, DWORD flags, const WCHAR* text, int length, WCHAR* out, int capacity);
// Resources: the native build has none (the texts of the string table read as empty).
#define MAKEINTRESOURCEW(id) (reinterpret_cast<WCHAR*>(static_cast<uintptr_t>(static_cast<WORD>(id))))
HRSRC FindResourceW(HMODULE module, const WCHAR* name, const WCHAR* type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
    CHAR szCSDVersion[128];
};
#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
BOOL GetVersionExA(OSVERSIONINFOA* info);
#define FILE_ATTRIBUTE_READONLY 1u
#define FILE_ATTRIBUTE_HIDDEN 2u
#define FILE_ATTRIBUTE_SYSTEM 4u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow, dwReserved0, dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);
BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* date, WORD* clock);
#define FILE_CURRENT 1u
#define FILE_END 2u
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
UINT GetDriveTypeA(LPCSTR root);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD nameSize, DWORD* serial, DWORD* longest, DWORD* flags,
                           LPSTR system, DWORD systemSize);
