/*
 * Converts in two passes, one to measure and one to fill the string.
 */
#include "ArgumentText.h"
#include <cwchar>

namespace kvapplic {

bool ArgumentText(BSTR argument, std::string* out) {
    out->clear();
    UINT length = argument ? SysStringLen(argument) : 0;
    if (length == 0) return true;
    if (length > MaxArgumentLength || std::wmemchr(argument, L'\0', length)) return false;
    // With the length given explicitly, the count leaves out a terminator, so the string's size is
    // exactly its text.
    int bytes = WideCharToMultiByte(CP_ACP, 0, argument, int(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out->resize(size_t(bytes));
    WideCharToMultiByte(CP_ACP, 0, argument, int(length), out->data(), bytes, nullptr, nullptr);
    return true;
}
}
