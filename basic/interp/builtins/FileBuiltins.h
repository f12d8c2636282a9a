// The entries of the file and system built-ins, under the table's calling contract.
#pragma once
#include <cstdint>
#include "kvvb.h"

// The entries take the context by pointer, so a forward declaration is enough here.
class zelContext;

// File numbers.
void OpenStatement(zelContext*, ZEL_STRING_DESCR* name, int32_t modeWord, int32_t number, int32_t recordLength);
// A number with no open file is ignored without an error. If the handle fails to close, error 52
// is raised, yet the number is free again.
void CloseStatement(zelContext*, int32_t number);
// Goes on to the remaining numbers when one fails to close, and raises a single error 52 at the
// end.
void ResetStatement(zelContext*);
// The lowest number without an open file, or 0 when all 255 are taken. Nothing is reserved: until
// an Open uses the number, a second call can return it again.
int16_t FreeFile(zelContext*);
// -1 at or past the end of the file, 0 before it. A file opened for Output or Append raises error
// 54.
int16_t EofFunction(zelContext*, int32_t number);
// Counts bytes in every mode, also for a Random file, where positions are counted in records.
int32_t LofFunction(zelContext*, int32_t number);
// The unit depends on the mode: records for Random, bytes for Binary, blocks of 128 bytes for the
// sequential modes.
int32_t LocFunction(zelContext*, int32_t number);
// Positions count from 1, in records for a Random file and in bytes otherwise, so the result can
// be handed back to SeekStatement.
int32_t SeekFunction(zelContext*, int32_t number);
// Takes the units of SeekFunction; a position below 1 raises error 63.
void SeekStatement(zelContext*, int32_t number, int32_t position);
// Selector 1 asks for the mode and 2 for the operating system's handle; other selectors raise an
// error.
int16_t FileAttrFunction(zelContext*, int32_t number, int32_t what);
// The width comes before the file number. 0 turns wrapping off, and 256 is the largest width
// accepted.
void WidthStatement(zelContext*, int32_t width, int32_t number);
// The end of the range comes before its start. The flags tell which of the two the script left
// out, and whether to lock or to unlock.
void FileLockStatement(zelContext*, int32_t flags, int32_t last, int32_t first, int32_t number);

// Print # and Write #.
void OutputInit(zelContext*, int32_t number);
void WriteInteger(zelContext*, int32_t value);
void WriteLong(zelContext*, int32_t value);
void WriteSingle(zelContext*, float value);
void WriteDouble(zelContext*, double value);
void WriteCurrency(zelContext*, int64_t value);
void WriteString(zelContext*, ZEL_STRING_DESCR* value);
void WriteVariant(zelContext*, ZEL_VARIANT* value);

// Get and Put (called by the interpreter's record instructions). String flags: a length
// prefix in Binary files too; the target is a counted string (a Variant's) slot.
enum RecordStringFlags : int32_t { kStringLengthPrefix = 1, kStringCounted = 2 };
int16_t PutBytes(zelContext*, int32_t count, void* source, int32_t number, int32_t raise);
int16_t GetBytes(zelContext*, int32_t count, void* target, int32_t number, int32_t raise);
void PutString(zelContext*, int32_t flags, ZEL_STRING_DESCR* value, int32_t number);
// The target is untyped because kStringCounted decides which kind of string slot it points to.
void GetString(zelContext*, int32_t flags, void* target, int32_t number);
void PutVariant(zelContext*, ZEL_VARIANT* value, int32_t number);
void GetVariant(zelContext*, ZEL_VARIANT* target, int32_t number);
void PutRecordEnd(zelContext*, int32_t number);
void GetRecordEnd(zelContext*, int32_t number);

// Input #, Line Input #, Input$ and Input from the user.
void FileInputInit(zelContext*, int32_t number);
void UserInputInit(zelContext*, ZEL_STRING_DESCR* prompt);
void InputInteger(zelContext*, int16_t* target);
void InputLong(zelContext*, int32_t* target);
void InputSingle(zelContext*, float* target);
void InputDouble(zelContext*, double* target);
void InputCurrency(zelContext*, int64_t* target);
void InputStringField(zelContext*, ZEL_STRING_DESCR* target);
void InputVariant(zelContext*, ZEL_VARIANT* target);
void LineInput(zelContext*, ZEL_STRING_DESCR* target);
void InputTerm(zelContext*);
ZEL_STRING_DESCR InputBytesString(zelContext*, int32_t count, int32_t number);
// The String forms return a descriptor by value; the Variant forms take a ZEL_VARIANT pointer
// ahead of the context and return one.
ZEL_VARIANT* InputBytesVariant(ZEL_VARIANT*, zelContext*, int32_t count, int32_t number);

// Names of files, directories and drives.
ZEL_STRING_DESCR DirString(zelContext*, ZEL_STRING_DESCR* pattern, int32_t attributes);
// Takes no pattern, so the search it continues has to be kept between calls.
ZEL_STRING_DESCR DirNextString(zelContext*);
ZEL_VARIANT* DirNextVariant(ZEL_VARIANT*, zelContext*);
ZEL_VARIANT* DirVariant(ZEL_VARIANT*, zelContext*, ZEL_STRING_DESCR* pattern, int32_t attributes);
void KillStatement(zelContext*, ZEL_STRING_DESCR* pattern);
void MkDirStatement(zelContext*, ZEL_STRING_DESCR* path);
void RmDirStatement(zelContext*, ZEL_STRING_DESCR* path);
void NameStatement(zelContext*, ZEL_STRING_DESCR* oldName, ZEL_STRING_DESCR* newName);
void ChDirStatement(zelContext*, ZEL_STRING_DESCR* path);
void ChDriveStatement(zelContext*, ZEL_STRING_DESCR* drive);
ZEL_STRING_DESCR CurDirString(zelContext*, ZEL_STRING_DESCR* drive);
ZEL_VARIANT* CurDirVariant(ZEL_VARIANT*, zelContext*, ZEL_STRING_DESCR* drive);
void FileCopyStatement(zelContext*, ZEL_STRING_DESCR* source, ZEL_STRING_DESCR* destination);
int32_t FileLenFunction(zelContext*, ZEL_STRING_DESCR* name);
ZEL_VARIANT* FileDateTimeFunction(ZEL_VARIANT*, zelContext*, ZEL_STRING_DESCR* name);
int32_t GetAttrFunction(zelContext*, ZEL_STRING_DESCR* name);
void SetAttrStatement(zelContext*, ZEL_STRING_DESCR* name, int32_t attributes);

// Environment and system.
ZEL_STRING_DESCR EnvironNumberString(zelContext*, int32_t number);
ZEL_VARIANT* EnvironNumberVariant(ZEL_VARIANT*, zelContext*, int32_t number);
ZEL_STRING_DESCR EnvironNameString(zelContext*, ZEL_STRING_DESCR* name);
ZEL_VARIANT* EnvironNameVariant(ZEL_VARIANT*, zelContext*, ZEL_STRING_DESCR* name);
// Whether a name or a number is meant shows only in the Variant at run time, unlike in the typed
// pairs above.
ZEL_STRING_DESCR EnvironVariantString(zelContext*, ZEL_VARIANT* nameOrNumber);
ZEL_VARIANT* EnvironVariantVariant(ZEL_VARIANT*, zelContext*, ZEL_VARIANT* nameOrNumber);
ZEL_STRING_DESCR CommandString(zelContext*);
ZEL_VARIANT* CommandVariant(ZEL_VARIANT*, zelContext*);
int16_t ShellFunction(zelContext*, ZEL_VARIANT* pathname, ZEL_VARIANT* windowStyle);
void AppActivateStatement(zelContext*, ZEL_STRING_DESCR* title);
int16_t DoEventsFunction(zelContext*);
void BeepStatement(zelContext*);
ZEL_STRING_DESCR ZelOsString(zelContext*);
