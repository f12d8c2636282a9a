// The records of the built-in table, in id order. Each row gives id, name, result,
// parameter list, entry, parameter names and security code; the formal list, machine
// arguments and argument bytes come from the parameter list (BuiltinSignatures.h), and
// the entry must have the C type they give. Rows made with Todo name routines that are
// not part of this engine yet: their entry raises 73 naming the built-in.
#include "BuiltinTable.h"
#include "BuiltinEntries.h"
#include "BuiltinSignatures.h"
#include "FileBuiltins.h"
#include "ProcRecord.h"

namespace {

using namespace builtin;

// Builds one record from a result code and a parameter list. The type of the entry parameter
// follows entirely from R and S, so nothing is deduced from the routine passed in, and one with
// other parameters or another result does not compile. Row<rVar, OneInt> for CHR, for example,
// accepts only a function taking ZEL_VARIANT*, zelContext* and int32_t and returning ZEL_VARIANT*.
// The check covers types alone: two int32_t parameters in the wrong order pass it. Names and
// security code may be left out and are then null and 0.
template <uint32_t R, class S>
BuiltinRecord Row(uint32_t id, const char* name, typename S::template Entry<R> entry, const char* names = nullptr,
                  uint32_t security = 0) {
    // The cast drops the function type that was just checked, so from here on only the formal
    // list, machine bytes, byte count and result code describe how to call the entry. They come
    // from the same S, which keeps them in step. For MID with start and length, S has the formals
    // 4, context, string, Integer, Integer and 4 + 4 + 4 + 4 = 16 argument bytes; FV with five
    // doubles has 4 + 5 * 8 = 44. The arrays are static members of S, so the record may keep plain
    // pointers to them, and rows with the same list share them.
    return {id, name, R, S::formals, reinterpret_cast<BuiltinEntry>(entry), S::bytes, S::machine, names, security};
}


using None = Sig<>;
using OneDbl = Sig<kDbl>;
using OneVar = Sig<kVar>;
using OneStr = Sig<kStr>;
using OneInt = Sig<kInt>;
using BoxArgs = Sig<kVar, kOptVar, kOptVar, kOptVar, kOptVar>;
using CtlArgs = Sig<kInt, kStr, kLng, kInt, kInt, kInt, kInt, kInt, kDlgRecord>;
using CtlArrayArgs = Sig<kInt, kStrArray, kLng, kInt, kInt, kInt, kInt, kInt, kDlgRecord>;

// A name list is a run of zero-terminated names closed by an empty one. The zero written in the
// literal ends the name and the one the compiler appends ends the list, so without the written
// zero CopyNames would read past the literal. The lists give names only, not types: this one
// serves ABS with a Double, HEX with a Variant and SPACE with an Integer.
constexpr const char* kNumber = "number\0";
// Shared by String and Variant forms alike, such as the two rows of LCASE. The text takes 8 bytes:
// six letters, the zero of the name and the zero of the list.
constexpr const char* kString = "string\0";
// Names the argument both of DATEVALUE, which takes a string, and of DAY, MONTH, WEEKDAY and YEAR,
// which take a variant.
constexpr const char* kDate = "date\0";
// The counterpart for TIMEVALUE, with a string, and for HOUR, MINUTE and SECOND, with a variant.
constexpr const char* kTime = "time\0";
// Used by the directory statements CHDIR, MKDIR and RMDIR. The file routines use the next list, so
// the two are not interchangeable: the name is copied into the procedure record of the built-in.
constexpr const char* kPath = "path\0";
// For the routines that take a single file name, such as FILELEN and KILL. Where more arguments
// follow, as in SETATTR, the row has a longer list of its own that begins with the same name.
constexpr const char* kPathname = "pathname\0";
// The file number is an Integer in the rows that use this list, so it reaches the entry widened to
// 32 bits.
constexpr const char* kFileNumber = "filenumber\0";
// Shared by ISDATE, ISEMPTY, ISNULL and ISNUMERIC, which take one variant and return an Integer.
// ISMISSING has the same shape but a name of its own.
constexpr const char* kExpression = "expression\0";
// Two names in the order of the parameters after the context, which has no name. CopyNames steps 7
// bytes over the first and 7 over the second, then copies 15 with the closing zero. LEFT and RIGHT
// use it for their String and Variant forms.
constexpr const char* kStringLength = "string\0length\0";
// One name for each of the five variants in BoxArgs, in the same order. A parameter added to
// BoxArgs needs its name here at the same position. The names take 7, 6, 8, 5 and 5 bytes, so 32
// are copied with the closing zero.
constexpr const char* kBoxNames = "prompt\0title\0default\0xpos\0ypos\0";
// Belongs to the two DIR rows that take arguments. The other two, which take none, pass a null
// list instead, and CopyNames then makes no copy for them.
constexpr const char* kDirNames = "pathname\0attributes\0";

}  // namespace

// The position of a row must equal its id, because FindBuiltinRecord uses the id as an index; a
// gap or an insertion in the middle would make it return the wrong record. New rows go before the
// end marker, and kBuiltinCount has to equal the number of rows ahead of it. The marker has
// neither a formal list nor an entry, so loops must stop at its id before using them. Row is an
// ordinary function, so the language does not promise that the table is filled before static
// initializers in other source files run.
const BuiltinRecord BuiltinTable[kBuiltinCount + 1] = {
    Row<rCur, Sig<kCur>>(0, "ABS", AbsCurrency, kNumber),
    Row<rDbl, OneDbl>(1, "ABS", AbsDouble, kNumber),
    Row<rSng, Sig<kSng>>(2, "ABS", AbsSingle, kNumber),
    Row<rInt, OneInt>(3, "ABS", AbsInteger, kNumber),
    Row<rLng, Sig<kLng>>(4, "ABS", AbsLong, kNumber),
    Row<rVar, OneVar>(5, "_ABSVAR", AbsVariant, kNumber),
    Row<rNone, OneStr>(6, "APPACTIVATE", AppActivateStatement, "title\0", 5),
    Row<rInt, OneStr>(7, "ASC", Asc, kString),
    Row<rDbl, OneDbl>(8, "ATN", Atn, kNumber),
    Row<rNone, None>(9, "BEEP", BeepStatement),
    Row<rNone, Sig<kInt, kInt, kInt, kInt, kInt, kDlgRecord>>(10, "_BEGIN_DIALOG", BeginDialog),
    Row<rNone, OneStr>(11, "CHDIR", ChDirStatement, kPath, 4),
    Row<rNone, OneStr>(12, "CHDRIVE", ChDriveStatement, "drive\0", 4),
    Row<rStr, OneInt>(13, "CHR", ChrString, "charcode\0"),
    Row<rVar, OneInt>(14, "CHR", ChrVariant, "charcode\0"),
    Row<rNone, OneInt>(15, "_CLOSE", CloseStatement),
    Row<rStr, None>(16, "COMMAND", CommandString),
    Row<rVar, None>(17, "COMMAND", CommandVariant),
    Row<rNone, CtlArgs>(18, "_CONTROL", DialogControlStatement),
    Row<rNone, CtlArrayArgs>(19, "_CONTROLARRAY", DialogControlArray),
    Row<rDbl, OneDbl>(20, "COS", Cos, kNumber),
    Row<rStr, Sig<kOptStr>>(21, "CURDIR", CurDirString, "drive\0", 4),
    Row<rVar, Sig<kOptStr>>(22, "CURDIR", CurDirVariant, "drive\0", 4),
    Row<rStr, None>(23, "DATE", DateString),
    Row<rVar, Sig<kInt, kInt, kInt>>(24, "DATESERIAL", DateSerial, "year\0month\0day\0"),
    Row<rVar, OneStr>(25, "DATEVALUE", DateValue, kDate),
    Row<rVar, None>(26, "DATE", DateVariant),
    Row<rNone, OneStr>(27, "DATE_ST", DateStatement),
    Row<rNone, OneVar>(28, "DATE_STVAR", DateStatementVariant),
    Row<rVar, OneVar>(29, "DAY", Day, kDate),
    Row<rNone, Sig<kDlgValues, kDlgRecord>>(30, "_DIALOG", DialogStatement),
    Row<rInt, Sig<kDlgValues, kDlgRecord>>(31, "_DIALOG_FUNC", DialogFunction),
    Row<rStr, Sig<kStr, kOptInt>>(32, "DIR", DirString, kDirNames, 4),
    Row<rStr, None>(33, "DIR", DirNextString, nullptr, 4),
    Row<rVar, None>(34, "DIR", DirNextVariant, nullptr, 4),
    Row<rVar, Sig<kStr, kOptInt>>(35, "DIR", DirVariant, kDirNames, 4),
    Row<rInt, OneVar>(36, "DLGCONTROLID", DlgControlId),
    Row<rNone, Sig<kVar, kInt>>(37, "DLGENABLE", DlgEnableStatement),
    Row<rInt, OneVar>(38, "DLGENABLE", DlgEnableFunction),
    Row<rNone, OneVar>(39, "DLGENABLE", DlgEnableToggle),
    Row<rNone, OneVar>(40, "DLGFOCUS", DlgFocusStatement),
    Row<rStr, None>(41, "DLGFOCUS", DlgFocusFunction),
    Row<rNone, Sig<kVar, kStrArray>>(42, "DLGLISTBOXARRAY", DlgListBoxArrayStatement),
    Row<rInt, OneVar>(43, "DLGLISTBOXARRAY", DlgListBoxCount),
    Row<rInt, Sig<kVar, kStrArray>>(44, "DLGLISTBOXARRAY", DlgListBoxArrayFunction),
    Row<rNone, Sig<kVar, kStr, kInt>>(45, "DLGSETPICTURE", DlgSetPictureStatement),
    Row<rNone, Sig<kVar, kStr>>(46, "DLGTEXT", DlgTextStatement),
    Row<rStr, OneVar>(47, "DLGTEXT", DlgTextFunction),
    Row<rNone, Sig<kVar, kInt>>(48, "DLGVALUE", DlgValueStatement),
    Row<rInt, OneVar>(49, "DLGVALUE", DlgValueFunction),
    Row<rNone, Sig<kVar, kInt>>(50, "DLGVISIBLE", DlgVisibleStatement),
    Row<rInt, OneVar>(51, "DLGVISIBLE", DlgVisibleFunction),
    Row<rNone, OneVar>(52, "DLGVISIBLE", DlgVisibleToggle),
    Row<rInt, None>(53, "DOEVENTS", DoEventsFunction),
    Row<rNone, Sig<kDlgRecord, kStr>>(54, "_END_DIALOG", EndDialog),
    Row<rStr, OneInt>(55, "ENVIRON", EnvironNumberString, nullptr, 6),
    Row<rVar, OneInt>(56, "ENVIRON", EnvironNumberVariant, nullptr, 6),
    Row<rStr, OneStr>(57, "ENVIRON", EnvironNameString, nullptr, 6),
    Row<rVar, OneStr>(58, "ENVIRON", EnvironNameVariant, nullptr, 6),
    Row<rStr, OneVar>(59, "ENVIRON", EnvironVariantString, nullptr, 6),
    Row<rVar, OneVar>(60, "ENVIRON", EnvironVariantVariant, nullptr, 6),
    Row<rInt, OneInt>(61, "EOF", EofFunction, kFileNumber),
    Row<rLng, None>(62, "ERL", Erl),
    Row<rInt, None>(63, "ERR", Err),
    Row<rStr, OneInt>(64, "ERROR", ErrorStringOf, "errornumber\0"),
    Row<rStr, None>(65, "ERROR", ErrorString),
    Row<rVar, None>(66, "ERROR", ErrorVariant),
    Row<rVar, OneInt>(67, "ERROR", ErrorVariantOf, "errornumber\0"),
    Row<rNone, OneInt>(68, "_ERRSTMT", ErrStatement),
    Row<rDbl, OneDbl>(69, "EXP", Exp, kNumber),
    Row<rInt, Sig<kInt, kInt>>(70, "FILEATTR", FileAttrFunction, "filenumber\0returntype\0"),
    Row<rNone, Sig<kStr, kStr>>(71, "FILECOPY", FileCopyStatement, "source\0destination\0", 2),
    Row<rVar, OneStr>(72, "FILEDATETIME", FileDateTimeFunction, kPathname, 2),
    Row<rNone, OneInt>(73, "_FILEINPUTINIT", FileInputInit),
    Row<rLng, OneStr>(74, "FILELEN", FileLenFunction, kPathname, 2),
    Row<rNone, Sig<kInt, kLng, kLng, kInt>>(75, "_FILELOCK", FileLockStatement),
    Row<rDbl, OneDbl>(76, "FIX", FixDouble, kNumber),
    Row<rVar, OneVar>(77, "FIX", FixVariant, kNumber),
    Row<rStr, Sig<kVar, kOptVar>>(78, "FORMAT", FormatString, "expression\0format\0"),
    Row<rVar, Sig<kVar, kOptVar>>(79, "FORMAT", FormatVariant, "expression\0format\0"),
    Row<rInt, None>(80, "FREEFILE", FreeFile),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl>>(81, "FV", FutureValue),
    Row<rLng, OneStr>(82, "GETATTR", GetAttrFunction, kPathname, 2),
    Row<rStr, Sig<kStr, kInt, kStr>>(83, "GETFIELD", GetField),
    Row<rStr, OneVar>(84, "HEX", HexString, kNumber),
    Row<rVar, OneVar>(85, "HEX", HexVariant, kNumber),
    Row<rVar, OneVar>(86, "HOUR", Hour, kTime),
    Row<rStr, BoxArgs>(87, "INPUTBOX", InputBoxString, kBoxNames),
    Row<rVar, BoxArgs>(88, "INPUTBOX", InputBoxVariant, kBoxNames),
    Row<rNone, InputCurrencySig>(89, "_INPUTCURRENCY", InputCurrency),
    Row<rNone, Sig<kDblRef>>(90, "_INPUTDOUBLE", InputDouble),
    Row<rNone, Sig<kSngRef>>(91, "_INPUTFLOAT", InputSingle),
    Row<rStr, Sig<kInt, kInt>>(92, "INPUT", InputBytesString),
    Row<rVar, Sig<kInt, kInt>>(93, "INPUT", InputBytesVariant),
    Row<rNone, Sig<kIntRef>>(94, "_INPUTINT", InputInteger),
    Row<rNone, Sig<kLngRef>>(95, "_INPUTLONG", InputLong),
    Row<rNone, OneStr>(96, "_INPUTSTR", InputStringField),
    Row<rNone, None>(97, "_INPUTTERM", InputTerm),
    Row<rNone, OneVar>(98, "_INPUTVAR", InputVariant),
    Row<rInt, InstrSig<kInt, kStr, kStr>>(99, "_INSTR", InstrBinaryFrom),
    Row<rInt, InstrSig<kStr, kStr>>(100, "_INSTR", InstrBinary),
    Row<rVar, Sig<kVar, kVar, kInt>>(101, "INSTR", Instr),
    Row<rVar, Sig<kInt, kVar, kVar, kInt>>(102, "INSTR", InstrFrom),
    Row<rDbl, OneDbl>(103, "INT", IntDouble, kNumber),
    Row<rVar, OneVar>(104, "INT", IntVariant, kNumber),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl, kDbl>>(105, "IPMT", InterestPayment),
    Row<rDbl, Sig<kDblArray, kDbl>>(106, "IRR", InternalRateOfReturn),
    Row<rInt, OneVar>(107, "ISDATE", IsDate, kExpression),
    Row<rInt, OneVar>(108, "ISEMPTY", IsEmpty, kExpression),
    Row<rInt, OneVar>(109, "ISMISSING", IsMissing, "argname\0"),
    Row<rInt, OneVar>(110, "ISNULL", IsNull, kExpression),
    Row<rInt, OneVar>(111, "ISNUMERIC", IsNumeric, kExpression),
    Row<rNone, OneStr>(112, "KILL", KillStatement, kPathname, 3),
    Row<rInt, BoundSig>(113, "LBOUND", LowerBound),
    Row<rStr, OneStr>(114, "LCASE", LCaseString, kString),
    Row<rVar, OneVar>(115, "LCASE", LCaseVariant, kString),
    Row<rStr, Sig<kStr, kInt>>(116, "LEFT", LeftString, kStringLength),
    Row<rVar, Sig<kVar, kInt>>(117, "LEFT", LeftVariant, kStringLength),
    Row<rLng, OneStr>(118, "LEN", Len),
    Row<rVar, OneVar>(119, "_LENVAR", LenVariant),
    Row<rNone, OneStr>(120, "_LINEINPUT", LineInput),
    Row<rLng, OneInt>(121, "LOC", LocFunction, kFileNumber),
    Row<rLng, OneInt>(122, "LOF", LofFunction, kFileNumber),
    Row<rDbl, OneDbl>(123, "LOG", Log, kNumber),
    Row<rNone, Sig<kStr, kStr>>(124, "LSET", LSet),
    Row<rNone, Sig<kStr, kInt, kFix>>(125, "LSET_F", LSetFixed),
    Row<rNone, Sig<kStr, kVar>>(126, "LSET_V", LSetVariant),
    Row<rStr, OneStr>(127, "LTRIM", LTrimString, kString),
    Row<rVar, OneVar>(128, "LTRIM", LTrimVariant, kString),
    Row<rStr, Sig<kStr, kInt, kInt>>(129, "MID", MidString, "string\0start\0length\0"),
    Row<rStr, Sig<kStr, kInt>>(130, "MID", MidStringRest, "string\0start\0"),
    Row<rVar, Sig<kVar, kInt>>(131, "MID", MidVariantRest, "string\0start\0"),
    Row<rNone, Sig<kStr, kInt, kInt, kStr>>(132, "_MIDASSIGN", MidAssign),
    Row<rNone, Sig<kStr, kInt, kStr>>(133, "_MIDASSIGN2", MidAssign2),
    Row<rNone, Sig<kStr, kInt, kVar>>(134, "_MIDASSIGN2V", MidAssign2Variant),
    Row<rNone, Sig<kStr, kInt, kInt, kFix>>(135, "_MIDASSIGN2_F", MidAssign2Fixed),
    Row<rNone, Sig<kStr, kInt, kInt, kVar>>(136, "_MIDASSIGNV", MidAssignVariant),
    Row<rNone, Sig<kStr, kInt, kInt, kInt, kFix>>(137, "_MIDASSIGN_F", MidAssignFixed),
    Row<rVar, Sig<kVar, kInt, kInt>>(138, "MID", MidVariant, "string\0start\0length\0"),
    Row<rVar, OneVar>(139, "MINUTE", Minute, kTime),
    Row<rNone, OneStr>(140, "MKDIR", MkDirStatement, kPath, 4),
    Row<rVar, OneVar>(141, "MONTH", Month, kDate),
    Row<rInt, Sig<kVar, kOptVar, kOptVar>>(142, "MSGBOX", MsgBoxFull, "prompt\0buttons\0title\0"),
    Row<rInt, OneVar>(143, "MSGBOX", MsgBoxPrompt, "prompt\0"),
    Row<rNone, Sig<kStr, kStr>>(144, "NAME", NameStatement, nullptr, 3),
    Row<rVar, None>(145, "NOW", Now),
    Row<rDbl, Sig<kDbl, kDblArray>>(146, "NPV", NetPresentValue),
    Row<rStr, OneVar>(147, "OCT", OctString, kNumber),
    Row<rVar, OneVar>(148, "OCT", OctVariant, kNumber),
    Row<rNone, Sig<kStr, kInt, kInt, kInt>>(149, "_OPEN", OpenStatement, nullptr, 2),
    Row<rNone, OneInt>(150, "_OUTPUTINIT", OutputInit),
    Row<rNone, None>(151, "_OUTPUTTERM", OutputTerm),
    Row<rNone, OneInt>(152, "_OUTPUTTERMFLAGS", OutputTermFlags),
    Row<rStr, BoxArgs>(153, "PASSWORDBOX", PasswordBoxString, kBoxNames),
    Row<rVar, BoxArgs>(154, "PASSWORDBOX", PasswordBoxVariant, kBoxNames),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl>>(155, "PMT", Payment),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl, kDbl>>(156, "PPMT", PrincipalPayment),
    Row<rNone, Sig<kCur, kInt>>(157, "_PRINTCUR", PrintCurrency, nullptr, 3),
    Row<rNone, OneInt>(158, "_PRINTDELIM", PrintDelimiter, nullptr, 3),
    Row<rNone, Sig<kDbl, kInt>>(159, "_PRINTDOUBLE", PrintDouble, nullptr, 3),
    Row<rNone, Sig<kSng, kInt>>(160, "_PRINTFLOAT", PrintSingle, nullptr, 3),
    Row<rNone, Sig<kInt, kInt>>(161, "_PRINTINT", PrintInteger, nullptr, 3),
    Row<rNone, Sig<kLng, kInt>>(162, "_PRINTLONG", PrintLong, nullptr, 3),
    Row<rNone, Sig<kStr, kInt>>(163, "_PRINTSTR", PrintString, nullptr, 3),
    Row<rNone, Sig<kVar, kInt>>(164, "_PRINTVAR", PrintVariant, nullptr, 3),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl>>(165, "PV", PresentValue),
    Row<rNone, Sig<kOptVar>>(166, "RANDOMIZE", Randomize, kNumber),
    Row<rDbl, Sig<kDbl, kDbl, kDbl, kDbl, kDbl, kDbl>>(167, "RATE", Rate),
    Row<rNone, None>(168, "RESET", ResetStatement),
    Row<rStr, Sig<kStr, kInt>>(169, "RIGHT", RightString, kStringLength),
    Row<rVar, Sig<kVar, kInt>>(170, "RIGHT", RightVariant, kStringLength),
    Row<rNone, OneStr>(171, "RMDIR", RmDirStatement, kPath, 4),
    Row<rSng, Sig<kOptVar>>(172, "RND", Rnd, kNumber),
    Row<rNone, Sig<kStr, kStr>>(173, "RSET", RSet),
    Row<rNone, Sig<kStr, kInt, kFix>>(174, "RSET_F", RSetFixed),
    Row<rNone, Sig<kStr, kVar>>(175, "RSET_V", RSetVariant),
    Row<rStr, OneStr>(176, "RTRIM", RTrimString, kString),
    Row<rVar, OneVar>(177, "RTRIM", RTrimVariant, kString),
    Row<rStr, None>(178, "ZELOS", ZelOsString),
    Row<rNone, None>(179, "_SCREENOUTPUTINIT", ScreenOutputInit),
    Row<rVar, OneVar>(180, "SECOND", Second, kTime),
    Row<rLng, OneInt>(181, "SEEK", SeekFunction, kFileNumber),
    Row<rNone, Sig<kInt, kLng>>(182, "SEEK", SeekStatement, kFileNumber),
    Row<rNone, Sig<kStr, kOptInt>>(183, "SENDKEYS", SendKeysStatement, "string\0wait\0", 7),
    Row<rNone, Sig<kStr, kInt>>(184, "SETATTR", SetAttrStatement, "pathname\0attributes\0", 2),
    Row<rStr, Sig<kStr, kInt, kStr, kStr>>(185, "SETFIELD", SetField),
    Row<rInt, OneDbl>(186, "SGN", Sgn, kNumber),
    Row<rInt, Sig<kVar, kOptVar>>(187, "SHELL", ShellFunction, "pathname\0windowstyle\0", 8),
    Row<rDbl, OneDbl>(188, "SIN", Sin, kNumber),
    Row<rStr, OneInt>(189, "SPACE", SpaceString, kNumber),
    Row<rVar, OneInt>(190, "SPACE", SpaceVariant, kNumber),
    Row<rNone, OneInt>(191, "_SPC", Spc),
    Row<rDbl, OneDbl>(192, "SQR", Sqr, kNumber),
    Row<rStr, OneVar>(193, "STR", StrString, kNumber),
    Row<rVar, Sig<kVar, kVar, kInt>>(194, "STRCOMP", StrComp),
    Row<rStr, Sig<kInt, kVar>>(195, "STRING", StringString, "number\0character\0"),
    Row<rVar, Sig<kInt, kVar>>(196, "STRING", StringVariant, "number\0character\0"),
    Row<rVar, OneVar>(197, "STR", StrVariant),
    Row<rNone, OneInt>(198, "_TAB", Tab),
    Row<rDbl, OneDbl>(199, "TAN", Tan, kNumber),
    Row<rStr, None>(200, "TIME", TimeString),
    Row<rSng, None>(201, "TIMER", Timer),
    Row<rVar, Sig<kInt, kInt, kInt>>(202, "TIMESERIAL", TimeSerial, "hour\0minute\0second\0"),
    Row<rVar, OneStr>(203, "TIMEVALUE", TimeValue, kTime),
    Row<rVar, None>(204, "TIME", TimeVariant),
    Row<rNone, OneStr>(205, "TIME_ST", TimeStatement),
    Row<rNone, OneVar>(206, "TIME_STVAR", TimeStatementVariant),
    Row<rStr, OneStr>(207, "TRIM", TrimString, kString),
    Row<rVar, OneVar>(208, "TRIM", TrimVariant, kString),
    Row<rInt, BoundSig>(209, "UBOUND", UpperBound),
    Row<rStr, OneStr>(210, "UCASE", UCaseString, kString),
    Row<rVar, OneVar>(211, "UCASE", UCaseVariant, kString),
    Row<rNone, OneStr>(212, "_USERINPUTINIT", UserInputInit),
    Row<rDbl, OneStr>(213, "VAL", Val, kString),
    Row<rInt, OneVar>(214, "VARTYPE", VarType, "varname\0"),
    Row<rVar, OneVar>(215, "WEEKDAY", Weekday, kDate),
    Row<rNone, Sig<kInt, kInt>>(216, "_WIDTH", WidthStatement),
    Row<rNone, Sig<kCur>>(217, "_WRITECUR", WriteCurrency, nullptr, 3),
    Row<rNone, OneDbl>(218, "_WRITEDOUBLE", WriteDouble, nullptr, 3),
    Row<rNone, Sig<kSng>>(219, "_WRITEFLOAT", WriteSingle, nullptr, 3),
    Row<rNone, OneInt>(220, "_WRITEINT", WriteInteger, nullptr, 3),
    Row<rNone, Sig<kLng>>(221, "_WRITELONG", WriteLong, nullptr, 3),
    Row<rNone, OneStr>(222, "_WRITESTR", WriteString, nullptr, 3),
    Row<rNone, OneVar>(223, "_WRITEVAR", WriteVariant, nullptr, 3),
    Row<rVar, OneVar>(224, "YEAR", Year, kDate),
    Row<rNone, OneInt>(225, "DLGEND", DlgEndStatement),
    Row<rVar, Sig<kOptStr>>(226, "CREATEOBJECT", CreateObjectBuiltin, "class\0"),
    Row<rVar, Sig<kOptStr, kOptStr>>(227, "GETOBJECT", GetObjectBuiltin, "pathname\0class\0"),
    {kBuiltinEndId, "Illegal Builtin", 0, nullptr, nullptr, 0, nullptr, nullptr, 0},
};

// Direct access by index, which relies on the rows standing in id order. The bound is the number
// of real rows, so the end marker is not handed out, and an id beyond them gives null, which the
// caller has to test. The id is unsigned, so a negative number converted to it becomes large and
// also gives null.
const BuiltinRecord* FindBuiltinRecord(uint32_t id) {
    return id < kBuiltinCount ? &BuiltinTable[id] : nullptr;
}

// Unlike FindBuiltinRecord this compares ids row by row and does not return null. An unknown id
// runs on to the end marker and yields its text "Illegal Builtin", so the result can go straight
// into a message but is no proof that the id exists. The string belongs to the table and must not
// be freed. Several ids can give the same name: 0 to 4 are all ABS.
const char* GetBuiltinName(uint32_t id) {
    // The search starts at the first row and needs no count, only the end marker. For id 7 it
    // passes seven rows and stops at ASC.
    const BuiltinRecord* r = BuiltinTable;
    while (r->id != id && r->id != kBuiltinEndId) ++r;
    // Here r is either the matching row or the end marker, and both have a name, so no further
    // test is needed.
    return r->name;
}

// Reads back the id that RegisterRecord stored in the binding value, so the answer has a meaning
// only for records bound as built-ins. The record must not be null. The cast keeps the low 16
// bits, which loses nothing for the ids of this table, 0 to 227.
uint16_t BuiltinIdOf(const ZelProcRecord* record) { return static_cast<uint16_t>(record->bindingValue); }
