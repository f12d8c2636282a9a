// Application dialogs: dialog types the host registered (ZelRegisterAppDialogBox). A
// module that names one gets a record type of its own with the dialog's fields, so
// variables, field access, copying and freeing work as for Type records. The values move
// through the host's procedures, each called with the record and the dialog type's name:
// "_Display" shows the dialog (Dialog), "_GetCurValues" reads the open dialog's values
// (GetCurValues), "_GetDefaultValues" and "_SetValues" serve the statements addressed to
// the type's hidden instance (Name field := value, ..., Name variable, Name.field = value).
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

constexpr int32_t kErrNotRegisteredCorrectly = -2341, kErrNotOfType = -2342, kErrNotSystemDialog = -2275,
                  kErrInvalidSystemDialogCall = -2386;

bool IsValueHolder(const Symbol* s) {
    return s && (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter) && !(s->type & kDtArray);
}

}  // namespace

RecordType* Compiler::ImportAppDialogType(const std::string& name) {
    std::string key = SymbolKey(name);
    auto known = recordTypes_.find(key);
    if (known != recordTypes_.end()) return known->second.appDialog ? &known->second : nullptr;
    // Only the instance's own dictionaries: an unknown name does not go to the host's resolvers.
    zelSymbol* symbol = LookupType(name.c_str(), instance_, 1);
    if (!symbol || symbol->kind != kSymbolType || (symbol->type & 0xFFFF) != kDtAppDialog) return nullptr;
    auto* dialog = static_cast<zelRecordTypeSymbol*>(symbol);
    RecordType& r = recordTypes_[key];
    r.name = symbol->name;
    r.appDialog = true;
    r.index = static_cast<uint16_t>(module_.typeRecords.size());
    module_.typeRecords.emplace_back();
    // The fields in the host's order, each right after the one before.
    zelSymbol* cursor = nullptr;
    for (zelSymbol* m = dialog->members.Next(&cursor, 1); m; m = dialog->members.Next(&cursor, 0)) {
        RecordMember field;
        field.name = m->name;
        field.type = m->type;
        field.offset = r.size;
        uint32_t kind = m->type & 0xFFFF;
        if (kind == kDtString || kind == kDtVariant) r.needsWalk = true;
        r.members.push_back(field);
        r.size = static_cast<uint16_t>(r.size + ValueSize(m->type));
    }
    if (r.members.empty()) r.size = 1;
    WriteTypeRecord(r);
    return &r;
}

Symbol* Compiler::AppDialogInstance(const std::string& name) {
    RecordType* r = ImportAppDialogType(name);
    if (!r) return nullptr;
    if (!r->appInstance) {
        auto hidden = std::make_unique<Symbol>();
        hidden->name = "_" + r->name;
        hidden->type = (static_cast<uint32_t>(r->index) << 16) | kDtRecord;
        hidden->storage = kStorageModule;
        AllocateVariable(hidden.get(), false);
        r->appInstance = hidden.get();
        hiddenSymbols_.push_back(std::move(hidden));
    }
    return r->appInstance;
}

bool Compiler::IsAppDialogInstance(const Symbol* s) const {
    const RecordType* r = s ? RecordOf(s->type) : nullptr;
    return r && r->appDialog && r->appInstance == s;
}

const RecordType* Compiler::AppDialogOf(const Symbol* s) const {
    if (!IsValueHolder(s)) return nullptr;
    const RecordType* r = RecordOf(s->type);
    return r && r->appDialog ? r : nullptr;
}

void Compiler::CallAppDialogProcedure(const char* procedure, Symbol* variable, const RecordType& type,
                                      Operand* result) {
    Symbol* host = FindSymbol(procedure);
    if (!host || host->kind != SymbolKind::Procedure) {
        ReportFirst(kErrNotRegisteredCorrectly, procedure);
        if (result) DialogPlaceholderResult(result);
        return;
    }
    std::vector<Argument>& args = argumentLists.emplace_back();
    Operand record = VariableOperand(variable);
    args.push_back(SaveArgument(&record));
    Operand name;
    MakeStringConstant(&name, type.name);
    args.push_back(SaveArgument(&name));
    Operand ignored;
    EmitProcedureCall(result ? result : &ignored, host, &args, result == nullptr);
}

void Compiler::CompileAppDialogStatement(Operand* reference) {
    Symbol* hidden = reference->symbol;
    const RecordType& type = *RecordOf(hidden->type);
    auto* args = static_cast<std::vector<Argument>*>(reference->arguments);
    if (!args || args->empty() || (*args)[0].omitted) {
        Report(kErrInvalidSystemDialogCall);
        return;
    }
    if (!(*args)[0].name.empty()) {
        // field := value, ...: the defaults first, then the fields given, then all handed back.
        for (const Argument& a : *args) {
            if (a.name.empty()) {
                Report(kErrInvalidSystemDialogCall);
                return;
            }
        }
        CallAppDialogProcedure("_GetDefaultValues", hidden, type, nullptr);
        for (Argument& a : *args) {
            Operand base = VariableOperand(hidden), target;
            MemberReference(&target, &base, a.name);
            if (!target.member) return;
            Operand value = a.operand;
            if (!a.code.empty()) value.codeStart = PasteCode(a.code);
            AssignToMember(*static_cast<MemberPath*>(target.member), &value);
        }
        CallAppDialogProcedure("_SetValues", hidden, type, nullptr);
        return;
    }
    // Name variable: the variable's values become the dialog's.
    const Operand& given = (*args)[0].operand;
    Symbol* variable = args->size() == 1 && (given.flags & kOperandReference) && !given.member && !given.arguments
                           ? given.symbol
                           : nullptr;
    if (!IsValueHolder(variable)) {
        Report(kErrInvalidSystemDialogCall);
        return;
    }
    if (variable->type != hidden->type) {
        ReportFirst(kErrNotOfType, variable->name, type.name);
        return;
    }
    CallAppDialogProcedure("_SetValues", variable, type, nullptr);
}

void Compiler::CompileAppDialogFieldAssignment(Operand* target, Operand* value) {
    const MemberPath& path = *static_cast<MemberPath*>(target->member);
    const RecordType& type = *RecordOf(path.base->type);
    // The value's code moves after the defaults are read.
    bool hasCode = !(value->flags & (kOperandConstant | kOperandReference));
    std::vector<uint8_t> saved = hasCode ? CutCode(value->codeStart) : std::vector<uint8_t>();
    CallAppDialogProcedure("_GetDefaultValues", path.base, type, nullptr);
    if (hasCode) value->codeStart = PasteCode(saved);
    AssignToMember(path, value);
    CallAppDialogProcedure("_SetValues", path.base, type, nullptr);
}

void Compiler::CompileGetCurValues(const std::string& name) {
    Symbol* s = FindSymbol(name);
    const RecordType* type = AppDialogOf(s);
    if (!type) {
        ReportFirst(kErrNotSystemDialog, name);
        return;
    }
    CallAppDialogProcedure("_GetCurValues", s, *type, nullptr);
}

}  // namespace compiler
