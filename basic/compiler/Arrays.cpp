// Arrays: the bounds of a declaration, fixed arrays and their templates in the module's
// type records, element addresses, ReDim, Erase and the LBound and UBound functions.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "BuiltinTable.h"
#include "Compiler.h"
#include "MemberPath.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

constexpr size_t kMaxDimensions = 60;
constexpr size_t kMaxRedimDimensions = 8;
// The limit counts elements over all dimensions together. A single dimension of -32768 To 32767
// holds 65536 of them and is already refused.
constexpr uint32_t kMaxElements = 65534;

// A bound written in a declaration: a constant that fits a 16-bit subscript.
bool BoundValue(Compiler* c, Operand* op, int16_t* out) {
    if (!(op->flags & kOperandConstant)) {
        c->ReportFirst(-2394, op->name ? op->name : "");
        return false;
    }
    // The conversion works on a copy, so the caller's operand keeps its own type. Going through
    // Long lets the range test see the true value: 40000 is reported with -2363 instead of
    // wrapping to a negative 16-bit bound.
    Operand copy = *op;
    c->Convert(&copy, kDtLong, false);
    if (!(copy.flags & kOperandConstant)) return false;
    int32_t value = copy.constant.value.i4;
    if (value < -32768 || value > 32767) {
        c->Report(-2363);
        return false;
    }
    *out = static_cast<int16_t>(value);
    return true;
}

// Stores the low byte first. The record must already reach at + 1, because nothing here makes it
// grow.
void PutU16(std::vector<uint8_t>& r, size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t ElementKind(uint32_t type) { return type & ~(kDtArray | kDtDynamicArray | kDtOptional | kDtByValue); }

}  // namespace

// Collects one dimension for the next DeclareArray. Without a lower bound the dimension starts at
// optionBase. Equal bounds are valid and give one element. After an error the pair is still added,
// and boundsFailed tells DeclareArray not to size the array from it.
void Compiler::AddBound(Operand* lower, Operand* upper) {
    int16_t low = static_cast<int16_t>(optionBase), high = 0;
    if (lower && !BoundValue(this, lower, &low)) boundsFailed = true;
    if (!BoundValue(this, upper, &high)) boundsFailed = true;
    if (high < low) {
        Report(-2364);
        boundsFailed = true;
    }
    pendingBounds.emplace_back(low, high);
}

Symbol* Compiler::DeclareArray(const std::string& name, uint32_t asType, uint32_t suffixType, bool isStatic,
                               bool dynamic) {
    ArrayShape shape;
    shape.dynamic = dynamic;
    arrayDeclared = true;
    std::vector<std::pair<int16_t, int16_t>> bounds;
    // The pending bounds and the failure flag are taken over and reset before any return, so a
    // refused declaration leaves nothing behind for the next one.
    bounds.swap(pendingBounds);
    bool failed = boundsFailed;
    boundsFailed = false;
    if (!dynamic) {
        if (bounds.size() > kMaxDimensions) {
            Report(-2367, name);
            // After the report the declaration goes on with the first eight dimensions, which
            // still have to pass the size check below.
            bounds.resize(8);
        }
        // The product is tested after each dimension, which also keeps it within 32 bits: at most
        // 65534 carried over times at most 65536 stays below 4294967296. For (0 To 255, 0 To 255)
        // it reaches 65536, and -2368 is reported.
        uint32_t product = 1;
        for (auto [low, high] : failed ? decltype(bounds){} : bounds) {   // bad bounds have no size
            product *= static_cast<uint32_t>(high - low + 1);
            if (product > kMaxElements) {
                Report(-2368, name);
                product = 1;
                failed = true;
            }
        }
        if (failed) return nullptr;
        shape.dimensions = static_cast<uint8_t>(bounds.size());
        shape.bounds = bounds;
    }
    return DeclareVariable(name, asType, suffixType, isStatic, &shape);
}

// The type a variable table gives an array: a dynamic array its element type with the
// array bits; a fixed one the index of its template (element type, size and bounds) in
// the module's type records.
uint32_t Compiler::ArrayImageType(const Symbol& s) {
    const ArrayShape& shape = *s.array;
    if (shape.dynamic) return s.type;
    // The record is a 12-byte header followed by four bytes for each dimension, the lower bound
    // and then the upper. Two dimensions give 20 bytes. Each call for a fixed array appends
    // another record, so a second call for the same symbol yields a different index.
    std::vector<uint8_t> record(12, 0);
    record[0] = 1;
    uint32_t element = shape.elementType;
    for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<uint8_t>(element >> (8 * i));
    record[8] = shape.dimensions;
    PutU16(record, 10, static_cast<uint16_t>(ValueSize(element)));
    for (auto [low, high] : shape.bounds) {
        record.resize(record.size() + 4);
        PutU16(record, record.size() - 4, static_cast<uint16_t>(low));
        PutU16(record, record.size() - 2, static_cast<uint16_t>(high));
    }
    // The record's total length goes in last, since it is known only when all bounds have been
    // added.
    PutU16(record, 2, static_cast<uint16_t>(record.size()));
    // The index is read before the push, so it is the position the new record gets; the return
    // value carries it in the high word.
    uint32_t index = static_cast<uint32_t>(module_.typeRecords.size());
    module_.typeRecords.push_back(std::move(record));
    return (index << 16) | kDtArray | (element & 0xFFFF);
}

bool Compiler::EmitElementAddress(Symbol* s, std::vector<Argument>& subscripts, int32_t saveSlot) {
    const ArrayShape* shape = s->array.get();
    // A count of 0 means the compiler does not know the number of dimensions: the symbol has no
    // shape, or no ReDim has fixed it yet. Any number of subscripts except none then passes here.
    size_t known = shape ? shape->dimensions : 0;
    if (subscripts.empty() || (known && subscripts.size() != known)) {
        ReportFirst(-2365, s->name);
        return false;
    }
    for (Argument& a : subscripts) {
        if (a.omitted) {
            ReportFirst(-2375, s->name);
            return false;
        }
        // Pasting moves codeStart in the caller's own list, and the conversion changes the operand
        // too. A caller that needs the same subscripts again must hand in a copy, as
        // EmitPlaceAddress does.
        if (!a.code.empty()) a.operand.codeStart = PasteCode(a.code);
        Convert(&a.operand, kDtInteger, false);
        Materialize(&a.operand);
    }
    EmitPushAddress(*s);
    bool save = saveSlot >= 0;
    // An array without a shape takes the dynamic form too. The fixed form carries no count,
    // because the subscripts were compared with the shape above.
    if (shape && !shape->dynamic) {
        Emit(save ? OPC_ARRAY_INDEX_SAVE_W : OPC_ARRAY_INDEX);
    } else {
        // The block's own dimension count is checked against the subscripts given.
        Emit(save ? OPC_DYNARRAY_INDEX_SAVE_W : OPC_DYNARRAY_INDEX);
        EmitWord(static_cast<uint16_t>(subscripts.size()));
    }
    // The slot is the last operand, after the subscript count in the dynamic form. A negative
    // saveSlot selects the instructions without it.
    if (save) EmitWord(static_cast<uint16_t>(saveSlot));
    return true;
}

// Replaces an address on the stack by the value it points to (a String stays the address
// of its descriptor).
void Compiler::EmitLoadThroughAddress(uint32_t type) {
    switch (type & 0xFFFF) {
    case kDtInteger: Emit(OPC_DEREF2); break;
    case kDtLong: case kDtSingle: Emit(OPC_DEREF4); break;
    case kDtDouble: case kDtCurrency: case kDtDate: Emit(OPC_DEREF8); break;
    case kDtVariant: Emit(OPC_DEREF_V); break;
    case kDtObject: case kDtForeignObject: case kDtClass: Emit(OPC_PUSH4_NEW_DEREF); break;   // Nothing pushes 0
    case kDtFixedString:
        Emit(OPC_GET_FIXED_W);
        // The high word of a fixed-length String type is its length. The second operand is a
        // string temporary reserved for this load.
        EmitWord(static_cast<uint16_t>(type >> 16));
        EmitWord(static_cast<uint16_t>(TakeStringTemp()));
        break;
    default: break;
    }
}

void Compiler::CompileReDim(const std::string& name, uint32_t asType, uint32_t suffixType,
                            std::vector<Argument>& bounds) {
    // The list holds a lower and an upper bound for each dimension, so six entries mean three
    // dimensions.
    size_t dimensions = bounds.size() / 2;
    Symbol* s = FindSymbol(name);
    if (!s) {
        // An unknown name is declared here as a dynamic array. The storage class is switched only
        // for that declaration and put back before the failure test, so later declarations are not
        // affected.
        uint16_t saved = declarationStorage;
        declarationStorage = inProcedure ? kStorageLocal : kStorageModule;
        s = DeclareArray(name, asType, suffixType, false, true);
        declarationStorage = saved;
        if (!s) return;
    } else {
        if (asType && suffixType) ReportFirst(-2109, name);
        uint32_t wanted = asType ? asType : suffixType;
        if (IsDeclaredObject(wanted)) wanted = kDtVariant;   // As Object is held as a Variant, as Dim holds it
        if (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter) {
            ReportFirst(-2366, name);
            return;
        }
        if (!(s->type & kDtArray)) {
            ReportFirst(-2366, name);
            return;
        }
        // With neither an As clause nor a suffix, wanted is 0 and the array keeps its element type
        // unchecked.
        if (wanted && ElementKind(s->type) != wanted) {
            ReportFirst(-2373, name);
            return;
        }
        // An array parameter may lack the dynamic bit and still pass; a variable declared with
        // fixed bounds is refused.
        if (!(s->type & kDtDynamicArray) && s->kind != SymbolKind::Parameter) {
            ReportFirst(-2372, name);
            return;
        }
    }
    // Up to 60 dimensions are accepted while no count is recorded, and 8 once there is one. The
    // test comes before the count is narrowed to a byte below.
    if (dimensions > kMaxDimensions || (s->array && s->array->dimensions && dimensions > kMaxRedimDimensions)) {
        Report(-2367, name);
        return;
    }
    // An array without a shape has no place to record a count, so its ReDim statements are not
    // compared with each other here.
    if (s->array) {
        // A dynamic array's first ReDim fixes its number of dimensions.
        if (s->array->dimensions == 0) {
            s->array->dimensions = static_cast<uint8_t>(dimensions);
        } else if (s->array->dimensions != dimensions) {
            ReportFirst(-2365, name);
            return;
        }
    }
    for (Argument& a : bounds) {
        // An omitted lower bound takes optionBase: with a base of 0, ReDim a(5) pushes 0 and then
        // 5.
        if (a.omitted) {
            EmitPushInteger(static_cast<int16_t>(optionBase));
            continue;
        }
        if (!a.code.empty()) a.operand.codeStart = PasteCode(a.code);
        Convert(&a.operand, kDtInteger, false);
        Materialize(&a.operand);
    }
    EmitPushAddress(*s);
    Emit(redimPreserve ? OPC_REDIM_PRESERVE : OPC_REDIM);
    // The operand counts dimensions, not pushed values: 2 means four bounds lie below the array's
    // address.
    EmitWord(static_cast<uint16_t>(dimensions));
}

void Compiler::CompileErase(const std::string& name) {
    Symbol* s = FindSymbol(name);
    if (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter) || !(s->type & kDtArray)) {
        ReportFirst(-2366, name);
        return;
    }
    // Fixed and dynamic arrays get the same instruction; the compiler makes no distinction between
    // them here.
    EmitPushAddress(*s);
    Emit(OPC_ERASE);
}

// LBOUND and UBOUND: the Integer result place, the dimension (1 when none is given), the
// array's descriptor, the context, then the built-in.
void Compiler::CompileBound(Operand* result, bool upper, const std::string& name, Operand* dimension) {
    memset(result, 0, sizeof *result);
    Symbol* s = FindSymbol(name);
    if (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter) || !(s->type & kDtArray)) {
        ReportFirst(-2366, name);
        ClearOperand(result);
        return;
    }
    std::vector<uint8_t> dimensionCode;
    // The dimension's code is already in the stream, but the result place has to come before it.
    // It is cut out here and pasted back after EmitResultPlace. A constant or a plain reference
    // has no code to move.
    if (dimension && !(dimension->flags & (kOperandConstant | kOperandReference)))
        dimensionCode = CutCode(dimension->codeStart);
    auto* symbol = static_cast<zelBuiltinSymbol*>(LookupBuiltin(upper ? "UBOUND" : "LBOUND", instance_));
    if (!symbol || !symbol->records) {
        ReportFirst(-2002, upper ? "UBound" : "LBound");
        ClearOperand(result);
        return;
    }
    uint32_t start = Here();
    EmitResultPlace(kDtInteger);
    if (dimension) {
        if (!dimensionCode.empty()) dimension->codeStart = PasteCode(dimensionCode);
        Convert(dimension, kDtInteger, false);
        Materialize(dimension);
    } else {
        EmitPushInteger(1);
    }
    EmitPushAddress(*s);
    Emit(OPC_PUSH_CONTEXT);
    uint16_t id = BuiltinIdOf(symbol->records);
    // Ids up to 255 use the short instruction with a one-byte operand; from 256 on the id needs a
    // whole word.
    if (id <= 0xFF) {
        Emit(OPC_BUILTIN_B);
        EmitBytes(&id, 1);
    } else {
        Emit(OPC_BUILTIN_W);
        EmitWord(id);
    }
    result->codeStart = start;
    result->type = kDtInteger;
}

// This form serves an array reached through a member chain, whose bounds are asked for when the
// program runs. Any other target is refused with -2366.
void Compiler::CompileBound(Operand* result, bool upper, Operand* target, Operand* dimension) {
    memset(result, 0, sizeof *result);
    if (!(target->flags & kOperandMemberChain)) {
        ReportFirst(-2366, target->name ? target->name : "");
        ClearOperand(result);
        return;
    }
    std::vector<uint8_t> dimensionCode;
    if (dimension && !(dimension->flags & (kOperandConstant | kOperandReference)))
        dimensionCode = CutCode(dimension->codeStart);
    // Declared at function level because dimension may point to it until EmitChainAccess has used
    // it.
    Operand one;
    if (!dimension) {
        MakeIntegerConstant(&one, 1);
        dimension = &one;
    }
    uint32_t start = Here();
    ChainBound bound{static_cast<uint8_t>(upper ? latebind::PathRequest::UpperBound : latebind::PathRequest::LowerBound),
                     dimension, std::move(dimensionCode)};
    EmitChainAccess(target, OPC_DYNBIND_GET, nullptr, 0, &bound);
    result->codeStart = start;
    // The access leaves a Variant, and the type must say so before Convert turns it into the
    // Integer that the other form also gives.
    result->type = kDtVariant;
    Convert(result, kDtInteger, false);
}

// A whole array for an array parameter: the address of its descriptor, when the element
// types agree (a Variant array parameter takes only Variant arrays).
bool Compiler::PassWholeArray(Argument& arg, uint32_t paramType) {
    // True means the argument has been dealt with, either pushed or refused with a report. False
    // means that neither side calls for a whole array, and nothing has been emitted. An array name
    // with empty parentheses counts as the whole array.
    Operand& op = arg.operand;
    Symbol* s = (op.flags & kOperandReference) && !op.member ? op.symbol : nullptr;
    bool whole = s && (s->type & kDtArray) && (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter) &&
                 (!op.arguments || static_cast<std::vector<Argument>*>(op.arguments)->empty());
    if (!whole) {
        if (paramType & kDtArray) Report(-2375, op.name ? op.name : "");
        else if (s && (s->type & kDtArray) && !op.arguments) Report(-2453);
        else return false;
        return true;
    }
    if (!(paramType & kDtArray)) {
        Report(-2453);
        return true;
    }
    uint32_t want = ElementKind(paramType);
    // A parameter whose element type has a low word of 0 accepts an array of any element type.
    if ((want & 0xFFFF) != 0 && want != ElementKind(s->type)) {
        ReportTypeNames(-2431, s->type, paramType);
        return true;
    }
    EmitPushAddress(*s);
    return true;
}

}  // namespace compiler
