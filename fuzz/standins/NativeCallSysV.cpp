// The machine's native-call routine for the host build: the System V x86-64 convention,
// where integer and pointer arguments take RDI, RSI, RDX, RCX, R8 and R9 in their own
// order and Single and Double ones XMM0-XMM7 in theirs, the rest going to the stack in
// argument order. The caller marks which slots are floating; RAX is returned and XMM0
// stored. A processor fault in the callee is not caught here: under the sanitizers it
// ends the run with its report, a finding.
#include <cstring>
#include "NativeCall.h"

extern "C" uint64_t ElvaneSysVInvoke(const void* entry, const uint64_t* integers, const uint64_t* floatings,
                                     const uint64_t* stack, uint64_t stackCount, double* floatingResult);

asm(R"(
    .text
    .p2align 4
    .globl ElvaneSysVInvoke
    .type ElvaneSysVInvoke, @function
ElvaneSysVInvoke:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    pushq %rbx
    pushq %r12
    movq %rdi, %rbx
    movq %r9, %r12
    leaq 15(,%r8,8), %rax
    andq $-16, %rax
    subq %rax, %rsp
    xorl %eax, %eax
1:
    cmpq %r8, %rax
    jae 2f
    movq (%rcx,%rax,8), %r10
    movq %r10, (%rsp,%rax,8)
    incq %rax
    jmp 1b
2:
    movq 0(%rdx), %xmm0
    movq 8(%rdx), %xmm1
    movq 16(%rdx), %xmm2
    movq 24(%rdx), %xmm3
    movq 32(%rdx), %xmm4
    movq 40(%rdx), %xmm5
    movq 48(%rdx), %xmm6
    movq 56(%rdx), %xmm7
    movq %rsi, %r10
    movq 0(%r10), %rdi
    movq 8(%r10), %rsi
    movq 16(%r10), %rdx
    movq 24(%r10), %rcx
    movq 32(%r10), %r8
    movq 40(%r10), %r9
    movl $8, %eax
    callq *%rbx
    movsd %xmm0, (%r12)
    leaq -16(%rbp), %rsp
    popq %r12
    popq %rbx
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size ElvaneSysVInvoke, .-ElvaneSysVInvoke
    .section .note.GNU-stack, "", @progbits
    .text
)");

NativeResult CallNative(const void* entry, const uint64_t* slots, uint32_t count, uint64_t floatingSlots) {
    constexpr uint32_t kIntegerRegisters = 6, kFloatingRegisters = 8, kMostSlots = 64;
    uint64_t integers[kIntegerRegisters] = {}, floatings[kFloatingRegisters] = {}, stack[kMostSlots] = {};
    uint32_t integerCount = 0, floatingCount = 0, stackCount = 0;
    NativeResult result{};
    if (count > kMostSlots) {
        result.fault = 1;
        return result;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bool floating = i < 64 && (floatingSlots >> i & 1);
        if (floating && floatingCount < kFloatingRegisters) floatings[floatingCount++] = slots[i];
        else if (!floating && integerCount < kIntegerRegisters) integers[integerCount++] = slots[i];
        else stack[stackCount++] = slots[i];
    }
    result.integer = ElvaneSysVInvoke(entry, integers, floatings, stack, stackCount, &result.floating);
    return result;
}
