/*
 * Keeps named symbols in an open-addressing hash table and also chains them in insertion order.
 * Insert probes from the name's hash for a free slot and has Rehash build a larger, prime-sized
 * slot array when none is within reach; Find follows the same path. The table deletes the symbols
 * left in it, while Remove only takes one out. Record types also get an index through AddType, and
 * the VisitReferences methods delete or retire symbols that still refer to a retired class.
 */
#include "SymbolTable.h"
#include "SymbolCase.h"
#include <windows.h>
#include <cstring>
#include <initializer_list>
#include <new>
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "ErrorText.h"
#include "TypeIndexTable.h"

namespace {

constexpr int16_t kOutOfMemory = 7;
constexpr size_t kHashedNameMax = 39;
constexpr uint16_t kInitialSlots = 13;
constexpr uint16_t kLargestGrowth = 16383;
constexpr uint32_t kLargestTarget = 16324;
constexpr int kRehashAttempts = 4;
constexpr uint16_t kClassGroup = 0x2008;

void RaiseOutOfMemory(zelInstanceCore* instance) {
    if (instance && instance->compileSink) RaiseBasicError(instance->compileSink, kOutOfMemory, 0);
}

}  // namespace

namespace {

// A byte's mapping through the kernel's own case tables (LCMapStringW of the user's
// locale), for every byte of the ANSI code page: the window library need not be loaded to
// compile or run a module.
void BuildCaseTable(unsigned char* table, DWORD mapping) {
    // Each byte starts as its own mapping and keeps it when a conversion below fails or does not
    // give exactly one byte.
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    for (int c = 1; c < 256; ++c) {
        char one = static_cast<char>(c);
        WCHAR wide = 0;
        if (MultiByteToWideChar(CP_ACP, 0, &one, 1, &wide, 1) != 1) continue;
        WCHAR mapped = wide;
        if (LCMapStringW(LOCALE_USER_DEFAULT, mapping, &wide, 1, &mapped, 1) != 1) continue;
        char back[4];
        if (WideCharToMultiByte(CP_ACP, 0, &mapped, 1, back, sizeof back, nullptr, nullptr) == 1)
            table[c] = static_cast<unsigned char>(back[0]);
    }
}

}  // namespace

const unsigned char* SymbolLowerTable() {
    static unsigned char table[256];
    static bool built = false;
    if (!built) {
        BuildCaseTable(table, LCMAP_LOWERCASE);
        built = true;
    }
    return table;
}

const unsigned char* SymbolUpperTable() {
    static unsigned char table[256];
    static bool built = false;
    if (!built) {
        BuildCaseTable(table, LCMAP_UPPERCASE);
        built = true;
    }
    return table;
}

namespace {

uint16_t GrownSize(uint16_t size) {
    if (size < 1024) return static_cast<uint16_t>(size * 2);
    if (size < 10240) return static_cast<uint16_t>(size * 3 / 2);
    return kLargestGrowth;
}

// The start index doubles as the step: hash 30 in 13 slots starts at 4 and goes on to 8, 12 and 3.
// As Rehash makes the slot count prime, the steps reach every slot before repeating. A start of 0
// would never move, so it steps by slots / limit.
struct ProbeSequence {
    uint16_t size, index, step;
    ProbeSequence(uint16_t slots, uint16_t hash, uint16_t limit) : size(slots), index(hash % slots) {
        step = index ? index : static_cast<uint16_t>(slots / limit);
    }
    uint16_t Advance() {
        index = static_cast<uint16_t>((uint32_t(index) + step) % size);
        return index;
    }
};

bool SameName(const zelSymbol* s, const char* name, uint16_t hash) {
    return s->hash == hash && s->name && lstrcmpiA(s->name, name) == 0;
}

}  // namespace

void* AllocSymbolMemory(size_t size, zelInstanceCore* instance, int permanent) {
    if (!instance) return nullptr;
    ZEL_HEAP heap = (!permanent && instance->compileHeap) ? instance->compileHeap : instance->RecordHeap();
    return ZelAllocMem(heap, static_cast<uint32_t>(size));
}

void FreeSymbolMemory(void* p) { engine::FreeRecord(p); }

// Multiplies by 2^k + 1 before mixing in each further character, with k running from 8 down to 1
// and then from 8 again. Caseless "ab" starts as (97 << 5) ^ 97 = 3137; times 257, cut to 16 bits,
// that is 19777, and ^ 98 gives 19747. A null or empty name hashes to 0.
uint16_t HashSymbolName(const char* name, int exact) {
    if (!name || !*name) return 0;
    const unsigned char* lower = SymbolLowerTable();
    size_t length = strlen(name);
    if (!exact && length > kHashedNameMax) length = kHashedNameMax;
    auto at = [&](size_t i) { unsigned char c = static_cast<unsigned char>(name[i]); return exact ? c : lower[c]; };
    uint16_t h = static_cast<uint16_t>((at(0) << 5) ^ at(0));
    int k = 8;
    for (size_t i = 1; i < length; ++i) {
        h = static_cast<uint16_t>((uint32_t(h) * ((1u << k) + 1)) ^ at(i));
        k = k == 1 ? 8 : k - 1;
    }
    return h;
}

// Tries odd numbers from the target upward: 26 starts at 27, which 3 divides, and ends at 29. The
// result is cut to 16 bits, so Rehash caps the target first.
uint16_t NextPrime(uint32_t target) {
    uint32_t n = target | 1;
    for (;; n += 2) {
        bool prime = true;
        for (uint32_t d = 3; d <= n / 2 - 1 && prime; d += 2) prime = n % d != 0;
        if (prime) return static_cast<uint16_t>(n);
    }
}

zelSymbol::zelSymbol(zelInstanceCore* owner, int permanent, const char* text, uint16_t symbolKind, uint32_t symbolType)
    : type(symbolType), kind(symbolKind), instance(owner) {
    if (!text) return;
    size_t length = strlen(text);
    name = static_cast<char*>(AllocSymbolMemory(length + 1, owner, permanent));
    if (name) memcpy(name, text, length + 1);
    else RaiseOutOfMemory(owner);
}

zelSymbol::~zelSymbol() { engine::FreeRecord(name); }

void zelSymbol::Unregister(zelInstanceCore*, zelSymbolTable* dictionary) {
    if (dictionary) dictionary->Remove(this);
    delete this;
}

zelSymbolTable::~zelSymbolTable() {
    zelSymbol* s = head_;
    head_ = tail_ = nullptr;
    while (s) {
        zelSymbol* next = s->next;
        delete s;
        s = next;
    }
    engine::FreeRecord(slots_);
}

zelSymbol* zelSymbolTable::Find(const char* name) const {
    if (!name) return nullptr;
    return Probe(name, HashSymbolName(name, exactNames_));
}

zelSymbol* zelSymbolTable::Probe(const char* name, uint16_t hash) const {
    if (!slots_ || !name) return nullptr;
    ProbeSequence seq(size_, hash, ProbeLimit());
    // One probe more than Insert makes, because PlaceAll may put a symbol at the last step, number
    // ProbeLimit().
    for (uint16_t visited = 0; visited <= ProbeLimit(); ++visited, seq.Advance()) {
        zelSymbol* s = slots_[seq.index];
        if (!s) {
            // A removal leaves a hole that another symbol's path may run through, so once
            // something was removed an empty slot no longer ends the search.
            if (!removed_) return nullptr;
            continue;
        }
        if (SameName(s, name, hash)) return s;
    }
    return nullptr;
}

// A live symbol of the same name is not refused and both stay in the table, so a caller that wants
// unique names must search first. A symbol without a name is skipped with result 0.
int16_t zelSymbolTable::Insert(zelInstanceCore* instance, zelSymbol* symbol) {
    if (!symbol || !symbol->name) return 0;
    symbol->hash = HashSymbolName(symbol->name, exactNames_);
    if (!slots_ && !Rehash(instance, kInitialSlots, 1)) {
        RaiseOutOfMemory(instance);
        return kOutOfMemory;
    }
    for (;;) {
        ProbeSequence seq(size_, symbol->hash, ProbeLimit());
        for (uint16_t visited = 0; visited < ProbeLimit(); ++visited, seq.Advance()) {
            zelSymbol*& slot = slots_[seq.index];
            // A deleted marker of the same name gives way: Remove empties this very slot, and the
            // new symbol takes it below.
            if (slot && slot->kind == kSymbolDeleted && SameName(slot, symbol->name, symbol->hash)) {
                zelSymbol* marker = slot;
                Remove(marker);
                delete marker;
            }
            if (slot) continue;
            slot = symbol;
            ++count_;
            symbol->next = nullptr;
            if (tail_) tail_->next = symbol; else head_ = symbol;
            tail_ = symbol;
            return 0;
        }
        // No free slot within the probe limit: grow and probe again from the start, for instance
        // from 13 slots to 26, made prime as 29.
        if (!Rehash(instance, GrownSize(size_), 1)) {
            RaiseOutOfMemory(instance);
            return kOutOfMemory;
        }
    }
}

// Works from the stored hashes, so no name is read again. It gives up as soon as one symbol finds
// no slot within the limit. `slots` must be zeroed on entry, because null means free.
bool zelSymbolTable::PlaceAll(zelSymbol** slots, uint16_t size) const {
    uint16_t limit = ProbeLimitFor(size);
    for (uint16_t i = 0; i < size_; ++i) {
        zelSymbol* s = slots_[i];
        if (!s) continue;
        ProbeSequence seq(size, s->hash, limit);
        uint16_t visited = 0;
        while (slots[seq.index] && visited < limit) { seq.Advance(); ++visited; }
        if (slots[seq.index]) return false;
        slots[seq.index] = s;
    }
    return true;
}

// With exactSize the target is n itself, else it leaves room for growth: 13 slots, 10 symbols and
// n = 5 give 26 - 10 + 5 = 21, and a tenth more makes 23. On a 0 result the old slots are still in
// place.
int zelSymbolTable::Rehash(zelInstanceCore* instance, uint16_t n, int exactSize) {
    uint32_t target = exactSize ? n : (2u * size_ - count_ + n);
    if (!exactSize) target += target / 10;
    if (target > kLargestTarget) target = kLargestTarget;
    uint16_t size = NextPrime(target);
    for (int attempt = 0; attempt < kRehashAttempts; ++attempt) {
        if (size <= size_) return 0;
        auto** slots = static_cast<zelSymbol**>(AllocSymbolMemory(size_t(size) * sizeof(zelSymbol*), instance, permanent_));
        if (!slots) return 0;
        if (PlaceAll(slots, size)) {
            engine::FreeRecord(slots_);
            slots_ = slots;
            size_ = size;
            // The new array has no holes, so an empty slot ends a search again.
            removed_ = 0;
            return 1;
        }
        engine::FreeRecord(slots);
        uint32_t grown = GrownSize(size);
        size = NextPrime(grown > kLargestTarget ? kLargestTarget : grown);
    }
    return 0;
}

// Looks for this very object, not its name, and changes nothing when the probe path does not lead
// to it. The symbol is not deleted; that is left to the caller.
void zelSymbolTable::Remove(zelSymbol* symbol) {
    if (!slots_ || !symbol) return;
    ProbeSequence seq(size_, symbol->hash, ProbeLimit());
    for (uint16_t visited = 0; visited <= ProbeLimit(); ++visited, seq.Advance()) {
        zelSymbol*& slot = slots_[seq.index];
        if (!slot && !removed_) return;
        if (slot != symbol) continue;
        slot = nullptr;
        removed_ = 1;
        --count_;
        zelSymbol* prev = nullptr;
        for (zelSymbol* s = head_; s && s != symbol; s = s->next) prev = s;
        if (prev) prev->next = symbol->next; else head_ = symbol->next;
        if (tail_ == symbol) tail_ = prev;
        symbol->next = nullptr;
        return;
    }
}

// The cursor already points past the returned symbol, so the caller may remove or delete that one
// while walking.
zelSymbol* zelSymbolTable::Next(zelSymbol** cursor, int first) const {
    if (first) *cursor = head_;
    zelSymbol* s = *cursor;
    if (s) *cursor = s->next;
    return s;
}

void zelSymbolTable::ForgetCompileData() {
    for (uint16_t i = 0; i < size_; ++i)
        if (slots_[i]) slots_[i]->ForgetCompileData();
}

void zelSymbolTable::ClearUsedMarks() {
    for (uint16_t i = 0; i < size_; ++i)
        if (slots_[i]) slots_[i]->ClearUsedMark();
}

void zelSymbolTable::ForEachHook() {
    for (uint16_t i = 0; i < size_; ++i)
        if (slots_[i]) slots_[i]->Hook();
}

int zelSymbolTable::VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) {
    int any = 0;
    // A visit may remove the symbol it visits, so walk a snapshot of the slots.
    for (uint16_t i = 0; i < size_; ++i)
        if (zelSymbol* s = slots_[i]) any |= s->VisitReferences(instance, visitor);
    return any;
}

// The low word of a type is its group, the high word its index: 0x00052008 is index 5 in group
// 0x2008.
bool IsRetiredClass(zelInstanceCore* instance, uint32_t type) {
    if ((type & 0xFFFF) != kClassGroup) return false;
    auto* record = static_cast<zelSymbol*>(LookupTypeByIndex(instance, static_cast<uint16_t>(type >> 16)));
    return record && record->state == kTypeRetired;
}

// Returns 1 after deleting itself, so the caller must not touch the symbol again.
int zelVariableSymbol::VisitReferences(zelInstanceCore* owner, SymbolVisitor visitor) {
    if (!IsRetiredClass(owner, type)) return 0;
    if (visitor) visitor(owner, 0, name, nullptr);
    // Cleared before the delete, or the instance would keep a pointer to freed memory.
    if (owner->defaultVariable == this) {
        owner->defaultVariable = nullptr;
        owner->defaultClass = nullptr;
    }
    if (zelSymbolTable* permanent = owner->ExistingDictionary(kPermanentSymbols)) permanent->Remove(this);
    delete this;
    return 1;
}

zelConstantSymbol::zelConstantSymbol(zelInstanceCore* owner, int permanent, const char* text, const ZEL_VARIANT& v)
    : zelVariableSymbol(owner, permanent, text, 0, kSymbolConstant), value(v) {}

// Frees only a string whose type has bit 0x4000 clear. The zeroed value has type 0, so a second
// call frees nothing.
void zelConstantSymbol::ClearValue() {
    constexpr uint16_t kVariantString = 8;
    if ((value.type & 0xFF) == kVariantString && !(value.type & 0x4000))
        ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(value.value.bstr)));
    memset(&value, 0, sizeof value);
}

zelRecordTypeSymbol::zelRecordTypeSymbol(zelInstanceCore* owner, int permanent, const char* text, uint32_t group)
    : zelSymbol(owner, permanent, text, kSymbolType, group), members(static_cast<uint8_t>(permanent)) {
    state = kTypeRegistered;
    typeIndex = AddType(owner, this, permanent);
    type = (uint32_t(typeIndex) << 16) | (group & 0xFFFF);
}

void zelRecordTypeSymbol::ForgetCompileData() {
    members.ForgetCompileData();
    compileIndex = -1;
}

int zelRecordTypeSymbol::VisitReferences(zelInstanceCore* owner, SymbolVisitor visitor) {
    zelSymbol* cursor = nullptr;
    for (zelSymbol* m = members.Next(&cursor, 1); m; m = members.Next(&cursor, 0)) {
        if (!IsRetiredClass(owner, m->type)) continue;
        if (visitor) visitor(owner, 1, name, m->name);
        // One retired member retires the whole record, so the remaining members are not looked at.
        RetireFromTypeDictionaries(owner);
        return 1;
    }
    return 0;
}

void zelRecordTypeSymbol::RetireFromTypeDictionaries(zelInstanceCore* owner) {
    for (InstanceDictionary which : {kCompileTypes, kTemporaryTypes, kPermanentTypes})
        if (zelSymbolTable* types = owner->ExistingDictionary(which)) types->Remove(this);
    Unregister(owner, nullptr);
}

// Moves the record to the retired dictionary instead of deleting it, so that its state can still
// be read through its type index, as IsRetiredClass does. The target is fetched first, so a
// failure there leaves the record in `dictionary`.
void zelRecordTypeSymbol::Unregister(zelInstanceCore* owner, zelSymbolTable* dictionary) {
    zelSymbolTable* retired = owner->Dictionary(kRetiredTypes);
    if (!retired) return RaiseOutOfMemory(owner);
    // A symbol has a single `next` link, so it must leave one table before it enters another.
    if (dictionary) dictionary->Remove(this);
    retired->Insert(owner, this);
    state = kTypeRetired;
}

zelDllSymbol::~zelDllSymbol() {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

// The module is loaded at the first use and then counted: two Acquires need two Releases before it
// is unloaded, and a later Acquire loads it again. A failed load leaves the count unchanged.
bool zelDllSymbol::Acquire() {
    if (!module) module = LoadLibraryA(name);
    if (!module) return false;
    ++users;
    return true;
}

void zelDllSymbol::Release() {
    if (users == 0 || --users > 0) return;
    FreeLibrary(static_cast<HMODULE>(module));
    module = nullptr;
}
