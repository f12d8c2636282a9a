// Registration of DLL procedures, constants, variables and host callbacks, and taking
// registrations away again (unregistered types are retired and cleaned up later).
#include <cstring>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "ErrorText.h"
#include "Instance.h"
#include "NameLookup.h"
#include "RegistrationParts.h"
#include "TypeIndexTable.h"

namespace {

enum : int16_t {
    kErrBadFlags = -1055, kErrIllegalRedefinition = -2408, kErrBadScope = -2477, kErrNotSimple = -2476,
    kErrVariableRedefinition = -2110, kErrTemporaryClass = -2493, kErrVariableNotFound = -1045,
    kErrDefaultNotObject = -2505, kErrCompiling = -2501, kErrInvalidType = -2286, kErrNotAClass = -2438,
    kErrNotMember = -2478, kErrBadCallbackKind = -2488,
};
// Valid kinds are 0 to 7. Registering and notifying both check this bound before they index the
// instance's callback lists.
constexpr uint16_t kCallbackKinds = 8;

// The mask keeps the high word and bits 0 to 7, 9 and 13, so that the other modifier bits of a
// type do not hide its class. ZelSetDefaultVariable strips types the same way.
bool RetiredClassIn(zelInstanceCore* instance, uint32_t type) { return IsRetiredClass(instance, type & 0xFFFF22FF); }

bool RecordUsesRetiredClass(zelInstanceCore* instance, const ZelProcRecord* r) {
    if (RetiredClassIn(instance, r->resultType)) return true;
    for (uint16_t i = 0; i < r->paramCount; ++i)
        if (RetiredClassIn(instance, r->types[i])) return true;
    return false;
}

// The shared body of the three DLL registration exports. types[0] is the result and types[1] to
// types[count] are the parameters. The parameter-name list belongs to this function until
// CreateProcedureRecord succeeds; from then on it is freed with the record, which is why the
// failure paths differ.
int16_t RegisterDllProcedure(zelInstanceCore* instance, uint16_t flags, const char* text, uint16_t count,
                             const uint32_t* types, const char* library, uintptr_t entry, const char* alias) {
    if (!instance || !text || !types) return 5;
    // Must come before the name lookup, since the cleanup can delete a procedure symbol that uses
    // a retired class.
    CleanPendingUnregistrations(instance);
    ProcRecordSpec shape;
    if (int16_t status = MapDllFlags(flags, &shape.flags, &shape.convention, &shape.binding)) return status;
    int permanent = IsPermanentRegistration(instance, 0);
    char name[256];
    if (int16_t status = SplitProcedureName(instance, permanent, text, name, sizeof name, &shape.names)) return status;
    zelSymbolTable* table = instance->Dictionary(permanent ? kPermanentSymbols : kTemporarySymbols);
    zelSymbol* existing = table ? table->Find(name) : nullptr;
    // A name already held by a procedure is fine and gains another record; one held by some other
    // kind of symbol is refused.
    if (!table || (existing && existing->kind != kSymbolProcedure)) {
        engine::FreeRecord(shape.names);
        return table ? kErrIllegalRedefinition : kErrOutOfMemory;
    }
    shape.permanent = permanent;
    shape.count = count;
    shape.resultType = types[0];
    shape.types = types + 1;
    shape.library = library ? library : "";
    // By-name procedures use the alias, or else the procedure's own name. For a direct binding,
    // entry is the code address. Otherwise a value above 0xFFFF is a pointer to the entry name,
    // and a smaller one is an ordinal that an alias overrides: entry 12 alone means ordinal 12,
    // but entry 12 with alias "Foo" means the name "Foo".
    if (shape.binding == kBindDllByName) shape.entry = alias && *alias ? alias : name;
    else if (shape.binding == kBindDirect) shape.address = entry;
    else if (entry > 0xFFFF) shape.entry = reinterpret_cast<const char*>(entry);
    else if (alias && *alias) shape.entry = alias;
    else shape.ordinal = static_cast<uint16_t>(entry);
    int16_t status = 0;
    ZelProcRecord* record = CreateProcedureRecord(instance, shape, &status);
    // No record took over the name list, so it has to be freed here.
    if (!record) { engine::FreeRecord(shape.names); return status; }
    auto* symbol = static_cast<zelBuiltinSymbol*>(existing);
    if (!symbol) {
        symbol = new (instance, permanent) zelBuiltinSymbol(instance, permanent, name);
        // The record is not yet attached to the symbol, so each is released separately on failure;
        // freeing the record frees its parameter names too.
        if (!symbol || !symbol->name || table->Insert(instance, symbol) != 0) {
            delete symbol;
            FreeProcRecordList(record);
            return kErrOutOfMemory;
        }
    }
    symbol->Push(record);
    return 0;
}

// The value of a constant as a variant of its own: a String's text is copied.
int16_t ConstantValue(uint32_t type, const void* value, ZEL_VARIANT* out) {
    memset(out, 0, sizeof *out);
    if (type == kDtString) {
        // A null descriptor or a zero length is not an error: the result is a String variant whose
        // text address stays 0.
        auto* d = static_cast<const ZEL_STRING_DESCR*>(value);
        out->type = kVtString;
        if (d && d->length) {
            ZEL_BSTR copy = ZelAllocStringLen(static_cast<const char*>(engine::PointerAt(d->text)), d->length);
            if (!copy) return kErrOutOfMemory;
            out->value.bstr = engine::AddressOf(copy);
        }
        return 0;
    }
    // Objects, variants and types without a variant counterpart cannot be constants.
    uint16_t vt = DataTypeToVariantType(type);
    if (vt == kNoVariantType || vt == kVtObject || vt == kVtVariant) return -1;
    // Bytes to copy, indexed by variant type: type 3 copies 4 bytes. A 0 entry copies nothing, and
    // neither does a null value, so the variant keeps the zeros from the memset.
    static const uint8_t kSizes[kVariantTypes] = {0, 0, 2, 4, 4, 8, 8, 8, 0, 0, 0, 0, 0};
    out->type = vt;
    if (kSizes[vt] && value) memcpy(&out->value, value, kSizes[vt]);
    return 0;
}

zelSymbolTable* ScopeDictionary(zelInstanceCore* instance, int permanent) {
    return instance->Dictionary(permanent ? kPermanentSymbols : kTemporarySymbols);
}

}  // namespace

// Flag bits of a DLL registration to record flags, and the convention selector.
int16_t MapDllFlags(uint16_t flags, uint16_t* recordFlags, uint32_t* convention, uint32_t* binding) {
    *recordFlags = static_cast<uint16_t>(((flags & 8) ? 0x4000 : 0) | ((flags & 16) ? 8 : 0) | ((flags & 32) ? 16 : 0) |
                                         ((flags & 64) ? 128 : 0) | ((flags & 128) ? 0x100 : 0));
    *binding = (flags & 0x200) ? kBindDirect : kBindDll;
    // With the option bits and 0x200 removed, what remains must match one selector exactly. Flags
    // 0x0B split into 8, which sets record flag 0x4000, and selector 3, which gives convention 4;
    // a remainder of 2 is refused.
    switch (flags & ~(8 | 16 | 32 | 64 | 128 | 0x200)) {
    case 0: *convention = 1; return 0;
    case 1: *convention = 0; return 0;
    case 3: *convention = 4; return 0;
    case 7: *convention = 5; return 0;
    // This selector replaces the binding chosen above, even when 0x200 is set.
    case 256: *convention = kConventionDllByName; *binding = kBindDllByName; return 0;
    default: return kErrBadFlags;
    }
}

// The procedure's name and, after the first line feed, its parameter names as a list.
int16_t SplitProcedureName(zelInstanceCore* instance, int permanent, const char* text, char* name, size_t size,
                           char** names) {
    *names = nullptr;
    // "Foo\nA\nB" gives the name "Foo" and a list holding A, 0, B, 0, 0: each name ends in a zero
    // and a further zero closes the list.
    const char* feed = strchr(text, '\n');
    size_t length = feed ? size_t(feed - text) : strlen(text);
    // A name that does not fit is cut to size - 1 characters without an error; the list is still
    // taken from after the line feed.
    if (length >= size) length = size - 1;
    memcpy(name, text, length);
    name[length] = 0;
    if (!feed) return 0;
    size_t rest = strlen(feed + 1);
    // The two extra bytes hold the last name's terminator and the one that closes the list. Text
    // ending in the line feed gives a list of just these two zeros.
    auto* list = static_cast<char*>(AllocSymbolMemory(rest + 2, instance, permanent));
    if (!list) return kErrOutOfMemory;
    for (size_t i = 0; i < rest; ++i) list[i] = feed[1 + i] == '\n' ? 0 : feed[1 + i];
    list[rest] = list[rest + 1] = 0;
    *names = list;
    return 0;
}

// Puts the indexes back to the 0xFFFF that CreateProcedureRecord starts with, so that none from a
// finished compile is reused. Records with the built-in convention keep theirs.
void zelBuiltinSymbol::ForgetCompileData() {
    compileIndex = -1;
    for (ZelProcRecord* r = records; r; r = r->next) {
        if (r->convention == kConventionBuiltin) continue;
        r->compileIndex = 0xFFFF;
        r->functionIndex = 0xFFFF;
    }
}

// One record that uses a retired class takes the whole symbol with it, including overloads that do
// not use the class. A result of 1 means that the symbol no longer exists.
int zelBuiltinSymbol::VisitReferences(zelInstanceCore* owner, SymbolVisitor visitor) {
    for (ZelProcRecord* r = records; r; r = r->next) {
        if (!RecordUsesRetiredClass(owner, r)) continue;
        // Called while the symbol still exists, because the visitor is handed its name.
        if (visitor) visitor(owner, 0, name, nullptr);
        if (zelSymbolTable* permanent = owner->ExistingDictionary(kPermanentSymbols)) permanent->Remove(this);
        // The loop's record and the members must not be touched after this, hence the immediate
        // return.
        delete this;
        return 1;
    }
    return 0;
}

// Takes away the records added by registration and keeps those with the built-in convention, so a
// built-in name that was overloaded goes back to its own records. The symbol itself goes only when
// no record is left.
void zelBuiltinSymbol::Unregister(zelInstanceCore*, zelSymbolTable* dictionary) {
    ZelProcRecord** link = &records;
    while (*link) {
        ZelProcRecord* r = *link;
        if (r->convention == kConventionBuiltin) { link = &r->next; continue; }
        *link = r->next;
        // Cut off from the rest first, as FreeProcRecordList would otherwise free every record
        // after it.
        r->next = nullptr;
        FreeProcRecordList(r);
    }
    if (records) return;
    if (dictionary) dictionary->Remove(this);
    delete this;
}

// Temporary records are freed outright; the others stay and only lose their compile indexes. The
// link pointer lets the head and later records be unlinked alike.
void zelMethodSymbol::ForgetCompileData() {
    ZelProcRecord** link = &records;
    while (*link) {
        ZelProcRecord* r = *link;
        if (r->flags & kProcTemporary) {
            *link = r->next;
            r->next = nullptr;
            FreeProcRecordList(r);
            continue;
        }
        r->compileIndex = 0xFFFF;
        // For the other bindings functionIndex is left alone, since it numbers direct addresses.
        if (r->binding == kBindDirect || r->binding == kBindDirect3) r->functionIndex = 0xFFFF;
        link = &r->next;
    }
}

bool zelMethodSymbol::UsesRetiredClass(zelInstanceCore* owner) const {
    for (const ZelProcRecord* r = records; r; r = r->next)
        if (RecordUsesRetiredClass(owner, r)) return true;
    return false;
}

void CleanPendingUnregistrations(zelInstanceCore* instance) {
    // The status is dropped on purpose of the early return: while compiling, ZelUnregisterClean
    // does nothing and leaves the pending bit set, so a later call can finish the work.
    if (instance && (instance->state & kStateUnregisterPending)) ZelUnregisterClean(reinterpret_cast<ZEL_INSTANCE>(instance), nullptr);
}

int16_t NotifyHostCallbacks(uint32_t kind, zelContext* context) {
    if (kind >= kCallbackKinds) return kErrBadCallbackKind;
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    // Callbacks run in the order they were registered, and the first nonzero answer stops the rest
    // and is returned. Without a context or an instance the list counts as empty and the result is
    // 0.
    for (auto* node = instance ? instance->callbacks[kind] : nullptr; node; node = node->next) {
        int16_t answer = reinterpret_cast<ZEL_HOST_CALLBACK>(node->function)(nullptr, static_cast<int32_t>(kind), context);
        if (answer != 0) return answer;
    }
    return 0;
}

extern "C" {

int16_t ZelRegisterDLLProcEx2(ZEL_INSTANCE instance, uint16_t flags, const char* name, uint16_t count,
                              const uint32_t* types, const char* library, uintptr_t entry, const char* alias) {
    return RegisterDllProcedure(CoreOf(instance), flags, name, count, types, library, entry, alias);
}

int16_t ZelRegisterDLLProcEx(ZEL_INSTANCE instance, uint16_t flags, const char* name, uint16_t count,
                             const uint32_t* types, const char* library, uintptr_t entry) {
    // Without an alias, entry alone chooses between name and ordinal, and a by-name procedure is
    // looked up under its registered name.
    return RegisterDllProcedure(CoreOf(instance), flags, name, count, types, library, entry, nullptr);
}

int16_t ZelRegisterDLLProc(ZEL_INSTANCE instance, const char* name, uint16_t count, const uint32_t* types,
                           const char* library, uintptr_t entry) {
    // Flags of 0 select convention 1 and the kBindDll binding.
    return RegisterDllProcedure(CoreOf(instance), 0, name, count, types, library, entry, nullptr);
}

int16_t ZelRegisterConst(ZEL_INSTANCE handle, const char* name, ZEL_DT type, uint16_t scope, const void* value) {
    zelInstanceCore* instance = CoreOf(handle);
    if (!instance || !name || !*name) return 5;
    CleanPendingUnregistrations(instance);
    // The scope only has to be 1 or 2; the dictionary is chosen by IsPermanentRegistration.
    if (scope != 1 && scope != 2) return kErrBadScope;
    if (TypeIndexOf(type) != 0) return kErrNotSimple;
    int permanent = IsPermanentRegistration(instance, 0);
    zelSymbolTable* table = ScopeDictionary(instance, permanent);
    if (!table) return kErrOutOfMemory;
    // A symbol marked deleted can still be found under its name and does not block the new one.
    if (zelSymbol* s = table->Find(name); s && s->kind != kSymbolDeleted) return kErrVariableRedefinition;
    ZEL_VARIANT v;
    if (int16_t status = ConstantValue(type, value, &v)) return status;
    auto* constant = new (instance, permanent) zelConstantSymbol(instance, permanent, name, v);
    // The constant was never constructed, so the copied String text still belongs to this
    // function.
    if (!constant) {
        if (v.type == kVtString) ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(v.value.bstr)));
        return kErrOutOfMemory;
    }
    constant->type = type;
    constant->flags |= 0x80;   // registered by the host
    if (!constant->name || table->Insert(instance, constant) != 0) {
        delete constant;
        return kErrOutOfMemory;
    }
    return 0;
}

int16_t ZelRegisterVar(ZEL_INSTANCE handle, const char* name, ZEL_DT type, uint16_t scope) {
    zelInstanceCore* instance = CoreOf(handle);
    if (!instance || !name || !*name) return 5;
    CleanPendingUnregistrations(instance);
    if (scope != 1 && scope != 2) return kErrBadScope;
    int permanent = IsPermanentRegistration(instance, 0);
    // A permanent variable could outlive a temporary class; a temporary variable may use one.
    if (permanent && IsTemporaryClass(instance, type)) return kErrTemporaryClass;
    zelSymbolTable* table = ScopeDictionary(instance, permanent);
    if (!table) return kErrOutOfMemory;
    if (zelSymbol* s = table->Find(name); s && s->kind != kSymbolDeleted) return kErrVariableRedefinition;
    auto* variable = new (instance, permanent) zelVariableSymbol(instance, permanent, name, type);
    if (!variable || !variable->name || table->Insert(instance, variable) != 0) {
        delete variable;
        return kErrOutOfMemory;
    }
    return 0;
}

// An empty or null name clears the default. Variable and class are always set or cleared as a
// pair, and a failed lookup returns before either changes, so the earlier default stays in force.
int16_t ZelSetDefaultVariable(ZEL_INSTANCE handle, const char* name) {
    zelInstanceCore* instance = CoreOf(handle);
    CleanPendingUnregistrations(instance);
    if (!name || !*name) {
        instance->defaultVariable = nullptr;
        instance->defaultClass = nullptr;
        return 0;
    }
    zelSymbol* s = LookupSymbol(name, instance, 0);
    if (!s || s->kind != kSymbolVariable) return kErrVariableNotFound;
    zelClassTypeSymbol* cls = ClassOfType(instance, s->type & 0xFFFF22FF);
    if (!cls) return kErrDefaultNotObject;
    instance->defaultVariable = s;
    instance->defaultClass = cls;
    return 0;
}

int16_t ZelUnregisterVarFunc(ZEL_INSTANCE handle, const char* name) {
    zelInstanceCore* instance = CoreOf(handle);
    if (instance->state & kStateCompiling) return kErrCompiling;
    zelSymbolTable* table = instance->ExistingDictionary(kPermanentSymbols);
    zelSymbol* s = table && name ? table->Find(name) : nullptr;
    if (!s || s->kind == kSymbolDeleted) return kErrVariableNotFound;
    // Dropped before the symbol is unregistered, so that the instance does not keep a default that
    // is gone.
    if (s == instance->defaultVariable) ZelSetDefaultVariable(handle, nullptr);
    // What happens depends on the symbol's kind: a procedure that still has built-in records stays
    // in the dictionary, and the call still returns 0.
    s->Unregister(instance, table);
    return 0;
}

int16_t ZelUnregisterType(ZEL_INSTANCE handle, const char* name) {
    zelInstanceCore* instance = CoreOf(handle);
    if (instance->state & kStateCompiling) return kErrCompiling;
    zelSymbolTable* table = instance->ExistingDictionary(kPermanentTypes);
    zelSymbol* s = table && name ? table->Find(name) : nullptr;
    if (!s || s->kind != kSymbolType) return kErrInvalidType;
    // Makes the next registration call, or an explicit ZelUnregisterClean, remove whatever still
    // uses the retired type.
    instance->state |= kStateUnregisterPending;
    s->Unregister(instance, table);
    return 0;
}

int16_t ZelUnregisterMethod(ZEL_INSTANCE handle, uint32_t classType, const char* name) {
    zelInstanceCore* instance = CoreOf(handle);
    if (instance->state & kStateCompiling) return kErrCompiling;
    zelClassTypeSymbol* cls = ClassOfType(instance, classType);
    if (!cls) return kErrNotAClass;
    // An empty or null name stands for the class's default member.
    zelSymbol* member = name && *name ? cls->members.Find(name) : cls->defaultMember;
    if (!member) {
        FormatInstanceError(instance, kErrNotMember, name ? name : "", cls->name);
        return kErrNotMember;
    }
    // Every pointer the class holds to the member has to go before the delete: the reserved slots
    // here, then the default member or the table entry.
    for (auto*& r : cls->reserved)
        if (r == member) r = nullptr;
    if (member == cls->defaultMember) cls->defaultMember = nullptr;
    else cls->members.Remove(member);
    delete member;
    return 0;
}

// Finishes what ZelUnregisterType began, in a fixed order: first whatever refers to retired types
// is removed, then their index entries, and last the retired types themselves. With nothing
// pending it returns 0 at once; the callback may be null.
int16_t ZelUnregisterClean(ZEL_INSTANCE handle, ZEL_UNREGISTER_CALLBACK callback) {
    zelInstanceCore* instance = CoreOf(handle);
    if (instance->state & kStateCompiling) return kErrCompiling;
    if (!(instance->state & kStateUnregisterPending)) return 0;
    auto visitor = reinterpret_cast<SymbolVisitor>(callback);
    zelSymbolTable* types = instance->ExistingDictionary(kPermanentTypes);
    // Types are visited again until a pass returns 0. Only then are the symbols visited, once, so
    // they are judged against the retired types as the last pass left them.
    while (types && instance->ExistingDictionary(kRetiredTypes) && types->VisitReferences(instance, visitor)) {}
    if (zelSymbolTable* symbols = instance->ExistingDictionary(kPermanentSymbols)) symbols->VisitReferences(instance, visitor);
    // Retired types leave the type index table before they are destroyed.
    if (zelSymbolTable* retired = instance->ExistingDictionary(kRetiredTypes)) {
        zelSymbol* cursor = nullptr;
        for (zelSymbol* s = retired->Next(&cursor, 1); s; s = retired->Next(&cursor, 0))
            ForgetType(instance, TypeIndexOf(s->type));
    }
    // Has to follow the loop above, which still reads the type of each retired symbol.
    instance->DropDictionary(kRetiredTypes);
    instance->state &= ~kStateUnregisterPending;
    return 0;
}

// Pairs are added one by one and are not taken back on failure: with kinds 2 and 9 the first is
// registered and the call then returns -2488. A function registered twice is called twice.
int16_t ZelRegisterCallbacks(ZEL_INSTANCE handle, uint16_t count, const ZEL_CALLBACK_PAIR* pairs) {
    zelInstanceCore* instance = CoreOf(handle);
    CleanPendingUnregistrations(instance);
    for (uint16_t i = 0; i < count; ++i) {
        if (pairs[i].kind >= kCallbackKinds) return kErrBadCallbackKind;
        auto* node = static_cast<zelInstanceCore::CallbackNode*>(ZelAllocMem(instance->RecordHeap(), sizeof(zelInstanceCore::CallbackNode)));
        if (!node) return kErrOutOfMemory;
        node->function = reinterpret_cast<void*>(pairs[i].function);
        node->next = nullptr;
        // Appending at the tail gives NotifyHostCallbacks its registration order.
        auto** tail = &instance->callbacks[pairs[i].kind];
        while (*tail) tail = &(*tail)->next;
        *tail = node;
    }
    return 0;
}

}  // extern "C"
