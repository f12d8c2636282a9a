// Queries on classes and on the class, property and event lists of objects.
#include <cstring>
#include "Engine.h"

namespace {

// Looks up classes in an instance's table and reads the property and event lists of classes and
// objects. Outside callers use class indices from 1, with 0 for none, while table slots count from
// 0 and may be empty. A list entry is 0, a coded standard number or the address of a record, and
// IOBJPropInfoFromEntry and TRGetEvent resolve it. OLE containers hold their events in the object
// itself, so event lookups by index or name go through IOBJGetEventCount and IOBJGetEvent.
TRClass* ClassOf(HCTL object) { return object ? object->cls : nullptr; }

// Answers the first slot whose class name matches, ignoring letter case, or -1 for a null argument
// or an unknown name.
int SlotOfName(TRInstance* instance, const char* name) {
    if (!instance || !name) return -1;
    for (int slot = 0; slot < instance->classCount; ++slot)
        if (TRClass* cls = instance->classes[slot])
            if (lstrcmpiA(cls->model.className, name) == 0) return slot;
    return -1;
}

// Steps over empty slots; a null instance or a start past the end gives null, which ends a walk.
TRClass* NextFilledSlot(TRInstance* instance, int from) {
    for (int slot = from; instance && slot < instance->classCount; ++slot)
        if (instance->classes[slot]) return instance->classes[slot];
    return nullptr;
}

}  // namespace

// The index counts from 1, so 1 is slot 0. Even an index within range can answer null when its
// slot is empty.
TRClass* ClassByIndex(TRInstance* instance, UINT classIndex) {
    if (!instance || classIndex == 0 || int(classIndex) > instance->classCount) return nullptr;
    return instance->classes[classIndex - 1];
}

UINT ObjectClassIndex(HCTL object) { return object && object->cls ? object->cls->classIndex : 0; }

extern "C" {

UINT TRIndexFromClass(UINT handle, const char* className) {
    int slot = SlotOfName(TRSystemFromHandle(handle), className);
    return slot < 0 ? 0 : UINT(slot + 1);
}

TRClass* TRGetModel(UINT handle, const char* className) {
    TRInstance* instance = TRSystemFromHandle(handle);
    int slot = SlotOfName(instance, className);
    return slot < 0 ? nullptr : instance->classes[slot];
}

TRClass* TRGetFirstModel(UINT handle) { return NextFilledSlot(TRSystemFromHandle(handle), 0); }

// Continues a walk begun with TRGetFirstModel: the caller passes the name of the class it just
// had. The place is found again by name each time, so an unknown name ends the walk.
TRClass* TRGetNextModel(UINT handle, const char* className) {
    TRInstance* instance = TRSystemFromHandle(handle);
    int slot = SlotOfName(instance, className);
    return slot < 0 ? nullptr : NextFilledSlot(instance, slot + 1);
}

TRClass* TRGetControlModel32(HCTL object) { return ClassOf(object); }
// A built-in class answers its static model; a module's class the engine's copy of the
// model the module registered (its names and lists), never null for a live object.
const MODEL* TRGetControlModel(HCTL object) {
    if (!object || !object->cls) return nullptr;
    return object->cls->staticModel ? object->cls->staticModel : &object->cls->model;
}
uint16_t TRGetPropertyCount(const TRClass* cls) { return uint16_t(cls->propertyCount); }
uint16_t TRGetEventCount(const TRClass* cls) { return uint16_t(cls->eventCount); }

// Filling the low 16 bits must give all ones, so every higher bit has to be set already. With
// 32-bit entries 0xFFFF0003 passes, while 0 and an address such as 0x00403000 do not.
int IOBJIsStdPropEntry(TRLISTENTRY entry) { return (entry | 0xFFFF) == ~TRLISTENTRY(0); }

const PROPINFO* IOBJPropInfoFromEntry(TRLISTENTRY entry) {
    if (!entry) return nullptr;
    int n = StdNumberOfEntry(entry);
    // A negative number means the entry is itself the address of a record.
    if (n < 0) return reinterpret_cast<const PROPINFO*>(entry);
    // Standard numbers from 4095 up have no record and count as an empty entry.
    return n < 4095 ? StdProperty(UINT(n)) : nullptr;
}

// Does no range check: the class must have a list and the index must be below its propertyCount,
// as IOBJGetProperty makes sure.
const PROPINFO* TRGetProperty(const TRClass* cls, UINT index) {
    return IOBJPropInfoFromEntry(cls->model.properties[index]);
}

const EVENTINFO* TRGetEvent(const TRClass* cls, UINT index) {
    TRLISTENTRY entry = cls->model.events[index];
    // Module classes can hold 0 inside the list, where CopyEventList blanked a standard event, so
    // null does not mean the end of the list.
    if (!entry) return nullptr;
    int n = StdNumberOfEntry(entry);
    if (n < 0) return reinterpret_cast<const EVENTINFO*>(entry);
    return n < 4095 ? StdEvent(UINT(n)) : nullptr;
}

// The name scripts see, as set by NameScriptClass; it can differ from the class name that
// IOBJGetClassName gives.
const char* IOBJGetType(HCTL object) { return object ? MEMStringOrEmpty(object->cls->scriptClassName) : ""; }
const char* IOBJGetClassName(HCTL object) { return object ? object->cls->model.className : ""; }
const char* IOBJGetParentClassName(HCTL object) { return object ? object->cls->model.parentClass : ""; }
const char* IOBJGetDefName(HCTL object) { return object ? object->cls->model.defaultName : ""; }
const char* IOBJGetVBXFileName(HCTL object) { return object ? object->cls->fileTitle : ""; }
UINT IDSGNGetObjectHelpId(HCTL object) { return object ? object->cls->helpContext : 0; }
int IOBJIsParent(HCTL object) { return object && (object->cls->model.flags & MODEL_CONTAINER) ? 1 : 0; }

int IOBJGetTypeFromClassName(void* formArgument, const char* className) {
    auto* form = static_cast<TRForm*>(formArgument);
    UINT index = form ? TRIndexFromClass(form->instance, className) : 0;
    // Turns the 0 of an unknown class into -1, the failure value of this function.
    return index ? int(index) : -1;
}

DWORD IOBJGetClassWndStyle(UINT handle, UINT classIndex) {
    TRClass* cls = ClassByIndex(TRSystemFromHandle(handle), classIndex);
    return cls ? cls->model.windowStyle : 0;
}

UINT IOBJGetClassExtraBytes(UINT handle, UINT classIndex) {
    TRClass* cls = ClassByIndex(TRSystemFromHandle(handle), classIndex);
    return cls ? cls->model.dataSize : 0;
}

UINT IOBJNumProps(HCTL object) { return object ? object->cls->propertyCount : 0; }

const PROPINFO* IOBJGetProperty(HCTL object, UINT index) {
    if (!object || !object->cls->model.properties || index >= object->cls->propertyCount) return nullptr;
    return TRGetProperty(object->cls, index);
}

const PROPINFO* IOBJGetPropertyFromModel(UINT handle, UINT classIndex, UINT index) {
    TRClass* cls = ClassByIndex(TRSystemFromHandle(handle), classIndex);
    if (!cls || index >= cls->propertyCount) return nullptr;
    return TRGetProperty(cls, index);
}

// The index is 0 both for the first property and for no match, so callers have to test the
// returned pointer.
const PROPINFO* IOBJFindPropertyByName(HCTL object, const char* name, int* index) {
    *index = 0;
    for (UINT i = 0; i < IOBJNumProps(object); ++i) {
        const PROPINFO* property = IOBJGetProperty(object, i);
        if (property && lstrcmpiA(property->name, name) == 0) {
            *index = int(i);
            return property;
        }
    }
    return nullptr;
}

// Minus one covers three cases: no object, an index out of range, and a record of the class's own.
int IOBJGetStdPropNumber(HCTL object, UINT index) {
    if (!object || index >= object->cls->propertyCount) return -1;
    return StdNumberOfEntry(object->cls->model.properties[index]);
}

// Compares the coded entries, not names, so a class's own record with the same name as a standard
// property is not found.
int IOBJFindStdProp(HCTL object, UINT n) {
    for (UINT i = 0; object && i < object->cls->propertyCount; ++i)
        if (object->cls->model.properties[i] == TR_STDENTRY(n)) return int(i);
    return -1;
}

// OLE container objects would take their events from their control; no such control
// is part of this build, so their count is what the object already holds.
UINT IOBJGetEventCount(HCTL object) {
    if (!object) return 0;
    if (IsOleContainerClass(object->cls)) return object->objectEventCount;
    return object->cls->eventCount;
}

const EVENTINFO* IOBJGetEvent(HCTL object, UINT index) {
    if (!object || index >= IOBJGetEventCount(object)) return nullptr;
    // The record lies in the object's own array, so the pointer depends on that array and not on
    // the class.
    if (IsOleContainerClass(object->cls)) return &object->objectEvents[index];
    return TRGetEvent(object->cls, index);
}

const char* IOBJGetEventName(HCTL object, UINT index) {
    const EVENTINFO* event = IOBJGetEvent(object, index);
    // A missing event gives an empty text, never null, so callers can compare the answer directly.
    return event && event->name ? event->name : "";
}

// Unlike the property search, letter case counts here.
int IOBJGetEventNumber(HCTL object, const char* name) {
    for (UINT i = 0; i < IOBJGetEventCount(object); ++i) {
        const EVENTINFO* event = IOBJGetEvent(object, i);
        if (event && event->name && strcmp(event->name, name) == 0) return int(i);
    }
    // An OLE container answers 0 for a name it does not hold, the same as for its first event;
    // other objects answer -1.
    return object && IsOleContainerClass(object->cls) ? 0 : -1;
}

const char* IOBJGetEventParms(HCTL object, UINT index) {
    const EVENTINFO* event = IOBJGetEvent(object, index);
    return event && event->profile ? event->profile : "";
}

// Goes by name, so it also finds an event kept as a record of the class or of an OLE container.
// IOBJHasStdEvent, in contrast, accepts just the coded entry in the class's list.
int IOBJGetStdEventIndex(HCTL object, UINT n) {
    if (n >= 4095 || !StdEvent(n)) return -1;
    const char* name = StdEvent(n)->name;
    for (UINT i = 0; i < IOBJGetEventCount(object); ++i) {
        const EVENTINFO* event = IOBJGetEvent(object, i);
        if (event && event->name && strcmp(event->name, name) == 0) return int(i);
    }
    return -1;
}

int IOBJHasStdEvent(HCTL object, UINT n) {
    for (UINT i = 0; object && i < object->cls->eventCount; ++i)
        if (object->cls->model.events[i] == TR_STDENTRY(n)) return 1;
    return 0;
}

// An unknown name gives 0, which is also the number of the first standard event.
UINT IOBJFindStdEventByName(const char* name) {
    for (UINT n = 0; n < StdEventCount(); ++n)
        if (lstrcmpiA(StdEvent(n)->name, name) == 0) return n;
    return 0;
}

// Answers 1 when found, 0 for an unknown id and -1 for a null argument; the output is written just
// when the answer is 1. It searches the events held by the object, not those of its class.
int TRGetControlEventArgTypes(HCTL object, UINT eventId, const uint16_t** types) {
    if (!object || !types) return -1;
    for (UINT i = 0; i < object->objectEventCount; ++i)
        if (object->objectEventIds[i] == eventId) {
            *types = object->objectEvents[i].parameterTypes;
            return 1;
        }
    return 0;
}

// Classes of this engine have no client procedures and no extended property lists.
LPARAM IOBJGetClientControlProc(HCTL) { return 0; }
LPARAM IOBJGetExtPropList(UINT) { return 0; }
int IOBJNumExtProps(UINT) { return 0; }

}  // extern "C"
