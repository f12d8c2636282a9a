/*
 * Converts strings between ANSI text and BSTR for calls across the OLE boundary. The string holder
 * fills in the missing form when it is asked for and then keeps both, so a method that hands out
 * writable storage or sets new content must first release the forms that would go stale. ANSI
 * blocks come from the owner's heap and BSTRs from the system allocator, and each is released by
 * its own routine. The funnel only converts from wide to ANSI, and its results live as long as its
 * current heap.
 */
#include "OleString.h"
#include <cstring>
#include "ResourceText.h"

namespace {
constexpr int kResourceTextMax = 255;
uint32_t AtLeast(uint32_t n, uint32_t minimum) { return n > minimum ? n : minimum; }
}

zelOleString::zelOleString(zelHeapHolder* owner, uint16_t wide, uint32_t minimumSize)
    : wide_(wide), owner_(owner), minimumSize_(minimumSize) {}

// Overwrites ansi_ without freeing it, so callers release the old block first or know that there
// is none. Without an owner there is no heap and the result is null.
char* zelOleString::AllocAnsi(uint32_t n) {
    ansi_ = owner_ ? static_cast<char*>(ZelAllocMem(owner_->GetHeap(), AtLeast(n, minimumSize_))) : nullptr;
    return ansi_;
}

BSTR zelOleString::MakeBstr(const void* text, uint32_t n) {
    if (wide_) {
        const WCHAR* source = static_cast<const WCHAR*>(text);
        // In wide mode a non-null text must be a real BSTR, because its length is read from the
        // BSTR's prefix and not by looking for a NUL. The argument n counts only when text is
        // null.
        uint32_t length = source ? SysStringLen(const_cast<BSTR>(source)) : n;
        BSTR made = SysAllocStringLen(nullptr, AtLeast(length, minimumSize_));
        if (made) {
            memset(made, 0, AtLeast(length, minimumSize_) * sizeof(WCHAR));
            if (source) memcpy(made, source, length * sizeof(WCHAR));
        }
        bstr_ = made;
    } else {
        const char* source = static_cast<const char*>(text);
        // In narrow mode the BSTR carries ANSI bytes, and its byte length includes the NUL: "abc"
        // takes 4 bytes, or minimumSize_ if that is larger.
        uint32_t length = source ? static_cast<uint32_t>(strlen(source) + 1) : n;
        uint32_t bytes = AtLeast(length, minimumSize_);
        BSTR made = SysAllocStringByteLen(nullptr, bytes);
        if (made) {
            memset(made, 0, bytes);
            if (source) memcpy(made, source, length);
        }
        bstr_ = made;
    }
    return bstr_;
}

void zelOleString::FreeParts(uint16_t mask) {
    if ((mask & kBstrPart) && bstr_) {
        SysFreeString(bstr_);
        bstr_ = nullptr;
    }
    if ((mask & kAnsiPart) && ansi_) {
        ZelFreeMem(ansi_);
        ansi_ = nullptr;
    }
}

char* zelOleString::GetBuffer(uint32_t n) {
    FreeParts(kBstrPart | kAnsiPart);
    return AllocAnsi(n);
}

BSTR zelOleString::AllocBstr(const void* text) {
    FreeParts(kBstrPart | kAnsiPart);
    return MakeBstr(text, 0);
}

BSTR* zelOleString::GetBstrAddress() {
    // The caller writes a new BSTR through the address, so the old one must be freed first or it
    // would leak, and the ANSI form would no longer match.
    FreeParts(kBstrPart | kAnsiPart);
    return &bstr_;
}

void zelOleString::Assign(const char* text) {
    FreeParts(kBstrPart | kAnsiPart);
    if (!text) return;
    size_t length = strlen(text);
    if (AllocAnsi(static_cast<uint32_t>(length + 1))) memcpy(ansi_, text, length + 1);
}

void zelOleString::Append(const char* text) {
    // The joined text is built before FreeParts runs, so text may point into this holder's own
    // buffer. If the allocation fails, the holder ends up without its old text too.
    const char* old = GetText();
    size_t oldLength = old ? strlen(old) : 0, addLength = text ? strlen(text) : 0;
    char* joined = owner_ ? static_cast<char*>(ZelAllocMem(owner_->GetHeap(),
                                                           AtLeast(static_cast<uint32_t>(oldLength + addLength + 1), minimumSize_)))
                          : nullptr;
    if (joined) {
        if (oldLength) memcpy(joined, old, oldLength);
        if (addLength) memcpy(joined + oldLength, text, addLength);
        joined[oldLength + addLength] = 0;
    }
    FreeParts(kBstrPart | kAnsiPart);
    ansi_ = joined;
}

uint32_t zelOleString::LoadResourceText(HMODULE module, uint32_t id) {
    char text[kResourceTextMax + 1];
    int length = ::LoadResourceText(module, id, text, sizeof text);
    // When nothing is loaded the old content stays, because Assign has not run yet.
    if (length <= 0) return 0;
    Assign(text);
    return static_cast<uint32_t>(length);
}

char* zelOleString::GetText() {
    if (ansi_) return ansi_;
    if (bstr_ && wide_) {
        // The first call only measures. The length is passed explicitly, so characters after an
        // embedded NUL are converted too and size leaves out the terminator.
        int size = WideCharToMultiByte(CP_ACP, 0, bstr_, static_cast<int>(SysStringLen(bstr_)), nullptr, 0, nullptr, nullptr);
        if (AllocAnsi(static_cast<uint32_t>(size + 1)))
            WideCharToMultiByte(CP_ACP, 0, bstr_, static_cast<int>(SysStringLen(bstr_)), ansi_, size, nullptr, nullptr);
        return ansi_;
    }
    if (bstr_) {
        uint32_t bytes = SysStringByteLen(bstr_);
        if (AllocAnsi(bytes + 1)) memcpy(ansi_, bstr_, bytes);
        return ansi_;
    }
    return minimumSize_ ? AllocAnsi(minimumSize_) : nullptr;
}

BSTR zelOleString::GetBstr() {
    if (bstr_) return bstr_;
    if (ansi_ && wide_) {
        int length = MultiByteToWideChar(CP_ACP, 0, ansi_, -1, nullptr, 0);
        // With -1 as input length the count includes the NUL, which SysAllocStringLen adds by
        // itself: "abc" measures 4 and is allocated as 3. The conversion below may then write
        // characters + 1.
        uint32_t characters = length > 0 ? static_cast<uint32_t>(length - 1) : 0;
        bstr_ = SysAllocStringLen(nullptr, AtLeast(characters, minimumSize_));
        if (bstr_) {
            memset(bstr_, 0, AtLeast(characters, minimumSize_) * sizeof(WCHAR));
            MultiByteToWideChar(CP_ACP, 0, ansi_, -1, bstr_, static_cast<int>(characters + 1));
        }
        return bstr_;
    }
    if (ansi_) return MakeBstr(ansi_, 0);
    return minimumSize_ ? MakeBstr(nullptr, minimumSize_) : nullptr;
}

WCHAR* zelOleString::GetBstrAt(uint32_t n) {
    BSTR b = GetBstr();
    // The caller may write through the returned pointer, so the ANSI form is dropped and GetText
    // will convert again. The offset n is not checked against the length.
    FreeParts(kAnsiPart);
    return b ? b + n : nullptr;
}

uint32_t zelOleString::GetLength() const {
    if (ansi_) return static_cast<uint32_t>(strlen(ansi_));
    return bstr_ ? static_cast<uint32_t>(lstrlenW(bstr_)) : 0;
}

int zelOleString::CompareNoCase(const char* text) const { return ansi_ ? lstrcmpiA(ansi_, text) : 0; }

void zelOleString::DropFront(uint32_t n) {
    if (ansi_) {
        size_t length = strlen(ansi_);
        size_t drop = n < length ? n : length;
        // The ranges overlap, hence memmove, and the NUL moves along: dropping 2 from "abcde"
        // moves 4 bytes. A larger n is cut to the length and leaves an empty string.
        memmove(ansi_, ansi_ + drop, length - drop + 1);
    }
    if (bstr_ && !wide_) {
        char* bytes = reinterpret_cast<char*>(bstr_);
        size_t length = strlen(bytes);
        size_t drop = n < length ? n : length;
        memmove(bytes, bytes + drop, length - drop + 1);
    }
}

CStringFunnel::CStringFunnel(uint16_t wide) : wide_(wide) { ResetHeap(); }

CStringFunnel::~CStringFunnel() { ZelDestroyHeap(heap_); }

void CStringFunnel::ResetHeap() {
    // Every text that Convert has put on the old heap becomes invalid here. On the call from the
    // constructor heap_ is still null.
    if (heap_) ZelDestroyHeap(heap_);
    heap_ = ZelCreateHeapEx(0, 4096, "CStringFunnel");
}

const char* CStringFunnel::Convert(const WCHAR* text) {
    if (!text) return nullptr;
    // The pointer is already ANSI text in this mode and stays the caller's; nothing is put on the
    // heap.
    if (!wide_) return reinterpret_cast<const char*>(text);
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    char* out = size > 0 ? static_cast<char*>(ZelAllocMem(heap_, static_cast<uint32_t>(size + 1))) : nullptr;
    if (out) WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr);
    return out;
}
