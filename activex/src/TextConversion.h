// ANSI <-> wide texts on the ANSI code page, each result owned by its holder (no buffer
// shared between calls, so one result is never overwritten by the next).
#pragma once
#include <windows.h>
#include <string>

namespace kvole {
class WideText {
public:
    explicit WideText(const char* text);
    const wchar_t* get() const { return text_.c_str(); }
    wchar_t* data() { return text_.data(); }

private:
    std::wstring text_;
};

// The ANSI text of a wide text (a BSTR or any terminated text); "" for null.
std::string AnsiFromWide(const wchar_t* text);

// A wide copy of the text in memory of the COM task allocator, or null.
LPOLESTR TaskText(const std::string& text);
}
