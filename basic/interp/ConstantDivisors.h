// Long Mod by a divisor that stays the same while a loop runs (a constant of the code):
// a multiply by the divisor's 64-bit reciprocal instead of a division, which costs several
// times as much. The reciprocals are worked out once per divisor and kept by the thread.
#pragma once
#include <cstdint>

// The reciprocal of |divisor| that LongModulo takes: valid for 2 <= |divisor| <= 2^31 - 1.
inline uint64_t LongModuloReciprocal(int32_t divisor) {
    uint32_t d = divisor < 0 ? 0u - uint32_t(divisor) : uint32_t(divisor);
    return UINT64_MAX / d + 1 + ((d & (d - 1)) == 0 ? 1 : 0);
}

// a Mod divisor (the sign of a, as Mod gives it) for a divisor whose reciprocal is given;
// `magnitude` is |divisor|.
inline int32_t LongModulo(int32_t a, uint64_t reciprocal, uint32_t magnitude) {
    uint64_t low = reciprocal * uint64_t(int64_t(a));
    int32_t high = int32_t(uint64_t((unsigned __int128)low * magnitude >> 64));
    return high - int32_t((magnitude - 1) & uint32_t(a >> 31));
}

// The reciprocals of the last divisors seen, one place per divisor's hash.
struct LongModuloReciprocals {
    struct Entry {
        int32_t divisor = 0;   // 0: none (never a divisor taken here)
        uint32_t magnitude = 0;
        uint64_t reciprocal = 0;
    };
    Entry entries[4];
    // a Mod divisor, for any divisor but 0.
    int32_t Modulo(int32_t a, int32_t divisor) {
        if (divisor == 1 || divisor == -1) return 0;
        if (divisor == INT32_MIN) return a == INT32_MIN ? 0 : a;
        Entry& e = entries[(uint32_t(divisor) * 0x9E3779B1u) >> 30];
        if (e.divisor != divisor) [[unlikely]] {
            e.divisor = divisor;
            e.magnitude = divisor < 0 ? 0u - uint32_t(divisor) : uint32_t(divisor);
            e.reciprocal = LongModuloReciprocal(divisor);
        }
        return LongModulo(a, e.reciprocal, e.magnitude);
    }
};
