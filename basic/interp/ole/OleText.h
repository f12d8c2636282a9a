// Texts across the OLE boundary: counted ANSI text (the engine's strings may hold NUL
// characters) to and from BSTRs, always through the ANSI code page.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <string_view>

namespace ole {

// A new BSTR with the text's characters; null only when memory fails.
BSTR BstrFromAnsi(std::string_view text);
// The ANSI form of the whole BSTR (its recorded length, not up to a NUL); "" for null.
std::string AnsiFromBstr(BSTR text);
// The wide form of a name for GetIDsOfNames and ProgIDs; false when it does not convert
// or needs `limit` characters or more.
bool WideName(std::string_view text, size_t limit, std::wstring* out);

}  // namespace ole
