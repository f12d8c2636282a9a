// A Single property value travels in a pointer-wide slot as its 32 bits.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstring>

inline float AsFloat(LPARAM bits) {
    auto word = uint32_t(bits);
    float value;
    memcpy(&value, &word, sizeof value);
    return value;
}

inline LPARAM FloatBits(float value) {
    uint32_t word;
    memcpy(&word, &value, sizeof word);
    return LPARAM(word);
}
