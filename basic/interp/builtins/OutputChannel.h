// The text of one output statement, collected item by item and handed over in one piece
// when the statement ends. The screen channel hands it to the host's user input/output
// callback (without one, to a message box).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class zelContext;

struct OutputChannel {
    int16_t fileNumber = 0;   // 0: the screen
    std::string text;
};

// The channels of a thread's statements in progress, innermost last: a statement whose
// items call a procedure that prints gets its own channel.
struct OutputChannels {
    std::vector<OutputChannel> open;
    bool userIOInProgress = false;
};

constexpr size_t kOutputTextMax = 65535;
constexpr uint16_t kUserIOInput = 0x10;
constexpr uint16_t kUserIOEmit = 0x20;
constexpr uint32_t kInstanceKeepsLineEnds = 0x80;

// Flushes the innermost channel: quiet when the interpreter ends a statement that an
// error or a return left open (errors of the flush are then not raised).
void EndOutput(zelContext* context, uint16_t flags, bool quiet);
// Hands text to the host (or shows it); the reply of an input request.
std::string UserIO(zelContext* context, const std::string* text, uint16_t flags);
