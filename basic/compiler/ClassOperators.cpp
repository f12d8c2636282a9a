// Operators of registered classes: the class declares a member named after the operator,
// which is called, bound like any member of the object, with the other operand.
#include "ClassOperators.h"
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <string>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "OperatorTable.h"

namespace compiler {

namespace {

constexpr int32_t kErrNotForTheseTypes = -2544;
constexpr int32_t kErrNotForThisType = -2545;
constexpr int32_t kErrIllegalObjectAssignment = -2467;
constexpr uint16_t kClassNoImplicitDefault = 0x100;

// The class of an object reference (a variable, element or field, not yet loaded).
zelClassTypeSymbol* ObjectClass(Compiler* c, const Operand* op) {
    uint32_t type = op ? c->ObjectReferenceType(*op) : 0;
    return type ? c->ClassOfLocal(type) : nullptr;
}

bool Defines(Compiler* c, const Operand* op, const char* member) {
    zelClassTypeSymbol* cls = member ? ObjectClass(c, op) : nullptr;
    return cls && Compiler::ClassHasMember(cls, member);
}

// object.member(argument) as an operand; the argument's code moves into the call.
void MemberCall(Compiler* c, Operand* result, Operand* object, const char* member, Operand* argument) {
    c->argumentLists.emplace_back();
    std::vector<Argument>* args = &c->argumentLists.back();
    if (argument) args->push_back(c->SaveArgument(argument));
    Operand base = *object;
    c->MemberStep(result, &base, member, args, true);
}

// An object whose value is its default member can still take part in the operation.
bool HasValue(Compiler* c, const Operand* op) {
    zelClassTypeSymbol* cls = ObjectClass(c, op);
    return !cls || (cls->classFlags & kClassNoImplicitDefault) || c->ClassAnswers(cls, std::string());
}

}  // namespace

bool ApplyClassOperator(Compiler* c, Operand* result, int op, Operand* left, Operand* right) {
    const OperatorDescriptor& row = OperatorRow(static_cast<OperatorId>(op));
    if (!row.overloadName) return false;   // the conversions take an object's value
    if (Defines(c, left, row.overloadName)) {
        MemberCall(c, result, left, row.overloadName, right);
        return true;
    }
    if (right && Defines(c, right, row.reversedName)) {
        MemberCall(c, result, right, row.reversedName, left);
        return true;
    }
    if (!HasValue(c, left) || !HasValue(c, right)) {
        c->ReportFirst(right ? kErrNotForTheseTypes : kErrNotForThisType);
        c->ClearOperand(result);
        return true;
    }
    return false;
}

bool AssignThroughClassMember(Compiler* c, Operand* target, Operand* value) {
    Operand call;
    if (Defines(c, target, ".=")) {
        MemberCall(c, &call, target, ".=", value);
    } else if (Defines(c, value, ".REV=")) {
        MemberCall(c, &call, value, ".REV=", target);
    } else {
        if (!ObjectClass(c, target)) return false;
        bool objectValue = (value->flags & (kOperandMemberChain | kOperandNothing)) || c->ObjectReferenceType(*value) ||
                           c->StaticVarType(*value) == kVtVariant || c->StaticVarType(*value) == kVtObject;
        c->ReportFirst(objectValue ? kErrIllegalObjectAssignment : kErrNotForTheseTypes);
        return true;
    }
    c->CompileCallStatement(&call);
    return true;
}

}  // namespace compiler
