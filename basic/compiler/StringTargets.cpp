// LSet, RSet and the Mid statement. The target is any String, fixed-length String or
// Variant place a program can name: a variable, an array element, a record field, a
// field written with a leading period in a With block. The built-in of the target's kind
// receives the value first and the target's address last (a fixed-length String after
// its length). LSet of a record copies the bytes of the smaller of the two records.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "GrammarSupport.h"
#include <algorithm>
#include "Compiler.h"

namespace compiler {
namespace grammar {

namespace {

constexpr int32_t kErrTypeMismatch = -2040, kErrLSetRecord = -2469;

std::vector<Argument>* SubscriptsOf(const Operand* op) { return static_cast<std::vector<Argument>*>(op->arguments); }

// The stored type of the place a reference names (a fixed-length String with its length
// in the high word), or 0 when it names none: a whole array, a call, a constant, a member
// bound when the program runs. A function's own name inside it is its result; a name not
// seen before is declared as a variable.
uint32_t PlaceType(Compiler* c, Operand* target) {
    if (!(target->flags & kOperandReference) || (target->flags & kOperandMemberChain)) return 0;
    if (target->member) return static_cast<const MemberPath*>(target->member)->type;
    if (!target->symbol && !target->hasParentheses && target->name)
        target->symbol = c->DeclareImplicitVariable(target->name, target->type);
    const Symbol* s = target->symbol;
    if (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter && s->kind != SymbolKind::Result))
        return 0;
    const std::vector<Argument>* subscripts = SubscriptsOf(target);
    bool indexed = subscripts && !subscripts->empty();
    uint32_t type = s->type & ~kDtByValue;
    if (type & kDtArray) return indexed ? type & ~(kDtArray | kDtDynamicArray) : 0;
    return indexed || target->hasParentheses ? 0 : type;
}

bool IsTextPlace(uint32_t type) { return type == kDtString || type == kDtVariant || IsFixedString(type); }

// The built-in of a target kind: the String form's name, with "_F" for a fixed-length
// String and the Variant suffix for a Variant.
std::string RoutineFor(const std::string& base, uint32_t type, const char* variantSuffix) {
    if (IsFixedString(type)) return base + "_F";
    if (type == kDtVariant) return base + variantSuffix;
    return base;
}

// Calls the routine with the saved arguments, then (for a fixed-length String) the
// target's length, then the target's address.
void CallWithTarget(Compiler* c, const std::string& routine, std::vector<Argument> args, Operand* target,
                    uint32_t type) {
    if (IsFixedString(type)) {
        Argument length;
        c->MakeIntegerConstant(&length.operand, static_cast<int16_t>(type >> 16));
        args.push_back(length);
    }
    Operand place = *target;
    place.type = type;   // a field's or element's own type, so that its address is what is passed
    args.push_back(c->SaveArgument(&place));
    Operand result;
    if (!c->CompileBuiltinCall(&result, routine.c_str(), &args, true)) c->ReportFirst(-2002, routine);
}

// The address of a record a reference names.
void PushRecordAddress(Compiler* c, Operand* op) {
    if (op->member) {
        c->EmitMemberAddress(*static_cast<const MemberPath*>(op->member));
        return;
    }
    std::vector<Argument>* subscripts = SubscriptsOf(op);
    if (subscripts && !subscripts->empty()) {
        if (!c->EmitElementAddress(op->symbol, *subscripts)) c->Emit(OPC_PUSHZ4);
        return;
    }
    c->EmitPushAddress(*op->symbol);
}

// A plain shared variable whose lock a record copy takes, or null.
const Symbol* SharedRecord(Compiler* c, const Operand* op) {
    if (op->member || op->arguments || !op->symbol) return nullptr;
    return c->SharedLockFor(*op->symbol, true) ? op->symbol : nullptr;
}

// LSet of records: both are records without Strings, Variants or objects, whose bytes
// can be copied as they are; the smaller size is copied.
void RecordLSet(Compiler* c, Operand* target, uint32_t targetType, Operand* value) {
    uint32_t valueType = PlaceType(c, value);
    if ((valueType & kDtKindMask) != kDtRecord || (valueType & kDtArray)) {
        c->Report(kErrTypeMismatch);
        return;
    }
    const RecordType* to = c->RecordOf(targetType);
    const RecordType* from = c->RecordOf(valueType);
    if (!to || !from) return;
    // A byte copy would share Strings and object references without counting them.
    if (to->needsWalk || from->needsWalk) {
        c->Report(kErrLSetRecord);
        return;
    }
    const Symbol* lockTarget = SharedRecord(c, target);
    const Symbol* lockSource = SharedRecord(c, value);
    if (lockSource == lockTarget) lockSource = nullptr;
    bool locked = c->EmitSharedLocks(lockTarget, lockSource);
    PushRecordAddress(c, value);
    PushRecordAddress(c, target);
    c->Emit(OPC_COPY_REC_W);
    c->EmitWord(std::min(to->size, from->size));
    if (locked) c->Emit(OPC_UNLOCK);
}

}  // namespace

void StringTargetStatement(Compiler* c, const char* routine, Operand* target, Operand* value) {
    Argument text = c->SaveArgument(value);
    if (target->flags & kOperandMemberChain) {
        c->ChangeThroughMember(target, [&](Operand* place) {
            CallWithTarget(c, RoutineFor(routine, kDtVariant, "_V"), {text}, place, kDtVariant);
        });
        return;
    }
    uint32_t type = PlaceType(c, target);
    if (!IsTextPlace(type)) {
        c->Report(kErrTypeMismatch);
        return;
    }
    CallWithTarget(c, RoutineFor(routine, type, "_V"), {text}, target, type);
}

void LSetStatement(Compiler* c, Operand* target, Operand* value) {
    uint32_t type = PlaceType(c, target);
    if ((type & kDtKindMask) == kDtRecord && !(type & kDtArray)) {
        RecordLSet(c, target, type, value);
        return;
    }
    StringTargetStatement(c, "LSET", target, value);
}

// Mid(target, start[, length]) = value: the target's text is overwritten in place.
void MidStatement(Compiler* c, Operand* target, Operand* start, Operand* length, Operand* value) {
    // Each operand's code follows the one before: cut them from the last.
    Argument text = c->SaveArgument(value);
    Argument count;
    if (length) count = c->SaveArgument(length);
    Argument from = c->SaveArgument(start);
    std::vector<Argument> args{text};
    if (length) args.push_back(count);
    args.push_back(from);
    const char* routine = length ? "_MIDASSIGN" : "_MIDASSIGN2";
    if (target->flags & kOperandMemberChain) {
        c->ChangeThroughMember(target, [&](Operand* place) {
            CallWithTarget(c, RoutineFor(routine, kDtVariant, "V"), args, place, kDtVariant);
        });
        return;
    }
    uint32_t type = PlaceType(c, target);
    if (!IsTextPlace(type)) {
        c->Report(kErrTypeMismatch);
        return;
    }
    CallWithTarget(c, RoutineFor(routine, type, "V"), args, target, type);
}

}  // namespace grammar
}  // namespace compiler
