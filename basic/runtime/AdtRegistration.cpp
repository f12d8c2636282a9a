// ZelRegisterADT: a record type whose values a library manages. The type gets its four
// procedures as DLL-bound procedure records, its members as member symbols and its member
// functions as procedure records under them. Everything is checked before the type is
// created, so a refused registration leaves the instance as it was.
#include <windows.h>
#include <cstring>
#include <vector>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "DataTypes.h"
#include "EngineHeap.h"
#include "ErrorText.h"
#include "Instance.h"
#include "NameLookup.h"
#include "RegistrationParts.h"

namespace {

enum : int16_t {
    kErrTypeRedefinition = -2123, kErrMemberRedefinition = -2124, kErrTemporaryClass = -2493,
};
// A type index of 0xFFFF in a description means the type being registered, whose real index the
// caller cannot know yet.
constexpr uint16_t kSelfIndex = 0xFFFF;
constexpr uint16_t kHandlerCount = 4;

// The fixed signatures of the four procedures: result, then the parameters (0x100 by value,
// 10 an address).
const uint32_t kHandlerTypes[kHandlerCount][4] = {
    {kDtInteger, kDtInteger | kDtByValue, 10 | kDtByValue, kDtLong | kDtByValue},
    {kDtVoid, 10 | kDtByValue, kDtInteger | kDtByValue, kDtLong | kDtByValue},
    {kDtVoid, 10 | kDtByValue, kDtInteger | kDtByValue, kDtLong | kDtByValue},
    {kDtVoid, 10 | kDtByValue, 10 | kDtByValue, 0},
};
// The copy procedure takes two parameters, so the 0 that fills up its row above is not counted as
// one.
const uint16_t kHandlerParams[kHandlerCount] = {3, 3, 3, 2};

// Replaces a self reference by the new type's own code, keeping the low-word bits outside the kind
// mask. Other types pass through unchanged.
uint32_t WithSelf(uint32_t type, uint32_t self) {
    return (type & kDtKindMask) == kDtAdt && TypeIndexOf(type) == kSelfIndex ? self | (type & 0xFFFF & ~kDtKindMask) : type;
}

// Everything a registration can refuse, before anything is created.
int16_t CheckDescription(zelInstanceCore* instance, int permanent, int16_t memberCount,
                         const ZEL_ADT_MEMBER_DESC* members, int16_t functionCount,
                         const ZEL_ADT_FUNCTION_DESC* functions, const char* const* handlers) {
    // handlers[0] is the library's name and must be present; handlers[1] to handlers[4] are the
    // procedures, which AddHandlers reads. A null description array is accepted only with a count
    // of 0.
    if (!handlers || !handlers[0] || memberCount < 0 || functionCount < 0 || (memberCount && !members) ||
        (functionCount && !functions))
        return 5;
    for (int16_t i = 0; i < memberCount; ++i) {
        const ZEL_ADT_MEMBER_DESC& m = members[i];
        if (!m.name || !*m.name) return 5;
        // Each name is held against the earlier ones without regard to case, so "Size" followed by
        // "SIZE" is refused with -2124.
        for (int16_t j = 0; j < i; ++j)
            if (lstrcmpiA(members[j].name, m.name) == 0) {
                FormatInstanceError(instance, kErrMemberRedefinition, m.name);
                return kErrMemberRedefinition;
            }
        if (permanent && IsTemporaryClass(instance, m.type)) return kErrTemporaryClass;
    }
    for (int16_t i = 0; i < functionCount; ++i) {
        const ZEL_ADT_FUNCTION_DESC& f = functions[i];
        // The mapped values are dropped: the call only finds out whether the flags are accepted,
        // and AddFunctions maps them again once the type exists.
        uint16_t recordFlags = 0;
        uint32_t convention = 0, binding = 0;
        if (!f.name || !*f.name || f.count < 0 || !f.types) return 5;
        if (int16_t status = MapDllFlags(f.flags, &recordFlags, &convention, &binding)) return status;
    }
    return 0;
}

int16_t AddHandlers(zelInstanceCore* instance, int permanent, zelAdtTypeSymbol* adt, const char* const* handlers) {
    for (uint16_t i = 0; i < kHandlerCount; ++i) {
        ProcRecordSpec shape;
        shape.permanent = permanent;
        shape.convention = 1;
        shape.binding = kBindDll;
        shape.resultType = kHandlerTypes[i][0];
        shape.count = kHandlerParams[i];
        shape.types = &kHandlerTypes[i][1];
        shape.library = handlers[0];
        auto entry = reinterpret_cast<uintptr_t>(handlers[1 + i]);
        // A value above 0xFFFF is a pointer to the procedure's name; a smaller one is the ordinal
        // itself, so 12 asks for ordinal 12, as with GetProcAddress.
        if (entry > 0xFFFF) shape.entry = handlers[1 + i];
        else shape.ordinal = static_cast<uint16_t>(entry);
        int16_t status = 0;
        adt->handlers[i] = CreateProcedureRecord(instance, shape, &status);
        if (!adt->handlers[i]) return status;
    }
    return 0;
}

// Finds the member symbol of that name or adds an empty one. *status must be 0 on entry, because a
// status still 0 after a failure is taken to mean that memory ran out. Once inserted, the symbol
// belongs to the type's table; before that it is deleted here.
zelAdtMemberSymbol* MemberNamed(zelInstanceCore* instance, int permanent, zelAdtTypeSymbol* adt, const char* name,
                                int16_t* status) {
    if (auto* existing = static_cast<zelAdtMemberSymbol*>(adt->members.Find(name))) return existing;
    auto* member = new (instance, permanent) zelAdtMemberSymbol(instance, permanent, name, 0, 0);
    if (!member || !member->name || (*status = adt->members.Insert(instance, member)) != 0) {
        delete member;
        if (*status == 0) *status = kErrOutOfMemory;
        return nullptr;
    }
    return member;
}

int16_t AddMembers(zelInstanceCore* instance, int permanent, zelAdtTypeSymbol* adt, int16_t count,
                   const ZEL_ADT_MEMBER_DESC* members) {
    for (int16_t i = 0; i < count; ++i) {
        int16_t status = 0;
        zelAdtMemberSymbol* member = MemberNamed(instance, permanent, adt, members[i].name, &status);
        if (!member) return status;
        member->type = WithSelf(members[i].type, adt->type);
        member->offset = members[i].offset;
    }
    return 0;
}

int16_t AddFunctions(zelInstanceCore* instance, int permanent, zelAdtTypeSymbol* adt, const char* library,
                     int16_t count, const ZEL_ADT_FUNCTION_DESC* functions) {
    for (int16_t i = 0; i < count; ++i) {
        const ZEL_ADT_FUNCTION_DESC& f = functions[i];
        ProcRecordSpec shape;
        if (int16_t status = MapDllFlags(f.flags, &shape.flags, &shape.convention, &shape.binding)) return status;
        char name[256];
        if (int16_t status = SplitProcedureName(instance, permanent, f.name, name, sizeof name, &shape.names))
            return status;
        // f.types holds the result first and then the parameters, so a function of two parameters
        // brings three entries. They are copied because self references are rewritten and the
        // caller's array is const.
        std::vector<uint32_t> types(f.types, f.types + f.count + 1);
        for (uint32_t& t : types) t = WithSelf(t, adt->type);
        shape.permanent = permanent;
        shape.count = static_cast<uint16_t>(f.count);
        shape.resultType = types[0];
        shape.types = types.data() + 1;
        shape.library = library;
        shape.entry = name;
        int16_t status = 0;
        ZelProcRecord* record = CreateProcedureRecord(instance, shape, &status);
        // A function that shares its name with a data member or an earlier function goes under the
        // same symbol, as a further record.
        zelAdtMemberSymbol* member = record ? MemberNamed(instance, permanent, adt, name, &status) : nullptr;
        if (!member) {
            FreeProcRecordList(record);
            engine::FreeRecord(shape.names);
            return status;
        }
        member->Push(record);
    }
    return 0;
}

}  // namespace

// Creates the type, fills it and enters it in the permanent or temporary dictionary; answers its
// type code, or an error wrapped by ZEL_TYPE_FAILED. The unnamed uint32_t argument is ignored.
extern "C" uint32_t ZelRegisterADT(ZEL_INSTANCE handle, const char* name, uint32_t version, int16_t memberCount,
                                   const ZEL_ADT_MEMBER_DESC* members, int16_t functionCount,
                                   const ZEL_ADT_FUNCTION_DESC* functions, uint32_t, const char* const* handlers) {
    auto* instance = reinterpret_cast<zelInstanceCore*>(handle);
    if (!instance || !name || !*name) return ZEL_TYPE_FAILED(5);
    // Comes before the lookup, so that the name is checked against the tables as they stand after
    // pending unregistrations.
    CleanPendingUnregistrations(instance);
    if (LookupType(name, instance, 1)) return ZEL_TYPE_FAILED(kErrTypeRedefinition);
    int permanent = IsPermanentRegistration(instance, 0);
    if (int16_t status = CheckDescription(instance, permanent, memberCount, members, functionCount, functions, handlers))
        return ZEL_TYPE_FAILED(status);
    zelSymbolTable* types = instance->Dictionary(permanent ? kPermanentTypes : kTemporaryTypes);
    auto* adt = types ? new (instance, permanent) zelAdtTypeSymbol(instance, permanent, name) : nullptr;
    // Index 0 means the type got no index of its own, and is reported like a failed allocation.
    if (!adt || !adt->name || adt->typeIndex == 0) {
        delete adt;
        return ZEL_TYPE_FAILED(kErrOutOfMemory);
    }
    adt->version = version;
    adt->recordFlags = permanent ? 0 : 4;
    // Members and functions need adt->type for their self references, so they are added once the
    // type exists. Insertion comes last: no lookup by name finds a half-filled type, and a failure
    // at any step leaves only the object to delete, with no dictionary entry to take out.
    int16_t status = AddHandlers(instance, permanent, adt, handlers);
    if (status == 0) status = AddMembers(instance, permanent, adt, memberCount, members);
    if (status == 0) status = AddFunctions(instance, permanent, adt, handlers[0], functionCount, functions);
    if (status == 0) status = types->Insert(instance, adt);
    if (status != 0) {
        delete adt;
        return ZEL_TYPE_FAILED(status);
    }
    return adt->type;
}
