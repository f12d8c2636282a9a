// Entering the built-in table into an instance's dictionary of built-in symbols, and the
// questions the scanner and the module dump ask about it.
#include <windows.h>
#include <cstring>
#include "BasicStrings.h"
#include "BuiltinTable.h"
#include "EngineHeap.h"
#include "ErrorText.h"
#include "NameLookup.h"
#include "ResourceText.h"

namespace {

constexpr uint16_t kBuiltinSymbolFlag = 0x40;
constexpr UINT kDbcsResource = 284;

// The parameter names as a list of their own (the procedure record frees it).
char* CopyNames(zelInstanceCore* instance, const char* names) {
    // A null list is legal and stays null; RegisterRecord tells it from a failed copy by looking
    // at the names of the record.
    if (!names) return nullptr;
    // The list ends with an empty name. For "number\0" the loop adds 6 + 1 and stops at the second
    // zero, so length is 7 and 8 bytes are copied.
    size_t length = 0;
    while (names[length]) length += strlen(names + length) + 1;
    auto* copy = static_cast<char*>(AllocSymbolMemory(length + 1, instance, 1));
    if (copy) memcpy(copy, names, length + 1);
    return copy;
}

int16_t Fail(zelInstanceCore* instance, int16_t status) {
    RaiseBasicError(instance, status, 0);
    return status;
}

// Rows of one name share one symbol: the first ABS row creates it, and the next four find it and
// push a further procedure record.
int16_t RegisterRecord(zelInstanceCore* instance, zelSymbolTable* dictionary, const BuiltinRecord& record) {
    zelSymbol* found = dictionary->Find(record.name);
    if (found && found->kind != kSymbolProcedure) return kErrOutOfMemory;
    auto* symbol = static_cast<zelBuiltinSymbol*>(found);
    bool created = !symbol;
    if (created) {
        symbol = new (instance, 1) zelBuiltinSymbol(instance, 1, record.name);
        if (!symbol || !symbol->name) { delete symbol; return kErrOutOfMemory; }
    }
    symbol->flags |= kBuiltinSymbolFlag;
    ProcRecordSpec shape;
    shape.convention = kConventionBuiltin;
    // The first element of the formal list is its count, which includes the context where it is
    // listed; the type codes start after it.
    shape.count = static_cast<uint16_t>(record.formals[0]);
    shape.types = record.formals + 1;
    shape.resultType = record.resultType;
    shape.binding = kBindBuiltin;
    shape.names = CopyNames(instance, record.parameterNames);
    int16_t status = 0;
    ZelProcRecord* proc = (record.parameterNames && !shape.names) ? nullptr : CreateProcedureRecord(instance, shape, &status);
    if (!proc) {
        // Until a procedure record exists the copied names still belong to this function, so they
        // are freed here.
        engine::FreeRecord(shape.names);
        if (created) delete symbol;
        return status ? status : kErrOutOfMemory;
    }
    proc->bindingValue = record.id;
    symbol->Push(proc);
    // A new symbol enters the dictionary last, once it has its record, so a failure before this
    // point leaves no empty symbol behind.
    if (created && dictionary->Insert(instance, symbol) != 0) { delete symbol; return kErrOutOfMemory; }
    return 0;
}

}  // namespace

int16_t RegisterBuiltins(zelInstanceCore* instance) {
    zelSymbolTable* dictionary = instance->Dictionary(kPermanentSymbols);
    if (!dictionary) return Fail(instance, kErrOutOfMemory);
    // The first failure ends the loop, and the symbols entered before it stay in the dictionary.
    for (const BuiltinRecord* r = BuiltinTable; r->id != kBuiltinEndId; ++r)
        if (int16_t status = RegisterRecord(instance, dictionary, *r)) return Fail(instance, status);
    return 0;
}

int IsBuiltinFunctionName(zelInstanceCore* instance, const char* name) {
    zelSymbol* s = instance && name ? LookupBuiltin(name, instance) : nullptr;
    if (!s || s->kind != kSymbolProcedure) return 0;
    auto* records = static_cast<zelBuiltinSymbol*>(s)->records;
    // Only the record at the head of the list is tested.
    return records && records->convention == kConventionBuiltin ? 1 : 0;
}

int IsDbcsBuild(HMODULE module) {
    char text[8] = "";
    return LoadResourceText(module, kDbcsResource, text, sizeof text) > 0 && text[0] ? 1 : 0;
}
