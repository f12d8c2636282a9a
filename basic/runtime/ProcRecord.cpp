/*
 * Builds procedure records as single heap blocks: the fixed fields, then the parameter types, then
 * for DLL bindings the library and entry names. CreateProcedureRecord lays the block out and
 * GetProcRecordDllEntry finds the names again by the same arithmetic, so the two must change
 * together. A finished record owns its parameter-name list, which FreeProcRecordList releases with
 * it; after a failed creation the list still belongs to the caller.
 */
#include "ProcRecord.h"
#include <cstring>
#include "DataTypes.h"
#include "EngineHeap.h"
#include "SymbolTable.h"

namespace {

constexpr uint32_t kRecordHeader = 40;

bool IsDllBinding(uint32_t binding) { return binding == kBindDll || binding == kBindDllByName; }

// Class parameters not marked by-value become foreign objects, with the upper 16 bits kept, unless
// the convention is 12 to 15 or the binding is built-in or by name.
uint32_t AdjustedParamType(uint32_t type, const ProcRecordSpec& shape) {
    if (shape.binding == kBindDllByName || shape.binding == kBindBuiltin) return type;
    bool internal = shape.convention >= 12 && shape.convention <= 15;
    if (!internal && (type & 0xFFFF) == kDtClass && !(type & kDtByValue))
        return (type & 0xFFFF0000u) | kDtForeignObject;
    return type;
}

// Relies on paramCount, which must be set before the first call.
char* NamesArea(ZelProcRecord* r) { return reinterpret_cast<char*>(&r->types[r->paramCount]); }

}  // namespace

ZelProcRecord* CreateProcedureRecord(zelInstanceCore* instance, const ProcRecordSpec& shape, int16_t* status) {
    uint16_t count = static_cast<uint16_t>(shape.count + (shape.hiddenObject ? 1 : 0));
    bool dll = IsDllBinding(shape.binding);
    size_t libraryLength = dll && shape.library ? strlen(shape.library) : 0;
    size_t entryLength = dll && shape.entry ? strlen(shape.entry) : 0;
    // The length is kept in one byte, and the entry name is located through it.
    if (libraryLength > 255) { *status = -1; return nullptr; }
    // A record without parameters still reserves one type slot, and the 2 covers both terminators:
    // library "a.dll" and entry "Foo" add 5 + 3 + 2 = 10 bytes.
    size_t size = offsetof(ZelProcRecord, types) + sizeof(uint32_t) * (count ? count : 1) + (dll ? libraryLength + entryLength + 2 : 0);
    auto* r = static_cast<ZelProcRecord*>(AllocSymbolMemory(size, instance, shape.permanent));
    if (!r) { *status = 7; return nullptr; }
    memset(r, 0, size);
    r->resultType = shape.resultType;
    r->convention = shape.convention;
    r->paramCount = count;
    r->flags = shape.flags;
    if ((shape.resultType & 0xFFFF) == kDtAdt && instance && (static_cast<zelInstanceCore*>(instance)->HostFlags() & 0x20))
        r->flags |= kProcAdtResult;
    r->invokeKind = shape.invokeKind;
    r->binding = shape.binding;
    r->compileIndex = 0xFFFF;
    r->functionIndex = 0xFFFF;
    r->paramNames = shape.names;
    r->classType = shape.classType;
    uint16_t first = 0;
    if (shape.hiddenObject) {
        r->flags |= kProcHiddenObject;
        r->types[first++] = kHiddenObjectType;
    }
    for (uint16_t i = 0; i < shape.count; ++i) r->types[first + i] = AdjustedParamType(shape.types[i], shape);
    switch (shape.binding) {
    case kBindVirtual: case 1: r->bindingValue = shape.slot; break;
    case kBindDirect: case kBindDirect3: case kBindFunctionPointer: r->bindingValue = shape.address; break;
    default: break;
    }
    if (dll) {
        char* names = NamesArea(r);
        r->libraryLength = static_cast<uint8_t>(libraryLength);
        if (libraryLength) memcpy(names, shape.library, libraryLength);
        names[libraryLength] = 0;
        r->ordinal = shape.entry ? kNoOrdinal : shape.ordinal;
        if (shape.entry) memcpy(names + libraryLength + 1, shape.entry, entryLength + 1);
    }
    *status = 0;
    return r;
}

void GetProcRecordDllEntry(const ZelProcRecord* record, const char** library, const char** entry, uint16_t* ordinal) {
    const char* names = reinterpret_cast<const char*>(&record->types[record->paramCount]);
    if (library) *library = names;
    if (ordinal) *ordinal = record->ordinal;
    // An ordinal below 0xFFFF means there is no entry name; otherwise the text starts right after
    // the library name's terminator.
    if (entry) *entry = record->ordinal < kNoOrdinal ? nullptr : names + record->libraryLength + 1;
}

uint32_t GetProcRecordSize(const ZelProcRecord* record) {
    uint32_t size = kRecordHeader + 4u * record->paramCount;
    if (record->binding == kBindDll) size += record->libraryLength;
    return size;
}

void FreeProcRecordList(ZelProcRecord* head) {
    while (head) {
        ZelProcRecord* next = head->next;
        engine::FreeRecord(head->paramNames);
        engine::FreeRecord(head);
        head = next;
    }
}

bool IsUncountedParam(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return (type & (kDtRhs | kDtRetval)) || kind == kDtHiddenConstant || kind == kDtContext || kind == 10 || kind == 11;
}

// The required count is the position of the last counted parameter that is not optional, so
// optional, required, optional gives 3 counted and 2 required.
uint16_t CountedParameters(const ZelProcRecord* r, uint16_t* required) {
    uint16_t first = (r->flags & kProcHiddenObject) ? 1 : 0, counted = 0;
    *required = 0;
    for (uint16_t i = first; i < r->paramCount; ++i) {
        if (IsUncountedParam(r->types[i])) continue;
        ++counted;
        if (!(r->types[i] & kDtOptional)) *required = counted;
    }
    return counted;
}
