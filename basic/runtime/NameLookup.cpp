/*
 * Resolves names to symbols by walking the instance's dictionaries in a fixed order and, for
 * symbols and types, asking the host's resolvers when nothing is found. A name that stays unknown
 * is recorded as a deleted marker, so that later lookups stop there instead of asking again. The
 * class questions go from a type code through the type index table to a class symbol, then up its
 * chain of bases. Resetting the compile state drops the temporary and compile dictionaries, and
 * the markers in them go too.
 */
#include "NameLookup.h"
#include <cstring>
#include <initializer_list>
#include "Context.h"
#include "DataTypes.h"
#include "TypeIndexTable.h"

namespace {

constexpr size_t kResolverNameMax = 255;

// The first entry of the name, a deleted marker included.
zelSymbol* SearchEntries(zelInstanceCore* instance, const char* name, std::initializer_list<InstanceDictionary> order) {
    // The order decides which entry wins: a marker in an earlier dictionary ends the search and
    // hides an entry of the same name in a later one.
    for (InstanceDictionary which : order) {
        zelSymbolTable* table = instance->ExistingDictionary(which);
        if (zelSymbol* s = table ? table->Find(name) : nullptr) return s;
    }
    return nullptr;
}

zelSymbol* WithoutMarker(zelSymbol* s) { return s && s->kind == kSymbolDeleted ? nullptr : s; }

zelSymbol* SearchDictionaries(zelInstanceCore* instance, const char* name, std::initializer_list<InstanceDictionary> order) {
    return WithoutMarker(SearchEntries(instance, name, order));
}

bool HasResolvers(zelInstanceCore* instance) { return instance->callbacks[0] != nullptr; }

// The table owns the marker only after Insert returns 0; on any other status it is deleted here,
// and the name is simply asked about again next time.
void RememberUnknown(zelInstanceCore* instance, const char* name, InstanceDictionary where, int permanent) {
    zelSymbolTable* table = instance->Dictionary(where);
    if (!table) return;
    auto* marker = new (instance, permanent) zelDeletedMarker(instance, permanent, name);
    if (marker && table->Insert(instance, marker) != 0) delete marker;
}

using Search = zelSymbol* (*)(zelInstanceCore*, const char*);

// The search comes first, and a marker counts as found, so the resolvers are not asked twice about
// an unknown name. Answer 1 means a resolver registered something, hence the second search. Answer
// 0 leaves a marker; answer 2 leaves none, so the next lookup asks again.
zelSymbol* LookupWithResolvers(const char* name, zelInstanceCore* instance, uint8_t noResolve, int32_t what,
                               Search search, InstanceDictionary markerHome, int markerPermanent) {
    if (!name || !instance) return nullptr;
    if (zelSymbol* s = search(instance, name)) return WithoutMarker(s);   // a marker: known to be unknown
    if ((noResolve & 1) || !HasResolvers(instance)) return nullptr;
    char copy[kResolverNameMax + 1];
    // Resolvers take a writable name, so they get a copy. It is cut at 255 characters, and strncpy
    // adds no NUL when it cuts, which the next line makes up for. The searches and the marker use
    // the full name.
    strncpy(copy, name, kResolverNameMax);
    copy[kResolverNameMax] = 0;
    int16_t answer = AskNameResolvers(copy, instance, what);
    if (answer == 1) return WithoutMarker(search(instance, name));
    if (answer != 2) RememberUnknown(instance, name, markerHome, markerPermanent);
    return nullptr;
}

zelSymbol* SearchSymbols(zelInstanceCore* i, const char* n) { return SearchEntries(i, n, {kCompileSymbols, kTemporarySymbols, kPermanentSymbols}); }
zelSymbol* SearchTypes(zelInstanceCore* i, const char* n) { return SearchEntries(i, n, {kCompileTypes, kTemporaryTypes, kPermanentTypes}); }

}  // namespace

zelSymbol* LookupSymbol(const char* name, zelInstanceCore* instance, uint8_t noResolve) {
    return LookupWithResolvers(name, instance, noResolve, 2, SearchSymbols, kTemporarySymbols, 0);
}

zelSymbol* LookupType(const char* name, zelInstanceCore* instance, uint8_t noResolve) {
    // The null test is needed here because HostFlags is read before LookupWithResolvers checks the
    // instance. A marker among the permanent types outlives ResetCompileState, one among the
    // temporary types does not.
    bool temporary = instance && (instance->HostFlags() & 2);
    return LookupWithResolvers(name, instance, noResolve, 1, SearchTypes, temporary ? kTemporaryTypes : kPermanentTypes,
                               temporary ? 0 : 1);
}

// These three look in one dictionary only, never ask the resolvers and need a non-null instance.
zelSymbol* LookupGlobalSymbol(const char* name, zelInstanceCore* instance) { return SearchDictionaries(instance, name, {kTemporarySymbols}); }
zelSymbol* LookupBuiltin(const char* name, zelInstanceCore* instance) { return SearchDictionaries(instance, name, {kPermanentSymbols}); }
zelSymbol* LookupPermanentType(const char* name, zelInstanceCore* instance) { return SearchDictionaries(instance, name, {kPermanentTypes}); }

int16_t AskNameResolvers(char* name, zelInstanceCore* instance, int32_t what) {
    zelContext* context = instance->GetContext();
    int16_t answer = 0;
    // A 1 ends the walk at once, while a 2 is only noted, so a later resolver can still supply the
    // name: answers 2, 0, 1 give 1, and 2, 0 give 2.
    for (auto* node = instance->callbacks[0]; node; node = node->next) {
        auto resolver = reinterpret_cast<ZEL_HOST_CALLBACK>(node->function);
        int16_t r = resolver(name, what, context);
        if (context) context->RaisePendingError();
        if (r == 1) return 1;
        if (r == 2) answer = 2;
    }
    return answer;
}

uint32_t GetSymbolType(const zelSymbol* symbol) { return symbol ? symbol->type : kDtNone; }

uint32_t GetTypeCodeByName(zelInstanceCore* instance, const char* name, bool allowNotCreatable) {
    zelSymbol* s = LookupType(name, instance, 0);
    // Only type symbols whose low word is 0x2000 to 0x2008 count; anything else gives 0, the same
    // as an unknown name.
    if (!s || s->kind != kSymbolType || (s->type & 0xFFFF) < 0x2000 || (s->type & 0xFFFF) > 0x2008) return 0;
    if ((s->type & 0xFFFF) == kDtClass && !allowNotCreatable && (static_cast<zelClassTypeSymbol*>(s)->classFlags & 8))
        return 0;
    return s->type;
}

zelClassTypeSymbol* ClassOfIndex(zelInstanceCore* instance, uint16_t index) {
    auto* s = static_cast<zelSymbol*>(LookupTypeByIndex(instance, index));
    // Both tests must pass before the cast, since the index may belong to a type that is not a
    // class.
    if (!s || s->kind != kSymbolType || (s->type & 0xFFFF) != kDtClass) return nullptr;
    return static_cast<zelClassTypeSymbol*>(s);
}

zelClassTypeSymbol* ClassOfType(zelInstanceCore* instance, uint32_t type) {
    return (type & 0xFFFF) == kDtClass ? ClassOfIndex(instance, TypeIndexOf(type)) : nullptr;
}

int IsDerivedClass(zelInstanceCore* instance, uint32_t a, uint32_t b, uint32_t* depth) {
    if (depth) *depth = 0;
    // Type 0 counts as derived from everything, and equal codes match even when they are not
    // classes.
    if (a == 0 || a == b) return 1;
    uint32_t steps = 0;
    for (zelClassTypeSymbol* c = ClassOfType(instance, a); c; c = c->base, ++steps) {
        if (c->type == b) {
            // With C based on B and B on A, asking for C and A gives depth 2. On failure the depth
            // stays 0, so only the return value tells a miss from an exact match.
            if (depth) *depth = steps;
            return 1;
        }
    }
    return 0;
}

uint32_t CommonBaseClass(zelInstanceCore* instance, uint32_t a, uint32_t b) {
    if (IsDerivedClass(instance, a, b, nullptr)) return b;
    if (IsDerivedClass(instance, b, a, nullptr)) return a;
    // Bases are tried from a upwards, so the nearest shared one is returned: two classes both
    // based on B give B. No shared base gives 0.
    for (zelClassTypeSymbol* c = ClassOfType(instance, a); c; c = c->base)
        if (IsDerivedClass(instance, b, c->type, nullptr)) return c->type;
    return 0;
}

int CommonBaseHasFlag8000(zelInstanceCore* instance, uint32_t a, uint32_t b) {
    // The flag may sit on the common base or on any of its own bases. Without a common base the
    // type is 0, ClassOfType gives null and the answer is 0.
    for (zelClassTypeSymbol* c = ClassOfType(instance, CommonBaseClass(instance, a, b)); c; c = c->base)
        if (c->classFlags & 0x8000) return 1;
    return 0;
}

int ClassHasFlag(zelInstanceCore* instance, uint32_t type, uint16_t flag) {
    zelClassTypeSymbol* c = ClassOfType(instance, type);
    return c && (c->classFlags & flag) ? 1 : 0;
}

uint8_t ClassNameHashByte(zelInstanceCore* instance, uint8_t seed, uint32_t classType) {
    zelClassTypeSymbol* c = ClassOfType(instance, classType);
    uint16_t h = c ? HashSymbolName(c->name, 0) : 0;
    // Folds the 16-bit hash into a byte: hash 0x1234 with seed 0x01 gives 0x12 ^ 0x01 ^ 0x34 =
    // 0x27. A type that is no class hashes as 0 and returns the seed.
    return static_cast<uint8_t>((h >> 8) ^ seed ^ h);
}

void ResetCompileState(zelInstanceCore* instance) {
    // The permanent dictionaries survive and lose only their marks and compile data; the five
    // below are dropped whole.
    for (InstanceDictionary which : {kPermanentSymbols, kPermanentTypes}) {
        if (zelSymbolTable* t = instance->ExistingDictionary(which)) {
            t->ClearUsedMarks();
            t->ForgetCompileData();
        }
    }
    instance->DropDictionary(kTemporarySymbols);
    instance->DropDictionary(kTemporaryTypes);
    instance->DropDictionary(kCompileSymbols);
    instance->DropDictionary(kCompileTypes);
    instance->DropDictionary(kLabelSymbols);
    ReleaseTemporaryTypes(instance->typeIndexTable);
}

void RunHooksAtTermination(zelInstanceCore* instance) {
    for (InstanceDictionary which : {kCompileTypes, kCompileSymbols, kTemporaryTypes, kTemporarySymbols,
                                     kPermanentTypes, kPermanentSymbols, kDllSymbols})
        if (zelSymbolTable* t = instance->ExistingDictionary(which)) t->ForEachHook();
}
