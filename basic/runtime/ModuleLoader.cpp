// Loading a compiled module into an instance: the file is found, read whole, verified,
// and its libraries bound before the module takes a slot of the instance's table.
#include <algorithm>
#include <cstring>
#include <new>
#include "AdtHandlers.h"
#include "AppDialogLayouts.h"
#include "BreakPoints.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "ErrorText.h"
#include "ModuleTable.h"
#include "GlobalStore.h"
#include "DeclaredLibraries.h"
#include "HostLibraries.h"
#include "MemberBinding.h"

namespace modules {
namespace {

// An image of up to 64 << 20 = 67,108,864 bytes is accepted; ReadWholeFile checks the size against
// this before it sizes the buffer.
constexpr uint32_t kMaxImageBytes = 64u << 20;
// Longest path the search may hand back; ReadModule's buffer is one byte larger for the NUL.
constexpr uint16_t kFoundPathMax = 255;
// 32,768 bytes per read, which fits the 16-bit count that ReadWholeFile passes.
constexpr uint16_t kReadChunk = 16 * 2048;

// Table entries are engine addresses, with 0 for a free slot, so they go through engine::At before
// use. The range check matters because callers pass the upper half of a handle, which can be as
// large as 65,535.
LoadedModule* SlotRecord(zelInstance* instance, uint16_t slot) {
    if (!instance->moduleTable || slot >= kModuleTableCapacity || !instance->moduleTable[slot]) return nullptr;
    return engine::At<LoadedModule>(instance->moduleTable[slot]);
}

// Modules are found and read through the instance's file-system table, so a host that
// installed one can serve them from wherever it keeps them.
int16_t FindFile(zelInstance* instance, const char* path, char* found) {
    const char* extensions[] = {"ZEX"};
    uint16_t mode = instance->binaryPath ? 3 : 1;
    int16_t status = filesystem::Search(instance, mode, instance->binaryPath, path, 1, extensions, found, kFoundPathMax);
    if (status == 0) return 0;
    // The message names the path that was asked for, since a failed search has no found path to
    // show.
    ReportMessage(instance, status, path);
    return status;
}

int16_t ReadWholeFile(zelInstance* instance, const char* path, std::vector<uint8_t>* bytes) {
    ZEL_FS_FILE file = ZelFSOpenFile(reinterpret_cast<ZEL_INSTANCE>(instance), path, OF_READ | OF_SHARE_DENY_WRITE);
    if (!file) return image::kErrIoError;
    // Seeking to the end yields the size, and the second seek must land on 0 again before reading
    // starts. The sign is tested before the cast, so a failed seek (-1) is not taken for a huge
    // size. An empty file passes and leaves an empty buffer for ReadModuleImage to judge.
    int32_t size = ZelFSLseekFile(file, 0, 2);
    int16_t status = 0;
    if (size < 0 || uint32_t(size) > kMaxImageBytes || ZelFSLseekFile(file, 0, 0) != 0) status = image::kErrBadFormat;
    if (status == 0) {
        bytes->resize(static_cast<size_t>(size));
        // A 70,000-byte file is read as 32,768 + 32,768 + 4,464 bytes. A short read counts as an
        // I/O error, so a partly filled buffer is never reported as success.
        for (size_t done = 0; done < bytes->size() && status == 0;) {
            auto part = static_cast<uint16_t>(std::min<size_t>(bytes->size() - done, kReadChunk));
            if (ZelFSReadFile(file, bytes->data() + done, part) != part) status = image::kErrIoError;
            done += part;
        }
    }
    ZelFSCloseFile(file);
    return status;
}

// Handles are appended in the order of image.dllLibraries, so a procedure's library number indexes
// both lists. On failure the handles gathered so far stay in the record, and Release gives them
// back.
int16_t BindLibraries(zelInstance* instance, LoadedModule* module) {
    for (size_t i = 0; i < module->image.dllLibraries.size(); ++i) {
        const std::string& library = module->image.dllLibraries[i];
        // The unasked load applies when the instance uses declared::LoadDeclaredLibrary and
        // OnlyHostProceduresOf holds for the library. A loader the host installed itself is still
        // called for each library, and an instance without a loader ends in the load error below.
        bool hostOnly = instance->dllLoad == declared::LoadDeclaredLibrary && OnlyHostProceduresOf(instance, module->image, i);
        void* handle = hostOnly           ? declared::LoadLibraryUnasked(library.c_str())
                       : instance->dllLoad ? instance->dllLoad(instance->context, library.c_str())
                                           : nullptr;
        if (!handle) {
            // A library the security callback refused reports the refusal, not a load failure.
            if (uint16_t refused = instance->context->ReadCode(true)) {
                ReportMessageText(instance, refused, instance->context->text[0] ? instance->context->text : "Security violation");
                // Emptied once reported, so that a later refusal without a text of its own does
                // not repeat this one.
                instance->context->text[0] = 0;
                return static_cast<int16_t>(refused);
            }
            ReportMessage(instance, kErrDllNotLoaded, library.c_str());
            return kErrDllNotLoaded;
        }
        module->libraries.push_back(handle);
    }
    return 0;
}

// Needs the module's libraries loaded and dllAddresses already sized, which BindDll sees to. The
// address is stored under the procedure's own index.
int16_t BindDllProcedure(zelInstance* instance, LoadedModule* module, size_t index) {
    const image::DllProcedure& d = module->image.dllProcedures[index];
    const auto& m = module->image;
    // Both numbers come from the image and are checked before they index anything. For an entry
    // bound by ordinal, ordinalOrName is no index, so the name table's size does not matter.
    if (d.library >= module->libraries.size() || (!d.byOrdinal && d.ordinalOrName >= m.dllEntryNames.size()))
        return image::kErrBadFormat;
    // An ordinal travels as the pointer value itself, the GetProcAddress convention, so entry must
    // not be read as text in that case. Ordinal 12 becomes pointer value 12, and the error message
    // shows it as "@12".
    const char* entry = d.byOrdinal ? reinterpret_cast<const char*>(static_cast<uintptr_t>(d.ordinalOrName))
                                    : m.dllEntryNames[d.ordinalOrName].c_str();
    void* address = instance->dllGetProc(instance->context, module->libraries[d.library], entry);
    if (address) { module->dllAddresses[index] = address; return 0; }
    std::string procedure = d.byOrdinal ? "@" + std::to_string(d.ordinalOrName) : m.dllEntryNames[d.ordinalOrName];
    ReportMessage(instance, kErrDllProcNotFound, procedure.c_str(), m.dllLibraries[d.library].c_str());
    return kErrDllProcNotFound;
}

// The address table gets its full size even when a library failed to load; the nonzero status then
// keeps the loop from running.
int16_t BindDll(zelInstance* instance, LoadedModule* module) {
    int16_t status = BindLibraries(instance, module);
    module->dllAddresses.assign(module->image.dllProcedures.size(), nullptr);
    for (size_t i = 0; status == 0 && i < module->image.dllProcedures.size(); ++i)
        status = BindDllProcedure(instance, module, i);
    return status;
}

// Takes apart a finished record as well as one whose binding stopped halfway. It does not touch
// the instance's table: a caller whose module is already placed must clear the slot first, or
// lookups would reach freed memory.
void Release(zelInstance* instance, LoadedModule* module) {
    // Values of abstract data types are released by their libraries, so those go last.
    // The variables hold what the module's code wrote: a text or array the heap refuses
    // to free stays as it is, without a box.
    {
        engine::HeapFaultWatch quiet(nullptr, nullptr);
        modules::FreeModuleVariables(instance, module);
    }
    for (void* library : module->libraries)
        if (instance->dllFree) instance->dllFree(instance->context, library);
    ReleaseClassUses(instance, module);
    // Procedure code blocks live on this heap and go with it, which is why the entries of
    // module->code are not freed one by one.
    if (module->codeHeap) ZelDestroyHeap(module->codeHeap);
    ZelFreeMem(module->moduleData);
    ZelFreeMem(module->descriptorArea);
    // The record was built by placement new in engine memory, so its destructor has to be called
    // by hand to free the vectors before the memory itself is returned.
    module->~LoadedModule();
    engine::FreeRecord(module);
}

// Picks the lowest free slot without marking it; ReadModule fills the slot once the module is
// fully bound. The instance must already have its table.
int16_t FreeSlot(zelInstance* instance, uint16_t* slot) {
    for (uint16_t i = 0; i < kModuleTableCapacity; ++i)
        if (!instance->moduleTable[i]) { *slot = i; return 0; }
    return kErrTooManyModules;
}

// The serial tells apart modules that use the same slot one after another. Slot 3 with serial 7
// gives 0x00030007. A counter that wraps to 0 moves on to 1, so even slot 0 never yields the
// handle 0.
uint32_t NextHandle(zelInstance* instance, uint16_t slot) {
    if (++instance->loadCounter == 0) instance->loadCounter = 1;
    return static_cast<uint32_t>(slot) << 16 | instance->loadCounter;
}

// Takes over the parsed image and hands back a record that is not yet in the table; 7 means out of
// memory. The name must already be checked against kModuleNameMax, because it is copied without a
// length limit.
int16_t NewRecord(zelInstance* instance, image::ModuleImage&& parsed, const char* name, LoadedModule** out) {
    void* memory = ZelAllocMem(instance->RecordHeap(), sizeof(LoadedModule));
    if (!memory) return 7;
    auto* module = new (memory) LoadedModule();
    std::strcpy(module->name, name);
    module->image = std::move(parsed);
    // A null entry means the procedure's code has not been copied yet; LoadProcedureCode fills it
    // on first use.
    module->code.assign(module->image.procedures.size(), nullptr);
    // 0xFFFFFFFF marks an external module not resolved to a handle; SweepUnreached skips such
    // entries.
    module->externalHandles.assign(module->image.externalModuleNames.size(), 0xFFFFFFFF);
    *out = module;
    return 0;
}

// The instance is the current one while a module is loaded or unloaded, and the one it
// replaced is current again afterwards.
class CurrentInstanceScope {
public:
    explicit CurrentInstanceScope(zelInstance* instance) : saved_(engine::CurrentInstance()) {
        engine::SetCurrent(instance, engine::CurrentThread());
    }
    ~CurrentInstanceScope() { engine::SetCurrent(saved_, engine::CurrentThread()); }
private:
    zelInstanceCore* saved_;
};

// The module-loaded and module-unloading callbacks see the module as the instance's
// current one (ZelContext request 5); a load made from inside a callback gives the
// outer module back when it ends.
void NotifyWithCurrentModule(zelInstance* instance, uint32_t kind, uint32_t handle) {
    int32_t outer = instance->ownContext.currentModule;
    instance->ownContext.currentModule = static_cast<int32_t>(handle);
    NotifyHostCallbacks(kind, instance->context);
    instance->ownContext.currentModule = outer;
}

// Module-level variables start zeroed, then the layout walker gives dynamic arrays their
// empty blocks and lock variables their locks.
int16_t SetUpModuleData(zelInstance* instance, LoadedModule* module) {
    // Existing data is kept, so a repeated load does not reset a module's variables. Modules with
    // a class index and modules without storage get no block here and count as success.
    if (module->moduleData || module->image.classIndex != 0 || module->image.moduleStorageSize == 0) return 0;
    module->moduleData = ZelAllocMem(instance->GetHeap(), module->image.moduleStorageSize);
    return module->moduleData ? InitialiseModuleVariables(instance, module) : 7;
}

}  // namespace

// Ignores the serial, so a handle from an earlier occupant finds whatever module holds the slot
// now. ByHandle is the strict form.
LoadedModule* BySlot(zelInstance* instance, uint32_t handle) { return SlotRecord(instance, handle >> 16); }

LoadedModule* ByHandle(zelInstance* instance, uint32_t handle) {
    LoadedModule* module = BySlot(instance, handle);
    // If slot 3 now holds 0x00030009, a lookup of the older 0x00030007 gives null instead of the
    // wrong module.
    return module && module->handle == handle ? module : nullptr;
}

// Compares without regard to case and returns the match in the lowest slot. A null name matches
// nothing.
LoadedModule* ByName(zelInstance* instance, const char* name) {
    for (uint16_t slot = 0; name && slot < kModuleTableCapacity; ++slot) {
        LoadedModule* module = SlotRecord(instance, slot);
        if (module && lstrcmpiA(module->name, name) == 0) return module;
    }
    return nullptr;
}

// The buffer must hold kModuleNameMax + 1 bytes. The name runs from the last separator to the
// first dot after it: "C:\a.b\report.v2.zex" gives "report". A path such as ".zex" leaves no name
// and is refused.
int16_t BaseName(const char* path, char* name) {
    if (!path) return kErrBadFileName;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const char* dot = std::strchr(start, '.');
    size_t length = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
    if (length == 0 || length > kModuleNameMax) return kErrBadFileName;
    std::memcpy(name, start, length);
    name[length] = 0;
    return 0;
}

// The record enters the table as the last step, so lookups never see a half-bound module and a
// failure has no slot to undo. A full table is reported before a missing file, and a load that
// fails later has still used up a serial.
int16_t ReadModule(zelInstance* instance, const char* path, const char* name, uint32_t* handle) {
    if (!name || std::strlen(name) > kModuleNameMax) return kErrBadFileName;
    uint16_t slot = 0;
    int16_t status = FreeSlot(instance, &slot);
    if (status != 0) return status;
    uint32_t newHandle = NextHandle(instance, slot);
    if (!path) { ReportMessage(instance, kErrFileNotFound, ""); return kErrFileNotFound; }
    char found[kFoundPathMax + 1];
    std::vector<uint8_t> bytes;
    image::ModuleImage parsed;
    if ((status = FindFile(instance, path, found)) != 0) return status;
    if ((status = ReadWholeFile(instance, found, &bytes)) != 0) return status;
    if ((status = image::ReadModuleImage(bytes.data(), bytes.size(), &parsed)) != 0) return status;
    if ((status = appdialogs::CheckAppDialogLayouts(instance, parsed)) != 0) return status;
    LoadedModule* module = nullptr;
    if ((status = NewRecord(instance, std::move(parsed), name, &module)) != 0) return status;
    module->handle = newHandle;
    // The record now owns resources, so each failure from here on must go through Release. The
    // parsed image has been moved into the record and must not be used again.
    if ((status = BindDll(instance, module)) != 0) { Release(instance, module); return status; }
    if ((status = adt::BindModuleTypes(instance, module)) != 0) { Release(instance, module); return status; }
    if ((status = BindClassUses(instance, module)) != 0) { Release(instance, module); return status; }
    if ((status = BindMembers(instance, module)) != 0) { Release(instance, module); return status; }
    if ((status = globals::MatchModuleGlobals(instance, module)) != 0) { Release(instance, module); return status; }
    // Stored in the address form that SlotRecord turns back into a pointer; from here on the
    // module can be found by handle and name.
    instance->moduleTable[slot] = engine::AddressOf(module);
    *handle = newHandle;
    return 0;
}

// A module already loaded under this name is reused and the path is then not looked at. The lock
// is held from the name lookup to the notification, and every outcome runs through the single
// release at the end.
int16_t LoadByName(zelInstance* instance, const char* path, const char* name, uint32_t* handle) {
    Sema4Take(&instance->instanceLock, GetCurrentThreadId());
    CurrentInstanceScope current(instance);
    LoadedModule* module = ByName(instance, name);
    bool readNow = !module;
    int16_t status = 0;
    if (readNow) {
        status = ReadModule(instance, path, name, handle);
        module = status == 0 ? ByHandle(instance, *handle) : nullptr;
    } else {
        *handle = module->handle;
    }
    // Noted before the data is set up, so that a module whose variables are created by this call
    // is announced even if its image was read earlier.
    bool hadData = module && module->moduleData;
    if (module) status = SetUpModuleData(instance, module);
    if (status != 0 && module) {
        // The slot is emptied before the record is freed, so no lookup can return the dead record.
        instance->moduleTable[module->handle >> 16] = 0;
        Release(instance, module);
    } else if (module && (readNow || !hadData)) {
        NotifyWithCurrentModule(instance, 3, module->handle);
    }
    Sema4Give(&instance->instanceLock);
    return status;
}

// The returned pointer belongs to the module's code heap and stays valid until the module is
// released. The heap itself is created on the first call.
int16_t LoadProcedureCode(zelInstance* instance, LoadedModule* module, uint16_t number, const uint8_t** code) {
    if (number >= module->code.size()) return kErrProcNotFound;
    if (!module->codeHeap && !(module->codeHeap = ZelCreateHeap(7))) return 7;
    if (!module->code[number]) {
        const std::vector<uint8_t>& bytes = module->image.procedures[number].code;
        // An empty procedure still asks for one byte, so its entry becomes non-null and counts as
        // loaded.
        void* block = ZelAllocMem(module->codeHeap, static_cast<uint32_t>(bytes.size() ? bytes.size() : 1));
        if (!block) return 7;
        if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
        module->code[number] = block;
        // The block is a fresh copy of the image's bytes, so breakpoints for this procedure are
        // applied after it is recorded in module->code.
        breakpoints::Reapply(instance, module, number);
    }
    *code = static_cast<const uint8_t*>(module->code[number]);
    return 0;
}

// Unloads every module that was loaded only because another module called into it and
// that no module the host loaded reaches any more (busy ones stay).
static void SweepUnreached(zelInstance* instance) {
    // Unload ends with a sweep and the sweep calls Unload; the flag stops these inner calls from
    // starting sweeps of their own.
    if (instance->sweeping) return;
    instance->sweeping = true;
    // Marks from the host's modules outward, then unloads the unmarked rest. If the host loaded A,
    // A calls B and B calls C, all three are marked; once A is gone, neither B nor C is reached
    // and both go.
    std::vector<uint8_t> reached(kModuleTableCapacity, 0);
    std::vector<LoadedModule*> toVisit;
    for (uint16_t slot = 0; slot < kModuleTableCapacity; ++slot)
        if (LoadedModule* module = SlotRecord(instance, slot); module && (module->flags & kModuleLoadedByHost)) {
            reached[slot] = 1;
            toVisit.push_back(module);
        }
    while (!toVisit.empty()) {
        LoadedModule* module = toVisit.back();
        toVisit.pop_back();
        for (uint32_t h : module->externalHandles) {
            LoadedModule* called = h == 0xFFFFFFFF ? nullptr : ByHandle(instance, h);
            // Skipping marked slots also ends cycles: two modules that call each other are visited
            // once each.
            if (!called || reached[h >> 16]) continue;
            reached[h >> 16] = 1;
            toVisit.push_back(called);
        }
    }
    for (uint16_t slot = 0; slot < kModuleTableCapacity; ++slot)
        if (LoadedModule* module = SlotRecord(instance, slot); module && !reached[slot] && !module->busy)
            Unload(instance, module->handle);
    instance->sweeping = false;
}

// A busy module is refused and left untouched. The sweep comes back here on the same thread with
// the lock held, so the instance lock has to allow nested takes by its owner.
int16_t Unload(zelInstance* instance, uint32_t handle) {
    Sema4Take(&instance->instanceLock, GetCurrentThreadId());
    LoadedModule* module = ByHandle(instance, handle);
    int16_t status = !module ? kErrModuleNotFound : module->busy ? kErrModuleBusy : 0;
    if (status == 0) {
        CurrentInstanceScope current(instance);
        // Sent while the module is still in the table, so a callback can look it up by its handle.
        NotifyWithCurrentModule(instance, 4, handle);
        instance->moduleTable[handle >> 16] = 0;
        // Callers of this module go back to the unresolved mark, so none keeps the handle of a
        // released record.
        for (uint16_t slot = 0; slot < kModuleTableCapacity; ++slot)
            if (LoadedModule* other = SlotRecord(instance, slot))
                for (auto& h : other->externalHandles) if (h == handle) h = 0xFFFFFFFF;
        breakpoints::ClearModule(instance, handle);
        Release(instance, module);
        // Comes after the release, because the modules this one called into may have lost their
        // last caller.
        SweepUnreached(instance);
    }
    Sema4Give(&instance->instanceLock);
    return status;
}

// Unlike Unload, this ignores the busy count and sends no notification, as the whole instance is
// ending. Each slot is cleared before its record is freed, and an instance without a table is left
// alone.
void UnloadAll(zelInstance* instance) {
    for (uint16_t slot = 0; instance->moduleTable && slot < kModuleTableCapacity; ++slot)
        if (LoadedModule* module = SlotRecord(instance, slot)) {
            instance->moduleTable[slot] = 0;
            Release(instance, module);
        }
}

}  // namespace modules
