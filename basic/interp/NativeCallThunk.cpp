// The one routine through which the machine calls native code, for the x64 Windows
// convention: the first four 64-bit slots go to RCX, RDX, R8, R9 and to XMM0-XMM3 alike
// (so any mix of integer, pointer, Single and Double arguments is served), the rest to
// the stack above 32 bytes of shadow space. RAX is returned and XMM0 stored. The frame
// carries unwind information, so an exception thrown by the callee unwinds through it.
#include "NativeCall.h"

asm(R"(
    .text
    .p2align 4
    .globl ZelNativeCallThunk
    .def ZelNativeCallThunk; .scl 2; .type 32; .endef
    .seh_proc ZelNativeCallThunk
ZelNativeCallThunk:
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rsi
    .seh_pushreg %rsi
    pushq %rdi
    .seh_pushreg %rdi
    pushq %rbx
    .seh_pushreg %rbx
    subq $8, %rsp
    .seh_stackalloc 8
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    movq %rcx, %rbx
    movq %rdx, %rsi
    movl %r8d, %edi
    movq %r9, 72(%rbp)
    xorl %eax, %eax
    cmpl $4, %edi
    jbe 1f
    leal -4(%rdi), %eax
1:
    leaq 47(,%rax,8), %rcx
    andq $-16, %rcx
    subq %rcx, %rsp
    xorl %ecx, %ecx
2:
    cmpl %eax, %ecx
    jae 3f
    movq 32(%rsi,%rcx,8), %rdx
    movq %rdx, 32(%rsp,%rcx,8)
    incl %ecx
    jmp 2b
3:
    movq 0(%rsi), %rcx
    movq %rcx, %xmm0
    movq 8(%rsi), %rdx
    movq %rdx, %xmm1
    movq 16(%rsi), %r8
    movq %r8, %xmm2
    movq 24(%rsi), %r9
    movq %r9, %xmm3
    callq *%rbx
    movq 72(%rbp), %rcx
    movsd %xmm0, (%rcx)
    leaq 8(%rbp), %rsp
    popq %rbx
    popq %rdi
    popq %rsi
    popq %rbp
    ret
    .seh_endproc
)");

NativeResult CallNative(const void* entry, const uint64_t* slots, uint32_t count) {
    uint64_t padded[kNativeRegisterSlots] = {};
    const uint64_t* arguments = slots;
    if (count < kNativeRegisterSlots) {
        for (uint32_t i = 0; i < count; ++i) padded[i] = slots[i];
        arguments = padded;
    }
    NativeResult result{};
    result.integer = ZelNativeCallThunk(entry, arguments, count, &result.floating);
    return result;
}
