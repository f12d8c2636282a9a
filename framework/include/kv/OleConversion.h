// Conversions between the component world's values (a type code and a value pointer)
// and OLE Automation's (a VARTYPE, the payload of a VARIANT, a BSTR), and the ANSI and
// wide text functions that go with them. Stateless; every status is 0 or -1.
//
// Value convention: a scalar is passed as a pointer to storage of its code's width
// (16 bits for Short, UShort and Boolean; 8 for Char, UChar and Byte; 32 for Long,
// ULong and Single; 64 for Double); a text is the pointer to the ANSI text itself. The
// payload is the 8-byte value union at offset 8 of a VARIANT; the type word is the
// caller's to write.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"

class ProjectCache;

KvStatus TypeCodeToVarType(int32_t code, VARTYPE* out);
// `code` receives the scalar code the VARTYPE was taken from (scalars and arrays only);
// the environment is needed for component kinds alone.
KvStatus TypeDescToVarType(const TypeDesc* desc, int32_t* code, VARTYPE* out, ProjectCache* environment);
// Only the low byte of the VARTYPE is looked at (VT_BYREF and VT_ARRAY are ignored).
KvStatus VarTypeToTypeDesc(VARTYPE vt, TypeDesc* out);
KvStatus ValueToVariantData(int32_t code, const void* value, void* payload);
// The VARTYPE is compared whole. A VT_BSTR value is a new malloc'd ANSI text stored at
// `out` (a char* location); the caller frees it.
KvStatus VariantDataToValue(VARTYPE vt, const void* payload, void* out);

// The caller owns every result (SysFreeString, CoTaskMemFree or free, as made).
BSTR BstrFromAnsi(const char* text);
bool ReallocBstrFromAnsi(BSTR* target, const char* text);
// *out receives a malloc'd text, or null when memory runs out; a null BSTR gives "".
void NewAnsiFromBstr(char** out, const BSTR* source);
// Mode 0: a BSTR whose recorded length counts the terminator; mode 1: task memory.
wchar_t* WideFromAnsi(const char* text, int32_t mode);

// The address of a VARIANT's value union.
inline void* VariantPayload(VARIANT* v) { return &V_BYREF(v); }
