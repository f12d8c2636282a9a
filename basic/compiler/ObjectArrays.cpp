// Elements of arrays that hold objects: an array of a registered class keeps an object
// slot per element, an array declared As Object (or As Variant) a Variant per element.
// An indexed element is an object reference like a variable: it takes Set, it is
// compared with Is, its members are reached, and its value is its default member.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"

namespace compiler {

namespace {

constexpr uint16_t kAutoInstancing = 0x8000;

const std::vector<Argument>* Subscripts(const Operand& op) {
    auto* args = static_cast<const std::vector<Argument>*>(op.arguments);
    return args && !args->empty() ? args : nullptr;
}

}  // namespace

// The array whose element the operand names, when the elements hold objects; else null.
Symbol* Compiler::ObjectArrayOfElement(const Operand& op) const {
    if (!(op.flags & kOperandReference) || (op.flags & kOperandMemberChain) || op.member) return nullptr;
    Symbol* s = op.symbol;
    if (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter)) return nullptr;
    if (!(s->type & kDtArray) || !Subscripts(op)) return nullptr;
    uint32_t element = s->type & ~(kDtArray | kDtDynamicArray);
    return IsObjectGroup(element) || s->declaredObject ? s : nullptr;
}

// The type of an indexed element of an array of objects (a class object, or the Variant
// of an As Object array); 0 for any other operand.
uint32_t Compiler::ObjectElementType(const Operand& op) const {
    Symbol* s = ObjectArrayOfElement(op);
    if (!s) return 0;
    uint32_t element = s->type & ~(kDtArray | kDtDynamicArray);
    return IsObjectGroup(element) ? element & ~(uint32_t(kAutoInstancing) << 16) : kDtVariant;
}

bool Compiler::AssignObjectElement(Operand* target, Operand* value, bool isSet) {
    Symbol* s = ObjectArrayOfElement(*target);
    bool variantElement = !s && (target->flags & kOperandReference) && !(target->flags & kOperandMemberChain) &&
                          !target->member && target->symbol && Subscripts(*target) &&
                          (target->symbol->kind == SymbolKind::Variable ||
                           target->symbol->kind == SymbolKind::Parameter) &&
                          (target->symbol->type & kDtArray) &&
                          ((target->symbol->type & ~(kDtArray | kDtDynamicArray)) & 0xFFFF) == kDtVariant;
    if (variantElement) s = target->symbol;
    if (!s) return false;
    auto& subscripts = *static_cast<std::vector<Argument>*>(target->arguments);
    uint32_t element = s->type & ~(kDtArray | kDtDynamicArray);
    if (!IsObjectGroup(element)) {
        // A Variant element keeps an object with its class; a Let stores the object's value.
        if (!isSet) {
            if (ObjectReferenceType(*value)) UseDefaultMember(value);
            return false;
        }
        if (!PushableAsObject(*value)) {
            ReportFirst(-2467);
            return true;
        }
        PushAsVariant(value);
        if (EmitElementAddress(s, subscripts)) EmitStore(kDtVariant);
        return true;
    }
    if (RefuseObjectStore(element, *value, isSet)) return true;
    PushObject(value, element);
    if (!EmitElementAddress(s, subscripts)) return true;
    Emit(OPC_STORE_OBJ_W);
    EmitWord(static_cast<uint16_t>((element >> 16) & 0x7FFF));
    return true;
}

}  // namespace compiler
