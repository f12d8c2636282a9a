// The file statements: each compiles to calls of the built-ins of the file-number table
// (Open, Close, Width #, Seek, Lock, Name), to an output or input channel with one call
// per item (Print #, Write #, Input #, Line Input #), or to the record instructions of
// Get and Put.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace compiler {
class Compiler;
struct Operand;
struct Argument;
struct ParseValue;

namespace grammar {

// OPEN's clauses, combined into the mode word of `_OPEN`.
enum OpenClause : int32_t {
    kOpenInput = 1, kOpenOutput = 2, kOpenAppend = 3, kOpenBinary = 4, kOpenRandom = 5,
    kAccessRead = 0x10, kAccessWrite = 0x20, kAccessReadWrite = 0x30,
    kLockShared = 0x100, kLockRead = 0x200, kLockWrite = 0x300, kLockReadWrite = 0x400,
};
void OpenStatement(Compiler* c, Operand* name, int32_t mode, int32_t access, int32_t lock, Operand* number,
                   Operand* length);
void CloseAllFiles(Compiler* c);
void CloseFile(Compiler* c, Operand* number);
void WidthStatement(Compiler* c, Operand* number, Operand* width);
void SeekStatement(Compiler* c, Operand* number, Operand* position);
// LOCK (lock true) or UNLOCK with the records or bytes first To last; null when omitted.
void LockStatement(Compiler* c, bool lock, Operand* number, Operand* first, Operand* last);
void NameStatement(Compiler* c, Operand* oldName, Operand* newName);

// Print # and Write #: the channel to the file, then the items.
void FilePrintStart(Compiler* c, Operand* number);
void FileWriteStart(Compiler* c, Operand* number);
void WriteItem(Compiler* c, Operand* item);
void WriteEnd(Compiler* c);
// EMIT and CRTEMIT: print items to the host's emit channel; CRTEMIT's statement end
// carries flag 2 to the host (flag 1: the items ended with a separator, no line end).
void EmitStart(Compiler* c);
void CrtEmitEnd(Compiler* c);
// TAB(n) and SPC(n) as print items.
void PrintTab(Compiler* c, bool tab, Operand* count);

// Input # and Line Input #, and Input from the user. The keyword Input written Input$
// names the function, not the statement (nor Open's mode).
void CheckInputWord(Compiler* c, const ParseValue& keyword);
void FileInputStart(Compiler* c, Operand* number);
void UserInputStart(Compiler* c, Operand* prompt);
void InputItem(Compiler* c, Operand* target, bool line);
bool UserInputFirstItem(Compiler* c, Operand* item);
void InputEnd(Compiler* c);
// The end of Line Input: its one variable (number 1) is read; more is -2389.
void LineInputEnd(Compiler* c, ParseValue* variables);

// GET and PUT; position is null when the statement names no record.
void RecordStatement(Compiler* c, bool put, Operand* number, Operand* position, Operand* value);
// The value instructions of GET and PUT for a record, a fixed-size array, an element or
// a member, one per member or element; false when the value is a plain variable of its
// own (or no variable), which the caller moves in one piece.
bool RecordOrArrayTransfer(Compiler* c, bool put, Operand* value, const std::function<void()>& pushFile);
// LEN of a record variable, element or member: its size, as a Long constant; false when
// the argument is not a record.
bool RecordLength(Compiler* c, Operand* result, const char* name, std::vector<Argument>* args);

}  // namespace grammar
}  // namespace compiler
