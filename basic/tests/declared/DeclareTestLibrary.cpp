// A library for the tests of Declare statements: routines of every argument and result
// shape a declared procedure may have, as plain C functions of the x64 convention.
#include <windows.h>
#include <oleauto.h>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>
#include "kvvb.h"

#define EXPORT extern "C" __declspec(dllexport)

// Records of Basic are packed: members follow each other without padding.
#pragma pack(push, 1)
struct Sample {
    int16_t small;
    int32_t large;
    double real;
    char name[8];   // String * 8
};
#pragma pack(pop)

EXPORT int16_t AddIntegers(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }
EXPORT int32_t MultiplyLongs(int32_t a, int32_t b) { return a * b; }
EXPORT float HalfOf(float v) { return v / 2; }
EXPORT int64_t AddCurrency(int64_t a, int64_t b) { return a + b; }   // Currency: value * 10000
// Six arguments: the last two go on the machine stack.
EXPORT double Weighted(int32_t a, double b, float c, int16_t d, double e, int32_t f) {
    return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000.0;
}
EXPORT void IncrementLong(int32_t* value) { ++*value; }
EXPORT void IncrementInteger(int16_t* value) { ++*value; }
EXPORT void ScaleDouble(double* value, double factor) { *value *= factor; }
EXPORT void AddToCurrency(int64_t* value, int64_t amount) { *value += amount; }
EXPORT int32_t UpperInPlace(char* text) {
    int32_t n = 0;
    for (; text[n]; ++n) text[n] = static_cast<char>(toupper(static_cast<unsigned char>(text[n])));
    return n;
}
EXPORT void FillSample(Sample* s) {
    s->small = static_cast<int16_t>(s->small * 2);
    s->large += 1000;
    s->real /= 4;
    memcpy(s->name, "FILLED  ", 8);
}
EXPORT int32_t PeekLong(const void* p) { return *static_cast<const int32_t*>(p); }
EXPORT int32_t TextLength(const void* p) { return static_cast<int32_t>(strlen(static_cast<const char*>(p))); }
EXPORT const char* Greeting(int32_t which) { return which ? "good evening" : "hello"; }
EXPORT int32_t VariantKind(const ZEL_VARIANT* v) { return v->type; }
EXPORT int32_t VariantLongOf(const ZEL_VARIANT* v) { return v->type == 3 ? v->value.i4 : -1; }
EXPORT int32_t DescriptorLength(const ZEL_STRING_DESCR* d) { return d->length; }
EXPORT void MakeVariantLong(ZEL_VARIANT* result, int32_t value) {
    memset(result, 0, sizeof *result);
    result->type = 3;
    result->value.i4 = value;
}
// Writes a Long `offset` bytes from `place`: a broken routine that reaches past the
// variable it was given.
EXPORT void PokeLong(void* place, int32_t offset, int32_t value) {
    memcpy(static_cast<char*>(place) + offset, &value, sizeof value);
}
EXPORT int32_t CountCalls() {
    static int32_t calls = 0;
    return ++calls;
}
// Reads a Long at any address: given 0 it faults, as a broken routine would.
EXPORT int32_t ReadAt(intptr_t address) { return *reinterpret_cast<volatile int32_t*>(address); }
EXPORT int32_t SubtractLongs(int32_t a, int32_t b) { return a - b; }
// Overwrites `count` bytes from `place` with `fill`, past the variable it was given, then
// faults: a broken routine that leaves the caller's frame in ruins.
EXPORT void ScribbleAndFault(void* place, int32_t count, int32_t fill) {
    memset(place, fill, size_t(count));
    *reinterpret_cast<volatile int32_t*>(uintptr_t(0)) = 0;
}

// Routines of the OLE-string convention: Strings arrive as BSTRs (a text that is no BSTR
// gives -1), come back as BSTRs, and Variants are OLE VARIANTs.
static bool IsBstr(BSTR text) { return !text || SysStringLen(text) == wcslen(text); }
EXPORT int32_t BstrLength(BSTR text) { return IsBstr(text) ? static_cast<int32_t>(SysStringLen(text)) : -1; }
EXPORT void BstrShout(BSTR* text) {
    if (!IsBstr(*text)) return;
    std::wstring loud(*text ? *text : L"");
    for (wchar_t& c : loud) c = static_cast<wchar_t>(towupper(c));
    SysFreeString(*text);
    *text = SysAllocString((loud + L", LOUDER!").c_str());
}
EXPORT BSTR BstrGreeting(BSTR name) {
    return SysAllocString((std::wstring(L"hi ") + (IsBstr(name) && name ? name : L"?")).c_str());
}
EXPORT int32_t OleVariantKind(const VARIANT* v) {
    return v->vt == VT_BSTR && !IsBstr(v->bstrVal) ? -1 : v->vt;
}
EXPORT void OleVariantAppend(VARIANT* v) {
    if (VariantChangeType(v, v, 0, VT_BSTR) != S_OK) return;
    std::wstring text = std::wstring(v->bstrVal) + L"?";
    VariantClear(v);
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(text.c_str());
}
