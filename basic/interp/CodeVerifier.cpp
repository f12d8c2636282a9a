#include "CodeVerifier.h"
#include <vector>
#include "Machine.h"
#include "ModuleImage.h"
#include "pcode/OpcodeTables.h"

namespace {

uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Where control may go from the instruction at `at` of length `length` besides the next
// instruction: relative targets are counted from the end of the operand that holds them.
void CollectTargets(const uint8_t* code, uint32_t at, uint32_t length, std::vector<int64_t>* targets) {
    uint16_t op = WordAt(code + at);
    const uint8_t* operands = code + at + 2;
    int64_t end = at + length;
    switch (GetOperandLayout(op)) {
    case OperandLayout::JB: targets->push_back(end + operands[0]); return;
    case OperandLayout::JW: targets->push_back(end + static_cast<int16_t>(WordAt(operands))); return;
    case OperandLayout::ON_GOTO: {
        uint16_t count = WordAt(operands);
        for (uint32_t entry = 0; entry + 1 < count / 2u; ++entry) {
            int64_t entryEnd = at + 4 + 2 * (entry + 1);
            targets->push_back(entryEnd + static_cast<int16_t>(WordAt(operands + 2 + 2 * entry)));
        }
        return;
    }
    default: break;
    }
    switch (op) {
    case OPC_ON_ERROR: {
        // 0x7FFF (no handler) and 0x7FFE (Resume Next) are the only words that are not
        // a handler's relative place; a backward one (a handler above the statement) is
        // checked as every other target is.
        uint16_t w = WordAt(operands);
        if (w != 0x7FFE && w != 0x7FFF) targets->push_back(end + static_cast<int16_t>(w));
        return;
    }
    case OPC_RESUME: {
        uint16_t w = WordAt(operands);
        if (w != 0xFFFF) targets->push_back(end + static_cast<int16_t>(w));
        return;
    }
    case OPC_FOR_ENTER_I: case OPC_FOR_ENTER_L: case OPC_FOR_ENTER_F:
    case OPC_FOR_ENTER_D: case OPC_FOR_ENTER_C: case OPC_FOR_ENTER_V:
        targets->push_back(end + static_cast<int16_t>(WordAt(operands + 6)));
        return;
    case OPC_FOR_NEXT_I: case OPC_FOR_NEXT_L: case OPC_FOR_NEXT_F:
    case OPC_FOR_NEXT_D: case OPC_FOR_NEXT_C: case OPC_FOR_NEXT_V:
        targets->push_back(end + static_cast<int16_t>(WordAt(operands + 8)));
        return;
    default: return;
    }
}

bool EndsControl(uint16_t op) {
    return op == OPC_LEAVE || op == OPC_JUMP_B || op == OPC_JUMP_W || op == OPC_HALT || op == OPC_RESUME ||
           op == OPC_RESUME_NEXT || op == OPC_ERROR;
}

// Error handlers and Resume targets are entered from the error path, which reloads the
// stack top the error routines left and checks it, not from the instruction before.
bool EntersFromErrorPath(uint16_t op) { return op == OPC_ON_ERROR || op == OPC_RESUME; }

constexpr int32_t kUnknownDepth = -1;
// A join whose state keeps changing after this many visits belongs to a loop whose
// stack use grows: it is refused rather than followed to the bound byte by byte.
constexpr uint8_t kMaxJoinVisits = 32;

// What is known about the stack at an instruction start: the depth of the frame's
// evaluation stack (kUnknownDepth after an instruction whose effect varies), and how far
// the stack top may lie from the position the last checked instruction left, [low, high]
// (0 is always inside: execution may also start there from a checked position).
struct StackState {
    bool reached = false;
    uint8_t visits = 0;
    int32_t depth = kUnknownDepth;
    int32_t low = 0;
    int32_t high = 0;
};

class StackAnalysis {
public:
    StackAnalysis(const uint8_t* code, uint32_t size, const std::vector<uint8_t>& starts)
        : code_(code), size_(size), starts_(starts), states_(size) {}

    // From the entry first; then from every instruction no path reaches, as if execution
    // started there from a checked position (Resume Next and a debugger's next statement
    // land on statements the flow does not show).
    CodeFault Run() {
        if (CodeFault f = Drain(0); f != CodeFault::None) return f;
        for (uint32_t at = 0; at < size_; ++at)
            if (starts_[at] && !states_[at].reached)
                if (CodeFault f = Drain(at); f != CodeFault::None) return f;
        return CodeFault::None;
    }

private:
    CodeFault Drain(uint32_t entry) {
        if (CodeFault f = Meet(entry, StackState{true, 0, kUnknownDepth, 0, 0}); f != CodeFault::None) return f;
        while (!work_.empty()) {
            uint32_t at = work_.back();
            work_.pop_back();
            if (CodeFault f = Step(at); f != CodeFault::None) return f;
        }
        return CodeFault::None;
    }

    CodeFault Step(uint32_t at) {
        uint16_t op = WordAt(code_ + at);
        uint32_t length = MeasureInstruction(code_, size_, at);
        StackState out = states_[at];
        StackEffect effect = GetStackEffect(op);
        if (op == OPC_ENTER_B || op == OPC_ENTER_W) {
            out.depth = 0;   // the new frame's evaluation stack starts empty
            out.low = out.high = 0;
        } else if (effect.kind == StackEffectKind::Varies) {
            out.depth = kUnknownDepth;
            out.low = out.high = 0;
        } else {
            if (out.depth != kUnknownDepth) {
                if (out.depth < effect.pops) return CodeFault::StackUnderflow;
                out.depth += effect.pushes - effect.pops;
            }
            if (effect.kind == StackEffectKind::Unchecked) {
                if (out.low - effect.pops < -kUncheckedDriftBytes || out.high + effect.pushes > kUncheckedDriftBytes)
                    return CodeFault::UnboundedStack;
                out.low += effect.pushes - effect.pops;
                out.high += effect.pushes - effect.pops;
            } else {
                out.low = out.high = 0;
            }
        }
        if (!EndsControl(op) && at + length < size_)
            if (CodeFault f = Meet(at + length, out); f != CodeFault::None) return f;
        std::vector<int64_t> targets;
        CollectTargets(code_, at, length, &targets);
        StackState entered{true, 0, kUnknownDepth, 0, 0};
        for (int64_t target : targets)
            if (CodeFault f = Meet(static_cast<uint32_t>(target), EntersFromErrorPath(op) ? entered : out);
                f != CodeFault::None)
                return f;
        return CodeFault::None;
    }

    CodeFault Meet(uint32_t at, StackState in) {
        StackState& s = states_[at];
        in.low = in.low < 0 ? in.low : 0;
        in.high = in.high > 0 ? in.high : 0;
        if (!s.reached) {
            s = in;
            s.reached = true;
            work_.push_back(at);
            return CodeFault::None;
        }
        bool changed = false;
        if (s.depth != in.depth) {
            if (s.depth != kUnknownDepth && in.depth != kUnknownDepth) return CodeFault::DepthMismatch;
            changed = s.depth != kUnknownDepth;
            s.depth = kUnknownDepth;
        }
        if (in.low < s.low) { s.low = in.low; changed = true; }
        if (in.high > s.high) { s.high = in.high; changed = true; }
        if (changed) {
            if (++s.visits > kMaxJoinVisits) return CodeFault::UnboundedStack;
            work_.push_back(at);
        }
        return CodeFault::None;
    }

    const uint8_t* code_;
    uint32_t size_;
    const std::vector<uint8_t>& starts_;
    std::vector<StackState> states_;
    std::vector<uint32_t> work_;
};

// The frame offsets among the operands of an unchecked instruction (its handler reads
// and writes fp + offset without a frame-bound check); false when it has none.
bool FrameOperands(const uint8_t* code, uint32_t at, std::vector<int32_t>* offsets) {
    uint16_t op = WordAt(code + at);
    const uint8_t* operands = code + at + 2;
    auto word = [&](int i) { return static_cast<int32_t>(static_cast<int16_t>(WordAt(operands + 2 * i))); };
    offsets->clear();
    switch (op) {
    case OPC_FOR_ENTER_I: case OPC_FOR_ENTER_L: case OPC_FOR_ENTER_F: case OPC_FOR_ENTER_D:
        *offsets = {word(0), word(1)};   // limit and step
        return true;
    case OPC_FOR_NEXT_I: case OPC_FOR_NEXT_L: case OPC_FOR_NEXT_F: case OPC_FOR_NEXT_D:
        *offsets = {word(0), word(1), word(2)};   // counter address, limit and step
        return true;
    case OPC_CONST_STRING_B: offsets->push_back(static_cast<int8_t>(operands[0])); return true;
    case OPC_CONST_STRING_W: offsets->push_back(word(0)); return true;   // the descriptor's slot
    case OPC_OP_NOPOP_2_B: case OPC_OP_NOPOP_4_B: case OPC_OP_NOPOP_8_B:
    case OPC_OP_NOPOP_2_W: case OPC_OP_NOPOP_4_W: case OPC_OP_NOPOP_8_W:
        break;
    default: {
        OpcodeFamily family = GetOpcodeFamily(op);
        if (family != OpcodeFamily::LOCAL && family != OpcodeFamily::PARAM && family != OpcodeFamily::REF) return false;
        break;
    }
    }
    switch (GetOperandLayout(op)) {
    case OperandLayout::B: offsets->push_back(static_cast<int8_t>(operands[0])); return true;
    case OperandLayout::W: offsets->push_back(word(0)); return true;
    default: return false;
    }
}

// No frame offset lies in the call record or header; those of unchecked instructions lie
// in the frame ENTER builds: from the result place (up to a Variant's 16 bytes) below the
// arguments, the call record and the header to the end of the frame data. (What they read or write beyond such an offset, at most
// 16 bytes, stays inside the stack's guard zone.)
bool FrameOffsetsFit(const uint8_t* code, uint32_t size) {
    EnterOperands enter = EnterOperandsAt(code);
    uint32_t dataBytes = enter.dataBytes;
    uint32_t argumentBytes = enter.argBytes;
    int32_t lowest = -static_cast<int32_t>(frame::kHeader + frame::kRecord + argumentBytes + 16);
    int32_t highest = static_cast<int32_t>(dataBytes);
    // The call record and the header are the machine's: no instruction addresses them
    // (the last argument ends where the record starts, and arguments take 4 bytes or more).
    constexpr int32_t kRecordFloor = -static_cast<int32_t>(frame::kHeader + frame::kRecord) - 4;
    std::vector<int32_t> offsets;
    for (uint32_t at = 0; at < size; at += MeasureInstruction(code, size, at)) {
        if (!FrameOperands(code, at, &offsets)) continue;
        bool unchecked = RunsUnchecked(WordAt(code + at));
        for (int32_t offset : offsets) {
            if (offset > kRecordFloor && offset < 0) return false;
            if (unchecked && (offset < lowest || offset > highest)) return false;
        }
    }
    return true;
}

bool IsMarker(uint16_t op) {
    return op == OPC_STATEMENT_B || op == OPC_STATEMENT_W || op == OPC_BREAKPT_B || op == OPC_BREAKPT_W;
}

// Statement markers are where a run is counted for the host's statement check, halted, and
// where other OS threads get the thread's lock: a loop that passes none would run on past
// every halt. Every cycle of the flow must pass a marker (a depth-first walk that stops at
// markers finds no path back to an instruction still on its way), and every error handler
// starts with one, since the error path that leads there can be a loop of its own (an
// instruction that fails again and again, resumed or jumped back to from its handler).
bool EveryLoopPassesAMarker(const uint8_t* code, uint32_t size, const std::vector<uint8_t>& starts) {
    // Each instruction's successors, laid out once: first[at] .. first[next start].
    std::vector<uint32_t> first(size + 1, 0);
    std::vector<uint32_t> edges;
    std::vector<int64_t> targets;
    for (uint32_t at = 0; at < size;) {
        uint32_t length = MeasureInstruction(code, size, at);
        uint16_t op = WordAt(code + at);
        first[at] = static_cast<uint32_t>(edges.size());
        targets.clear();
        if (!EndsControl(op) && at + length < size) targets.push_back(at + length);
        size_t fallThrough = targets.size();
        CollectTargets(code, at, length, &targets);
        if (op == OPC_ON_ERROR && targets.size() > fallThrough && !IsMarker(WordAt(code + targets.back()))) return false;
        for (int64_t to : targets)
            if (!IsMarker(WordAt(code + to))) edges.push_back(static_cast<uint32_t>(to));
        at += length;
        first[at] = static_cast<uint32_t>(edges.size());
    }
    enum : uint8_t { kUnseen, kOnPath, kDone };
    std::vector<uint8_t> state(size, kUnseen);
    struct Visit { uint32_t at; uint32_t next; uint32_t end; };
    std::vector<Visit> path;
    for (uint32_t root = 0; root < size; ++root) {
        if (!starts[root] || state[root] != kUnseen || IsMarker(WordAt(code + root))) continue;
        state[root] = kOnPath;
        path.push_back({root, first[root], first[root + MeasureInstruction(code, size, root)]});
        while (!path.empty()) {
            Visit& v = path.back();
            if (v.next == v.end) {
                state[v.at] = kDone;
                path.pop_back();
                continue;
            }
            uint32_t to = edges[v.next++];
            if (state[to] == kDone) continue;
            if (state[to] == kOnPath) return false;
            state[to] = kOnPath;
            path.push_back({to, first[to], first[to + MeasureInstruction(code, size, to)]});
        }
    }
    return true;
}

int16_t Refuse(CodeFault reason, CodeFault* fault) {
    if (fault) *fault = reason;
    return image::kErrBadFormat;
}

}  // namespace

int16_t VerifyProcedureCode(const uint8_t* code, uint32_t size, CodeFault* fault) {
    if (fault) *fault = CodeFault::None;
    if (!code || size < 2) return Refuse(CodeFault::Malformed, fault);
    std::vector<uint8_t> starts(size, 0);
    std::vector<int64_t> targets;
    uint32_t at = 0;
    uint16_t last = 0;
    while (at < size) {
        uint32_t length = MeasureInstruction(code, size, at);
        if (length == 0) return Refuse(CodeFault::Malformed, fault);
        starts[at] = 1;
        last = WordAt(code + at);
        CollectTargets(code, at, length, &targets);
        at += length;
    }
    uint16_t first = WordAt(code);
    if (first != OPC_ENTER_B && first != OPC_ENTER_W) return Refuse(CodeFault::Malformed, fault);
    if (!EndsControl(last)) return Refuse(CodeFault::Malformed, fault);
    for (int64_t target : targets)
        if (target < 0 || target >= size || !starts[static_cast<size_t>(target)])
            return Refuse(CodeFault::BadTarget, fault);
    if (!FrameOffsetsFit(code, size)) return Refuse(CodeFault::FrameOffset, fault);
    CodeFault stack = StackAnalysis(code, size, starts).Run();
    if (stack != CodeFault::None) return Refuse(stack, fault);
    if (!EveryLoopPassesAMarker(code, size, starts)) return Refuse(CodeFault::LoopWithoutMarker, fault);
    return 0;
}
