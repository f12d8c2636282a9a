/*
 * Formats trace and error lines into a fixed buffer and appends each to the log, opening and
 * closing the file every time. A log that cannot be opened is silently skipped.
 */
#include "ImportLog.h"
#include <windows.h>
#include <cstdarg>
#include <cstdio>
#include "ErrorText.h"

namespace ole {

namespace {

constexpr size_t kLineBytes = 100;   // a line is cut to 99 characters

void AppendLine(const char* line) {
    HANDLE file = CreateFileA("regmsg.dat", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size{};
    // The size is tested before writing, so the last line may carry the file slightly past the
    // limit.
    if (GetFileSizeEx(file, &size) && size.QuadPart < kImportLogLimit) {
        // Room for 99 characters, the newline and the terminating NUL.
        char text[kLineBytes + 1];
        int length = snprintf(text, sizeof text, "%s\n", line);
        DWORD written = 0;
        if (length > 0) WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    }
    CloseHandle(file);
}

}  // namespace

void ImportTrace(const char* format, ...) {
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AppendLine(line);
}

void ImportError(uint16_t flags, int32_t code, ...) {
    // Tested before any formatting, so unwanted errors cost nothing.
    if (!(flags & kImportLogErrors)) return;
    char line[kLineBytes];
    va_list args;
    va_start(args, code);
    FormatErrorMessage(nullptr, line, sizeof line, code, args);
    va_end(args);
    AppendLine(line);
}

}  // namespace ole
