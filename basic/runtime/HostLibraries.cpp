// Whether a module reaches a library only through procedures the host registered (the
// forms engine's MsgBox, the engine's own DDE and SQL procedures): those entries are the
// host's, not the script's, so loading their library asks no one. A Declare of the same
// library, or of another entry of it, is the script's own and is asked about as always.
#include <windows.h>
#include "HostLibraries.h"
#include "TypeSymbols.h"

namespace modules {
namespace {

bool SameEntry(const ZelProcRecord* r, const char* library, const image::DllProcedure& d,
               const image::ModuleImage& m) {
    if (r->binding != kBindDll && r->binding != kBindDllByName) return false;
    const char *registeredLibrary = nullptr, *entry = nullptr;
    uint16_t ordinal = kNoOrdinal;
    GetProcRecordDllEntry(r, &registeredLibrary, &entry, &ordinal);
    if (!registeredLibrary || lstrcmpiA(registeredLibrary, library) != 0) return false;
    if (d.byOrdinal) return !entry && ordinal == d.ordinalOrName;
    return entry && d.ordinalOrName < m.dllEntryNames.size() && strcmp(entry, m.dllEntryNames[d.ordinalOrName].c_str()) == 0;
}

bool RegisteredByHost(zelInstanceCore* instance, const char* library, const image::DllProcedure& d,
                      const image::ModuleImage& m) {
    zelSymbolTable* permanent = instance->ExistingDictionary(kPermanentSymbols);
    zelSymbol* cursor = nullptr;
    for (zelSymbol* s = permanent ? permanent->Next(&cursor, 1) : nullptr; s; s = permanent->Next(&cursor, 0)) {
        if (s->kind != kSymbolProcedure) continue;
        for (const ZelProcRecord* r = static_cast<zelBuiltinSymbol*>(s)->records; r; r = r->next)
            if (SameEntry(r, library, d, m)) return true;
    }
    return false;
}

}  // namespace

bool OnlyHostProceduresOf(zelInstanceCore* instance, const image::ModuleImage& m, size_t libraryIndex) {
    if (!instance || libraryIndex >= m.dllLibraries.size()) return false;
    const char* library = m.dllLibraries[libraryIndex].c_str();
    bool used = false;
    for (const image::DllProcedure& d : m.dllProcedures) {
        if (d.library != libraryIndex) continue;
        if (!RegisteredByHost(instance, library, d, m)) return false;
        used = true;
    }
    return used;
}

}  // namespace modules
