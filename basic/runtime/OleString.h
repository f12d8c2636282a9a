// String holders at the OLE boundary: zelOleString keeps one string as a BSTR and as
// ANSI text, making whichever form is missing on demand; CStringFunnel converts wide
// texts to ANSI and keeps every result on a heap of its own.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include "EngineObjects.h"

class zelOleString {
public:
    zelOleString(zelHeapHolder* owner, uint16_t wide, uint32_t minimumSize);
    ~zelOleString() { FreeParts(kBstrPart | kAnsiPart); }
    zelOleString(const zelOleString&) = delete;
    zelOleString& operator=(const zelOleString&) = delete;

    static constexpr uint16_t kAnsiPart = 1;
    static constexpr uint16_t kBstrPart = 2;

    char* AllocAnsi(uint32_t n);
    BSTR MakeBstr(const void* text, uint32_t n);
    void FreeParts(uint16_t mask);
    char* GetBuffer(uint32_t n);
    BSTR AllocBstr(const void* text);
    BSTR* GetBstrAddress();
    void Assign(const char* text);
    void Append(const char* text);
    uint32_t LoadResourceText(HMODULE module, uint32_t id);
    char* GetText();
    BSTR GetBstr();
    WCHAR* GetBstrAt(uint32_t n);
    uint32_t GetLength() const;
    uint32_t GetMinSize() const { return minimumSize_; }
    int CompareNoCase(const char* text) const;
    void DropFront(uint32_t n);
private:
    uint16_t wide_;
    BSTR bstr_ = nullptr;
    zelHeapHolder* owner_;
    uint32_t minimumSize_;
    char* ansi_ = nullptr;
};

class CStringFunnel {
public:
    explicit CStringFunnel(uint16_t wide);
    ~CStringFunnel();
    CStringFunnel(const CStringFunnel&) = delete;
    CStringFunnel& operator=(const CStringFunnel&) = delete;
    // ANSI text of a wide text, valid until the funnel ends; a funnel that is not wide
    // hands its argument back unchanged.
    const char* Convert(const WCHAR* text);
    void ResetHeap();
    ZEL_HEAP Heap() const { return heap_; }
private:
    ZEL_HEAP heap_ = nullptr;
    uint16_t wide_;
};
