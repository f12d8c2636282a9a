// Get and Put of whole records and arrays, taken apart into one record instruction per
// member or element, and Len of a record variable.
//
// A record travels member by member in declaration order, nested records in place;
// an array's elements follow each other from the first. Fixed-size values go as their
// bytes, Strings with their 16-bit length in front (in Binary files too, so that Get
// can read back what Put wrote), Variants with their type code.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstddef>
#include "FileStatements.h"
#include "Compiler.h"

namespace compiler {
namespace grammar {

namespace {

constexpr uint16_t kStringWithLength = 1;
constexpr uint32_t kMaxOffset = 32767;   // offsets and byte counts travel in 16-bit words
constexpr uint16_t kNoLock = 253;

uint32_t ElementOf(uint32_t type) { return type & ~uint32_t(kDtArray | kDtDynamicArray); }

bool IsFixedSize(uint32_t type) {
    switch (type & 0xFFFF) {
    case kDtInteger: case kDtLong: case kDtSingle: case kDtDouble: case kDtCurrency: case kDtDate:
    case kDtFixedString:
        return !(type & kDtArray);
    default:
        return false;
    }
}

struct Transfer {
    Compiler* c;
    bool put;
    const std::function<void()>& pushFile;
    const std::function<void()>& pushBase;   // the address the offsets count from

    // One instruction: file number, address, then the count or the string flags.
    void Item(uint16_t putOp, uint16_t getOp, uint32_t offset, const int16_t* word) {
        pushFile();
        pushBase();
        if (offset) {
            c->Emit(OPC_ADDL_CONST_W);
            c->EmitWord(static_cast<uint16_t>(offset));
        }
        if (word) c->EmitPushInteger(*word);
        c->Emit(put ? putOp : getOp);
    }

    bool Bytes(uint32_t offset, uint32_t count) {
        if (offset + count > kMaxOffset + 1 || count > kMaxOffset) return false;
        int16_t word = static_cast<int16_t>(count);
        Item(OPC_OP_PUT_BYTES, OPC_OP_GET_BYTES, offset, &word);
        return true;
    }

    // The value of `type` at `offset` from the base; false (reported) when it has no
    // file layout.
    bool Value(uint32_t type, uint32_t offset, bool whole = false) {
        if (offset > kMaxOffset) return Refuse(-2393);
        if (IsObjectGroup(type)) return Refuse(-2470);
        if ((type & kDtKindMask) == kDtAdt) return Refuse(-2471);
        if (type & kDtArray) return Refuse(-2393);   // arrays inside records have no fixed layout
        if (IsFixedSize(type)) return Bytes(offset, c->ValueSize(type)) || Refuse(-2393);
        switch (type & 0xFFFF) {
        case kDtString: {
            // A String variable of its own keeps the plain form; one inside a record or
            // an array carries its length.
            int16_t flags = whole ? 0 : kStringWithLength;
            Item(OPC_OP_PUT_STRING, OPC_OP_GET_STRING, offset, &flags);
            return true;
        }
        case kDtVariant:
            Item(OPC_OP_PUT_VARIANT, OPC_OP_GET_VARIANT, offset, nullptr);
            return true;
        default:
            break;
        }
        const RecordType* r = c->RecordOf(type);
        if (!r) return Refuse(-2393);
        for (const RecordMember& m : r->members) {
            if (m.declaredObject) return Refuse(-2470);
            if (!Value(m.type, offset + m.offset)) return false;
        }
        return true;
    }

    // A fixed-size array: numbers in one piece, anything else element by element.
    bool Elements(uint32_t element, uint32_t count) {
        uint32_t size = c->ValueSize(element);
        if (IsFixedSize(element)) return Bytes(0, size * count) || Refuse(-2393);
        for (uint32_t i = 0; i < count; ++i)
            if (!Value(element, i * size)) return false;
        return true;
    }

    bool Refuse(int32_t code) {
        c->Report(code);
        return false;
    }
};

// The record or array a reference names: its type and the code that pushes its address.
bool PlaceOf(Compiler* c, Operand* op, uint32_t* type, std::function<void()>* pushAddress) {
    if (op->member) {
        const MemberPath* path = static_cast<MemberPath*>(op->member);
        *type = path->type;
        *pushAddress = [c, path] { c->EmitMemberAddress(*path); };
        return true;
    }
    Symbol* s = op->symbol;
    if (!(op->flags & kOperandReference) || !s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter))
        return false;
    auto* subscripts = static_cast<std::vector<Argument>*>(op->arguments);
    if (subscripts && !subscripts->empty()) {
        if (!(s->type & kDtArray)) return false;
        *type = ElementOf(s->type);
        *pushAddress = [c, s, subscripts] {
            std::vector<Argument> copy = *subscripts;   // each use pastes its own copy
            if (!c->EmitElementAddress(s, copy)) c->Emit(OPC_PUSHZ4);
        };
        return true;
    }
    *type = s->type;
    if (!(s->type & kDtArray)) {
        *pushAddress = [c, s] { c->EmitPushAddress(*s); };
        return true;
    }
    // A dynamic array or an array parameter: its elements are reached while the
    // statement runs (DynamicElements).
    const ArrayShape* shape = s->array.get();
    if (!shape || shape->dynamic || shape->bounds.empty()) {
        *pushAddress = nullptr;
        return true;
    }
    // A whole fixed-size array: its first element.
    *pushAddress = [c, s, shape] {
        std::vector<Argument> first(shape->bounds.size());
        for (size_t i = 0; i < first.size(); ++i) Compiler::MakeIntegerConstant(&first[i].operand, shape->bounds[i].first);
        if (!c->EmitElementAddress(s, first)) c->Emit(OPC_PUSHZ4);
    };
    return true;
}

bool IsRecordOrArray(uint32_t type) { return (type & kDtArray) || ((type & kDtKindMask) == kDtRecord); }

// A dynamic array or an array parameter: its bounds are known only when the statement
// runs, so its elements are walked by one Integer loop per dimension, the last dimension
// outermost (the first index varies fastest, as the elements lie in memory), each from
// LBound to UBound. An array without elements transfers nothing. An array whose
// dimension count is not known yet is taken as one-dimensional; the index instruction
// checks that count when the statement runs. Each loop's body starts with a marker of the
// statement's line, so that a run over many elements is counted and can be halted.
void DynamicElements(Compiler* c, bool put, Symbol* s, uint32_t element, const std::function<void()>& pushFile) {
    const ArrayShape* shape = s->array.get();
    uint16_t dimensions = shape && shape->dimensions ? shape->dimensions : 1;
    c->EmitPushAddress(*s);
    c->Emit(OPC_ADDL_CONST_B);
    uint8_t countOffset = offsetof(ZEL_ARRAY_DESCR, count);
    c->EmitBytes(&countOffset, 1);
    c->Emit(OPC_DEREF2);
    uint32_t skip = c->EmitJump(nullptr, OPC_JUMPIF_FALSE_W, 0);

    struct Loop { int32_t index, counter, limit, step; uint32_t exitOperand, body; };
    std::vector<Loop> loops(dimensions);
    for (int d = dimensions - 1; d >= 0; --d) {
        Loop& l = loops[d];
        l = {c->ReserveData(4), c->ReserveData(4), c->ReserveData(4), c->ReserveData(4), 0, 0};
        c->Emit(OPC_PUSHA_LOC_W);
        c->EmitWord(static_cast<uint16_t>(l.counter));
        c->Emit(OPC_PUSHA_LOC_W);
        c->EmitWord(static_cast<uint16_t>(l.index));
        for (bool upper : {false, true}) {
            Operand dimension{}, bound{};
            Compiler::MakeIntegerConstant(&dimension, static_cast<int16_t>(d + 1));
            c->CompileBound(&bound, upper, s->name, &dimension);
            c->Materialize(&bound);
        }
        c->EmitPushInteger(1);
        c->Emit(OPC_FOR_ENTER_I);
        c->EmitWord(static_cast<uint16_t>(l.limit));
        c->EmitWord(static_cast<uint16_t>(l.step));
        c->EmitWord(kNoLock);
        l.exitOperand = c->Here();
        c->EmitWord(0);
        l.body = c->Here();
        c->EmitLoopMarker();
    }
    std::function<void()> pushElement = [c, s, &loops, dimensions] {
        for (const Loop& l : loops) {
            c->Emit(OPC_PUSH_LOC2_W);
            c->EmitWord(static_cast<uint16_t>(l.index));
        }
        c->EmitPushAddress(*s);
        c->Emit(OPC_DYNARRAY_INDEX);
        c->EmitWord(dimensions);
    };
    Transfer transfer{c, put, pushFile, pushElement};
    transfer.Value(element, 0);
    for (const Loop& l : loops) {
        c->Emit(OPC_FOR_NEXT_I);
        for (int32_t slot : {l.counter, l.limit, l.step}) c->EmitWord(static_cast<uint16_t>(slot));
        c->EmitWord(kNoLock);
        uint32_t at = c->Here();
        c->EmitWord(static_cast<uint16_t>(l.body - at - 2));
        c->PatchJump(l.exitOperand, c->Here());
    }
    c->PatchJump(skip, c->Here());
}

}  // namespace

bool RecordOrArrayTransfer(Compiler* c, bool put, Operand* value, const std::function<void()>& pushFile) {
    uint32_t type = 0;
    std::function<void()> pushAddress;
    if (!PlaceOf(c, value, &type, &pushAddress)) return false;
    auto* subscripts = static_cast<std::vector<Argument>*>(value->arguments);
    bool plainVariable = !value->member && !(subscripts && !subscripts->empty());
    if (plainVariable && !IsRecordOrArray(type)) return false;
    Transfer transfer{c, put, pushFile, pushAddress};
    if (!(type & kDtArray)) {
        transfer.Value(type, 0, true);
        return true;
    }
    Symbol* s = value->symbol;
    const ArrayShape* shape = s ? s->array.get() : nullptr;
    if (!s) {
        c->Report(-2393);
        return true;
    }
    if (!shape || shape->dynamic || shape->bounds.empty()) {
        DynamicElements(c, put, s, ElementOf(type), pushFile);
        return true;
    }
    uint32_t count = 1;
    for (auto [low, high] : shape->bounds) count *= uint32_t(high - low + 1);
    transfer.Elements(ElementOf(type), count);
    return true;
}

bool RecordLength(Compiler* c, Operand* result, const char* name, std::vector<Argument>* args) {
    if (_stricmp(name, "Len") != 0 || !args || args->size() != 1) return false;
    Operand& argument = (*args)[0].operand;
    uint32_t type = 0;
    std::function<void()> pushAddress;
    if (!PlaceOf(c, &argument, &type, &pushAddress) || (type & kDtArray) || (type & kDtKindMask) != kDtRecord)
        return false;
    memset(result, 0, sizeof *result);
    result->flags = kOperandConstant;
    result->type = kDtLong;
    result->constant.type = kVtLong;
    result->constant.value.i4 = static_cast<int32_t>(c->ValueSize(type));
    return true;
}

}  // namespace grammar
}  // namespace compiler
