// Statement code that needs more than one grammar action: FOR and NEXT, block checks,
// exits, ON GOTO, error handling and the calls of built-in routines (PRINT).
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <algorithm>
#include <cstring>
#include "BuiltinTable.h"
#include "Compiler.h"
#include "FileStatements.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

constexpr uint16_t kNoLock = 253;
constexpr uint32_t kNoJump = 0xFFFF;

struct ForOpcodes { uint32_t type; uint16_t enter, next; };
const ForOpcodes kForOpcodes[] = {
    {kDtInteger, OPC_FOR_ENTER_I, OPC_FOR_NEXT_I}, {kDtLong, OPC_FOR_ENTER_L, OPC_FOR_NEXT_L},
    {kDtSingle, OPC_FOR_ENTER_F, OPC_FOR_NEXT_F},  {kDtDouble, OPC_FOR_ENTER_D, OPC_FOR_NEXT_D},
    {kDtCurrency, OPC_FOR_ENTER_C, OPC_FOR_NEXT_C}, {kDtVariant, OPC_FOR_ENTER_V, OPC_FOR_NEXT_V},
};

const ForOpcodes* ForOpcodesOf(uint32_t type) {
    for (const auto& f : kForOpcodes)
        if (f.type == type) return &f;
    return nullptr;
}

}  // namespace

OpenBlock& Compiler::OpenNewBlock() {
    blocks.emplace_back();
    blocks.back().forDepth = fors.size();
    return blocks.back();
}

// A block statement that an earlier error cut short (a one-line IF that ended with its
// line while a DO inside it went on) may close after its block was dropped: it then
// closes a fresh block whose jumps are not pending, so the compile goes on to its
// messages without touching code it does not own.
OpenBlock& Compiler::TopBlock() {
    if (blocks.empty()) OpenNewBlock();
    return blocks.back();
}

OpenBlock Compiler::CloseTopBlock() {
    OpenBlock b = TopBlock();
    blocks.pop_back();
    return b;
}

void Compiler::CheckBlock(const OpenBlock& b) {
    // A NEXT that closed a FOR of an outer block has reported it; here only a FOR left open.
    if (fors.size() > b.forDepth) Report(-2413);
}

// FOR: the counter slot's address, the variable's address, start, limit and step, then
// FOR_ENTER, whose exit operand is patched behind the loop's FOR_NEXT.
void Compiler::CompileFor(const std::string& name, uint32_t suffixType, Operand* start, Operand* limit,
                          Operand* step) {
    auto hasCode = [](const Operand& o) { return !(o.flags & (kOperandConstant | kOperandReference)); };
    std::vector<uint8_t> stepCode = hasCode(*step) ? CutCode(step->codeStart) : std::vector<uint8_t>();
    std::vector<uint8_t> limitCode = hasCode(*limit) ? CutCode(limit->codeStart) : std::vector<uint8_t>();
    std::vector<uint8_t> startCode = hasCode(*start) ? CutCode(start->codeStart) : std::vector<uint8_t>();
    ForBlock block;
    block.exitBlock = NewBlockNumber();
    Symbol* s = FindSymbol(name);
    if (!s) s = DeclareImplicitVariable(name, suffixType);
    const ForOpcodes* opcodes = nullptr;
    if (s) {
        for (auto& f : fors) {
            if (f.variable == s) {
                Report(-2423);
                s = nullptr;
                break;
            }
        }
    }
    if (s) {
        opcodes = (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter) && !(s->type & kDtArray)
                      ? ForOpcodesOf(s->type)
                      : nullptr;
        if (!opcodes) {
            Report(-2384, name);
            s = nullptr;
        }
    }
    if (!s) {
        fors.push_back(block);
        EmitJumpToBlock(nullptr, OPC_JUMP_W, block.exitBlock);
        return;
    }
    block.variable = s;
    block.type = s->type;
    uint32_t size = s->type == kDtVariant ? 16 : TypeSize(s->type);
    block.counterSlot = ReserveData(4);
    block.limitSlot = ReserveData(size < 4 ? 4 : size);
    block.stepSlot = ReserveData(size < 4 ? 4 : size);
    Emit(OPC_PUSHA_LOC_W);
    EmitWord(static_cast<uint16_t>(block.counterSlot));
    EmitPushAddress(*s);
    for (auto [operand, code] : {std::make_pair(start, &startCode), std::make_pair(limit, &limitCode),
                                 std::make_pair(step, &stepCode)}) {
        if (!code->empty()) operand->codeStart = PasteCode(*code);
        Convert(operand, s->type, false);
        Materialize(operand);
    }
    Emit(opcodes->enter);
    EmitWord(static_cast<uint16_t>(block.limitSlot));
    EmitWord(static_cast<uint16_t>(block.stepSlot));
    EmitWord(kNoLock);
    block.exitOperand = Here();
    EmitWord(0);
    block.body = Here();
    fors.push_back(block);
}

void Compiler::CompileNext(const std::string& name) {
    if (fors.empty()) {
        Report(-2295);
        return;
    }
    ForBlock block = fors.back();
    if (!name.empty() && (!block.variable || _stricmp(block.variable->name.c_str(), name.c_str()) != 0)) {
        Report(-2414, name, block.variable ? block.variable->name : std::string("unknown"));
    }
    if (!blocks.empty() && blocks.back().forDepth == fors.size()) Report(-2413);
    fors.pop_back();
    if (block.variable) {
        const ForOpcodes* opcodes = ForOpcodesOf(block.type);
        Emit(opcodes->next);
        EmitWord(static_cast<uint16_t>(block.counterSlot));
        EmitWord(static_cast<uint16_t>(block.limitSlot));
        EmitWord(static_cast<uint16_t>(block.stepSlot));
        EmitWord(kNoLock);
        uint32_t at = Here();
        EmitWord(static_cast<uint16_t>(block.body - at - 2));
        PatchJump(block.exitOperand, Here());
    }
    DefineBlockLabel(block.exitBlock);
}

void Compiler::ExitFor() {
    if (fors.empty()) {
        Report(-2323);
        return;
    }
    EmitJumpToBlock(nullptr, OPC_JUMP_W, fors.back().exitBlock);
}

void Compiler::ExitDo() {
    if (!doExit) {
        Report(-2314);
        return;
    }
    EmitJumpToBlock(nullptr, OPC_JUMP_W, doExit);
}

void Compiler::ExitProcedure(bool isFunction) {
    if (currentProcedure && isFunction != procedureIsFunction) Report(-2346, "EXIT");
    Emit(OPC_CLEAR_ERROR);
    EmitJumpToLabel(nullptr, OPC_JUMP_W, "_exit");
}

void Compiler::OnGoto(Operand* value, const std::vector<std::string>& labels) {
    Convert(value, kDtInteger, false);
    Materialize(value);
    Emit(OPC_ON_GOTO);
    EmitWord(static_cast<uint16_t>(2 * labels.size() + 2));
    for (const auto& label : labels) {
        uint32_t at = Here();
        EmitWord(0);
        AddLabelReference(at, label);
    }
}

// kind: 0 GOTO 0, 1 OPC_RESUME NEXT, 2 GOTO label.
void Compiler::OnError(int kind, const std::string& label) {
    Emit(OPC_ON_ERROR);
    uint32_t at = Here();
    EmitWord(kind == 0 ? 0x7FFF : kind == 1 ? 0x7FFE : 0);
    if (kind == 2) AddLabelReference(at, label);
}

// kind: 0 OPC_RESUME (or OPC_RESUME 0), 1 OPC_RESUME NEXT, 2 OPC_RESUME label.
void Compiler::Resume(int kind, const std::string& label) {
    if (kind == 1) {
        Emit(OPC_RESUME_NEXT);
        return;
    }
    Emit(OPC_RESUME);
    uint32_t at = Here();
    EmitWord(kind == 0 ? 0xFFFF : 0);
    if (kind == 2) AddLabelReference(at, label);
}

namespace {

// The formal types a Basic caller supplies: the context the machine adds is left out.
const uint32_t* CallerFormals(const ZelProcRecord* r, uint16_t* count) {
    const uint32_t* formals = r->types;
    *count = r->paramCount;
    if (*count > 0 && formals[0] == kFormalContext) { ++formals; --*count; }
    return formals;
}

// Whether a String parameter of the form would take an argument of another type (a
// number, a Variant, Null), which the form would have to convert to text first.
bool ConvertsToString(const uint32_t* formals, uint16_t count, const std::vector<Argument>& list) {
    for (size_t i = 0; i < list.size() && i < count; ++i)
        if ((formals[i] & ~(kDtOptional | kDtByValue) & 0xFFFF) == kDtString && !list[i].omitted &&
            (list[i].operand.type & 0xFFFF) != kDtString)
            return true;
    return false;
}

// Between forms that fit as well, the one whose String parameters all take String
// arguments (InStr of two Strings) wins: it reads the arguments' own text instead of a
// Variant copy of it.
bool TakesStringsAsTheyAre(const uint32_t* formals, uint16_t count, const std::vector<Argument>& list) {
    bool any = false;
    for (size_t i = 0; i < list.size() && i < count; ++i) {
        if ((formals[i] & ~(kDtOptional | kDtByValue) & 0xFFFF) != kDtString) continue;
        if ((list[i].operand.type & 0xFFFF) != kDtString || list[i].omitted) return false;
        any = true;
    }
    return any;
}

bool TakesArgumentCount(const uint32_t* formals, uint16_t count, size_t given) {
    uint16_t required = 0;
    while (required < count && !(formals[required] & kDtOptional)) ++required;
    return given >= required && given <= count;
}

// Whether another built-in form with the same result takes these arguments without making
// text of any: a form with String parameters is then only the fast way for String arguments, and
// anything else (InStr(1, 12345, "3"), StrComp("a", Null)) takes the other form's rules.
bool OtherFormTakesThemAsTheyAre(const ZelProcRecord* records, const ZelProcRecord* form,
                                 const std::vector<Argument>& list) {
    for (const ZelProcRecord* r = records; r; r = r->next) {
        if (r == form || r->convention != kConventionBuiltin || (r->resultType & 0xFFFF) != (form->resultType & 0xFFFF))
            continue;
        uint16_t count = 0;
        const uint32_t* formals = CallerFormals(r, &count);
        if (TakesArgumentCount(formals, count, list.size()) && !ConvertsToString(formals, count, list)) return true;
    }
    return false;
}

// The record of an overloaded built-in that takes this many arguments: the statement form
// for a statement and a function form for a function, when both exist; then the one whose
// first formal has the first argument's type; without arguments the String form for a name
// written with the String character, else the Variant form; then the form that reads its
// String arguments as they are. A form that would make text of an argument is left out
// where another form with its result takes the arguments as they are.
const ZelProcRecord* ChooseBuiltinRecord(const ZelProcRecord* records, const std::vector<Argument>& list,
                                         uint32_t suffixType, bool statement = false) {
    const ZelProcRecord* chosen = nullptr;
    int chosenScore = -1;
    for (const ZelProcRecord* r = records; r; r = r->next) {
        uint16_t count = 0;
        const uint32_t* formals = CallerFormals(r, &count);
        if (!TakesArgumentCount(formals, count, list.size())) continue;
        if (r->convention == kConventionBuiltin && ConvertsToString(formals, count, list) &&
            OtherFormTakesThemAsTheyAre(records, r, list))
            continue;
        // A library procedure the host registered under a built-in's name replaces it
        // wherever its parameters fit (the forms engine's MsgBox, shown by its host).
        int score = r->convention != kConventionBuiltin ? 16 : 0;
        if (((r->resultType & ~kDtByValue & 0xFFFF) == kDtVoid) == statement) score += 8;
        if (!list.empty() && (formals[0] & ~(kDtOptional | kDtByValue) & 0xFFFF) == (list[0].operand.type & 0xFFFF))
            score += 4;
        uint32_t result = r->resultType & 0xFFFF;
        if (suffixType == kDtString ? result == kDtString : (list.empty() && result == kDtVariant)) score += 2;
        if (TakesStringsAsTheyAre(formals, count, list)) score += 1;
        if (score > chosenScore) {
            chosen = r;
            chosenScore = score;
        }
    }
    return chosen;
}

bool TakesMoreArguments(const ZelProcRecord* records, size_t given) {
    for (const ZelProcRecord* r = records; r; r = r->next) {
        uint16_t count = 0;
        CallerFormals(r, &count);
        if (count > given) return true;
    }
    return false;
}

// Len and Abs of a Variant call their Variant forms, which give Null for Null and keep the
// value's own type.
const char* VariantFormOf(const char* name, const std::vector<Argument>* args) {
    if (!args || args->size() != 1 || ((*args)[0].operand.type & 0xFFFF) != kDtVariant) return name;
    if (_stricmp(name, "Len") == 0) return "_LENVAR";
    if (_stricmp(name, "Abs") == 0) return "_ABSVAR";
    return name;
}

}  // namespace

// A built-in's forms differ in their parameters (Mid with and without its length): the
// first form whose names take every named argument places them; when none does, the
// first named form's refusal is reported. A built-in without names takes none.
bool Compiler::BindBuiltinArguments(const ZelProcRecord* records, std::vector<Argument>& list) {
    if (std::all_of(list.begin(), list.end(), [](const Argument& a) { return a.name.empty(); })) return true;
    const Procedure* first = nullptr;
    std::vector<Procedure> forms;
    for (const ZelProcRecord* r = records; r; r = r->next) {
        if (!r->paramNames || !*r->paramNames) continue;
        Procedure form;
        uint16_t count = 0;
        const uint32_t* formals = CallerFormals(r, &count);
        form.paramTypes.assign(formals, formals + count);
        for (const char* n = r->paramNames; *n; n += strlen(n) + 1) form.paramNames.emplace_back(n);
        forms.push_back(std::move(form));
    }
    for (const Procedure& form : forms) {
        if (!first) first = &form;
        if (BindNamedArguments(form, list, false)) return true;
    }
    if (!first) return RejectNamedArguments(&list);
    return BindNamedArguments(*first, list, true);
}

uint32_t Compiler::BuiltinResultType(const char* name, std::vector<Argument>* args, uint32_t suffixType) {
    if (const ZelProcRecord* overload = ChooseRegisteredOverload(name, args, suffixType))
        return overload->resultType & ~kDtByValue;
    name = VariantFormOf(name, args);
    auto* symbol = static_cast<zelBuiltinSymbol*>(LookupBuiltin(name, instance_));
    if (!symbol || symbol->kind != kSymbolProcedure || !symbol->records) return 0;
    std::vector<Argument> none;
    const ZelProcRecord* record = ChooseBuiltinRecord(symbol->records, args ? *args : none, suffixType & 0xFFFF);
    return record ? record->resultType & ~kDtByValue : 0;   // the table marks results by value
}

// InStr and StrComp take the comparison mode last: when it is not written, the module's
// Option Compare gives it (1 text, 0 binary). InStr has it as its third or fourth argument.
void Compiler::AddCompareMode(std::vector<Argument>& list, bool inStr) {
    size_t written = inStr ? (list.size() == 2 ? 2 : 3) : 2;
    if (list.size() != written) return;
    Argument mode;
    MakeIntegerConstant(&mode.operand, compareMode == 1 ? 1 : 0);
    list.push_back(mode);
}

// A built-in of the instance's table: the result place, the arguments right to left (by
// value where the formal says so, else by address), the context, then BUILTIN with the
// record's built-in id.
bool Compiler::CompileBuiltinCall(Operand* result, const char* name, std::vector<Argument>* args, bool statement,
                                  uint32_t suffixType) {
    if (grammar::RecordLength(this, result, name, args)) return true;
    if (CompileRegisteredOverloadCall(result, name, args, statement, suffixType)) return true;
    name = VariantFormOf(name, args);
    auto* symbol = static_cast<zelBuiltinSymbol*>(LookupBuiltin(name, instance_));
    if (!symbol || symbol->kind != kSymbolProcedure || !symbol->records) return false;
    std::vector<Argument> none;
    std::vector<Argument>& list = args ? *args : none;
    if (!BindBuiltinArguments(symbol->records, list)) {
        ClearOperand(result);
        return true;
    }
    if (_stricmp(name, "InStr") == 0 || _stricmp(name, "StrComp") == 0) AddCompareMode(list, _stricmp(name, "InStr") == 0);
    const ZelProcRecord* record = ChooseBuiltinRecord(symbol->records, list, suffixType, statement);
    if (!record) {
        // Too few when some form wants more than were given, else too many; the operand
        // is spent, so that its message comes once.
        Report(TakesMoreArguments(symbol->records, list.size()) ? -2331 : -2330, "function", name);
        ClearOperand(result);
        return true;
    }
    if (record->convention != kConventionBuiltin) return CompileRegisteredRecordCall(result, name, record, args, statement);
    uint16_t count = 0;
    const uint32_t* formals = CallerFormals(record, &count);
    uint32_t start = Here();
    memset(result, 0, sizeof *result);
    uint32_t resultType = record->resultType & ~kDtByValue;   // the table marks results by value
    if (resultType != kDtVoid) EmitResultPlace(resultType);
    while (list.size() < count) {
        Argument omitted;
        omitted.omitted = true;
        list.push_back(omitted);
    }
    for (size_t i = list.size(); i-- > 0;) {
        if (formals[i] & kDtByValue) {
            Operand& op = list[i].operand;
            if (list[i].omitted) MakeIntegerConstant(&op, 0);   // converted to the formal's type below
            if (!list[i].code.empty()) op.codeStart = PasteCode(list[i].code);
            Convert(&op, formals[i] & ~(kDtOptional | kDtByValue), false);
            Materialize(&op);
        } else if ((formals[i] & ~kDtOptional) == kDtFixedString && (list[i].operand.type & 0xFFFF) == kDtFixedString) {
            PassArgument(list[i], list[i].operand.type);   // the text of a fixed-length String, any length
        } else {
            PassArgument(list[i], formals[i]);
        }
    }
    Emit(OPC_PUSH_CONTEXT);
    EmitArgumentLocks(list, std::vector<uint32_t>(formals, formals + count));
    uint16_t id = BuiltinIdOf(record);
    if (id <= 0xFF) {
        Emit(OPC_BUILTIN_B);
        code_.push_back(static_cast<uint8_t>(id));
    } else {
        Emit(OPC_BUILTIN_W);
        EmitWord(id);
    }
    result->codeStart = start;
    result->type = resultType;
    if (resultType != kDtVoid) FinishResult(resultType, statement);
    return true;
}

void Compiler::CompileBuiltinStatement(const char* name, Operand* argument, Operand* second) {
    std::vector<Argument> args;
    if (argument) args.push_back(SaveArgument(argument));
    if (second) args.push_back(SaveArgument(second));
    Operand result{};
    if (!CompileBuiltinCall(&result, name, &args, true)) ReportFirst(-2002, name);
}

// One PRINT item: a value by its type, or a separator (1 comma, 2 semicolon).
void Compiler::CompilePrintItem(Operand* item, int separator) {
    if (!item) {
        Operand code;
        MakeIntegerConstant(&code, static_cast<int16_t>(separator));
        CompileBuiltinStatement("_PRINTDELIM", &code);
        printTrailingSeparator = true;
        return;
    }
    printTrailingSeparator = false;
    UseDefaultMember(item);
    Materialize(item);
    const char* routine = nullptr;
    switch (item->type & 0xFFFF) {
    case kDtString: routine = "_PRINTSTR"; break;
    case kDtVariant: case kDtDate: routine = "_PRINTVAR"; break;
    case kDtInteger: case kDtCondition: routine = "_PRINTINT"; break;
    case kDtLong: routine = "_PRINTLONG"; break;
    case kDtSingle: routine = "_PRINTFLOAT"; break;
    case kDtDouble: routine = "_PRINTDOUBLE"; break;
    case kDtCurrency: routine = "_PRINTCUR"; break;
    default:
        ReportFirst(-2380);   // an item whose own error was reported is no second one
        return;
    }
    // The item's own separator stays 0: a separator that follows it is a _PRINTDELIM.
    Operand none;
    MakeIntegerConstant(&none, 0);
    CompileBuiltinStatement(routine, item, &none);
}

}  // namespace compiler
