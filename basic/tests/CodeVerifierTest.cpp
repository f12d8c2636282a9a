// The verifier's stack-depth and frame analysis: code whose unchecked instructions could
// leave the stack or the frame is refused with its reason, sound shapes pass.
#include <gtest/gtest.h>
#include "CodeVerifier.h"
#include "FusedInstructions.h"
#include "PcodeAssembler.h"

namespace {

using pasm::Code;

struct Case {
    const char* what;
    Code code;
    CodeFault fault;
};

// A loop whose every turn pushes once more; `known` starts it at a known depth (the
// paths then meet with two depths), otherwise after an instruction whose effect varies.
Code GrowingLoop(bool known) {
    Code c;
    c.Enter(0, 0, 0, 0);
    if (!known) c.Op(OPC_POP_V);
    c.Label("top").Op(OPC_PUSHI_1).JumpW(OPC_JUMP_W, "top");
    return c;
}

// `pushes` unchecked pushes in a row after an instruction whose effect varies.
Code LongRun(int pushes) {
    Code c;
    c.Enter(0, 0, 0, 0).Op(OPC_POP_V);
    for (int i = 0; i < pushes; ++i) c.Op(OPC_PUSHZ8);
    return c.Leave();
}

Code LocalRead(int16_t offset, uint8_t dataBytes, uint8_t argumentBytes) {
    Code c;
    c.Enter(0, dataBytes, argumentBytes, 0).Op(OPC_PUSH_LOC4_W).SW(offset).Op(OPC_POP4);
    return c.Leave();
}

TEST(CodeVerifier, RefusesCodeWhoseStackUseItCannotBound) {
    Code underflow;
    underflow.Enter(0, 0, 0, 0).Op(OPC_PUSHI_1).Op(OPC_ADD_L).Leave();
    Code mismatch;
    mismatch.Enter(0, 0, 0, 0).Op(OPC_PUSHI_1).JumpW(OPC_JUMPIF_FALSE_W, "join").Op(OPC_PUSHI_2);
    mismatch.Label("join").Leave();
    Code afterVariesPop;   // the depth is not known after a Variant's pop
    afterVariesPop.Enter(0, 0, 0, 0).Op(OPC_POP_V).Op(OPC_POP4).Op(OPC_POP4).Leave();
    Code handlerEntry;   // the handler starts at an unknown depth: its pop is not refused
    handlerEntry.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).TargetW("handler", 0).Leave();
    handlerEntry.Label("handler").Statement(1).Op(OPC_POP4).Leave();
    Code forLoop;   // FOR with its five values, the body's jump back at the same depth
    forLoop.Enter(0, 16, 0, 0).Op(OPC_PUSHA_LOC_B).SB(12).Op(OPC_PUSHA_LOC_B).SB(0);
    forLoop.Op(OPC_PUSHI_1).Op(OPC_PUSHI_9).Op(OPC_PUSHI_1).Op(OPC_FOR_ENTER_L).W(8).W(4).W(253).TargetW("done", 0);
    forLoop.Label("body").Statement(1).Op(OPC_PUSH_LOC4_B).SB(0).Op(OPC_POP4);
    forLoop.Op(OPC_FOR_NEXT_L).W(12).W(8).W(4).W(253).TargetW("body", 0);
    forLoop.Label("done").Leave();

    const Case cases[] = {
        {"pop below the frame's evaluation stack", underflow, CodeFault::StackUnderflow},
        {"paths meet with two depths", mismatch, CodeFault::DepthMismatch},
        {"a loop that grows the stack from a known depth", GrowingLoop(true), CodeFault::DepthMismatch},
        {"a loop that grows the stack from an unknown depth", GrowingLoop(false), CodeFault::UnboundedStack},
        {"a run of unchecked pushes past the bound", LongRun(kUncheckedDriftBytes / 8 + 1), CodeFault::UnboundedStack},
        {"a run of unchecked pushes up to the bound", LongRun(kUncheckedDriftBytes / 8), CodeFault::None},
        {"pops after an instruction whose effect varies", afterVariesPop, CodeFault::None},
        {"an error handler's pop", handlerEntry, CodeFault::None},
        {"a FOR loop", forLoop, CodeFault::None},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.code.Finish();
        CodeFault fault = CodeFault::Malformed;
        int16_t status = VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_EQ(status, c.fault == CodeFault::None ? 0 : -1013) << c.what;
    }
}

// An On Error's word is a handler's place relative to the instruction's end, except 0x7FFF
// (no handler) and 0x7FFE (Resume Next): a backward place before the code's start, or a
// word just below those two, names no instruction and is refused; one backward onto an
// instruction passes.
TEST(CodeVerifier, AnErrorHandlerMustStartAnInstructionOfTheCode) {
    struct OnErrorCase { const char* what; uint16_t word; int16_t status; };
    const OnErrorCase cases[] = {{"no handler", 0x7FFF, 0},
                                 {"Resume Next", 0x7FFE, 0},
                                 {"before the code's start", 0xFFC4, -1013},
                                 {"a word below the two kinds", 0x7FFD, -1013},
                                 {"back onto the statement marker", static_cast<uint16_t>(-7), 0}};
    for (const OnErrorCase& c : cases) {
        Code code;   // ENTER_B (6 bytes), a marker (3), then ON_ERROR (4): its end lies 13 bytes in
        code.Enter(0, 0, 0, 0).Statement(0).Op(OPC_ON_ERROR).W(c.word).Leave();
        std::vector<uint8_t> bytes = code.Finish();
        EXPECT_EQ(VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size())), c.status) << c.what;
    }
}

// Statement markers are where a run is counted, halted and lets other OS threads in: a
// loop must pass one on every turn, and an error handler (where a failing statement may
// come back to again and again) must start with one.
TEST(CodeVerifier, EveryLoopPassesAStatementMarker) {
    Code through;   // Do: ...: Loop, its jump back onto the loop's marker
    through.Enter(0, 0, 0, 0).Label("top").Statement(1).Op(OPC_NOP).JumpW(OPC_JUMP_W, "top");
    Code past;      // the jump back lands past the marker
    past.Enter(0, 0, 0, 0).Statement(1).Label("top").Op(OPC_NOP).JumpW(OPC_JUMP_W, "top");
    Code skipped;   // the marker lies inside the loop, but a jump inside it goes round it
    skipped.Enter(0, 0, 0, 0).Label("top").Op(OPC_PUSHI_1).JumpW(OPC_JUMPIF_FALSE_W, "round");
    skipped.Statement(1).Label("round").JumpW(OPC_JUMP_W, "top");
    Code conditional;   // While ... Wend whose test jumps back without a marker
    conditional.Enter(0, 0, 0, 0).Statement(1).Label("top").Op(OPC_PUSHI_1).JumpW(OPC_JUMPIF_TRUE_W, "top");
    conditional.Statement(2).Leave();
    Code forward;   // jumps forward only: no loop
    forward.Enter(0, 0, 0, 0).Op(OPC_PUSHI_1).JumpW(OPC_JUMPIF_FALSE_W, "end").Op(OPC_NOP);
    forward.Label("end").Leave();
    Code bareHandler;   // an error handler that starts without a marker
    bareHandler.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).TargetW("handler", 0).Statement(1).Leave();
    bareHandler.Label("handler").Op(OPC_RESUME_NEXT);
    const Case cases[] = {
        {"a loop through its marker", through, CodeFault::None},
        {"a jump back past the loop's marker", past, CodeFault::LoopWithoutMarker},
        {"a loop whose marker a jump goes round", skipped, CodeFault::LoopWithoutMarker},
        {"a conditional jump back past the marker", conditional, CodeFault::LoopWithoutMarker},
        {"forward jumps without markers", forward, CodeFault::None},
        {"a handler without a marker", bareHandler, CodeFault::LoopWithoutMarker},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.code.Finish();
        CodeFault fault = CodeFault::Malformed;
        EXPECT_EQ(VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault),
                  c.fault == CodeFault::None ? 0 : -1013) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
    }
}

TEST(CodeVerifier, UncheckedFrameOffsetsLieInTheFrameEnterBuilds) {
    // Frame data [0, 8), four bytes of arguments below the 48 bytes of call record and
    // header, a result place of up to 16 bytes below them: offsets -68 to -52 and 0 to 8
    // (the record and header are the machine's).
    const Case cases[] = {
        {"the first local", LocalRead(0, 8, 4), CodeFault::None},
        {"the lowest result byte", LocalRead(-68, 8, 4), CodeFault::None},
        {"below the result place", LocalRead(-69, 8, 4), CodeFault::FrameOffset},
        {"the end of the frame data", LocalRead(8, 8, 4), CodeFault::None},
        {"past the frame data", LocalRead(9, 8, 4), CodeFault::FrameOffset},
        {"the far end of the stack", LocalRead(-32768, 8, 4), CodeFault::FrameOffset},
        {"the last argument", LocalRead(-52, 8, 4), CodeFault::None},
        {"the caller's return offset", LocalRead(-38, 8, 4), CodeFault::FrameOffset},
        {"the lowest byte of the call record", LocalRead(-48, 8, 4), CodeFault::FrameOffset},
        {"the last header word", LocalRead(-4, 8, 4), CodeFault::FrameOffset},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.code.Finish();
        CodeFault fault = CodeFault::Malformed;
        VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
    }
    // FOR_NEXT's three frame operands are each checked.
    Code loop;
    loop.Enter(0, 16, 0, 0).Label("top").Op(OPC_FOR_NEXT_L).W(12).W(8).W(40).W(253).TargetW("top", 0).Leave();
    std::vector<uint8_t> bytes = loop.Finish();
    CodeFault fault = CodeFault::None;
    EXPECT_EQ(VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault), -1013);
    EXPECT_EQ(fault, CodeFault::FrameOffset) << "the step at offset 40 of a 16-byte frame";
}

// The machine's fused opcodes exist only in loaded code: an image holding one is refused
// like any unknown opcode, whatever operand bytes follow it.
TEST(CodeVerifier, RefusesTheMachinesFusedOpcodesInAnImage) {
    for (uint16_t op = kOpcodeCount; op < kMachineOpcodeCount; ++op) {
        Code c;
        c.Enter(0, 16, 0, 0).Op(op);
        for (int i = 0; i < 12; ++i) c.B(0);
        std::vector<uint8_t> bytes = c.Leave().Finish();
        CodeFault fault = CodeFault::None;
        EXPECT_EQ(VerifyProcedureCode(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault), -1013) << op;
        EXPECT_EQ(fault, CodeFault::Malformed) << op;
    }
}

}  // namespace
