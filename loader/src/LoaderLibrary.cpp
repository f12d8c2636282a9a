// KVLOADER's one export and the loader's static factory.
#include <cctype>
#include "LoaderImpl.h"

namespace loader {
namespace {
KvSimpleFactory<LoaderImpl> loaderFactory("Loader");
}

HMODULE Module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Module), &module);
    return module;
}

std::string LoadText(UINT id) {
    const wchar_t* text = nullptr;
    // A zero buffer size yields a pointer to the resource itself (not terminated), so
    // texts of any length come out whole.
    int length = LoadStringW(Module(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return std::string();
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), bytes, nullptr, nullptr);
    return result;
}

KvFactory& Factory() { return loaderFactory; }

std::string Upper(const char* text) {
    std::string upper(text ? text : "");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
}

// The loader library holds one class: any name (null included) gives its factory.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &loader::Factory(); }
