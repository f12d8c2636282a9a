// p(a) = v for a procedure p of the module: the statement is the call of p with the one
// argument a = v (the comparison), as the language reads it; any other shape cannot give
// a procedure a value.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"
#include "OperatorTable.h"

namespace compiler {

void Compiler::CompileAssignmentCall(Operand* target, Operand* value) {
    auto* args = static_cast<std::vector<Argument>*>(target->arguments);
    if (args && args->size() == 1 && (*args)[0].omitted) {
        Report(-2299);
        return;
    }
    if (!args || args->size() != 1 || !(*args)[0].name.empty()) {
        Report(-2435, target->name);
        return;
    }
    // The comparison's code: the argument's first, then the value's.
    bool valueCode = !(value->flags & (kOperandConstant | kOperandReference));
    std::vector<uint8_t> saved;
    if (valueCode) saved = CutCode(value->codeStart);
    Argument& argument = (*args)[0];
    Operand left = argument.operand;
    if (!argument.code.empty()) left.codeStart = PasteCode(argument.code);
    if (valueCode) value->codeStart = PasteCode(saved);
    Operand comparison;
    ApplyBinary(&comparison, kOpEq, &left, value);
    if (StatementFailed()) return;
    args->clear();
    args->push_back(SaveArgument(&comparison));
    CompileCallStatement(target, true);
}

}  // namespace compiler
