#include "ErrorLogLine.h"
#include <cstring>
#include "kv/KvValue.h"

namespace {
// The text and length come from the String's own slots; the length is trusted only as
// far as the text really reaches, so a String that misreports it cannot make us read on.
bool WriteColumn(FILE* file, KvStringBase* value, int width) {
    char* text = nullptr;
    int16_t length = 0;
    if (value->GetText(&text) != KvOk || !text) text = nullptr;
    if (value->GetLength(&length) != KvOk || length < 0) length = 0;
    size_t count = text ? strnlen(text, static_cast<size_t>(length)) : 0;
    if (count && fwrite(text, 1, count, file) != count) return false;
    for (size_t n = count; n < static_cast<size_t>(width); ++n)
        if (fputc(' ', file) == EOF) return false;
    return true;
}
}

KvStatus WriteErrorLogLine(FILE* file, KvStringBase* message, KvStringBase* source, int32_t code) {
    if (!file || !message || !source) return KvFail;
    if (!WriteColumn(file, message, MessageColumnWidth)) return KvFail;
    if (!WriteColumn(file, source, SourceColumnWidth)) return KvFail;
    KvString hex;
    hex.FormatHex(static_cast<uint32_t>(code));
    if (fputs(hex, file) == EOF || fputc('\n', file) == EOF) return KvFail;
    return KvOk;
}
