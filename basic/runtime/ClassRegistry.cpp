/*
 * Registers classes, their methods and global procedures for an instance, and finds the entries to
 * call for them. ZelRegisterClass puts a class symbol into the permanent or temporary type
 * dictionary and passes its methods to RegisterMethods; ZelRegisterMethod adds methods to an
 * existing class or to the globals. RegisterOneMethod checks a descriptor, builds a procedure
 * record and hangs it on a member or global symbol. Reserved members also sit in a slot table,
 * from which GetMemberCallback gets a callable address, looking through the base classes. Use
 * counts decide when DLLs loaded for such entries are released.
 */
#include "ClassRegistry.h"
#include <windows.h>
#include <cstring>
#include "BasicStrings.h"
#include "Context.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "NameList.h"
#include "NameLookup.h"

namespace {

// The position of a name is its slot in reserved and cachedEntries, so the order must agree with
// slot constants such as kReservedNew.
const char* const kReservedNames[kReservedMembers] = {
    "_new", "_addRef", "_decRef", "_getInstanceData", "_putInstanceData", "_dynamicInvoke", "_typeOf", "_cvtype"};

enum : int16_t {
    kErrRedefinition = -2123, kErrTooManyParents = -2436, kErrParentNotClass = -2437, kErrNotAClass = -2438,
    kErrNoSubclasses = -2466, kErrTemporaryClass = -2493, kErrBadReservedName = -2443, kErrReservedParams = -2444,
    kErrReservedConvention = -2445, kErrReservedBinding = -2446, kErrMixedNames = -2516, kErrTwoRetvals = -2553,
    kErrClassSelfGlobal = -2547, kErrOneRhs = -2490, kErrNoRhs = -2491, kErrRetvalResult = -2554, kErrNoDllInfo = -2485,
    kErrGlobalInvoke = -2548, kErrGlobalBinding = -2549, kErrGlobalName = -2550, kErrGlobalUnderscore = -2546,
    kErrIllegalRedefinition = -2408, kErrClassNotFound = -1075,
};
constexpr uint16_t kMethodDefault = 4;
constexpr uint16_t kMethodTemporary = 0x40;
// A type index that stands for the class being registered, whose real type the caller cannot know
// yet; CheckParameters puts that type in its place.
constexpr uint16_t kClassSelfIndex = 0xFFFF;

bool IsOrdinaryParam(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return !(kind == 1 || kind == 9 || kind == 10 || kind == 11) && !(type & (kDtRetval | kDtRhs));
}

bool IsClassSelf(uint32_t type) { return IsObjectGroup(type) && TypeIndexOf(type) == kClassSelfIndex; }

// Keeps the parameter's own flag bits and takes kind and index from the class.
uint32_t ReplaceClassSelf(uint32_t type, uint32_t classType) {
    uint32_t flags = type & 0xFFFF & ~kDtKindMask;
    return classType | flags;
}

// Results of the checks on one descriptor. names belongs to RegisterOneMethod until
// CreateProcedureRecord succeeds and takes it over.
struct MethodParts {
    uint32_t types[256];
    uint32_t resultType;
    char* names = nullptr;
    bool retval = false;
};

int16_t CheckReserved(const ZEL_METHOD_DESC& d, const char* name, bool global) {
    if (global) return kErrGlobalUnderscore;
    int slot = ReservedMemberSlot(name);
    if (slot < 0) return kErrBadReservedName;
    if (d.paramCount != 0) return kErrReservedParams;
    if (d.convention < 26 || d.convention > 29) return kErrReservedConvention;
    bool refused = d.binding == 1 || d.binding == 3 || d.binding == 4 || d.binding == 254;
    // GetMemberCallback reads a virtual entry from an existing object's function table, so _new
    // cannot be virtual.
    if (refused || (slot == kReservedNew && d.binding == kBindVirtual)) return kErrReservedBinding;
    return 0;
}

// The first ordinary parameter decides: without a name the method has no name list and later names
// are ignored; with one, each ordinary parameter must have a name or kErrMixedNames results.
int16_t CollectNames(zelInstanceCore* instance, int permanent, const ZEL_METHOD_DESC& d, char** out) {
    *out = nullptr;
    int first = -1;
    for (uint16_t i = 0; i < d.paramCount && first < 0; ++i)
        if (IsOrdinaryParam(d.params[i].type)) first = i;
    if (first < 0 || !d.params[first].name || !*d.params[first].name) return 0;
    // A permanent method's names must outlast compiling, so they do not go on the compile heap.
    ZEL_HEAP heap = permanent || !instance->compileHeap ? instance->RecordHeap() : instance->compileHeap;
    NameList* list = nullptr;
    int16_t status = CreateNameList(32, kNameListUniqueNames, heap, 16, &list);
    for (uint16_t i = 0; status == 0 && i < d.paramCount; ++i) {
        if (!IsOrdinaryParam(d.params[i].type)) continue;
        if (!d.params[i].name || !*d.params[i].name) status = kErrMixedNames;
        else {
            uint16_t index;
            status = AddName(list, d.params[i].name, &index);
            if (status > 0) status = 0;
        }
    }
    // Detaching frees the list record and keeps its buffer.
    if (status == 0) *out = DetachNameListBuffer(list);
    else FreeNameList(list);
    return status;
}

int16_t CheckParameters(const ZEL_METHOD_DESC& d, zelClassTypeSymbol* cls, MethodParts* parts) {
    uint16_t retvals = 0, rhs = 0;
    parts->resultType = d.resultType;
    if (IsClassSelf(parts->resultType)) {
        if (!cls) return kErrClassSelfGlobal;
        parts->resultType = ReplaceClassSelf(parts->resultType, cls->type);
    }
    for (uint16_t i = 0; i < d.paramCount; ++i) {
        uint32_t type = d.params[i].type;
        if (type & kDtRetval) ++retvals;
        if (type & kDtRhs) ++rhs;
        if (IsClassSelf(type)) {
            if (!cls) return kErrClassSelfGlobal;
            type = ReplaceClassSelf(type, cls->type);
        }
        // The optional parameters are the last ones: with 5 parameters and optionalCount 2,
        // indexes 3 and 4 are marked.
        if (i >= d.paramCount - d.optionalCount) type |= kDtOptional;
        parts->types[i] = type;
    }
    if (retvals > 1) return kErrTwoRetvals;
    // A property setter takes the assigned value in exactly one kDtRhs parameter; other kinds of
    // method may have none.
    bool setter = d.invokeKind == ZELINVOKE_PROPERTYPUT || d.invokeKind == ZELINVOKE_PROPERTYPUTREF;
    if (setter && rhs != 1) return kErrOneRhs;
    if (!setter && rhs != 0) return kErrNoRhs;
    if (retvals) {
        // With a retval parameter the function's own result is no longer the Basic result, whose
        // type comes from that parameter instead.
        if (d.resultType != kDtLong && d.resultType != kDtInteger) return kErrRetvalResult;
        for (uint16_t i = 0; i < d.paramCount; ++i)
            if (parts->types[i] & kDtRetval) parts->resultType = parts->types[i];
        parts->retval = true;
    }
    return 0;
}

// Conventions 0 to 3 of an OLE2 class become 8, 9, 11 and 10; the last two are crossed, so adding
// 8 would be wrong.
uint32_t MappedConvention(const zelClassTypeSymbol* cls, uint32_t convention) {
    static const uint32_t kOle[4] = {8, 9, 11, 10};
    return cls && (cls->classFlags & ZEL_OLE2_CLASS) && convention < 4 ? kOle[convention] : convention;
}

// The spec points into parts and d rather than copying them, so it may be used only while both
// live.
ProcRecordSpec SpecFor(const ZEL_METHOD_DESC& d, zelClassTypeSymbol* cls, const MethodParts& parts, const char* name,
                       int permanent) {
    ProcRecordSpec shape;
    shape.permanent = permanent && !(d.flags & kMethodTemporary);
    shape.convention = MappedConvention(cls, d.convention);
    shape.count = d.paramCount;
    shape.flags = static_cast<uint16_t>((parts.retval ? kProcRetval : 0) | (cls ? kProcClassMember : 0) |
                                       (shape.permanent ? 0 : kProcTemporary));
    shape.invokeKind = d.invokeKind;
    shape.resultType = parts.resultType;
    shape.binding = d.binding;
    shape.types = parts.types;
    shape.names = parts.names;
    shape.slot = d.slot;
    shape.address = reinterpret_cast<uintptr_t>(d.binding == kBindFunctionPointer ? d.function : d.address);
    shape.hiddenObject = cls != nullptr;
    shape.classType = cls ? cls->type : 0;
    if (d.dll) {
        shape.library = d.dll->library;
        shape.entry = d.dll->entry;
        shape.ordinal = d.dll->ordinal;
    }
    if (d.binding == kBindDllByName) {
        shape.convention = kConventionDllByName;
        // Without an entry name the DLL is searched for the method's own name, which is why
        // RegisterOneMethod passes d.name when the member is nameless.
        if (!shape.entry || !*shape.entry) shape.entry = name;
    }
    return shape;
}

// A name already held by a procedure gets the record as a further one; a name held by another kind
// of symbol is refused.
int16_t AttachGlobal(zelInstanceCore* instance, int permanent, const char* name, ZelProcRecord* record) {
    zelSymbolTable* table = instance->Dictionary(permanent ? kPermanentSymbols : kTemporarySymbols);
    if (!table) return kErrOutOfMemory;
    zelSymbol* existing = table->Find(name);
    if (existing && existing->kind != kSymbolProcedure) return kErrIllegalRedefinition;
    if (existing) {
        static_cast<zelBuiltinSymbol*>(existing)->Push(record);
        return 0;
    }
    auto* symbol = new (instance, permanent) zelBuiltinSymbol(instance, permanent, name);
    if (!symbol || !symbol->name) { delete symbol; return kErrOutOfMemory; }
    symbol->Push(record);
    int16_t status = table->Insert(instance, symbol);
    // Unhooked before the delete so that the record survives: RegisterOneMethod still owns it and
    // frees it on failure.
    if (status != 0) { symbol->records = nullptr; delete symbol; }
    return status;
}

int16_t AttachMethod(zelInstanceCore* instance, int permanent, zelClassTypeSymbol* cls, const char* name,
                     ZelProcRecord* record) {
    // noHost is true, so the class's resolver is not asked about a member that is being
    // registered.
    zelMethodSymbol* member = cls->FindMember(name, true);
    if (!member) {
        member = new (instance, permanent) zelMethodSymbol(instance, permanent, name);
        if (!member || (name && !member->name)) { delete member; return kErrOutOfMemory; }
        int16_t status = cls->InsertMember(member);
        if (status != 0) { delete member; return status; }
    }
    // Pushed after the steps that can fail, so on an error the record is not attached and the
    // caller can free it.
    member->Push(record);
    int slot = name ? ReservedMemberSlot(name) : -1;
    if (slot >= 0) cls->reserved[slot] = member;
    return 0;
}

// A method flagged kMethodDefault is registered twice, each time with a record of its own: first
// under its name, then by the call at the end under no name as the default member. The second pass
// has a null name, which stops the recursion.
int16_t RegisterOneMethod(zelInstanceCore* instance, int permanent, zelClassTypeSymbol* cls,
                          const ZEL_METHOD_DESC& d, bool asDefault) {
    const char* name = asDefault || !d.name || !*d.name ? nullptr : d.name;
    if (!cls) {
        if (d.invokeKind != ZELINVOKE_FUNC) return kErrGlobalInvoke;
        if (d.binding == kBindVirtual) return kErrGlobalBinding;
        if (!name || (d.flags & kMethodDefault)) return kErrGlobalName;
    }
    if (name && name[0] == '_') {
        if (int16_t status = CheckReserved(d, name, !cls)) return status;
    }
    MethodParts parts;
    if (int16_t status = CheckParameters(d, cls, &parts)) return status;
    if ((d.binding == kBindDll || d.binding == kBindDllByName) && !d.dll) return kErrNoDllInfo;
    if (int16_t status = CollectNames(instance, permanent, d, &parts.names)) return status;
    int16_t status = 0;
    ZelProcRecord* record = CreateProcedureRecord(instance, SpecFor(d, cls, parts, name ? name : d.name, permanent), &status);
    if (!record) { engine::FreeRecord(parts.names); return status; }
    status = cls ? AttachMethod(instance, permanent, cls, name, record) : AttachGlobal(instance, permanent, name, record);
    // Cutting the link keeps FreeProcRecordList to this one record.
    if (status != 0) { record->next = nullptr; FreeProcRecordList(record); return status; }
    if (name && cls && (d.flags & kMethodDefault)) return RegisterOneMethod(instance, permanent, cls, d, true);
    return 0;
}

zelInstanceCore* Core(ZEL_INSTANCE instance) { return reinterpret_cast<zelInstanceCore*>(instance); }

}  // namespace

int ReservedMemberSlot(const char* name) {
    for (int i = 0; name && i < kReservedMembers; ++i)
        if (lstrcmpiA(name, kReservedNames[i]) == 0) return i;
    return -1;
}

// Temporary only when all three hold: permanence was not asked for, the instance is compiling, and
// bit 1 of its host flags is set.
int IsPermanentRegistration(zelInstanceCore* instance, int askedPermanent) {
    return askedPermanent || !(instance->state & kStateCompiling) || !(instance->HostFlags() & 2);
}

bool IsTemporaryClass(zelInstanceCore* instance, uint32_t type) {
    zelClassTypeSymbol* cls = ClassOfType(instance, type & 0xFFFF22FF);
    return cls && (cls->recordFlags & 4);
}

// Stops at the first failure and leaves the methods before it registered. failedIndex is written
// only then.
int16_t RegisterMethods(zelInstanceCore* instance, int permanent, zelClassTypeSymbol* cls, uint16_t count,
                        const ZEL_METHOD_DESC* methods, uint16_t* failedIndex) {
    for (uint16_t i = 0; i < count; ++i) {
        int16_t status = RegisterOneMethod(instance, permanent, cls, methods[i], false);
        if (status == 0) continue;
        if (failedIndex) *failedIndex = i;
        return status;
    }
    return 0;
}

// The default member has no name and is kept outside members, so it is deleted here.
zelClassTypeSymbol::~zelClassTypeSymbol() { delete defaultMember; }

// Looks at this class alone, not at its bases. When nothing is found the resolver may supply the
// member: 1 means it registered one, so the search is repeated; 0 leads to an empty member; other
// answers give null.
zelMethodSymbol* zelClassTypeSymbol::FindMember(const char* memberName, bool noHost) {
    bool nameless = !memberName || !*memberName;
    auto search = [&]() -> zelMethodSymbol* {
        if (nameless) return defaultMember;
        return static_cast<zelMethodSymbol*>(members.Find(memberName));
    };
    zelMethodSymbol* found = search();
    if (found || noHost || !resolver) return found;
    zelContext* context = instance->GetContext();
    int16_t answer = resolver(type, applData, nameless ? nullptr : memberName, context);
    if (context) context->RaisePendingError();
    if (answer == 1) return search();
    if (answer != 0) return nullptr;
    int permanent = !(recordFlags & 4);
    // The empty member has no records. It is stored so that the next search finds it and does not
    // ask the resolver again.
    auto* empty = new (instance, permanent) zelMethodSymbol(instance, permanent, nameless ? nullptr : memberName);
    if (!empty || InsertMember(empty) != 0) { delete empty; return nullptr; }
    return empty;
}

int16_t zelClassTypeSymbol::InsertMember(zelMethodSymbol* member) {
    if (!member->name) {
        defaultMember = member;
        return 0;
    }
    return members.Insert(instance, member);
}

// A class whose base is retired is retired as a whole. Otherwise only the methods that use a
// retired class are removed and the class stays. Returns 1 when something went.
int zelClassTypeSymbol::VisitReferences(zelInstanceCore* owner, SymbolVisitor visitor) {
    if (base && base->state == kTypeRetired) {
        if (visitor) visitor(owner, 1, name, nullptr);
        RetireFromTypeDictionaries(owner);
        return 1;
    }
    int any = 0;
    zelSymbol* cursor = nullptr;
    for (zelSymbol* m = members.Next(&cursor, 1); m; m = members.Next(&cursor, 0)) {
        auto* method = static_cast<zelMethodSymbol*>(m);
        if (!method->UsesRetiredClass(owner)) continue;
        if (visitor) visitor(owner, 0, name, method->name);
        members.Remove(method);
        delete method;
        any = 1;
    }
    return any;
}

// The nearest class up the chain wins. A member without records counts as missing, so the base's
// is used.
const ZelProcRecord* GetReservedMember(const zelClassTypeSymbol* cls, uint16_t slot) {
    for (; cls && slot < kReservedMembers; cls = cls->base)
        if (cls->reserved[slot] && cls->reserved[slot]->records) return cls->reserved[slot]->records;
    return nullptr;
}

namespace {

// One dll symbol is shared by the entries from a library. An entry that is found keeps one
// Acquire, which ReleaseClassUse gives back; an entry not found gives it back at once.
void* LoadDllEntry(zelClassTypeSymbol* cls, const ZelProcRecord* record) {
    const char* library;
    const char* entry;
    uint16_t ordinal;
    GetProcRecordDllEntry(record, &library, &entry, &ordinal);
    zelInstanceCore* instance = cls->instance;
    zelSymbolTable* dlls = instance->Dictionary(kDllSymbols);
    if (!dlls || !library || !*library) return nullptr;
    auto* dll = static_cast<zelDllSymbol*>(dlls->Find(library));
    if (!dll) {
        dll = new (instance, 1) zelDllSymbol(instance, 1, library);
        if (!dll || dlls->Insert(instance, dll) != 0) { delete dll; return nullptr; }
    }
    if (!dll->Acquire()) return nullptr;
    FARPROC proc = GetProcAddress(static_cast<HMODULE>(dll->module), entry ? entry : MAKEINTRESOURCEA(ordinal));
    if (!proc) dll->Release();
    return reinterpret_cast<void*>(proc);
}

}  // namespace

void* GetMemberCallback(zelClassTypeSymbol* cls, uint16_t slot, void* object) {
    const ZelProcRecord* record = GetReservedMember(cls, slot);
    if (!record) return nullptr;
    switch (record->binding) {
    case kBindVirtual:
        // The object's first word points to its function table, which bindingValue indexes.
        return object ? (*static_cast<void***>(object))[record->bindingValue] : nullptr;
    case kBindDirect:
        return reinterpret_cast<void*>(record->bindingValue);
    case kBindDll: {
        bool own = cls->reserved[slot] && cls->reserved[slot]->records == record;
        // An inherited entry is loaded and cached by the class that declares it, so subclasses
        // share one Acquire.
        if (!own) return cls->base ? GetMemberCallback(cls->base, slot, object) : nullptr;
        // A failed load leaves null here, so the next call tries again.
        if (!cls->cachedEntries[slot]) cls->cachedEntries[slot] = LoadDllEntry(cls, record);
        return cls->cachedEntries[slot];
    }
    default:
        return nullptr;
    }
}

void RecordObjectOfClass(zelInstanceCore* instance, uint32_t object, uint16_t typeIndex) {
    if (!object) return;
    engine::RecordObjectClass(object, typeIndex);
    zelClassTypeSymbol* cls = instance && typeIndex ? ClassOfIndex(instance, typeIndex) : nullptr;
    // The object is recorded under its base classes too, so that it is also known by a base's type
    // index.
    for (cls = cls ? cls->base : nullptr; cls; cls = cls->base) engine::RecordObjectClass(object, TypeIndexOf(cls->type));
}

void RecordObjectVariant(zelInstanceCore* instance, const ZEL_VARIANT& v) {
    if (v.type == kVtObject) RecordObjectOfClass(instance, v.value.ref, v.classIndex);
}

void CallClassReservedMember(zelInstanceCore* instance, uint16_t typeIndex, uint16_t slot, uint32_t object,
                             zelContext* context) {
    zelClassTypeSymbol* cls = instance ? ClassOfIndex(instance, typeIndex) : nullptr;
    if (!cls) return;
    void* target = engine::ObjectAt(object, typeIndex);
    if (!target) return;
    void* entry = GetMemberCallback(cls, slot, target);
    const ZelProcRecord* record = GetReservedMember(cls, slot);
    if (!entry || !record) return;
    // Conventions 27 and 29 take the object alone; 26 and 28 also the context.
    if (record->convention == 27 || record->convention == 29) reinterpret_cast<void (*)(void*)>(entry)(target);
    else reinterpret_cast<void (*)(void*, ZEL_CONTEXT)>(entry)(target, context);
}

// A class in use holds one use of its base, however often it is used itself: two uses of a
// subclass count as one on the base.
void AddClassUse(zelClassTypeSymbol* cls) {
    if (!cls) return;
    if (cls->useCount == 0) AddClassUse(cls->base);
    ++cls->useCount;
}

void ReleaseClassUse(zelClassTypeSymbol* cls, zelInstanceCore* instance) {
    // The zero check keeps a surplus release from wrapping the count. Work goes on only when the
    // last use ends, mirroring AddClassUse.
    if (!cls || cls->useCount == 0 || --cls->useCount > 0) return;
    for (uint16_t slot = 0; slot < kReservedMembers; ++slot) {
        if (!cls->cachedEntries[slot]) continue;
        cls->cachedEntries[slot] = nullptr;
        const char* library = nullptr;
        if (const ZelProcRecord* r = GetReservedMember(cls, slot)) GetProcRecordDllEntry(r, &library, nullptr, nullptr);
        zelSymbolTable* dlls = instance->ExistingDictionary(kDllSymbols);
        if (auto* dll = dlls && library ? static_cast<zelDllSymbol*>(dlls->Find(library)) : nullptr) dll->Release();
    }
    ReleaseClassUse(cls->base, instance);
}

extern "C" {

// Until the class is in its dictionary a failure returns ZEL_TYPE_FAILED with the code. After that
// the class type is returned even when a method fails, and only methodStatus and failedIndex tell
// of it.
uint32_t ZelRegisterClass(ZEL_INSTANCE handle, const char* name, uint32_t version, uint32_t applData,
                          uint16_t parentCount, const uint32_t* parentType, uint16_t methodCount,
                          const ZEL_METHOD_DESC* methods, ZEL_MEMBER_RESOLVER resolver, ZEL_LOAD_CHECK loadCheck,
                          uint16_t flags, uint16_t* failedIndex, int16_t* methodStatus) {
    zelInstanceCore* instance = Core(handle);
    if (!instance || !name || !*name) return ZEL_TYPE_FAILED(5);
    CleanPendingUnregistrations(instance);
    if (LookupType(name, instance, 1)) return ZEL_TYPE_FAILED(kErrRedefinition);
    if (parentCount > 1) return ZEL_TYPE_FAILED(kErrTooManyParents);
    zelClassTypeSymbol* parent = nullptr;
    if (parentCount == 1) {
        parent = parentType ? ClassOfType(instance, *parentType) : nullptr;
        if (!parent) return ZEL_TYPE_FAILED(kErrParentNotClass);
        if (parent->classFlags & ZEL_CLASS_NOSUBCLASSES) return ZEL_TYPE_FAILED(kErrNoSubclasses);
        // A permanent subclass could outlive a temporary base, to which it keeps a bare pointer.
        if (parent->recordFlags & 4) return ZEL_TYPE_FAILED(kErrTemporaryClass);
    }
    int permanent = IsPermanentRegistration(instance, flags & 1);
    zelSymbolTable* types = instance->Dictionary(permanent ? kPermanentTypes : kTemporaryTypes);
    auto* cls = types ? new (instance, permanent) zelClassTypeSymbol(instance, permanent, name) : nullptr;
    if (!cls || !cls->name || cls->typeIndex == 0 || types->Insert(instance, cls) != 0) {
        delete cls;
        return ZEL_TYPE_FAILED(kErrOutOfMemory);
    }
    // These fields are set before RegisterMethods runs, which reads classFlags to map conventions.
    cls->classFlags = static_cast<uint16_t>(permanent ? (flags | 1) : flags);
    cls->recordFlags = permanent ? 0 : 4;
    cls->version = version;
    cls->applData = applData;
    cls->resolver = resolver;
    cls->loadCheck = loadCheck;
    cls->base = parent;
    int16_t status = RegisterMethods(instance, permanent, cls, methodCount, methods, failedIndex);
    if (methodStatus) *methodStatus = status;
    return cls->type;
}

int16_t ZelRegisterMethod(ZEL_INSTANCE handle, uint32_t classType, uint16_t count, const ZEL_METHOD_DESC* methods,
                          uint16_t* failedIndex) {
    zelInstanceCore* instance = Core(handle);
    CleanPendingUnregistrations(instance);
    zelClassTypeSymbol* cls = nullptr;
    if (classType != ZEL_DT_NOT_A_CLASS) {
        cls = ClassOfType(instance, classType);
        if (!cls) return kErrNotAClass;
    }
    // New methods last as long as the class they join; globals follow the instance's compile
    // state.
    int permanent = cls ? !(cls->recordFlags & 4) : IsPermanentRegistration(instance, 0);
    return RegisterMethods(instance, permanent, cls, count, methods, failedIndex);
}

uint32_t ZelGetClassEx(ZEL_INSTANCE handle, const char* name, uint8_t flags) {
    zelSymbol* s = LookupType(name, Core(handle), flags & 1);
    if (!s || (s->type & 0xFFFF) != kDtClass) return ZEL_TYPE_FAILED(kErrClassNotFound);
    return s->type;
}

uint32_t ZelGetClass(ZEL_INSTANCE handle, const char* name) { return ZelGetClassEx(handle, name, 0); }

int16_t ZelGetClassAppl(ZEL_INSTANCE handle, uint32_t classType, uint32_t* applData) {
    zelClassTypeSymbol* cls = ClassOfType(Core(handle), classType);
    if (!cls) return kErrNotAClass;
    if (applData) *applData = cls->applData;
    return 0;
}

// Accepts any type, not just a class; returns 1 for an unknown name or a null argument and then
// leaves type unwritten.
int16_t ZelLocateType(ZEL_INSTANCE handle, const char* name, uint32_t* type) {
    if (!handle || !name || !type) return 1;
    zelSymbol* s = LookupType(name, Core(handle), 0);
    if (!s) return 1;
    *type = s->type;
    return 0;
}

}  // extern "C"
