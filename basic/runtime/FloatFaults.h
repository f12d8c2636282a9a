// Floating-point fault detection by the status flags, read and cleared in the CPU's own
// registers: the SSE unit's MXCSR, where float and double arithmetic runs, and the x87
// status word, where long double (Currency products) runs. The C library's environment
// calls probe the CPU on every call, which a virtual machine traps at microseconds each.
#pragma once
#include <cstdint>
#include <xmmintrin.h>

namespace floatfaults {

constexpr unsigned kInvalid = 0x01;     // the same bit in MXCSR and the x87 status word
constexpr unsigned kDivideByZero = 0x04;
constexpr unsigned kOverflow = 0x08;
constexpr unsigned kStatusFlags = 0x3F;  // every exception flag, precision and underflow too

// Clears both units' flags and remembers MXCSR's control bits (rounding, masks).
class Watch {
public:
    Watch() : control_(_mm_getcsr() & ~kStatusFlags) { ClearAll(); }
    // The invalid, divide-by-zero and overflow flags raised since the watch began; both
    // units' flags are left clear, so no flag outlives the operation it belongs to.
    unsigned Faults() const {
        unsigned sse = _mm_getcsr();
        unsigned x87 = X87Status();
        ClearAll();
        return (sse | x87) & (kInvalid | kDivideByZero | kOverflow);
    }

private:
    static uint16_t X87Status() {
        uint16_t status;
        __asm__ volatile("fnstsw %0" : "=am"(status));
        return status;
    }
    // fnclex is slow microcode and the x87 unit is rarely used: cleared only when raised.
    void ClearAll() const {
        _mm_setcsr(control_);
        if (X87Status() & kStatusFlags) __asm__ volatile("fnclex");
    }
    unsigned control_;
};

}  // namespace floatfaults
