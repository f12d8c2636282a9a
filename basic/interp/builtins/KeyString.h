// The SendKeys key string: items of characters, named keys in braces with an optional
// repeat count, "~" for Enter, "+", "^" and "%" holding Shift, Ctrl and Alt over the next
// item, and parenthesised groups. Parsed into a queue of key events played in order.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// A queue entry: a virtual-key code (pressed and released), or one of the modifier
// toggles 16 (Shift), 17 (Ctrl), 18 (Alt).
using KeyEventQueue = std::vector<uint16_t>;

enum KeyStringError : int16_t {
    kKeysUnterminatedBrace = 1, kKeysUnknownName = 2, kKeysUnterminatedGroup = 3, kKeysBadCount = 4,
};

// The largest repeat count of a braced key: a larger count is refused (error 4) rather
// than growing the queue without bound.
constexpr uint32_t kKeyRepeatMax = 1000;

// Appends the events of the text; 0, or the error of the first bad item.
int16_t ParseKeyString(std::string_view text, KeyEventQueue* queue);

// One event as the system receives it.
struct PlayedKey {
    uint8_t virtualKey;
    bool down;
    bool system;   // WM_SYSKEYDOWN / WM_SYSKEYUP
};
// The key-down and key-up events of a queue, with the modifiers' states applied.
std::vector<PlayedKey> PlayKeyEvents(const KeyEventQueue& queue);
