/* The Basic grammar. bison makes the LALR(1) tables and the table-driven parser from it;
   each action declares, checks or emits code through the compiler driver. */
%code requires {
#include "pcode/OpcodeTables.h"
#include "Operand.h"
namespace compiler { class Compiler; }
}
%code {
#include <cstring>
#include "Compiler.h"
#include "GrammarSupport.h"
#include "FileStatements.h"
#include "OperatorTable.h"
using namespace compiler;
using namespace compiler::grammar;
/* The parser's stack holds at most 1500 pending symbols. */
#define YYINITDEPTH 1500
#define YYMAXDEPTH 1500
int basic_lex(compiler::ParseValue* value, compiler::Compiler* c);
void basic_error(compiler::Compiler* c, const char* message);
}

%define api.pure full
%define api.value.type {compiler::ParseValue}
%define api.prefix {basic_}
%parse-param {compiler::Compiler* c}
%lex-param {compiler::Compiler* c}

%token K_ABS K_ACCESS K_ALIAS K_AND K_ANY K_APPEND K_AS K_ASSERT K_BASE K_BASICLIB K_BEGIN K_BINARY
%token K_BUTTON K_BUTTONGROUP K_BYREF K_BYVAL K_CALL K_CANCELBUTTON K_CAPTION K_CASE K_CCUR K_CDBL
%token K_CHECKBOX K_CINT K_CLNG K_CLOSE K_COMBOBOX K_COMPARE K_CONST K_CRTEMIT K_CSNG K_CSTR K_CURRENCY
%token K_CVAR K_CVDATE K_DATE K_DECLARE K_DEFCUR K_DEFDBL K_DEFINT K_DEFLNG K_DEFSNG K_DEFSTR K_DEFVAR
%token K_DIALOG K_DIM K_DO K_DOUBLE K_DROPCOMBOBOX K_DROPLISTBOX K_ELSE K_ELSEIF K_EMIT K_END K_EQV
%token K_ERASE K_ERR K_ERROR K_EXIT K_EXPLICIT K_FOR K_FUNCTION K_GET K_GETCURVALUES K_GLOBAL K_GOSUB
%token K_GOTO K_GROUPBOX K_IF K_IMP K_INPUT K_INSTR K_INTEGER K_IS K_LBOUND K_LEN K_LET K_LIB K_LIKE
%token K_LINE K_LISTBOX K_LOCAL K_LOCK K_LONG K_LOOP K_LSET K_MID K_MOD K_NAME K_NEW K_NEXT K_NOECHO
%token K_NOT K_NOTHING K_NULL K_OKBUTTON K_ON K_OPEN K_OPTION K_OPTIONAL K_OPTIONBUTTON K_OPTIONGROUP
%token K_OR K_OUTPUT K_PARAMARRAY K_PICTURE K_PRESERVE K_PRINT K_PRIVATE K_PUT K_RANDOM K_READ
%token K_REDIM K_RESUME K_RSET K_SEEK K_SELECT K_SET K_SHARED K_SINGLE K_SPC K_STATIC
%token K_STATICCOMBOBOX K_STEP K_STOP K_STRCOMP K_STRING K_SUB K_TAB K_TEXT K_TEXTBOX K_THEN K_TIME
%token K_TO K_TYPE K_TYPEOF K_UBOUND K_UNLOCK K_UNTIL K_USING K_VARIANT K_WEND K_WHILE K_WIDTH K_WITH
%token K_WRITE K_XOR
%token IDENT TYPENAME NUMBER STRING_LITERAL LABEL EOL END_OF_FILE MEMBER_DOT NAMED_ASSIGN LE GE NE REM

/* After a call that ends a statement's first name, a parenthesised value is that call's
   next argument list (c(1)("k") = v assigns the default member of the element c(1)),
   never a value handed to it: the element or member would take no second list there. */
%precedence ')'
%precedence CLOSED_ARGUMENT
%left K_IMP
%left K_EQV
%left K_XOR
%left K_OR
%left K_AND
%precedence K_NOT
%left '=' NE '<' '>' LE GE K_LIKE K_IS
%left '&'
%left '+' '-'
%left K_MOD
%left '\\'
%left '*' '/'
%left '^'

%%

module: module_start module_lines module_end ;
module_start: %empty ;
module_lines
    : module_lines module_line
    | module_lines error line_end { c->ReportUnreportedStatementError(-2100); }
    | %empty
    ;
module_line: module_item line_end ;
line_end
    : end_of_statement
    | END_OF_FILE { c->scanner().PushBackEndOfFile(); }
    ;
module_item
    : global_declaration
    | deftype_statement
    | const_declaration
    | declare_statement
    | K_USING STRING_LITERAL { c->Report(-2102); }
    | type_definition
    | REM
    | procedure_definition
    | option_statement
    | %empty
    ;
module_end: END_OF_FILE { c->CheckForwardDeclarations(); c->FinishModule(); } ;

end_of_statement: separator { c->EndOfStatement(); } ;
separator
    : EOL { SingleIfLineEnd(c); }
    | ':'
    | error EOL { c->ReportUnreportedStatementError(c->inProcedure ? -2393 : -2100); SingleIfLineEnd(c); yyerrok; }
    ;

/* Procedures */
procedure_definition
    : procedure_modifiers procedure_head parameters_opt result_type_opt
        { Header(c, $2, $3, $4.suffixType); }
      end_of_statement statement_list K_END sub_or_function
        { EndProcedure(c, $2, $9.number); }
    | procedure_modifiers procedure_head error
        { c->Report(-2390); c->DropProcedureHead($2.op.symbol); yyclearin; c->scanner().SkipToProcedureEnd(); }
      skipped_procedure_end
    ;
/* The body of a procedure whose head failed is passed over by the scanner as a whole, so
   that nothing in it reaches the parser's error recovery a second time. */
skipped_procedure_end: K_END sub_or_function | END_OF_FILE { c->scanner().PushBackEndOfFile(); } ;
procedure_modifiers: K_STATIC { $$.number = 1; } | K_PRIVATE { $$.number = 0; }
    | K_PRIVATE K_STATIC { $$.number = 1; } | K_STATIC K_PRIVATE { $$.number = 1; } | %empty { $$.number = 0; } ;
procedure_head: sub_or_function IDENT { ProcedureHead(c, &$$, $1.number, $2, false); } ;
sub_or_function: K_SUB { $$.number = 0; } | K_FUNCTION { $$.number = 1; } ;
parameters_opt
    : '(' ')' { $$.list = NewParameters(c); }
    | '(' parameter_list ')' { $$.list = $2.list; }
    | %empty { $$.list = NewParameters(c); }
    ;
parameter_list
    : parameter { $$.list = NewParameters(c); AddParameter(c, $$.list, $1); }
    | parameter_list ',' parameter { $$.list = $1.list; AddParameter(c, $$.list, $3); }
    ;
parameter: parameter_kind_opt pass_mode_opt IDENT array_mark_opt result_type_opt
        { MakeParameter(c, &$$, $1.number, $2.number, $3, $4.number, $5.suffixType); } ;
parameter_kind_opt: K_PARAMARRAY { $$.number = 2; } | K_OPTIONAL { $$.number = 1; } | %empty { $$.number = 0; } ;
pass_mode_opt: K_BYREF { $$.number = 0; } | K_BYVAL { $$.number = 1; } | %empty { $$.number = 0; } ;
array_mark_opt: '(' ')' { $$.number = 1; } | %empty { $$.number = 0; } ;
result_type_opt: as_type { $$.suffixType = $1.suffixType; } | %empty { $$.suffixType = 0; } ;
as_type: K_AS type_spec { $$.suffixType = $2.suffixType; } ;
type_spec
    : simple_type { $$.suffixType = $1.suffixType; }
    | IDENT { $$.suffixType = RecordTypeByName(c, $1.name); }
    | TYPENAME { $$.suffixType = RecordTypeByName(c, $1.name); }
    | K_ANY { $$.suffixType = kDtAny; }
    | error { c->Report(-2286); $$.suffixType = kDtVariant; }
    ;
simple_type
    : K_STRING { $$.suffixType = StringType(c, $1); }
    | K_STRING '*' constant_operand { $$.suffixType = FixedStringType(c, &$3.op); }
    | K_LONG { $$.suffixType = kDtLong; }
    | K_SINGLE { $$.suffixType = kDtSingle; }
    | K_VARIANT { $$.suffixType = kDtVariant; }
    | K_CURRENCY { $$.suffixType = kDtCurrency; }
    | K_DOUBLE { $$.suffixType = kDtDouble; }
    | K_INTEGER { $$.suffixType = kDtInteger; }
    | K_DATE { $$.suffixType = kDtDate; }
    ;

/* Statement lists */
statement_list: statement_list statement_line end_of_statement | %empty ;
statement_line
    : marker statement
    | dim_statement
    | const_statement
    | LABEL { c->DefineLabel($1.name, true); }
    | NUMBER { c->DefineLabel(NumberLabel(&$1.op), true); } marker statement
    | %empty
    | dialog_definition
    | misplaced_terminator
    ;
marker: %empty { c->EmitStatementMarker(); } ;

/* Declarations */
global_declaration
    : K_GLOBAL { c->declarationStorage = kStorageGlobal; } variable_declarations
    | K_DIM { c->declarationStorage = kStorageModule; } variable_declarations
    | K_DIM K_SHARED { c->declarationStorage = kStorageModule; } variable_declarations
    ;
dim_statement
    : K_DIM { c->declarationStorage = kStorageLocal; Static(c) = false; } variable_declarations
    | K_STATIC { c->declarationStorage = kStorageLocal; Static(c) = true; } variable_declarations
    | K_DIM K_SHARED error { c->Report(-2116); }
    ;
variable_declarations: variable_declarations ',' variable_declaration | variable_declaration ;
variable_declaration
    : IDENT array_bounds_opt K_AS IDENT { DeclareVariable(c, $1, $2, RecordTypeByName(c, $4.name)); }
    | IDENT array_bounds_opt K_AS K_NEW IDENT { DeclareVariable(c, $1, $2, NewClassType(c, $5.name)); }
    | IDENT array_bounds_opt K_DIALOG K_AS IDENT { DeclareVariable(c, $1, $2, c->DialogTypeByName($5.name)); }
    | IDENT array_bounds_opt K_AS TYPENAME { DeclareVariable(c, $1, $2, RecordTypeByName(c, $4.name)); }
    | IDENT array_bounds_opt K_AS simple_type { DeclareVariable(c, $1, $2, $4.suffixType); }
    | IDENT array_bounds_opt { DeclareVariable(c, $1, $2, 0); }
    | error { c->ReportFirst(-2408, ""); }
    ;
array_bounds_opt
    : '(' ')' { $$.number = 1; }
    | '(' bounds ')' { $$.number = 2; }
    | %empty { $$.number = 0; }
    ;
bounds: bound | bounds ',' bound ;
bound
    : signed_constant { Bound(c, nullptr, &$1.op); }
    | signed_constant K_TO signed_constant { Bound(c, &$1.op, &$3.op); }
    ;
signed_constant
    : '-' signed_constant { $$ = $2; NegateConstant(c, &$$.op); }
    | constant_operand { $$ = $1; }
    ;
constant_operand
    : IDENT { ConstantName(c, &$$.op, $1.name); }
    | NUMBER { $$ = $1; }
    ;
const_declaration
    : K_CONST { c->declarationStorage = kStorageModule; } constant_definitions
    | K_GLOBAL K_CONST { c->declarationStorage = kStorageModule; } constant_definitions
    | K_CONST error { c->Report(-2424); }
    ;
const_statement
    : K_CONST { c->declarationStorage = kStorageLocal; } constant_definitions
    | K_CONST error { c->Report(-2424); }
    ;
constant_definitions: constant_definitions ',' constant_definition | constant_definition ;
constant_definition
    : IDENT K_AS simple_type '=' value { ConstAs(c, $1, $3.suffixType, &$5.op); }
    | IDENT '=' value { c->DeclareConstant($1.name, 0, $1.suffixType, &$3.op); }
    ;
deftype_statement: deftype_keyword letter_ranges | deftype_keyword error { c->Report(-2400); } ;
deftype_keyword
    : K_DEFVAR { DefType(c) = kDtVariant; } | K_DEFSTR { DefType(c) = kDtString; }
    | K_DEFSNG { DefType(c) = kDtSingle; } | K_DEFLNG { DefType(c) = kDtLong; }
    | K_DEFCUR { DefType(c) = kDtCurrency; } | K_DEFINT { DefType(c) = kDtInteger; }
    | K_DEFDBL { DefType(c) = kDtDouble; }
    ;
letter_ranges: letter_ranges ',' letter_range | letter_range ;
letter_range
    : IDENT { c->DefTypeRange(DefType(c), $1.name, ""); }
    | IDENT '-' IDENT { c->DefTypeRange(DefType(c), $1.name, $3.name); }
    ;

/* DECLARE */
declare_statement
    : K_DECLARE declared_head library_clause parameters_opt result_type_opt
        { DeclareHeader(c, $2, $3.number, $4, $5.suffixType); }
    | K_DECLARE error { c->Report(-2105); c->AbandonProcedure(); }
    ;
declared_head: sub_or_function IDENT { ProcedureHead(c, &$$, $1.number, $2, true); } ;
library_clause
    : K_LIB STRING_LITERAL { LibraryClause(c, &$$, $2, nullptr); }
    | K_LIB STRING_LITERAL K_ALIAS STRING_LITERAL { LibraryClause(c, &$$, $2, &$4); }
    | K_LIB STRING_LITERAL K_ALIAS constant_operand { LibraryOrdinalClause(c, &$$, $2, &$4.op); }
    | K_BASICLIB STRING_LITERAL { BasicLibClause(c, &$$, $2); }
    | K_BASICLIB STRING_LITERAL K_ALIAS STRING_LITERAL { c->Report(-2105); $$.number = 2; }
    | K_BASICLIB STRING_LITERAL K_ALIAS constant_operand { c->Report(-2105); $$.number = 2; }
    | K_LIB error { c->Report(-2283); $$.number = 3; }
    | %empty { $$.number = 0; }
    ;

/* TYPE */
type_definition
    : K_TYPE IDENT { c->scanner().SetTypeMembers(true); c->BeginType($2.name); } end_of_statement type_members end_type
        { c->EndType(); }
    | K_TYPE error end_of_statement type_members end_type { c->Report(-2103); }
    ;
type_members: type_members type_member end_of_statement | %empty ;
type_member: IDENT as_type { c->AddTypeMember($1.name, $2.suffixType); } | IDENT { c->Report(-2287); } | %empty ;
end_type
    : K_END K_TYPE { c->scanner().SetTypeMembers(false); }
    | K_END error { c->scanner().SetTypeMembers(false); c->Report(-2306); }
    ;

/* OPTION */
option_statement: K_OPTION { c->scanner().SetOptionWords(true); } option_body { c->scanner().SetOptionWords(false); } ;
option_body
    : K_EXPLICIT { OptionExplicit(c); }
    | K_COMPARE K_TEXT { OptionCompare(c, 1); }
    | K_COMPARE K_BINARY { OptionCompare(c, 2); }
    | K_BASE NUMBER { OptionBase(c, &$2.op); }
    | K_BASE error { c->Report(-2362); }
    | STRING_LITERAL { OptionDateOrder(c, &$1.op); }
    | error { c->Report(-2426); }
    ;

/* Statements */
statement
    : assignment_or_call
    | K_CALL call_target
    | K_CALL error { c->Report(-2300); }
    | K_LET variable '=' value { c->CompileAssignment(&$2.op, &$4.op); }
    | K_LET err_assignment
    | K_LET mid_assignment
    | K_LET error { c->Report(-2299); }
    | K_SET variable '=' value { c->AssignObjectTarget(&$2.op, &$4.op, true); }
    | REM
    | while_statement
    | do_statement
    | select_statement
    | if_statement
    | for_statement
    | next_statement
    | exit_statement
    | goto_statement
    | on_statement
    | resume_statement
    | K_STOP { c->Emit(OPC_STOP); }
    | K_ERROR value { ErrorStatement(c, $1, &$2.op); }
    | K_ERROR { CheckErrorWord(c, $1); c->Report(-2301); }   /* the Error statement needs its number */
    | err_assignment
    | K_DATE '=' value { c->CompileBuiltinStatement($1.suffixType == kDtString ? "DATE_ST" : "DATE_STVAR", &$3.op); }
    | K_TIME '=' value { c->CompileBuiltinStatement($1.suffixType == kDtString ? "TIME_ST" : "TIME_STVAR", &$3.op); }
    | mid_assignment
    | K_LSET variable '=' value { LSetStatement(c, &$2.op, &$4.op); }
    | K_RSET variable '=' value { StringTargetStatement(c, "RSET", &$2.op, &$4.op); }
    | K_ASSERT condition_expression { c->Materialize(&$2.op); c->Emit(OPC_ASSERT); }
    | print_statement
    | redim_statement
    | erase_statement
    | file_statement
    | K_EMIT { EmitStart(c); } print_items { PrintEnd(c); }
    | K_CRTEMIT { EmitStart(c); } print_items { CrtEmitEnd(c); }
    | with_statement
    | K_DIALOG IDENT { c->CompileDialogStatement($2.name, nullptr); }
    | K_DIALOG error { c->Report(-2250); }
    | K_GETCURVALUES IDENT { c->CompileGetCurValues($2.name); }
    | K_GETCURVALUES error { c->Report(-2288); }
    ;

/* WITH on records and objects: members written with a leading period belong to the WITH
   variable, or to the WITH object. */
with_statement
    : K_WITH variable { c->BeginWith(&$2.op); } end_of_statement statement_list K_END K_WITH { c->EndWith(); }
    | K_WITH error { c->Report(-2511); }
    ;

assignment_or_call
    : variable '=' value { c->CompileAssignment(&$1.op, &$3.op); }
    | variable { c->CompileCallStatement(&$1.op); }
    | variable plain_arguments { CallWithArguments(c, &$1.op, $2.list); }
    | variable ',' plain_arguments { AttachStatementArguments(c, &$1.op, $3.list); }
    | variable '=' error { c->Report(-2393); }
    ;
call_target: variable { c->CompileCallStatement(&$1.op, true); } ;
err_assignment: K_ERR '=' value { c->CompileBuiltinStatement("_ERRSTMT", &$3.op); } ;
/* Mid(target, start[, length]) = text: the target is any String, fixed-length String or
   Variant variable, element or field. */
mid_assignment
    : K_MID '(' variable ',' value ',' value ')' '=' value { MidStatement(c, &$3.op, &$5.op, &$7.op, &$10.op); }
    | K_MID '(' variable ',' value ')' '=' value { MidStatement(c, &$3.op, &$5.op, nullptr, &$8.op); }
    ;
/* A statement's arguments: the first is written out, a later one may be left out. */
plain_arguments
    : written_argument { $$.list = NewArguments(c); AddWrittenArgument(c, $$.list, &$1); }
    | plain_arguments ',' argument { $$.list = $1.list; AddWrittenArgument(c, $$.list, &$3); }
    ;
/* One argument; its number says how it was written (see ArgumentForm). */
argument: written_argument | %empty { $$.number = kArgumentOmitted; } ;
written_argument
    : value %prec CLOSED_ARGUMENT { $$ = $1; $$.number = kArgumentPositional; }
    | K_BYVAL value { $$ = $2; $$.number = kArgumentByVal; }
    | K_BYREF value { $$ = $2; $$.number = kArgumentByRef; }
    | argument_name NAMED_ASSIGN value { $$ = $3; strcpy($$.name, $1.name); $$.number = kArgumentNamed; }
    ;
/* STRING, DATE and TIME name parameters too. */
argument_name
    : IDENT
    | K_STRING { strcpy($$.name, "string"); }
    | K_DATE { strcpy($$.name, "date"); }
    | K_TIME { strcpy($$.name, "time"); }
    ;

/* IF */
if_statement
    : if_head inline_statements { InlineThenEnd(c); } else_part { InlineIfEnd(c); }
    | if_head block_if_line statement_list if_tail
    | K_IF error { c->Report(-2308); } end_of_statement statement_list if_error_end
    ;
if_head: K_IF condition_expression K_THEN { IfHead(c, &$2.op); } ;
/* No error alternative here: a one-line IF that fails is recovered as a statement and
   reported when its line ends, not taken for a block IF. */
block_if_line: EOL { BlockIfLine(c, true); } | ':' { BlockIfLine(c, false); } ;
inline_statements: inline_statements ':' inline_statement | inline_statement ;
inline_statement: marker statement | %empty ;
else_part: K_ELSE { InlineElse(c); } inline_statements | %empty ;
/* Each closing line of an IF block is taken by the block before a stray-terminator rule can. */
if_tail
    : K_ELSEIF { ElseIfStart(c); } condition_expression K_THEN end_of_statement { ElseIfCondition(c, &$3.op); }
      statement_list if_tail
    | K_ELSE end_of_statement { ElseStart(c); } statement_list K_END K_IF { EndIf(c); }
    | K_END K_IF { EndIf(c); }
    | K_ELSEIF error { c->Report(-2107); } end_of_statement statement_list if_tail
    ;
if_error_end
    : K_ELSEIF error { c->Report(-2309); } end_of_statement statement_list if_error_end
    | K_ELSE end_of_statement statement_list K_END error { c->Report(-2310); }
    | K_ELSE end_of_statement statement_list K_END K_IF { c->Report(-2310); }
    | K_END error { c->Report(-2310); }
    | K_END K_IF { c->Report(-2310); }   /* the END of an IF whose head failed is reported too */
    ;

/* SELECT CASE */
select_statement
    : select_head case_clauses case_else end_select { SelectEnd(c); }
    | K_SELECT error { c->Report(-2311); }
    ;
select_head: K_SELECT K_CASE value end_of_statement { SelectHead(c, &$3.op); } ;
case_clauses: case_clauses K_CASE { CaseStart(c); } case_tests end_of_statement { CaseBody(c); } statement_list { CheckTopBlock(c); }
    | %empty ;
case_else: K_CASE K_ELSE end_of_statement { CaseElse(c); } statement_list { CheckTopBlock(c); } | %empty ;
end_select: K_END K_SELECT | K_END error { c->Report(-2312); } ;
case_tests
    : case_test { CaseLastTest(c, &$1.op); }
    | case_test ',' { CaseMoreTests(c, &$1.op); } case_tests
    ;
case_test
    : value { CaseCompare(c, &$$.op, kOpEq, &$1.op); }
    | value K_TO value { CaseRange(c, &$$.op, &$1.op, &$3.op); }
    | K_IS relation value { CaseCompare(c, &$$.op, $2.number, &$3.op); }
    | error { c->Report(-2313); ClearToFalse(c, &$$.op); }
    ;
relation: '=' { $$.number = kOpEq; } | NE { $$.number = kOpNe; } | '<' { $$.number = kOpLt; }
    | '>' { $$.number = kOpGt; } | LE { $$.number = kOpLe; } | GE { $$.number = kOpGe; } ;

/* FOR and NEXT */
for_statement
    : K_FOR IDENT '=' value K_TO value step_opt { ForStatement(c, $2, &$4.op, &$6.op, &$7.op); }
    | K_FOR error { c->Report(-2289); ForFailed(c); }
    ;
step_opt: K_STEP value { $$ = $2; } | %empty { MakeInteger(&$$.op, 1); } ;
next_statement: K_NEXT next_variables ;
next_variables: next_variables ',' next_variable | next_variable ;
next_variable: IDENT { c->CompileNext($1.name); } | %empty { c->CompileNext(""); } ;

/* DO and WHILE */
do_statement
    : K_DO end_of_statement { LoopTop(c, false); } statement_list K_LOOP { LoopEndMarker(c); } loop_condition { LoopBottom(c, &$7.op, $7.number); }
    | K_DO { LoopTop(c, true); } do_condition end_of_statement { DoCondition(c, &$3.op, $3.number); } statement_list K_LOOP { LoopEndMarker(c); LoopBottom(c, nullptr, 0); }
    ;
loop_condition
    : K_UNTIL condition_expression { $$ = $2; $$.number = 1; }
    | K_WHILE condition_expression { $$ = $2; $$.number = 2; }
    | %empty { $$.number = 0; }
    ;
do_condition
    : K_UNTIL condition_expression { $$ = $2; $$.number = 1; }
    | K_WHILE condition_expression { $$ = $2; $$.number = 2; }
    ;
while_statement
    : K_WHILE { WhileTop(c); } condition_expression end_of_statement { WhileCondition(c, &$3.op); } statement_list K_WEND { WhileEnd(c); }
    ;

/* Jumps and exits */
exit_statement
    : K_EXIT K_FOR { c->ExitFor(); }
    | K_EXIT K_DO { c->ExitDo(); }
    | K_EXIT sub_or_function { c->ExitProcedure($2.number != 0); }
    | K_EXIT error { c->Report(-2293); }
    ;
goto_statement
    : K_GOTO IDENT { c->EmitJumpToLabel(nullptr, OPC_JUMP_W, $2.name); }
    | K_GOTO NUMBER { c->EmitJumpToLabel(nullptr, OPC_JUMP_W, NumberLabel(&$2.op)); }
    | K_GOTO error { c->Report(-2292); }
    ;
on_statement
    : K_ON value K_GOTO label_list { c->OnGoto(&$2.op, *Names($4.list)); }
    | K_ON K_ERROR on_error_tail { OnErrorTail(c, $2, &$3); }
    | K_ON K_LOCAL K_ERROR on_error_tail { OnErrorTail(c, $3, &$4); }
    | K_ON error { c->Report(-2285); }
    ;
/* Written out after ON ERROR, so that ERROR there is never taken for the Error function. */
on_error_tail
    : K_GOTO NUMBER { $$ = $2; $$.number = 0; }
    | K_GOTO IDENT { $$ = $2; $$.number = 2; }
    | K_RESUME K_NEXT { $$.number = 1; }
    ;
label_list
    : IDENT { $$.list = NewNames(c); Names($$.list)->push_back($1.name); }
    | label_list ',' IDENT { $$.list = $1.list; Names($$.list)->push_back($3.name); }
    ;
resume_statement
    : K_RESUME { c->Resume(0, ""); }
    | K_RESUME NUMBER { ResumeNumber(c, &$2.op); }
    | K_RESUME IDENT { c->Resume(2, $2.name); }
    | K_RESUME K_NEXT { c->Resume(1, ""); }
    | K_RESUME error { c->Report(-2284); }
    ;

/* REDIM and ERASE */
redim_statement
    : K_REDIM preserve_opt redim_items
    | K_REDIM error { c->Report(-2371); }
    ;
preserve_opt: K_PRESERVE { c->redimPreserve = true; } | %empty { c->redimPreserve = false; } ;
redim_items: redim_item | redim_items ',' redim_item ;
redim_item
    : IDENT '(' redim_bounds ')' { ReDim(c, $1, $3.list, 0); }
    | IDENT '(' redim_bounds ')' K_AS simple_type { ReDim(c, $1, $3.list, $6.suffixType); }
    | IDENT '(' redim_bounds ')' K_AS IDENT { ReDim(c, $1, $3.list, RecordTypeByName(c, $6.name)); }
    | IDENT '(' redim_bounds ')' K_AS K_NEW IDENT { ReDim(c, $1, $3.list, NewClassType(c, $7.name)); }
    ;
redim_bounds
    : redim_bound { $$.list = NewArguments(c); AddBoundPair(c, $$.list, $1); }
    | redim_bounds ',' redim_bound { $$.list = $1.list; AddBoundPair(c, $$.list, $3); }
    ;
redim_bound
    : value { $$.list = BoundPair(c, nullptr, &$1.op); }
    | value K_TO value { $$.list = BoundPair(c, &$1.op, &$3.op); }
    ;
erase_statement
    : K_ERASE erase_items
    | K_ERASE error { c->Report(-2370); }
    ;
erase_items: IDENT { c->CompileErase($1.name); } | erase_items ',' IDENT { c->CompileErase($3.name); } ;

/* PRINT */
print_statement: K_PRINT print_channel print_items { PrintEnd(c); } ;
print_channel
    : %empty { PrintStart(c); }
    | '#' value ',' { FilePrintStart(c, &$2.op); }
    ;
print_items: item_list | item_list value { c->CompilePrintItem(&$2.op, 0); } ;
item_list: item_list print_item | %empty ;
print_item
    : print_separator { c->CompilePrintItem(nullptr, $1.number); }
    | value print_separator { c->CompilePrintItem(&$1.op, 0); c->CompilePrintItem(nullptr, $2.number); }
    | tab_call
    | value { c->CompilePrintItem(&$1.op, 0); } tab_call
    ;
tab_call
    : K_TAB '(' value ')' { PrintTab(c, true, &$3.op); }
    | K_SPC '(' value ')' { PrintTab(c, false, &$3.op); }
    ;

/* Files */
file_statement
    : K_OPEN value open_mode open_access open_lock K_AS file_number open_length
        { OpenStatement(c, &$2.op, $3.number, $4.number, $5.number, &$7.op, $8.number ? &$8.op : nullptr); }
    | K_OPEN error { c->Report(-2385); }
    | K_CLOSE { CloseAllFiles(c); }
    | K_CLOSE close_numbers
    | K_NAME value K_AS value { NameStatement(c, &$2.op, &$4.op); }
    | K_WIDTH '#' value ',' value { WidthStatement(c, &$3.op, &$5.op); }
    | K_SEEK file_number ',' value { SeekStatement(c, &$2.op, &$4.op); }
    | K_SEEK error { c->Report(-2290); }
    | lock_word file_number { LockStatement(c, $1.number != 0, &$2.op, nullptr, nullptr); }
    | lock_word file_number ',' { LockStatement(c, $1.number != 0, &$2.op, nullptr, nullptr); }
    | lock_word file_number ',' value { LockStatement(c, $1.number != 0, &$2.op, &$4.op, nullptr); }
    | lock_word file_number ',' K_TO value { LockStatement(c, $1.number != 0, &$2.op, nullptr, &$5.op); }
    | lock_word file_number ',' value K_TO value { LockStatement(c, $1.number != 0, &$2.op, &$4.op, &$6.op); }
    | K_GET file_number ',' ',' variable { RecordStatement(c, false, &$2.op, nullptr, &$5.op); }
    | K_GET file_number ',' value ',' variable { RecordStatement(c, false, &$2.op, &$4.op, &$6.op); }
    | K_PUT file_number ',' ',' value { RecordStatement(c, true, &$2.op, nullptr, &$5.op); }
    | K_PUT file_number ',' value ',' value { RecordStatement(c, true, &$2.op, &$4.op, &$6.op); }
    | K_WRITE '#' value ',' { FileWriteStart(c, &$3.op); } write_items { WriteEnd(c); }
    | K_WRITE '#' value { FileWriteStart(c, &$3.op); WriteEnd(c); }
    | K_WRITE error { c->Report(-2388); }
    | K_INPUT '#' value ',' { CheckInputWord(c, $1); FileInputStart(c, &$3.op); } input_variables { InputEnd(c); }
    | K_LINE K_INPUT '#' value ',' { CheckInputWord(c, $2); FileInputStart(c, &$4.op); } line_input_variables
        { LineInputEnd(c, &$7); }
    | K_INPUT STRING_LITERAL prompt_separator { CheckInputWord(c, $1); UserInputStart(c, &$2.op); } input_variables
        { InputEnd(c); }
    /* A named constant first is the prompt; any other first item the first variable. */
    | K_INPUT { CheckInputWord(c, $1); } variable { $$.number = UserInputFirstItem(c, &$3.op); } user_input_rest
        { if ($4.number && !$5.number) c->Report(-2389); else if (!$4.number && $5.number == 2) c->Report(-2393); InputEnd(c); }
    | K_LINE K_INPUT STRING_LITERAL prompt_separator { CheckInputWord(c, $2); UserInputStart(c, &$3.op); }
      line_input_variables { LineInputEnd(c, &$6); }
    | K_LINE K_INPUT { CheckInputWord(c, $2); UserInputStart(c, nullptr); } line_input_variables { LineInputEnd(c, &$4); }
    /* No variable at all. */
    | K_INPUT error { c->Report(-2389); }
    | K_LINE K_INPUT error { c->Report(-2389); }
    ;
file_number: '#' value { $$ = $2; } | value ;
close_numbers: file_number { CloseFile(c, &$1.op); } | close_numbers ',' file_number { CloseFile(c, &$3.op); } ;
open_mode
    : K_FOR K_INPUT { CheckInputWord(c, $2); $$.number = kOpenInput; } | K_FOR K_OUTPUT { $$.number = kOpenOutput; }
    | K_FOR K_APPEND { $$.number = kOpenAppend; } | K_FOR K_BINARY { $$.number = kOpenBinary; }
    | K_FOR K_RANDOM { $$.number = kOpenRandom; } | %empty { $$.number = kOpenRandom; }
    ;
open_access
    : K_ACCESS K_READ { $$.number = kAccessRead; } | K_ACCESS K_WRITE { $$.number = kAccessWrite; }
    | K_ACCESS K_READ K_WRITE { $$.number = kAccessReadWrite; } | %empty { $$.number = 0; }
    ;
open_lock
    : K_SHARED { $$.number = kLockShared; } | K_LOCK K_READ { $$.number = kLockRead; }
    | K_LOCK K_WRITE { $$.number = kLockWrite; } | K_LOCK K_READ K_WRITE { $$.number = kLockReadWrite; }
    | %empty { $$.number = 0; }
    ;
open_length: K_LEN '=' value { $$ = $3; $$.number = 1; } | %empty { $$.number = 0; } ;
lock_word: K_LOCK { $$.number = 1; } | K_UNLOCK { $$.number = 0; } ;
write_items: value { WriteItem(c, &$1.op); } | write_items ',' value { WriteItem(c, &$3.op); } ;
/* Line Input reads one variable; the count lets more be reported. */
line_input_variables
    : variable { $$ = $1; $$.number = 1; }
    | line_input_variables ',' variable { $$ = $1; $$.number = $1.number + 1; }
    ;
input_variables: variable { InputItem(c, &$1.op, false); } | input_variables ',' variable { InputItem(c, &$3.op, false); } ;
/* What follows the first item of Input: nothing (0), a comma (1) or a semicolon (2), then variables. */
user_input_rest: %empty { $$.number = 0; } | ',' input_variables { $$.number = 1; } | ';' input_variables { $$.number = 2; } ;
prompt_separator: ';' | ',' ;
print_separator: ',' { $$.number = 1; } | ';' { $$.number = 2; } ;

/* User dialogs. Listed before the expressions: a .name after a comma is a field here,
   never a WITH member. */
dialog_definition
    : dialog_begin dialog_head end_of_statement dialog_lines dialog_end { c->scanner().SetDialogWords(false); }
    | dialog_begin error { c->scanner().SetDialogWords(false); c->Report(-2252); c->CancelDialogType(); }
    ;
dialog_begin: K_BEGIN { c->CancelDialogType(); c->scanner().SetDialogWords(true); } ;
dialog_head
    : K_DIALOG IDENT { c->BeginDialogType($2.name); } dialog_items
        { c->CompileBeginDialog(static_cast<std::vector<Argument>*>($4.list), $4.name); }
    ;
dialog_lines: dialog_lines dialog_line | %empty ;
dialog_line
    : marker dialog_control end_of_statement
    /* Reported before the line ends, so that the next line's own error still comes. */
    | IDENT unknown_control_values end_of_statement
    | REM end_of_statement
    | end_of_statement
    ;
dialog_control
    : control_type dialog_items { c->CompileDialogControl($1.number, static_cast<std::vector<Argument>*>($2.list), $2.name); }
    | control_type { c->ReportBadDialogControl($1.number); }
    | group_type dialog_field { c->CompileDialogControl($1.number, nullptr, $2.name); }
    | group_type MEMBER_DOT IDENT { c->CompileDialogControl($1.number, nullptr, $3.name); }
    | control_type error { c->ReportBadDialogControl($1.number); }
    | group_type error { c->ReportBadDialogControl($1.number); }
    ;
/* Values, then an optional .name last. */
dialog_items
    : dialog_values { $$ = $1; $$.name[0] = 0; }
    | dialog_values ',' dialog_field { $$ = $1; strcpy($$.name, $3.name); }
    | dialog_field { $$ = $1; $$.list = NewArguments(c); }
    ;
dialog_values
    : expression { $$.list = NewArguments(c); AddArgument(c, $$.list, &$1.op); }
    | dialog_values ',' expression { $$.list = $1.list; AddArgument(c, $$.list, &$3.op); }
    ;
dialog_field: '.' IDENT { $$ = $2; } ;
/* A word alone names no control it knows; a word with values is no dialog line at all. */
unknown_control_values
    : %empty { c->Report(-2255); }
    | dialog_values { c->Report(-2393); }
    ;
control_type
    : K_TEXTBOX { $$.number = 2; }
    | K_TEXTBOX K_NOECHO { $$.number = 0x10002; }
    | K_CAPTION { $$.number = 11; }
    | K_TEXT { $$.number = 1; }
    | K_BUTTON { $$.number = 10; }
    | K_PICTURE { $$.number = 15; }
    | K_OPTIONBUTTON { $$.number = 3; }
    | K_GROUPBOX { $$.number = 5; }
    | K_STATICCOMBOBOX { $$.number = 0x40007; }
    | K_DROPCOMBOBOX { $$.number = 7; }
    | K_COMBOBOX { $$.number = 0x40007; }
    | K_DROPLISTBOX { $$.number = 0x20007; }
    | K_LISTBOX { $$.number = 6; }
    | K_CHECKBOX { $$.number = 4; }
    | K_CANCELBUTTON { $$.number = 9; }
    | K_OKBUTTON { $$.number = 8; }
    ;
group_type: K_BUTTONGROUP { $$.number = 13; } | K_OPTIONGROUP { $$.number = 12; } ;
dialog_end
    : K_END K_DIALOG { c->EndDialogType(); }
    | K_END error { c->Report(-2253); c->CancelDialogType(); }
    ;

/* Expressions */
value: expression { $$ = $1; CheckArrayValue(c, &$$.op); } ;
condition_expression
    : value { $$ = $1; }
    | %empty { c->Report(-2302); MakeInteger(&$$.op, 0); }
    ;
expression
    : operand
    | '(' value ')' { $$ = $2; Parenthesized(c, &$$.op); }
    | expression '+' expression { c->ApplyPlus(&$$.op, &$1.op, &$3.op); }
    | expression '&' expression { c->ApplyAmpersand(&$$.op, &$1.op, &$3.op); }
    | expression '-' expression { c->ApplyBinary(&$$.op, kOpSub, &$1.op, &$3.op); }
    | expression '*' expression { c->ApplyBinary(&$$.op, kOpMul, &$1.op, &$3.op); }
    | expression '/' expression { c->ApplyBinary(&$$.op, kOpDiv, &$1.op, &$3.op); }
    | expression '\\' expression { c->ApplyBinary(&$$.op, kOpIntDiv, &$1.op, &$3.op); }
    | expression K_MOD expression { c->ApplyBinary(&$$.op, kOpMod, &$1.op, &$3.op); }
    | expression '^' expression { c->ApplyBinary(&$$.op, kOpPow, &$1.op, &$3.op); }
    | '-' expression %prec '-' { c->ApplyUnary(&$$.op, kOpNeg, &$2.op); }
    | '+' expression %prec '-' { $$ = $2; c->RequireValue(&$$.op, 0); }
    | expression K_AND expression { c->ApplyBinary(&$$.op, kOpAnd, &$1.op, &$3.op); }
    | expression K_OR expression { c->ApplyBinary(&$$.op, kOpOr, &$1.op, &$3.op); }
    | expression K_XOR expression { c->ApplyBinary(&$$.op, kOpXor, &$1.op, &$3.op); }
    | expression K_IMP expression { c->ApplyBinary(&$$.op, kOpImp, &$1.op, &$3.op); }
    | expression K_EQV expression { c->ApplyBinary(&$$.op, kOpEqv, &$1.op, &$3.op); }
    | expression '=' expression { c->ApplyBinary(&$$.op, kOpEq, &$1.op, &$3.op); }
    | expression NE expression { c->ApplyBinary(&$$.op, kOpNe, &$1.op, &$3.op); }
    | expression '<' expression { c->ApplyBinary(&$$.op, kOpLt, &$1.op, &$3.op); }
    | expression '>' expression { c->ApplyBinary(&$$.op, kOpGt, &$1.op, &$3.op); }
    | expression GE expression { c->ApplyBinary(&$$.op, kOpGe, &$1.op, &$3.op); }
    | expression LE expression { c->ApplyBinary(&$$.op, kOpLe, &$1.op, &$3.op); }
    | K_NOT expression { c->ApplyUnary(&$$.op, kOpNot, &$2.op); }
    | expression K_LIKE expression { c->ApplyLike(&$$.op, &$1.op, &$3.op); }
    | expression K_IS expression { c->CompileIs(&$$.op, &$1.op, &$3.op); }
    | K_TYPEOF variable K_IS IDENT { c->CompileTypeOf(&$$.op, &$2.op, $4.name); }
    | K_NEW IDENT { c->CompileNew(&$$.op, $2.name); }
    | K_DIALOG '(' IDENT ')' { c->CompileDialogStatement($3.name, &$$.op); }
    | conversion '(' value ')' { c->ApplyUnary(&$$.op, $1.number, &$3.op); }
    ;
conversion
    : K_CSTR { $$.number = kOpCStr; } | K_CVDATE { $$.number = kOpCVDate; } | K_CCUR { $$.number = kOpCCur; }
    | K_CDBL { $$.number = kOpCDbl; } | K_CSNG { $$.number = kOpCSng; } | K_CLNG { $$.number = kOpCLng; }
    | K_CINT { $$.number = kOpCInt; } | K_CVAR { $$.number = kOpCVar; }
    ;
operand
    : variable
    | constant
    | bound_function '(' IDENT ')' { c->CompileBound(&$$.op, $1.number != 0, $3.name, nullptr); }
    | bound_function '(' IDENT ',' value ')' { c->CompileBound(&$$.op, $1.number != 0, $3.name, &$5.op); }
    | bound_function '(' variable ')' { c->CompileBound(&$$.op, $1.number != 0, &$3.op, nullptr); }
    | bound_function '(' variable ',' value ')' { c->CompileBound(&$$.op, $1.number != 0, &$3.op, &$5.op); }
    | K_LEN '(' value ')' { c->CompileLen(&$$.op, &$3.op); }
    ;
bound_function: K_LBOUND { $$.number = 0; } | K_UBOUND { $$.number = 1; } ;
constant
    : NUMBER
    | STRING_LITERAL
    | K_NULL { MakeNull(&$$.op); }
    | K_NOTHING { c->CompileNothing(&$$.op); }
    ;
variable
    : IDENT { c->ResolveName(&$$.op, $1.name, $1.suffixType, nullptr, false); }
    | IDENT '(' ')' { c->ResolveName(&$$.op, $1.name, $1.suffixType, static_cast<std::vector<Argument>*>(NewArguments(c)), true); }
    | IDENT '(' argument_list ')' { c->ResolveName(&$$.op, $1.name, $1.suffixType, static_cast<std::vector<Argument>*>($3.list), true); }
    | K_INPUT '(' value ',' hash_opt value ')'
        { void* args = NewArguments(c); AddArgument(c, args, &$3.op); AddArgument(c, args, &$6.op);
          c->ResolveName(&$$.op, "Input", $1.suffixType, static_cast<std::vector<Argument>*>(args), true); }
    | keyword_function '(' argument_list ')' { c->ResolveName(&$$.op, $1.name, $1.suffixType, static_cast<std::vector<Argument>*>($3.list), true); }
    | bare_function '(' argument_list ')' { c->ResolveName(&$$.op, $1.name, $1.suffixType, static_cast<std::vector<Argument>*>($3.list), true); }
    | variable MEMBER_DOT IDENT {
          if (c->HasRecordMembers(&$1.op)) c->MemberReference(&$$.op, &$1.op, $3.name);
          else c->MemberStep(&$$.op, &$1.op, $3.name, nullptr, false);
      }
    | variable MEMBER_DOT IDENT '(' ')' { c->MemberStep(&$$.op, &$1.op, $3.name, nullptr, true); }
    | variable MEMBER_DOT IDENT '(' argument_list ')' { MemberCall(c, &$$.op, &$1.op, $3.name, $5.list); }
    /* A call of what the call before it gave: o.m(1)(2), c(1)(2) for an element object. */
    | variable '(' ')' { ChainedCall(c, &$$.op, &$1.op, NewArguments(c)); }
    | variable '(' argument_list ')' { ChainedCall(c, &$$.op, &$1.op, $3.list); }
    | '.' IDENT { c->WithMember(&$$.op, $2.name); }
    | '.' IDENT '(' ')' { c->WithMember(&$$.op, $2.name, nullptr, true); }
    | '.' IDENT '(' argument_list ')' { c->WithMember(&$$.op, $2.name, static_cast<std::vector<Argument>*>($4.list), true); }
    | bare_function { c->ResolveName(&$$.op, $1.name, $1.suffixType, static_cast<std::vector<Argument>*>(NewArguments(c)), true); }
    ;
hash_opt: '#' | %empty ;
/* Built-in functions whose names are also statement words. */
keyword_function
    : K_MID { $$ = $1; strcpy($$.name, "Mid"); }
    | K_INSTR { $$ = $1; strcpy($$.name, "InStr"); }
    | K_STRCOMP { $$ = $1; strcpy($$.name, "StrComp"); }
    | K_STRING { $$ = $1; strcpy($$.name, "String"); }
    | K_SEEK { $$ = $1; strcpy($$.name, "Seek"); }
    | K_ABS { $$ = $1; strcpy($$.name, "Abs"); }
    ;
/* Built-ins that are also called without arguments. */
bare_function
    : K_DATE { $$ = $1; strcpy($$.name, "Date"); }
    | K_TIME { $$ = $1; strcpy($$.name, "Time"); }
    | K_ERR { $$ = $1; strcpy($$.name, "Err"); }
    | K_ERROR { $$ = $1; strcpy($$.name, "Error"); }
    ;
argument_list
    : argument { $$.list = NewArguments(c); AddWrittenArgument(c, $$.list, &$1); }
    | argument_list ',' argument { $$.list = $1.list; AddWrittenArgument(c, $$.list, &$3); }
    ;

/* Listed last, so a terminator that an open block can take goes to that block. */
misplaced_terminator
    : END_OF_FILE { c->Report(-2304); YYABORT; }
    | K_LOOP { c->Report(-2307); }
    | K_ELSEIF { c->Report(-2298); }
    | K_ELSE { c->Report(-2297); }
    | K_WEND { c->Report(-2294); }
    | error { c->Report(-2107); }
    ;

%%

int basic_lex(compiler::ParseValue* value, compiler::Compiler* c) {
    int token = c->scanner().NextToken(value);
    return token < 0 ? 0 : token;
}

// The parser's own "syntax error" is left to the error productions; anything else (its
// stack overflowing) ends the parse with a message.
void basic_error(compiler::Compiler* c, const char* message) {
    if (_stricmp(message, "syntax error") != 0) c->Report(-2001, "Syntax Error");
}

namespace compiler {
// A parse that gave up at the end of the file without a message of its own (a statement
// cut short by the end of the file) still fails with one.
int ParseModule(Compiler* c) {
    int status = basic_parse(c);
    if (status != 0 && c->ErrorCount() == 0) c->Report(c->inProcedure ? -2304 : -2100);
    return status;
}
}
