// The one path of property values: find the property's record, check a new value, move
// it between the caller and the per-control data area or the control procedure (0x1003
// get, 0x1005 set), let the host's property callback see changes, release what a
// refused set leaves behind and raise errors into a running form's script.
#include <cstring>
#include "Engine.h"
#include "ToolWindows.h"
#include "Cursors.h"

namespace {

enum : uint32_t {
    kArray = 0x100, kSetData = 0x200, kSetMessage = 0x400, kGetData = 0x2000, kGetMessage = 0x4000,
};

UINT DataType(const PROPINFO* property) { return property->flags & 0xFF; }
bool IsArray(const PROPINFO* property) { return (property->flags & kArray) != 0; }

bool IsPointerType(UINT type) {
    return type == TRDATA_HSZ || type == TRDATA_HLSTR || type == TRDATA_OBJECT || type == TRDATA_CURSOR;
}
bool IsSmallType(UINT type) { return type == TRDATA_SHORT || type == TRDATA_BOOL || type == TRDATA_ENUM; }

// Where the value lives in the per-control data area. Texts, strings, objects and cursors
// take a pointer-wide slot, pictures and SHORT a 16-bit word, ENUM and BOOL a byte (or a
// field of the 16-bit word), everything else 32 bits.
char* DataSlot(HCTL object, const PROPINFO* property) {
    return static_cast<char*>(TRDerefControl(object)) + property->dataOffset;
}

template <typename T> T Load(const char* slot) {
    T value;
    memcpy(&value, slot, sizeof value);
    return value;
}
template <typename T> void Store(char* slot, T value) { memcpy(slot, &value, sizeof value); }

int ReadSmall(const char* slot, const PROPINFO* property) {
    if (property->bitInfo) {
        int position = property->bitInfo & 0x0F, mask = property->bitInfo >> 4;
        return (Load<uint16_t>(slot) >> position) & mask;
    }
    return DataType(property) == TRDATA_SHORT ? Load<int16_t>(slot) : Load<uint8_t>(slot);
}

void WriteSmall(char* slot, const PROPINFO* property, int value) {
    if (DataType(property) == TRDATA_BOOL) value = (value & 0xFF) ? 15 : 0;
    if (property->bitInfo) {
        int position = property->bitInfo & 0x0F, mask = property->bitInfo >> 4;
        auto word = Load<uint16_t>(slot);
        word = uint16_t((word & ~(mask << position)) | ((value & mask) << position));
        Store(slot, word);
    } else if (DataType(property) == TRDATA_SHORT) {
        Store(slot, int16_t(value));
    } else {
        Store(slot, uint8_t(value));
    }
}

void StoreInDataArea(HCTL object, const PROPINFO* property, LPARAM value) {
    char* slot = DataSlot(object, property);
    switch (UINT type = DataType(property)) {
    case TRDATA_HSZ:
        if (TRHSZ old = Load<TRHSZ>(slot)) TRDestroyHsz(old);
        Store(slot, TRCreateHsz(object->heap, reinterpret_cast<const char*>(value)));
        break;
    case TRDATA_HLSTR:
        TRDestroyHlstr(Load<HLSTR>(slot));
        Store(slot, CopyHlstr(reinterpret_cast<HLSTR>(value)));
        break;
    case TRDATA_PICTURE:
        TRFreePic(Load<HPIC>(slot));
        Store(slot, HPIC(value));
        break;
    default:
        if (IsSmallType(type)) WriteSmall(slot, property, int(value));
        else if (IsPointerType(type)) Store(slot, value);
        else Store(slot, uint32_t(value));
        break;
    }
}

void ReadFromDataArea(HCTL object, const PROPINFO* property, LPARAM* value) {
    const char* slot = DataSlot(object, property);
    switch (UINT type = DataType(property)) {
    case TRDATA_HSZ: *value = LPARAM(TRCreateHsz(object->heap, TRDerefHsz(Load<TRHSZ>(slot)))); break;
    case TRDATA_HLSTR:
        if (HLSTR copy = CopyHlstr(Load<HLSTR>(slot))) *value = LPARAM(copy);
        break;
    case TRDATA_PICTURE: *value = Load<HPIC>(slot); break;
    case TRDATA_BOOL: *value = ReadSmall(slot, property) ? 1 : 0; break;
    case TRDATA_REAL: *value = Load<uint32_t>(slot); break;
    default:
        if (IsSmallType(type)) *value = ReadSmall(slot, property);
        else if (IsPointerType(type)) *value = Load<LPARAM>(slot);
        else *value = Load<int32_t>(slot);
        break;
    }
}

// SHORT, BOOL and ENUM come from the control through a word of the engine.
void AskSmall(HCTL object, UINT index, UINT type, LPARAM* value) {
    LPARAM word = 0;
    TRSendControlMsg(object, 0x1003, index, reinterpret_cast<LPARAM>(&word));
    if (type == TRDATA_SHORT) *value = int16_t(word);
    else if (type == TRDATA_ENUM) *value = word & 0x0F;
    else *value = (word & 0x0F) ? 1 : 0;
}

bool KnownType(UINT type) { return (type >= TRDATA_HSZ && type <= TRDATA_HLSTR) || type == TRDATA_OBJECT || type == TRDATA_CURSOR; }

// The data area answers these reads alone; 32-bit values and whole-byte ENUMs read there
// are also asked from the control, which may keep a newer value.
bool DataAnswersAlone(const PROPINFO* property) {
    UINT type = DataType(property);
    if (type == TRDATA_ENUM) return property->bitInfo != 0;
    return type == TRDATA_HSZ || type == TRDATA_HLSTR || type == TRDATA_REAL || type == TRDATA_PICTURE ||
           type == TRDATA_SHORT || type == TRDATA_BOOL;
}

bool FormBusy(TRForm* form) { return form->destroying || form->loading || form->copying; }

int Refuse(HCTL object, const PROPINFO* property, LPARAM value, int error) {
    ReleasePropertyValue(DataType(property), value);
    RaiseScriptError(object->form, error);
    return error;
}

int SetClassProperty(HCTL object, UINT index, const PROPINFO* property, LPARAM value) {
    UINT type = DataType(property);
    if (type == 0 || type > TRDATA_CURSOR || type == TRDATA_OBJECT) return 5120;
    int result = 0;
    if ((property->flags & kSetData) && !IsArray(property)) StoreInDataArea(object, property, value);
    if (property->flags & kSetMessage) {
        LPARAM sent = value;
        if (type == TRDATA_BOOL && !IsArray(property)) sent = (value & 0xFF) ? -1 : 0;
        result = int16_t(TRSendControlMsg(object, 0x1005, index, sent));
    }
    return result;
}

}  // namespace

// A control releases the pictures of its data area when its window ends; a window made
// again for a style change keeps them, so each takes one more reference first.
void ReferenceDataAreaPictures(HCTL object) {
    for (UINT index = 0; index < IOBJNumProps(object); ++index) {
        const PROPINFO* property = IOBJGetProperty(object, index);
        if (IOBJGetStdPropNumber(object, index) >= 0 || !property || IsArray(property)) continue;
        if (DataType(property) == TRDATA_PICTURE && (property->flags & kSetData))
            TRRefPic(Load<HPIC>(DataSlot(object, property)));
    }
}

// The texts and strings in a control's data area were made by the engine when their
// properties were set; they go with the control's record, which outlives its windows.
void ReleaseDataAreaTexts(HCTL object) {
    if (!TRDerefControl(object)) return;
    for (UINT index = 0; index < IOBJNumProps(object); ++index) {
        const PROPINFO* property = IOBJGetProperty(object, index);
        if (IOBJGetStdPropNumber(object, index) >= 0 || !property || IsArray(property) || !(property->flags & kSetData))
            continue;
        char* slot = DataSlot(object, property);
        if (DataType(property) == TRDATA_HSZ) {
            if (TRHSZ text = Load<TRHSZ>(slot)) TRDestroyHsz(text);
            Store(slot, TRHSZ(nullptr));
        } else if (DataType(property) == TRDATA_HLSTR) {
            TRDestroyHlstr(Load<HLSTR>(slot));
            Store(slot, HLSTR(nullptr));
        }
    }
}

void ReleasePropertyValue(UINT dataType, LPARAM value) {
    if (dataType == TRDATA_PICTURE) TRFreePic(HPIC(value));
    else if (dataType == TRDATA_CURSOR) IOBJDeleteCursor(reinterpret_cast<void*>(value));
}

void ReplaceCursor(void** field, LPARAM value) {
    ReleasePropertyValue(TRDATA_CURSOR, LPARAM(*field));
    *field = reinterpret_cast<void*>(value);
}

void RaiseScriptError(TRForm* form, int errorId) {
    const TRScriptBridge* bridge = ScriptBridge();
    if (form && form->mode == kModeRun && bridge && bridge->raiseError) bridge->raiseError(form, errorId);
}

// A standard property named by bit 0x8000 becomes the class's index of it; a class that
// does not list it raises 5121 in a running script.
int ResolveStdIndex(HCTL object, UINT* index) {
    if (!(*index & 0x8000)) return 0;
    int found = IOBJFindStdProp(object, *index & 0x7FFF);
    if (found < 0) {
        RaiseScriptError(object->form, 5121);
        return 5121;
    }
    *index = UINT(found);
    return 0;
}

int VBX_SetProperty(HCTL object, UINT index, LPARAM value) {
    const PROPINFO* property = IOBJGetProperty(object, index);
    if (!property) return 0;
    int standard = IOBJGetStdPropNumber(object, index);
    if (!object->form->loading) {
        if (int error = TRCheckPropertyValue(object, index, value, property, standard))
            return Refuse(object, property, value, error);
    }
    if (index == object->cls->model.valueProperty) TRSetControlFlags(object, 0x10, 0x10);
    if (standard == 40) FormStringReplace(object->form, &object->dataSource, reinterpret_cast<const char*>(value));
    if (standard >= 0) {
        BASEPreSet(object, index, value);
        return int16_t(TRSendControlMsg(object, 0x1005, index, value));
    }
    int result = SetClassProperty(object, index, property, value);
    return result ? Refuse(object, property, value, result) : 0;
}

int VBX_GetProperty(HCTL object, UINT index, LPARAM* value) {
    if (IOBJGetStdPropNumber(object, index) >= 0) return int(TRSendControlMsg(object, 0x1003, index, LPARAM(value)));
    const PROPINFO* property = IOBJGetProperty(object, index);
    if (!property) return 0;
    UINT type = DataType(property);
    if (!KnownType(type)) {
        RaiseScriptError(object->form, 5121);
        return 0;
    }
    *value = type == TRDATA_HLSTR ? -1 : 0;
    if (IsArray(property)) return int(TRSendControlMsg(object, 0x1003, index, LPARAM(value)));
    if (property->flags & kGetData) {
        ReadFromDataArea(object, property, value);
        if (DataAnswersAlone(property)) return 0;
    }
    if (!(property->flags & kGetMessage)) return 0;
    if (IsSmallType(type)) AskSmall(object, index, type, value);
    else TRSendControlMsg(object, 0x1003, index, LPARAM(value));
    return 0;
}

extern "C" {

int TRGetControlProperty(HCTL object, UINT index, LPARAM* value) {
    if (!object || ResolveStdIndex(object, &index)) return 0;
    VBX_GetProperty(object, index, value);
    return 0;
}

int TRSetControlProperty(HCTL object, UINT index, LPARAM value) {
    if (!object) return 0;
    if (int error = ResolveStdIndex(object, &index)) return error;
    const PROPINFO* property = IOBJGetProperty(object, index);
    TRPROPCALLBACK callback = object->cls->propertyCallback;
    if (property && callback && !FormBusy(object->form) && KnownType(DataType(property)) &&
        LOWORD(callback(object, 0x1005, index, value)))
        return 0;
    int result = VBX_SetProperty(object, index, value);
    // The property window shows the object's values afresh after a change from elsewhere.
    if (!result && object->form->mode == kModeDesign && !object->form->loading)
        INFOPropertyWasSet(static_cast<INFOWINDOW*>(object->form->instanceRecord->propertyWindow), object);
    return result;
}

int TRSetControlPropertyNC(HCTL object, UINT index, LPARAM value) {
    return object ? VBX_SetProperty(object, index, value) : 0;
}

}  // extern "C"
