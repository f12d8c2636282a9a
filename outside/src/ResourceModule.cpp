#include <cstdio>
#include <vector>
#include "OutsideClasses.h"
#include "kv/KvValue.h"

namespace outside {
namespace {
constexpr int32_t PictureKindBitmap = 2;   // the Win32 resource type numbers
constexpr int32_t PictureKindIcon = 3;
constexpr int32_t PictureKindIconGroup = 14;

HANDLE LoadImageResource(HMODULE module, int32_t id, UINT type) {
    return LoadImageA(module, MAKEINTRESOURCEA(id), type, 0, 0, LR_DEFAULTCOLOR);
}

// A string-table block in a language, else in the neutral language, else in any.
HRSRC FindStringBlock(HMODULE module, uint16_t block, int32_t languageId) {
    LPCSTR name = MAKEINTRESOURCEA(block);
    HRSRC found = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING), name, static_cast<WORD>(languageId));
    if (!found) found = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING), name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!found) found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_STRING));
    return found;
}

KvString ToAnsi(const wchar_t* text, int length) {
    int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(needed) + 1, 0);
    WideCharToMultiByte(CP_ACP, 0, text, length, bytes.data(), needed, nullptr, nullptr);
    return KvString(bytes.data());
}
}

void ResourceModule::Forget() {
    if (module_ && ownsModule_) FreeLibrary(module_);
    module_ = nullptr;
    ownsModule_ = false;
}

// The library that asked is loaded already and stays loaded while its factory holds
// this component; any other module (a separate message file) is loaded as data.
KvStatus ResourceModule::SetModule(const char* moduleName) {
    Forget();
    if (!moduleName || !*moduleName) return KvFail;
    module_ = GetModuleHandleA(moduleName);
    if (!module_) {
        module_ = LoadLibraryExA(moduleName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ownsModule_ = module_ != nullptr;
    }
    return module_ ? KvOk : KvFail;
}

// A string-table block holds 16 strings, each a 16-bit length and that many UTF-16
// units; every length is checked against the block's size.
bool ResourceModule::LoadMessageText(uint16_t code, int32_t languageId, KvString* out) const {
    HRSRC block = FindStringBlock(module_, static_cast<uint16_t>(code / 16 + 1), languageId);
    HGLOBAL loaded = block ? LoadResource(module_, block) : nullptr;
    auto* units = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    if (!units) return false;
    size_t remaining = SizeofResource(module_, block) / sizeof(WORD);
    for (uint16_t i = 0; i <= code % 16; ++i) {
        if (remaining < 1 || units[0] > remaining - 1) return false;
        if (i == code % 16) {
            if (units[0] == 0) return false;
            *out = ToAnsi(reinterpret_cast<const wchar_t*>(units + 1), units[0]);
            return true;
        }
        remaining -= 1 + units[0];
        units += 1 + units[0];
    }
    return false;
}

KvStatus ResourceModule::FormatMessage(int32_t languageId, KvStringBase* out, int16_t code, va_list args) {
    KvString format;
    if (!module_ || !out || !LoadMessageText(static_cast<uint16_t>(code), languageId, &format)) return KvFail;
    va_list measure;
    va_copy(measure, args);
    int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0) return KvFail;
    std::vector<char> text(static_cast<size_t>(needed) + 1, 0);
    va_list copy;
    va_copy(copy, args);
    vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    return out->SetText(text.data());   // texts beyond a string's limit are cut by the String
}

// Kind 2 a bitmap, kinds 3 and 14 an icon; any other kind (descriptions ask for 130)
// takes a bitmap of that id, else an icon.
KvStatus ResourceModule::LoadPicture(int32_t id, int32_t kind, intptr_t* handle) {
    *handle = 0;
    if (!module_) return KvFail;
    HANDLE picture = nullptr;
    if (kind != PictureKindIcon && kind != PictureKindIconGroup) picture = LoadImageResource(module_, id, IMAGE_BITMAP);
    if (!picture && kind != PictureKindBitmap) picture = LoadImageResource(module_, id, IMAGE_ICON);
    *handle = reinterpret_cast<intptr_t>(picture);
    return picture ? KvOk : KvFail;
}
}
