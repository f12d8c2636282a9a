// Property values read and set in the control's data area for the form-file code.
#include "PropertyStore.h"
#include <cstring>

namespace {

uint8_t* FieldOf(HCTL object, const PROPINFO* info) {
    return static_cast<uint8_t*>(TRDerefControl(object)) + info->dataOffset;
}

// Bytes the field takes in the data area.
UINT FieldWidth(UINT type) {
    switch (type) {
    case TRDATA_HSZ: case TRDATA_HLSTR: return sizeof(char*);
    case TRDATA_SHORT: case TRDATA_BOOL: case TRDATA_ENUM: case TRDATA_PICTURE: return 2;
    case TRDATA_LONG: case TRDATA_COLOR: case TRDATA_REAL: case TRDATA_XPOS: case TRDATA_XSIZE:
    case TRDATA_YPOS: case TRDATA_YSIZE: return 4;
    default: return 0;
    }
}

bool Fits(HCTL object, const PROPINFO* info) {
    UINT width = FieldWidth(PROPDataType(info));
    return width && info->dataOffset + width <= object->cls->model.dataSize;
}

}  // namespace

UINT PROPDataType(const PROPINFO* info) { return info->flags & 0xFF; }

bool PROPGetValue(HCTL object, const PROPINFO* info, LPARAM* value) {
    *value = 0;
    if (!Fits(object, info)) return false;
    uint8_t* field = FieldOf(object, info);
    switch (PROPDataType(info)) {
    case TRDATA_HSZ: case TRDATA_HLSTR: {
        char* text;
        memcpy(&text, field, sizeof text);
        *value = reinterpret_cast<LPARAM>(text ? text : "");
        return true;
    }
    case TRDATA_SHORT: case TRDATA_BOOL: case TRDATA_ENUM: case TRDATA_PICTURE: {
        int16_t v;
        memcpy(&v, field, 2);
        if (info->bitInfo) v = int16_t((v >> (info->bitInfo & 0x0F)) & (info->bitInfo >> 4));
        *value = PROPDataType(info) == TRDATA_PICTURE ? LPARAM(uint16_t(v)) : LPARAM(v);
        return true;
    }
    default: {
        int32_t v;
        memcpy(&v, field, 4);
        *value = PROPDataType(info) == TRDATA_REAL ? LPARAM(uint32_t(v)) : LPARAM(v);
        return true;
    }
    }
}

bool PROPSetValue(HCTL object, const PROPINFO* info, LPARAM value) {
    if (!Fits(object, info)) return false;
    uint8_t* field = FieldOf(object, info);
    switch (PROPDataType(info)) {
    case TRDATA_HSZ: case TRDATA_HLSTR: {
        char* old;
        memcpy(&old, field, sizeof old);
        char* text = FormString(object->form, reinterpret_cast<const char*>(value));
        if (!text) return false;
        MEMFree(old);
        memcpy(field, &text, sizeof text);
        return true;
    }
    case TRDATA_SHORT: case TRDATA_BOOL: case TRDATA_ENUM: case TRDATA_PICTURE: {
        int16_t v = int16_t(value);
        if (info->bitInfo) {
            int16_t old;
            memcpy(&old, field, 2);
            int shift = info->bitInfo & 0x0F, mask = info->bitInfo >> 4;
            v = int16_t((old & ~(mask << shift)) | ((v & mask) << shift));
        }
        memcpy(field, &v, 2);
        return true;
    }
    default: {
        int32_t v = int32_t(value);
        memcpy(field, &v, 4);
        return true;
    }
    }
}

bool PROPHoldsDefault(HCTL object, const PROPINFO* info) {
    LPARAM value;
    if (!PROPGetValue(object, info, &value)) return false;
    UINT type = PROPDataType(info);
    if (type == TRDATA_HSZ || type == TRDATA_HLSTR) return reinterpret_cast<const char*>(value)[0] == 0;
    if (type == TRDATA_REAL) {
        float f;
        uint32_t bits = uint32_t(value);
        memcpy(&f, &bits, 4);
        return f == float(info->defaultValue);
    }
    return int32_t(value) == info->defaultValue;
}

void PROPSetDefault(HCTL object, const PROPINFO* info) {
    UINT type = PROPDataType(info);
    if (type == TRDATA_HSZ || type == TRDATA_HLSTR) {
        PROPSetValue(object, info, reinterpret_cast<LPARAM>(""));
    } else if (type == TRDATA_REAL) {
        float f = float(info->defaultValue);
        uint32_t bits;
        memcpy(&bits, &f, 4);
        PROPSetValue(object, info, LPARAM(bits));
    } else {
        PROPSetValue(object, info, info->defaultValue);
    }
}
