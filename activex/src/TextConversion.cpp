/*
 * Converts text between the ANSI code page and wide characters by measuring first and then filling
 * a string of that size. Null, empty and unconvertible text all end up as an empty string.
 */
#include "TextConversion.h"

namespace kvole {

WideText::WideText(const char* text) {
    if (!text) return;
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The length includes the terminating null: "abc" in a single-byte code page measures 4 and 3
    // characters are stored. 1 means empty text, 0 a failure.
    if (length <= 1) return;
    text_.resize(static_cast<size_t>(length - 1));
    MultiByteToWideChar(CP_ACP, 0, text, -1, text_.data(), length);
}

std::string AnsiFromWide(const wchar_t* text) {
    if (!text) return {};
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string result(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), length, nullptr, nullptr);
    return result;
}


// The caller frees the copy with CoTaskMemFree. "abc" takes 8 bytes, including the 2-byte null.
LPOLESTR TaskText(const std::string& text) {
    WideText wide(text.c_str());
    size_t bytes = (wcslen(wide.get()) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy) memcpy(copy, wide.get(), bytes);
    return copy;
}

}
