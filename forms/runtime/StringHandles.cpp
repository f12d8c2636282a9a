// TRHSZ and HLSTR: the string handles that controls and hosts exchange with the engine.
// An TRHSZ block records the heap it came from so any holder can free it; HLSTRs are
// counted strings that may hold any bytes, counted for the engine's tally.
#include <cstring>
#include "Engine.h"

// The text runs on past the end of the struct; text[1] is only its first byte.
struct TRHszBlock {
    HANDLE heap;
    char text[1];
};

namespace {

HANDLE g_stringHeap = nullptr;
// Shared answer for empty handles. Callers must not write to it, as the change would show in every
// later empty result.
char g_empty[1] = "";

// The heap is created on first use and can grow, as its maximum size is 0. After a failure the
// variable stays null, so the next call tries again.
HANDLE PrivateStringHeap() {
    if (g_stringHeap) return g_stringHeap;
    g_stringHeap = HeapCreate(0, 16000, 0);
    if (g_stringHeap) DebugOutput(0x4000, "\n_createStringHSZ() created heap 0x%8.8lx\n", g_stringHeap);
    else DebugOutput(0x4000, "\n_createStringHSZ() Heap Creation Failure!\n");
    return g_stringHeap;
}

// Both null and -1 stand for "no string", so this test must come before any access to the header.
bool IsEmptyHandle(HLSTR hlstr) { return !hlstr || hlstr == reinterpret_cast<HLSTR>(INT_PTR(-1)); }

// Header and bytes are separate blocks, which lets TRResizeHlstr move the bytes while the handle
// stays the same. The extra byte is room for the zero that TRDerefZeroTermHlstr writes; none is
// written here.
HLSTR NewHlstr(const void* bytes, UINT length, uint32_t temporary) {
    if (length > 0xFFFE) return nullptr;  // the length word cannot hold it
    auto* header = static_cast<TRHlstrHeader*>(MEMAlloc(0, sizeof(TRHlstrHeader)));
    if (!header) return nullptr;
    header->data = static_cast<char*>(MEMAlloc(0, length + 1));
    if (!header->data) {
        MEMFree(header);
        return nullptr;
    }
    if (bytes && length) memcpy(header->data, bytes, length);
    header->length = uint16_t(length);
    header->temporary = temporary;
    // Counted only once both allocations have succeeded, to match the -1 in TRDestroyHlstr.
    TallyCount(kTallyHlstrs, 1);
    return header;
}

// A length of 0xFFFF means the bytes are an HLSTR: copy it, and consume it when temporary.
HLSTR MakeHlstr(const void* bytes, UINT length, uint32_t temporary) {
    if (length != 0xFFFF) return NewHlstr(bytes, length, temporary);
    auto source = static_cast<HLSTR>(const_cast<void*>(bytes));
    // An empty source has length 0, so the result is a new empty string, not null as in CopyHlstr.
    UINT sourceLength = TRGetHlstrLen(source);
    HLSTR copy = NewHlstr(TRDerefHlstr(source), sourceLength, temporary);
    // The source may go only after its bytes have been copied.
    if (!IsEmptyHandle(source) && source->temporary) TRDestroyHlstr(source);
    return copy;
}

}  // namespace

extern "C" {

TRHSZ TRCreateHsz(HANDLE heap, const char* text) {
    if (!heap) heap = PrivateStringHeap();
    if (!heap) return nullptr;
    size_t length = text ? strlen(text) : 0;
    // The struct already holds one text byte, which covers the terminator: "abc" adds 3 to the
    // struct's size and 4 bytes are copied.
    auto* block = static_cast<TRHszBlock*>(HeapAlloc(heap, 0, sizeof(TRHszBlock) + length));
    if (!block) {
        DebugOutput(0x4000, "\n_createStringHSZ() alloc failure for heap 0x%8.8lx\n 0x%8.8lx", heap, GetLastError());
        return nullptr;
    }
    block->heap = heap;
    memcpy(block->text, text ? text : "", length + 1);
    return block;
}

// The answer is 0 in every case, so a failure shows only in the debug output.
int TRDestroyHsz(TRHSZ hsz) {
    if (!hsz) {
        DebugOutput(0x4000, "_deleteString() Uninitialized String\n");
        return 0;
    }
    if (!hsz->heap) {
        DebugOutput(0x4000, "_deleteString() zero handle\n");
        return 0;
    }
    if (!HeapFree(hsz->heap, 0, hsz)) DebugOutput(0x4000, "_deleteString() error in HeapFree(): handle=%8.8lx\n", hsz);
    return 0;
}

char* TRDerefHsz(TRHSZ hsz) { return hsz ? hsz->text : g_empty; }
// These blocks do not move, so locking is a plain dereference and unlocking has nothing to do.
char* TRLockHsz(TRHSZ hsz) { return TRDerefHsz(hsz); }
void TRUnlockHsz(TRHSZ) {}

HLSTR TRCreateHlstr(const void* bytes, UINT length) { return MakeHlstr(bytes, length, 0); }
HLSTR TRCreateTempHlstr(const void* bytes, UINT length) { return MakeHlstr(bytes, length, 1); }

int TRSetHlstr(HLSTR* address, const void* bytes, UINT length) {
    // The old string is released first, so *address must hold a live handle or an empty one, never
    // an uninitialized value.
    TRDestroyHlstr(*address);
    *address = TRCreateHlstr(bytes, length);
    return 0;
}

void TRDestroyHlstr(HLSTR hlstr) {
    if (IsEmptyHandle(hlstr)) return;
    // The bytes go before the header, which holds the only pointer to them.
    MEMFree(hlstr->data);
    MEMFree(hlstr);
    TallyCount(kTallyHlstrs, -1);
}

char* TRDerefHlstr(HLSTR hlstr) { return IsEmptyHandle(hlstr) ? g_empty : hlstr->data; }

char* TRDerefHlstrLen(HLSTR hlstr, UINT* length) {
    *length = TRGetHlstrLen(hlstr);
    return TRDerefHlstr(hlstr);
}

char* TRDerefZeroTermHlstr(HLSTR hlstr) {
    if (IsEmptyHandle(hlstr)) return g_empty;
    // This write stays inside the block because NewHlstr and TRResizeHlstr both allocate length +
    // 1 bytes. Zeros within the string remain and end it early for a reader of C strings.
    hlstr->data[hlstr->length] = 0;
    return hlstr->data;
}

UINT TRGetHlstrLen(HLSTR hlstr) { return IsEmptyHandle(hlstr) ? 0 : hlstr->length; }

// Reading a temporary string consumes it, so its handle is dead afterwards; a size of 0 returns
// before that. With size 8 and length 3, three bytes and a zero are written and 3 is returned.
// With size 4 and length 5, four bytes are copied, the last is overwritten by the zero, and 4 is
// returned.
UINT TRGetHlstr(HLSTR hlstr, char* buffer, UINT size) {
    if (!size) return 0;
    UINT length = TRGetHlstrLen(hlstr);
    UINT copied = length < size ? length : size;
    memcpy(buffer, TRDerefHlstr(hlstr), copied);
    buffer[copied < size ? copied : size - 1] = 0;
    if (!IsEmptyHandle(hlstr) && hlstr->temporary) TRDestroyHlstr(hlstr);
    return copied;
}

// The handle stays valid but the bytes may move, so pointers from an earlier TRDerefHlstr must be
// fetched again.
int TRResizeHlstr(HLSTR hlstr, UINT length) {
    if (IsEmptyHandle(hlstr) || length > 0xFFFE) return -1;
    char* data = static_cast<char*>(MEMReAlloc(hlstr->data, length + 1));
    if (!data) return -1;
    hlstr->data = data;
    hlstr->length = uint16_t(length);
    return 0;
}

}  // extern "C"

// An own copy of an HLSTR, or null for none.
HLSTR CopyHlstr(HLSTR hlstr) {
    // Unlike MakeHlstr with 0xFFFF, this leaves a temporary source alive.
    if (IsEmptyHandle(hlstr)) return nullptr;
    return NewHlstr(hlstr->data, hlstr->length, 0);
}
