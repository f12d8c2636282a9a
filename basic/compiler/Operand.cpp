// Expression operands: constants, turning an operand into pushed code, and the two
// conversion routines every implicit and assignment conversion runs through.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "BasicStrings.h"
#include "Compiler.h"
#include "OperatorTable.h"
#include "Variant.h"

namespace compiler {

uint16_t Compiler::StaticVarType(const Operand& op) const {
    if (op.flags & kOperandConstant) return op.constant.type;
    // A fixed-length String is read as a String (GET_FIXED makes one), so in operators and
    // conversions it takes the String entries, on either side.
    if ((op.type & kDtKindMask) == kDtFixedString) return kVtString;
    return DataTypeToVariantTypeEx(op.type);
}

void Compiler::MakeStringConstant(Operand* op, const std::string& text) {
    memset(op, 0, sizeof *op);
    op->type = kDtString;
    op->flags = kOperandConstant;
    op->constant.type = kVtString;
    op->constant.value.i4 = static_cast<int32_t>(stringPool.size());
    stringPool.push_back(text);
}

void Compiler::MakeIntegerConstant(Operand* op, int16_t value) {
    memset(op, 0, sizeof *op);
    op->flags = kOperandConstant;
    op->type = kDtInteger;
    op->constant.type = kVtInteger;
    op->constant.value.i2 = value;
}

const std::string& Compiler::ConstantString(const Operand& op) const {
    static const std::string empty;
    uint32_t index = static_cast<uint32_t>(op.constant.value.i4);
    return index < stringPool.size() ? stringPool[index] : empty;
}

// An operand of a folded expression is used once, so a String constant at the end of the
// pool that no named constant holds is consumed by the fold: a long run of concatenated
// literals grows one entry rather than leaving every partial result behind.
bool Compiler::ConcatenateConstants(Operand* result, const Operand& left, const Operand& right) {
    auto index = [](const Operand& op) { return static_cast<uint32_t>(op.constant.value.i4); };
    auto consumable = [&](const Operand& op) {
        return index(op) + 1 == stringPool.size() && index(op) >= pinnedStrings_;
    };
    if (ConstantString(left).size() + ConstantString(right).size() > kDescrMaxLength) {
        ReportFirst(-2392);
        ClearOperand(result);
        return false;
    }
    std::string tail = ConstantString(right);
    if (consumable(right) && index(right) != index(left)) stringPool.pop_back();
    if (consumable(left)) {
        stringPool.back() += tail;
        *result = left;
        return true;
    }
    MakeStringConstant(result, ConstantString(left) + tail);
    return true;
}

void Compiler::ClearOperand(Operand* op) {
    op->flags = kOperandConstant;
    op->symbol = nullptr;
    memset(&op->constant, 0, sizeof op->constant);
    op->constant.type = kVtLong;
}

void Compiler::Materialize(Operand* op) {
    if (op->flags & kOperandReference) {
        LoadReference(op);
        return;
    }
    if (!(op->flags & kOperandConstant)) return;
    op->codeStart = Here();
    const ZEL_VARIANT& v = op->constant;
    switch (v.type) {
    case kVtInteger:
        EmitPushInteger(v.value.i2);
        break;
    case kVtLong:
    case kVtSingle:
        if (v.value.i4 == 0) {
            Emit(OPC_PUSHZ4);
        } else {
            Emit(OPC_PUSHI4);
            EmitBytes(&v.value.i4, 4);
        }
        break;
    case kVtDouble:
    case kVtDate:
    case kVtCurrency:
        if (v.value.cy == 0) {
            Emit(OPC_PUSHZ8);
        } else {
            Emit(OPC_PUSHI8);
            EmitBytes(&v.value.cy, 8);
        }
        break;
    case kVtString: {
        const std::string& text = ConstantString(*op);
        if (text.empty()) {
            Emit(OPC_NULL_STRING);
        } else {
            // The text in the constant data, once per text: u16 length, the characters, a NUL.
            auto pooled = constantTexts_.find(text);
            uint32_t at;
            if (pooled != constantTexts_.end()) {
                at = pooled->second;
            } else {
                auto& data = module_.constantData;
                while (data.size() % 2) data.push_back(0);
                at = static_cast<uint32_t>(data.size());
                uint16_t length = static_cast<uint16_t>(text.size());
                data.push_back(static_cast<uint8_t>(length));
                data.push_back(static_cast<uint8_t>(length >> 8));
                data.insert(data.end(), text.begin(), text.end());
                data.push_back(0);
                constantTexts_[text] = at;
            }
            // CONST_STRING addresses its descriptor by frame offset; the descriptor only
            // borrows the constant's text, so a data temporary holds it, not a descriptor slot.
            int32_t slot = TakeDataTemp(8);
            Emit(OPC_CONST_STRING_W);
            EmitWord(static_cast<uint16_t>(slot));
            EmitWord(static_cast<uint16_t>(at));
        }
        break;
    }
    case kVtObject:
        Emit(OPC_PUSHZ4);
        break;
    case kVtNull:
        Emit(OPC_NULL);   // a Null is only ever a Variant on the stack
        op->type = kDtVariant;
        break;
    default:
        break;   // Empty pushes nothing: it takes the type of whatever it meets
    }
    uint16_t vt = v.type;
    op->flags &= static_cast<uint16_t>(~kOperandConstant);
    if (vt != kVtEmpty && vt != kVtNull) op->type = VariantTypeEntry(vt).dataType;
    if (vt == kVtString) op->type = kDtString;
}

// Converts to a variant type: constants in place, others by the conversion row's opcode.
// 0, or -2431 when the conversion is refused.
int16_t Compiler::ConvertToVarType(Operand* op, uint16_t t) {
    uint16_t s = StaticVarType(*op);
    if (s == t) return 0;
    if (s == kVtEmpty) {
        op->type = VariantTypeEntry(t).dataType;
        return 0;
    }
    bool numeric = s >= kVtInteger && s <= kVtCurrency;
    if (t == kVtNull || (s == kVtString && t <= kVtDate) || (numeric && t == kVtString)) return -2431;
    if (t == kVtVariant && (op->flags & kOperandConstant) && s != kVtNull) Materialize(op);
    if (s == kVtNull) {
        if (t != kVtVariant) return -2431;
        if (op->flags & kOperandConstant) {
            op->flags &= static_cast<uint16_t>(~kOperandConstant);
            op->codeStart = Here();
        }
        Emit(OPC_NULL);
        op->type = kDtVariant;
        return 0;
    }
    if (op->flags & kOperandConstant) {
        if (s == kVtString) return -2431;
        ZEL_VARIANT result{};
        int16_t status = ChangeVariantType(this, &result, &op->constant, 0, t);
        if (status == 13) return -2431;
        if (status) return status;
        op->constant = result;
        return 0;
    }
    Materialize(op);
    const OperatorDescriptor* row = ConversionRowByType(t);
    const OperatorEntry* entry = row ? OperatorEntryFor(*row, s) : nullptr;
    if (!entry || entry->resultType == kNoVariantType) return -2431;
    op->type = VariantTypeEntry(entry->resultType).dataType;
    if (entry->resultType == kVtString) op->type = kDtString;
    if (entry->opcode == 0) return 0;
    int32_t temp = -1;
    if (entry->resultType == kVtString) temp = TakeStringTemp();
    else if (entry->opcode == OPC_CVT_STR_V) {
        temp = TakeVariantTemp();
        AddTempListEntry();   // the Variant's own copy of the text is released with the statement
    }
    Emit(entry->opcode);
    if (temp >= 0) EmitWord(static_cast<uint16_t>(temp));
    op->flags = 0;
    return 0;
}

// A call's type is known only once the call is compiled (a built-in's form follows its
// arguments), so a call is compiled where its type is first needed.
void Compiler::ResolveCall(Operand* op) {
    if ((op->flags & kOperandReference) && op->hasParentheses &&
        (!op->symbol || op->symbol->kind == SymbolKind::Procedure))
        LoadReference(op);
}

void Compiler::Convert(Operand* op, uint32_t target, bool explicitConversion) {
    if (!IsObjectGroup(target) && (target & 0xFFFF) != kDtVariant) UseDefaultMember(op);
    if (IsObjectGroup(target) && (op->flags & kOperandMemberChain)) PushAsVariant(op);   // the object itself
    if ((target & 0xFFFF) == kDtVariant && !(target & kDtArray) && (op->flags & kOperandConstant) &&
        op->constant.type == kVtObject) {
        PushAsVariant(op);   // Nothing: a Variant (an As Object parameter too) holds it as an object
        return;
    }
    ResolveCall(op);
    uint32_t source = (op->flags & kOperandConstant) ? VariantTypeEntry(op->constant.type).dataType : op->type;
    if (op->flags & kOperandConstant && op->constant.type == kVtString) source = kDtString;
    if (op->flags & kOperandReference) source = op->type;
    if ((source & 0xFFFF) == kDtFixedString) {
        Materialize(op);   // a fixed-length String is read as a String
        source = op->type;
    }
    if (source == target || source == kDtAny) return;
    if (source == kDtString && target == (kDtString | kDtByValue)) {
        Materialize(op);
        Emit(OPC_DEREF_DESCR);
        return;
    }
    if (explicitConversion && target == kDtCondition) {
        if (source == kDtVariant) {
            Materialize(op);
            Emit(OPC_OP_CVT_V_I_FORIF);
            op->type = kDtCondition;
            return;
        }
        if ((op->flags & kOperandConstant) && op->constant.type == kVtNull) {
            memset(&op->constant, 0, sizeof op->constant);
            op->constant.type = kVtInteger;
            op->type = kDtInteger;
            return;
        }
    }
    if (source == kDtMissing) {
        uint16_t vt = DataTypeToVariantTypeEx(target);
        (void)vt;
        op->type = target;
        return;
    }
    uint16_t vt = DataTypeToVariantTypeEx(target);
    int16_t status = -2430;
    if (vt != kNoVariantType) status = ConvertToVarType(op, vt);
    if (status == 0) return;
    ClearOperand(op);
    if (status == -2430 || status == -2431) ReportTypeNames(-2431, source, target);
    else ReportFirst(status);
}

void Compiler::RequireValue(Operand* op, int32_t) {
    if (op->flags & kOperandReference) LoadReference(op);
}

}  // namespace compiler
