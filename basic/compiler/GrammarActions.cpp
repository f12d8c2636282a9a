/*
 * Supplies the actions a Basic grammar runs as it recognizes declarations, statements and
 * expressions; each one takes parse values and operands and has the Compiler declare symbols, emit
 * p-code or report a numbered error. Control structures work through the compiler's block stack:
 * the head opens a block, the middle clauses patch and replace its pending jump, and the end
 * closes it, so these actions must run in source order. Lists under construction pass between
 * actions as untyped pointers, which are one-based indexes for parameters and real addresses for
 * arguments and names. A few details of the current declaration wait in file-level variables,
 * shared by whichever Compiler is running.
 */
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "GrammarSupport.h"
#include <cstring>
#include <string>
#include "Compiler.h"
#include "OperatorTable.h"

namespace compiler {
namespace grammar {

namespace {
// Marks a block that has no forward jump waiting for a target. EmitJump can also answer it, which
// is why CaseMoreTests compares before it stores a position.
constexpr uint32_t kNoJump = 0xFFFF;
// Set through the reference that Static returns and read by DeclareVariable, so it must be right
// before the first name of a declaration is handled.
bool staticDeclaration = false;
uint32_t defTypeOfStatement = 0;
}

// ---- Module structure and procedures ----

void SingleIfLineEnd(Compiler* c) {
    while (!c->openSingleIfs.empty()) {
        // A one-line IF that a syntax error left open ends with its line.
        c->Report(-2281, "Single mode");
        // The saved number is the block count from before the IF opened its own block. With two
        // blocks open the IF saves 2 and becomes the third, so cutting back to 2 drops it together
        // with anything nested in it.
        if (c->blocks.size() > c->openSingleIfs.back()) c->blocks.resize(c->openSingleIfs.back());
        c->openSingleIfs.pop_back();
    }
}

// The symbol left in out->op tells the later actions whether the head succeeded: Header and
// DeclareHeader do nothing when it is null, and EndProcedure abandons the procedure instead of
// ending it.
void ProcedureHead(Compiler* c, ParseValue* out, int isFunction, const ParseValue& name, bool declare) {
    *out = name;
    out->number = isFunction;
    Symbol* s = c->DeclareProcedureName(name.name, isFunction != 0, name.suffixType, declare);
    out->op.symbol = s;
    if (!declare) c->BeginProcedure(s, false);
}

// The handle is the list's position plus one, not its address, so it stays valid when
// parameterLists grows, and null is free to mean that there is no list.
void* NewParameters(Compiler* c) {
    c->parameterLists.emplace_back();
    return reinterpret_cast<void*>(c->parameterLists.size());
}

// The pointer is meant for immediate use; a later NewParameters may move the lists, so keep the
// handle and ask again.
static std::vector<Parameter>* Parameters(Compiler* c, void* list) {
    size_t index = reinterpret_cast<size_t>(list);
    return index ? &c->parameterLists[index - 1] : nullptr;
}

// The parameter made for this parse value, whole: its name and type, and that it was
// declared As Object, which its type (a Variant) no longer tells.
void AddParameter(Compiler* c, void* list, const ParseValue& parameter) {
    // Zero means the parse value never went through MakeParameter; such a parameter is left out
    // and the list stays as it was.
    size_t made = reinterpret_cast<size_t>(parameter.list);
    if (made == 0 || made > c->madeParameters.size()) return;
    Parameters(c, list)->push_back(c->madeParameters[made - 1]);
}

// Builds the parameter, keeps the whole of it in madeParameters and leaves its one-based position
// in out->list for AddParameter. The name copied into out is cut to the buffer's size, while the
// stored parameter has it in full.
void MakeParameter(Compiler* c, ParseValue* out, int kind, int byVal, const ParseValue& name, int isArray,
                   uint32_t type) {
    Parameter p = c->MakeParameter(name.name, type, name.suffixType, byVal != 0, kind == 1, isArray != 0);
    p.paramArray = kind == 2;
    // Clearing waits until p has been built from name, so out and name may be the same parse
    // value.
    memset(out, 0, sizeof *out);
    snprintf(out->name, sizeof out->name, "%s", p.name.c_str());
    out->suffixType = p.type;
    out->number = kind;
    c->madeParameters.push_back(p);
    out->list = reinterpret_cast<void*>(c->madeParameters.size());
}

void Header(Compiler* c, const ParseValue& head, const ParseValue& params, uint32_t resultType) {
    if (!head.op.symbol) return;
    c->CompileProcedureHeader(head.op.symbol, Parameters(c, params.list), resultType, false);
}

void EndProcedure(Compiler* c, const ParseValue& head, int closingIsFunction) {
    if (head.op.symbol) c->EndProcedure(closingIsFunction != 0);
    else c->AbandonProcedure();
}

namespace {
// The text of a Declare's library clause, held from the clause until DeclareHeader uses it; the
// parse value itself carries only the kind, 1 or 2. The alias is read for kind 1 alone.
std::string declaredLibrary, declaredAlias;
}

void LibraryClause(Compiler* c, ParseValue* out, const ParseValue& library, const ParseValue* alias) {
    out->number = 1;
    declaredLibrary = c->ConstantString(library.op);
    declaredAlias = alias ? c->ConstantString(alias->op) : std::string();
}

void BasicLibClause(Compiler* c, ParseValue* out, const ParseValue& module) {
    out->number = 2;
    declaredLibrary = c->ConstantString(module.op);
}

// Imports by number: a constant from 1 to 65535 becomes the alias, so 12 gives "#12".
// LibraryClause runs first and empties the alias, so a refused number leaves no alias from an
// earlier Declare.
void LibraryOrdinalClause(Compiler* c, ParseValue* out, const ParseValue& library, Operand* ordinal) {
    LibraryClause(c, out, library, nullptr);
    Operand number = *ordinal;
    if (number.flags & kOperandConstant) c->Convert(&number, kDtLong, false);
    // Anything that is not a Long constant after the conversion counts as 0, which the range check
    // below then refuses.
    int32_t value = (number.flags & kOperandConstant) && number.constant.type == kVtLong ? number.constant.value.i4 : 0;
    if (value < 1 || value > 0xFFFF) {
        c->Report(-2282);
        return;
    }
    declaredAlias = "#" + std::to_string(value);   // the form an entry named by its number takes
}

// Kind 1 declares a library procedure with its alias. Other kinds compile an ordinary header as a
// declaration; a nonzero kind also makes it external, and kind 2 records the module it lives in.
void DeclareHeader(Compiler* c, const ParseValue& head, int libraryKind, const ParseValue& params, uint32_t resultType) {
    if (!head.op.symbol) return;
    if (libraryKind == 1) {
        c->DeclareLibraryProcedure(head.op.symbol, Parameters(c, params.list), resultType, declaredLibrary, declaredAlias);
        return;
    }
    c->CompileProcedureHeader(head.op.symbol, Parameters(c, params.list), resultType, true);
    if (libraryKind != 0) c->MakeExternal(head.op.symbol);
    if (libraryKind == 2) head.op.symbol->procedure->module = declaredLibrary;
}

// ---- Types and declarations ----

uint32_t NewClassType(Compiler* c, const char* name) {
    uint32_t type = c->ClassTypeByName(name, true);
    if (type == 0) c->ReportFirst(-2465, name);
    else if (zelClassTypeSymbol* cls = c->ClassOfLocal(type)) c->AllowsNew(cls);   // reports a class without New
    // After an error the declaration goes on as a Variant, so the caller never receives type 0.
    return type ? type : kDtVariant;
}

// A type name in a declaration: a registered class, else a user-defined type.
uint32_t RecordTypeByName(Compiler* c, const char* name) {
    // Tested before any lookup and in any letter case, so a class or user-defined type named
    // Object cannot take the word over.
    if (_stricmp(name, "Object") == 0) return kDtObject;
    if (uint32_t classType = c->ClassTypeByName(name, false)) return classType;
    return c->RecordTypeByName(name);
}

uint32_t StringType(Compiler* c, const ParseValue& keyword) {
    if (keyword.suffixType == kDtString) c->Report(-2350, "String$");
    return kDtString;
}

// Packs the length into the high 16 bits beside the type code: a length of 20 adds 0x140000. The
// length must be a constant of at least 1; a bad one is reported and replaced by 1, so the result
// is a usable type in every case.
uint32_t FixedStringType(Compiler* c, Operand* length) {
    Operand copy = *length;
    c->Convert(&copy, kDtInteger, false);
    if (!(copy.flags & kOperandConstant)) {
        c->Report(-2382);
        return kDtFixedString | (1u << 16);
    }
    int16_t n = copy.constant.value.i2;
    if (n < 1) {
        // A statement that has already failed gets no second message about the same length.
        if (!c->StatementFailed()) c->Report(-2406);
        n = 1;
    }
    return kDtFixedString | (static_cast<uint32_t>(n) << 16);
}

bool& Static(Compiler*) { return staticDeclaration; }
uint32_t& DefType(Compiler*) { return defTypeOfStatement; }

// bounds.number: 0 no parentheses, 1 empty ones (a dynamic array), 2 bounds given.
void DeclareVariable(Compiler* c, const ParseValue& name, const ParseValue& bounds, uint32_t asType) {
    bool isStatic = c->declarationStorage == kStorageLocal && staticDeclaration;
    // Outside a procedure there is no local storage, so the declaration moves to the module. This
    // follows the Static test above, which has to see the storage as it was written.
    if (c->declarationStorage == kStorageLocal && !c->inProcedure) c->declarationStorage = kStorageModule;
    if (bounds.number != 0 && (c->IsDialogType(asType) || (asType & kDtKindMask) == kDtAdt)) {
        // A dialog is shown, and an abstract data type kept, one variable at a time.
        c->ReportFirst(-2369, name.name);
        // The refused bounds are dropped here; left pending, they could attach themselves to the
        // next array declared. The name is still declared, as a single variable.
        c->pendingBounds.clear();
        c->boundsFailed = false;
        c->DeclareVariable(name.name, asType, name.suffixType, isStatic);
        return;
    }
    if (bounds.number != 0) {
        c->DeclareArray(name.name, asType, name.suffixType, isStatic, bounds.number == 1);
        return;
    }
    c->DeclareVariable(name.name, asType, name.suffixType, isStatic);
}

// Bounds go to the compiler one pair at a time, ahead of DeclareVariable, whose own bounds value
// tells only which form was written.
void Bound(Compiler* c, Operand* lower, Operand* upper) { c->AddBound(lower, upper); }

void NegateConstant(Compiler* c, Operand* op) {
    Operand result;
    c->ApplyUnary(&result, kOpNeg, op);
    *op = result;
}

// Copies the value of a named constant into out. An unknown name and a name of another kind are
// reported separately, and both leave a cleared operand for the caller to go on with.
void ConstantName(Compiler* c, Operand* out, const char* name) {
    Symbol* s = c->FindSymbol(name);
    memset(out, 0, sizeof *out);
    if (!s) {
        c->ReportFirst(-2113, name);
        c->ClearOperand(out);
        return;
    }
    if (s->kind != SymbolKind::Constant) {
        c->ReportFirst(-2394, name);
        c->ClearOperand(out);
        return;
    }
    out->flags = kOperandConstant;
    out->constant = s->value;
    out->type = s->type;
}

void ConstAs(Compiler* c, const ParseValue& name, uint32_t type, Operand* value) {
    if ((name.suffixType && name.suffixType != type) || (type & 0xFFFF) == kDtFixedString) c->Report(-2424);
    // A fixed-length type is reported above and then treated as plain String, so the constant is
    // still declared. The suffix passed on is 0 because the type is already settled.
    if ((type & 0xFFFF) == kDtFixedString) type = kDtString;
    c->DeclareConstant(name.name, type, 0, value);
}

void OptionExplicit(Compiler* c) {
    if (c->optionExplicit) c->Report(-2427);
    c->optionExplicit = true;
}

void OptionCompare(Compiler* c, int16_t mode) {
    if (c->optionCompareSet) c->Report(-2427);
    c->optionCompareSet = true;
    c->OptionCompare(mode);
}

void OptionBase(Compiler* c, Operand* value) {
    // The base has to be fixed before the first array: one already declared has its default lower
    // bound from the old value.
    if (c->optionBaseSet || c->arrayDeclared) {
        c->Report(-2361);
        return;
    }
    if (value->constant.type != kVtInteger || (value->constant.value.i2 != 0 && value->constant.value.i2 != 1)) {
        c->Report(-2362);
        return;
    }
    c->optionBaseSet = true;
    c->optionBase = value->constant.value.i2;
}

// The order word starts at index 5, after "date" and one separating character, so "date ym" yields
// "ym". A recognized word is only accepted here and changes no setting; the comparison is
// case-sensitive.
void OptionDateOrder(Compiler* c, Operand* text) {
    const std::string& s = c->ConstantString(*text);
    if (s.size() > 5 && s.compare(0, 4, "date") == 0) {
        std::string order = s.substr(5);
        if (order == "ym" || order == "yd" || order == "my" || order == "dy" || order == "restore") return;
    }
    c->Report(-2426);
}

// ---- Statements ----

void ErrorStatement(Compiler* c, const ParseValue& keyword, Operand* value) {
    if (keyword.suffixType == kDtString) c->Report(-2350, "Error$");
    c->Convert(value, kDtInteger, false);
    // The converted number's code has to be in place before the instruction that consumes it.
    c->Materialize(value);
    c->Emit(OPC_ERROR);
}

// Hands out the element's address, which the grammar keeps while further lists are made, so
// argumentLists needs a container whose elements stay put when it grows at the end.
void* NewArguments(Compiler* c) {
    c->argumentLists.emplace_back();
    return &c->argumentLists.back();
}

void AddArgument(Compiler* c, void* list, Operand* value) {
    static_cast<std::vector<Argument>*>(list)->push_back(c->SaveArgument(value));
}

// An omitted argument still takes an entry, so those after it keep their positions: a, , b makes
// three entries. It has no code to cut, so SaveArgument is not called for it.
void AddWrittenArgument(Compiler* c, void* list, ParseValue* argument) {
    auto* arguments = static_cast<std::vector<Argument>*>(list);
    if (argument->number == kArgumentOmitted) {
        Argument omitted;
        omitted.omitted = true;
        arguments->push_back(std::move(omitted));
        return;
    }
    Argument a = c->SaveArgument(&argument->op);
    if (argument->number == kArgumentNamed) a.name = argument->name;
    // ByVal written at the call passes a copy; whether the parameter allows it is the call's check.
    if (argument->number == kArgumentByVal) a.byValue = a.writtenByVal = true;
    arguments->push_back(std::move(a));
}

void CallWithArguments(Compiler* c, Operand* target, void* arguments) {
    // A member chain makes its own call with these arguments, and nothing is left to do. What
    // remains must be a plain reference that has no argument list yet.
    if (c->CallMemberChain(target, static_cast<std::vector<Argument>*>(arguments))) return;
    if (!(target->flags & kOperandReference) || target->arguments) {
        c->ReportFirst(-2393);
        return;
    }
    target->arguments = arguments;
    c->CompileCallStatement(target);
}

// What a member call or an element of an object array gave is called in turn: through
// its default member, when the program runs. Anything else takes no second list.
void ChainedCall(Compiler* c, Operand* out, Operand* base, void* arguments) {
    bool called = (base->flags & kOperandMemberChain) || c->ObjectElementType(*base) != 0;
    if (!called) {
        c->ReportFirst(-2393);
        c->ClearOperand(out);
        out->name = nullptr;   // no named constant for an assignment to refuse again
        return;
    }
    // The empty name stands for the default member.
    c->MemberStep(out, base, std::string(), static_cast<std::vector<Argument>*>(arguments), true);
}

// A record field that holds an object takes two steps: the field is fetched first, then its
// default member is called with the arguments. Otherwise the name and its arguments go into a
// single step.
void MemberCall(Compiler* c, Operand* out, Operand* base, const std::string& name, void* arguments) {
    auto* args = static_cast<std::vector<Argument>*>(arguments);
    if (c->HasRecordMembers(base) && c->RecordMemberHoldsObject(base, name)) {
        Operand member;
        c->MemberReference(&member, base, name);
        c->MemberStep(out, &member, std::string(), args, true);
        return;
    }
    c->MemberStep(out, base, name, args, true);
}

// p (a), b: the parenthesized first argument is a value; the rest follow it.
void AttachStatementArguments(Compiler* c, Operand* target, void* arguments) {
    auto* first = static_cast<std::vector<Argument>*>(target->arguments);
    // Only a single written argument may stand in the parentheses: p (a), b is accepted and
    // becomes the list a, b, while p (a, b), c is refused.
    if (!(target->flags & kOperandReference) || !first || first->size() != 1 || (*first)[0].omitted) {
        c->ReportFirst(-2393);
        return;
    }
    auto* rest = static_cast<std::vector<Argument>*>(arguments);
    (*first)[0].byValue = true;
    first->insert(first->end(), rest->begin(), rest->end());
    target->hasParentheses = 0;   // the list is the statement's own now
    c->CompileCallStatement(target);
}

// A ReDim bound pair as two arguments: the lower bound omitted means Option Base. The
// upper bound's code is cut first, as it follows the lower bound's.
void* BoundPair(Compiler* c, Operand* lower, Operand* upper) {
    auto* pair = static_cast<std::vector<Argument>*>(NewArguments(c));
    Argument high = c->SaveArgument(upper);
    Argument low;
    if (lower) low = c->SaveArgument(lower);
    else low.omitted = true;
    pair->push_back(low);
    pair->push_back(high);
    return pair;
}

// Flattens the pairs into one list with two entries for each dimension: bounds 5 and 2 To 4 become
// omitted, 5, 2, 4. Lower must stay ahead of upper.
void AddBoundPair(Compiler* c, void* list, const ParseValue& pair) {
    auto* bounds = static_cast<std::vector<Argument>*>(list);
    auto* two = static_cast<std::vector<Argument>*>(pair.list);
    bounds->insert(bounds->end(), two->begin(), two->end());
}

void ReDim(Compiler* c, const ParseValue& name, void* bounds, uint32_t asType) {
    c->CompileReDim(name.name, asType, name.suffixType, *static_cast<std::vector<Argument>*>(bounds));
}

std::vector<std::string>* Names(void* list) { return static_cast<std::vector<std::string>*>(list); }

void* NewNames(Compiler* c) {
    c->nameLists.emplace_back();
    return &c->nameLists.back();
}

// IF: the pending false jump of the innermost IF block is the block's pendingJump.
// Every IF is a one-line IF until its head ends the line (BlockIfLine).
void IfHead(Compiler* c, Operand* condition) {
    // The count is taken before the block is opened, so it equals the new block's index, which
    // SingleIfLineEnd relies on to cut the stack back.
    c->openSingleIfs.push_back(c->blocks.size());
    OpenBlock& b = c->OpenNewBlock();
    b.pendingJump = c->EmitJump(condition, OPC_JUMPIF_FALSE_W, c->Here());
    // The common exit of the whole IF; each ElseIf sends the branch before it there, and EndIf
    // defines it.
    b.label = c->NewBlockNumber();
}

void InlineThenEnd(Compiler* c) { c->CheckBlock(c->TopBlock()); }

// The jump over the Else part is emitted before the false jump is patched, so a false condition
// lands just behind it, on the first Else statement. That new jump then takes the pending place.
void InlineElse(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    c->EmitStatementMarker();
    uint32_t jump = c->EmitJump(nullptr, OPC_JUMP_W, c->Here());
    c->PatchJump(b.pendingJump, c->Here());
    b.pendingJump = jump;
}

void BlockIfLine(Compiler* c, bool lineEnd) {
    // Removes this IF's own mark, which makes it a block IF. Marks still there at a line end
    // belong to one-line IFs that were never closed, and SingleIfLineEnd clears them.
    if (!c->openSingleIfs.empty()) c->openSingleIfs.pop_back();
    if (lineEnd) SingleIfLineEnd(c);
    c->EndOfStatement();
}

void InlineIfEnd(Compiler* c) {
    if (!c->openSingleIfs.empty()) c->openSingleIfs.pop_back();
    OpenBlock b = c->CloseTopBlock();
    c->CheckBlock(b);
    // This is the false jump or, after an Else, the jump over the Else part; in both cases it
    // lands behind the statement. The block's label needs no definition, since a one-line IF never
    // jumps to it.
    c->PatchJump(b.pendingJump, c->Here());
}

void CheckTopBlock(Compiler* c) {
    if (!c->blocks.empty()) c->CheckBlock(c->blocks.back());
}

// Ends the previous branch with a jump to the common exit, then lets the failed condition land
// behind that jump, where the new condition is evaluated. No jump is pending until ElseIfCondition
// emits its own.
void ElseIfStart(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    c->CheckBlock(b);
    c->EmitStatementMarker();
    c->EmitJumpToBlock(nullptr, OPC_JUMP_W, b.label);
    c->EmitStatementMarker();
    c->PatchJump(b.pendingJump, c->Here());
    b.pendingJump = kNoJump;
}

void ElseIfCondition(Compiler* c, Operand* condition) {
    OpenBlock& b = c->TopBlock();
    b.pendingJump = c->EmitJump(condition, OPC_JUMPIF_FALSE_W, c->Here());
}

void ElseStart(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    c->CheckBlock(b);
    c->EmitStatementMarker();
    uint32_t jump = c->EmitJump(nullptr, OPC_JUMP_W, c->Here());
    c->PatchJump(b.pendingJump, c->Here());
    b.pendingJump = jump;
}

void EndIf(Compiler* c) {
    OpenBlock b = c->CloseTopBlock();
    c->CheckBlock(b);
    c->EmitStatementMarker();
    // Jumps land on the End If's own statement marker, four bytes back, and not behind it: if the
    // marker starts at 100, Here is 104 and the target is 100.
    uint32_t end = c->Here() - 4;
    c->PatchJump(b.pendingJump, end);
    c->DefineLabelAt(b.label, end);
}

// SELECT CASE: the selector in a hidden local; each CASE's tests jump to the next CASE.
void SelectHead(Compiler* c, Operand* value) {
    OpenBlock& b = c->OpenNewBlock();
    // The selector is evaluated once; each test compares against the stored value, so side effects
    // of the expression do not repeat.
    b.selector = c->EvaluateIntoHiddenLocal(value);
    b.label = c->NewBlockNumber();
    b.pendingJump = c->EmitJump(nullptr, OPC_JUMP_W, c->Here());
}

void CaseStart(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    c->EmitStatementMarker();
    // For a Select block, top is only a flag that a Case has been seen. The first Case has no body
    // before it to leave; each later one first closes the previous body with a jump to the exit.
    if (b.top) c->EmitJumpToBlock(nullptr, OPC_JUMP_W, b.label);
    c->EmitStatementMarker();
    c->PatchJump(b.pendingJump, c->Here());
    b.pendingJump = kNoJump;
    b.top = 1;
}

// A test that is not the last jumps here when true, and the last one falls through when true. Case
// 1, 2, 3 therefore brings two true jumps to this point and leaves one false jump for the next
// Case.
void CaseBody(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    for (uint32_t at : b.trueJumps) c->PatchJump(at, c->Here());
    b.trueJumps.clear();
}

void CaseElse(Compiler* c) {
    OpenBlock& b = c->TopBlock();
    c->EmitStatementMarker();
    if (b.top) c->EmitJumpToBlock(nullptr, OPC_JUMP_W, b.label);
    c->EmitStatementMarker();
    c->PatchJump(b.pendingJump, c->Here());
    // Case Else has no test that can fail, so SelectEnd finds no jump to land. Without a Case
    // Else, the last false jump lands at the end of the Select.
    b.pendingJump = kNoJump;
}

void SelectEnd(Compiler* c) {
    OpenBlock b = c->CloseTopBlock();
    c->DefineBlockLabel(b.label);
    c->PatchJump(b.pendingJump, c->Here());
}

// Describes the stored selector as a fresh operand for each comparison. It may be a constant
// instead of a variable, and with no selector at all the type falls back to Integer.
static Operand SelectorOperand(Compiler* c) {
    Operand op;
    memset(&op, 0, sizeof op);
    Symbol* s = c->TopBlock().selector;
    if (s && s->kind == SymbolKind::Constant) {
        op.flags = kOperandConstant;
        op.constant = s->value;
        op.type = s->type;
        return op;
    }
    op.flags = kOperandReference;
    op.symbol = s;
    op.type = s ? s->type : kDtInteger;
    op.name = "_";
    return op;
}

// The selector is the left operand, so its type decides how the comparison is made, whatever the
// type of the Case value.
void CaseCompare(Compiler* c, Operand* out, int op, Operand* value) {
    Operand selector = SelectorOperand(c);
    c->ApplyComparisonToLeftType(out, op, &selector, value);
}

void CaseRange(Compiler* c, Operand* out, Operand* low, Operand* high) {
    // The high bound's code moves behind the first comparison.
    bool highHasCode = !(high->flags & (kOperandConstant | kOperandReference));
    // Constants and plain references need no code moved, so only a computed high bound is cut out.
    // Its code lies after the low bound's and would otherwise come between that bound and its
    // comparison.
    std::vector<uint8_t> saved = highHasCode ? c->CutCode(high->codeStart) : std::vector<uint8_t>();
    Operand first, second;
    CaseCompare(c, &first, kOpGe, low);
    if (highHasCode) high->codeStart = c->PasteCode(saved);
    CaseCompare(c, &second, kOpLe, high);
    // Both comparisons are evaluated and joined with And: Case 1 To 5 tests selector >= 1 and
    // selector <= 5.
    c->ApplyBinary(out, kOpAnd, &first, &second);
}

void CaseMoreTests(Compiler* c, Operand* test) {
    uint32_t at = c->EmitJump(test, OPC_JUMPIF_TRUE_W, c->Here());
    if (at != kNoJump) c->TopBlock().trueJumps.push_back(at);
}

void CaseLastTest(Compiler* c, Operand* test) {
    // The false jump waits in the block until the next Case, Case Else or the end of the Select
    // gives it a target.
    c->TopBlock().pendingJump = c->EmitJump(test, OPC_JUMPIF_FALSE_W, c->Here());
}

void ClearToFalse(Compiler* c, Operand* op) {
    memset(op, 0, sizeof *op);
    c->ClearOperand(op);
}

void ForStatement(Compiler* c, const ParseValue& name, Operand* start, Operand* limit, Operand* step) {
    c->CompileFor(name.name, name.suffixType, start, limit, step);
}

void ForFailed(Compiler*) {}

// DO: the loop top is the DO statement's marker; block n's label is the exit.
void LoopTop(Compiler* c, bool) {
    OpenBlock& b = c->OpenNewBlock();
    b.top = c->LastStatementPosition();
    // Loops nest, so the outer loop's exit is kept in the block and LoopBottom puts it back.
    b.savedDoExit = c->doExit;
    b.label = c->NewBlockNumber();
    c->doExit = b.label;
}

// A condition at the top decides when to leave: kind 2 leaves on false, as While does, and the
// other kind on true, as Until does.
void DoCondition(Compiler* c, Operand* condition, int kind) {
    OpenBlock& b = c->TopBlock();
    c->EmitJumpToBlock(condition, kind == 2 ? OPC_JUMPIF_FALSE_W : OPC_JUMPIF_TRUE_W, b.label);
}

void LoopEndMarker(Compiler* c) {
    c->CheckBlock(c->TopBlock());
    c->EmitStatementMarker();
}

void LoopBottom(Compiler* c, Operand* condition, int kind) {
    OpenBlock b = c->CloseTopBlock();
    // The senses are opposite to DoCondition's because this jump goes back to the top: kind 1
    // repeats while false, kind 2 while true. Kind 0 has no condition and repeats unconditionally.
    uint16_t opcode = kind == 1 ? OPC_JUMPIF_FALSE_W : kind == 2 ? OPC_JUMPIF_TRUE_W : OPC_JUMP_W;
    c->EmitJump(kind ? condition : nullptr, opcode, b.top);
    c->DefineBlockLabel(b.label);
    c->doExit = b.savedDoExit;
}

// A While block leaves doExit alone, so an enclosing Do loop's exit stays in force inside it. Its
// own exit is the pending jump that WhileCondition emits.
void WhileTop(Compiler* c) {
    OpenBlock& b = c->OpenNewBlock();
    b.top = c->LastStatementPosition();
}

void WhileCondition(Compiler* c, Operand* condition) {
    OpenBlock& b = c->TopBlock();
    b.pendingJump = c->EmitJump(condition, OPC_JUMPIF_FALSE_W, c->Here());
}

void WhileEnd(Compiler* c) {
    OpenBlock b = c->CloseTopBlock();
    c->CheckBlock(b);
    c->EmitStatementMarker();
    c->EmitJump(nullptr, OPC_JUMP_W, b.top);
    // Patched after the backward jump is emitted, so a false condition lands beyond it and leaves
    // the loop.
    c->PatchJump(b.pendingJump, c->Here());
}

// Turns a numeric label into decimal text, so that numbers and names can share one label lookup;
// 10 gives "10" whether stored as Integer or Long.
std::string NumberLabel(const Operand* number) {
    if (number->constant.type == kVtInteger) return std::to_string(number->constant.value.i2);
    if (number->constant.type == kVtLong) return std::to_string(number->constant.value.i4);
    return "?";
}

void CheckErrorWord(Compiler* c, const ParseValue& keyword) {
    if (keyword.suffixType == kDtString) c->Report(-2350, "Error$");
}

void OnErrorNumber(Compiler* c, const ParseValue& keyword, Operand* number) {
    CheckErrorWord(c, keyword);
    // Only the Integer constant 0 is accepted; other numbers are reported and leave error handling
    // unchanged.
    if (number->constant.type != kVtInteger || number->constant.value.i2 != 0) {
        c->Report(-2100);
        return;
    }
    c->OnError(0, "");
}

// tail.number: 0 GOTO a number (only 0 is allowed), 1 RESUME NEXT, 2 GOTO a label.
void OnErrorTail(Compiler* c, const ParseValue& keyword, ParseValue* tail) {
    if (tail->number == 0) {
        OnErrorNumber(c, keyword, &tail->op);
        return;
    }
    CheckErrorWord(c, keyword);
    c->OnError(tail->number, tail->number == 2 ? tail->name : "");
}

void ResumeNumber(Compiler* c, Operand* number) {
    if (number->constant.type != kVtInteger || number->constant.value.i2 != 0) {
        c->Report(-2415);
        return;
    }
    c->Resume(0, "");
}

void PrintStart(Compiler* c) {
    // Cleared at the start because PrintEnd reads it to choose the ending; a value left from the
    // previous Print would suppress the line end.
    c->printTrailingSeparator = false;
    c->CompileBuiltinStatement("_SCREENOUTPUTINIT", nullptr);
}

void PrintEnd(Compiler* c) {
    if (c->printTrailingSeparator) {
        Operand flags{};
        flags.flags = kOperandConstant;
        flags.type = kDtInteger;
        flags.constant.type = kVtInteger;
        // Flag 1 tells the runtime that the items ended with a separator, so the line stays open.
        flags.constant.value.i2 = 1;
        c->CompileBuiltinStatement("_OUTPUTTERMFLAGS", &flags);
    } else {
        // A Print without a trailing separator ends its line (code 3).
        Operand lineEnd{};
        lineEnd.flags = kOperandConstant;
        lineEnd.type = kDtInteger;
        lineEnd.constant.type = kVtInteger;
        lineEnd.constant.value.i2 = 3;
        c->CompileBuiltinStatement("_PRINTDELIM", &lineEnd);
        c->CompileBuiltinStatement("_OUTPUTTERM", nullptr);
    }
}

// ---- Expressions ----

void CheckArrayValue(Compiler* c, Operand* op) {
    if (op->flags & kOperandWholeArray) {
        c->ReportFirst(-2453);
        c->ClearOperand(op);
    }
}

// Refuses a bare array name in parentheses, since a whole array is not a value. Other references
// are marked as parenthesized; an operand that is no reference is already a value and needs no
// mark.
void Parenthesized(Compiler* c, Operand* op) {
    if (!(op->flags & kOperandReference)) return;
    if (op->symbol && !op->member && (op->symbol->type & kDtArray) && !op->arguments) {
        c->ReportFirst(-2453);
        c->ClearOperand(op);
        return;
    }
    op->flags |= kOperandParenthesized;
}

void MakeInteger(Operand* op, int16_t value) { Compiler::MakeIntegerConstant(op, value); }

// Null has no data type of its own: the operand is typed Variant, and only the constant's tag says
// Null.
void MakeNull(Operand* op) {
    memset(op, 0, sizeof *op);
    op->flags = kOperandConstant;
    op->type = kDtVariant;
    op->constant.type = kVtNull;
}

}  // namespace grammar
}  // namespace compiler
