// Records: Type ... End Type, the record type records of the module image, member
// references and the copy of a whole record.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"
#include "AppDialogLayouts.h"

namespace compiler {

namespace {

void PutU16(std::vector<uint8_t>& r, size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& r, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsRecord(uint32_t type) { return (type & kDtKindMask) == kDtRecord && !(type & kDtArray); }

}  // namespace

void Compiler::BeginType(const std::string& name) {
    openRecord_ = nullptr;
    std::string key = SymbolKey(name);
    if (recordTypes_.count(key)) {
        ReportFirst(-2123, name);
        return;
    }
    RecordType& r = recordTypes_[key];
    typeStartErrors_ = ErrorCount();
    r.name = name;
    // The record's place among the type records is kept now; its bytes come at End Type.
    r.index = static_cast<uint16_t>(module_.typeRecords.size());
    module_.typeRecords.emplace_back();
    openRecord_ = &r;
}

constexpr uint32_t kRecordSizeLimit = 0x7FFF;

void Compiler::AddTypeMember(const std::string& name, uint32_t type) {
    RecordType* r = openRecord_;
    if (!r || type == kDtVoid || type == 0) return;
    if (IsRecord(type) && (type >> 16) == r->index) {
        Report(-2407);
        return;
    }
    if ((type & kDtKindMask) == kDtAdt) {
        Report(-2425);
        return;
    }
    for (const auto& m : r->members) {
        if (_stricmp(m.name.c_str(), name.c_str()) == 0) {
            ReportFirst(-2124, name);
            return;
        }
    }
    // An As Object member is a Variant that holds the object with its class, as an As
    // Object variable is: it keeps a reference and binds its members late.
    bool declaredObject = IsDeclaredObject(type);
    if (declaredObject) type = kDtVariant;
    // A record's size is a 16-bit offset the engine treats as signed: a member that would
    // carry it past 32K is refused where it is declared.
    if (r->size + ValueSize(type) > kRecordSizeLimit) {
        Report(-2417);
        return;
    }
    RecordMember m;
    m.name = name;
    m.type = type;
    m.declaredObject = declaredObject;
    m.offset = r->size;
    uint32_t kind = type & 0xFFFF;
    if (kind == kDtString || kind == kDtVariant || IsObjectGroup(type)) r->needsWalk = true;
    if (const RecordType* inner = IsRecord(type) ? RecordOf(type) : nullptr) r->needsWalk |= inner->needsWalk;
    r->members.push_back(m);
    r->size = static_cast<uint16_t>(r->size + ValueSize(type));
}

// Writes the record's type record: {byte 0, u16 own size at +2, u16 value size at +12,
// u16 member count at +14, from +20 per member {u32 type, u16 offset, u16 size}, then
// the record's name and its members' names, each ended by a NUL, and a final NUL}.
void Compiler::EndType() {
    RecordType* r = openRecord_;
    openRecord_ = nullptr;
    if (!r) return;
    if (r->members.empty()) {
        // A type whose member lines were all refused has been reported already.
        if (ErrorCount() == typeStartErrors_) Report(-2405);
        r->size = 1;
    }
    WriteTypeRecord(*r);
}

void Compiler::WriteTypeRecord(RecordType& type) {
    RecordType* r = &type;
    std::vector<uint8_t> record(20, 0);
    // An application dialog's copy of the registered layout is marked for the loader's check.
    if (r->appDialog) record[1] = appdialogs::kRecordIsAppDialog;
    PutU32(record, 8, RecordCrc(*r));
    PutU16(record, 12, r->size);
    PutU16(record, 14, static_cast<uint16_t>(r->members.size()));
    for (const auto& m : r->members) {
        size_t at = record.size();
        record.resize(at + 8);
        PutU32(record, at, m.type);
        PutU16(record, at + 4, m.offset);
        PutU16(record, at + 6, static_cast<uint16_t>(ValueSize(m.type)));
    }
    auto addName = [&record](const std::string& text) {
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
    };
    addName(r->name);
    for (const auto& m : r->members) addName(m.name);
    record.push_back(0);
    while (record.size() % 4) record.push_back(0);
    PutU16(record, 2, static_cast<uint16_t>(record.size()));
    r->ended = true;
    PutU32(record, 8, RecordCrc((static_cast<uint32_t>(r->index) << 16) | kDtRecord));
    module_.typeRecords[r->index] = std::move(record);
}

// The record type of a name the current procedure can see, an application dialog the
// host registered included; null when there is none.
const RecordType* Compiler::VisibleRecordType(const std::string& name) {
    auto found = recordTypes_.find(SymbolKey(name));
    // A dialog type belongs to the procedure that declares it.
    if (found != recordTypes_.end() && found->second.dialogScope && found->second.dialogScope != currentProcedure)
        found = recordTypes_.end();
    if (found != recordTypes_.end()) return &found->second;
    if (const RecordType* dialog = ImportAppDialogType(name)) return dialog;
    return ImportHostRecordType(name);
}

uint32_t Compiler::RecordTypeByName(const std::string& name) {
    const RecordType* r = VisibleRecordType(name);
    if (!r) {
        ReportFirst(-2125, name);
        return kDtVariant;
    }
    return (static_cast<uint32_t>(r->index) << 16) | kDtRecord;
}

bool Compiler::IsDialogType(uint32_t type) const {
    const RecordType* r = IsRecord(type) ? RecordOf(type) : nullptr;
    return r && (r->dialogScope || r->appDialog);
}

uint32_t Compiler::DialogTypeByName(const std::string& name) {
    const RecordType* r = VisibleRecordType(name);
    uint32_t type = r ? (static_cast<uint32_t>(r->index) << 16) | kDtRecord : 0;
    if (!IsDialogType(type)) {
        ReportFirst(-2251, name);
        return kDtVariant;
    }
    return type;
}

const RecordType* Compiler::RecordOf(uint32_t type) const {
    if ((type & kDtKindMask) != kDtRecord) return nullptr;
    uint16_t index = static_cast<uint16_t>(type >> 16);
    for (const auto& [key, r] : recordTypes_)
        if (r.index == index) return &r;
    return nullptr;
}

uint32_t Compiler::ValueSize(uint32_t type) const {
    if (IsRecord(type)) {
        const RecordType* r = RecordOf(type);
        return r ? r->size : 0;
    }
    return TypeSize(type);
}

bool Compiler::HasRecordMembers(const Operand* base) const {
    if (base->flags & kOperandMemberChain) return false;
    if (base->member) return IsRecord(static_cast<const MemberPath*>(base->member)->type);
    if (!(base->flags & kOperandReference) || !base->symbol) return false;
    if (base->symbol->kind != SymbolKind::Variable && base->symbol->kind != SymbolKind::Parameter) return false;
    return IsRecord(base->symbol->type & ~(kDtArray | kDtDynamicArray));
}

bool Compiler::RecordMemberHoldsObject(const Operand* base, const std::string& name) const {
    uint32_t type = base->member ? static_cast<const MemberPath*>(base->member)->type
                                 : base->symbol->type & ~(kDtArray | kDtDynamicArray);
    const RecordType* r = RecordOf(type);
    if (!r) return false;
    for (const auto& m : r->members)
        if (_stricmp(m.name.c_str(), name.c_str()) == 0)
            return m.declaredObject || (IsObjectGroup(m.type) && !(m.type & kDtArray));
    return false;
}

// base.name: base is a record variable, a record element of an array, or a member already.
void Compiler::MemberReference(Operand* out, Operand* base, const std::string& name) {
    MemberPath path;
    if (base->member) {
        path = *static_cast<MemberPath*>(base->member);
    } else if ((base->flags & kOperandReference) && base->symbol &&
               (base->symbol->kind == SymbolKind::Variable || base->symbol->kind == SymbolKind::Parameter)) {
        path.base = base->symbol;
        auto* subscripts = static_cast<std::vector<Argument>*>(base->arguments);
        if (subscripts && !subscripts->empty()) path.subscripts = subscripts;
        path.type = base->symbol->type;
        if (path.subscripts) path.type &= ~(kDtArray | kDtDynamicArray);
    }
    const RecordType* r = path.base && IsRecord(path.type) ? RecordOf(path.type) : nullptr;
    memset(out, 0, sizeof *out);
    if (!r) {
        ReportFirst(-2126, name);
        ClearOperand(out);
        return;
    }
    const RecordMember* member = nullptr;
    for (const auto& m : r->members)
        if (_stricmp(m.name.c_str(), name.c_str()) == 0) member = &m;
    if (!member) {
        ReportFirst(-2126, name);
        ClearOperand(out);
        return;
    }
    path.offset += member->offset;
    path.type = member->type;
    path.declaredObject = member->declaredObject;
    memberPaths.push_back(path);
    out->flags = kOperandReference;
    out->symbol = path.base;
    out->type = (member->type & 0xFFFF) == kDtFixedString ? kDtString : member->type;
    out->member = &memberPaths.back();
    referenceNames_.push_back(name);
    out->name = referenceNames_.back().c_str();
}

void Compiler::BeginWith(Operand* value) {
    const MemberPath* path = value->member ? static_cast<MemberPath*>(value->member) : nullptr;
    Symbol* s = (value->flags & kOperandReference) ? value->symbol : nullptr;
    auto* subscripts = static_cast<std::vector<Argument>*>(value->arguments);
    bool chain = value->flags & kOperandMemberChain;
    uint32_t type = chain ? 0 : path ? path->type : s ? ((subscripts && !subscripts->empty()) ? s->type & ~(kDtArray | kDtDynamicArray) : s->type) : 0;
    if (IsRecord(type)) {
        withBlocks.push_back({*value, false});
        return;
    }
    // An object: kept in a hidden local for the block, so that it is reached once.
    Symbol* held = HoldWithObject(value);
    if (!held) {
        Report(-2511);
        withBlocks.push_back({*value, false});
        return;
    }
    withBlocks.push_back({VariableOperand(held), true});
}

void Compiler::EndWith() {
    if (withBlocks.empty()) return;
    if (withBlocks.back().object) ReleaseWithObject(withBlocks.back().base.symbol);
    withBlocks.pop_back();
}

void Compiler::WithMember(Operand* out, const std::string& name, std::vector<Argument>* args, bool hasParens) {
    if (withBlocks.empty()) {
        memset(out, 0, sizeof *out);
        Report(-2511);
        ClearOperand(out);
        return;
    }
    Operand base = withBlocks.back().base;
    if (withBlocks.back().object) {
        MemberStep(out, &base, name, args, hasParens);
        return;
    }
    if (hasParens) {
        memset(out, 0, sizeof *out);
        ReportFirst(-2126, name);
        ClearOperand(out);
        return;
    }
    MemberReference(out, &base, name);
}

void Compiler::EmitMemberAddress(const MemberPath& path) {
    if (path.subscripts) {
        std::vector<Argument> subscripts = *path.subscripts;   // each use pastes its own copy
        if (!EmitElementAddress(path.base, subscripts)) Emit(OPC_PUSHZ4);
    } else {
        EmitPushAddress(*path.base);
    }
    if (path.offset) {
        Emit(OPC_ADDL_CONST_W);
        EmitWord(static_cast<uint16_t>(path.offset));
    }
}

// The source's address and the target's are on the stack: records with Strings or
// Variants are copied with their own copies of them.
void Compiler::CopyRecord(uint32_t type) {
    const RecordType* r = RecordOf(type);
    if (!r) return;
    if (r->needsWalk) {
        Emit(OPC_COPY_RECSTR_W);
        EmitWord(r->index);
    } else {
        Emit(OPC_COPY_REC_W);
        EmitWord(r->size);
    }
}

}  // namespace compiler
