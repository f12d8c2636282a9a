#include "ControlProperties.h"
#include <cstring>
#include <string>
#include "FormsEngine.h"
#include "kv.h"
#include "kvvb.h"

namespace kvlang {
namespace {

// The engine's entries, looked up when used (the Language also runs without the engine).
template <class F> F Engine(const char* name) { return FormsEngineEntry<F>(name); }

// Where a property's value travels: the value itself, or for one element of a property
// array the element record whose address stands in for the value.
struct Place {
    TRArrayValue record;
    bool indexed;
    LPARAM Passed() const { return indexed ? reinterpret_cast<LPARAM>(&record) : record.value; }
};
Place Plain(LPARAM value = 0) { return {{value, 1, 2, 0}, false}; }
Place Element(uint32_t element, LPARAM value = 0) { return {{value, 1, 2, int32_t(element)}, true}; }

// Every read starts from 0, so a property the engine does not fill reads as 0; the
// engine's status is not looked at (it raises its own script error).
LPARAM Read(HCTL control, uint32_t property, Place place) {
    if (auto get = Engine<decltype(&TRGetControlProperty)>("TRGetControlProperty"))
        get(control, property, &place.record.value);
    return place.record.value;
}

void Write(HCTL control, uint32_t property, const Place& place) {
    if (auto set = Engine<decltype(&TRSetControlProperty)>("TRSetControlProperty")) set(control, property, place.Passed());
}

ZEL_STRING_DESCR ScriptString(const char* text, size_t length) {
    void* thread = nullptr;
    ZelGetCurrentThread(&thread);
    return ZelCreateStringDescr(thread, text ? text : "", static_cast<uint16_t>(text ? length : 0));
}

// Text properties: the engine hands out a handle of its own, which goes once its text is
// in a Basic string.
ZEL_STRING_DESCR ReadHsz(HCTL control, uint32_t property, Place place) {
    auto hsz = reinterpret_cast<TRHSZ>(Read(control, property, place));
    auto deref = Engine<decltype(&TRDerefHsz)>("TRDerefHsz");
    const char* text = hsz && deref ? deref(hsz) : nullptr;
    ZEL_STRING_DESCR result = ScriptString(text, text ? strlen(text) : 0);
    if (auto destroy = Engine<decltype(&TRDestroyHsz)>("TRDestroyHsz"); hsz && destroy) destroy(hsz);
    return result;
}

ZEL_STRING_DESCR ReadHlstr(HCTL control, uint32_t property, Place place) {
    auto hlstr = reinterpret_cast<HLSTR>(Read(control, property, place));
    if (hlstr == reinterpret_cast<HLSTR>(-1)) hlstr = nullptr;
    UINT length = 0;
    auto deref = Engine<decltype(&TRDerefHlstrLen)>("TRDerefHlstrLen");
    const char* text = hlstr && deref ? deref(hlstr, &length) : nullptr;
    ZEL_STRING_DESCR result = ScriptString(text, text ? length : 0);
    if (auto destroy = Engine<decltype(&TRDestroyHlstr)>("TRDestroyHlstr"); hlstr && destroy) destroy(hlstr);
    return result;
}

// A counted text goes to the engine as a counted string of its own, freed once set.
void WriteHlstr(HCTL control, uint32_t property, const ZEL_STRING_DESCR* value, Place place) {
    auto create = Engine<decltype(&TRCreateHlstr)>("TRCreateHlstr");
    if (!create) return;
    HLSTR hlstr = create(value && value->length ? ZelDescrText(*value) : "", value ? value->length : 0);
    place.record.value = reinterpret_cast<LPARAM>(hlstr);
    Write(control, property, place);
    if (auto destroy = Engine<decltype(&TRDestroyHlstr)>("TRDestroyHlstr"); hlstr && destroy) destroy(hlstr);
}

// A text the engine copies when it is set: the script's own text is handed over.
void WriteHsz(HCTL control, uint32_t property, const ZEL_STRING_DESCR* value, Place place) {
    std::string text = value && value->length ? std::string(ZelDescrText(*value), value->length) : std::string();
    place.record.value = reinterpret_cast<LPARAM>(text.c_str());
    Write(control, property, place);
}

// Pictures and cursors are copied on their way in: the control keeps its own, and the
// script's stays valid whatever the control later does with its copy.
void WritePicture(HCTL control, uint32_t property, uint16_t picture, Place place) {
    HPIC copy = 0;
    if (auto copyPicture = Engine<decltype(&TRCopyPicture)>("TRCopyPicture"); picture && copyPicture)
        copyPicture(&copy, picture, 176);
    place.record.value = copy;
    Write(control, property, place);
}

// A cursor is a record in the Basic engine's memory, named to scripts by its 32-bit address.
void WriteCursor(HCTL control, uint32_t property, uint32_t cursor, Place place) {
    void* copy = nullptr;
    if (auto copyCursor = Engine<decltype(&TRCopyCursor)>("TRCopyCursor"); cursor && copyCursor)
        copyCursor(&copy, ZelEngineAddressToPointer(cursor));
    place.record.value = reinterpret_cast<LPARAM>(copy);
    Write(control, property, place);
}

uint32_t CursorAddress(LPARAM cursor) { return cursor ? ZelPointerToEngineAddress(reinterpret_cast<void*>(cursor)) : 0; }

float AsFloat(LPARAM bits) {
    uint32_t word = static_cast<uint32_t>(bits);
    float value = 0;
    memcpy(&value, &word, sizeof value);
    return value;
}
LPARAM FloatBits(float value) {
    uint32_t word = 0;
    memcpy(&word, &value, sizeof word);
    return static_cast<LPARAM>(word);
}

// The accessors, plain and of one element.
ZEL_STRING_DESCR GetHsz(HCTL c, uint32_t p) { return ReadHsz(c, p, Plain()); }
ZEL_STRING_DESCR GetHszAt(HCTL c, uint32_t p, uint32_t e) { return ReadHsz(c, p, Element(e)); }
void SetHsz(HCTL c, uint32_t p, const ZEL_STRING_DESCR* v) { WriteHsz(c, p, v, Plain()); }
void SetHszAt(HCTL c, uint32_t p, const ZEL_STRING_DESCR* v, uint32_t e) { WriteHsz(c, p, v, Element(e)); }

ZEL_STRING_DESCR GetHlstr(HCTL c, uint32_t p) { return ReadHlstr(c, p, Plain()); }
ZEL_STRING_DESCR GetHlstrAt(HCTL c, uint32_t p, uint32_t e) { return ReadHlstr(c, p, Element(e)); }
void SetHlstr(HCTL c, uint32_t p, const ZEL_STRING_DESCR* v) { WriteHlstr(c, p, v, Plain()); }
void SetHlstrAt(HCTL c, uint32_t p, const ZEL_STRING_DESCR* v, uint32_t e) { WriteHlstr(c, p, v, Element(e)); }

int16_t GetShort(HCTL c, uint32_t p) { return static_cast<int16_t>(Read(c, p, Plain())); }
int16_t GetShortAt(HCTL c, uint32_t p, uint32_t e) { return static_cast<int16_t>(Read(c, p, Element(e))); }
void SetShort(HCTL c, uint32_t p, int16_t v) { Write(c, p, Plain(static_cast<int32_t>(v))); }
void SetShortAt(HCTL c, uint32_t p, int16_t v, uint32_t e) { Write(c, p, Element(e, static_cast<uint16_t>(v))); }

int32_t GetLong(HCTL c, uint32_t p) { return static_cast<int32_t>(Read(c, p, Plain())); }
int32_t GetLongAt(HCTL c, uint32_t p, uint32_t e) { return static_cast<int32_t>(Read(c, p, Element(e))); }
void SetLong(HCTL c, uint32_t p, int32_t v) { Write(c, p, Plain(v)); }
void SetLongAt(HCTL c, uint32_t p, int32_t v, uint32_t e) { Write(c, p, Element(e, v)); }

float GetReal(HCTL c, uint32_t p) { return AsFloat(Read(c, p, Plain())); }
float GetRealAt(HCTL c, uint32_t p, uint32_t e) { return AsFloat(Read(c, p, Element(e))); }
void SetReal(HCTL c, uint32_t p, float v) { Write(c, p, Plain(FloatBits(v))); }
void SetRealAt(HCTL c, uint32_t p, float v, uint32_t e) { Write(c, p, Element(e, FloatBits(v))); }

uint16_t GetPicture(HCTL c, uint32_t p) { return static_cast<uint16_t>(Read(c, p, Plain())); }
int32_t GetPictureAt(HCTL c, uint32_t p, uint32_t e) { return static_cast<int32_t>(Read(c, p, Element(e))); }
void SetPicture(HCTL c, uint32_t p, uint16_t v) { WritePicture(c, p, v, Plain()); }
void SetPictureAt(HCTL c, uint32_t p, uint16_t v, uint32_t e) { WritePicture(c, p, v, Element(e)); }

uint32_t GetCursor(HCTL c, uint32_t p) { return CursorAddress(Read(c, p, Plain())); }
uint32_t GetCursorAt(HCTL c, uint32_t p, uint32_t e) { return CursorAddress(Read(c, p, Element(e))); }
void SetCursor(HCTL c, uint32_t p, uint32_t v) { WriteCursor(c, p, v, Plain()); }
void SetCursorAt(HCTL c, uint32_t p, uint32_t v, uint32_t e) { WriteCursor(c, p, v, Element(e)); }

struct Row {
    uint32_t types[7];
    void* get;
    void* set;
    void* getAt;
    void* setAt;
};
template <class F> void* Address(F f) { return reinterpret_cast<void*>(f); }
const Row kRows[] = {
    {{TRDATA_HSZ}, Address(&GetHsz), Address(&SetHsz), Address(&GetHszAt), Address(&SetHszAt)},
    {{TRDATA_SHORT, TRDATA_BOOL, TRDATA_ENUM}, Address(&GetShort), Address(&SetShort), Address(&GetShortAt),
     Address(&SetShortAt)},
    {{TRDATA_LONG, TRDATA_COLOR, TRDATA_XPOS, TRDATA_XSIZE, TRDATA_YPOS, TRDATA_YSIZE, TRDATA_OBJECT}, Address(&GetLong),
     Address(&SetLong), Address(&GetLongAt), Address(&SetLongAt)},
    {{TRDATA_REAL}, Address(&GetReal), Address(&SetReal), Address(&GetRealAt), Address(&SetRealAt)},
    {{TRDATA_PICTURE}, Address(&GetPicture), Address(&SetPicture), Address(&GetPictureAt), Address(&SetPictureAt)},
    {{TRDATA_HLSTR}, Address(&GetHlstr), Address(&SetHlstr), Address(&GetHlstrAt), Address(&SetHlstrAt)},
    {{TRDATA_CURSOR}, Address(&GetCursor), Address(&SetCursor), Address(&GetCursorAt), Address(&SetCursorAt)},
};

}  // namespace

void* SelectPropertyAccessors(uint32_t dataType, int indexed, int set) {
    if (dataType == 0) return nullptr;
    for (const Row& row : kRows)
        for (uint32_t type : row.types)
            if (type == dataType) return indexed ? (set ? row.setAt : row.getAt) : (set ? row.set : row.get);
    return nullptr;
}

}  // namespace kvlang
