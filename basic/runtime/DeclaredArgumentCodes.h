// The argument descriptor codes of a call of a declared DLL procedure, as the compiler
// writes them beside the call and the interpreter reads them: one byte per parameter
// saying how the value travels on the interpreter's stack.
#pragma once
#include <cstdint>

namespace declared {

enum DescriptorCode : uint8_t {
    kCodeInteger = 2, kCodeFourBytes = 4, kCodeReference = 0x81, kCodeVariant = 0x82, kCodeVariantRef = 0x83,
    kCodeString = 0x84, kCodeStringRef = 0x85, kCodeNull = 0x86, kCodeDouble = 0x87, kCodeSingle = 0x88,
    kCodeCurrency = 0x89, kCodeDoubleRef = 0x8A, kCodeCurrencyRef = 0x8B,
    // The calling thread's context, which procedures the host registered may take (type 9):
    // the compiler pushes a placeholder slot, the interpreter passes the context.
    kCodeContext = 0x8C,
};

// Interpreter-stack bytes of an argument by its descriptor code.
inline uint32_t StackBytesOf(uint8_t code) {
    if (code == kCodeVariant) return 16;
    if (code == kCodeDouble || code == kCodeCurrency) return 8;
    if (code >= 0x80) return 4;
    return (code + 3u) & ~3u;
}

}  // namespace declared
