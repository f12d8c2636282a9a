// The platform routines of EngineWindows.h made real on the host, as far as the engine's
// compile and run paths need them: the thread block and its slots, virtual memory below
// 4 GB, time, text conversion (one byte per character: the host's code page is Latin-1
// here), and modules, profile settings and resources that find nothing.
#include <windows.h>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cfenv>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The first 64 slots lie in the thread block, where the engine reads them inline; the
// rest beside it, as the platform's expansion slots do.
constexpr DWORD kInlineSlots = 64;
// The first 64 slots sit in the block and the other 1024 in the expansion array.
constexpr DWORD kSlots = 1088;
constexpr unsigned long kThreadIdOffset = 0x48;
constexpr unsigned long kSlotsOffset = 0x1480;

// The words array reaches exactly to the end of the inline slots: 0x1480 + 64 * 8 is 5760 bytes,
// or 720 words. The thread id lies in words[9] and slot 0 in words[656], so moving either offset
// moves what __readgsqword hands the engine.
struct ThreadBlock {
    uint64_t words[(kSlotsOffset + kInlineSlots * 8) / 8] = {};
    void* expansion[kSlots - kInlineSlots] = {};
    ThreadBlock() { words[kThreadIdOffset / 8] = GetCurrentThreadId(); }
};
thread_local ThreadBlock block;
// Kept per thread and written only through SetLastError. Of the routines here only SetLocalTime
// calls that, so a failed VirtualAlloc or TlsSetValue leaves the earlier value standing.
thread_local DWORD lastError = 0;

std::mutex slotLock;
// Guarded by slotLock and shared by the Tls and Fls routines, so a number is never held by both
// kinds at once.
bool slotTaken[kSlots];

DWORD TakeSlot() {
    std::lock_guard<std::mutex> hold(slotLock);
    for (DWORD slot = 0; slot < kSlots; ++slot)
        if (!slotTaken[slot]) {
            slotTaken[slot] = true;
            return slot;
        }
    return TLS_OUT_OF_INDEXES;
}

BOOL FreeSlot(DWORD slot) {
    std::lock_guard<std::mutex> hold(slotLock);
    // The range test comes first so that a wild number never indexes the table. Freeing a slot
    // twice answers FALSE the second time.
    if (slot >= kSlots || !slotTaken[slot]) return FALSE;
    slotTaken[slot] = false;
    return TRUE;
}

// Gives the address in the calling thread's own storage: slot 63 is the last inline one, slot 64
// is expansion[0]. It checks the range only, not whether the slot is taken.
void** SlotAt(DWORD slot) {
    if (slot >= kSlots) return nullptr;
    if (slot < kInlineSlots) return reinterpret_cast<void**>(&block.words[kSlotsOffset / 8 + slot]);
    return &block.expansion[slot - kInlineSlots];
}

// Fiber slots: thread slots whose callback runs on a value left when the thread ends.
PFLS_CALLBACK_FUNCTION flsCallbacks[kSlots];
struct FlsEnd {
    ~FlsEnd() {
        for (DWORD slot = 0; slot < kSlots; ++slot)
            if (PFLS_CALLBACK_FUNCTION callback = flsCallbacks[slot])
                if (void** value = SlotAt(slot); value && *value) callback(*value);
    }
};
thread_local FlsEnd flsEnd;

// Reservations, so a release frees the whole range as the platform does.
std::mutex reservationLock;
// Keyed by the start address mmap returned, with the size asked for. VirtualFree finds a range
// only by that exact start.
std::map<uintptr_t, size_t> reservations;

// Any protection other than the two named here, PAGE_NOACCESS included, becomes no access at all.
int ProtectionOf(DWORD protect) {
    return protect == PAGE_READWRITE ? PROT_READ | PROT_WRITE : protect == PAGE_READONLY ? PROT_READ : PROT_NONE;
}

// The host counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become 2000 and
// 1. Both sides count weekdays from Sunday as 0.
void ToSystemTime(const std::tm& parts, long milliseconds, SYSTEMTIME* out) {
    out->wYear = WORD(parts.tm_year + 1900);
    out->wMonth = WORD(parts.tm_mon + 1);
    out->wDayOfWeek = WORD(parts.tm_wday);
    out->wDay = WORD(parts.tm_mday);
    out->wHour = WORD(parts.tm_hour);
    out->wMinute = WORD(parts.tm_min);
    out->wSecond = WORD(parts.tm_sec);
    out->wMilliseconds = WORD(milliseconds);
}

void Now(bool local, SYSTEMTIME* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local) localtime_r(&now.tv_sec, &parts);
    else gmtime_r(&now.tv_sec, &parts);
    ToSystemTime(parts, now.tv_nsec / 1000000, out);
}

}  // namespace

uint64_t __readgsqword(unsigned long offset) {
    // The whole 8-byte word must lie inside the block, otherwise the answer is 0. Offset 0x1488
    // reads words[657], which is the same storage SlotAt(1) points to.
    return offset + 8 <= sizeof block.words ? block.words[offset / 8] : 0;
}

DWORD TlsAlloc() { return TakeSlot(); }
BOOL TlsFree(DWORD slot) { return FreeSlot(slot); }
LPVOID TlsGetValue(DWORD slot) {
    void** value = SlotAt(slot);
    return value ? *value : nullptr;
}
BOOL TlsSetValue(DWORD slot, LPVOID value) {
    void** at = SlotAt(slot);
    if (!at) return FALSE;
    *at = value;
    return TRUE;
}

DWORD FlsAlloc(PFLS_CALLBACK_FUNCTION callback) {
    DWORD slot = TakeSlot();
    // TakeSlot reports a full table with TLS_OUT_OF_INDEXES, which has the same value as the
    // constant tested here. Without the test that value would index far outside flsCallbacks.
    if (slot != FLS_OUT_OF_INDEXES) flsCallbacks[slot] = callback;
    (void)&flsEnd;
    return slot;
}
BOOL FlsFree(DWORD slot) {
    // The callback goes before the slot is given back. In the other order, another thread could
    // take the slot and register its own callback, only to have it wiped here.
    if (slot < kSlots) flsCallbacks[slot] = nullptr;
    return FreeSlot(slot);
}
LPVOID FlsGetValue(DWORD slot) {
    (void)&flsEnd;   // the thread's end hook exists once the thread uses a slot
    return TlsGetValue(slot);
}
BOOL FlsSetValue(DWORD slot, LPVOID value) {
    (void)&flsEnd;
    return TlsSetValue(slot, value);
}

// A reservation is placed exactly where asked (or, unasked, below 2 GB); a commit makes
// its pages readable and writable, a decommit gives them back zeroed.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    if (size == 0) return nullptr;
    if (type & MEM_RESERVE) {
        // MAP_FIXED_NOREPLACE makes a request for an occupied address fail, where plain MAP_FIXED
        // would silently replace the mapping already there. MAP_NORESERVE lets large ranges be
        // reserved without setting swap aside for them.
        int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | (address ? MAP_FIXED_NOREPLACE : MAP_32BIT);
        // A bare reservation has no access, so touching it faults until a later commit opens the
        // pages.
        int access = (type & MEM_COMMIT) ? ProtectionOf(protect) : PROT_NONE;
        void* p = mmap(address, size, access, flags, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        std::lock_guard<std::mutex> hold(reservationLock);
        reservations[reinterpret_cast<uintptr_t>(p)] = size;
        return p;
    }
    // Committing inside an earlier reservation only changes the protection, as the pages are
    // already mapped. mprotect wants a page-aligned address, and a refusal comes back as null.
    if ((type & MEM_COMMIT) && address) return mprotect(address, size, ProtectionOf(protect)) == 0 ? address : nullptr;
    return nullptr;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    if (type & MEM_RELEASE) {
        std::lock_guard<std::mutex> hold(reservationLock);
        auto found = reservations.find(reinterpret_cast<uintptr_t>(address));
        // A release takes size 0 and the start of a reservation. A size, an inner address or a
        // second release is refused and unmaps nothing.
        if (size != 0 || found == reservations.end()) return FALSE;
        munmap(address, found->second);
        reservations.erase(found);
        return TRUE;
    }
    // The range stays mapped and recorded in reservations, so it can be committed again and still
    // needs its release.
    if (type & MEM_DECOMMIT)
        return madvise(address, size, MADV_DONTNEED) == 0 && mprotect(address, size, PROT_NONE) == 0;
    return FALSE;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD protect, DWORD* previous) {
    if (previous) *previous = PAGE_READWRITE;
    return mprotect(address, size, ProtectionOf(protect)) == 0;
}

// Readable when the host can copy it: a write to a pipe fails with EFAULT otherwise.
BOOL IsBadReadPtr(const void* address, UINT_PTR size) {
    if (size == 0) return FALSE;
    if (!address) return TRUE;
    int ends[2];
    // Without a pipe nothing can be probed, and the memory is reported as unreadable.
    if (pipe(ends) != 0) return TRUE;
    const char* at = static_cast<const char*>(address);
    bool bad = false;
    // Each part is drained before the next is written, so the pipe never fills and the write
    // cannot block. A size of 5000 is probed as 4096 and then 904 bytes.
    for (UINT_PTR done = 0; done < size && !bad; done += 4096) {
        size_t part = size - done < 4096 ? size - done : 4096;
        bad = write(ends[1], at + done, part) < 0 && errno == EFAULT;
        char drain[4096];
        (void)!read(ends[0], drain, sizeof drain);
    }
    close(ends[0]);
    close(ends[1]);
    return bad;
}

// A null text compares as an empty one here and in lstrcmpA.
int lstrcmpiA(LPCSTR a, LPCSTR b) { return strcasecmp(a ? a : "", b ? b : ""); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return strcmp(a ? a : "", b ? b : ""); }

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }
UINT SetErrorMode(UINT) { return 0; }
void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
// The monotonic clock is used so that setting the wall clock cannot make ticks jump or run
// backwards.
ULONGLONG GetTickCount64() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ULONGLONG(now.tv_sec) * 1000 + ULONGLONG(now.tv_nsec / 1000000);
}
// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
void GetLocalTime(SYSTEMTIME* time) { Now(true, time); }
void GetSystemTime(SYSTEMTIME* time) { Now(false, time); }

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, WCHAR* out, int capacity) {
    if (!text) return 0;
    // A negative length counts the terminating zero too: "abc" gives 4 with -1, but 3 with a
    // length of 3, and then no zero is written.
    int count = length < 0 ? int(strlen(text)) + 1 : length;
    // A capacity of 0 asks for the size needed, and out is not touched. A capacity that is too
    // small returns 0 and writes nothing.
    if (capacity == 0) return count;
    if (capacity < count) return 0;
    // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
    // becomes 0x00E9.
    for (int i = 0; i < count; ++i) out[i] = WCHAR(static_cast<unsigned char>(text[i]));
    return count;
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* text, int length, LPSTR out, int capacity, LPCSTR, BOOL* used) {
    if (!text) return 0;
    int count = length;
    if (count < 0)
        for (count = 0; text[count]; ++count) {}
    if (length < 0) ++count;
    if (used) *used = FALSE;
    if (capacity == 0) return count;
    if (capacity < count) return 0;
    for (int i = 0; i < count; ++i) {
        // Only the first 256 characters have a byte. Others, such as 0x20AC, become '?' and set
        // *used, which a size query leaves FALSE because it returns before this loop.
        bool fits = unsigned(text[i]) < 256;
        if (!fits && used) *used = TRUE;
        out[i] = fits ? char(text[i]) : '?';
    }
    return count;
}

HMODULE GetModuleHandleA(LPCSTR) { return nullptr; }
HMODULE LoadLibraryA(LPCSTR) { return nullptr; }
BOOL FreeLibrary(HMODULE) { return FALSE; }
FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
int GetProfileIntA(LPCSTR, LPCSTR, int fallback) { return fallback; }
DWORD GetProfileStringA(LPCSTR, LPCSTR, LPCSTR fallback, LPSTR out, DWORD capacity) {
    if (!out || capacity == 0) return 0;
    // Leaves room for the zero: "ABCDEF" with a capacity of 4 is cut to "ABC" and returns 3.
    size_t length = fallback ? strnlen(fallback, capacity - 1) : 0;
    if (length) memcpy(out, fallback, length);
    out[length] = 0;
    return DWORD(length);
}
int LoadStringA(HINSTANCE, UINT, LPSTR out, int capacity) {
    if (out && capacity > 0) out[0] = 0;
    return 0;
}

LPSTR lstrcpynA(LPSTR out, LPCSTR text, int capacity) {
    if (!out || capacity <= 0) return out;
    int i = 0;
    for (; text && i < capacity - 1 && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
    return out;
}

// The control word the engine saves and restores around a compile, and the status
// flags of the host's floating-point unit in the platform's bits.
namespace {
thread_local unsigned int controlWord = _MCW_EM;   // every exception masked, as a thread starts
// The host's flag constants need not match the platform's bits, so each is translated by itself.
// An overflow that is also inexact gives 0x04 | 0x01, or 0x05.
unsigned int StatusBits() {
    int raised = fetestexcept(FE_ALL_EXCEPT);
    return (raised & FE_INEXACT ? 0x01u : 0) | (raised & FE_UNDERFLOW ? 0x02u : 0) | (raised & FE_OVERFLOW ? 0x04u : 0) |
           (raised & FE_DIVBYZERO ? 0x08u : 0) | (raised & FE_INVALID ? 0x10u : 0);
}
// 0xF7 and 0xD7 are the division and multiplication signs, which sit among the letters. 0xDF and
// 0xFF are left out because their capitals are not in Latin-1.
bool IsLatin1Lower(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
bool IsLatin1Upper(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
char Upper(char c) { return IsLatin1Lower(static_cast<unsigned char>(c)) ? char(c - 0x20) : c; }
char Lower(char c) { return IsLatin1Upper(static_cast<unsigned char>(c)) ? char(c + 0x20) : c; }
}  // namespace

unsigned int _controlfp(unsigned int value, unsigned int mask) {
    // Only bits under the mask change, so a mask of 0 just reads the word. The host's
    // floating-point unit is not touched.
    controlWord = (controlWord & ~mask) | (value & mask);
    return controlWord;
}
unsigned int _statusfp() { return StatusBits(); }
unsigned int _clearfp() {
    // Read before clearing, so the caller learns which flags were dropped.
    unsigned int status = StatusBits();
    feclearexcept(FE_ALL_EXCEPT);
    return status;
}

LPSTR CharUpperA(LPSTR text) {
    // A value below 0x10000 is a single character and not an address: 0x61 returns 0x41. The
    // uint8_t cast keeps a result such as 0xC9 from being sign-extended into a large pointer
    // value.
    if (reinterpret_cast<uintptr_t>(text) < 0x10000) return reinterpret_cast<LPSTR>(uintptr_t(uint8_t(Upper(char(uintptr_t(text))))));
    for (char* c = text; *c; ++c) *c = Upper(*c);
    return text;
}
LPSTR CharLowerA(LPSTR text) {
    if (reinterpret_cast<uintptr_t>(text) < 0x10000) return reinterpret_cast<LPSTR>(uintptr_t(uint8_t(Lower(char(uintptr_t(text))))));
    for (char* c = text; *c; ++c) *c = Lower(*c);
    return text;
}
DWORD CharUpperBuffA(LPSTR text, DWORD length) {
    // Goes by length alone, so a zero byte inside the text does not stop it.
    for (DWORD i = 0; i < length; ++i) text[i] = Upper(text[i]);
    return length;
}
DWORD CharLowerBuffA(LPSTR text, DWORD length) {
    for (DWORD i = 0; i < length; ++i) text[i] = Lower(text[i]);
    return length;
}
BOOL IsCharUpperA(CHAR c) { return IsLatin1Upper(static_cast<unsigned char>(c)); }
BOOL IsCharLowerA(CHAR c) { return IsLatin1Lower(static_cast<unsigned char>(c)); }
// 0xDF and 0xFF are letters that neither case test accepts.
BOOL IsCharAlphaA(CHAR c) { return IsCharUpperA(c) || IsCharLowerA(c) || static_cast<unsigned char>(c) == 0xDF || static_cast<unsigned char>(c) == 0xFF; }
BOOL IsCharAlphaNumericA(CHAR c) { return IsCharAlphaA(c) || (c >= '0' && c <= '9'); }

// The host's clock is not the fuzz run's to set: the answer of a caller without the right.
BOOL SetLocalTime(const SYSTEMTIME*) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}

int CompareStringA(DWORD, DWORD flags, LPCSTR first, int firstLength, LPCSTR second, int secondLength) {
    if (!first || !second) return 0;
    size_t a = firstLength < 0 ? std::strlen(first) : size_t(firstLength);
    size_t b = secondLength < 0 ? std::strlen(second) : size_t(secondLength);
    for (size_t i = 0; i < a && i < b; ++i) {
        // Bytes are compared unsigned, so accented letters sort after 'z'. Case is ignored by
        // raising both sides to capitals.
        unsigned char x = static_cast<unsigned char>(flags & NORM_IGNORECASE ? Upper(first[i]) : first[i]);
        unsigned char y = static_cast<unsigned char>(flags & NORM_IGNORECASE ? Upper(second[i]) : second[i]);
        if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    // When one text begins the other, the shorter is less: "abc" against "ABCD" under
    // NORM_IGNORECASE gives CSTR_LESS_THAN.
    return a == b ? CSTR_EQUAL : a < b ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

int LCMapStringW(DWORD, DWORD flags, const WCHAR* text, int length, WCHAR* out, int capacity) {
    // A negative length is refused, and a capacity of 0 is no size query here: it fails unless
    // length is 0 too.
    if (!text || length < 0 || capacity < length) return 0;
    for (int i = 0; i < length; ++i) {
        WCHAR c = text[i];
        // Characters beyond Latin-1 are copied unchanged. If both case flags are given, upper case
        // wins.
        bool latin = unsigned(c) < 256;
        char mapped = latin ? ((flags & LCMAP_UPPERCASE) ? Upper(char(c)) : (flags & LCMAP_LOWERCASE) ? Lower(char(c)) : char(c)) : 0;
        out[i] = latin ? WCHAR(static_cast<unsigned char>(mapped)) : c;
    }
    return length;
}

HRSRC FindResourceW(HMODULE, const WCHAR*, const WCHAR*) { return nullptr; }
DWORD SizeofResource(HMODULE, HRSRC) { return 0; }
HGLOBAL LoadResource(HMODULE, HRSRC) { return nullptr; }
LPVOID LockResource(HGLOBAL) { return nullptr; }

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // The caller must fill in the size first. Fields other than the major version and platform
    // keep what the caller had in them.
    if (!info || info->dwOSVersionInfoSize != sizeof *info) return FALSE;
    info->dwMajorVersion = 10;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}
