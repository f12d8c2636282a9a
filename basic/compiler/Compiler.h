// The compiler driver of one compile: source input, messages, symbols of the module and
// of the procedure being compiled, the code buffer and the module being built. The
// parser's grammar actions call the operations declared here.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "DataTypes.h"
#include "EngineObjects.h"
#include "ModuleImage.h"
#include "Operand.h"
#include "Scanner.h"

class zelClassTypeSymbol;
class zelMethodSymbol;
struct ZelProcRecord;

namespace compiler {

uint32_t TypeSize(uint32_t type);
// Names are found without regard to case: the key of a name in the symbol tables.
inline std::string SymbolKey(const std::string& name) {
    std::string key = name;
    for (auto& ch : key) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return key;
}
// As Object: kept as a Variant, whose value carries the object's class.
inline bool IsDeclaredObject(uint32_t type) { return (type & ~uint32_t(0x0100)) == 0x2003; }
// String or fixed-length String.
bool IsTextType(uint32_t type);
bool IsFixedString(uint32_t type);
// Integer, Long, Single, Double, Currency, Date or a truth value; no array.
bool IsNumericType(uint32_t type);
uint16_t VariableFlags(uint32_t type, bool shared);

enum StorageClass : uint16_t { kStorageGlobal = 1, kStorageModule = 2, kStorageLocal = 4, kStorageMe = 8 };

enum class SymbolKind { Variable, Constant, Procedure, Parameter, Result };

// The Option Compare a registered routine was made for (its record's flags).
constexpr uint16_t kCompareBinaryOnly = 0x80, kCompareTextOnly = 0x100;
// Arguments past the parameters that a routine of conventions 4 to 7 takes at most.
constexpr size_t kMaxExtraArguments = 31;

struct Procedure {
    uint16_t index = 0;           // in the module's procedure table
    bool isFunction = false;
    bool defined = false;         // a body was compiled
    bool forward = false;         // declared by Declare without library
    bool external = false;        // Declare ... Lib or BasicLib: not in this module
    std::string library;          // Declare ... Lib: the library as written, and the entry's
    std::string entry;            // name ("#n" an ordinal); empty for every other procedure
    std::string module;           // Declare ... BasicLib: the module that defines the procedure
    int32_t reference = -1;       // its procedure-reference entry (BasicLib: external procedure), once called
    int32_t contextParameter = -1;   // a registered library procedure: where its routine takes the context
    uint16_t compareFlags = 0;    // a registered routine made for one Option Compare: 0x80 binary, 0x100 text
    // A registered routine of calling conventions 4 to 7 takes up to 31 arguments past its
    // parameters (1); conventions 5 and 7 also take their count and a table of their types (2).
    uint8_t extraArguments = 0;
    uint32_t resultType = kDtVoid;
    bool resultIsObject = false;  // declared As Object: the Variant result holds an object
    std::vector<uint32_t> paramTypes;
    std::vector<std::string> paramNames;
    bool paramArray = false;      // the last parameter gathers the arguments after the fixed ones
    uint16_t firstLine = 0;
};

// The shape of an array variable: its element type and, once known, its bounds.
struct ArrayShape {
    uint32_t elementType = 0;
    bool dynamic = false;
    uint8_t dimensions = 0;       // 0: a dynamic array or parameter whose dimensions are not known yet
    std::vector<std::pair<int16_t, int16_t>> bounds;   // first dimension first (fixed arrays)
};

struct Argument;
struct Symbol;

// A user-defined record type (Type ... End Type): members at unaligned offsets.
struct RecordMember {
    std::string name;
    uint32_t type = 0;
    uint16_t offset = 0;
    bool declaredObject = false;   // As Object: a Variant holding an object, as such a variable is
};
struct RecordType {
    std::string name;
    uint16_t index = 0;           // in the module's type records
    uint16_t size = 0;
    bool needsWalk = false;       // holds Strings, Variants or records that do
    bool ended = false;
    mutable bool crcKnown = false;   // crc holds the checksum of the complete record
    mutable uint32_t crc = 0;
    std::vector<RecordMember> members;
    const Symbol* dialogScope = nullptr;   // a dialog type: the procedure that declared it
    Symbol* dialogTemplate = nullptr;      // a dialog type: its hidden record being built
    bool appDialog = false;                // an application dialog the host registered
    bool fromHost = false;                 // a record type the host registered
    Symbol* appInstance = nullptr;         // an application dialog: its hidden instance, once used
};

// A member reference r.a.b or a(i).a: the variable, its subscripts, the member's offset
// and type.
struct MemberPath {
    Symbol* base = nullptr;
    std::vector<Argument>* subscripts = nullptr;
    uint32_t offset = 0;
    uint32_t type = 0;
    bool declaredObject = false;   // an As Object member: its Variant holds an object
};
// An As Object member of a record named by a reference: a Variant holding its object.
inline bool IsDeclaredObjectMember(const void* member) {
    return member && static_cast<const MemberPath*>(member)->declaredObject;
}

struct Symbol {
    std::string name;
    SymbolKind kind = SymbolKind::Variable;
    uint32_t type = 0;
    uint16_t storage = kStorageLocal;
    int32_t offset = 0;           // frame offset, descriptor slot or module-data offset
    bool inDescriptorArea = false;
    ZEL_VARIANT value{};          // constants (a String constant holds its pool index)
    std::shared_ptr<Procedure> procedure;
    std::shared_ptr<ArrayShape> array;
    bool declaredObject = false;   // declared As Object: a Variant holding an object, bound late
};

// A reference to a variable, as its name written in code makes one.
Operand VariableOperand(Symbol* s);

struct Parameter {
    std::string name;
    uint32_t type = 0;
    bool declaredObject = false;
    bool paramArray = false;   // ParamArray: gathers the arguments after the fixed ones
};

// One call argument, its code cut out of the buffer until the call is emitted.
struct Argument {
    Operand operand{};   // an omitted argument has none: all of it zero
    std::vector<uint8_t> code;
    bool omitted = false;
    bool byValue = false;   // written in parentheses or after ByVal: passed as a value, never by reference
    bool writtenByVal = false;   // ByVal written before it: the parameter must take a value
    std::string name;       // a named argument (name:=value); empty for a positional one
};

struct ForBlock {
    Symbol* variable = nullptr;
    uint32_t type = 0;
    int32_t counterSlot = 0, stepSlot = 0, limitSlot = 0;
    uint32_t exitOperand = 0xFFFF;   // FOR_ENTER's exit operand
    uint32_t body = 0;
    int exitBlock = 0;
};

// Blocks that a FOR may not cross: each remembers the innermost FOR when it opened.
struct OpenBlock {
    size_t forDepth = 0;
    uint32_t pendingJump = 0xFFFF;
    uint32_t top = 0;
    int label = 0;
    int savedDoExit = 0;
    Symbol* selector = nullptr;
    std::vector<uint32_t> trueJumps;
};

using MessageCallback = int16_t (*)(uint16_t kind, int32_t code, uint32_t line, const char* source, const char* text);
using MessageCallbackEx = int16_t (*)(void* context, uint16_t kind, int32_t code, uint32_t line, const char* source,
                                      const char* text);
using UnknownProcCallback = int16_t (*)(const char* name);
using UnknownProcCallbackEx = int16_t (*)(void* context, const char* name);
using PreCompileCallback = void (*)();
using PreCompileCallbackEx = void (*)(void* context);

struct CompileArguments {
    zelInstanceCore* instance = nullptr;
    const char* source = nullptr;
    const char* output = nullptr;
    void* messageCallback = nullptr;
    void* unknownProcCallback = nullptr;
    const char* options = nullptr;
    void* preCompileCallback = nullptr;
    uint32_t classKind = 5;
    uint16_t flags = 0;
};

// Thrown to end a compile at once (a host callback's answer, out of memory, a fatal error).
struct CompileAbort { int16_t code; };

class Compiler : public zelErrorSink {
public:
    explicit Compiler(zelInstanceCore* instance);
    ~Compiler() override;
    int16_t Compile(const CompileArguments& args);

    // zelErrorSink: messages raised by engine code during the compile.
    void* GetInstance() override { return instance_; }
    void RaiseError(int32_t code, uint32_t argument) override;
    void RaiseErrorText(int32_t code, const char* text) override;

    // Messages: an error (code > -9000) counts; the host may abort.
    void Report(int32_t code, const std::string& first = std::string(), const std::string& second = std::string(),
                const std::string& third = std::string());
    void ReportFirst(int32_t code, const std::string& first = std::string(), const std::string& second = std::string(),
                     const std::string& third = std::string());
    void ReportTypeNames(int32_t code, uint32_t from, uint32_t to);
    bool StatementFailed() const { return failed != 0; }
    void EndOfStatement() {
        OptimizeStatement();
        failed = 0;
        statementStartErrors_ = errorCount_;
    }
    // The parser's recovery reports a statement's error only when nothing in the statement
    // or on its line has reported one already: one message per error.
    void ReportUnreportedStatementError(int32_t code) {
        if (errorCount_ == statementStartErrors_ && !(errorCount_ && lastErrorLine_ == Line())) Report(code);
    }
    // A reserved word no statement takes (GoSub, Return): the scanner's message, after
    // which the parser's error for the statement still comes.
    void ReportUnusableKeyword(const std::string& text) {
        Report(-2350, text);
        statementStartErrors_ = errorCount_;
        lastErrorLine_ = 0;
        failed = 0;
    }
    uint32_t ErrorCount() const { return errorCount_; }
    // The peephole pass of -O over the statement just ended (Peephole.cpp).
    void OptimizeStatement();
    // A position a jump or label names: code before it may no longer change.
    void NoteJumpTarget(uint32_t position);
    Scanner& scanner() { return *scanner_; }
    uint32_t Line() const;

    // Options and modes.
    int warningLevel = 0;
    bool optimize = false;
    // -Z and its letters: 0 without the option, else 8 with bit 1 for R (all registered
    // names), 2 for I and 4 for S (A: all of them).
    uint8_t debugCategories = 0;
    static constexpr uint8_t kDebugRegisteredNames = 1;
    void ImportRegisteredVariables();
    bool optionExplicit = false, optionCompareSet = false, optionBaseSet = false;
    int16_t compareMode = 0;     // 0 not set, 1 text, 2 binary
    int optionBase = 0;
    // The one-line IFs of the current line not yet closed: the block depth below each.
    std::vector<size_t> openSingleIfs;
    void OptionCompare(int16_t mode);

    // Code buffer and emitters.
    // A procedure's code stays within what a 16-bit signed jump spans.
    static constexpr uint32_t kProcedureCodeLimit = 32768;
    uint32_t Here() const { return static_cast<uint32_t>(code_.size()); }
    // The code word at `at` (0 past the end).
    uint16_t CodeWordAt(uint32_t at) const {
        return at + 1 < code_.size() ? static_cast<uint16_t>(code_[at] | code_[at + 1] << 8) : 0;
    }
    uint32_t Emit(uint16_t opcode);
    void EmitWord(uint16_t word);
    void EmitBytes(const void* bytes, size_t n);
    void PatchWord(uint32_t at, uint16_t word);
    uint32_t EmitJump(Operand* condition, uint16_t opcode, uint32_t target);
    void PatchJump(uint32_t at, uint32_t target);
    void EmitStatementMarker();
    // A marker, at the statement's line, at the start of a loop the compiler makes inside
    // one statement (the element walk of an array's Get or Put): every cycle of the code
    // passes a marker, where a run is counted and can be halted. It begins no statement of
    // the compiler's own (its temporaries, the optimiser's window stay the statement's).
    void EmitLoopMarker();
    // Reports, once a compile, code on a line past the last one a module image can number.
    void CheckCodeLine();
    void EmitPushInteger(int16_t value);
    std::vector<uint8_t> CutCode(uint32_t from);
    uint32_t PasteCode(const std::vector<uint8_t>& saved);

    // Labels: generated ones are "$n".
    int NewBlockNumber() { return ++blockCounter_; }
    void DefineLabel(const std::string& name, bool user);
    void DefineBlockLabel(int block) { DefineLabel("$" + std::to_string(block), false); }
    void EmitJumpToLabel(Operand* condition, uint16_t opcode, const std::string& name);
    void EmitJumpToBlock(Operand* condition, uint16_t opcode, int block) {
        EmitJumpToLabel(condition, opcode, "$" + std::to_string(block));
    }
    void AddLabelReference(uint32_t at, const std::string& name);
    void DefineLabelAt(int block, uint32_t position);
    uint32_t LastStatementPosition() const { return lastStatement_; }

    // Operands (Operand.cpp, Operators.cpp).
    void Materialize(Operand* op);
    void ResolveCall(Operand* op);
    void ResolveCalls(Operand* left, Operand* right);
    int16_t ConvertToVarType(Operand* op, uint16_t vt);
    void Convert(Operand* op, uint32_t type, bool explicitConversion);
    void ClearOperand(Operand* op);
    uint16_t StaticVarType(const Operand& op) const;
    void MakeStringConstant(Operand* op, const std::string& text);
    static void MakeIntegerConstant(Operand* op, int16_t value);
    const std::string& ConstantString(const Operand& op) const;
    // Folds two String constants into one; false (with the error reported) when the
    // result would be longer than a String may hold.
    bool ConcatenateConstants(Operand* result, const Operand& left, const Operand& right);
    // The String constants made so far stay as they are: a named constant holds them.
    void PinStringConstants() { pinnedStrings_ = stringPool.size(); }
    void ApplyBinary(Operand* result, int op, Operand* left, Operand* right);
    void ApplyUnary(Operand* result, int op, Operand* operand);
    void ApplyPlus(Operand* result, Operand* left, Operand* right);
    void ApplyAmpersand(Operand* result, Operand* left, Operand* right);
    void ApplyLike(Operand* result, Operand* left, Operand* right);
    void ApplyComparisonToLeftType(Operand* result, int op, Operand* left, Operand* right);
    void RequireValue(Operand* op, int32_t missingCode);

    // Storage and temporaries (Storage.cpp).
    int32_t ReserveData(uint32_t bytes);
    int32_t ReserveDescriptor();
    int32_t TakeStringTemp();
    int32_t TakeDataTemp(uint32_t bytes);
    int32_t TakeVariantTemp();
    void BeginStatementTemps();
    void AddTempListEntry() { statementTempList_ += 8; }

    // Declarations (Declarations.cpp).
    uint32_t DefaultTypeOfName(const std::string& name);
    void DefTypeRange(uint32_t type, const std::string& first, const std::string& last);
    Symbol* FindSymbol(const std::string& name);
    // True and False (any letter case): the Integer constants -1 and 0, declared the first
    // time one is used where no declaration of the program or the host took the name.
    Symbol* TruthConstant(const std::string& name);
    Symbol* DeclareRegisteredLibraryProcedure(const std::string& name);
    // A library procedure the host registered several times under one name (overloads):
    // the record whose parameters suit the arguments best (the module's Option Compare
    // counts), declared as a procedure of the module; null when the name is no such one.
    const ZelProcRecord* ChooseRegisteredOverload(const char* name, const std::vector<Argument>* args,
                                                  uint32_t wantedType);
    bool CompileRegisteredOverloadCall(Operand* result, const char* name, std::vector<Argument>* args,
                                       bool statement, uint32_t suffixType);
    // One record of a library procedure the host registered, called as a declared procedure.
    bool CompileRegisteredRecordCall(Operand* result, const char* name, const ZelProcRecord* r,
                                     std::vector<Argument>* args, bool statement);
    Symbol* DeclareRegisteredRecord(const std::string& name, const ZelProcRecord* r);
    Symbol* FindModuleSymbol(const std::string& name);
    // Names of the instance (InstanceNames.cpp): a constant or variable the host registered,
    // as a symbol of this module (a variable in the module's global table); null when the
    // name is none of these.
    Symbol* ImportInstanceSymbol(const std::string& name);
    // An instance type code (a registered class by its instance index) as this module's.
    uint32_t LocalTypeOf(uint32_t instanceType);
    bool IsDefaultObjectMember(const std::string& name);
    // Whether the class or one of its bases has a member of that name with records.
    static bool ClassHasMember(zelClassTypeSymbol* cls, const std::string& name);
    // Class modules (ClassModules.cpp): `Me`, the object whose procedure runs (of the
    // module's class; of no type outside class modules, where using it is -2459), and the
    // members of the module's class written without `Me`.
    zelClassTypeSymbol* ModuleClass() const;
    Symbol* MeSymbol();
    static bool IsMe(const Symbol* s) { return s && s->storage == kStorageMe; }
    bool ResolveOwnClassMember(Operand* out, const std::string& name, std::vector<Argument>* args, bool hasParens);
    // name as <default object>.name when the default object's class has such a member.
    bool ResolveDefaultObjectMember(Operand* out, const std::string& name, std::vector<Argument>* args,
                                    bool hasParens);
    Symbol* DeclareVariable(const std::string& name, uint32_t asType, uint32_t suffixType, bool isStatic,
                            const ArrayShape* shape = nullptr);
    Symbol* DeclareImplicitVariable(const std::string& name, uint32_t suffixType);
    void DeclareConstant(const std::string& name, uint32_t asType, uint32_t suffixType, Operand* value);
    Symbol* EvaluateIntoHiddenLocal(Operand* value);
    Symbol* HiddenVariable(uint32_t type);
    // LSet, RSet and Mid on a member of an object: the member's value goes into a hidden
    // Variant, which change() works on in place, and is stored back through the member.
    void ChangeThroughMember(Operand* target, const std::function<void(Operand* place)>& change);
    uint16_t declarationStorage = kStorageModule;
    bool inProcedure = false;

    void AllocateVariable(Symbol* s, bool isStatic);
    void AllocateGlobal(Symbol* s);
    void EmitStore(uint32_t type);

    // References, loads and stores (References.cpp).
    void ResolveName(Operand* out, const std::string& name, uint32_t suffixType, std::vector<Argument>* args,
                     bool hasParens);
    void LoadReference(Operand* op);
    void EmitPushAddress(const Symbol& s);
    // Shared variables (module data and globals) of a type that can be seen half-written
    // are accessed under their lock: LOCK_MODULEVAR or LOCK_GLOBALVAR before, UNLOCK after.
    // The opcode that takes the lock of `s` for a read (write: for a store), or 0.
    uint16_t SharedLockFor(const Symbol& s, bool write) const;
    // A parameter's entry in the frame's lock table (its position), and the lock selector
    // that names a shared variable's lock: 255 globals, 254 module data, n a parameter.
    static uint16_t ParameterLockNumber(const Symbol& s);
    static uint8_t LockSelectorOf(const Symbol& s);
    static constexpr uint16_t kLockTableEntries = 32;
    static constexpr uint8_t kLockSelectorGlobals = 255, kLockSelectorModule = 254, kLockSelectorNone = 253;
    void EmitSharedLock(const Symbol& s, uint16_t opcode);
    // The write locks of up to two shared variables (one LOCK_TWO_B for two); whether any.
    bool EmitSharedLocks(const Symbol* first, const Symbol* second);
    // MAKE_LOCKLIST before a call: each by-reference argument that is a shared variable
    // hands its lock to the parameter of its position.
    void EmitArgumentLocks(const std::vector<Argument>& list, const std::vector<uint32_t>& paramTypes);
    void CompileAssignment(Operand* target, Operand* value);
    void AssignRecord(Operand* value, uint32_t type, const std::function<void()>& pushTarget);
    // callKeyword: written after Call, whose parentheses enclose the whole argument list.
    void CompileCallStatement(Operand* reference, bool callKeyword = false);
    Argument SaveArgument(Operand* op);
    // A call of a built-in of the instance's table; false when there is none of the name.
    // suffixType: the type character written after the name (a String one picks the String form).
    bool CompileBuiltinCall(Operand* result, const char* name, std::vector<Argument>* args, bool statement,
                            uint32_t suffixType = 0);
    // The result type of the built-in such a call would choose; 0 when there is none.
    uint32_t BuiltinResultType(const char* name, std::vector<Argument>* args, uint32_t suffixType);
    void ResolveUnknownProcedure(const std::string& name);

    // Arrays (Arrays.cpp): bounds of the declaration being read, elements, ReDim, Erase, bounds.
    std::vector<std::pair<int16_t, int16_t>> pendingBounds;
    bool boundsFailed = false;
    bool arrayDeclared = false;   // Option Base must come before
    bool redimPreserve = false;
    void AddBound(Operand* lower, Operand* upper);
    Symbol* DeclareArray(const std::string& name, uint32_t asType, uint32_t suffixType, bool isStatic, bool dynamic);
    uint32_t ArrayImageType(const Symbol& s);
    // Pushes the address of an element; false (reported) when the subscripts do not fit.
    // With a save slot, the element's number is also kept in that 2-byte frame temporary,
    // so that a write-back after a call finds the element again (or finds it gone).
    bool EmitElementAddress(Symbol* s, std::vector<Argument>& subscripts, int32_t saveSlot = -1);
    void EmitLoadThroughAddress(uint32_t type);
    void CompileReDim(const std::string& name, uint32_t asType, uint32_t suffixType, std::vector<Argument>& bounds);
    void CompileErase(const std::string& name);
    void CompileBound(Operand* result, bool upper, const std::string& name, Operand* dimension);
    // LBound or UBound of the array a member chain gives (UBound(o.List)): asked of the
    // array when the program runs, as the chain's access; any other variable is no array.
    void CompileBound(Operand* result, bool upper, Operand* target, Operand* dimension);
    void CompileLen(Operand* result, Operand* argument);
    void CompileAssignmentCall(Operand* target, Operand* value);
    bool PassWholeArray(Argument& arg, uint32_t paramType);

    // Records (Records.cpp).
    void BeginType(const std::string& name);
    void AddTypeMember(const std::string& name, uint32_t type);
    void EndType();
    const RecordType* VisibleRecordType(const std::string& name);
    // Dim name Dialog As type: the type must be a user dialog or an application dialog.
    uint32_t DialogTypeByName(const std::string& name);
    bool IsDialogType(uint32_t type) const;
    uint32_t RecordTypeByName(const std::string& name);
    const RecordType* RecordOf(uint32_t type) const;
    uint32_t ValueSize(uint32_t type) const;   // TypeSize, with the sizes of records
    void MemberReference(Operand* out, Operand* base, const std::string& name);
    // True when base.name names a member of a user-defined type (not of an object).
    bool HasRecordMembers(const Operand* base) const;
    // True when base.name names a member of base's record that holds an object.
    bool RecordMemberHoldsObject(const Operand* base, const std::string& name) const;
    void EmitMemberAddress(const MemberPath& path);
    void CopyRecord(uint32_t type);
    // Type checksums (TypeChecksums.cpp): a record's layout, and a variable's declared type
    // (records by name) that the loader compares between modules sharing a global.
    void EncodeType(uint32_t type, const ArrayShape* shape, bool recordsByValue, std::vector<uint8_t>* out);
    uint32_t RecordCrc(const RecordType& r);
    uint32_t VariableTypeCrc(const Symbol& s);
    std::deque<MemberPath> memberPaths;
    // With blocks: members written with a leading period belong to the block's record
    // variable, or to its object, which a hidden local holds until End With releases it.
    void BeginWith(Operand* value);
    void EndWith();
    void WithMember(Operand* out, const std::string& name, std::vector<Argument>* args = nullptr, bool hasParens = false);
    Symbol* HoldWithObject(Operand* value);
    void ReleaseWithObject(Symbol* held);
    struct WithBlock {
        Operand base;
        bool object;
    };
    std::vector<WithBlock> withBlocks;   // innermost last

    // User dialogs (DialogDeclarations.cpp): Begin Dialog ... End Dialog declares a dialog
    // type (a record of the controls' values) and compiles the calls that build the
    // dialog's record at run time; Dialog shows a variable of that type.
    void CancelDialogType();
    void BeginDialogType(const std::string& name);
    // values: [x, y,] width, height [, caption]; function: the dialog function or "".
    void CompileBeginDialog(std::vector<Argument>* values, const std::string& function);
    // kind: the control's kind, variants in the high half; values: position and texts as
    // written; name: the control's .name or "".
    void CompileDialogControl(uint32_t kind, std::vector<Argument>* values, const std::string& name);
    void ReportBadDialogControl(uint32_t kind);
    void EndDialogType();
    // result null: the Dialog statement; else the Dialog function's Integer result.
    void CompileDialogStatement(const std::string& name, Operand* result);
    void DialogPlaceholderResult(Operand* result);

    // Application dialogs (AppDialogs.cpp): types the host registered, used as records of
    // the module; their values go to and come from the host's procedures.
    // The module's record of the registered dialog type of that name, or null.
    RecordType* ImportAppDialogType(const std::string& name);
    RecordType* ImportHostRecordType(const std::string& name);
    // The hidden instance of an application dialog type named so (declared on first use),
    // or null when the name is no such type.
    Symbol* AppDialogInstance(const std::string& name);
    bool IsAppDialogInstance(const Symbol* s) const;
    const RecordType* AppDialogOf(const Symbol* s) const;
    // Calls the host's procedure of the dialog with the variable and the type's name.
    void CallAppDialogProcedure(const char* procedure, Symbol* variable, const RecordType& type, Operand* result);
    // A statement addressed to the hidden instance: Name field := value, ... or Name variable.
    void CompileAppDialogStatement(Operand* reference);
    // Name.field = value: the defaults, the field, and the values handed back.
    void CompileAppDialogFieldAssignment(Operand* target, Operand* value);
    void CompileGetCurValues(const std::string& name);
    // Stores the value into a record's member (a whole record is copied).
    void AssignToMember(const MemberPath& path, Operand* value);

    // Procedures (Procedures.cpp).
    Symbol* DeclareProcedureName(const std::string& name, bool isFunction, uint32_t suffixType, bool declare);
    void BeginProcedure(Symbol* procedure, bool isStatic);
    Parameter MakeParameter(const std::string& name, uint32_t type, uint32_t suffixType, bool byVal, bool optional,
                            bool isArray);
    void CompileProcedureHeader(Symbol* procedure, std::vector<Parameter>* params, uint32_t resultType, bool declare,
                                bool library = false);
    void EndProcedure(bool isFunction);
    void AbandonProcedure();
    // A procedure whose head could not be read: a name it entered is given up again (a
    // forward declaration stays), so that it is neither reported as missing nor taken.
    void DropProcedureHead(Symbol* procedure);
    // A Declare ... Lib or BasicLib procedure: not a procedure of this module.
    void MakeExternal(Symbol* procedure);
    void CheckForwardDeclarations();
    // Declare ... Lib (DeclaredCalls.cpp): the procedure of a library, and its calls.
    void DeclareLibraryProcedure(Symbol* procedure, std::vector<Parameter>* params, uint32_t resultType,
                                 const std::string& library, const std::string& alias);
    void EmitDeclaredCall(Operand* result, Symbol* procedure, std::vector<Argument>* args, bool statement);
    // Named arguments (NamedArguments.cpp): the list in parameter order, gaps omitted;
    // false (reported) when a name does not fit. A list without names is left alone.
    bool BindNamedArguments(const Procedure& p, std::vector<Argument>& list, bool report = true);
    bool BindBuiltinArguments(const ZelProcRecord* records, std::vector<Argument>& list);
    // Reports -2517 when a list that only positions can take holds a named argument.
    bool RejectNamedArguments(const std::vector<Argument>* list);
    // Appends missing optional arguments; false (reported) when the count does not fit.
    bool MatchArgumentCount(const Procedure& p, const std::string& name, std::vector<Argument>& list);
    // Bytes in the constant data, shared with an identical earlier piece; the offset.
    uint32_t AddConstantBlock(const std::vector<uint8_t>& bytes);
    void EmitProcedureCall(Operand* result, Symbol* procedure, std::vector<Argument>* args, bool statement);
    void EmitResultPlace(uint32_t resultType);
    void FinishResult(uint32_t resultType, bool statement);
    void PassArgument(Argument& arg, uint32_t paramType);
    // Argument types against parameter types (ArgumentTypes.cpp). The plain variable an
    // argument names (not an element, a field or a value in parentheses), or null.
    Symbol* ArgumentVariable(const Argument& arg) const;
    // The type of the variable, record field or array element an argument names, which a
    // by-reference parameter could change; 0 for any other argument.
    uint32_t ArgumentStorageType(const Argument& arg) const;
    // 0, or the code of a misfit argument: -2335 a text for a number or a number for a
    // text, -2391 storage of another numeric type for a by-reference parameter.
    int32_t ArgumentTypeError(const Argument& arg, uint32_t paramType) const;
    // A typed variable, element or field for a by-reference Variant parameter, a Variant
    // one for a typed parameter, or a fixed-length String for a String parameter: passed
    // as the address of a converted copy that the call's write-backs assign back to the
    // place. The copy's local, null after a reported error.
    bool TakesConvertedCopy(const Argument& arg, uint32_t paramType) const;
    Symbol* PassConvertedCopy(Argument& arg, uint32_t paramType);
    // Reports the first misfit argument (the last first, as they are passed) with its
    // position, the procedure kind's text and the name; false after such a report.
    bool CheckArgumentTypes(const std::vector<Argument>& list, const std::vector<uint32_t>& paramTypes,
                            const char* kind, const std::string& name);
    // An argument's error with its position (none for a count's), the procedure kind's text
    // and the name; for an operator's member (".+") the operands do not fit: -2544 alone.
    void ReportArgumentError(int32_t code, const std::string& position, const char* kind, const std::string& name);
    // ParamArray parameters (ParamArrays.cpp).
    bool CheckParamArray(const std::vector<Parameter>& params, bool library);
    std::vector<Argument> TakeGatheredArguments(const Procedure& p, std::vector<Argument>& list);
    Symbol* PassGatheredArguments(std::vector<Argument>& gathered);
    void EmptyGatheredArguments(Symbol* held);
    // After a call instruction: the write-backs its arguments asked for since `mark`.
    void EmitWriteBacks(size_t mark);
    size_t WriteBackMark() const { return pendingWriteBacks_.size(); }
    // One argument of a declared procedure; its argument descriptor code, 0 after an error.
    uint8_t PassDeclaredArgument(Argument& arg, uint32_t paramType);
    uint16_t DeclaredProcedureReference(Procedure& p, const std::string& name);
    // Another module's procedure (Declare ... BasicLib): its entry in the module's external
    // procedures, made on its first call with the interface it is called with.
    uint16_t ExternalProcedureReference(Procedure& p, const std::string& name);
    // The place of a module name among the modules this one calls, entered on first use.
    uint16_t ExternalModuleIndex(const std::string& name);
    Symbol* currentProcedure = nullptr;
    bool procedureIsFunction = false;

    // Statements (Statements.cpp).
    std::vector<OpenBlock> blocks;
    std::vector<ForBlock> fors;
    int doExit = 0;
    OpenBlock& OpenNewBlock();
    OpenBlock& TopBlock();
    OpenBlock CloseTopBlock();
    void CheckBlock(const OpenBlock& b);
    void CompileFor(const std::string& name, uint32_t suffixType, Operand* start, Operand* limit, Operand* step);
    void CompileNext(const std::string& name);
    void ExitFor();
    void ExitDo();
    void ExitProcedure(bool isFunction);
    void OnGoto(Operand* value, const std::vector<std::string>& labels);
    void OnError(int kind, const std::string& label);
    void Resume(int kind, const std::string& label);
    void CompilePrintItem(Operand* item, int separator);
    void CompileBuiltinStatement(const char* name, Operand* argument, Operand* second = nullptr);
    void AddCompareMode(std::vector<Argument>& list, bool inStr);
    bool printTrailingSeparator = false;

    // Objects and member access (ObjectExpressions.cpp). A member chain operand carries
    // kOperandMemberChain and points at its MemberChain through `arguments`.
    struct MemberChain {
        struct Step {
            std::string name;
            std::vector<Argument>* arguments = nullptr;
            bool hasParens = false;
        };
        Operand base{};
        std::vector<Step> steps;
    };
    // The class type of a registered class (module-local index in the high word, bit 15
    // for a variable declared As New); 0 when the name is no class.
    uint32_t ClassTypeByName(const std::string& name, bool autoInstancing);
    // The module's type for objects of a class of the instance (its class-use entry).
    uint32_t LocalClassType(zelClassTypeSymbol* cls, bool autoInstancing);
    zelClassTypeSymbol* ClassOfLocal(uint32_t type) const;
    void CompileNew(Operand* out, const std::string& className);
    void CompileNothing(Operand* out);
    void CompileIs(Operand* result, Operand* left, Operand* right);
    void CompileTypeOf(Operand* result, Operand* object, const std::string& className);
    void CompileTypeOfObject(Operand* result, Operand* object);
    void MemberStep(Operand* out, Operand* base, const std::string& name, std::vector<Argument>* args, bool hasParens);
    // A call whose result is an object held in a Variant (a Function As Object's,
    // CreateObject's, GetObject's), as the base of a member or a With block: Variant; 0 for
    // any other operand.
    uint32_t CallResultObjectType(const Operand& op) const;
    // The type a member chain's base holds its object as: a class type, or Variant for an
    // object held in a Variant, bound late through the class the Variant names.
    uint32_t ChainObjectType(const Operand& base) const;
    // Hooks of the general reference code: each answers whether it took the operand.
    bool LoadObjectReference(Operand* op);
    bool AllowsNew(zelClassTypeSymbol* cls);
    bool RefuseStore(const Operand& target, const Operand& value, bool isSet);
    bool AssignObjectTarget(Operand* target, Operand* value, bool isSet);
    bool CallMemberChain(Operand* reference, std::vector<Argument>* extra);
    // Indexed elements of arrays of objects (ObjectArrays.cpp).
    Symbol* ObjectArrayOfElement(const Operand& op) const;
    uint32_t ObjectElementType(const Operand& op) const;
    bool AssignObjectElement(Operand* target, Operand* value, bool isSet);
    bool IsNamedConstant(const Operand& op) const;
    // Default members (DefaultMembers.cpp): an object reference used as a value becomes its
    // class's unnamed member; a member a class cannot answer is reported (-2478, -2486).
    uint32_t ObjectReferenceType(const Operand& op) const;
    bool ClassAnswers(zelClassTypeSymbol* cls, const std::string& name);
    void UseDefaultMember(Operand* op);
    void CheckArgumentNames(zelClassTypeSymbol* cls, const std::string& name, const std::vector<Argument>& args);
    // A member the class declares must have a record that takes as many positional
    // arguments (-2330 or -2331 otherwise) of types that can become its parameters'
    // (-2335 otherwise).
    void CheckMemberArguments(zelClassTypeSymbol* cls, const std::string& name, const std::vector<Argument>* args);
    // The same for the records of a member (of the invoke kinds of invokeMask; 0: all).
    void CheckRecordArguments(const ZelProcRecord* records, uint32_t invokeMask, const std::string& name,
                              const std::vector<Argument>* args);
    void CheckMemberOfClass(const Operand& base, const std::string& name, const std::vector<Argument>* args);
    // Accessors of the first member of a typed object (MemberAccessors.cpp): the member the
    // class declares itself (null when the class answers members late); whether a Set of
    // the chain has a set or let accessor; whether a by-reference argument of the chain is
    // written back (only through a let accessor that goes with the property's get).
    zelMethodSymbol* DeclaredMember(zelClassTypeSymbol* cls, const std::string& name);
    zelMethodSymbol* FirstDeclaredMember(const MemberChain& chain);
    bool ChainAcceptsSet(const MemberChain& chain);
    bool ChainTakesWriteBack(const MemberChain& chain);

    // Shape checksums (Checksums.cpp): of a procedure's prototype, of a record's layout.
    uint32_t PrototypeCrc(const std::string& name, uint32_t resultType, const std::vector<uint32_t>& params) const;
    uint32_t RecordCrc(uint32_t recordType) const;

    // Module end: write the image when no error was reported.
    void FinishModule();

    std::vector<std::string> stringPool;   // String constants by index
    size_t pinnedStrings_ = 0;   // entries below this index belong to named constants
    std::deque<std::vector<Argument>> argumentLists;   // owned lists the parse values point to (stable)
    std::vector<std::vector<Parameter>> parameterLists;
    std::vector<Parameter> madeParameters;   // each parameter the parser made, in order
    std::deque<std::vector<std::string>> nameLists;

private:
    void ParseOptions(const char* options);
    // The module's hidden lock variable "_", first in its data: the lock that
    // LOCK_MODULEVAR takes.
    void DefineModuleLock();
    int16_t CallUnknownProcedure(const char* name);
    void FinishProcedureCode(Procedure& p, const std::string& name);
    int16_t CallHostMessage(uint16_t kind, int32_t code, const char* text);

    zelInstanceCore* instance_;
    CompileArguments args_;
    std::unique_ptr<Scanner> scanner_;
    std::string sourceName_;
    uint32_t errorCount_ = 0;
    uint32_t statementStartErrors_ = 0;
    uint32_t lastErrorLine_ = 0;
    bool lineLimitReported_ = false;
    size_t prototypeBytes_ = 2;   // the prototype table's bytes so far, its count word first
    int blockCounter_ = 0;

    std::vector<uint8_t> code_;
    uint32_t lastStatement_ = 0;
    uint32_t lastJumpTarget_ = 0;
    static constexpr uint32_t kNoWindow = 0xFFFFFFFF;
    uint32_t windowStart_ = kNoWindow;   // the marker of the statement being compiled

    struct Label { int32_t position = -1; std::vector<uint32_t> fixups; bool user = false; };
    std::map<std::string, Label> labels_;

    std::map<std::string, std::unique_ptr<Symbol>> moduleSymbols_;
    std::map<std::string, std::unique_ptr<Symbol>> localSymbols_;
    std::map<std::string, std::unique_ptr<Symbol>> instanceSymbols_;   // registered names in use
    std::unique_ptr<Symbol> me_;
    Symbol* truthConstants_[2] = {};   // False and True, once used
    std::map<const ZelProcRecord*, Symbol*> registeredOverloads_;       // overload records in use
    std::vector<std::unique_ptr<Symbol>> hiddenSymbols_;
    uint32_t defTypes_[26] = {};

    // Storage of the scope being compiled.
    uint32_t moduleDataSize_ = 0, moduleDescriptors_ = 0;
    uint32_t localDataSize_ = 0, localDescriptors_ = 0;
    struct TempBlock { int32_t offset = 0; uint32_t size = 0; bool inUse = false; bool variant = false; };
    int32_t TakeTempBlock(uint32_t bytes, bool variant);
    std::vector<TempBlock> tempBlocks_;
    uint32_t statementTempList_ = 4, procedureTempList_ = 4;
    std::vector<int32_t> stringTemps_;
    size_t stringTempsUsed_ = 0;
    uint32_t procedureArgumentBytes_ = 0;
    uint32_t resultSlotOffset_ = 0;

    std::vector<image::Variable> localTable_;
    image::NameList localNames_;
    std::deque<std::string> referenceNames_;
    image::ModuleImage module_;
    std::map<std::string, uint32_t> constantTexts_;   // String constants already in the constant data
    std::vector<uint8_t> image_;   // the written image (kept in memory without an output name)
    std::vector<std::shared_ptr<Procedure>> procedures_;
    std::map<std::string, RecordType> recordTypes_;
    RecordType* openRecord_ = nullptr;
    uint32_t typeStartErrors_ = 0;   // the error count when the open Type began
    void WriteTypeRecord(RecordType& r);
    struct DialogBlock;
    std::shared_ptr<DialogBlock> dialogBlock_;   // the Begin Dialog block being compiled
    bool DeclareDialogField(const std::string& name, uint32_t type, uint16_t* offset);
    void EmitDialogBuiltin(const char* name, std::vector<std::function<void()>>& pushers, Operand* result);

    bool PushObject(Operand* op, uint32_t classType);
    bool PushableAsObject(const Operand& op) const;
    bool RefuseObjectStore(uint32_t targetType, const Operand& value, bool isSet);
    void PushAsVariant(Operand* op);
    void PushMemberArgument(Argument& arg);
    // A whole array for a late-bound member (numbers, Strings, Variants): false for others.
    static bool ArrayCrossesToMembers(uint32_t type);
    void PushArrayReference(const Symbol& s);
    void EmitVariantToObject(uint32_t classType, bool emptyIsNothing = false);
    // A bound asked of the array at the chain's end: 1 LBound or 2 UBound, and its
    // dimension (with the code cut from where it was parsed, pasted where it is pushed).
    struct ChainBound {
        uint8_t request;
        Operand* dimension;
        std::vector<uint8_t> dimensionCode;
    };
    void EmitChainAccess(Operand* op, uint16_t opcode, Operand* value, int32_t writeBackSlot = 0,
                         const ChainBound* bound = nullptr);
    // A late-bound member passed by reference: its value in a hidden local whose address
    // is passed, assigned back to the member after the call (LateWriteBack.cpp).
    void PassLateBoundByReference(Argument& arg, uint32_t paramType);
    MemberChain* HoldChainObject(Operand* chainOperand);
    // The write-back goes to the kept DYNBIND slot, or, bound, to the target's let
    // accessor, or, converted, to a variable.
    // An array element or a record field passed through a converted copy: the variable
    // that holds it, whether it is an element (then the frame temporary that keeps its
    // number), the field's offset and the place's own type.
    struct StoragePlace {
        Symbol* base = nullptr;
        bool element = false;
        int32_t elementSlot = 0;
        uint16_t offset = 0;
        uint32_t type = 0;
    };
    struct PendingWriteBack {
        Symbol* local;
        int32_t slot;
        Operand target;
        Symbol* variable = nullptr;
        StoragePlace place = {};
    };
    // Pushes the address of the element or field an argument names, keeping an element's
    // number for a write-back when asked; the place, with a null base after a reported error.
    StoragePlace EmitPlaceAddress(const Operand& op, bool keepNumber = true);
    void EmitPlaceWriteBack(const StoragePlace& place, Operand* value);
    std::vector<PendingWriteBack> pendingWriteBacks_;
    void WriteClassUses();
    std::vector<zelClassTypeSymbol*> usedClasses_;   // module-local class index - 1
    // Members a typed object's class declares are bound now (BoundMembers.cpp): each step
    // of the chain calls its chosen record through OP_CALL and the module's binding section.
    struct BoundStep {
        const ZelProcRecord* record = nullptr;
        zelClassTypeSymbol* owner = nullptr;   // the class that declares the member
        std::string member;                    // the member's registered name
        std::vector<Argument>* arguments = nullptr;
        uint32_t objectType = 0;               // the object's class type (module-local)
    };
    enum class Binding { Late, Bound, Failed };
    Binding PlanBoundChain(MemberChain& chain, uint32_t baseType, uint16_t opcode, const Operand* value,
                           std::vector<BoundStep>* plan);
    bool BindStep(zelClassTypeSymbol* cls, const MemberChain::Step& step, uint32_t invokeMask, uint32_t wanted,
                  uint32_t rhsType, BoundStep* bound);
    void EmitBoundChain(MemberChain& chain, std::vector<BoundStep>& plan, uint16_t opcode, Operand* value);
    bool PushBoundArgument(Argument& arg, uint32_t paramType, size_t position, const BoundStep& step);
    uint16_t MemberReference(const BoundStep& step);
    uint32_t BoundChainType(const Operand& op, uint16_t opcode);
    uint32_t LocalClassType(uint32_t instanceType);
    std::map<const ZelProcRecord*, uint16_t> memberReferences_;   // procedure-reference entry per bound record
    std::deque<MemberChain> memberChains_;

    friend struct CompilerAccess;
};

}  // namespace compiler
