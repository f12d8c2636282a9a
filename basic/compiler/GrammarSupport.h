// The semantic actions of the grammar that need more than one call of the compiler:
// procedure heads, declarations, IF, SELECT, loops and the scanner's token routine.
#pragma once
#include <string>
#include <vector>
#include "Operand.h"

namespace compiler {
class Compiler;
struct Operand;

namespace grammar {

// Module structure and procedures.
void SingleIfLineEnd(Compiler* c);
void ProcedureHead(Compiler* c, ParseValue* out, int isFunction, const ParseValue& name, bool declare);
void Header(Compiler* c, const ParseValue& head, const ParseValue& params, uint32_t resultType);
void EndProcedure(Compiler* c, const ParseValue& head, int closingIsFunction);
// Lib "library" [Alias "entry"]: kept for the Declare statement's end.
void LibraryClause(Compiler* c, ParseValue* out, const ParseValue& library, const ParseValue* alias);
// Lib "library" Alias n: the export numbered n (a constant from 1 to 65535).
void LibraryOrdinalClause(Compiler* c, ParseValue* out, const ParseValue& library, Operand* ordinal);
// BASICLIB "module": the procedure is another Basic module's, called by its name there.
void BasicLibClause(Compiler* c, ParseValue* out, const ParseValue& module);
// How an argument of a call was written; the number of its ParseValue in an argument list.
enum ArgumentForm { kArgumentPositional, kArgumentByVal, kArgumentByRef, kArgumentNamed, kArgumentOmitted };
void AddWrittenArgument(Compiler* c, void* list, ParseValue* argument);
void DeclareHeader(Compiler* c, const ParseValue& head, int libraryKind, const ParseValue& params, uint32_t resultType);
void* NewParameters(Compiler* c);
void AddParameter(Compiler* c, void* list, const ParseValue& parameter);
void MakeParameter(Compiler* c, ParseValue* out, int kind, int byVal, const ParseValue& name, int isArray,
                   uint32_t type);

// Types and declarations.
uint32_t RecordTypeByName(Compiler* c, const char* name);
uint32_t StringType(Compiler* c, const ParseValue& keyword);
uint32_t FixedStringType(Compiler* c, Operand* length);
bool& Static(Compiler* c);
uint32_t& DefType(Compiler* c);
void DeclareVariable(Compiler* c, const ParseValue& name, const ParseValue& bounds, uint32_t asType);
void Bound(Compiler* c, Operand* lower, Operand* upper);
void NegateConstant(Compiler* c, Operand* op);
void ConstantName(Compiler* c, Operand* out, const char* name);
void ConstAs(Compiler* c, const ParseValue& name, uint32_t type, Operand* value);
void OptionExplicit(Compiler* c);
void OptionCompare(Compiler* c, int16_t mode);
void OptionBase(Compiler* c, Operand* value);
void OptionDateOrder(Compiler* c, Operand* text);

// Statements.
void ErrorStatement(Compiler* c, const ParseValue& keyword, Operand* value);
void CallWithArguments(Compiler* c, Operand* target, void* arguments);
// o.m(1)(2): the arguments go to what the member (or an element object) gave, its default member.
void ChainedCall(Compiler* c, Operand* out, Operand* base, void* arguments);
// base.name(arguments): a member of an object, or the default member of a record's object
// member called with the arguments.
void MemberCall(Compiler* c, Operand* out, Operand* base, const std::string& name, void* arguments);
void AttachStatementArguments(Compiler* c, Operand* target, void* arguments);
void ReDim(Compiler* c, const ParseValue& name, void* bounds, uint32_t asType);
void* BoundPair(Compiler* c, Operand* lower, Operand* upper);
void AddBoundPair(Compiler* c, void* list, const ParseValue& pair);
void* NewArguments(Compiler* c);
void AddArgument(Compiler* c, void* list, Operand* value);
std::vector<std::string>* Names(void* list);
void* NewNames(Compiler* c);
void IfHead(Compiler* c, Operand* condition);
void InlineThenEnd(Compiler* c);
void InlineElse(Compiler* c);
// The end of a block IF's head line (a line end, or a colon).
void BlockIfLine(Compiler* c, bool lineEnd);
void InlineIfEnd(Compiler* c);
void CheckTopBlock(Compiler* c);
void ElseIfStart(Compiler* c);
void ElseIfCondition(Compiler* c, Operand* condition);
void ElseStart(Compiler* c);
void EndIf(Compiler* c);
void SelectHead(Compiler* c, Operand* value);
void CaseStart(Compiler* c);
void CaseBody(Compiler* c);
void CaseElse(Compiler* c);
void SelectEnd(Compiler* c);
void CaseCompare(Compiler* c, Operand* out, int op, Operand* value);
void CaseRange(Compiler* c, Operand* out, Operand* low, Operand* high);
void CaseMoreTests(Compiler* c, Operand* test);
void CaseLastTest(Compiler* c, Operand* test);
void ClearToFalse(Compiler* c, Operand* op);
void ForStatement(Compiler* c, const ParseValue& name, Operand* start, Operand* limit, Operand* step);
void ForFailed(Compiler* c);
void LoopTop(Compiler* c, bool conditionAtTop);
void DoCondition(Compiler* c, Operand* condition, int kind);
void LoopEndMarker(Compiler* c);
void LoopBottom(Compiler* c, Operand* condition, int kind);
void WhileTop(Compiler* c);
void WhileCondition(Compiler* c, Operand* condition);
void WhileEnd(Compiler* c);
std::string NumberLabel(const Operand* number);
void OnErrorNumber(Compiler* c, const ParseValue& keyword, Operand* number);
void CheckErrorWord(Compiler* c, const ParseValue& keyword);
void OnErrorTail(Compiler* c, const ParseValue& keyword, ParseValue* tail);
void MidStatement(Compiler* c, Operand* target, Operand* start, Operand* length, Operand* value);
void StringTargetStatement(Compiler* c, const char* routine, Operand* target, Operand* value);
void LSetStatement(Compiler* c, Operand* target, Operand* value);
void ResumeNumber(Compiler* c, Operand* number);
void PrintStart(Compiler* c);
void PrintEnd(Compiler* c);

// Expressions.
void CheckArrayValue(Compiler* c, Operand* op);
void Parenthesized(Compiler* c, Operand* op);
void MakeInteger(Operand* op, int16_t value);
// The class type of `Dim x As New Class` (reports -2465 for a name that is no class).
uint32_t NewClassType(Compiler* c, const char* name);
void MakeNull(Operand* op);

}  // namespace grammar

// The parser (generated) and its token source.
int ParseModule(Compiler* c);

}  // namespace compiler
