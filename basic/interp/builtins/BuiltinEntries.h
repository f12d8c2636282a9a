// The entries of the built-in table, by family. Each has the calling contract of the
// table: a Variant result is filled through the first parameter; then the context; then
// the parameters (Integer widened to 32 bits, strings and variants by pointer).
#pragma once
#include <cstdint>
#include "kvvb.h"

// A forward declaration is enough here because the entries take the context only by pointer; a
// source file that looks inside it has to include the full class.
class zelContext;
using Str = ZEL_STRING_DESCR;
using Var = ZEL_VARIANT;
using Ctx = zelContext;

// OLE automation objects (a Variant holding an object of the class "object").
Var* CreateObjectBuiltin(Var*, Ctx*, Str* progId);
// Both strings are optional in the formal list, yet each keeps its place in the call: result,
// context, path, progId. They have the same type, so a swap of the two would still compile.
Var* GetObjectBuiltin(Var*, Ctx*, Str* path, Str* progId);

// Errors and array bounds.
int16_t Err(Ctx*);
// The Long result code of its row demands a 32-bit return, while Err has the Integer code and
// returns 16 bits. Changing the type here without the row stops the table from compiling.
int32_t Erl(Ctx*);
Str ErrorString(Ctx*);
Str ErrorStringOf(Ctx*, int32_t code);
// The variant to fill belongs to the caller, and the entry returns the same pointer it was given.
// The argument bytes of a row count the context and the parameters but not this extra pointer, so
// ErrorString and ErrorVariant both have 4.
Var* ErrorVariant(Var*, Ctx*);
Var* ErrorVariantOf(Var*, Ctx*, int32_t code);
void ErrStatement(Ctx*, int32_t code);
// The row uses BoundSig, whose formal list holds the array and the dimension without the context,
// although the call passes all three (12 bytes). The dimension is a 16-bit argument widened to 32
// bits, so its parameter stays int32_t.
int16_t LowerBound(Ctx*, ZEL_ARRAY_DESCR*, int32_t dimension);
int16_t UpperBound(Ctx*, ZEL_ARRAY_DESCR*, int32_t dimension);

// Math.
int64_t AbsCurrency(Ctx*, int64_t);
double AbsDouble(Ctx*, double);
float AbsSingle(Ctx*, float);
// The argument is an Integer widened with its sign, but the result has only 16 bits. The magnitude
// of -32768 is 32768, one more than the result type can hold.
int16_t AbsInteger(Ctx*, int32_t);
int32_t AbsLong(Ctx*, int32_t);
Var* AbsVariant(Var*, Ctx*, Var*);
double IntDouble(Ctx*, double);
double FixDouble(Ctx*, double);
Var* IntVariant(Var*, Ctx*, Var*);
Var* FixVariant(Var*, Ctx*, Var*);
int16_t Sgn(Ctx*, double);
double Cos(Ctx*, double);
double Sin(Ctx*, double);
double Tan(Ctx*, double);
double Atn(Ctx*, double);
double Log(Ctx*, double);
double Sqr(Ctx*, double);
double Exp(Ctx*, double);

// Conversions and type tests.
Str HexString(Ctx*, Var*);
Var* HexVariant(Var*, Ctx*, Var*);
Str OctString(Ctx*, Var*);
Var* OctVariant(Var*, Ctx*, Var*);
double Val(Ctx*, Str*);
Str StrString(Ctx*, Var*);
Var* StrVariant(Var*, Ctx*, Var*);
int16_t IsNull(Ctx*, Var*);
int16_t IsEmpty(Ctx*, Var*);
int16_t IsMissing(Ctx*, Var*);
int16_t IsNumeric(Ctx*, Var*);
int16_t IsDate(Ctx*, Var*);
int16_t VarType(Ctx*, Var*);

// Strings.
int32_t Len(Ctx*, Str*);
Var* LenVariant(Var*, Ctx*, Var*);
Str LTrimString(Ctx*, Str*);
Str RTrimString(Ctx*, Str*);
Str TrimString(Ctx*, Str*);
Var* LTrimVariant(Var*, Ctx*, Var*);
Var* RTrimVariant(Var*, Ctx*, Var*);
Var* TrimVariant(Var*, Ctx*, Var*);
Str LCaseString(Ctx*, Str*);
Str UCaseString(Ctx*, Str*);
Var* LCaseVariant(Var*, Ctx*, Var*);
Var* UCaseVariant(Var*, Ctx*, Var*);
Str LeftString(Ctx*, Str*, int32_t length);
Str RightString(Ctx*, Str*, int32_t length);
Var* LeftVariant(Var*, Ctx*, Var*, int32_t length);
Var* RightVariant(Var*, Ctx*, Var*, int32_t length);
Str MidString(Ctx*, Str*, int32_t start, int32_t length);
Str MidStringRest(Ctx*, Str*, int32_t start);
Var* MidVariant(Var*, Ctx*, Var*, int32_t start, int32_t length);
// Leaving out the length selects another entry instead of passing a default value. MID therefore
// has four rows: String or Variant, each with and without a length.
Var* MidVariantRest(Var*, Ctx*, Var*, int32_t start);
// The length comes before the start, the reverse of MidString. Both are int32_t, so neither the
// compiler nor the check in the table notices if they are exchanged.
void MidAssign(Ctx*, Str* replacement, int32_t length, int32_t start, Str* target);
void MidAssign2(Ctx*, Str* replacement, int32_t start, Str* target);
// A fixed-length string arrives as a bare char pointer, which carries no length as a descriptor
// does. The size of the target therefore travels as an argument of its own, just before the
// pointer.
void MidAssignFixed(Ctx*, Str* replacement, int32_t length, int32_t start, int32_t targetLength, char* target);
void MidAssign2Fixed(Ctx*, Str* replacement, int32_t start, int32_t targetLength, char* target);
void MidAssignVariant(Ctx*, Str* replacement, int32_t length, int32_t start, Var* target);
void MidAssign2Variant(Ctx*, Str* replacement, int32_t start, Var* target);
Str ChrString(Ctx*, int32_t code);
Var* ChrVariant(Var*, Ctx*, int32_t code);
int16_t Asc(Ctx*, Str*);
// The last parameter is missing from the formal list, but InstrSig adds it to the machine
// arguments. It has to stay in the signature: with it the row counts 20 bytes here and 16 for
// InstrBinary, and the entry type must agree.
int16_t InstrBinaryFrom(Ctx*, int32_t start, Str* text, Str* sought, int32_t unused);
int16_t InstrBinary(Ctx*, Str* text, Str* sought, int32_t unused);
Var* Instr(Var*, Ctx*, Var* text, Var* sought, int32_t compare);
Var* InstrFrom(Var*, Ctx*, int32_t start, Var* text, Var* sought, int32_t compare);
Var* InstrText(Var*, Ctx*, Str* text, Str* sought, int32_t compare);
Var* InstrTextFrom(Var*, Ctx*, int32_t start, Str* text, Str* sought, int32_t compare);
void LSet(Ctx*, Str* source, Str* target);
void RSet(Ctx*, Str* source, Str* target);
// The length sits between source and target, as the parameter list string, Integer, fixed text
// requires. The target is only a char pointer, so nothing but this argument can tell the entry how
// far it may write.
void LSetFixed(Ctx*, Str* source, int32_t length, char* target);
void RSetFixed(Ctx*, Str* source, int32_t length, char* target);
void LSetVariant(Ctx*, Str* source, Var* target);
void RSetVariant(Ctx*, Str* source, Var* target);
Str SpaceString(Ctx*, int32_t count);
Var* SpaceVariant(Var*, Ctx*, int32_t count);
Str StringString(Ctx*, int32_t count, Var* character);
Var* StringVariant(Var*, Ctx*, int32_t count, Var* character);
Var* StrComp(Var*, Ctx*, Var* a, Var* b, int32_t compare);
Var* StrCompStrings(Var*, Ctx*, Str* a, Str* b, int32_t compare);
Str GetField(Ctx*, Str* text, int32_t number, Str* separators);
Str SetField(Ctx*, Str* text, int32_t number, Str* replacement, Str* separators);

// Dates, times, the clock, timer and random numbers.
Str DateString(Ctx*);
Var* DateVariant(Var*, Ctx*);
Str TimeString(Ctx*);
Var* TimeVariant(Var*, Ctx*);
Var* Now(Var*, Ctx*);
Var* DateSerial(Var*, Ctx*, int32_t year, int32_t month, int32_t day);
Var* DateValue(Var*, Ctx*, Str*);
Var* TimeSerial(Var*, Ctx*, int32_t hour, int32_t minute, int32_t second);
Var* TimeValue(Var*, Ctx*, Str*);
Var* Year(Var*, Ctx*, Var*);
Var* Month(Var*, Ctx*, Var*);
Var* Day(Var*, Ctx*, Var*);
Var* Weekday(Var*, Ctx*, Var*);
Var* Hour(Var*, Ctx*, Var*);
Var* Minute(Var*, Ctx*, Var*);
Var* Second(Var*, Ctx*, Var*);
// The rows of the Date and Time statements leave their security code at 0. The question to the
// host thus does not come from the table but from the statements themselves, with the code
// declared below.
void DateStatement(Ctx*, Str*);
void DateStatementVariant(Ctx*, Var*);
void TimeStatement(Ctx*, Str*);
void TimeStatementVariant(Ctx*, Var*);
float Timer(Ctx*);
float Rnd(Ctx*, Var*);
void Randomize(Ctx*, Var*);
// The security code the Date and Time statements ask the host before setting the clock.
constexpr int32_t kClockSecurityCode = 12;

// Format.
Str FormatString(Ctx*, Var* value, Var* format);
Var* FormatVariant(Var*, Ctx*, Var* value, Var* format);

// Financial functions.
double FutureValue(Ctx*, double rate, double nper, double pmt, double pv, double due);
// Takes fv in the position where FutureValue takes pv, and Payment takes both. As every argument
// is a double, a wrong order compiles and only shows in the result.
double PresentValue(Ctx*, double rate, double nper, double pmt, double fv, double due);
double Payment(Ctx*, double rate, double nper, double pv, double fv, double due);
double InterestPayment(Ctx*, double rate, double per, double nper, double pv, double fv, double due);
double PrincipalPayment(Ctx*, double rate, double per, double nper, double pv, double fv, double due);
// The rate comes before the array, while InternalRateOfReturn has the array first and a double
// after it. Both rows declare an array of Double, passed as a pointer to its descriptor.
double NetPresentValue(Ctx*, double rate, ZEL_ARRAY_DESCR* values);
double Rate(Ctx*, double nper, double pmt, double pv, double fv, double due, double guess);
double InternalRateOfReturn(Ctx*, ZEL_ARRAY_DESCR* values, double guess);

// Print to the screen.
void ScreenOutputInit(Ctx*);
void OutputTerm(Ctx*);
void OutputTermFlags(Ctx*, int32_t flags);
void PrintInteger(Ctx*, int32_t value, int32_t separator);
void PrintLong(Ctx*, int32_t value, int32_t separator);
void PrintSingle(Ctx*, float value, int32_t separator);
void PrintDouble(Ctx*, double value, int32_t separator);
// Currency crosses the call as a 64-bit integer and not as a double. It takes 8 argument bytes, so
// the row counts 4 + 8 + 4 = 16.
void PrintCurrency(Ctx*, int64_t value, int32_t separator);
void PrintString(Ctx*, Str* value, int32_t separator);
void PrintVariant(Ctx*, Var* value, int32_t separator);
void PrintDelimiter(Ctx*, int32_t separator);
void Spc(Ctx*, int32_t count);
void Tab(Ctx*, int32_t column);

// Message box and input box.
int16_t MsgBoxFull(Ctx*, Var* prompt, Var* buttons, Var* title);
int16_t MsgBoxPrompt(Ctx*, Var* prompt);
Str InputBoxString(Ctx*, Var* prompt, Var* title, Var* defaultText, Var* x, Var* y);
// The position is passed as two optional variants rather than as numbers. With the prompt, title
// and default text this makes five pointers after the context, 24 argument bytes in all.
Var* InputBoxVariant(Var*, Ctx*, Var* prompt, Var* title, Var* defaultText, Var* x, Var* y);
Str PasswordBoxString(Ctx*, Var* prompt, Var* title, Var* defaultText, Var* x, Var* y);
Var* PasswordBoxVariant(Var*, Ctx*, Var* prompt, Var* title, Var* defaultText, Var* x, Var* y);

// SendKeys.
void SendKeysStatement(Ctx*, Str* text, int32_t wait);

// User dialogs: the helpers of Begin Dialog blocks and the Dialog statement and function.
void BeginDialog(Ctx*, int32_t procedure, int32_t x, int32_t y, int32_t width, int32_t height, Str* dialog);
void DialogControlStatement(Ctx*, int32_t field, Str* text, int32_t style, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t kind, Str* dialog);
void DialogControlArray(Ctx*, int32_t field, ZEL_ARRAY_DESCR* list, int32_t style, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t kind, Str* dialog);
// The dialog record comes first here, but last in BeginDialog and the two control entries. Both
// parameters are descriptor pointers, so the compiler cannot catch an exchange.
void EndDialog(Ctx*, Str* dialog, Str* identifiers);
void DialogStatement(Ctx*, void* values, Str* dialog);
int16_t DialogFunction(Ctx*, void* values, Str* dialog);
// The Dlg built-ins of dialog functions.
int16_t DlgControlId(Ctx*, Var* identifier);
void DlgEnableStatement(Ctx*, Var* identifier, int32_t state);
// DLGENABLE has three entries under one name. This one and DlgEnableToggle take the same single
// argument and differ only in the result, Integer here and none there, so the result code is what
// tells their rows apart.
int16_t DlgEnableFunction(Ctx*, Var* identifier);
void DlgEnableToggle(Ctx*, Var* identifier);
void DlgFocusStatement(Ctx*, Var* identifier);
ZEL_STRING_DESCR DlgFocusFunction(Ctx*);
void DlgListBoxArrayStatement(Ctx*, Var* identifier, ZEL_ARRAY_DESCR* array);
int16_t DlgListBoxCount(Ctx*, Var* identifier);
int16_t DlgListBoxArrayFunction(Ctx*, Var* identifier, ZEL_ARRAY_DESCR* array);
void DlgSetPictureStatement(Ctx*, Var* identifier, Str* name, int32_t type);
void DlgTextStatement(Ctx*, Var* identifier, Str* text);
ZEL_STRING_DESCR DlgTextFunction(Ctx*, Var* identifier);
void DlgValueStatement(Ctx*, Var* identifier, int32_t value);
int16_t DlgValueFunction(Ctx*, Var* identifier);
void DlgVisibleStatement(Ctx*, Var* identifier, int32_t state);
int16_t DlgVisibleFunction(Ctx*, Var* identifier);
void DlgVisibleToggle(Ctx*, Var* identifier);
void DlgEndStatement(Ctx*, int32_t value);
