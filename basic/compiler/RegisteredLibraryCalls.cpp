// Procedures a host registered with ZelRegisterDLLProc (a library export by ordinal or by
// name): a module that names one calls it as if it had declared it with Declare ... Lib,
// so the module's DLL tables bind the export at load. A parameter of type 9 is the
// calling thread's context, which the interpreter supplies. A name registered several
// times is overloaded: each call takes the record that the overload scores prefer for its
// arguments (the module's Option Compare setting among them), and each record used
// becomes a declared procedure of its own.
#include <cstring>
#include "Compiler.h"
#include "NameLookup.h"
#include "OverloadScores.h"
#include "ProcRecord.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

// The host's registrations share the permanent dictionary with the built-ins; a name
// whose records are all DLL bindings with a library is one of them.
const ZelProcRecord* RegisteredLibraryRecords(zelInstanceCore* instance, const char* name) {
    zelSymbol* symbol = LookupBuiltin(name, instance);
    if (!symbol || symbol->kind != kSymbolProcedure) return nullptr;
    const ZelProcRecord* first = static_cast<zelBuiltinSymbol*>(symbol)->records;
    for (const ZelProcRecord* r = first; r; r = r->next) {
        if (r->binding != kBindDll && r->binding != kBindDllByName) return nullptr;
        const char *library = nullptr, *entry = nullptr;
        uint16_t ordinal = kNoOrdinal;
        GetProcRecordDllEntry(r, &library, &entry, &ordinal);
        if (!library || !*library) return nullptr;
    }
    return first;
}

// The type an argument is scored by: an omitted one is missing, a constant its value's.
uint32_t ScoredType(const Argument& a) {
    if (a.omitted) return kDtMissing;
    return a.operand.type & ~kDtByValue;
}

}  // namespace

Symbol* Compiler::DeclareRegisteredRecord(const std::string& name, const ZelProcRecord* r) {
    const char *library = nullptr, *entry = nullptr;
    uint16_t ordinal = kNoOrdinal;
    GetProcRecordDllEntry(r, &library, &entry, &ordinal);
    uint32_t resultType = r->resultType & ~kDtByValue;
    bool isFunction = (resultType & kDtKindMask) != kDtVoid;
    Symbol* procedure = DeclareProcedureName(name, isFunction, 0, true);
    if (!procedure) return nullptr;
    std::vector<Parameter> params;
    int32_t context = -1;
    const char* names = r->paramNames;
    for (uint16_t i = 0; i < r->paramCount; ++i) {
        if ((r->types[i] & kDtKindMask) == kDtContext) {
            context = static_cast<int32_t>(i);
            continue;
        }
        Parameter p;   // the names list names the Basic parameters only
        if (names && *names) {
            p.name = names;
            names += strlen(names) + 1;
        } else {
            p.name = "arg" + std::to_string(params.size() + 1);
        }
        p.type = r->types[i];
        params.push_back(p);
    }
    std::string alias = entry ? std::string(entry) : "#" + std::to_string(ordinal);
    DeclareLibraryProcedure(procedure, &params, isFunction ? resultType : 0, library, alias);
    procedure->procedure->contextParameter = context;
    procedure->procedure->compareFlags = r->flags & (kCompareBinaryOnly | kCompareTextOnly);
    bool extras = r->convention >= 4 && r->convention <= 7;
    procedure->procedure->extraArguments = !extras ? 0 : (r->convention == 5 || r->convention == 7) ? 2 : 1;
    return procedure;
}

Symbol* Compiler::DeclareRegisteredLibraryProcedure(const std::string& name) {
    const ZelProcRecord* r = RegisteredLibraryRecords(instance_, name.c_str());
    if (!r || r->next) return nullptr;
    return DeclareRegisteredRecord(name, r);
}

const ZelProcRecord* Compiler::ChooseRegisteredOverload(const char* name, const std::vector<Argument>* args,
                                                        uint32_t wantedType) {
    const ZelProcRecord* first = RegisteredLibraryRecords(instance_, name);
    if (!first || !first->next) return nullptr;
    overload::Request request;
    request.wantedType = wantedType & kDtKindMask;
    request.compareMode = compareMode == 1 ? 1 : 2;   // no Option Compare is Binary
    if (args)
        for (const Argument& a : *args) request.argumentTypes.push_back(ScoredType(a));
    return overload::SelectOverload(instance_, first, request).record;
}

bool Compiler::CompileRegisteredOverloadCall(Operand* result, const char* name, std::vector<Argument>* args,
                                             bool statement, uint32_t suffixType) {
    const ZelProcRecord* r = ChooseRegisteredOverload(name, args, statement ? kDtVoid : suffixType);
    if (!r) return false;
    return CompileRegisteredRecordCall(result, name, r, args, statement);
}

bool Compiler::CompileRegisteredRecordCall(Operand* result, const char* name, const ZelProcRecord* r,
                                           std::vector<Argument>* args, bool statement) {
    Symbol*& procedure = registeredOverloads_[r];
    if (!procedure) {
        // Each record used is a procedure of its own; its place among the name's records
        // tells the records apart.
        size_t number = 0;
        zelSymbol* symbol = LookupBuiltin(name, instance_);
        const ZelProcRecord* p = symbol ? static_cast<zelBuiltinSymbol*>(symbol)->records : nullptr;
        for (; p && p != r; p = p->next) ++number;
        procedure = DeclareRegisteredRecord(std::string(name) + "#" + std::to_string(number), r);
    }
    if (!procedure) {
        ClearOperand(result);
        return true;
    }
    EmitProcedureCall(result, procedure, args, statement);
    return true;
}

}  // namespace compiler
