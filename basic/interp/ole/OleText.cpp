/*
 * Converts in two passes, first asking for the length and then filling a buffer of exactly that
 * size; explicit lengths are passed throughout, so embedded NULs survive.
 */
#include "OleText.h"

namespace ole {

BSTR BstrFromAnsi(std::string_view text) {
    // MultiByteToWideChar fails for a length of zero, so empty text gets its zero-length BSTR
    // here.
    if (text.empty()) return SysAllocStringLen(L"", 0);
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (out && n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, n);
    return out;
}

std::string AnsiFromBstr(BSTR text) {
    UINT length = text ? SysStringLen(text) : 0;
    if (length == 0) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

bool WideName(std::string_view text, size_t limit, std::wstring* out) {
    // The limit leaves room for a terminator: with 64, at most 63 ANSI bytes and 63 wide
    // characters pass.
    if (text.empty() || text.size() >= limit) return false;
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0 || static_cast<size_t>(n) >= limit) return false;
    out->assign(static_cast<size_t>(n), L'\0');
    return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out->data(), n) == n;
}

}  // namespace ole
