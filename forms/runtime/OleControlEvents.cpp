// The events of an OLE container control: the control describes the events of the OLE
// control it holds (messages 0x1220 and 0x1225), the engine keeps them as the object's
// event list, and fires them when the control calls the entry it was given (0x1224).
#include <cstring>
#include "Engine.h"

namespace {

enum : UINT { kTypeRecordMessage = 0x1220, kEventRecordMessage = 0x1225, kEventEntryMessage = 0x1224, kModeMessage = 0x121A };
enum : UINT { kTypeRecordSize = 44, kEventRecordSize = 2816, kParameterRecordSize = 68, kMaxParameters = 40 };
enum : uint16_t { kInteger = 1, kLong = 2, kSingle = 3, kDouble = 4, kCurrency = 5, kString = 6, kVariant = 8,
                  kObject = 21, kArrayBit = 0x2000 };

uint32_t U32(const uint8_t* bytes) { return uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24); }

// An OLE type code (its low twelve bits) as the script bridge's argument type. Types the
// bridge has no own code for travel as Integer. Currency keeps its own 8-byte code and a
// user-defined type (an enumeration) travels as the Long it is, so that no value is cut.
uint16_t ScriptType(uint32_t vt) {
    uint16_t array = (vt & VT_ARRAY) ? kArrayBit : 0;
    switch (vt & 0xFFF) {
    case VT_I4: case VT_INT: case VT_USERDEFINED: return kLong | array;
    case VT_R4: return kSingle | array;
    case VT_R8: return kDouble | array;
    case VT_CY: return kCurrency | array;
    case VT_BSTR: return kString | array;
    case VT_DISPATCH: return kObject | array;
    case VT_VARIANT: return kVariant | array;
    default: return kInteger | array;
    }
}

// The Basic type name of a bridge type, as the event's profile declares the parameter.
const char* ScriptTypeName(uint16_t type) {
    switch (type & ~kArrayBit) {
    case kLong: return "Long";
    case kSingle: return "Single";
    case kDouble: return "Double";
    case kCurrency: return "Currency";
    case kString: return "String";
    case kObject: return "Object";
    case kVariant: return "Variant";
    default: return "Integer";
    }
}

// The bytes a parameter of the type takes in the event's parameter block.
uint16_t ScriptTypeBytes(uint16_t type) {
    switch (type & ~kArrayBit) {
    case kInteger: return 2;
    case kDouble: case kCurrency: return 8;
    default: return 4;
    }
}

void FreeEvents(IObject* object) {
    for (UINT i = 0; object->objectEvents && i < object->objectEventCount; ++i) {
        EVENTINFO& event = object->objectEvents[i];
        MEMFree(const_cast<char*>(event.name));
        MEMFree(const_cast<char*>(event.profile));
        MEMFree(const_cast<uint16_t*>(event.parameterTypes));
    }
    MEMFree(object->objectEvents);
    MEMFree(object->objectEventIds);
    object->objectEvents = nullptr;
    object->objectEventIds = nullptr;
    object->objectEventCount = 0;
}

// One event from its description record: name, parameter types and profile text.
bool TakeEvent(TRForm* form, const uint8_t* record, EVENTINFO* event, UINT* id) {
    char name[32] = {};
    memcpy(name, record + 4, 31);
    *id = U32(record + 36);
    int count = int(int32_t(U32(record + 40)));
    if (count < 0) count = 0;
    if (count > int(kMaxParameters)) count = kMaxParameters;
    event->name = FormString(form, name);
    event->parameterCount = uint16_t(count);
    event->blockSize = 0;
    auto* types = static_cast<uint16_t*>(MEMAlloc(form->heap, UINT((count + 1) * sizeof(uint16_t))));
    char* profile = static_cast<char*>(MEMAlloc(form->heap, UINT(count * 80 + 1)));
    if (!event->name || !types || !profile) {
        MEMFree(const_cast<char*>(event->name));
        event->name = nullptr;
        MEMFree(types);
        MEMFree(profile);
        return false;
    }
    profile[0] = 0;
    for (int p = 0; p < count; ++p) {
        const uint8_t* parameter = record + 96 + p * kParameterRecordSize;
        char parameterName[32] = {};
        memcpy(parameterName, parameter, 31);
        types[p] = ScriptType(U32(parameter + 32));
        event->blockSize = uint16_t(event->blockSize + ScriptTypeBytes(types[p]));
        char* end = profile + strlen(profile);
        wsprintfA(end, "%s%s%s As %s", p ? ", " : "", parameterName[0] ? parameterName : "Arg",
                  (types[p] & kArrayBit) ? "()" : "", ScriptTypeName(types[p]));
    }
    event->parameterTypes = types;
    event->profile = profile;
    return true;
}

// The length of the object's script table: its own event count, or, for a run object that
// shares its design object's table, the design object's.
UINT ScriptTableLength(HCTL object) {
    HCTL design = object->designCounterpart;
    if (design && object->scripts == design->scripts) return design->objectEventCount;
    return object->objectEventCount;
}

}  // namespace

void TellOleContainersMode(TRForm* form, UINT mode) {
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!IsOleContainerClass(object->cls)) continue;
        TRSendControlMsg(object, kModeMessage, mode == kModeRun ? 2 : 1, 0);
        if (mode == kModeRun) TRSendControlMsg(object, kEventEntryMessage, 0, reinterpret_cast<LPARAM>(&IOBJFireByEventId));
    }
}

void FreeOleControlEvents(HCTL object) {
    if (object) FreeEvents(object);
}

extern "C" {

int CALLBACK IOBJFireByEventId(HCTL object, LONG member, LPARAM* arguments) {
    if (!object) return -1;
    for (UINT i = 0; i < object->objectEventCount; ++i)
        if (object->objectEventIds[i] == UINT(member))
            return TRFireEvent(object, i, reinterpret_cast<void**>(arguments));
    return -1;
}

int IOBJLoadOleEvents(HCTL object) {
    if (!object || !IsOleContainerClass(object->cls)) return -1;
    TRForm* form = object->form;
    uint8_t type[kTypeRecordSize] = {};
    if (TRSendControlMsg(object, kTypeRecordMessage, 0, reinterpret_cast<LPARAM>(type)) != 1) return -1;
    UINT count = U32(type + 36);
    if (count > 1000) return -1;
    // A script table made for other events would no longer match them.
    if (object->scripts && count != ScriptTableLength(object)) return -1;
    FreeEvents(object);
    if (count == 0) return 0;
    object->objectEvents = static_cast<EVENTINFO*>(MEMAlloc(form->heap, UINT(count * sizeof(EVENTINFO))));
    object->objectEventIds = static_cast<UINT*>(MEMAlloc(form->heap, UINT(count * sizeof(UINT))));
    auto* record = static_cast<uint8_t*>(MEMAlloc(form->heap, kEventRecordSize));
    bool ok = object->objectEvents && object->objectEventIds && record;
    for (UINT i = 0; ok && i < count; ++i) {
        memset(record, 0, kEventRecordSize);
        TRSendControlMsg(object, kEventRecordMessage, i, reinterpret_cast<LPARAM>(record));
        object->objectEvents[i] = EVENTINFO();
        ok = TakeEvent(form, record, &object->objectEvents[i], &object->objectEventIds[i]);
        if (ok) object->objectEventCount = i + 1;
    }
    MEMFree(record);
    if (!ok) {
        FreeEvents(object);
        return -1;
    }
    TRSendControlMsg(object, kEventEntryMessage, 0, reinterpret_cast<LPARAM>(&IOBJFireByEventId));
    return 0;
}

}  // extern "C"
