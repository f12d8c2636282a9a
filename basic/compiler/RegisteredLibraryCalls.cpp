// Procedures a host registered with ZelRegisterDLLProc (a library export by ordinal or by
// name, plain calling convention): a module that names one calls it as if it had declared
// it with Declare ... Lib, so the module's DLL tables bind the export at load. A parameter
// of type 9 is the calling thread's context, which the interpreter supplies.
#include <cstring>
#include "Compiler.h"
#include "NameLookup.h"
#include "ProcRecord.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

constexpr uint32_t kPlainDllConvention = 1;   // flags 0 of ZelRegisterDLLProc

// The host's registrations share the permanent dictionary with the built-ins; a name
// whose only record is a plain DLL binding is one of them.
const ZelProcRecord* RegisteredLibraryRecord(zelInstanceCore* instance, const char* name) {
    zelSymbol* symbol = LookupBuiltin(name, instance);
    if (!symbol || symbol->kind != kSymbolProcedure) return nullptr;
    const ZelProcRecord* r = static_cast<zelBuiltinSymbol*>(symbol)->records;
    if (!r || r->next || r->convention != kPlainDllConvention || r->binding != kBindDll) return nullptr;
    return r;
}

}  // namespace

Symbol* Compiler::DeclareRegisteredLibraryProcedure(const std::string& name) {
    const ZelProcRecord* r = RegisteredLibraryRecord(instance_, name.c_str());
    if (!r) return nullptr;
    const char *library = nullptr, *entry = nullptr;
    uint16_t ordinal = kNoOrdinal;
    GetProcRecordDllEntry(r, &library, &entry, &ordinal);
    if (!library || !*library) return nullptr;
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
    return procedure;
}

}  // namespace compiler
