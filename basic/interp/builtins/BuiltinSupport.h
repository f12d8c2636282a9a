// What every built-in needs from its context: the error sink to raise through, the
// heap its results go on, and the per-thread state the built-ins keep (error state,
// random generator).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "Context.h"
#include "FileSearch.h"
#include "InputState.h"
#include "OutputChannel.h"
#include "kvvb.h"

constexpr size_t kThreadErrorTextMax = 1024;

// The thread fields the built-ins read and write. The interpreter's Basic thread holds
// one and hands it out through the locator; without a locator each OS thread has one.
struct BuiltinThreadState {
    int16_t errorNumber = 0;
    uint16_t errorLine = 0;
    char errorText[kThreadErrorTextMax + 1] = "";
    int32_t randomState = 0;
    float lastRandom = 0;
    bool randomUsed = false;
    OutputChannels output;
    InputState input;
    FindRecord dirSearch;   // the Dir search of the thread
    std::string commandLine;   // set by the host for the thread, read by Command
};
using ThreadStateLocator = BuiltinThreadState* (*)(zelContext* context);
void SetThreadStateLocator(ThreadStateLocator locator);
ThreadStateLocator GetThreadStateLocator();
BuiltinThreadState& ThreadStateOf(zelContext* context);

// The sink errors are raised through: the context's Basic thread, else its instance.
zelErrorSink* SinkOf(zelContext* context);
zelHeapHolder* HeapOf(zelContext* context);

// Raises a Basic error. On a Basic thread this does not return; elsewhere (a host
// context, a test) it records the error and returns, so callers return at once after it.
void RaiseError(zelContext* context, int32_t code);
void RaiseErrorWithText(zelContext* context, int32_t code, const char* text);
// True once an error was raised through the context since the last ClearRaised.
bool ErrorRaised(zelContext* context);

// A String result on the thread's heap (empty text: no block). Raises 7 when memory fails.
ZEL_STRING_DESCR StringResult(zelContext* context, std::string_view text);
// A Variant String result holding a counted string. Raises 7 when memory fails.
ZEL_VARIANT* VariantStringResult(zelContext* context, ZEL_VARIANT* result, std::string_view text);
ZEL_VARIANT* VariantResult(ZEL_VARIANT* result, uint16_t type);   // cleared, of that type, value 0

// The bytes of a descriptor or of a variant's counted string.
std::string_view TextOf(const ZEL_STRING_DESCR* d);
std::string_view BstrText(uint32_t bstrAddress);

// Basic error numbers the built-ins raise.
enum BuiltinError : int16_t {
    kErrIllegalCall = 5, kErrOverflow = 6, kErrNoMemory = 7, kErrSubscript = 9, kErrMismatch = 13,
    kErrPermission = 70, kErrNotAvailable = 73, kErrNullUse = 94, kErrStrCompArguments = -2430,
};
