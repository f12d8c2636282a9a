// String descriptors: the value of a Basic String variable, text on an instance heap.
#include <windows.h>
#include <cstring>
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "ErrorText.h"

namespace {

// Null until SetDialogRecordFree is called; until then ZelFreeDescr only empties such a
// descriptor.
DialogRecordFree g_dialogRecordFree = nullptr;

const ZEL_STRING_DESCR kEmptyDescr = {0, 0, 0};
constexpr uint32_t kJoinRoomFrom = 256;

char* TextOf(const ZEL_STRING_DESCR* d) { return static_cast<char*>(engine::PointerAt(d->text)); }

// The empty descriptor stands for a zero length, a length over the limit and failed memory alike,
// so callers compare the returned length with the one they asked for. With a null text the block
// is allocated and only its terminator is written here.
ZEL_STRING_DESCR CopyToHeap(ZEL_HEAP heap, const char* text, uint16_t length) {
    if (length == 0 || length > kDescrMaxLength) return kEmptyDescr;
    char* copy = static_cast<char*>(engine::AllocToWrite(heap, length + 1u, text ? length + 1u : 0));
    if (!copy) return kEmptyDescr;
    if (text) memcpy(copy, text, length);
    copy[length] = 0;
    return {0, length, engine::AddressOf(copy)};
}

// Resizes an owned text to `length` and copies the new text in; false when memory fails.
bool ReplaceOwnedText(ZEL_STRING_DESCR* d, const char* text, uint16_t length) {
    // The descriptor changes only after the resize has succeeded, so on failure it still holds its
    // old length and text address.
    char* resized = static_cast<char*>(ZelReallocMem(TextOf(d), length + 1u));
    if (!resized) return false;
    if (text) memmove(resized, text, length);
    resized[length] = 0;
    d->kind = 0;
    d->length = length;
    d->text = engine::AddressOf(resized);
    return true;
}

bool UsesOleGlobal(const ZEL_STRING_DESCR* d) { return d && d->kind == ZEL_DESCR_OLE_GLOBAL; }

void StoreOleGlobalError(zelErrorSink* sink) {
    if (sink) sink->RaiseError(kErrConcurrentOleString, 0);
}

// Only reports: both callers go on and compare the texts after it.
void CheckCompared(zelErrorSink* sink, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b) {
    if (UsesOleGlobal(a) || UsesOleGlobal(b)) StoreOleGlobalError(sink);
}

}  // namespace

bool DescrIsBorrowed(uint16_t kind) { return (kind & (ZEL_DESCR_BORROWED_A | ZEL_DESCR_BORROWED_B)) != 0; }

void SetDialogRecordFree(DialogRecordFree routine) { g_dialogRecordFree = routine; }

ZEL_STRING_DESCR MakeStringDescr(zelHeapHolder* holder, const char* text, uint16_t length) {
    return holder ? CopyToHeap(holder->GetHeap(), text, length) : kEmptyDescr;
}

void AssignStringDescr(zelHeapHolder* holder, zelErrorSink* sink, ZEL_STRING_DESCR* d, const char* text, uint16_t length) {
    if (d->kind == ZEL_DESCR_OLE_GLOBAL) {
        RaiseBasicError(sink, kErrConcurrentOleString, 0);
        return;
    }
    if (length == 0) {
        ZelFreeDescr(d);
        return;
    }
    // Only text of kind 0 is resized; another kind gets a fresh copy below, and its old block is
    // not touched.
    if (d->text && d->kind == 0) {
        if (!ReplaceOwnedText(d, text, length)) RaiseBasicError(sink, kErrOutOfMemory, 0);
        return;
    }
    if (length > kDescrMaxLength) {
        RaiseBasicError(sink, kErrOutOfStringSpace, 0);
        return;
    }
    ZEL_STRING_DESCR fresh = MakeStringDescr(holder, text, length);
    // The variable keeps its old value when the new one has no room.
    if (fresh.length != length) {
        RaiseBasicError(sink, kErrOutOfMemory, 0);
        return;
    }
    *d = fresh;
}

void ConcatStringDescr(ZEL_STRING_DESCR* destination, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b,
                       zelHeapHolder* holder, zelErrorSink* sink) {
    if (UsesOleGlobal(a) || UsesOleGlobal(b)) {
        RaiseBasicError(sink, kErrConcurrentOleString, 0);
        return;
    }
    // Two 16-bit lengths can add up to more than 65535, so the sum stays in 32 bits until it has
    // been checked.
    uint32_t total = uint32_t(a->length) + b->length;
    if (total > kDescrMaxLength) {
        RaiseBasicError(sink, kErrOutOfStringSpace, 0);
        return;
    }
    ZEL_STRING_DESCR joined = kEmptyDescr;
    if (total) {
        // A long text is mostly joined again (`s = s & a & b`): it gets an eighth more room,
        // so the joins after it append in place instead of copying it once more.
        uint32_t room = total >= kJoinRoomFrom ? total / 8 : 0;
        // The extra room counts against the limit too. Where the limit allows it, a total of 800
        // gets 800 / 8 = 100 spare bytes, and the block takes 901 with the terminator.
        if (total + room > kDescrMaxLength) room = kDescrMaxLength - total;
        char* text = holder ? static_cast<char*>(engine::AllocToWrite(holder->GetHeap(), total + 1 + room, total)) : nullptr;
        if (!text) {
            RaiseBasicError(sink, kErrOutOfMemory, 0);
            return;
        }
        if (a->length) memcpy(text, TextOf(a), a->length);
        if (b->length) memcpy(text + a->length, TextOf(b), b->length);
        text[total] = 0;
        joined = {0, static_cast<uint16_t>(total), engine::AddressOf(text)};
    }
    // Freed only after both operands have been copied, because the destination may be one of them,
    // as in `s = s & a`.
    ZelFreeDescr(destination);
    *destination = joined;
}

// Returns true when the text was appended or there was nothing to append to a descriptor of kind
// 0. False leaves the descriptor as it was, and the caller has to join the texts another way.
bool AppendToStringDescr(zelHeapHolder* holder, ZEL_STRING_DESCR* d, const char* text, uint16_t length) {
    if (d->kind != 0 || length == 0) return d->kind == 0;
    uint32_t total = uint32_t(d->length) + length;
    if (total > kDescrMaxLength) return false;
    char* own = d->text ? TextOf(d) : nullptr;
    // Spare room is not recorded in the descriptor; the size of the heap block tells it.
    uint32_t capacity = own ? ZelMemSize(own) : 0;
    // Growing could move the block and leave `text` pointing into freed memory.
    if (own && text >= own && text < own + capacity) return false;   // its own text: the caller copies
    if (total + 1 > capacity) {
        // Half as much again as is needed: appending n characters one at a time copies
        // the text a constant number of times per character instead of n times.
        uint32_t grown = total + 1 + total / 2;
        // A total of 100 asks for 100 + 1 + 50 = 151 bytes, so later appends up to 150 characters
        // need no new block; a total of 1 asks for 2 and is raised to 16.
        if (grown < 16) grown = 16;
        // Still large enough after the cut: the total is at most kDescrMaxLength, plus one byte
        // for the terminator.
        if (grown > kDescrMaxLength + 1u) grown = kDescrMaxLength + 1u;
        char* block = static_cast<char*>(own ? ZelReallocMem(own, grown) : (holder ? ZelAllocMem(holder->GetHeap(), grown) : nullptr));
        if (!block) return false;
        own = block;
        d->text = engine::AddressOf(block);
    }
    memcpy(own + d->length, text, length);
    own[total] = 0;
    d->length = static_cast<uint16_t>(total);
    return true;
}

int16_t CompareDescrText(zelErrorSink* sink, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b) {
    CheckCompared(sink, a, b);
    return CompareCountedText(TextOf(a), a->length, TextOf(b), b->length, lstrcmpiA);
}

int16_t CompareDescrBinary(zelErrorSink* sink, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b) {
    CheckCompared(sink, a, b);
    return CompareCountedBytes(TextOf(a), a->length, TextOf(b), b->length);
}

// Bytes decide first, then length: "ab" against "abc" matches over 2 bytes and gives -1 as the
// shorter. A null text sorts before a non-null one, unless both lengths are 0, which counts as
// equal.
int16_t CompareCountedBytes(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB) {
    if (lengthA == 0 && lengthB == 0) return 0;
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    uint32_t shorter = lengthA < lengthB ? lengthA : lengthB;
    int order = shorter ? memcmp(a, b, shorter) : 0;
    if (order != 0) return order < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : lengthA < lengthB ? -1 : 1;
}

// `compare` stops at a zero byte, so texts with zeros inside are compared piece by piece. "a\0b"
// against "a\0c" finds "a" equal, skips 2 bytes and decides on "b" against "c", giving -1. Both
// texts must be zero-terminated behind their counted length.
int16_t CompareCountedText(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB, TextCompare compare) {
    if (lengthA == 0 && lengthB == 0) return 0;
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    uint32_t consumed = 0, shorter = lengthA < lengthB ? lengthA : lengthB;
    for (;;) {
        int order = compare(a, b);
        if (order != 0) return order < 0 ? -1 : 1;
        uint32_t piece = static_cast<uint32_t>(strlen(a));
        if (piece == lengthA && piece == lengthB) return 0;
        consumed += piece + 1;
        // The shorter text is used up, so the length difference is the result and may be other
        // than -1, 0 or 1: lengths 2 and 5 give -3.
        if (shorter <= consumed) return static_cast<int16_t>(lengthA - lengthB);
        a += piece + 1;
        b += piece + 1;
    }
}

extern "C" {

ZEL_STRING_DESCR ZelCreateStringDescr(void* thread, const char* text, uint16_t length) {
    zelThreadCore* t = engine::ThreadFromHandle(thread);
    return t ? CopyToHeap(t->GetHeap(), text, length) : kEmptyDescr;
}

// A text over the limit gives the empty descriptor; it is not cut.
ZEL_STRING_DESCR ZelCreateSzDescr(void* thread, const char* text) {
    if (!text) return kEmptyDescr;
    size_t length = strlen(text);
    return length > kDescrMaxLength ? kEmptyDescr : ZelCreateStringDescr(thread, text, static_cast<uint16_t>(length));
}

ZEL_STATUS ZelSetStringDescr(void* thread, ZEL_STRING_DESCR* d, const char* text, uint16_t length) {
    if (!d) return -1021;
    if (d->kind == ZEL_DESCR_OLE_GLOBAL) return kErrConcurrentOleString;
    if (length == 0) return ZelFreeDescr(d);
    if (length > kDescrMaxLength) return kErrOutOfStringSpace;
    if (d->text && d->kind == 0) return ReplaceOwnedText(d, text, length) ? 0 : kErrOutOfMemory;
    // Text this descriptor does not own is dropped, never resized or freed.
    ZEL_STRING_DESCR fresh = ZelCreateStringDescr(thread, text, length);
    // The empty descriptor came back: no thread for the handle, or no memory. `*d` is still
    // unchanged.
    if (fresh.length != length) return kErrOutOfMemory;
    *d = fresh;
    return 0;
}

ZEL_STATUS ZelFreeDescr(ZEL_STRING_DESCR* d) {
    if (!d) return 0;
    if (d->kind == ZEL_DESCR_OLE_GLOBAL) {
        // Another Basic thread's OLE call still uses this text: report, change nothing.
        zelThreadCore* current = engine::CurrentThread();
        // The error goes only to a thread core that belongs to the calling OS thread.
        if (current && current->osThreadId == GetCurrentThreadId()) current->RaiseError(kErrConcurrentOleString, 0);
        return 0;
    }
    if (d->kind == ZEL_DESCR_DIALOG_RECORD) {
        if (g_dialogRecordFree) g_dialogRecordFree(d);
    } else if (!DescrIsBorrowed(d->kind)) {
        ZelFreeMem(TextOf(d));
    }
    *d = kEmptyDescr;
    return 0;
}

}  // extern "C"
