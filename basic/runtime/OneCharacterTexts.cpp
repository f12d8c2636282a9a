// The texts of the 256 one-character strings, each its character and a NUL, on one
// read-only page of the engine's range. A String result of one character (Chr$, Mid$ of
// one character and the like) borrows its text from here: it needs no heap block, and
// releasing it frees nothing. The page is read-only so that code writing a text in place
// without copying a shared one first faults instead of changing every such result.
#include <windows.h>
#include <atomic>
#include "BasicStrings.h"
#include "EngineAddress.h"

namespace {

constexpr uint32_t kCharacters = 256;
constexpr uint32_t kEntryBytes = 2;

struct CharacterTexts {
    const char* texts = nullptr;   // null when the page could not be made
    CharacterTexts() {
        auto* page = static_cast<char*>(engine::AllocRegion(kCharacters * kEntryBytes));
        if (!page) return;
        for (uint32_t c = 0; c < kCharacters; ++c) {
            page[c * kEntryBytes] = static_cast<char>(c);
            page[c * kEntryBytes + 1] = 0;
        }
        DWORD previous = 0;
        if (!VirtualProtect(page, kCharacters * kEntryBytes, PAGE_READONLY, &previous)) {
            engine::FreeRegion(page);
            return;
        }
        texts = page;
    }
};

// Made on first use; read through a pointer, since the first-use check of a function's
// static costs every caller the saving of the registers its constructor uses.
__attribute__((noinline)) const char* MakeTexts() {
    static const CharacterTexts table;
    return table.texts;
}
std::atomic<const char*> g_texts{nullptr};

const char* Texts() {
    const char* texts = g_texts.load(std::memory_order_acquire);
    if (!texts) {
        texts = MakeTexts();
        g_texts.store(texts, std::memory_order_release);
    }
    return texts;
}

}  // namespace

bool SharedCharacterDescr(uint8_t character, ZEL_STRING_DESCR* d) {
    const char* texts = Texts();
    if (!texts) return false;
    *d = ZEL_STRING_DESCR{ZEL_DESCR_BORROWED_A, 1, engine::AddressOf(texts + character * kEntryBytes)};
    return true;
}

bool IsSharedCharacterText(const ZEL_STRING_DESCR& d) {
    const char* texts = Texts();
    uintptr_t at = static_cast<uintptr_t>(d.text), start = reinterpret_cast<uintptr_t>(texts);
    return texts && d.text && at >= start && at < start + kCharacters * kEntryBytes;
}
