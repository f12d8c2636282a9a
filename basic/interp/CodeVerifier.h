// Checks a procedure's p-code before it first runs: code from project and form files is
// untrusted, so the machine only ever executes code that passed here.
#pragma once
#include <cstdint>

// How far the stack top may move from the last checked position over a run of
// instructions that run without stack checks (STACK_FAST in the instruction list); the
// thread's stack guard zones are at least this wide.
constexpr int32_t kUncheckedDriftBytes = 4096;

// Why code was refused.
enum class CodeFault : uint8_t {
    None,
    Malformed,        // unknown opcode, an instruction past the end, no ENTER first, falls off the end
    BadTarget,        // a jump, handler or loop target that is not an instruction start
    FrameOffset,      // an unchecked instruction addresses outside the frame ENTER builds
    StackUnderflow,   // an instruction pops more than the frame's evaluation stack holds
    DepthMismatch,    // paths meet with different stack depths
    UnboundedStack,   // unchecked instructions could move the stack top past the bound
    LoopWithoutMarker,   // a loop passes no statement marker, or an error handler starts without one
};

// 0 when the code is sound: every instruction is a known opcode that fits the buffer,
// the first is ENTER, the last cannot fall off the end, every jump, handler and loop
// target is the start of an instruction of the same procedure, the frame offsets of
// unchecked instructions lie inside the frame ENTER builds, and the stack-depth
// analysis holds: where the depth is known (from ENTER on, through instructions of a
// fixed stack effect) no instruction pops below the frame's evaluation stack and paths
// meet with one depth, and no run of unchecked instructions moves the stack top more
// than kUncheckedDriftBytes from where the last checked instruction left it, every loop
// passes a statement marker and every error handler starts with one. Otherwise
// -1013 ("Bad module format"), with the reason in *fault when given.
int16_t VerifyProcedureCode(const uint8_t* code, uint32_t size, CodeFault* fault = nullptr);
