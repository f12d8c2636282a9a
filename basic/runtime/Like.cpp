// The Like operator's pattern match: * any run, ? one character, # one digit, [list] and
// [!list] one character of (not of) the list with x-y ranges; backtracking at the last *.
#include <windows.h>
#include "Variant.h"

namespace {

constexpr int16_t kErrInvalidPattern = 93;

bool PatternIsValid(const char* p) {
    for (; *p; ++p) {
        if (*p != '[') continue;
        while (*p && *p != ']') ++p;
        if (!*p) return false;
    }
    return true;
}

bool SameCharacter(char a, char b, bool text) {
    if (!text) return a == b;
    char one[2] = {a, 0}, other[2] = {b, 0};
    return lstrcmpiA(one, other) == 0;
}

bool IsDigitCharacter(char c, bool text) {
    if (!text) return c >= '0' && c <= '9';
    return IsCharAlphaNumericA(c) && !IsCharAlphaA(c);
}

char Folded(char c, bool text) {
    if (!text) return c;
    return static_cast<char>(reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c))))));
}

// Matches c against the list after '[' at p; *end receives the position after ']'.
bool InList(const char* p, char c, bool text, const char** end) {
    bool negate = *p == '!';
    if (negate) ++p;
    bool found = false;
    signed char value = static_cast<signed char>(Folded(c, text));
    while (*p != ']') {
        signed char low = static_cast<signed char>(Folded(*p, text)), high = low;
        if (p[1] == '-' && p[2] && p[2] != ']') {
            high = static_cast<signed char>(Folded(p[2], text));
            p += 2;
        }
        if (value >= low && value <= high) found = true;
        ++p;
    }
    *end = p + 1;
    return found != negate;
}

// One pattern element against one character; *next receives the pattern position after it.
bool MatchOne(const char* p, char c, bool text, const char** next) {
    *next = p + 1;
    switch (*p) {
    case '?': return true;
    case '#': return IsDigitCharacter(c, text);
    case '[': return InList(p + 1, c, text, next);
    default: return SameCharacter(*p, c, text);
    }
}

int16_t Like(const char* s, const char* p, bool text) {
    if (!s) s = "";
    if (!p) p = "";
    if (!PatternIsValid(p)) return kErrInvalidPattern;
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    for (;;) {
        if (*p == '*') {
            while (*p == '*') ++p;
            starPattern = p;
            starText = s;
            continue;
        }
        if (!*s) return *p ? 0 : -1;
        const char* next;
        if (*p && MatchOne(p, *s, text, &next)) {
            p = next;
            ++s;
            continue;
        }
        if (!starPattern || !*starText) return 0;
        s = ++starText;
        p = starPattern;
    }
}

}  // namespace

int16_t LikeBinary(zelErrorSink*, const char* text, const char* pattern) { return Like(text, pattern, false); }
int16_t LikeText(zelErrorSink*, const char* text, const char* pattern) { return Like(text, pattern, true); }
