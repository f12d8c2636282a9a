// Len: the length of a text, or the bytes a variable of any other type occupies. A text
// constant and a variable's size are known while compiling and fold to a Long constant;
// a String value asks the LEN built-in, a Variant value _LENVAR (which keeps Null).
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"

namespace compiler {

namespace {

void MakeLongConstant(Operand* op, int32_t value) {
    memset(op, 0, sizeof *op);
    op->flags = kOperandConstant;
    op->type = kDtLong;
    op->constant.type = kVtLong;
    op->constant.value.i4 = value;
}

}  // namespace

void Compiler::CompileLen(Operand* result, Operand* argument) {
    if ((argument->flags & kOperandConstant) && argument->constant.type == kVtString) {
        MakeLongConstant(result, static_cast<int32_t>(ConstantString(*argument).size()));
        return;
    }
    const Symbol* s = argument->symbol;
    bool variable = (argument->flags & kOperandReference) &&
                    !(argument->flags & (kOperandMemberChain | kOperandParenthesized)) && s &&
                    s->kind != SymbolKind::Procedure && s->kind != SymbolKind::Constant;
    uint32_t type = argument->type;
    if (variable && (type & kDtArray)) {
        // An element has the size of the array's element type; a whole array has none.
        variable = argument->arguments && s->array;
        if (variable) type = s->array->elementType;
    }
    uint32_t kind = type & kDtKindMask;
    if (variable && kind != kDtString && kind != kDtVariant && !IsObjectGroup(type)) {
        MakeLongConstant(result, static_cast<int32_t>(ValueSize(type)));
        return;
    }
    // A value: its text's length, through the built-in of its type.
    ResolveCall(argument);
    kind = argument->type & kDtKindMask;
    if (!(argument->flags & kOperandConstant) && (kind == kDtString || kind == kDtVariant || kind == 0)) {
        argumentLists.emplace_back();
        std::vector<Argument>& list = argumentLists.back();
        list.push_back(SaveArgument(argument));
        ResolveName(result, kind == kDtString ? "Len" : "_LenVar", 0, &list, true);
        return;
    }
    ReportFirst(-2404);
    MakeLongConstant(result, 0);
}

}  // namespace compiler
