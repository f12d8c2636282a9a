/*
 * Keeps the named global variables of an instance in one store that its modules and the host
 * share, made on first need. A loading module goes through MatchModuleGlobals, which compares its
 * declarations with the store and only then attaches to existing entries or makes missing ones
 * through Create. Modules keep raw pointers to the storage, so ZelFreeGlobal and ZelFreeAllGlobals
 * refuse while a loaded module still declares the name. Lookups use upper-case names. FreeStore
 * ends it all, releasing the values before the libraries whose procedures may be needed to release
 * them.
 */
#include "GlobalStore.h"
#include "SymbolCase.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "AdtHandlers.h"
#include "ClassRegistry.h"
#include "BasicStrings.h"
#include "DataTypes.h"
#include "Variant.h"
#include "ErrorText.h"
#include "Machine.h"
#include "EngineAddress.h"

namespace {

constexpr int16_t kErrGlobalMismatch = 904;
constexpr int16_t kErrRecordTypeMismatch = 905;
constexpr int16_t kErrBadVarInfoSize = -1046;
constexpr uint16_t kVarInfoSize = 146;
constexpr uint16_t kScopeInstanceGlobal = 8;
constexpr int16_t kErrVariableNotFound = -1045;
constexpr int16_t kErrBadArgumentType = -1043;

// Through the kernel's case tables: a program that only computes and prints must not
// start the window library for its globals' names.
std::string Upper(const char* name) {
    // A null name becomes the empty string; ZelFreeGlobal relies on this, as it passes the host's
    // name on unchecked.
    std::string s(name ? name : "");
    const unsigned char* upper = SymbolUpperTable();
    // The cast to unsigned char keeps the table index within 0 to 255; a plain signed char of 0x80
    // or more would index before the table.
    for (char& c : s) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    return s;
}

// Each global's storage is its own block of the instance heap, so its address never
// moves while modules hold it.
uint32_t StorageSize(uint32_t type, uint32_t declared) {
    // The array bits are tested before the kind, or an Integer array would get the 2 bytes of a
    // single Integer instead of 8.
    if (type & (kDtArray | kDtDynamicArray)) return 8;
    switch (type & kDtKindMask) {
    case kDtInteger: return 2;
    case kDtLong: case kDtSingle: return 4;
    case kDtDouble: case kDtCurrency: case kDtDate: case kDtString: return 8;
    case kDtVariant: return 16;
    // Kinds without a size of their own, such as records, use the declared one. If that is 0,
    // Create refuses the global.
    default: return IsObjectGroup(type) ? 8 : declared;
    }
}

}  // namespace

// Deleting the store does not release the blocks or libraries it refers to, so FreeStore has to do
// that first.
struct GlobalStore {
    struct Entry {
        std::string name;
        uint32_t type;
        // The typeCrc of the module that made the global, or 0 when the host made it.
        uint32_t signature;
        bool fromHost;          // the host made it: modules match it by type, not signature
        uint32_t size;
        // Owned by the entry. Modules hold copies of this pointer in globalData, so the block must
        // not be reallocated while they are loaded.
        uint8_t* data;
        // The type table its records and fixed arrays are walked with: the creating
        // module's, kept here because the global outlives that module.
        std::shared_ptr<const image::ModuleImage> types;
    };
    // A pointer to an entry is good only until the next entry is added or erased, as the vector
    // may move its elements; the data blocks stay where they are.
    std::vector<Entry> entries;
    // Record types that globals use, by upper-case name: their layout checksum.
    std::map<std::string, uint32_t> recordLayouts;
    // Libraries of abstract data types that globals hold values of, loaded by the store
    // itself: their procedures must outlive the module that declared the global.
    std::vector<void*> adtLibraries;
    // Compares exactly, so the caller must pass a name that has already been through Upper.
    Entry* Find(const std::string& upper) {
        for (Entry& e : entries) if (e.name == upper) return &e;
        return nullptr;
    }
};

namespace {

// With `make` false an instance without globals stays without a store and the answer is null. With
// `make` true null means that memory ran out.
GlobalStore* StoreOf(zelInstance* instance, bool make) {
    if (!instance->globalStore && make) instance->globalStore = new (std::nothrow) GlobalStore;
    return instance->globalStore;
}

// The high word of a record, array or object type indexes the declaring module's own
// tables, so two modules compare the low word and the checksum of the declared type.
bool Matches(const GlobalStore::Entry& e, const image::GlobalVariable& g) {
    // A global the host made has no checksum to compare, so the low word of the type decides
    // alone.
    if (e.fromHost) return (e.type & 0xFFFF) == (g.type & 0xFFFF);
    return e.signature == g.typeCrc && (e.type & 0xFFFF) == (g.type & 0xFFFF);
}

// A record type record: {byte 0, .., u32 layout checksum at +8, u16 member count at +14,
// members of 8 bytes from +20, then the record's name}.
bool RecordNameAndLayout(const image::ModuleImage& m, uint16_t index, std::string* name, uint32_t* layout) {
    if (index >= m.typeRecords.size()) return false;
    const std::vector<uint8_t>& r = m.typeRecords[index];
    // The 20 bytes of the fixed part make the reads at +8 and +14 valid.
    if (r.size() < 20 || r[0] != 0) return false;
    // The name follows the members: with 3 of them it starts at 20 + 24 = 44.
    size_t at = 20 + 8u * Get<uint16_t>(r.data() + 14);
    if (at >= r.size()) return false;
    const char* text = reinterpret_cast<const char*>(r.data() + at);
    size_t length = strnlen(text, r.size() - at);
    // The name must end with a zero byte inside the record. A 50-byte record with its name at 44
    // and no zero byte gives length 6, and 44 + 6 reaches the end, so it is refused.
    if (at + length >= r.size()) return false;
    *name = std::string(text, length);
    *layout = Get<uint32_t>(r.data() + 8);
    return true;
}

// Calls `visit` for the record type of `type` (element type of an array) and every record
// type nested in it, at most 16 deep.
template <typename Visit>
int16_t ForEachRecordType(const image::ModuleImage& m, uint32_t type, Visit visit, int depth = 0) {
    uint32_t element = type & ~uint32_t(kDtArray | kDtDynamicArray);
    // A fixed array's element type is read at +4 of its own type record, which begins with byte 1.
    // A dynamic array's element type is what remains once the array bits are stripped.
    if ((type & kDtArray) && !(type & kDtDynamicArray)) {
        uint16_t index = TypeIndexOf(type);
        if (index < m.typeRecords.size() && m.typeRecords[index].size() >= 8 && m.typeRecords[index][0] == 1)
            element = Get<uint32_t>(m.typeRecords[index].data() + 4);
    }
    // Anything but a record ends this branch with success. The depth limit also ends the walk
    // through records that contain each other.
    if ((element & kDtKindMask) != kDtRecord || depth > 16) return 0;
    std::string name;
    uint32_t layout = 0;
    if (!RecordNameAndLayout(m, TypeIndexOf(element), &name, &layout)) return image::kErrBadFormat;
    // A nonzero answer from the visitor stops the whole walk and becomes its result.
    if (int16_t status = visit(name, layout)) return status;
    const std::vector<uint8_t>& r = m.typeRecords[TypeIndexOf(element)];
    // RecordNameAndLayout has already found the name to start behind the last member and inside
    // the record, so these reads need no further check.
    for (uint16_t i = 0, n = Get<uint16_t>(r.data() + 14); i < n; ++i)
        if (int16_t status = ForEachRecordType(m, Get<uint32_t>(r.data() + 20 + 8u * i), visit, depth + 1)) return status;
    return 0;
}

// 905 when a record type the global uses has another layout than the shared one.
int16_t CheckRecordTypes(zelInstance* instance, GlobalStore* store, const image::ModuleImage& m, uint32_t type) {
    return ForEachRecordType(m, type, [&](const std::string& name, uint32_t layout) -> int16_t {
        auto known = store->recordLayouts.find(Upper(name.c_str()));
        // A record type the store has not met yet passes; NoteRecordTypes adds it once a global
        // using it is created.
        if (known == store->recordLayouts.end() || known->second == layout) return 0;
        FormatInstanceError(instance, kErrRecordTypeMismatch, name.c_str());
        return kErrRecordTypeMismatch;
    });
}

void NoteRecordTypes(GlobalStore* store, const image::ModuleImage& m, uint32_t type) {
    ForEachRecordType(m, type, [&](const std::string& name, uint32_t layout) -> int16_t {
        // emplace leaves a layout already noted under this name as it is, so the first one stays
        // the reference.
        store->recordLayouts.emplace(Upper(name.c_str()), layout);
        return 0;
    });
}

// Whether a value of `type` (an element of an array, members of a record) is one an
// abstract data type's procedures make and release.
bool HoldsAdtValues(const image::ModuleImage& m, uint32_t type, int depth = 0) {
    uint32_t element = type & ~uint32_t(kDtArray | kDtDynamicArray);
    if ((type & kDtArray) && !(type & kDtDynamicArray)) {
        uint16_t index = TypeIndexOf(type);
        if (index < m.typeRecords.size() && m.typeRecords[index].size() >= 8 && m.typeRecords[index][0] == 1)
            element = Get<uint32_t>(m.typeRecords[index].data() + 4);
    }
    // One such value anywhere inside is enough, so the search ends at the first.
    if ((element & kDtKindMask) == kDtAdt) return true;
    if ((element & kDtKindMask) != kDtRecord || depth > 16) return false;
    uint16_t index = TypeIndexOf(element);
    if (index >= m.typeRecords.size() || m.typeRecords[index].size() < 20 || m.typeRecords[index][0] != 0) return false;
    const std::vector<uint8_t>& r = m.typeRecords[index];
    uint16_t members = Get<uint16_t>(r.data() + 14);
    // The member count is not trusted here, so each member's type is checked against the record's
    // end. A 36-byte record claiming 5 members has only two looked at: they end at 24 and 32,
    // while the third would end at 40.
    for (uint16_t i = 0; i < members && 20u + 8u * i + 4 <= r.size(); ++i)
        if (HoldsAdtValues(m, Get<uint32_t>(r.data() + 20 + 8u * i), depth + 1)) return true;
    return false;
}

// The store takes a reference of its own to every library that serves an abstract data
// type of the module (48 when one cannot be loaded), so values of globals can still be
// released once the module is gone.
int16_t KeepAdtLibraries(zelInstance* instance, GlobalStore* store, const LoadedModule* module) {
    const image::ModuleImage& m = module->image;
    std::vector<uint16_t> libraries;
    for (size_t i = 0; i < m.typeRecords.size(); ++i) {
        const std::vector<uint8_t>& r = m.typeRecords[i];
        // Only records beginning with byte 2 matter here, and 18 bytes make the word at +16
        // readable.
        if (r.size() < 18 || r[0] != 2) continue;
        // The word at +16 indexes the module's DLL procedures, and that procedure's entry gives
        // the library.
        uint16_t lifetime = Get<uint16_t>(r.data() + 16);
        if (lifetime >= m.dllProcedures.size()) return image::kErrBadFormat;
        uint16_t library = m.dllProcedures[lifetime].library;
        if (library >= m.dllLibraries.size()) return image::kErrBadFormat;
        // Several types may share a library; it is loaded once per call.
        if (std::find(libraries.begin(), libraries.end(), library) == libraries.end()) libraries.push_back(library);
    }
    for (uint16_t library : libraries) {
        const char* name = m.dllLibraries[library].c_str();
        // An instance without a load callback gets a null handle and so the same error as a
        // library that failed to load.
        void* handle = instance->dllLoad ? instance->dllLoad(instance->context, name) : nullptr;
        if (!handle) {
            ReportMessage(instance, kErrDllNotLoaded, name);
            return kErrDllNotLoaded;
        }
        // Stored at once, so that FreeStore still gives this library back when a later one in the
        // loop fails.
        store->adtLibraries.push_back(handle);
    }
    return 0;
}

// Copies just the tables kept for walking values, so that an entry does not depend on the module's
// own image. The entries one module creates share a single copy, which goes with the last of them.
std::shared_ptr<const image::ModuleImage> TypeTableOf(const image::ModuleImage& m) {
    auto copy = std::make_shared<image::ModuleImage>();
    copy->typeRecords = m.typeRecords;
    copy->classMap = m.classMap;
    copy->adtBindings = m.adtBindings;
    return copy;
}

// Makes a global's storage, initialises it and adds the entry. On failure nothing is added and the
// block is freed again. The entry given in `out` must be used before the store changes.
int16_t Create(zelInstance* instance, const std::string& upper, uint32_t type, uint32_t signature, uint32_t size,
               bool fromHost, std::shared_ptr<const image::ModuleImage> types, GlobalStore::Entry** out) {
    GlobalStore* store = StoreOf(instance, true);
    if (!store) return kErrOutOfMemory;
    uint32_t bytes = StorageSize(type, size);
    // Reached when a type relies on its declared size and that is 0, such as a fixed string of
    // length 0.
    if (bytes == 0) return kErrBadArgumentType;
    auto* data = static_cast<uint8_t*>(ZelAllocMem(instance->GetHeap(), bytes));
    if (!data) return kErrOutOfMemory;
    // Cleared first, so that after a failed Initialise the Free walk finds zeros in the parts that
    // were not reached.
    memset(data, 0, bytes);
    std::vector<image::Variable> one{{type, 0, 0}};
    if (int16_t status = WalkVariables(instance, one, data, bytes, VariableWalk::Initialise, types.get(), adt::kScopeModule)) {
        WalkVariables(instance, one, data, bytes, VariableWalk::Free, types.get(), adt::kScopeModule);
        ZelFreeMem(data);
        return status;
    }
    store->entries.push_back({upper, type, signature, fromHost, bytes, data, std::move(types)});
    *out = &store->entries.back();
    return 0;
}

// Releases what the value owns while its block still exists, then the block. The entry itself
// stays in the vector: ZelFreeGlobal erases it, FreeStore deletes the whole store.
void FreeEntry(zelInstance* instance, GlobalStore::Entry& e) {
    std::vector<image::Variable> one{{e.type, 0, 0}};
    WalkVariables(instance, one, e.data, e.size, VariableWalk::Free, e.types.get(), adt::kScopeModule);
    ZelFreeMem(e.data);
    e.data = nullptr;
}

bool UsedByAModule(zelInstance* instance, const std::string& upper) {
    for (uint16_t slot = 0; slot < kModuleTableCapacity; ++slot) {
        // The slot number goes into the high word: slot 3 is asked for as 0x00030000.
        LoadedModule* m = modules::BySlot(instance, uint32_t(slot) << 16);
        if (!m) continue;
        // A module counts as a user by the names it declares, whether or not its globalData has
        // been filled yet.
        for (const std::string& name : m->image.globalNames)
            if (Upper(name.c_str()) == upper) return true;
    }
    return false;
}

}  // namespace

namespace globals {

// Works in two passes, so that a mismatch in the last global is found before the first one is
// bound or created.
int16_t MatchModuleGlobals(zelInstance* instance, LoadedModule* module) {
    const image::ModuleImage& m = module->image;
    if (m.globals.empty()) return 0;
    // Names and globals are parallel lists read with the same index below.
    if (m.globalNames.size() != m.globals.size()) return image::kErrBadFormat;
    // Without a store there is nothing to disagree with, and the loop's condition skips the
    // comparison.
    GlobalStore* store = StoreOf(instance, false);
    for (size_t i = 0; store && i < m.globals.size(); ++i) {
        const GlobalStore::Entry* e = store->Find(Upper(m.globalNames[i].c_str()));
        if (e && !Matches(*e, m.globals[i])) {
            FormatInstanceError(instance, kErrGlobalMismatch, m.globalNames[i].c_str());
            return kErrGlobalMismatch;
        }
        if (int16_t status = CheckRecordTypes(instance, store, m, m.globals[i].type)) return status;
    }
    module->globalData.assign(m.globals.size(), nullptr);
    module->globalSizes.assign(m.globals.size(), 0);
    std::shared_ptr<const image::ModuleImage> types;
    bool librariesKept = false;
    for (size_t i = 0; i < m.globals.size(); ++i) {
        std::string upper = Upper(m.globalNames[i].c_str());
        store = StoreOf(instance, true);
        if (!store) return kErrOutOfMemory;
        GlobalStore::Entry* e = store->Find(upper);
        if (!e) {
            const image::GlobalVariable& g = m.globals[i];
            // Done before Create, so a library that cannot be loaded leaves this global unmade.
            // Attaching to an existing global loads nothing, as the store took its references when
            // that global was created.
            if (!librariesKept && HoldsAdtValues(m, g.type)) {
                if (int16_t status = KeepAdtLibraries(instance, store, module)) return status;
                librariesKept = true;
            }
            if (!types) types = TypeTableOf(m);
            if (int16_t status = Create(instance, upper, g.type, g.typeCrc, g.size, false, types, &e)) return status;
            // Comes after Create, so a global that could not be made leaves no layout behind to
            // refuse later modules.
            NoteRecordTypes(store, m, g.type);
        }
        // Only the block's address and size are kept, because the next Create may move the entry
        // itself.
        module->globalData[i] = e->data;
        module->globalSizes[i] = e->size;
    }
    return 0;
}

void FreeStore(zelInstance* instance) {
    GlobalStore* store = instance->globalStore;
    if (!store) return;
    for (GlobalStore::Entry& e : store->entries) if (e.data) FreeEntry(instance, e);
    // The values are gone: their libraries may go too.
    for (void* library : store->adtLibraries)
        if (instance->dllFree) instance->dllFree(instance->context, library);
    // Clearing the instance's pointer afterwards lets a second call return at once and a later
    // global start a new store.
    delete store;
    instance->globalStore = nullptr;
}

}  // namespace globals

namespace globals {

void ForEachGlobal(zelInstance* instance, const std::function<void(const std::string&, uint32_t, uint8_t*)>& visit) {
    GlobalStore* store = instance ? StoreOf(instance, false) : nullptr;
    if (!store) return;
    // The visitor gets the live storage, not a copy. It must not create or free globals, since
    // that would change the vector during the loop.
    for (const GlobalStore::Entry& e : store->entries) visit(e.name, e.type, e.data);
}

}  // namespace globals

extern "C" {

// Makes the global when it is new and then stores `value` in it, also over the value of an
// existing global of the same kind. A null `value` leaves a new global in its initial state and an
// existing one unchanged.
ZEL_STATUS ZelCreateGlobalEx(ZEL_INSTANCE handle, const char* name, uint32_t type, void* value, uint16_t flags) {
    zelInstance* instance = InstanceOf(handle);
    if (!instance || !name || !*name) return 5;
    uint32_t kind = type & 0xFFFF;
    // Answers 0 without making an entry, so success here does not mean that ZelGetGlobal will find
    // the name.
    if (kind == kDtAdt) return 0;
    bool raw = kind == kDtFixedString;
    // Other kinds are turned away before the store is touched.
    if (!raw && kind != kDtInteger && kind != kDtLong && kind != kDtSingle && kind != kDtDouble &&
        kind != kDtCurrency && kind != kDtString && kind != kDtVariant && kind != kDtClass)
        return kErrBadArgumentType;
    std::string upper = Upper(name);
    GlobalStore* store = StoreOf(instance, false);
    GlobalStore::Entry* e = store ? store->Find(upper) : nullptr;
    if (e && (e->type & 0xFFFF) != kind) return kErrGlobalMismatch;
    // A fixed string carries its length in the high word: 20 << 16 combined with the kind asks for
    // 20 bytes.
    uint32_t rawSize = raw ? type >> 16 : 0;
    if (!e) {
        // A fixed string is entered without its length in the type, which from then on is found
        // only in the entry's size. The host brings no type table, hence the null.
        int16_t status = Create(instance, upper, raw ? kDtFixedString : type, 0, rawSize, true, nullptr, &e);
        if (status != 0) return status;
    }
    (void)flags;
    if (!value) return 0;
    switch (kind) {
    case kDtString: {
        auto* source = static_cast<const ZEL_STRING_DESCR*>(value);
        AssignStringDescr(instance, instance, reinterpret_cast<ZEL_STRING_DESCR*>(e->data), ZelDescrText(*source),
                          source->length);
        return 0;
    }
    case kDtVariant:
        // The host's own object: of the class its Variant names.
        RecordObjectVariant(instance, *static_cast<const ZEL_VARIANT*>(value));
        return CopyVariant(instance, reinterpret_cast<ZEL_VARIANT*>(e->data), static_cast<const ZEL_VARIANT*>(value));
    case kDtClass:
        memcpy(e->data, value, 4);
        // The object reference fills the first 4 bytes and its class index follows at +4, taken
        // from the high word of `type`.
        Put<uint16_t>(e->data + 4, static_cast<uint16_t>(type >> 16));
        RecordObjectOfClass(instance, Get<uint32_t>(e->data), static_cast<uint16_t>(type >> 16));
        return 0;
    default:
        memcpy(e->data, value, raw ? rawSize : StorageSize(type, 0));
        return 0;
    }
}

ZEL_STATUS ZelCreateGlobal(ZEL_INSTANCE instance, const char* name, uint32_t type, void* value, uint16_t byValue) {
    return ZelCreateGlobalEx(instance, name, type, value, byValue ? 1 : 0);
}

ZEL_STATUS ZelFreeGlobal(ZEL_INSTANCE handle, const char* name) {
    zelInstance* instance = InstanceOf(handle);
    GlobalStore* store = instance ? StoreOf(instance, false) : nullptr;
    std::string upper = Upper(name);
    GlobalStore::Entry* e = store ? store->Find(upper) : nullptr;
    // Also the answer for an unknown instance or one that has no store.
    if (!e) return kErrVariableNotFound;
    // A loaded module that declares the name may hold the storage's address, so the global stays
    // and the answer is 1.
    if (UsedByAModule(instance, upper)) return 1;
    FreeEntry(instance, *e);
    // The pointer's distance from the start gives the position: the third entry is at 2. Later
    // entries move down, which modules do not notice, as they hold block addresses.
    store->entries.erase(store->entries.begin() + (e - store->entries.data()));
    return 0;
}

ZEL_STATUS ZelGetGlobal(ZEL_INSTANCE handle, const char* name, ZEL_VAR_INFO* info, uint16_t size) {
    static_assert(sizeof(ZEL_VAR_INFO) == kVarInfoSize, "the size hosts pass and the engine checks");
    // Checked before anything is written, since a host passing another size may have a smaller
    // structure.
    if (size != kVarInfoSize || !info) return kErrBadVarInfoSize;
    zelInstance* instance = InstanceOf(handle);
    GlobalStore* store = instance ? StoreOf(instance, false) : nullptr;
    const GlobalStore::Entry* e = store && name ? store->Find(Upper(name)) : nullptr;
    if (!e) return kErrVariableNotFound;
    info->moduleName[0] = 0;
    info->procedureName[0] = 0;
    // Gives back the caller's spelling, not the stored upper-case name; a name that is too long is
    // cut and still ends with a zero.
    lstrcpynA(info->variableName, name, sizeof info->variableName);
    info->module = 0;
    info->procedure = 0;
    info->dataType = e->type;
    info->scope = kScopeInstanceGlobal;
    info->frameLevel = 0;
    info->address = engine::AddressOf(e->data);
    return 0;
}

ZEL_STATUS ZelFreeAllGlobals(ZEL_INSTANCE handle) {
    zelInstance* instance = InstanceOf(handle);
    GlobalStore* store = instance ? StoreOf(instance, false) : nullptr;
    if (!store) return 0;
    // Every global is checked before any is freed, so a refusal with 1 leaves the store complete.
    for (const GlobalStore::Entry& e : store->entries) if (UsedByAModule(instance, e.name)) return 1;
    globals::FreeStore(instance);
    return 0;
}

}  // extern "C"
