// The typed property accessors that scripts bind to: one pair per data-type family, and
// the array forms, which pass the 12-byte array value block. Every getter starts from a
// zero value, so a property that yields nothing reads as 0.
#include <cstring>
#include "Engine.h"
#include "FloatSlots.h"

namespace {

// Script values of each type are packed into one LPARAM and passed to TRGetControlProperty or
// TRSetControlProperty, which do the checking and the storing. Plain getters come through this
// helper, array forms through GetElement and SetElement, which wrap the value and element number
// in a block on the stack. Texts are passed as characters, strings as handles, and pictures and
// cursors as copies that the property takes over.
LPARAM Get(HCTL object, UINT index) {
    LPARAM value = 0;
    TRGetControlProperty(object, index, &value);
    return value;
}

// The address passed is that of the value field, through which the control also reaches the
// element number, and the answer comes back in the same field.
LPARAM GetElement(HCTL object, UINT index, int element) {
    TRArrayValue block = {0, 1, 2, element};
    TRGetControlProperty(object, index, &block.value);
    return block.value;
}

// The block dies when this returns, so the control must take the value out during the call.
int SetElement(HCTL object, UINT index, LPARAM value, int element) {
    TRArrayValue block = {value, 1, 2, element};
    return TRSetControlProperty(object, index, LPARAM(&block));
}

// VBX_GetProperty presets a string property's value to -1 and leaves it there when there is no
// string; a script must see null instead of that marker.
HLSTR NoneAsNull(LPARAM value) { return value == -1 ? nullptr : reinterpret_cast<HLSTR>(value); }

}  // namespace

extern "C" {

// Keeps the low 16 bits as a signed number, so 0xFFFF reads as -1.
int16_t PropertyGetWord(HCTL object, UINT index) { return int16_t(Get(object, index)); }
int16_t PropertyGetWordArray(HCTL object, UINT index, int element) { return int16_t(GetElement(object, index, element)); }
int PropertySetWord(HCTL object, UINT index, int16_t value) { return TRSetControlProperty(object, index, value); }
int PropertySetWordArray(HCTL object, UINT index, int16_t value, int element) {
    return SetElement(object, index, value, element);
}

int32_t PropertyGetLong(HCTL object, UINT index) { return int32_t(Get(object, index)); }
int32_t PropertyGetLongArray(HCTL object, UINT index, int element) { return int32_t(GetElement(object, index, element)); }
int PropertySetLong(HCTL object, UINT index, int32_t value) { return TRSetControlProperty(object, index, value); }
int PropertySetLongArray(HCTL object, UINT index, int32_t value, int element) {
    return SetElement(object, index, value, element);
}

// The value travels in the form FloatBits gives it and AsFloat turns it back; a plain cast to an
// integer would make 1.5 into 1.
double PropertyGetFloat(HCTL object, UINT index) { return AsFloat(Get(object, index)); }
double PropertyGetFloatArray(HCTL object, UINT index, int element) { return AsFloat(GetElement(object, index, element)); }
int PropertySetFloat(HCTL object, UINT index, float value) { return TRSetControlProperty(object, index, FloatBits(value)); }
int PropertySetFloatArray(HCTL object, UINT index, float value, int element) {
    return SetElement(object, index, FloatBits(value), element);
}

// For a text kept in the data area this is a fresh copy made on the object's heap, not the
// property's own handle.
TRHSZ PropertyGetHSZ(HCTL object, UINT index) { return reinterpret_cast<TRHSZ>(Get(object, index)); }
TRHSZ PropertyGetHSZArray(HCTL object, UINT index, int element) {
    return reinterpret_cast<TRHSZ>(GetElement(object, index, element));
}
// Passes the characters, not the handle, because StoreInDataArea builds its own text from a
// character pointer.
int PropertySetHSZ(HCTL object, UINT index, TRHSZ value) {
    return TRSetControlProperty(object, index, LPARAM(TRDerefHsz(value)));
}
int PropertySetHSZArray(HCTL object, UINT index, TRHSZ value, int element) {
    return SetElement(object, index, LPARAM(TRDerefHsz(value)), element);
}

HLSTR PropertyGetHLSTR(HCTL object, UINT index) { return NoneAsNull(Get(object, index)); }
HLSTR PropertyGetHLSTRArray(HCTL object, UINT index, int element) {
    return NoneAsNull(GetElement(object, index, element));
}
// Unlike a text, the string goes as its handle; StoreInDataArea copies it, so the caller keeps its
// own.
int PropertySetHLSTR(HCTL object, UINT index, HLSTR value) { return TRSetControlProperty(object, index, LPARAM(value)); }
int PropertySetHLSTRArray(HCTL object, UINT index, HLSTR value, int element) {
    return SetElement(object, index, LPARAM(value), element);
}

// The property receives its own copy; the caller keeps its picture.
HPIC PropertyGetPicture(HCTL object, UINT index) { return HPIC(Get(object, index)); }
// Neither picture getter adds a reference, so a caller that keeps the handle needs TRRefPic.
HPIC PropertyGetPictureArray(HCTL object, UINT index, int element) { return HPIC(GetElement(object, index, element)); }
int PropertySetPicture(HCTL object, UINT index, HPIC value) {
    // The extra reference must come before the set, which releases the old picture. Setting the
    // same picture again takes a count of 1 to 2 and back to 1; without it the count would reach 0
    // and delete the picture. A refused set gives the reference back.
    return TRSetControlProperty(object, index, TRCopyHPic(value));
}
int PropertySetPictureArray(HCTL object, UINT index, HPIC value, int element) {
    return SetElement(object, index, TRCopyHPic(value), element);
}

// A getter answers the record the property holds (still the property's); a setter hands
// the property a copy of the caller's cursor, which the property then owns.
void* PropertyGetCursor(HCTL object, UINT index) { return reinterpret_cast<void*>(Get(object, index)); }
void* PropertyGetCursorArray(HCTL object, UINT index, int element) {
    return reinterpret_cast<void*>(GetElement(object, index, element));
}
int PropertySetCursor(HCTL object, UINT index, void* value) {
    void* copy = nullptr;
    TRCopyCursor(&copy, value);
    // If the value is refused, VBX_SetProperty deletes this copy, and the caller's cursor is
    // untouched.
    return TRSetControlProperty(object, index, LPARAM(copy));
}
int PropertySetCursorArray(HCTL object, UINT index, void* value, int element) {
    void* copy = nullptr;
    TRCopyCursor(&copy, value);
    return SetElement(object, index, LPARAM(copy), element);
}

}  // extern "C"
