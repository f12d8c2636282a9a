// File statements compiled to built-in calls and record instructions.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "FileStatements.h"
#include <initializer_list>
#include "Compiler.h"
#include "GrammarSupport.h"

namespace compiler {
namespace grammar {

namespace {

// The arguments of one call, their code cut out of the buffer last first, so that each
// cut takes only its own operand's code.
std::vector<Argument> SaveArguments(Compiler* c, std::initializer_list<Operand*> operands) {
    std::vector<Operand*> list(operands);
    std::vector<Argument> saved(list.size());
    for (size_t i = list.size(); i-- > 0;) saved[i] = c->SaveArgument(list[i]);
    return saved;
}

void CallBuiltin(Compiler* c, const char* name, std::vector<Argument> args) {
    Operand result{};
    if (!c->CompileBuiltinCall(&result, name, &args, true)) c->ReportFirst(-2002, name);
}

Operand IntegerConstant(int16_t value) {
    Operand op;
    MakeInteger(&op, value);
    return op;
}

// The variable a target reference names, declared on first use; null (with the message
// reported) when the reference is not a plain variable.
Symbol* TargetVariable(Compiler* c, Operand* op) {
    auto* args = static_cast<std::vector<Argument>*>(op->arguments);
    if (!(op->flags & kOperandReference) || (args && !args->empty())) {
        c->Report(-2473);
        return nullptr;
    }
    if (!op->symbol && !op->hasParentheses) {
        op->symbol = c->DeclareImplicitVariable(op->name, op->type);
        if (op->symbol) op->type = op->symbol->type;
    }
    Symbol* s = op->symbol;
    if (!s || s->kind == SymbolKind::Procedure || s->kind == SymbolKind::Constant) {
        c->Report(-2473);
        return nullptr;
    }
    return s;
}

// The file number of a statement that uses it more than once, evaluated once.
Symbol* EvaluateFileNumber(Compiler* c, Operand* number) {
    c->Convert(number, kDtInteger, false);
    return c->EvaluateIntoHiddenLocal(number);
}

void PushSymbolValue(Compiler* c, Symbol* s) {
    Operand op{};
    if (s->kind == SymbolKind::Constant) {
        op.flags = kOperandConstant;
        op.constant = s->value;
    } else {
        op.flags = kOperandReference;
        op.symbol = s;
        op.name = "_";
    }
    op.type = s->type;
    c->Materialize(&op);
}

// The routine that reads one Input item into a variable of this type.
const char* InputRoutine(uint32_t type, bool line) {
    uint32_t kind = type & 0xFFFF;
    if (type & (kDtArray | 0xFFFF0000u)) return nullptr;
    if (line) return kind == kDtString ? "_LINEINPUT" : nullptr;
    switch (kind) {
    case kDtString: return "_INPUTSTR";
    case kDtVariant: return "_INPUTVAR";
    case kDtInteger: return "_INPUTINT";
    case kDtLong: return "_INPUTLONG";
    case kDtSingle: return "_INPUTFLOAT";
    case kDtDouble: return "_INPUTDOUBLE";
    case kDtCurrency: return "_INPUTCURRENCY";
    default: return nullptr;
    }
}

const char* WriteRoutine(uint32_t type) {
    switch (type & 0xFFFF) {
    case kDtString: return "_WRITESTR";
    case kDtVariant: case kDtDate: return "_WRITEVAR";
    case kDtInteger: case kDtCondition: return "_WRITEINT";
    case kDtLong: return "_WRITELONG";
    case kDtSingle: return "_WRITEFLOAT";
    case kDtDouble: return "_WRITEDOUBLE";
    case kDtCurrency: return "_WRITECUR";
    default: return nullptr;
    }
}

// How one value travels in a record: its instruction pair and, for bytes, the count.
struct RecordItem {
    uint16_t put = 0, get = 0;
    uint16_t bytes = 0;        // the count word of the byte instructions
    bool hasWord = false;      // bytes: the count; strings: the flags
};

bool RecordItemOf(uint32_t type, RecordItem* item) {
    uint32_t kind = type & 0xFFFF;
    if (type & kDtArray) return false;
    switch (kind) {
    case kDtString: *item = {OPC_OP_PUT_STRING, OPC_OP_GET_STRING, 0, true}; return true;
    case kDtVariant: *item = {OPC_OP_PUT_VARIANT, OPC_OP_GET_VARIANT, 0, false}; return true;
    case kDtFixedString: *item = {OPC_OP_PUT_BYTES, OPC_OP_GET_BYTES, static_cast<uint16_t>(type >> 16), true}; return true;
    case kDtInteger: case kDtLong: case kDtSingle: case kDtDouble: case kDtCurrency: case kDtDate:
        *item = {OPC_OP_PUT_BYTES, OPC_OP_GET_BYTES, static_cast<uint16_t>(TypeSize(kind)), true};
        return true;
    default: return false;
    }
}

}  // namespace

// The mode word: a refused combination of mode and access is a syntax error; without an
// access clause Input reads and Output and Append write, so that a read never creates
// a file. Binary and Random keep no access: Open then tries read-write, write and read.
void OpenStatement(Compiler* c, Operand* name, int32_t mode, int32_t access, int32_t lock, Operand* number,
                   Operand* length) {
    int32_t combined = mode | access;
    if (combined == 0x13 || combined == 0x21 || combined == 0x31 || combined == 0x12 || combined == 0x32) {
        c->Report(-2393);
        return;
    }
    if (access == 0 && (mode == kOpenAppend || mode == kOpenOutput)) access = kAccessWrite;
    if (access == 0 && mode == kOpenInput) access = kAccessRead;
    Operand modeWord = IntegerConstant(static_cast<int16_t>(mode | access | lock));
    Operand noLength = IntegerConstant(0);
    CallBuiltin(c, "_OPEN", SaveArguments(c, {name, &modeWord, number, length ? length : &noLength}));
}

void CloseAllFiles(Compiler* c) { CallBuiltin(c, "RESET", {}); }

void CloseFile(Compiler* c, Operand* number) { CallBuiltin(c, "_CLOSE", SaveArguments(c, {number})); }

void WidthStatement(Compiler* c, Operand* number, Operand* width) {
    std::vector<Argument> args = SaveArguments(c, {number, width});
    CallBuiltin(c, "_WIDTH", {args[1], args[0]});
}

void SeekStatement(Compiler* c, Operand* number, Operand* position) {
    CallBuiltin(c, "SEEK", SaveArguments(c, {number, position}));
}

// Flags of `_FILELOCK`: 1 no first record, 2 no last record, 4 Lock (else Unlock).
void LockStatement(Compiler* c, bool lock, Operand* number, Operand* first, Operand* last) {
    int16_t flags = static_cast<int16_t>((first ? 0 : 1) | (last ? 0 : 2) | (lock ? 4 : 0));
    Operand flagsWord = IntegerConstant(flags);
    Operand none = IntegerConstant(0);
    std::vector<Argument> args =
        SaveArguments(c, {number, first ? first : &none, last ? last : &none});
    std::vector<Argument> flagArg = SaveArguments(c, {&flagsWord});
    CallBuiltin(c, "_FILELOCK", {flagArg[0], args[2], args[1], args[0]});
}

void NameStatement(Compiler* c, Operand* oldName, Operand* newName) {
    CallBuiltin(c, "NAME", SaveArguments(c, {oldName, newName}));
}

void FilePrintStart(Compiler* c, Operand* number) {
    c->printTrailingSeparator = false;
    CallBuiltin(c, "_OUTPUTINIT", SaveArguments(c, {number}));
}

void FileWriteStart(Compiler* c, Operand* number) { CallBuiltin(c, "_OUTPUTINIT", SaveArguments(c, {number})); }

void WriteItem(Compiler* c, Operand* item) {
    c->Materialize(item);
    const char* routine = WriteRoutine(item->type);
    if (!routine) {
        c->Report(-2387);
        return;
    }
    CallBuiltin(c, routine, SaveArguments(c, {item}));
}

void WriteEnd(Compiler* c) { CallBuiltin(c, "_OUTPUTTERM", {}); }

void EmitStart(Compiler* c) {
    Operand emitChannel = IntegerConstant(-1);
    FilePrintStart(c, &emitChannel);
}

void CrtEmitEnd(Compiler* c) {
    int16_t flags = 2;
    if (c->printTrailingSeparator) flags |= 1;
    else c->CompilePrintItem(nullptr, 3);
    Operand flagsWord = IntegerConstant(flags);
    CallBuiltin(c, "_OUTPUTTERMFLAGS", SaveArguments(c, {&flagsWord}));
}

void PrintTab(Compiler* c, bool tab, Operand* count) {
    c->printTrailingSeparator = false;
    CallBuiltin(c, tab ? "_TAB" : "_SPC", SaveArguments(c, {count}));
}

void CheckInputWord(Compiler* c, const ParseValue& keyword) {
    if (keyword.suffixType == kDtString) c->Report(-2350, "Input$");
}

void FileInputStart(Compiler* c, Operand* number) { CallBuiltin(c, "_FILEINPUTINIT", SaveArguments(c, {number})); }

void UserInputStart(Compiler* c, Operand* prompt) {
    Operand none{};
    if (!prompt) {
        c->MakeStringConstant(&none, "");
        prompt = &none;
    }
    CallBuiltin(c, "_USERINPUTINIT", SaveArguments(c, {prompt}));
}

namespace {

// Reads one item into a plain variable of a type Input reads.
void ReadInputItem(Compiler* c, Operand* target, uint32_t type, bool line) {
    const char* routine = InputRoutine(type, line);
    if (!routine) {
        c->Report(-2381);
        return;
    }
    if ((type & 0xFFFF) == kDtCurrency && !line) {
        // The Currency record's formal list names the context alone, while its routine also
        // takes the variable's address (its machine list): the address goes first, as for the
        // other types, and the call itself has no Basic argument.
        Argument address = c->SaveArgument(target);
        c->PassArgument(address, kDtCurrency);
        CallBuiltin(c, routine, {});
        return;
    }
    CallBuiltin(c, routine, SaveArguments(c, {target}));
}

// The type an array element, a record field, a fixed-length String or a late-bound
// member is read as; 0 for a target Input stores into directly.
uint32_t IndirectInputType(const Operand& op) {
    if (!(op.flags & kOperandReference)) return 0;
    if (op.flags & kOperandMemberChain) return kDtVariant;
    uint32_t type = 0;
    if (op.member) {
        type = static_cast<const MemberPath*>(op.member)->type;
    } else {
        const Symbol* s = op.symbol;
        auto* args = static_cast<const std::vector<Argument>*>(op.arguments);
        if (!s || s->kind == SymbolKind::Procedure || s->kind == SymbolKind::Constant) return 0;
        if (s->type & kDtArray) type = args && !args->empty() ? s->type & ~(kDtArray | kDtDynamicArray) : 0;
        else type = (s->type & 0xFFFF) == kDtFixedString ? s->type : 0;
    }
    return (type & 0xFFFF) == kDtFixedString ? kDtString : type;
}

}  // namespace

// An element, a field, a fixed-length String or a member takes the item through a hidden
// variable of its type, then an ordinary assignment; a plain variable reads it directly.
void InputItem(Compiler* c, Operand* target, bool line) {
    if (uint32_t type = IndirectInputType(*target)) {
        if (!InputRoutine(type, line)) {
            c->Report(-2381);
            return;
        }
        Operand value = VariableOperand(c->HiddenVariable(type));
        ReadInputItem(c, &value, type, line);
        value = VariableOperand(value.symbol);
        c->CompileAssignment(target, &value);
        return;
    }
    Symbol* s = TargetVariable(c, target);
    if (s) ReadInputItem(c, target, s->type, line);
}

// The first item of Input without a literal prompt: a named constant is the prompt,
// anything else the first variable. Answers whether it was the prompt.
bool UserInputFirstItem(Compiler* c, Operand* item) {
    bool prompt = c->IsNamedConstant(*item);
    UserInputStart(c, prompt ? item : nullptr);
    if (!prompt) InputItem(c, item, false);
    return prompt;
}

void InputEnd(Compiler* c) { CallBuiltin(c, "_INPUTTERM", {}); }

void LineInputEnd(Compiler* c, ParseValue* variables) {
    if (variables->number != 1) {
        c->Report(-2389);
        return;
    }
    InputItem(c, &variables->op, true);
    InputEnd(c);
}

constexpr int32_t kErrObjectItem = -2470, kErrAdtItem = -2471, kErrBadRecordNumber = 63;

// GET and PUT: a record number positions first (Seek); then the value's instruction
// with the file number, the value's address and its count or string flags; then the end
// of the record, which writes a Random record once.
void RecordStatement(Compiler* c, bool put, Operand* number, Operand* position, Operand* value) {
    if (position && (position->flags & kOperandConstant)) {
        // Records count from 1: a constant below that can never name one.
        Operand record = *position;
        c->Convert(&record, kDtLong, false);
        if ((record.flags & kOperandConstant) && record.constant.type == kVtLong && record.constant.value.i4 <= 0)
            c->Report(kErrBadRecordNumber);
    }
    Argument valueArg = c->SaveArgument(value);
    Argument positionArg;
    if (position) positionArg = c->SaveArgument(position);
    Symbol* file = EvaluateFileNumber(c, number);
    if (position) {
        Operand fileValue{};
        if (file->kind == SymbolKind::Constant) {
            fileValue.flags = kOperandConstant;
            fileValue.constant = file->value;
        } else {
            fileValue.flags = kOperandReference;
            fileValue.symbol = file;
            fileValue.name = "_";
        }
        fileValue.type = file->type;
        CallBuiltin(c, "SEEK", {c->SaveArgument(&fileValue), positionArg});
    }
    // An object has no file layout, whether typed or held in a Variant (As Object).
    const Operand& given = valueArg.operand;
    if ((given.flags & kOperandReference) &&
        (given.member ? IsDeclaredObjectMember(given.member) : given.symbol && given.symbol->declaredObject)) {
        c->Report(kErrObjectItem);
        return;
    }
    if (RecordOrArrayTransfer(c, put, &valueArg.operand, [c, file] { PushSymbolValue(c, file); })) {
        PushSymbolValue(c, file);
        c->Emit(put ? OPC_OP_PUT_TERM : OPC_OP_GET_TERM);
        return;
    }
    uint32_t type = valueArg.operand.type;
    if ((valueArg.operand.flags & kOperandReference) || !put) {
        Symbol* s = TargetVariable(c, &valueArg.operand);
        if (!s) return;
        type = s->type;
    }
    RecordItem item;
    if (!RecordItemOf(type, &item)) {
        c->Report(IsObjectGroup(type) ? kErrObjectItem : (type & kDtKindMask) == kDtAdt ? kErrAdtItem : -2393);
        return;
    }
    PushSymbolValue(c, file);
    c->PassArgument(valueArg, (type & 0xFFFF) == kDtFixedString ? type : type & 0xFFFF);
    if (item.hasWord) c->EmitPushInteger(static_cast<int16_t>(item.bytes));
    c->Emit(put ? item.put : item.get);
    PushSymbolValue(c, file);
    c->Emit(put ? OPC_OP_PUT_TERM : OPC_OP_GET_TERM);
}

}  // namespace grammar
}  // namespace compiler
