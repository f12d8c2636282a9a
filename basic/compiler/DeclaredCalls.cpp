// Declare ... Lib: procedures of a library, entered in the module's DLL tables, and their
// calls. A call pushes its result place (a function in an expression), the arguments last
// first, and names a descriptor block in the constant data: u16 procedure-reference
// index, u8 argument bytes, one argument descriptor code per parameter. The interpreter
// lays the arguments out for the machine from those codes.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"
#include "DeclaredArgumentCodes.h"

namespace compiler {

namespace {

using namespace declared;

constexpr uint16_t kDeclaredConvention = 1;    // the calling-convention code of Declare ... Lib
constexpr size_t kMaxArgumentBytes = 255;
constexpr size_t kMaxRoutineArguments = 32;   // the values a native call hands a routine

uint8_t ReferenceCode(uint32_t kind) {
    if (kind == kDtString || kind == kDtFixedString) return kCodeStringRef;
    if (kind == kDtVariant) return kCodeVariantRef;
    if (kind == kDtDouble || kind == kDtDate) return kCodeDoubleRef;
    if (kind == kDtCurrency) return kCodeCurrencyRef;
    return kCodeReference;
}

// The code of a value passed by copy; 0 for a type that cannot be.
uint8_t ValueCode(uint32_t kind) {
    switch (kind) {
    case kDtInteger: return kCodeInteger;
    case kDtLong: return kCodeFourBytes;
    case kDtSingle: return kCodeSingle;
    case kDtDouble: case kDtDate: return kCodeDouble;
    case kDtCurrency: return kCodeCurrency;
    case kDtVariant: return kCodeVariant;
    case kDtString: case kDtFixedString: return kCodeString;
    default: return 0;
    }
}

bool HasExtension(const std::string& name) {
    size_t slash = name.find_last_of("\\/:");
    size_t dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

size_t IndexIn(image::NameList& list, const std::string& name, bool unique) {
    if (unique)
        for (size_t i = 0; i < list.size(); ++i)
            if (_stricmp(list[i].c_str(), name.c_str()) == 0) return i;
    list.push_back(name);
    return list.size() - 1;
}

}  // namespace

void Compiler::DeclareLibraryProcedure(Symbol* procedure, std::vector<Parameter>* params, uint32_t resultType,
                                       const std::string& library, const std::string& alias) {
    CompileProcedureHeader(procedure, params, resultType, true, true);
    MakeExternal(procedure);
    Procedure& p = *procedure->procedure;
    p.library = library.empty() ? std::string(" ") : library;
    p.entry = alias.empty() ? procedure->name : alias;
    if ((p.resultType & kDtKindMask) == kDtFixedString || (p.resultType & kDtKindMask) >= kDtRecord) {
        Report(-2118);
        p.resultType = kDtLong;
    }
}

// The procedure's entries in the DLL tables and its procedure reference, made on its first call.
uint16_t Compiler::DeclaredProcedureReference(Procedure& p, const std::string& name) {
    if (p.reference >= 0) return static_cast<uint16_t>(p.reference);
    std::string library = HasExtension(p.library) ? p.library : p.library + ".DLL";
    size_t libraryIndex = IndexIn(module_.dllLibraries, library, true);
    if (libraryIndex >= image::kMaxDllLibraries) Report(-2151);
    image::DllProcedure d;
    d.library = static_cast<uint16_t>(libraryIndex);
    if (p.entry.size() > 1 && p.entry[0] == '#') {
        d.byOrdinal = true;
        d.ordinalOrName = static_cast<uint16_t>(strtoul(p.entry.c_str() + 1, nullptr, 10));
    } else {
        d.ordinalOrName = static_cast<uint16_t>(IndexIn(module_.dllEntryNames, p.entry, false));
    }
    if (module_.dllProcedures.size() >= image::kMaxDllProcedures || module_.references.size() >= image::kMaxReferences) {
        Report(-2152);
        return 0;
    }
    module_.dllProcedures.push_back(d);
    module_.dllDeclaredNames.push_back(name);
    image::ProcedureReference r;
    r.resultType = static_cast<uint16_t>(p.isFunction ? p.resultType : kDtVoid);
    r.locator = static_cast<uint16_t>(module_.dllProcedures.size() - 1);
    r.word8 = kDeclaredConvention;
    r.flags = image::kReferenceKindDll;
    module_.references.push_back(r);
    p.reference = static_cast<int32_t>(module_.references.size() - 1);
    return static_cast<uint16_t>(p.reference);
}

uint32_t Compiler::AddConstantBlock(const std::vector<uint8_t>& bytes) {
    auto& data = module_.constantData;
    if (!bytes.empty() && data.size() >= bytes.size())
        for (size_t at = 0; at + bytes.size() <= data.size(); ++at)
            if (memcmp(data.data() + at, bytes.data(), bytes.size()) == 0) return static_cast<uint32_t>(at);
    while (data.size() % 4) data.push_back(0);
    uint32_t at = static_cast<uint32_t>(data.size());
    data.insert(data.end(), bytes.begin(), bytes.end());
    return at;
}

// Arguments as a C routine takes them: by reference the variable's address (a converted
// copy's, assigned back, for a Variant and a typed variable; a temporary's for a value);
// ByVal a copy of the value, except that a String is
// handed over as its descriptor, which the call turns into a zero-terminated text and
// writes back (the routine may fill a buffer); As Any takes the argument's own type.
uint8_t Compiler::PassDeclaredArgument(Argument& arg, uint32_t paramType) {
    uint32_t type = paramType & ~kDtOptional;
    bool byValue = (type & kDtByValue) != 0 || arg.byValue;
    type &= ~kDtByValue;
    Operand& op = arg.operand;
    if ((type & kDtKindMask) == kDtAny) {
        uint32_t own = op.type;
        if (op.arguments && (own & kDtArray)) own &= ~(kDtArray | kDtDynamicArray);
        if ((own & kDtKindMask) == kDtFixedString) own = kDtString;
        if (own == 0 || own == kDtVoid) own = kDtVariant;
        if ((own & 0xFFFF) == kDtString) byValue = true;    // a routine taking any pointer gets the text
        if (!byValue) {
            PassArgument(arg, own);
            return ReferenceCode(own & 0xFFFF);
        }
        type = own;
    } else {
        // A value in parentheses for a reference parameter goes as a temporary's address:
        // the routine takes a pointer whatever the call site wrote.
        byValue = (paramType & kDtByValue) != 0;
    }
    uint32_t kind = type & 0xFFFF;
    if (!byValue || (type & kDtArray) || kind >= kDtRecord) {
        if ((paramType & kDtByValue) && ((type & kDtArray) || kind >= kDtRecord)) return 0;
        if (TakesConvertedCopy(arg, type)) PassConvertedCopy(arg, type);
        else PassArgument(arg, type);
        return ReferenceCode(kind);
    }
    if (kind == kDtString || kind == kDtFixedString) {
        PassArgument(arg, kDtString);   // the variable's own descriptor, or a temporary's
        return kCodeString;
    }
    uint8_t code = ValueCode(kind);
    if (code == 0 || (!arg.omitted && IsTextType(op.type) != IsTextType(type) && (op.type & 0xFFFF) != kDtVariant &&
                      kind != kDtVariant))
        return 0;   // a String for a number or a number for a String: a type mismatch of this parameter
    if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
    if (arg.omitted) MakeIntegerConstant(&op, 0);
    Convert(&op, type, false);
    Materialize(&op);
    if (code == kCodeVariant) Emit(OPC_DEREF_BYVAL_V);   // the stack form of a Variant becomes its 16 bytes
    return code;
}

void Compiler::EmitDeclaredCall(Operand* result, Symbol* procedure, std::vector<Argument>* args, bool statement) {
    Procedure& p = *procedure->procedure;
    std::vector<Argument> none;
    std::vector<Argument>& list = args ? *args : none;
    uint32_t start = Here();
    memset(result, 0, sizeof *result);
    if (!statement && !p.isFunction) {
        Report(-2004, procedure->name);
        ClearOperand(result);
        return;
    }
    const char* kind = p.isFunction ? "function" : "subprogram";
    if (!MatchArgumentCount(p, procedure->name, list) || !CheckArgumentTypes(list, p.paramTypes, kind, procedure->name)) {
        ClearOperand(result);
        return;
    }
    bool wantsResult = p.isFunction && !statement;
    if (wantsResult) EmitResultPlace(p.resultType);
    // The routine's own parameters: the arguments, with the calling context at its place
    // when the procedure takes one (the context has a placeholder slot on the stack);
    // then, for conventions 5 and 7, the count of the arguments past the parameters and
    // the table of their types; then those arguments, each by reference as it is.
    size_t params = p.paramTypes.size();
    size_t extras = list.size() > params ? list.size() - params : 0;
    size_t context = p.contextParameter >= 0 ? static_cast<size_t>(p.contextParameter) : params + 1;
    size_t slots = params + (context <= params ? 1 : 0);
    size_t described = slots + (p.extraArguments == 2 ? 2 : 0);
    std::vector<uint8_t> codes(described + extras);
    uint32_t bytes = 0;
    size_t writeBacks = WriteBackMark();
    std::vector<uint8_t> typeTable;
    for (size_t k = 0; k < extras; ++k) {
        const Argument& a = list[params + k];
        uint32_t type = a.omitted ? kDtMissing : a.operand.type & ~kDtByValue;
        for (int shift = 0; shift < 32; shift += 8) typeTable.push_back(static_cast<uint8_t>(type >> shift));
    }
    for (size_t k = extras; k-- > 0;) {
        Argument& a = list[params + k];
        codes[described + k] = a.writtenByVal ? 0 : PassDeclaredArgument(a, kDtAny);
        if (codes[described + k] == 0) {
            Report(-2419, std::to_string(params + k + 1), kind, procedure->name);
            ClearOperand(result);
            return;
        }
        bytes += StackBytesOf(codes[described + k]);
    }
    if (p.extraArguments == 2) {
        if (extras) {
            Emit(OPC_PUSHA_CON_W);
            EmitWord(static_cast<uint16_t>(AddConstantBlock(typeTable)));
        } else {
            Emit(OPC_PUSHZ4);
        }
        codes[slots + 1] = kCodeReference;
        EmitPushInteger(static_cast<int16_t>(extras));
        codes[slots] = kCodeInteger;
        bytes += StackBytesOf(kCodeReference) + StackBytesOf(kCodeInteger);
    }
    for (size_t n = slots; n-- > 0;) {
        if (n == context) {
            Emit(OPC_PUSHZ4);
            codes[n] = kCodeContext;
            bytes += StackBytesOf(codes[n]);
            continue;
        }
        size_t i = n > context ? n - 1 : n;
        codes[n] = PassDeclaredArgument(list[i], p.paramTypes[i]);
        if (codes[n] == 0) {
            Report(-2335, std::to_string(i + 1), kind, procedure->name);
            ClearOperand(result);
            return;
        }
        bytes += StackBytesOf(codes[n]);
    }
    if (bytes > kMaxArgumentBytes || codes.size() > kMaxRoutineArguments) {
        Report(-2330, kind, procedure->name);
        ClearOperand(result);
        return;
    }
    EmitArgumentLocks(list, p.paramTypes);
    uint16_t reference = DeclaredProcedureReference(p, procedure->name);
    bool discard = p.isFunction && statement;
    if (bytes == 0) {
        Emit(discard ? OPC_CALL_NOARGS_FS : OPC_OP_CALL_NOARGS);
        EmitWord(reference);
    } else {
        std::vector<uint8_t> block = {static_cast<uint8_t>(reference), static_cast<uint8_t>(reference >> 8),
                                      static_cast<uint8_t>(bytes)};
        block.insert(block.end(), codes.begin(), codes.end());
        Emit(discard ? OPC_CALL_FS : OPC_OP_CALL);
        EmitWord(static_cast<uint16_t>(AddConstantBlock(block)));
    }
    EmitWriteBacks(writeBacks);
    result->codeStart = start;
    result->type = wantsResult ? p.resultType : kDtVoid;
    if (wantsResult && (p.resultType & 0xFFFF) == kDtVariant) Emit(OPC_DEREF_V);
}

}  // namespace compiler
