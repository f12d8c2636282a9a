/*
 * Hands out texts that come either from a given string or, at the first request, from a string
 * table. GetText returns the held text, else loads `id_`, else allocates `size_` bytes. A new text
 * replaces the last one on the owner's heap, and the destructor frees it.
 */
#include "ResString.h"
#include <cstdio>
#include <cstring>
#include "EngineLibrary.h"
#include "ResourceText.h"

namespace {
constexpr int kResourceTextMax = 255;
const char kEmptyText[] = "";
}

int LoadEngineString(uint32_t id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    return LoadResourceText(engine::Library().module, id, buffer, size);
}

zelResString::zelResString(zelHeapHolder* owner, const char* text) : owner_(owner) { Assign(text); }

zelResString::zelResString(zelHeapHolder* owner, uint32_t id, uint32_t size) : owner_(owner), id_(id), size_(size) {}

void zelResString::Free() {
    if (owner_ && text_) ZelFreeMem(text_);
    text_ = nullptr;
}

// The old text is freed first, so a pointer got earlier from GetText is dead after this call.
char* zelResString::Alloc(uint32_t n) {
    Free();
    if (owner_) text_ = static_cast<char*>(ZelAllocMem(owner_->GetHeap(), n));
    return text_;
}

void zelResString::Assign(const char* text) {
    if (!text) {
        Free();
        return;
    }
    size_t length = strlen(text);
    if (Alloc(static_cast<uint32_t>(length + 1))) memcpy(text_, text, length + 1);
}

int zelResString::Load(uint32_t id) {
    Free();
    char text[kResourceTextMax + 1];
    // The owner's module goes first; the engine library's stands in when there is no owner or it
    // has no module.
    HMODULE module = owner_ ? owner_->GetResourceModule() : nullptr;
    if (!module) module = engine::Library().module;
    text[0] = 0;
    if (LoadResourceText(module, id, text, sizeof text) > 0) {
        Assign(text);
        return 1;
    }
    snprintf(text, sizeof text, "resource id: %d not found", static_cast<int>(id));
    Assign(text);
    return 0;
}

const char* zelResString::GetText() {
    if (text_) return text_;
    if (id_ && Load(id_)) return text_;
    if (size_) {
        Alloc(size_);
        return text_ ? text_ : kEmptyText;
    }
    return kEmptyText;
}
