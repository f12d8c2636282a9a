// Error reporting inside the engine: instance error state, message formatting and the
// reporting operations of an error sink.
#pragma once
#include <cstdarg>
#include <cstdint>
#include "EngineObjects.h"

constexpr int32_t kInternalErrorText = 51;
constexpr size_t kReportedMessageMax = 127;

void SetInstanceError(zelInstanceCore* instance, uint16_t code, const char* text);
void FormatInstanceError(zelInstanceCore* instance, int32_t code, ...);
// The text of code (resource 51 when it has none) formatted with the arguments.
void FormatErrorMessage(zelHeapHolder* owner, char* buffer, size_t size, int32_t code, va_list args);
void FormatErrorMessageV(zelHeapHolder* owner, char* buffer, size_t size, int32_t code, ...);
// The text of code where its arguments are not at hand (an error raised by number): each
// placeholder is left out, with the quotes around it, so "File '%.40s' not found" reads
// "File not found". Its length; 0 (an empty buffer) when the code has no text.
size_t ErrorTextWithoutArguments(int32_t code, char* buffer, size_t size);

void RaiseBasicError(zelErrorSink* sink, int32_t code, uint32_t argument);
void ReportMessage(zelErrorSink* sink, int32_t code, ...);
void ReportMessageText(zelErrorSink* sink, int32_t code, const char* text);
void ReportFirstMessage(zelErrorSink* sink, int32_t code, ...);
void ClearErrorMark(zelErrorSink* sink);
