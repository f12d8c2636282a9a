// OLE class entries: what the engine keeps of a class whose objects are OLE objects — the
// interface its objects are asked for, the type information it was imported from — and
// application handles, entries a host makes so that converting an OLE object to one of
// its own classes calls its routine. A class names its entry by the entry's 32-bit
// handle in the class's application data.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <mutex>
#include <vector>
#include "kvvb.h"

namespace ole {

struct OleClassEntry {
    IID iid = IID_IDispatch;                    // the interface objects of the class are asked for
    ITypeInfo* info = nullptr;                  // one reference; null without type information
    bool creatable = false;                     // `_new` creates an object of the GUID in `iid`
    ZEL_OLE_APPL_ROUTINE routine = nullptr;     // application handles: the host's routine
    uint32_t data = 0;                          // ... and its data word
    uint32_t handle = 0;                        // the entry's 32-bit handle
    uint16_t importFlags = 0;                   // the import's flags (bit 2: log errors)
    // Member ids of the class's dispatch members: a member's record holds its index here
    // (the record's 16-bit dispatch number), so ids of any size fit.
    std::mutex idsLock;
    std::vector<DISPID> dispatchIds;
};

// A new entry with its handle (null when memory fails); the entry is known to
// `EntryOfHandle` until `DestroyClassEntry`.
OleClassEntry* NewClassEntry();
void DestroyClassEntry(OleClassEntry* entry);
// The live entry that `handle` names, or null for any other value.
OleClassEntry* EntryOfHandle(uint32_t handle);

// The object's pointer for the entry's class, with a reference of its own: the host
// routine's answer for an application handle, else QueryInterface for the entry's
// interface (through the busy retry). Null when the object has no such interface.
IUnknown* InterfaceForEntry(const OleClassEntry& entry, IUnknown* object, ZEL_CONTEXT context);

}  // namespace ole
