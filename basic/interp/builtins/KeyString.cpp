/*
 * Translates a text describing keystrokes into a queue of key codes, and expands such a queue into
 * single presses and releases. ParseKeyString has a KeyParser take one item after another, and
 * modifiers and groups call back into Item for what they cover. In the queue a Shift, Ctrl or Alt
 * entry is a toggle, pressing the key the first time and releasing it the next, while other
 * entries stand for a complete stroke. When parsing fails, entries already added stay in the
 * queue.
 */
#include "KeyString.h"
#include <windows.h>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kShift = 16, kCtrl = 17, kAlt = 18, kEnter = 13;

struct KeyName { const char* name; uint8_t code; };
constexpr KeyName kKeyNames[] = {
    {"CAPSLOCK", 0x14}, {"NUMLOCK", 0x90}, {"SCROLLOCK", 0x91}, {"ESCAPE", 0x1B}, {"ESC", 0x1B},
    {"ENTER", 0x0D}, {"HELP", 0x2F}, {"PRTSC", 0x2C}, {"TAB", 0x09}, {"BREAK", 0x11}, {"CLEAR", 0x0C},
    {"BACKSPACE", 0x08}, {"BS", 0x08}, {"BKSP", 0x08}, {"DELETE", 0x2E}, {"DEL", 0x2E}, {"INSERT", 0x2D},
    {"LEFT", 0x25}, {"RIGHT", 0x27}, {"UP", 0x26}, {"DOWN", 0x28}, {"PGUP", 0x21}, {"PGDN", 0x22},
    {"HOME", 0x24}, {"END", 0x23},
};

// The key of a character: its virtual-key code and whether Shift is needed. A character
// the keyboard layout cannot type gives no key and queues nothing.
bool CharacterKey(char c, uint8_t* code, bool* shift) {
    // The low byte is the key code and bit 0x100 means Shift: on a US layout A gives 0x141, so
    // code 0x41 with Shift.
    SHORT scan = VkKeyScanA(c);
    if (scan == -1) return false;
    *code = static_cast<uint8_t>(scan & 0xFF);
    *shift = (scan & 0x100) != 0;
    return true;
}

// A named key, F1 to F16 included.
bool NamedKey(std::string_view name, uint8_t* code) {
    // Lengths are compared first because the view has no terminating zero, and so that ESC is not
    // taken for the start of ESCAPE.
    for (const KeyName& k : kKeyNames)
        if (name.size() == strlen(k.name) && _strnicmp(name.data(), k.name, name.size()) == 0) {
            *code = k.code;
            return true;
        }
    if (name.size() >= 2 && name.size() <= 3 && toupper(static_cast<unsigned char>(name[0])) == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!isdigit(static_cast<unsigned char>(c))) return false;
            n = n * 10 + (c - '0');
        }
        // F12 gives 0x70 + 11 = 0x7B; F0 and F17 fall outside and are not names.
        if (n >= 1 && n <= 16) {
            *code = static_cast<uint8_t>(0x70 + n - 1);
            return true;
        }
    }
    return false;
}

// One pair of Shift entries surrounds all the repeats: a count of 3 with Shift queues five
// entries.
void PushKey(KeyEventQueue* queue, uint8_t code, bool shift, uint32_t count) {
    if (shift) queue->push_back(kShift);
    for (uint32_t i = 0; i < count; ++i) queue->push_back(code);
    if (shift) queue->push_back(kShift);
}

// The nested calls share the position at_, so an item handled inside a modifier or group is
// already consumed when the outer call continues.
class KeyParser {
public:
    KeyParser(std::string_view text, KeyEventQueue* queue) : text_(text), queue_(queue) {}
    // One item; `ended` when the text is over.
    int16_t Item(bool* ended) {
        *ended = at_ >= text_.size();
        if (*ended) return 0;
        char c = text_[at_++];
        switch (c) {
        case '+': return Held(kShift);
        case '^': return Held(kCtrl);
        case '%': return Held(kAlt);
        case '(': return Group();
        case '~': queue_->push_back(kEnter); return 0;
        case '{': return Braced();
        default: return Character(c, 1);
        }
    }
private:
    int16_t Held(uint16_t modifier) {
        queue_->push_back(modifier);
        bool ended = false;
        int16_t status = Item(&ended);
        // Queued even when the item failed or the text ended, so the toggle is closed again. A
        // group counts as one item, so +(ab) holds Shift across both letters.
        queue_->push_back(modifier);
        return status;
    }
    int16_t Group() {
        while (true) {
            if (at_ >= text_.size()) return kKeysUnterminatedGroup;
            // The closing parenthesis is recognized here and not in Item, so one outside a group
            // is typed as an ordinary character.
            if (text_[at_] == ')') { ++at_; return 0; }
            bool ended = false;
            if (int16_t status = Item(&ended)) return status;
        }
    }
    int16_t Character(char c, uint32_t count) {
        uint8_t code = 0;
        bool shift = false;
        if (CharacterKey(c, &code, &shift)) PushKey(queue_, code, shift, count);
        return 0;
    }
    int16_t Braced() {
        // The first character is stepped over even if it is a brace or blank: {}} names the
        // closing brace, while {} with nothing after it is unterminated.
        size_t start = at_;
        if (at_ < text_.size() && (text_[at_] == '}' || text_[at_] == ' ')) ++at_;   // the key is that character
        while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '}') ++at_;
        if (at_ >= text_.size()) return kKeysUnterminatedBrace;
        std::string_view name = text_.substr(start, at_ - start);
        uint32_t count = 1;
        if (text_[at_] == ' ') {
            size_t digits = ++at_;
            uint64_t n = 0;
            while (at_ < text_.size() && isdigit(static_cast<unsigned char>(text_[at_]))) {
                n = n * 10 + static_cast<uint64_t>(text_[at_++] - '0');
                // Checked after each digit, so a long run of digits stops early and n cannot
                // overflow.
                if (n > kKeyRepeatMax) return kKeysBadCount;
            }
            // A blank with no digits after it and a count of 0 are both refused.
            if (at_ == digits || n == 0) return kKeysBadCount;
            count = static_cast<uint32_t>(n);
        }
        if (at_ >= text_.size() || text_[at_] != '}') return kKeysUnterminatedBrace;
        ++at_;
        uint8_t code = 0;
        if (NamedKey(name, &code)) {
            PushKey(queue_, code, false, count);
            return 0;
        }
        // Names are tried first, so what remains with one character is a literal key: {+} types a
        // plus sign, and {a 3} types a three times.
        if (name.size() == 1) return Character(name[0], count);
        return kKeysUnknownName;
    }

    std::string_view text_;
    size_t at_ = 0;
    KeyEventQueue* queue_;
};

}  // namespace

// New entries are added after whatever the queue already holds.
int16_t ParseKeyString(std::string_view text, KeyEventQueue* queue) {
    KeyParser parser(text, queue);
    while (true) {
        bool ended = false;
        if (int16_t status = parser.Item(&ended)) return status;
        if (ended) return 0;
    }
}

std::vector<PlayedKey> PlayKeyEvents(const KeyEventQueue& queue) {
    std::vector<PlayedKey> played;
    bool shift = false, ctrl = false, alt = false, pressedSinceAlt = false;
    for (uint16_t entry : queue) {
        if (entry == kShift || entry == kCtrl || entry == kAlt) {
            bool& state = entry == kShift ? shift : entry == kCtrl ? ctrl : alt;
            state = !state;
            bool system;
            if (entry == kAlt) {
                // Pressing Alt is a system event unless Ctrl is down; releasing it is one only if
                // no ordinary key was struck meanwhile. For Alt, F4, Alt the Alt press and both F4
                // events are system, and the Alt release is not.
                system = state ? !ctrl : !ctrl && !pressedSinceAlt;
                if (state) pressedSinceAlt = false;
            } else {
                // The state has already flipped, so with Alt held, pressing Ctrl is not a system
                // event but releasing it is.
                system = alt && !ctrl;
            }
            played.push_back({static_cast<uint8_t>(entry), state, system});
            continue;
        }
        bool system = alt && !ctrl;
        played.push_back({static_cast<uint8_t>(entry), true, system});
        played.push_back({static_cast<uint8_t>(entry), false, system});
        // Set by ordinary keys only; Shift and Ctrl leave the loop body earlier, so using them
        // during Alt does not change how its release is classed.
        pressedSinceAlt = true;
    }
    return played;
}
