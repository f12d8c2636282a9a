// ZelRegisterType, ZelRegisterTypeEx: a host declares a record type as a Basic Type
// statement would. Basic code names it like its own types (Dim r As Name); a module that
// does gets a copy of the layout, as it does for application dialogs. A member may hold an
// object (As Object, or of a class the instance registered for good). Every member is
// checked before the type is made, so a refused registration leaves the instance as it
// was; the registration serialises with compiles through the process-wide compile lock.
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "ClassRegistry.h"
#include "DataTypes.h"
#include "ErrorText.h"
#include "Instance.h"
#include "NameLookup.h"
#include "Sema4.h"
#include "TypeIndexTable.h"
#include "TypeSymbols.h"

namespace compiler {
Sema4& CompileLock();
}

namespace {

enum : int16_t {
    kErrIllegalCall = 5, kErrOutOfMemory = 7, kErrTypeRedefinition = -2123, kErrMemberRedefinition = -2124,
    kErrInvalidType = -2286, kErrRecordTooLarge = -2417, kErrTemporaryClass = -2493,
};
constexpr size_t kNameField = sizeof(ZEL_TYPE_MEMBER::name);
constexpr uint32_t kRecordSizeLimit = 0x7FFF;

// The name of a member record: its text field need not be terminated.
std::string MemberName(const ZEL_TYPE_MEMBER& m) { return std::string(m.name, strnlen(m.name, kNameField)); }

// A record type a host registered earlier, by its type code.
const zelHostRecordTypeSymbol* RegisteredRecord(zelInstanceCore* instance, uint32_t type) {
    if ((type & 0xFFFF) != kDtRecord) return nullptr;
    auto* symbol = static_cast<zelSymbol*>(LookupTypeByIndex(instance, TypeIndexOf(type)));
    if (!symbol || symbol->kind != kSymbolType || (symbol->type & 0xFFFF) != kDtRecord) return nullptr;
    auto* record = static_cast<zelRecordTypeSymbol*>(symbol);
    return (record->recordFlags & kRecordFromHost) ? static_cast<const zelHostRecordTypeSymbol*>(record) : nullptr;
}

// Size and alignment of a member's value inside a record; 0 for a type no record holds.
uint32_t MemberSize(zelInstanceCore* instance, uint32_t type, uint32_t* alignment) {
    switch (type & 0xFFFF) {
    case kDtInteger: *alignment = 2; return 2;
    case kDtLong: case kDtSingle: *alignment = 4; return 4;
    case kDtDouble: case kDtCurrency: case kDtDate: *alignment = 8; return 8;
    case kDtString: *alignment = 4; return 8;
    case kDtVariant: *alignment = 8; return 16;
    // An object member holds the object and its class word, as a Type statement's does; a
    // class member names a class the instance knows.
    case kDtObject: *alignment = 4; return TypeIndexOf(type) == 0 ? 8 : 0;
    case kDtClass: *alignment = 4; return ClassOfType(instance, type) ? 8 : 0;
    case kDtFixedString: {
        uint32_t length = TypeIndexOf(type);
        *alignment = 1;
        return length >= 1 && length <= kRecordSizeLimit ? length : 0;
    }
    case kDtRecord:
        if (const zelHostRecordTypeSymbol* inner = RegisteredRecord(instance, type)) {
            *alignment = inner->alignment;
            return inner->size;
        }
        return 0;
    default:
        return 0;
    }
}

uint32_t AlignUp(uint32_t offset, uint32_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

struct PlannedMember {
    std::string name;
    uint32_t type;
    uint16_t offset;
    uint16_t option;
};

// Lays the members out; packing caps each member's natural alignment (a Type statement's
// own layout is packed to 1 byte).
int16_t PlanMembers(zelInstanceCore* instance, int16_t count, const ZEL_TYPE_MEMBER* members, uint32_t pack,
                    uint32_t flags, std::vector<PlannedMember>* plan, uint32_t* size, uint32_t* alignment) {
    *size = 0;
    *alignment = 1;
    for (int16_t i = 0; i < count; ++i) {
        const ZEL_TYPE_MEMBER& m = members[i];
        std::string name = MemberName(m);
        if (name.empty() || name.size() > 40) return kErrIllegalCall;
        for (const PlannedMember& earlier : *plan)
            if (_stricmp(earlier.name.c_str(), name.c_str()) == 0) {
                FormatInstanceError(instance, kErrMemberRedefinition, name.c_str());
                return kErrMemberRedefinition;
            }
        if (IsTemporaryClass(instance, m.type)) return kErrTemporaryClass;   // the type outlives the compile
        uint32_t natural = 1;
        uint32_t bytes = (m.type & (kDtArray | kDtDynamicArray | kDtByValue)) ? 0 : MemberSize(instance, m.type, &natural);
        if (bytes == 0) return kErrInvalidType;
        uint32_t align = natural < pack ? natural : pack;
        uint32_t offset = AlignUp(*size, align);
        if (offset + bytes > kRecordSizeLimit) return kErrRecordTooLarge;
        plan->push_back({name, m.type, static_cast<uint16_t>(offset),
                         static_cast<uint16_t>((flags & ZEL_TYPE_MEMBER_OPTIONS) ? m.option : 0xFFFF)});
        *size = offset + bytes;
        if (align > *alignment) *alignment = align;
    }
    *size = AlignUp(*size, *alignment);
    return 0;
}

uint32_t RegisterType(zelInstanceCore* instance, const char* name, int16_t count, const ZEL_TYPE_MEMBER* members,
                      uint16_t pack, uint32_t flags) {
    if (!instance || !name || !*name || strlen(name) > 40 || count <= 0 || !members)
        return ZEL_TYPE_FAILED(kErrIllegalCall);
    uint32_t packing = 1;
    if (flags & ZEL_TYPE_PACKED) {
        if (pack != 1 && pack != 2 && pack != 4 && pack != 8) return ZEL_TYPE_FAILED(kErrIllegalCall);
        packing = pack;
    }
    Sema4Scope lock(&compiler::CompileLock());
    // A name resolver may register a type the compile that asked it is looking for; the
    // clean-up of unregistrations waits until no compile runs.
    if (!(instance->state & kStateCompiling)) CleanPendingUnregistrations(instance);
    if (LookupType(name, instance, 1)) {
        FormatInstanceError(instance, kErrTypeRedefinition, name);
        return ZEL_TYPE_FAILED(kErrTypeRedefinition);
    }
    std::vector<PlannedMember> plan;
    uint32_t size = 0, alignment = 1;
    if (int16_t status = PlanMembers(instance, count, members, packing, flags, &plan, &size, &alignment))
        return ZEL_TYPE_FAILED(status);
    zelSymbolTable* types = instance->Dictionary(kPermanentTypes);
    auto* record = types ? new (instance, 1) zelHostRecordTypeSymbol(instance, 1, name) : nullptr;
    auto discard = [instance](zelHostRecordTypeSymbol* made) {
        if (made && made->typeIndex) ForgetType(instance, made->typeIndex);
        delete made;
        return ZEL_TYPE_FAILED(kErrOutOfMemory);
    };
    if (!record || !record->name || record->typeIndex == 0) return discard(record);
    record->recordFlags = kRecordFromHost;
    record->packing = static_cast<uint16_t>((flags & ZEL_TYPE_PACKED) ? pack : 0xFFF);
    record->size = static_cast<uint16_t>(size);
    record->alignment = static_cast<uint16_t>(alignment);
    for (const PlannedMember& m : plan) {
        auto* member = new (instance, 1) zelAdtMemberSymbol(instance, 1, m.name.c_str(), m.type, m.offset);
        if (member) member->option = m.option;
        if (!member || !member->name || record->members.Insert(instance, member) != 0) {
            delete member;
            return discard(record);
        }
    }
    if (types->Insert(instance, record) != 0) return discard(record);
    return record->type;
}

}  // namespace

extern "C" uint32_t ZelRegisterTypeEx(ZEL_INSTANCE instance, const char* name, int16_t count,
                                      const ZEL_TYPE_MEMBER* members, uint16_t pack, uint32_t flags) {
    return RegisterType(CoreOf(instance), name, count, members, pack, flags);
}

extern "C" uint32_t ZelRegisterType(ZEL_INSTANCE instance, const char* name, int16_t count,
                                    const ZEL_TYPE_MEMBER* members) {
    return ZelRegisterTypeEx(instance, name, count, members, 0, 0);
}
