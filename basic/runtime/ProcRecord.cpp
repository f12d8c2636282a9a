#include "ProcRecord.h"
#include <cstring>
#include "DataTypes.h"
#include "SymbolTable.h"

namespace {

constexpr uint32_t kRecordHeader = 40;

bool IsDllBinding(uint32_t binding) { return binding == kBindDll || binding == kBindDllByName; }

uint32_t AdjustedParamType(uint32_t type, const ProcRecordSpec& spec) {
    if (spec.binding == kBindDllByName || spec.binding == kBindBuiltin) return type;
    bool internal = spec.convention >= 12 && spec.convention <= 15;
    if (!internal && (type & 0xFFFF) == kDtClass && !(type & kDtByValue))
        return (type & 0xFFFF0000u) | kDtForeignObject;
    return type;
}

char* NamesArea(ZelProcRecord* r) { return reinterpret_cast<char*>(&r->types[r->paramCount]); }

}  // namespace

ZelProcRecord* CreateProcedureRecord(zelInstanceCore* instance, const ProcRecordSpec& spec, int16_t* status) {
    uint16_t count = static_cast<uint16_t>(spec.count + (spec.hiddenObject ? 1 : 0));
    bool dll = IsDllBinding(spec.binding);
    size_t libraryLength = dll && spec.library ? strlen(spec.library) : 0;
    size_t entryLength = dll && spec.entry ? strlen(spec.entry) : 0;
    if (libraryLength > 255) { *status = -1; return nullptr; }
    size_t size = offsetof(ZelProcRecord, types) + sizeof(uint32_t) * (count ? count : 1) + (dll ? libraryLength + entryLength + 2 : 0);
    auto* r = static_cast<ZelProcRecord*>(AllocSymbolMemory(size, instance, spec.permanent));
    if (!r) { *status = 7; return nullptr; }
    memset(r, 0, size);
    r->resultType = spec.resultType;
    r->convention = spec.convention;
    r->paramCount = count;
    r->flags = spec.flags;
    if ((spec.resultType & 0xFFFF) == kDtAdt && instance && (static_cast<zelInstanceCore*>(instance)->HostFlags() & 0x20))
        r->flags |= kProcAdtResult;
    r->invokeKind = spec.invokeKind;
    r->binding = spec.binding;
    r->compileIndex = 0xFFFF;
    r->functionIndex = 0xFFFF;
    r->paramNames = spec.names;
    r->classType = spec.classType;
    uint16_t first = 0;
    if (spec.hiddenObject) {
        r->flags |= kProcHiddenObject;
        r->types[first++] = kHiddenObjectType;
    }
    for (uint16_t i = 0; i < spec.count; ++i) r->types[first + i] = AdjustedParamType(spec.types[i], spec);
    switch (spec.binding) {
    case kBindVirtual: case 1: r->bindingValue = spec.slot; break;
    case kBindDirect: case kBindDirect3: case kBindFunctionPointer: r->bindingValue = spec.address; break;
    default: break;
    }
    if (dll) {
        char* names = NamesArea(r);
        r->libraryLength = static_cast<uint8_t>(libraryLength);
        if (libraryLength) memcpy(names, spec.library, libraryLength);
        names[libraryLength] = 0;
        r->ordinal = spec.entry ? kNoOrdinal : spec.ordinal;
        if (spec.entry) memcpy(names + libraryLength + 1, spec.entry, entryLength + 1);
    }
    *status = 0;
    return r;
}

void GetProcRecordDllEntry(const ZelProcRecord* record, const char** library, const char** entry, uint16_t* ordinal) {
    const char* names = reinterpret_cast<const char*>(&record->types[record->paramCount]);
    if (library) *library = names;
    if (ordinal) *ordinal = record->ordinal;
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
        ZelFreeMem(head->paramNames);
        ZelFreeMem(head);
        head = next;
    }
}
