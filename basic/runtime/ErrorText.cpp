/*
 * Turns numeric error codes into message text and records the result on an instance or an error
 * sink. The code's low 16 bits pick a string resource, which serves as a printf format; the
 * formatted text then goes into the instance's last-error fields or to the sink's RaiseErrorText.
 * A sink also carries a failed mark, which the reporting functions set and ClearErrorMark resets,
 * so ReportFirstMessage stays quiet until the mark is cleared. The extern "C" functions read the
 * stored state back, trying the instance's own text before the plain resource text.
 */
#include "ErrorText.h"
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include "ResString.h"

namespace {
constexpr int32_t kWarningFirst = -9999;
constexpr int32_t kWarningLast = -9000;

// Negative codes wrap to the upper half of the id range: -1021 becomes 64515.
uint16_t StringIdOf(int32_t code) { return static_cast<uint16_t>(code); }

// Both ends belong to the range, so -9000 is a warning and -8999 is not.
bool IsWarning(int32_t code) { return code >= kWarningFirst && code <= kWarningLast; }

zelInstanceCore* AsInstance(void* handle) { return static_cast<zelInstanceCore*>(handle); }
// Instances and Basic threads both start with their object longs base.
zelLongsObject* AsLongs(void* handle) { return static_cast<zelLongsObject*>(handle); }
}

void SetInstanceError(zelInstanceCore* instance, uint16_t code, const char* text) {
    // Setting the same code again without a text keeps the stored one, so a detailed message
    // survives a later report by number alone. A different code without a text empties it.
    if (!instance || (code == instance->lastErrorCode && !text)) return;
    instance->lastErrorCode = code;
    if (!text) {
        instance->lastErrorText[0] = 0;
        return;
    }
    strncpy(instance->lastErrorText, text, kInstanceErrorTextMax);
    // strncpy writes no NUL when the text fills the limit, so the last byte is set by hand.
    instance->lastErrorText[kInstanceErrorTextMax] = 0;
}

void FormatErrorMessage(zelHeapHolder* owner, char* buffer, size_t size, int32_t code, va_list args) {
    if (!buffer || size == 0) return;
    char format[256];
    // The loaded string is used as the printf format, so the caller's arguments must match its
    // placeholders in type and order.
    if (LoadEngineString(StringIdOf(code), format, sizeof format) == 0)
        LoadEngineString(kInternalErrorText, format, sizeof format);
    vsnprintf(buffer, size, format, args);
}

size_t ErrorTextWithoutArguments(int32_t code, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    char format[256];
    if (LoadEngineString(StringIdOf(code), format, sizeof format) == 0) return 0;
    std::string out;
    // Copies plain characters, turns %% into a single percent sign and drops each placeholder. For
    // "Line %ld: bad" the scan passes l and d, the blank before the placeholder stays because a
    // colon follows, and the result is "Line : bad".
    for (const char* p = format; *p;) {
        if (*p != '%') { out += *p++; continue; }
        if (p[1] == '%') { out += '%'; p += 2; continue; }
        const char* q = p + 1;
        while (*q && !isalpha(static_cast<unsigned char>(*q))) ++q;   // flags, width, precision
        while (*q == 'l' || *q == 'h') ++q;
        // A format that ends inside a placeholder leaves q on the NUL; stepping over it would run
        // past the string.
        if (*q) ++q;   // the conversion
        if (!out.empty() && (out.back() == '\'' || out.back() == '"') && *q == out.back()) {
            out.pop_back();
            ++q;
        }
        // Quotes are removed first, so the blanks on both sides of a quoted placeholder now meet
        // here and one of them goes. A blank left at the end of the text goes too.
        if (!out.empty() && out.back() == ' ' && (*q == ' ' || *q == 0)) out.pop_back();
        p = q;
    }
    // Cuts to leave room for the NUL: 12 characters into a buffer of 8 copy 7.
    size_t length = out.size() < size ? out.size() : size - 1;
    memcpy(buffer, out.data(), length);
    buffer[length] = 0;
    return length;
}

void FormatErrorMessageV(zelHeapHolder* owner, char* buffer, size_t size, int32_t code, ...) {
    va_list args;
    va_start(args, code);
    FormatErrorMessage(owner, buffer, size, code, args);
    va_end(args);
}

void FormatInstanceError(zelInstanceCore* instance, int32_t code, ...) {
    if (!instance) return;
    char text[kInstanceErrorTextMax + 1];
    va_list args;
    va_start(args, code);
    // Formatting into a local buffer first lets an argument point at the instance's previous error
    // text, which is overwritten only afterwards.
    FormatErrorMessage(instance, text, sizeof text, code, args);
    va_end(args);
    instance->lastErrorCode = static_cast<uint16_t>(code);
    memcpy(instance->lastErrorText, text, sizeof text);
}

void RaiseBasicError(zelErrorSink* sink, int32_t code, uint32_t argument) {
    sink->RaiseError(code, argument);
    sink->failed = 1;
}

namespace {
void ReportFormatted(zelErrorSink* sink, int32_t code, va_list args) {
    char text[kReportedMessageMax + 1];
    FormatErrorMessage(nullptr, text, sizeof text, code, args);
    sink->RaiseErrorText(code, text);
    // A warning reaches the sink but leaves the failed mark as it was, so a later
    // ReportFirstMessage can still speak.
    if (!IsWarning(code)) sink->failed = 1;
}
}

void ReportMessage(zelErrorSink* sink, int32_t code, ...) {
    va_list args;
    va_start(args, code);
    ReportFormatted(sink, code, args);
    va_end(args);
}

void ReportMessageText(zelErrorSink* sink, int32_t code, const char* text) {
    sink->RaiseErrorText(code, text);
    sink->failed = 1;
}

// Reports only while the sink is unmarked, then marks it in either case, even when the code is a
// warning.
void ReportFirstMessage(zelErrorSink* sink, int32_t code, ...) {
    if (!sink->failed) {
        va_list args;
        va_start(args, code);
        ReportFormatted(sink, code, args);
        va_end(args);
    }
    sink->failed = 1;
}

void ClearErrorMark(zelErrorSink* sink) { sink->failed = 0; }

extern "C" {

uint16_t ZelGetPlainErrorText(int16_t code, char* buffer, uint16_t size) {
    return static_cast<uint16_t>(LoadEngineString(StringIdOf(code), buffer, size));
}

// A *code of 0 asks for the instance's last error, and the code found is written back to the
// caller. The text comes from the first source that has one: the instance's stored message if it
// belongs to this code, the string resource, then the host's callback. Returns the text's length,
// or 0 when there is no error or no text.
int16_t ZelGetInstanceError(void* handle, int16_t* code, char* buffer, uint16_t size) {
    if (!code || !buffer || size == 0) return 0;
    buffer[0] = 0;
    zelInstanceCore* instance = AsInstance(handle);
    if (*code == 0) {
        if (!instance) return 0;
        *code = static_cast<int16_t>(instance->lastErrorCode);
        if (*code == 0) return 0;
    }
    // The stored code is unsigned, so the signed one is cast before comparing; otherwise a
    // negative code would never match.
    if (instance && instance->lastErrorCode == static_cast<uint16_t>(*code) && instance->lastErrorText[0]) {
        size_t length = strlen(instance->lastErrorText);
        if (length >= size) length = size - 1u;
        memcpy(buffer, instance->lastErrorText, length);
        buffer[length] = 0;
        return static_cast<int16_t>(length);
    }
    if (uint16_t length = ZelGetPlainErrorText(*code, buffer, size)) return static_cast<int16_t>(length);
    if (instance && instance->errorTextCallback) return instance->errorTextCallback(*code, buffer, size);
    return 0;
}

int16_t ZelGetErrorText(int16_t code, char* buffer, uint16_t size) {
    zelInstanceCore* current = engine::CurrentInstance();
    if (!current) return static_cast<int16_t>(ZelGetPlainErrorText(code, buffer, size));
    // The lookup may write through its code pointer, so it gets a local copy; with code 0 the
    // current instance's last error is described.
    int16_t copy = code;
    return ZelGetInstanceError(current, &copy, buffer, size);
}

int16_t ZelSetObjLong(void* object, int16_t index, uint32_t value) {
    return object ? AsLongs(object)->SetLong(index, value) : -1021;
}

int16_t ZelGetObjLong(void* object, int16_t index, uint32_t* value) {
    return object ? AsLongs(object)->GetLong(index, value) : -1021;
}

int16_t ZelSetObjLongCount(void* object, uint16_t count) {
    return object ? AsLongs(object)->SetLongCount(count) : -1021;
}

int16_t ZelGetObjLongCount(void* object) { return object ? AsLongs(object)->GetLongCount() : -1021; }

int16_t ZelSetInstanceLong(void* object, int16_t index, uint32_t value) { return ZelSetObjLong(object, index, value); }

int16_t ZelGetInstanceLong(void* object, int16_t index, uint32_t* value) { return ZelGetObjLong(object, index, value); }

}  // extern "C"
