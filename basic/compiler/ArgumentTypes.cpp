// Argument types against parameter types, as every call of a procedure of the module, a
// declared procedure or a member of a registered class checks them before it passes its
// arguments. A text for a number, or a number for a text, is a type mismatch of the
// parameter. A variable of another numeric type cannot stand for a by-reference
// parameter: the callee would change a converted copy and the caller's variable would
// silently keep its old value. A typed variable, element or field for a by-reference
// Variant parameter, a Variant one for a typed parameter and a fixed-length String for a
// String parameter go through a converted copy that is assigned back after the call.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"

namespace compiler {

namespace {

constexpr int32_t kErrTypeMismatchParameter = -2335;
constexpr int32_t kErrInvalidParameterType = -2391;
constexpr int32_t kErrByValNotAllowed = -2419;

bool IsVariant(uint32_t type) { return (type & 0xFFFF) == kDtVariant; }

// A copy of another type can take this type's value and give it back.
bool CopiesBack(uint32_t type) { return !(type & kDtArray) && (IsNumericType(type) || IsTextType(type)); }

}  // namespace

bool IsFixedString(uint32_t type) { return (type & 0xFFFF) == kDtFixedString; }

bool IsTextType(uint32_t type) {
    uint32_t kind = type & 0xFFFF;
    return kind == kDtString || kind == kDtFixedString;
}

bool IsNumericType(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return !(type & kDtArray) && ((kind >= kDtInteger && kind <= kDtDate) || kind == kDtCondition);
}

Symbol* Compiler::ArgumentVariable(const Argument& arg) const {
    const Operand& op = arg.operand;
    if (arg.byValue || arg.omitted || op.member || op.arguments || !(op.flags & kOperandReference) ||
        (op.flags & kOperandMemberChain))
        return nullptr;
    Symbol* s = op.symbol;
    if (!s || IsMe(s) || (s->type & kDtArray)) return nullptr;
    bool storage = s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter || s->kind == SymbolKind::Result;
    return storage ? s : nullptr;
}

uint32_t Compiler::ArgumentStorageType(const Argument& arg) const {
    const Operand& op = arg.operand;
    if (arg.byValue || arg.omitted || (op.flags & kOperandMemberChain)) return 0;
    if (op.member) return static_cast<const MemberPath*>(op.member)->type;
    if (Symbol* s = ArgumentVariable(arg)) return s->type;
    const Symbol* s = op.symbol;
    auto* subscripts = static_cast<const std::vector<Argument>*>(op.arguments);
    bool element = (op.flags & kOperandReference) && s && !IsMe(s) && (s->type & kDtArray) && subscripts &&
                   !subscripts->empty() && (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter);
    return element ? s->type & ~(kDtArray | kDtDynamicArray) : 0;
}

// The type of the value an argument gives, where the compiler knows it before compiling
// the argument; 0 when only compiling it tells (a call, a name not resolved yet).
static uint32_t KnownValueType(const Operand& op) {
    if (op.flags & kOperandConstant)
        return op.constant.type == kVtString ? kDtString : VariantTypeEntry(op.constant.type).dataType;
    if (op.flags & (kOperandMemberChain | kOperandReference)) return 0;
    return op.type;
}

int32_t Compiler::ArgumentTypeError(const Argument& arg, uint32_t paramType) const {
    uint32_t param = paramType & ~kDtOptional;
    if (arg.writtenByVal) {
        // ByVal at the call passes a copy: never of an array or a record, nor a Variant to an
        // untyped parameter, and only to a parameter that takes a value or any type.
        const Operand& op = arg.operand;
        bool anyType = (param & kDtKindMask) == kDtAny || (param & 0xFFFF) == 0;
        bool wholeArray = op.symbol && (op.symbol->type & kDtArray) && !op.arguments && !op.member;
        if (wholeArray || (op.type & (kDtArray | kDtRecord)) || (anyType && IsVariant(op.type)))
            return kErrByValNotAllowed;
        if (!(param & kDtByValue) && !anyType) return kErrTypeMismatchParameter;
    }
    if (arg.omitted || (param & kDtArray)) return 0;
    uint32_t storage = ArgumentStorageType(arg);
    uint32_t source = storage ? storage : KnownValueType(arg.operand);
    bool byReference = !(param & kDtByValue);
    if (byReference && IsNumericType(storage) && IsNumericType(param) &&
        (storage & kDtKindMask) != (param & kDtKindMask))
        return kErrInvalidParameterType;
    if ((IsTextType(source) && IsNumericType(param)) || (IsNumericType(source) && IsTextType(param)))
        return kErrTypeMismatchParameter;
    return 0;
}

bool Compiler::TakesConvertedCopy(const Argument& arg, uint32_t paramType) const {
    uint32_t type = paramType & ~kDtOptional;
    uint32_t storage = ArgumentStorageType(arg);
    if (!storage || (type & kDtByValue) || (type & kDtArray)) return false;
    if (IsVariant(type)) return CopiesBack(storage);
    // A fixed-length String is read as a String and stored back cut or padded.
    if (IsFixedString(storage)) return (type & 0xFFFF) == kDtString;
    // A Variant that holds an object (As Object) takes no number or text back.
    const Operand& op = arg.operand;
    bool holdsObject = op.member ? IsDeclaredObjectMember(op.member) : op.symbol && op.symbol->declaredObject;
    return IsVariant(storage) && !holdsObject && CopiesBack(type);
}

Symbol* Compiler::PassConvertedCopy(Argument& arg, uint32_t paramType) {
    uint32_t type = paramType & ~(kDtOptional | kDtByValue);
    PendingWriteBack w{nullptr, 0, Operand{}, ArgumentVariable(arg)};
    Operand value = arg.operand;
    if (!w.variable) {
        // An element or a field: its address now, its value read through it.
        uint32_t start = Here();
        w.place = EmitPlaceAddress(arg.operand);
        if (!w.place.base) return nullptr;
        EmitLoadThroughAddress(w.place.type);
        value = Operand{};
        value.type = IsFixedString(w.place.type) ? kDtString : w.place.type;
        value.codeStart = start;
    }
    Convert(&value, IsFixedString(type) ? kDtString : type, false);
    if (StatementFailed()) return nullptr;
    w.local = EvaluateIntoHiddenLocal(&value);
    EmitPushAddress(*w.local);
    pendingWriteBacks_.push_back(w);
    return w.local;
}

Compiler::StoragePlace Compiler::EmitPlaceAddress(const Operand& op, bool keepNumber) {
    StoragePlace place;
    std::vector<Argument>* subscripts = static_cast<std::vector<Argument>*>(op.arguments);
    Symbol* base = op.symbol;
    if (op.member) {
        const auto& path = *static_cast<const MemberPath*>(op.member);
        base = path.base;
        subscripts = path.subscripts;
        place.offset = static_cast<uint16_t>(path.offset);
        place.type = path.type;
    } else {
        place.type = base->type & ~(kDtArray | kDtDynamicArray);
    }
    if (subscripts) {
        std::vector<Argument> copy = *subscripts;   // each use pastes its own copy
        place.element = true;
        place.elementSlot = keepNumber ? TakeDataTemp(2) : -1;
        if (!EmitElementAddress(base, copy, place.elementSlot)) return StoragePlace{};
    } else {
        EmitPushAddress(*base);
    }
    if (place.offset) {
        Emit(OPC_ADDL_CONST_W);
        EmitWord(place.offset);
    }
    place.base = base;
    return place;
}

namespace {

// OP_COPYBK's kinds of value: how the value on the stack is stored into the place.
uint8_t CopyBackKind(uint32_t type) {
    switch (type & 0xFFFF) {
    case kDtVariant: return 0;
    case kDtFixedString: return 1;
    case kDtString: return 2;
    case kDtInteger: return 3;
    case kDtLong: case kDtSingle: return 4;
    default: return 5;   // Double, Currency, Date
    }
}

}  // namespace

// After the call: the copy's value converted back to the place's type, then (for an
// element) the field's offset in the element and the element's saved number, then the
// array's or the record's address. OP_COPYBK finds the element again by its number and
// skips the store when the called procedure erased or shrank the array.
void Compiler::EmitPlaceWriteBack(const StoragePlace& place, Operand* value) {
    Convert(value, IsFixedString(place.type) ? kDtString : place.type, false);
    Materialize(value);
    uint8_t levels = place.element ? 1 : 0;
    if (levels) {
        uint32_t offset = place.offset;
        Emit(OPC_PUSHI4);
        EmitBytes(&offset, 4);
        Emit(OPC_PUSH_LOC2_W);
        EmitWord(static_cast<uint16_t>(place.elementSlot));
    }
    EmitPushAddress(*place.base);
    Emit(OPC_OP_COPYBK_W);
    uint8_t operands[2] = {levels, CopyBackKind(place.type)};
    EmitBytes(operands, 2);
    EmitWord(levels ? 0 : place.offset);
    EmitWord(IsFixedString(place.type) ? static_cast<uint16_t>(place.type >> 16) : 0);   // the buffer's length
}

bool Compiler::CheckArgumentTypes(const std::vector<Argument>& list, const std::vector<uint32_t>& paramTypes,
                                  const char* kind, const std::string& name) {
    for (size_t i = list.size(); i-- > 0;) {   // in the order the arguments are passed
        int32_t code = i < paramTypes.size() ? ArgumentTypeError(list[i], paramTypes[i]) : 0;
        if (code == 0) continue;
        ReportArgumentError(code, std::to_string(i + 1), kind, name);
        return false;
    }
    return true;
}

void Compiler::ReportArgumentError(int32_t code, const std::string& position, const char* kind,
                                   const std::string& name) {
    if (!name.empty() && name[0] == '.') ReportFirst(-2544);
    else if (position.empty()) ReportFirst(code, kind, name);   // a count's message names no position
    else ReportFirst(code, position, kind, name);
}

}  // namespace compiler
