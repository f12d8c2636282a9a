// The one routine through which the machine calls native code, for the x64 Windows
// convention: the first four 64-bit slots go to RCX, RDX, R8, R9 and to XMM0-XMM3 alike
// (so any mix of integer, pointer, Single and Double arguments is served), the rest to
// the stack above 32 bytes of shadow space. RAX is returned and XMM0 stored. The frame
// carries unwind information, so an exception thrown by the callee unwinds through it.
// A processor fault inside the callee (an access violation, an illegal instruction, an
// integer division by zero) is caught around the call instruction: the scope table of the
// frame names `NativeFaultFilter`, and the system's C scope handler unwinds the callee
// and resumes at the thunk's fault exit, which marks the result as faulted and returns 0.
// Any other exception (C++ ones included) passes on as before.
#include "NativeCall.h"
#include <windows.h>
#include <cstddef>
#include <utility>

namespace {

// The code of the fault the filter took on this thread. Read only after a faulted call:
// a thread_local costs a call and a lock on each use in this run time.
thread_local uint32_t g_nativeFault = 0;

// The thunk writes XMM0 and the fault mark at these offsets of the result.
static_assert(offsetof(NativeResult, floating) == 8 && offsetof(NativeResult, fault) == 16);

}  // namespace

// The scope filter: remembers the fault for CallNative and takes only processor faults.
extern "C" LONG NativeFaultFilter(EXCEPTION_POINTERS* info, void*) {
    switch (info->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        g_nativeFault = info->ExceptionRecord->ExceptionCode;
        return EXCEPTION_EXECUTE_HANDLER;
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
}

asm(R"(
    .text
    .p2align 4
    .globl ZelNativeCallThunk
    .def ZelNativeCallThunk; .scl 2; .type 32; .endef
    .seh_proc ZelNativeCallThunk
    .seh_handler __C_specific_handler, @except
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
.Lguarded_call:
    callq *%rbx
    nop
.Lguarded_end:
    movq 72(%rbp), %rcx
    movsd %xmm0, 8(%rcx)
.Lleave:
    leaq 8(%rbp), %rsp
    popq %rbx
    popq %rdi
    popq %rsi
    popq %rbp
    ret
.Lfaulted:
    movq 72(%rbp), %rcx
    movl $1, 16(%rcx)
    xorl %eax, %eax
    jmp .Lleave
    .seh_handlerdata
    .long 1
    .rva .Lguarded_call, .Lguarded_end, NativeFaultFilter, .Lfaulted
    .text
    .seh_endproc
)");

NativeResult CallNative(const void* entry, const uint64_t* slots, uint32_t count, uint64_t) {
    uint64_t padded[kNativeRegisterSlots] = {};
    const uint64_t* arguments = slots;
    if (count < kNativeRegisterSlots) {
        for (uint32_t i = 0; i < count; ++i) padded[i] = slots[i];
        arguments = padded;
    }
    NativeResult result{};
    result.integer = ZelNativeCallThunk(entry, arguments, count, &result);
    if (result.fault) result.fault = std::exchange(g_nativeFault, 0);
    return result;
}
