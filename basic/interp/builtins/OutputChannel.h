// The text of one output statement, collected item by item and handed over in one piece
// when the statement ends. The screen channel hands it to the host's user input/output
// callback (without one, to a message box).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class zelContext;

struct OutputChannel {
    int16_t fileNumber = 0;   // 0: the screen
    std::string text;
    uint16_t flags = 0;       // kChannelWriteItem, kChannelEmit
    uint32_t frameDepth = 0;  // the call frame whose statement opened it
};

enum OutputChannelFlags : uint16_t { kChannelWriteItem = 2, kChannelEmit = 4 };

// The channels of a thread's statements in progress, innermost last: a statement whose
// items call a procedure that prints gets its own channel.
struct OutputChannels {
    std::vector<OutputChannel> open;
    bool userIOInProgress = false;
    uint32_t frameDepth = 0;  // the caller's frame depth, set before each built-in runs
};

constexpr size_t kOutputTextMax = 65535;
constexpr uint16_t kUserIOInput = 0x10;
constexpr uint16_t kUserIOEmit = 0x20;
constexpr uint32_t kInstanceKeepsLineEnds = 0x80;

// Appends to the innermost channel (and to its file's column); false after raising.
bool OutputAppend(zelContext* context, std::string_view text);
// Before an item of n characters to a file with a line width: a line end when it would
// not fit on the line begun.
void WrapBeforeItem(zelContext* context, size_t n);
// Flushes the innermost channel: quiet when the interpreter ends a statement that an
// error or a return left open (errors of the flush are then not raised).
void EndOutput(zelContext* context, uint16_t flags, bool quiet);
// Ends, quietly, the channels that frames at or above this depth left open (a return or
// an error left their statements unfinished).
void EndFrameOutput(zelContext* context, uint32_t depth);
// The same without the hand-over: the statements are forgotten.
void DropFrameOutput(OutputChannels* channels, uint32_t depth);
// Opens a channel of the current frame.
OutputChannel& OpenChannel(zelContext* context, int16_t fileNumber);
// Hands text to the host (or shows it); the reply of an input request.
std::string UserIO(zelContext* context, const std::string* text, uint16_t flags);
