// Internal operations on string descriptors and counted strings, used by the
// interpreter and the engine's own code.
#pragma once
#include <cstdint>
#include "EngineObjects.h"
#include "kvvb.h"

constexpr uint16_t kDescrMaxLength = 32767;
constexpr uint32_t kBstrMaxLength = 65000;
constexpr int16_t kErrOutOfMemory = 7;
constexpr int16_t kErrOutOfStringSpace = 14;
constexpr int16_t kErrConcurrentOleString = 1201;

bool DescrIsBorrowed(uint16_t kind);

ZEL_STRING_DESCR MakeStringDescr(zelHeapHolder* holder, const char* text, uint16_t length);
void AssignStringDescr(zelHeapHolder* holder, zelErrorSink* sink, ZEL_STRING_DESCR* d, const char* text, uint16_t length);
void ConcatStringDescr(ZEL_STRING_DESCR* destination, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b,
                       zelHeapHolder* holder, zelErrorSink* sink);
// Appends text to d's own text in place, keeping room to grow (amortised growth). False,
// with d unchanged, when d does not own its text, the text lies inside d's own block,
// the total would pass kDescrMaxLength or memory fails: the caller then concatenates.
bool AppendToStringDescr(zelHeapHolder* holder, ZEL_STRING_DESCR* d, const char* text, uint16_t length);
// A borrowed descriptor of the shared, read-only text of one character; false (d
// unchanged) when that text could not be made. Freeing the descriptor frees nothing.
bool SharedCharacterDescr(uint8_t character, ZEL_STRING_DESCR* d);
// True when d's text is one of those shared texts: copy it before writing in place.
bool IsSharedCharacterText(const ZEL_STRING_DESCR& d);
int16_t CompareDescrText(zelErrorSink* sink, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b);
int16_t CompareDescrBinary(zelErrorSink* sink, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b);

ZEL_BSTR DuplicateString(ZEL_BSTR s);
ZEL_BSTR ConcatStrings(ZEL_BSTR a, ZEL_BSTR b);
int16_t CompareStringsText(ZEL_BSTR a, ZEL_BSTR b);
int16_t CompareStringsBinary(ZEL_BSTR a, ZEL_BSTR b);

// Binary order of two counted strings: byte by byte as unsigned values, a string that
// is the start of the other first.
int16_t CompareCountedBytes(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB);
// Order of two strings that may hold NUL characters, compared piece by piece.
using TextCompare = int (*)(const char*, const char*);
int16_t CompareCountedText(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB, TextCompare compare);

// Dialog records in descriptors are freed by the dialog code, which installs this.
using DialogRecordFree = void (*)(ZEL_STRING_DESCR* d);
void SetDialogRecordFree(DialogRecordFree routine);
