// Operators: the operation type from the operator table's type rule, conversion of both
// operands into it (the right operand's code moved behind the left one's), the opcode,
// and folding when both operands are constants.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "ClassOperators.h"
#include "Compiler.h"
#include "NumberText.h"
#include "NameList.h"
#include "OperatorTable.h"
#include "Variant.h"

namespace compiler {

namespace {

bool IsComparison(int op) { return op >= kOpNe && op <= kOpGe; }

bool HasCode(const Operand& op) { return !(op.flags & (kOperandConstant | kOperandReference)); }

// A String constant that holds a number takes part in constant arithmetic as a Double.
// A String constant folded into a number is read as the run time reads it; blank text
// is no number here.
bool StringConstantToNumber(const std::string& text, ZEL_VARIANT* out) {
    double d = 0;
    if (text.find_first_not_of(" \t") == std::string::npos || TextToDouble(text, &d) != 0) return false;
    memset(out, 0, sizeof *out);
    out->type = kVtDouble;
    out->value.r8 = d;
    return true;
}

int CompareText(const std::string& a, const std::string& b, bool text) {
    return text ? _stricmp(a.c_str(), b.c_str()) : strcmp(a.c_str(), b.c_str());
}

}  // namespace

// Compiles calls among two operands in their source order: the right operand's code, when
// it has some already, moves behind the left call's.
void Compiler::ResolveCalls(Operand* left, Operand* right) {
    UseDefaultMember(left);
    UseDefaultMember(right);
    bool leftCall = (left->flags & kOperandReference) && left->hasParentheses &&
                    (!left->symbol || left->symbol->kind == SymbolKind::Procedure);
    if (leftCall) {
        std::vector<uint8_t> saved;
        if (HasCode(*right)) saved = CutCode(right->codeStart);
        ResolveCall(left);
        if (HasCode(*right)) right->codeStart = PasteCode(saved);
    }
    ResolveCall(right);
}

// The String temporary a join may write into when its left operand, whose code ends at
// leftEnd, is itself a join into a temporary of this statement: that text is read by
// nothing else, so `a & b & c` appends to one temporary instead of copying the growing
// text at each join. -1 when the left operand is anything else.
static int32_t JoinedTempToExtend(const Compiler* c, const Operand& left, uint32_t leftEnd) {
    if (!left.joinEnd || left.joinEnd != leftEnd || left.type != kDtString || leftEnd < 4) return -1;
    if (c->CodeWordAt(leftEnd - 4) != OPC_STRCAT_W || c->CodeWordAt(leftEnd - 2) != left.joinTemp) return -1;
    return left.joinTemp;
}

// Emits the opcode of the operation type's entry, with its temporary operand.
static void EmitOperatorOpcode(Compiler* c, Operand* result, const OperatorEntry* entry, int32_t stringTemp) {
    result->type = entry->resultType == kVtString ? kDtString : VariantTypeEntry(entry->resultType).dataType;
    if (!entry->opcode) return;
    int32_t temp = -1;
    bool joinsString = entry->makesString && entry->resultType == kVtString;
    if (joinsString) temp = stringTemp >= 0 ? stringTemp : c->TakeStringTemp();
    else if (entry->makesString) {
        temp = c->TakeVariantTemp();
        c->AddTempListEntry();   // a Variant result holding text is released with the statement
    }
    c->Emit(entry->opcode);
    if (temp >= 0) c->EmitWord(static_cast<uint16_t>(temp));
    if (joinsString && entry->opcode == OPC_STRCAT_W) {
        result->joinEnd = c->Here();
        result->joinTemp = static_cast<uint16_t>(temp);
    }
}

void Compiler::ApplyBinary(Operand* result, int op, Operand* left, Operand* right) {
    if (ApplyClassOperator(this, result, op, left, right)) return;
    ResolveCalls(left, right);
    const OperatorDescriptor& row = OperatorRow(static_cast<OperatorId>(op));
    if ((left->flags | right->flags) & kOperandWholeArray) {
        ReportFirst(-2453);
        ClearOperand(result);
        return;
    }
    bool leftConst = left->flags & kOperandConstant, rightConst = right->flags & kOperandConstant;
    if (leftConst && rightConst) {
        Operand folded = *left;
        ZEL_VARIANT a = left->constant, b = right->constant;
        bool aString = a.type == kVtString, bString = b.type == kVtString;
        if (aString && bString && (op == kOpCat || op == kOpAdd)) {
            ConcatenateConstants(result, *left, *right);
            return;
        }
        if (aString && bString && IsComparison(op)) {
            int order = CompareText(ConstantString(*left), ConstantString(*right), compareMode == 1);
            bool truth = op == kOpNe ? order != 0 : op == kOpEq ? order == 0 : op == kOpLt ? order < 0
                       : op == kOpLe ? order <= 0 : op == kOpGt ? order > 0 : order >= 0;
            memset(result, 0, sizeof *result);
            result->flags = kOperandConstant;
            result->type = kDtInteger;
            result->constant.type = kVtInteger;
            result->constant.value.i2 = truth ? -1 : 0;
            return;
        }
        if ((aString && !StringConstantToNumber(ConstantString(*left), &a)) ||
            (bString && !StringConstantToNumber(ConstantString(*right), &b))) {
            Report(-2430, row.name);
            ClearOperand(result);
            return;
        }
        ZEL_VARIANT out{};
        int16_t status = ApplyBinaryVariantOp(this, row, &out, &a, &b);
        memset(result, 0, sizeof *result);
        if (status == -2430 || status == -2431 || status == 13) {
            Report(-2430, row.name);
            ClearOperand(result);
            return;
        }
        if (status) {
            Report(status);
            ClearOperand(result);
            return;
        }
        if (out.type == kVtString) {   // a folded concatenation with a number
            ClearVariant(this, &out);
            Report(-2430, row.name);
            ClearOperand(result);
            return;
        }
        result->flags = kOperandConstant;
        result->constant = out;
        result->type = VariantTypeEntry(out.type).dataType;
        (void)folded;
        return;
    }
    uint16_t a = StaticVarType(*left), b = StaticVarType(*right);
    uint16_t t = row.rule(this, a, b);
    const OperatorEntry* entry = t == kNoVariantType ? nullptr : OperatorEntryFor(row, t);
    Operand r = *right, l = *left;
    if (!entry || entry->resultType == kNoVariantType) {
        Report(-2430, row.name);
        ClearOperand(result);
        return;
    }
    // The right operand's code, converted, goes behind the left operand's.
    uint32_t rightStart = HasCode(r) ? r.codeStart : Here();
    int16_t status = ConvertToVarType(&r, t);
    if (status == 0) Materialize(&r);
    std::vector<uint8_t> saved = CutCode(rightStart);
    int16_t leftStatus = status == 0 ? ConvertToVarType(&l, t) : 0;
    if (leftStatus == 0) Materialize(&l);
    uint32_t start = HasCode(l) ? l.codeStart : Here();
    int32_t joinedTemp = JoinedTempToExtend(this, l, Here());
    PasteCode(saved);
    memset(result, 0, sizeof *result);
    result->codeStart = start;
    if (status || leftStatus) {
        Report(-2040);
        ClearOperand(result);
        return;
    }
    EmitOperatorOpcode(this, result, entry, joinedTemp);
}

void Compiler::ApplyUnary(Operand* result, int op, Operand* operand) {
    if (ApplyClassOperator(this, result, op, operand, nullptr)) return;
    UseDefaultMember(operand);
    ResolveCall(operand);
    const OperatorDescriptor& row = OperatorRow(static_cast<OperatorId>(op));
    if (operand->flags & kOperandWholeArray) {
        ReportFirst(-2453);
        ClearOperand(result);
        return;
    }
    // A date text ("1/2/95 10:30") is no number: it is read when it runs, by the settings
    // in force then.
    ZEL_VARIANT number{};
    bool dateText = op == kOpCVDate && (operand->flags & kOperandConstant) && operand->constant.type == kVtString &&
                    !StringConstantToNumber(ConstantString(*operand), &number);
    if ((operand->flags & kOperandConstant) && !dateText) {
        ZEL_VARIANT a = operand->constant;
        if (a.type == kVtString) {
            if (op == kOpCStr || op == kOpCVar) {
                Operand copy = *operand;
                *result = copy;
                if (op == kOpCVar) {
                    Materialize(result);
                    ConvertToVarType(result, kVtVariant);
                }
                return;
            }
            if (!StringConstantToNumber(ConstantString(*operand), &a)) {
                Report(-2430, row.name);
                ClearOperand(result);
                return;
            }
            // Currency text is read as CCur reads it when it runs: exactly, not through a Double.
            if (op == kOpCCur) {
                int16_t status = TextToCurrency(ConstantString(*operand), &a.value.cy);
                if (status) {
                    Report(status);
                    ClearOperand(result);
                    return;
                }
                a.type = kVtCurrency;
            }
        }
        if (op != kOpCStr && op != kOpCVar) {
            ZEL_VARIANT out{};
            int16_t status = ApplyUnaryVariantOp(this, row, &out, &a);
            memset(result, 0, sizeof *result);
            if (status == 0 && out.type != kVtString) {
                result->flags = kOperandConstant;
                result->constant = out;
                result->type = VariantTypeEntry(out.type).dataType;
                return;
            }
            if (out.type == kVtString) ClearVariant(this, &out);
            if (status == -2430 || status == -2431 || status == 13 || status == 0) Report(-2430, row.name);
            else Report(status);
            ClearOperand(result);
            return;
        }
    }
    Operand o = *operand;
    uint16_t t = row.rule(this, StaticVarType(o), 0);
    const OperatorEntry* entry = t == kNoVariantType ? nullptr : OperatorEntryFor(row, t);
    if (!entry || entry->resultType == kNoVariantType) {
        Report(-2430, row.name);
        ClearOperand(result);
        return;
    }
    int16_t status = ConvertToVarType(&o, t);
    if (status == 0) Materialize(&o);
    memset(result, 0, sizeof *result);
    result->codeStart = HasCode(o) ? o.codeStart : Here();
    if (status) {
        Report(-2040);
        ClearOperand(result);
        return;
    }
    EmitOperatorOpcode(this, result, entry, -1);
}

void Compiler::ApplyPlus(Operand* result, Operand* left, Operand* right) {
    if (ApplyClassOperator(this, result, kOpAdd, left, right)) return;
    ResolveCalls(left, right);
    uint16_t a = StaticVarType(*left), b = StaticVarType(*right);
    bool joins = (a == kVtString && (b == kVtString || b == kVtVariant)) || (b == kVtString && a == kVtVariant);
    ApplyBinary(result, joins ? kOpCat : kOpAdd, left, right);
}

void Compiler::ApplyAmpersand(Operand* result, Operand* left, Operand* right) {
    if (ApplyClassOperator(this, result, kOpCat, left, right)) return;
    ResolveCalls(left, right);
    uint16_t a = StaticVarType(*left), b = StaticVarType(*right);
    bool bothStrings = a == kVtString && b == kVtString;
    if (a != kVtVariant && b != kVtVariant && !bothStrings) {
        // Mixed operands concatenate as Variants.
        uint32_t rightStart = HasCode(*right) ? right->codeStart : Here();
        Operand r = *right;
        Materialize(&r);
        ConvertToVarType(&r, kVtVariant);
        r.codeStart = rightStart;
        r.flags = 0;
        *right = r;
    }
    ApplyBinary(result, kOpCat, left, right);
}

void Compiler::ApplyLike(Operand* result, Operand* left, Operand* right) {
    ResolveCalls(left, right);
    if ((left->flags | right->flags) & kOperandWholeArray) {
        ReportFirst(-2453);
        ClearOperand(result);
        return;
    }
    Operand l = *left, r = *right;
    uint32_t rightStart = HasCode(r) ? r.codeStart : Here();
    Materialize(&r);
    ConvertToVarType(&r, kVtVariant);
    std::vector<uint8_t> saved = CutCode(rightStart);
    Materialize(&l);
    ConvertToVarType(&l, kVtVariant);
    uint32_t start = HasCode(l) ? l.codeStart : rightStart;
    PasteCode(saved);
    Emit(compareMode == 1 ? OPC_LIKE_V : OPC_LIKE_V_BIN);
    memset(result, 0, sizeof *result);
    result->codeStart = start;
    result->type = kDtVariant;
}

void Compiler::ApplyComparisonToLeftType(Operand* result, int op, Operand* left, Operand* right) {
    ResolveCalls(left, right);
    uint32_t target = (left->flags & kOperandConstant) ? VariantTypeEntry(left->constant.type).dataType : left->type;
    if ((left->flags & kOperandConstant) && left->constant.type == kVtString) target = kDtString;
    if (!(right->flags & kOperandConstant)) Convert(right, target, false);
    ApplyBinary(result, op, left, right);
}

void Compiler::OptionCompare(int16_t mode) {
    compareMode = mode;
    SetStringCompareMode(mode == 1 ? 2 : 1);   // the comparison rows and their opcodes
}

}  // namespace compiler
