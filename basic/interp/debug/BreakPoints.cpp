// The breakpoint table and ZelSetBreakPoint / ZelGetBreakPoint. Every operation holds the
// instance's breakpoint lock: the machine may load code on another OS thread while a
// host sets breakpoints.
#include "BreakPoints.h"
#include <new>
#include <vector>
#include "FusedInstructions.h"
#include "Machine.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr int16_t kSlots = 100;
constexpr int16_t kErrNoSuchBreakPoint = -1101;
constexpr int16_t kErrCannotSetHere = -1102;
constexpr int16_t kErrUnusedEntry = -1103;
constexpr int16_t kErrNullPointer = -1021;
constexpr int32_t kFlagClear = 1;
constexpr int32_t kFlagNextStatement = 2;

}  // namespace

struct BreakPointTable {
    struct Entry {
        uint32_t module = 0;       // 0: free slot
        uint16_t line = 0;         // the statement's absolute line
        uint16_t procedure = 0;
        uint16_t offset = 0;       // of the statement instruction in the procedure's code
    };
    std::vector<Entry> entries;
};

namespace {

uint16_t CodeWord(const uint8_t* code, uint32_t at) { return static_cast<uint16_t>(code[at] | code[at + 1] << 8); }

// Loaded code may hold a marker's fused form (FusedInstructions.h): it is a marker too.
bool IsStatement(uint16_t op) {
    op = UnfusedOpcode(op);
    return op == OPC_STATEMENT_B || op == OPC_STATEMENT_W || op == OPC_BREAKPT_B || op == OPC_BREAKPT_W;
}

uint16_t LineOffsetAt(const uint8_t* code, uint32_t at) {
    uint16_t op = UnfusedOpcode(CodeWord(code, at));
    return op == OPC_STATEMENT_B || op == OPC_BREAKPT_B ? code[at + 2] : CodeWord(code, at + 2);
}

// The loaded code of the entry's procedure, or null when the module is gone or its code
// was not loaded yet (the loader patches it then).
uint8_t* LoadedCode(zelInstance* instance, const BreakPointTable::Entry& e, uint32_t* size) {
    LoadedModule* module = modules::ByHandle(instance, e.module);
    if (!module || e.procedure >= module->code.size() || !module->code[e.procedure]) return nullptr;
    *size = static_cast<uint32_t>(module->image.procedures[e.procedure].code.size());
    return static_cast<uint8_t*>(module->code[e.procedure]);
}

// Switches the statement instruction between its plain and its breakpoint form.
void SetStatementForm(zelInstance* instance, const BreakPointTable::Entry& e, bool breakpoint) {
    uint32_t size = 0;
    uint8_t* code = LoadedCode(instance, e, &size);
    if (!code || uint32_t(e.offset) + 2 > size) return;
    uint16_t op = UnfusedOpcode(CodeWord(code, e.offset));
    if (!IsStatement(op)) return;
    bool wide = op == OPC_STATEMENT_W || op == OPC_BREAKPT_W;
    uint16_t now = breakpoint ? (wide ? OPC_BREAKPT_W : OPC_BREAKPT_B) : (wide ? OPC_STATEMENT_W : OPC_STATEMENT_B);
    code[e.offset] = static_cast<uint8_t>(now);
    code[e.offset + 1] = static_cast<uint8_t>(now >> 8);
}

bool SamePlace(const BreakPointTable::Entry& a, const BreakPointTable::Entry& b) {
    return a.module == b.module && a.procedure == b.procedure && a.offset == b.offset;
}

// Clears slot `slot`; its statement goes back to the plain form unless another slot
// still stops there.
void ReleaseSlot(zelInstance* instance, BreakPointTable* table, size_t slot) {
    BreakPointTable::Entry old = table->entries[slot];
    table->entries[slot] = {};
    if (!old.module) return;
    for (const auto& e : table->entries) if (SamePlace(e, old)) return;
    SetStatementForm(instance, old, false);
}

// Drops free entries from the end; a table without breakpoints goes.
void Compact(zelInstance* instance) {
    BreakPointTable* table = instance->breakPoints;
    if (!table) return;
    while (!table->entries.empty() && table->entries.back().module == 0) table->entries.pop_back();
    if (table->entries.empty()) {
        delete table;
        instance->breakPoints = nullptr;
    }
}

// The statement of the module at the line: the procedure whose line range holds it, then
// the statement instruction with that line (or, with `orNext`, the first one after it).
int16_t FindStatement(zelInstance* instance, const ZEL_BP_LOCATION& where, bool orNext, BreakPointTable::Entry* out) {
    LoadedModule* module = modules::ByHandle(instance, where.module);
    if (!module) return kErrBadModuleHandle;
    const auto& procedures = module->image.procedures;
    size_t p = 0;
    while (p < procedures.size() &&
           !(where.line >= procedures[p].firstLine && where.line <= procedures[p].lineWord))
        ++p;
    if (p == procedures.size()) return kErrCannotSetHere;
    const uint8_t* code = nullptr;
    if (int16_t status = modules::LoadProcedureCode(instance, module, static_cast<uint16_t>(p), &code)) return status;
    uint32_t size = static_cast<uint32_t>(procedures[p].code.size());
    uint16_t wanted = static_cast<uint16_t>(where.line - procedures[p].firstLine);
    for (uint32_t at = 0; at < size;) {
        uint32_t length = MeasureLoadedInstruction(code, size, at);
        if (length == 0) break;
        if (IsStatement(CodeWord(code, at))) {
            uint16_t offset = LineOffsetAt(code, at);
            if (offset > wanted && !orNext) return kErrCannotSetHere;
            if (offset >= wanted) {
                *out = {where.module, static_cast<uint16_t>(procedures[p].firstLine + offset), static_cast<uint16_t>(p),
                        static_cast<uint16_t>(at)};
                return 0;
            }
        }
        at += length;
    }
    return kErrCannotSetHere;
}

}  // namespace

namespace breakpoints {

void Reapply(zelInstance* instance, LoadedModule* module, uint16_t procedure) {
    Sema4Scope lock(&instance->breakPointLock);
    if (!instance->breakPoints) return;
    for (const auto& e : instance->breakPoints->entries)
        if (e.module == module->handle && e.procedure == procedure) SetStatementForm(instance, e, true);
}

void ClearModule(zelInstance* instance, uint32_t module) {
    Sema4Scope lock(&instance->breakPointLock);
    if (!instance->breakPoints) return;
    for (auto& e : instance->breakPoints->entries)
        if (e.module == module) e = {};
    Compact(instance);
}

bool IsSet(zelInstance* instance, uint32_t module) {
    Sema4Scope lock(&instance->breakPointLock);
    if (!instance->breakPoints) return false;
    for (const auto& e : instance->breakPoints->entries)
        if (e.module == module) return true;
    return false;
}

void FreeTable(zelInstance* instance) {
    delete instance->breakPoints;
    instance->breakPoints = nullptr;
}

}  // namespace breakpoints

extern "C" {

ZEL_STATUS ZelSetBreakPoint(ZEL_INSTANCE handle, int16_t slot, const ZEL_BP_LOCATION* location, uint32_t, int32_t flags) {
    zelInstance* instance = InstanceOf(handle);
    if (!instance) return kErrBadModuleHandle;
    if (slot < 0 || slot >= kSlots) return kErrNoSuchBreakPoint;
    Sema4Scope lock(&instance->breakPointLock);
    bool clearing = flags & kFlagClear;
    // The place is found before the table is touched: a breakpoint that cannot be placed
    // leaves the slot's old one in force.
    BreakPointTable::Entry place;
    if (!clearing) {
        if (!location) return kErrNullPointer;
        if (int16_t status = FindStatement(instance, *location, flags & kFlagNextStatement, &place)) return status;
    }
    BreakPointTable* table = instance->breakPoints;
    if (table && size_t(slot) < table->entries.size()) {
        ReleaseSlot(instance, table, slot);
        if (clearing) {
            Compact(instance);
            return 0;
        }
    } else {
        if (clearing) return kErrNoSuchBreakPoint;
        if (!table && !(table = instance->breakPoints = new (std::nothrow) BreakPointTable)) return 7;
        table->entries.resize(slot + 1);
    }
    table->entries[slot] = place;
    SetStatementForm(instance, place, true);
    return 0;
}

ZEL_STATUS ZelGetBreakPoint(ZEL_INSTANCE handle, int16_t slot, ZEL_BP_LOCATION* location) {
    zelInstance* instance = InstanceOf(handle);
    if (!instance) return kErrBadModuleHandle;
    Sema4Scope lock(&instance->breakPointLock);
    BreakPointTable* table = instance->breakPoints;
    if (slot < 0 || !table || size_t(slot) >= table->entries.size()) return kErrNoSuchBreakPoint;
    const auto& e = table->entries[slot];
    if (!e.module) return kErrUnusedEntry;
    if (location) {
        location->module = e.module;
        location->line = e.line;
    }
    return 0;
}

}  // extern "C"
