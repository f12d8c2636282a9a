// Procedures: names, parameters and frames, the end of a procedure with its code handed
// to the module, forward declarations, and calls of the module's procedures.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"
#include "FrameLayout.h"
#include "VariantArguments.h"

namespace compiler {

namespace {

constexpr size_t kMaxParameters = 32;

bool ValidResultType(uint32_t t) {
    uint32_t kind = t & kDtKindMask;
    return t == 0 || t == kDtVoid || (t >= kDtInteger && t <= kDtCurrency) || t == kDtString || t == kDtVariant ||
           IsObjectGroup(kind);
}

// Another Basic module's procedure (Declare ... BasicLib) is "external"; a procedure of
// this module and a library's are not.
const char* KindText(const Procedure& p) {
    if (p.external && p.library.empty()) return p.isFunction ? "external function" : "external subprogram";
    return p.isFunction ? "function" : "subprogram";
}

}  // namespace

Symbol* Compiler::DeclareProcedureName(const std::string& name, bool isFunction, uint32_t suffixType, bool declare) {
    std::string key = SymbolKey(name);
    auto found = moduleSymbols_.find(key);
    if (found != moduleSymbols_.end()) {
        Symbol* s = found->second.get();
        if (s->kind != SymbolKind::Procedure) {
            ReportFirst(-2408, name);
            return nullptr;
        }
        if (declare) {
            ReportFirst(-2344, name);
            return nullptr;
        }
        if (suffixType && suffixType != s->procedure->resultType) {
            ReportFirst(-2127, name);
            return nullptr;
        }
        if (s->procedure->forward && !s->procedure->defined) return s;
        ReportFirst(-2344, name);
        return nullptr;
    }
    auto symbol = std::make_unique<Symbol>();
    symbol->name = name;
    symbol->kind = SymbolKind::Procedure;
    symbol->storage = kStorageModule;
    symbol->procedure = std::make_shared<Procedure>();
    Procedure& p = *symbol->procedure;
    p.isFunction = isFunction;
    if (!isFunction && suffixType) Report(-2337, name);
    p.resultType = isFunction ? suffixType : kDtVoid;
    p.index = static_cast<uint16_t>(procedures_.size());
    procedures_.push_back(symbol->procedure);
    module_.procedures.emplace_back();
    module_.signatures.emplace_back();
    module_.procedureNames.push_back(name);
    Symbol* s = symbol.get();
    moduleSymbols_[key] = std::move(symbol);
    return s;
}

Parameter Compiler::MakeParameter(const std::string& name, uint32_t type, uint32_t suffixType, bool byVal,
                                  bool optional, bool isArray) {
    Parameter p;
    p.name = name;
    if (type && suffixType) ReportFirst(-2109, name);
    p.type = type ? type : suffixType ? suffixType : DefaultTypeOfName(name);
    if (IsDeclaredObject(p.type)) {
        p.type = kDtVariant;
        p.declaredObject = true;
    }
    if (optional && p.type != kDtVariant) Report(-2539);
    if (isArray) {
        p.type |= kDtArray;
        if (byVal) Report(-2374, name);
        return p;
    }
    if (byVal) p.type |= kDtByValue;
    if (optional) p.type |= kDtOptional;
    return p;
}

void Compiler::BeginProcedure(Symbol* procedure, bool) {
    currentProcedure = procedure;
    procedureIsFunction = procedure && procedure->procedure->isFunction;
    inProcedure = true;
    localSymbols_.clear();
    localDataSize_ = localDescriptors_ = 0;
    tempBlocks_.clear();
    stringTemps_.clear();
    stringTempsUsed_ = 0;
    statementTempList_ = procedureTempList_ = 4;
    labels_.clear();
    code_.clear();
    fors.clear();
    blocks.clear();
    doExit = 0;
    localTable_.clear();
    localNames_.clear();
    procedureArgumentBytes_ = 0;
    if (procedure) procedure->procedure->firstLine = static_cast<uint16_t>(Line());
    Emit(OPC_ENTER_W);
    for (int i = 0; i < 4; ++i) EmitWord(0);
}

void Compiler::CompileProcedureHeader(Symbol* procedure, std::vector<Parameter>* params, uint32_t resultType,
                                      bool declare, bool library) {
    Procedure& p = *procedure->procedure;
    if (!p.isFunction && resultType) Report(-2337, procedure->name);
    if (p.isFunction) {
        if (!ValidResultType(resultType)) {
            Report(-2118);
            resultType = 0;
        }
        bool declaredObject = p.resultType && !resultType ? p.resultIsObject : false;
        if (!resultType) resultType = p.resultType ? p.resultType : DefaultTypeOfName(procedure->name);
        if (IsDeclaredObject(resultType)) {
            // An As Object result is a Variant holding the object with its class, as an As
            // Object variable is: its members are bound late through that class.
            resultType = kDtVariant;
            declaredObject = true;
        }
        if (p.resultType && (resultType != p.resultType || declaredObject != p.resultIsObject))
            ReportFirst(-2127, procedure->name);
        p.resultType = resultType;
        p.resultIsObject = declaredObject;
    }
    if (params->size() > kMaxParameters) {
        Report(-2507);
        params->resize(kMaxParameters);
    }
    for (auto& param : *params) {
        if ((param.type & kDtByValue) && !library) {
            Report(-2347, param.name);
            param.type &= ~kDtByValue;
        }
        if ((param.type & kDtKindMask) == kDtAny && (!library || (param.type & kDtArray))) {
            Report(-2420, param.name);
            param.type = (param.type & ~0xFFFFu) | kDtDouble;
        }
    }
    if (_stricmp(procedure->name.c_str(), "main") == 0 && (p.isFunction || !params->empty())) Report(-2348);
    std::vector<uint32_t> types;
    for (auto& param : *params) types.push_back(param.type);
    bool paramArray = CheckParamArray(*params, library);
    bool hadPrototype = p.forward;
    if (hadPrototype && (types != p.paramTypes || paramArray != p.paramArray)) ReportFirst(-2345, procedure->name);
    p.paramTypes = types;
    p.paramArray = paramArray;
    p.paramNames.clear();
    for (auto& param : *params) p.paramNames.push_back(param.name);
    if (declare) {
        p.forward = true;
        return;
    }
    for (size_t i = 0; i < params->size(); ++i) {
        const Parameter& param = (*params)[i];
        std::string key = SymbolKey(param.name);
        if (localSymbols_.count(key)) {
            ReportFirst(-2110, param.name);
            continue;
        }
        auto symbol = std::make_unique<Symbol>();
        symbol->name = param.name;
        symbol->kind = SymbolKind::Parameter;
        symbol->type = param.type & ~kDtOptional;
        symbol->declaredObject = param.declaredObject;
        symbol->storage = kStorageLocal;
        symbol->offset = frame_layout::ParameterOffset(static_cast<uint32_t>(i));
        localSymbols_[key] = std::move(symbol);
    }
    procedureArgumentBytes_ = 4 * static_cast<uint32_t>(params->size());
    if (p.isFunction) {
        auto symbol = std::make_unique<Symbol>();
        symbol->name = procedure->name;
        symbol->kind = SymbolKind::Result;
        symbol->type = p.resultType;
        symbol->declaredObject = p.resultIsObject;
        symbol->storage = kStorageLocal;
        symbol->offset = frame_layout::ResultOffset(static_cast<uint32_t>(params->size()), p.resultType);
        localSymbols_[SymbolKey(procedure->name)] = std::move(symbol);
    }
}

namespace {

// LEAVE's operand says what the caller must release of the result the function leaves in
// its slot: 1 a Variant; an object's reference, with 0x8000 and the object's class (in
// this module's numbering), which the caller holds as a temporary until the next
// statement, so a result nobody stores goes and one that is stored keeps one reference.
uint16_t LeaveOperand(const Procedure& p) {
    if (!p.isFunction) return 0;
    if ((p.resultType & 0xFFFF) == kDtVariant) return 1;
    if (IsObjectGroup(p.resultType) && !(p.resultType & kDtArray))
        return static_cast<uint16_t>(0x8000 | ((p.resultType >> 16) & 0x7FFF));
    return 0;
}

}  // namespace

void Compiler::EndProcedure(bool closingIsFunction) {
    if (!currentProcedure) return;
    Procedure& p = *currentProcedure->procedure;
    if (closingIsFunction != p.isFunction) Report(-2346, currentProcedure->name);
    DefineLabel("_exit", false);
    Emit(OPC_LEAVE);
    EmitWord(LeaveOperand(p));
    for (auto& f : fors) Report(-2412, f.variable ? f.variable->name : std::string("unknown"));
    for (auto& [name, label] : labels_) {
        if (label.position < 0 && !label.fixups.empty()) Report(-2030, name);
    }
    BeginStatementTemps();
    CheckCodeLine();
    // The last statements may have taken the code past what a jump can span.
    if (Here() > kProcedureCodeLimit) Report(image::kErrProcedureTooLarge);
    uint32_t descriptors = localDescriptors_;
    uint32_t frame = localDataSize_ + procedureTempList_ + 8 * descriptors;
    PatchWord(2, static_cast<uint16_t>(descriptors));
    PatchWord(4, static_cast<uint16_t>(frame));
    PatchWord(6, static_cast<uint16_t>(procedureArgumentBytes_));
    PatchWord(8, static_cast<uint16_t>(procedureTempList_));
    p.defined = true;
    image::Procedure& out = module_.procedures[p.index];
    out.code = code_;
    out.firstLine = p.firstLine;
    out.lineWord = static_cast<uint16_t>(Line());   // the last line: breakpoints find procedures by their line range
    out.prototypeCrc = PrototypeCrc(currentProcedure->name, p.resultType, p.paramTypes);
    out.hasLocals = !localTable_.empty();
    out.locals = localTable_;
    out.localNames = localNames_;
    image::Signature& sig = module_.signatures[p.index];
    sig.present = true;
    sig.types.clear();
    sig.types.push_back(p.resultType);
    for (uint32_t t : p.paramTypes) sig.types.push_back(t);
    sig.parameterNames = p.paramNames;
    code_.clear();
    currentProcedure = nullptr;
    inProcedure = false;
    localSymbols_.clear();
    fors.clear();
    blocks.clear();
}

void Compiler::AbandonProcedure() {
    code_.clear();
    currentProcedure = nullptr;
    inProcedure = false;
    localSymbols_.clear();
    fors.clear();
    blocks.clear();
    openSingleIfs.clear();
    labels_.clear();
}

void Compiler::DropProcedureHead(Symbol* procedure) {
    AbandonProcedure();
    if (!procedure || procedure->kind != SymbolKind::Procedure) return;
    const Procedure& p = *procedure->procedure;
    if (p.forward || p.defined || procedures_.empty() || procedures_.back() != procedure->procedure) return;
    procedures_.pop_back();
    module_.procedures.pop_back();
    module_.signatures.pop_back();
    module_.procedureNames.pop_back();
    moduleSymbols_.erase(SymbolKey(procedure->name));
}

void Compiler::CheckForwardDeclarations() {
    for (auto& [key, symbol] : moduleSymbols_) {
        if (symbol->kind != SymbolKind::Procedure) continue;
        const Procedure& p = *symbol->procedure;
        if (!p.defined) Report(-2349, p.isFunction ? "Function" : "Subprogram", symbol->name);
    }
}

// Pushes the argument for one parameter: a variable of the parameter's type by its
// address, anything else as a value converted to the type and passed by a reference
// to a frame temporary.
void Compiler::PassArgument(Argument& arg, uint32_t paramType) {
    Compiler* c = this;
    uint32_t type = paramType & ~kDtOptional;
    Operand& op = arg.operand;
    if ((op.flags & kOperandMemberChain) && !arg.byValue && !arg.omitted && !(type & kDtArray) && !IsObjectGroup(type & kDtKindMask)) {
        PassLateBoundByReference(arg, type);
        return;
    }
    if (arg.omitted && (type & 0xFFFF) == kDtVariant) {
        // An omitted Variant argument is a Variant marked missing, which IsMissing tells.
        int32_t temp = c->TakeVariantTemp();
        c->Emit(OPC_PUSHI2);
        c->EmitWord(kVtMissing);
        c->Emit(OPC_PUSHA_LOC_W);
        c->EmitWord(static_cast<uint16_t>(temp));
        c->Emit(OPC_CLEARV);
        c->Emit(OPC_STORE2);
        uint32_t marker = kMissingValue;
        c->Emit(OPC_PUSHI4);
        c->EmitBytes(&marker, 4);
        c->Emit(OPC_PUSHA_LOC_W);
        c->EmitWord(static_cast<uint16_t>(temp + 8));
        c->Emit(OPC_STORE4);
        c->Emit(OPC_PUSHA_LOC_W);
        c->EmitWord(static_cast<uint16_t>(temp));
        return;
    }
    if (arg.omitted) {
        Operand missing{};
        missing.flags = kOperandConstant;
        missing.constant.type = (type & 0xFFFF) == kDtString ? kVtString : kVtInteger;
        if (missing.constant.type == kVtString) c->MakeStringConstant(&missing, "");
        op = missing;
    }
    if ((type & kDtArray) || (op.symbol && !op.member && (op.symbol->type & kDtArray) && !arg.byValue)) {
        if (PassWholeArray(arg, type)) return;
    }
    if (op.member && !arg.byValue && static_cast<MemberPath*>(op.member)->type == type) {
        EmitMemberAddress(*static_cast<MemberPath*>(op.member));   // a member of the parameter's type
        return;
    }
    auto* subscripts = static_cast<std::vector<Argument>*>(op.arguments);
    bool variable = (op.flags & kOperandReference) && op.symbol && !arg.byValue && !IsMe(op.symbol) &&
                    (op.symbol->kind == SymbolKind::Variable || op.symbol->kind == SymbolKind::Parameter ||
                     op.symbol->kind == SymbolKind::Result);
    if (variable && !op.arguments && op.symbol->type == type) {
        c->EmitPushAddress(*op.symbol);
        return;
    }
    if (variable && subscripts && !subscripts->empty() && (op.symbol->type & kDtArray) &&
        (op.symbol->type & ~(kDtArray | kDtDynamicArray)) == type) {
        // An element of the parameter's type is passed by its address.
        if (!c->EmitElementAddress(op.symbol, *subscripts)) c->Emit(OPC_PUSHZ4);
        return;
    }
    if (!arg.code.empty()) op.codeStart = c->PasteCode(arg.code);
    uint32_t kind = type & 0xFFFF;
    // An object of a class (a form's control among them) reaches a Variant parameter,
    // As Object included, as the object with its class, as Set into a Variant keeps it.
    if (kind == kDtVariant && !(op.flags & kOperandMemberChain) && IsObjectGroup(op.type) && !(op.type & kDtArray)) {
        c->PushAsVariant(&op);
    } else {
        c->Convert(&op, type, false);
        c->Materialize(&op);
    }
    if (IsObjectGroup(type) && !(type & kDtArray)) {
        // Any other object (a call's result, New, Nothing) goes by the address of a hidden
        // slot of the class: an object slot holds the object and its class word, where a
        // plain temporary would take the 32-bit object as a 64-bit number off the stack.
        uint32_t slotType = type & ~((uint32_t(0x8000) << 16) | kDtByValue);
        Symbol* held = HiddenVariable(slotType);
        EmitPushAddress(*held);
        Emit(OPC_STORE_OBJ_W);
        EmitWord(static_cast<uint16_t>(TypeIndexOf(slotType) & 0x7FFF));
        EmitPushAddress(*held);
        return;
    }
    if (kind == kDtString) {
        c->Emit(OPC_GENREF_DESCR_W);
        c->EmitWord(static_cast<uint16_t>(c->TakeStringTemp()));
    } else if (kind == kDtVariant) {
        c->Emit(OPC_GENREF_V_W);
        c->EmitWord(static_cast<uint16_t>(c->TakeVariantTemp()));
    } else if (kind == kDtInteger) {
        c->Emit(OPC_GENREF2_W);
        c->EmitWord(static_cast<uint16_t>(c->TakeDataTemp(2)));
    } else if (kind == kDtLong || kind == kDtSingle) {
        c->Emit(OPC_GENREF4_W);
        c->EmitWord(static_cast<uint16_t>(c->TakeDataTemp(4)));
    } else {
        c->Emit(OPC_GENREF8_W);
        c->EmitWord(static_cast<uint16_t>(c->TakeDataTemp(8)));
    }
}

void Compiler::EmitArgumentLocks(const std::vector<Argument>& list, const std::vector<uint32_t>& paramTypes) {
    std::vector<uint8_t> selectors;
    size_t used = 0;
    for (size_t i = 0; i < list.size() && i < kLockTableEntries; ++i) {
        const Argument& arg = list[i];
        const Operand& op = arg.operand;
        uint32_t type = i < paramTypes.size() ? paramTypes[i] & ~kDtOptional : 0;
        // The arguments PassArgument hands over by their own address.
        bool byReference = (op.flags & kOperandReference) && op.symbol && !op.member && !op.arguments &&
                           !arg.byValue && !arg.omitted && op.symbol->type == type && !IsMe(op.symbol);
        bool shared = byReference && SharedLockFor(*op.symbol, true) != 0;
        selectors.push_back(shared ? LockSelectorOf(*op.symbol) : kLockSelectorNone);
        if (shared) used = i + 1;
    }
    if (used == 0) return;
    selectors.resize(used);
    // A count word L: the instruction is L bytes, padded to even; its selectors L - 4.
    Emit(OPC_MAKE_LOCKLIST);
    EmitWord(static_cast<uint16_t>(4 + used));
    if (used % 2) selectors.push_back(kLockSelectorNone);
    EmitBytes(selectors.data(), selectors.size());
}

bool Compiler::MatchArgumentCount(const Procedure& p, const std::string& name, std::vector<Argument>& list) {
    if (!BindNamedArguments(p, list)) return false;
    size_t fixed = p.paramTypes.size() - (p.paramArray ? 1 : 0);   // a ParamArray takes what is left
    if (list.size() > fixed + (p.extraArguments ? kMaxExtraArguments : 0)) {
        Report(-2330, KindText(p), name);
        return false;
    }
    while (list.size() < fixed) {
        if (!(p.paramTypes[list.size()] & kDtOptional)) {
            Report(-2331, KindText(p), name);
            return false;
        }
        Argument omitted;
        omitted.omitted = true;
        list.push_back(omitted);
    }
    return true;
}

void Compiler::EmitProcedureCall(Operand* result, Symbol* procedure, std::vector<Argument>* args, bool statement) {
    Procedure& p = *procedure->procedure;
    // A host routine made for one way of comparing texts is not called from a module that
    // compares the other way (no Option Compare compares binary).
    bool text = compareMode == 1;
    if (((p.compareFlags & kCompareBinaryOnly) && text) || ((p.compareFlags & kCompareTextOnly) && !text)) {
        ReportFirst(-2532, procedure->name.substr(0, procedure->name.find('#')));   // an overload's own name
        ClearOperand(result);
        return;
    }
    if (!p.library.empty()) {
        EmitDeclaredCall(result, procedure, args, statement);
        return;
    }
    std::vector<Argument> none;
    std::vector<Argument>& list = args ? *args : none;
    uint32_t start = Here();
    memset(result, 0, sizeof *result);
    if (!statement && !p.isFunction) {
        Report(-2004, procedure->name);
        ClearOperand(result);
        return;
    }
    std::vector<Argument> gathered = TakeGatheredArguments(p, list);
    if (!MatchArgumentCount(p, procedure->name, list) || !CheckArgumentTypes(list, p.paramTypes, KindText(p), procedure->name)) {
        ClearOperand(result);
        return;
    }
    if (p.isFunction) EmitResultPlace(p.resultType);
    size_t writeBacks = WriteBackMark();
    Symbol* gatheredArray = p.paramArray ? PassGatheredArguments(gathered) : nullptr;
    for (size_t i = list.size(); i-- > 0;) {
        if (TakesConvertedCopy(list[i], p.paramTypes[i])) PassConvertedCopy(list[i], p.paramTypes[i]);
        else PassArgument(list[i], p.paramTypes[i]);
    }
    EmitArgumentLocks(list, p.paramTypes);
    if (p.external) {
        Emit(OPC_CALLX_W);   // loads the module on its first call and checks the interface
        EmitWord(ExternalProcedureReference(p, procedure->name));
    } else {
        Emit(OPC_CALL_W);
        EmitWord(p.index);
    }
    EmitWriteBacks(writeBacks);
    if (gatheredArray) EmptyGatheredArguments(gatheredArray);
    result->codeStart = start;
    result->type = p.isFunction ? p.resultType : kDtVoid;
    if (p.isFunction) FinishResult(p.resultType, statement);
}

// The place a called function's result goes, pushed before its arguments: a number's
// slot, a String temporary's descriptor, a Variant temporary's address.
void Compiler::EmitResultPlace(uint32_t resultType) {
    uint32_t kind = resultType & 0xFFFF;
    if (kind == kDtInteger) Emit(OPC_PUSHI_0);
    else if (kind == kDtDouble || kind == kDtCurrency || kind == kDtDate) Emit(OPC_PUSHZ8);
    else if (kind == kDtString) {
        Emit(OPC_PUSHA_LOC_DESCR_W);
        EmitWord(static_cast<uint16_t>(TakeStringTemp()));
        Emit(OPC_FREE_DESCR);
    } else if (kind == kDtVariant) {
        Emit(OPC_PUSHA_LOC_W);
        EmitWord(static_cast<uint16_t>(TakeVariantTemp()));
        Emit(OPC_CLEARV);
        AddTempListEntry();
    } else {
        Emit(OPC_PUSHZ4);
        // An object result is the caller's reference until the statement ends: the return
        // enters it in the statement's temporaries, which must have room for it.
        if (IsObjectGroup(resultType) && !(resultType & kDtArray)) AddTempListEntry();
    }
}

// After the call: a result not wanted is popped; a Variant result is read through its address.
void Compiler::FinishResult(uint32_t resultType, bool statement) {
    uint32_t kind = resultType & 0xFFFF;
    if (statement) {
        if (kind == kDtInteger) Emit(OPC_POP);
        else if (kind == kDtDouble || kind == kDtCurrency || kind == kDtDate) Emit(OPC_POP8);
        else Emit(OPC_POP4);
    } else if (kind == kDtVariant) {
        Emit(OPC_DEREF_V);
    }
}

uint16_t Compiler::ExternalModuleIndex(const std::string& name) {
    auto& names = module_.externalModuleNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (_stricmp(names[i].c_str(), name.c_str()) == 0) return static_cast<uint16_t>(i);
    names.push_back(name);
    return static_cast<uint16_t>(names.size() - 1);
}

uint16_t Compiler::ExternalProcedureReference(Procedure& p, const std::string& name) {
    if (p.reference >= 0) return static_cast<uint16_t>(p.reference);
    image::ExternalProcedure e;
    e.prototypeCrc = PrototypeCrc(name, p.resultType, p.paramTypes);
    e.moduleIndex = ExternalModuleIndex(p.module);
    module_.externalProcedures.push_back(e);
    module_.externalProcedureNames.push_back(name);
    p.reference = static_cast<int32_t>(module_.externalProcedures.size() - 1);
    return static_cast<uint16_t>(p.reference);
}

void Compiler::ResolveUnknownProcedure(const std::string& name) {
    int16_t answer = CallUnknownProcedure(name.c_str());
    if (answer == 10 || answer == 20) {
        if (answer == 20) Report(-9001, name);
        uint16_t index = ExternalModuleIndex(name);
        Emit(OPC_NULL_STRING);   // the module's command text: none
        Emit(OPC_RUN_IMPLICIT);
        EmitWord(index);
        Emit(OPC_RESTORE_CMD);
        return;
    }
    Report(-2002, name);
}

}  // namespace compiler
