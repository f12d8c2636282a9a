// Record types the host registered (ZelRegisterTypeEx): a module that names one gets a
// record type of its own with the host's layout, so variables, member access, copying and
// freeing work as for its own Type records (a class member names the class through the
// module's class uses, as a Type statement's does).
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"
#include "NameLookup.h"
#include "TypeIndexTable.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

zelHostRecordTypeSymbol* HostRecord(zelSymbol* symbol) {
    if (!symbol || symbol->kind != kSymbolType || (symbol->type & 0xFFFF) != kDtRecord) return nullptr;
    auto* record = static_cast<zelRecordTypeSymbol*>(symbol);
    return (record->recordFlags & kRecordFromHost) ? static_cast<zelHostRecordTypeSymbol*>(record) : nullptr;
}

}  // namespace

RecordType* Compiler::ImportHostRecordType(const std::string& name) {
    std::string key = SymbolKey(name);
    auto known = recordTypes_.find(key);
    if (known != recordTypes_.end()) return known->second.fromHost ? &known->second : nullptr;
    // Only the instance's own dictionaries, as for application dialogs.
    zelHostRecordTypeSymbol* host = HostRecord(LookupType(name.c_str(), instance_, 1));
    if (!host) return nullptr;
    // The members first: a member of another registered type brings that type in too.
    std::vector<RecordMember> members;
    bool needsWalk = false;
    zelSymbol* cursor = nullptr;
    for (zelSymbol* m = host->members.Next(&cursor, 1); m; m = host->members.Next(&cursor, 0)) {
        RecordMember field;
        field.name = m->name;
        field.type = m->type;
        field.offset = static_cast<zelAdtMemberSymbol*>(m)->offset;
        uint32_t kind = m->type & 0xFFFF;
        if (kind == kDtRecord) {
            const RecordType* inner = nullptr;
            if (auto* symbol = static_cast<zelSymbol*>(LookupTypeByIndex(instance_, TypeIndexOf(m->type))))
                inner = ImportHostRecordType(symbol->name);
            if (!inner) return nullptr;
            field.type = (static_cast<uint32_t>(inner->index) << 16) | kDtRecord;
            needsWalk |= inner->needsWalk;
        }
        if (kind == kDtClass) {
            zelClassTypeSymbol* cls = ClassOfType(instance_, m->type);
            if (!cls) return nullptr;
            field.type = LocalClassType(cls, false);
        }
        if (kind == kDtString || kind == kDtVariant || IsObjectGroup(m->type)) needsWalk = true;
        members.push_back(field);
    }
    RecordType& r = recordTypes_[key];
    r.name = host->name;
    r.fromHost = true;
    r.index = static_cast<uint16_t>(module_.typeRecords.size());
    module_.typeRecords.emplace_back();
    r.members = std::move(members);
    r.needsWalk = needsWalk;
    r.size = host->size;
    WriteTypeRecord(r);
    return &r;
}

}  // namespace compiler
