#include "ResourceText.h"
#include <cstring>
#include <string>

namespace {
// A string table block holds 16 texts, each a 16-bit length and that many UTF-16 units.
constexpr UINT kTextsPerBlock = 16;

// The UTF-16 text `id` inside the module's resources; false when there is none.
bool FindText(HMODULE module, UINT id, const WCHAR** text, int* length) {
    UINT block = (LOWORD(id) / kTextsPerBlock) + 1;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(block), MAKEINTRESOURCEW(6) /* RT_STRING */);
    if (!found) return false;
    DWORD bytes = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const WCHAR* at = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!at) return false;
    const WCHAR* end = at + bytes / sizeof(WCHAR);
    // Each entry must lie inside the block: a damaged table gives no text, not an overread.
    for (UINT skip = id % kTextsPerBlock; skip > 0; --skip) {
        if (at >= end || end - at - 1 < *at) return false;
        at += *at + 1;
    }
    if (at >= end || end - at - 1 < *at) return false;
    *text = at + 1;
    *length = *at;
    return true;
}
}  // namespace

int LoadResourceText(HMODULE module, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const WCHAR* text = nullptr;
    int length = 0;
    if (size == 1 || !FindText(module, id, &text, &length) || length == 0) return 0;
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return 0;
    std::string converted(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, converted.data(), bytes, nullptr, nullptr);
    int kept = bytes < size - 1 ? bytes : size - 1;
    memcpy(buffer, converted.data(), static_cast<size_t>(kept));
    buffer[kept] = 0;
    return kept;
}
