// Members of registered classes bound when the module is compiled. A chain that starts at
// a typed object and names, step by step, members its classes declare is compiled to one
// call per step: the record chosen by the overload scores gets an entry in the module's
// binding section, so the loader ties it to the instance's record of the same signature,
// and OP_CALL (CALL_FS for a statement) calls it with the object, its arguments as
// Variants already converted to the parameters' types, and for a property assignment the
// value. Only a member a class does not declare, of a class that answers members itself,
// goes through the DYNBIND instructions when the program runs.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "MemberBinding.h"
#include "MemberPath.h"
#include "NameLookup.h"
#include "OverloadScores.h"
#include "TypeSymbols.h"

namespace compiler {

namespace {

constexpr uint32_t kInvokeGetOrCall = ZELINVOKE_FUNC | 2;   // a method or a property get
constexpr uint8_t kSiteTakesValue = 1;          // the value of a property assignment lies below the object
constexpr int32_t kErrTypeMismatchParameter = -2335;
constexpr int32_t kErrTooManyReferences = -2152;
constexpr int32_t kErrSetNotSupported = -2543;
constexpr int32_t kErrNotAMember = -2478;
constexpr uint16_t kClassNoImplicitDefault = 0x100;
constexpr int kMaxDefaultHops = 10;

bool IsObject(uint32_t type) { return IsObjectGroup(type) && !(type & kDtArray); }
bool IsFunction(const ZelProcRecord* r) { return (r->resultType & kDtKindMask) != kDtVoid; }
const char* MemberKindText(const ZelProcRecord* r) { return IsFunction(r) ? "member function" : "member subprogram"; }

// The parameters a caller writes, in order, and their names where the record has them.
std::vector<uint32_t> VisibleParameters(const ZelProcRecord* r) {
    std::vector<uint32_t> types;
    for (uint16_t i = (r->flags & kProcHiddenObject) ? 1 : 0; i < r->paramCount; ++i)
        if (!IsUncountedParam(r->types[i])) types.push_back(r->types[i]);
    return types;
}
std::vector<std::string> ParameterNames(const ZelProcRecord* r) {
    std::vector<std::string> names;
    for (const char* p = r->paramNames; p && *p; p += strlen(p) + 1) names.emplace_back(p);
    return names;
}

uint32_t RightHandSideType(const ZelProcRecord* r) {
    for (uint16_t i = 0; i < r->paramCount; ++i)
        if (r->types[i] & kDtRhs) return r->types[i] & ~(kDtRhs | kDtOptional);
    return kDtVariant;
}

bool HasNames(const std::vector<Argument>* list) {
    if (list)
        for (const Argument& a : *list)
            if (!a.name.empty()) return true;
    return false;
}

// Records the member call can reach by themselves: an entry in the object's method
// table, an address, or a dispatch interface's member id.
bool CallableDirectly(const ZelProcRecord* r) {
    switch (r->binding) {
    case kBindVirtual: case kBindDispatch: case kBindDirect: case kBindDirect3: case kBindFunctionPointer: return true;
    default: return false;
    }
}

// A type whose high word names something the binding section cannot carry: a record
// or abstract data type of the instance (only class indices are mapped at load).
bool CarriesForeignIndex(uint32_t type) {
    return (type & 0x2000) && TypeIndexOf(type) != 0 && !IsObjectGroup(type);
}

// The member of that name (the default member for an empty name) that the class or one
// of its bases declares, and the class that declares it.
zelMethodSymbol* DeclaringClass(zelClassTypeSymbol* cls, const std::string& name, zelClassTypeSymbol** owner) {
    for (zelClassTypeSymbol* c = cls; c; c = c->base) {
        zelMethodSymbol* m = c->FindMember(name.empty() ? nullptr : name.c_str(), false);
        if (m && m->records) {
            *owner = c;
            return m;
        }
    }
    return nullptr;
}

}  // namespace

uint32_t Compiler::LocalClassType(uint32_t instanceType) {
    zelClassTypeSymbol* cls = ClassOfIndex(instance_, TypeIndexOf(instanceType));
    return cls ? ClassTypeByName(cls->name, false) : 0;
}

// Chooses the record of the step's member: by the argument names when the call names
// them, else by the overload scores; false when no record takes the arguments.
bool Compiler::BindStep(zelClassTypeSymbol* cls, const MemberChain::Step& step, uint32_t invokeMask, uint32_t wanted,
                        uint32_t rhsType, BoundStep* bound) {
    zelClassTypeSymbol* owner = nullptr;
    zelMethodSymbol* member = DeclaringClass(cls, step.name, &owner);
    if (!member) return false;
    bound->owner = owner;
    bound->member = member->name ? member->name : "";
    bound->arguments = step.arguments;
    bound->record = nullptr;
    size_t given = step.arguments ? step.arguments->size() : 0;
    if (HasNames(step.arguments)) {
        for (const ZelProcRecord* r = member->records; r && !bound->record; r = r->next) {
            if (!(r->invokeKind & invokeMask)) continue;
            std::vector<std::string> names = ParameterNames(r);
            bool all = true;
            for (const Argument& a : *step.arguments) {
                bool found = a.name.empty();
                for (const std::string& n : names) found = found || _stricmp(n.c_str(), a.name.c_str()) == 0;
                all = all && found;
            }
            if (all) bound->record = r;
        }
        return bound->record != nullptr;
    }
    overload::Request request;
    request.wantedType = wanted;
    request.invokeMask = invokeMask;
    request.rhsType = rhsType;
    request.compareMode = compareMode == 1 ? 1 : 2;   // no Option Compare is Binary
    for (size_t i = 0; i < given; ++i) {
        const Argument& a = (*step.arguments)[i];
        uint32_t type = a.omitted ? kDtMissing : a.operand.type & ~kDtByValue;
        if (!a.omitted && (a.operand.flags & kOperandConstant))
            type = a.operand.constant.type == kVtString ? kDtString : VariantTypeEntry(a.operand.constant.type).dataType;
        if (!a.omitted && (a.operand.flags & kOperandMemberChain)) type = BoundChainType(a.operand, OPC_DYNBIND_GET);
        if (IsObject(type)) {
            // Scored with the instance's class index, as the records hold it.
            zelClassTypeSymbol* c = ClassOfLocal(type);
            type = MakeType(c ? TypeIndexOf(c->type) : 0, kDtClass);
        }
        request.argumentTypes.push_back(type);
    }
    overload::Choice choice = overload::SelectOverload(instance_, member->records, request);
    if (!choice.record || !choice.exactArity) return false;
    bound->record = choice.record;
    return true;
}

Compiler::Binding Compiler::PlanBoundChain(MemberChain& chain, uint32_t baseType, uint16_t opcode,
                                           const Operand* value, std::vector<BoundStep>* plan) {
    plan->clear();
    uint32_t type = baseType;
    bool put = opcode == OPC_DYNBIND_LET || opcode == OPC_DYNBIND_SET;
    if (opcode != OPC_DYNBIND_GET && opcode != OPC_DYNBIND_GETREF && opcode != OPC_DYNBIND_CALL && !put)
        return Binding::Late;
    std::vector<MemberChain::Step> steps = chain.steps;
    int defaultHops = 0;   // default members appended for a value, at most as many as the run time follows
    for (size_t i = 0; i < steps.size(); ++i) {
        zelClassTypeSymbol* cls = IsObject(type) ? ClassOfLocal(type) : nullptr;
        if (!cls) return Binding::Late;
        zelClassTypeSymbol* owner = nullptr;
        zelMethodSymbol* member = DeclaringClass(cls, steps[i].name, &owner);
        if (!member) return Binding::Late;
        bool last = i + 1 == steps.size();
        uint32_t mask = kInvokeGetOrCall;
        if (last && opcode == OPC_DYNBIND_LET) mask = ZELINVOKE_PROPERTYPUT;
        if (last && opcode == OPC_DYNBIND_SET) mask = ZELINVOKE_PROPERTYPUTREF;
        uint32_t wanted = last && opcode == OPC_DYNBIND_CALL ? uint32_t(kDtVoid) : 0u;
        uint32_t rhsType = last && put && value ? value->type : 0;
        BoundStep bound;
        bound.objectType = type;
        if (!BindStep(cls, steps[i], mask, wanted, rhsType, &bound)) {
            // a.Items(2), where Items takes nothing and gives an object: the arguments
            // belong to that object's default member.
            MemberChain::Step bare = steps[i];
            bare.arguments = nullptr;
            BoundStep first;
            first.objectType = type;
            bool split = steps[i].arguments && !steps[i].arguments->empty() &&
                         BindStep(cls, bare, kInvokeGetOrCall, 0, 0, &first) && IsObject(first.record->resultType);
            if (split) {
                MemberChain::Step rest;
                rest.arguments = steps[i].arguments;
                rest.hasParens = true;
                steps[i] = bare;
                steps.insert(steps.begin() + static_cast<ptrdiff_t>(i) + 1, rest);
                --i;
                continue;
            }
            bool anyOfKind = false;
            for (const ZelProcRecord* r = member->records; r; r = r->next) anyOfKind = anyOfKind || (r->invokeKind & mask);
            if (!anyOfKind && opcode == OPC_DYNBIND_SET) ReportFirst(kErrSetNotSupported);
            else if (!anyOfKind) ReportFirst(kErrNotAMember, steps[i].name, cls->name);
            else if (HasNames(steps[i].arguments)) CheckArgumentNames(cls, steps[i].name, *steps[i].arguments);
            else CheckRecordArguments(member->records, mask, steps[i].name, steps[i].arguments);
            if (!StatementFailed()) ReportFirst(-2330, MemberKindText(member->records), steps[i].name);
            return Binding::Failed;
        }
        const ZelProcRecord* r = bound.record;
        if (!CallableDirectly(r) || CarriesForeignIndex(r->resultType)) return Binding::Late;
        for (uint16_t k = 0; k < r->paramCount; ++k)
            if (CarriesForeignIndex(r->types[k])) return Binding::Late;
        plan->push_back(bound);
        type = IsObject(r->resultType) ? LocalClassType(r->resultType) : r->resultType;
        if (IsObject(r->resultType) && !type) return Binding::Late;   // an object of no known class
        if (last && opcode == OPC_DYNBIND_GET && IsObject(r->resultType) && defaultHops < kMaxDefaultHops) {
            // A value is wanted: the object's default member gives it, when its class has
            // one (and was not registered without an implicit one).
            zelClassTypeSymbol* resultClass = ClassOfLocal(type);
            zelClassTypeSymbol* unused = nullptr;
            if (resultClass && (resultClass->classFlags & kClassNoImplicitDefault)) {
                // the object itself is the value
            } else if (resultClass && DeclaringClass(resultClass, std::string(), &unused)) {
                ++defaultHops;
                MemberChain::Step defaultStep;
                steps.push_back(defaultStep);
            } else if (resultClass && ClassAnswers(resultClass, std::string())) {
                return Binding::Late;   // the class answers its default member when the program runs
            }
        }
    }
    return Binding::Bound;
}

// The type a member chain has when it is bound for the access (GET: its value, GETREF:
// the object itself): the last member's declared result type, a class by this module's
// index; Variant when it is bound late.
uint32_t Compiler::BoundChainType(const Operand& op, uint16_t opcode) {
    auto* chain = static_cast<MemberChain*>(op.arguments);
    const Operand& base = chain->base;
    if (!base.symbol && !CallResultObjectType(base)) return kDtVariant;
    uint32_t classType = ChainObjectType(base);
    if (classType == kDtVariant) return kDtVariant;
    std::vector<BoundStep> plan;
    if (PlanBoundChain(*chain, classType & 0x7FFFFFFF, opcode, nullptr, &plan) != Binding::Bound) return kDtVariant;
    uint32_t result = plan.back().record->resultType & ~kDtByValue;
    return IsObject(result) ? LocalClassType(result) : result;
}

uint16_t Compiler::MemberReference(const BoundStep& step) {
    const ZelProcRecord* r = step.record;
    auto found = memberReferences_.find(r);
    if (found != memberReferences_.end()) return found->second;
    // The signature names classes by this module's indices, which the loader maps back.
    std::vector<uint8_t> signature = modules::ProcedureSignature(*r);
    // Each reference writes a prototype (name, class index, size, signature) into a table
    // that 16-bit offsets address: it counts against the same limit.
    size_t prototypeBytes = step.member.size() + 1 + 4 + signature.size();
    if (module_.references.size() >= image::kMaxReferences || prototypeBytes_ + prototypeBytes > 0xFFFF) {
        Report(kErrTooManyReferences);
        return 0;
    }
    prototypeBytes_ += prototypeBytes;
    auto localize = [&](size_t at) {
        uint32_t type = signature[at] | signature[at + 1] << 8 | signature[at + 2] << 16 | uint32_t(signature[at + 3]) << 24;
        if (!IsObjectGroup(type) || TypeIndexOf(type) == 0) return;
        uint16_t local = TypeIndexOf(LocalClassType(type));
        signature[at + 2] = static_cast<uint8_t>(local);
        signature[at + 3] = static_cast<uint8_t>(local >> 8);
    };
    localize(10);
    for (uint16_t i = 0; i < r->paramCount; ++i) localize(40 + 4u * i);
    image::Prototype prototype;
    prototype.name = step.member;
    prototype.classIndex = TypeIndexOf(ClassTypeByName(step.owner->name, false));
    prototype.record = std::move(signature);
    module_.prototypes.push_back(std::move(prototype));
    image::ProcedureReference reference;
    bool objectResult = IsObject(r->resultType);
    reference.resultType = static_cast<uint16_t>(objectResult ? TypeIndexOf(LocalClassType(r->resultType)) : r->resultType);
    reference.locator = static_cast<uint16_t>(module_.prototypes.size() - 1);
    reference.word8 = r->convention;
    reference.word12 = r->invokeKind;
    reference.flags = image::kReferenceKindMember | (objectResult ? image::kReferenceObjectResult : 0);
    reference.word20 = r->classType;
    module_.references.push_back(reference);
    uint16_t index = static_cast<uint16_t>(module_.references.size() - 1);
    memberReferences_[r] = index;
    return index;
}

// One argument as the Variant the member's call takes: a variable, element or field of the
// parameter's own type by reference (the member's changes reach it); a typed variable for a Variant
// parameter and a Variant for a typed one through a converted copy that is assigned back;
// anything else converted now to the parameter's type and passed as a value. The argument
// types were checked before (a variable of another numeric type for a by-reference
// parameter, a text for a number and a number for a text are refused). An object must be
// of the parameter's class or derive from it, and nothing else passes for an object (-2335).
bool Compiler::PushBoundArgument(Argument& arg, uint32_t paramType, size_t position, const BoundStep& step) {
    uint32_t type = paramType & ~kDtOptional;
    bool byValue = (type & kDtByValue) || arg.byValue;
    type &= ~kDtByValue;
    uint32_t kind = type & kDtKindMask;
    Operand& op = arg.operand;
    auto refuse = [&](int32_t code) {
        ReportArgumentError(code, std::to_string(position), MemberKindText(step.record), step.member);
        return false;
    };
    if (arg.omitted) {
        // A Variant marked missing, by reference: the call passes the parameter as omitted.
        Argument missing;
        missing.omitted = true;
        PassArgument(missing, kDtVariant);
        int32_t typeSlot = kVtByRef | kVtVariant;
        Emit(OPC_PUSHI4);
        EmitBytes(&typeSlot, 4);
        return true;
    }
    uint32_t source = op.type;
    if (op.flags & kOperandConstant)
        source = op.constant.type == kVtString ? kDtString
               : op.constant.type == kVtObject ? kDtObject : VariantTypeEntry(op.constant.type).dataType;
    if (op.flags & kOperandMemberChain) source = kDtVariant;
    Symbol* s = ArgumentVariable(arg);
    if (!(paramType & kDtByValue) && TakesConvertedCopy(arg, type)) {
        Symbol* local = PassConvertedCopy(arg, type);
        if (!local) return false;
        int32_t typeSlot = static_cast<int32_t>(DataTypeToVariantTypeEx(local->type) | kVtByRef);
        Emit(OPC_PUSHI4);
        EmitBytes(&typeSlot, 4);
        return true;
    }
    if ((type & kDtArray) || kind == kDtVariant) {
        if ((type & kDtArray) && !(source & kDtArray)) return refuse(kErrTypeMismatchParameter);
        if (byValue && !(type & kDtArray)) {
            if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
            PushAsVariant(&op);
        } else {
            PushMemberArgument(arg);
        }
        return true;
    }
    if (IsObjectGroup(type)) {
        if (!PushableAsObject(op)) return refuse(kErrTypeMismatchParameter);
        zelClassTypeSymbol* from = IsObject(source) ? ClassOfLocal(source) : nullptr;
        zelClassTypeSymbol* to = ClassOfIndex(instance_, TypeIndexOf(type));
        if (from && to && from != to && !IsDerivedClass(instance_, from->type, to->type, nullptr))
            return refuse(kErrTypeMismatchParameter);
        if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
        PushAsVariant(&op);
        return true;
    }
    // A variable, element or field of the parameter's own type goes by its address.
    bool place = !s && ArgumentStorageType(arg) == type && (IsNumericType(type) || kind == kDtString);
    if (!byValue && ((s && s->type == type) || place)) {
        if (s) EmitPushAddress(*s);
        else if (!EmitPlaceAddress(op, false).base) return false;
        int32_t typeSlot = static_cast<int32_t>(DataTypeToVariantTypeEx(type) | kVtByRef);
        Emit(OPC_PUSHI4);
        EmitBytes(&typeSlot, 4);
        return true;
    }
    if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
    Convert(&op, kind == kDtFixedString ? kDtString : type, false);
    if (StatementFailed()) return false;
    Materialize(&op);
    PushAsVariant(&op);
    return true;
}

void Compiler::EmitBoundChain(MemberChain& chain, std::vector<BoundStep>& plan, uint16_t opcode, Operand* value) {
    bool put = opcode == OPC_DYNBIND_LET || opcode == OPC_DYNBIND_SET;
    if (put) {
        // The assigned value first, as the accessor's right-hand side takes it.
        uint32_t rhs = RightHandSideType(plan.back().record);
        uint32_t kind = rhs & kDtKindMask & ~kDtByValue;
        if (kind != kDtVariant && !IsObjectGroup(rhs) && !(rhs & kDtArray)) {
            Convert(value, kind == kDtFixedString ? kDtString : rhs & ~kDtByValue, false);
            if (StatementFailed()) return;
            Materialize(value);
        }
        PushAsVariant(value);
    }
    Operand base = chain.base;
    PushObject(&base, plan.front().objectType);
    for (size_t i = 0; i < plan.size(); ++i) {
        BoundStep& step = plan[i];
        bool last = i + 1 == plan.size();
        if (i > 0) EmitVariantToObject(step.objectType);   // the object the step before gave
        std::vector<Argument> none;
        std::vector<Argument>& list = step.arguments ? *step.arguments : none;
        std::vector<uint32_t> params = VisibleParameters(step.record);
        if (HasNames(&list)) {
            Procedure shape;
            shape.isFunction = IsFunction(step.record);
            shape.paramTypes = params;
            shape.paramNames = ParameterNames(step.record);
            if (!BindNamedArguments(shape, list)) return;
        }
        if (list.size() > params.size() || list.size() > 255) {
            ReportArgumentError(-2330, std::string(), MemberKindText(step.record), step.member);
            return;
        }
        if (!CheckArgumentTypes(list, params, MemberKindText(step.record), step.member)) return;
        size_t writeBacks = WriteBackMark();
        for (size_t k = 0; k < list.size(); ++k)
            if (!PushBoundArgument(list[k], params[k], k + 1, step)) return;
        uint16_t reference = MemberReference(step);
        uint16_t cls = TypeIndexOf(step.objectType);
        bool wantsResult = !last || opcode == OPC_DYNBIND_GET || opcode == OPC_DYNBIND_GETREF;
        std::vector<uint8_t> site = {static_cast<uint8_t>(reference), static_cast<uint8_t>(reference >> 8),
                                     static_cast<uint8_t>(list.size()), static_cast<uint8_t>(last && put ? kSiteTakesValue : 0),
                                     static_cast<uint8_t>(cls), static_cast<uint8_t>(cls >> 8)};
        Emit(wantsResult ? OPC_OP_CALL : OPC_CALL_FS);
        EmitWord(static_cast<uint16_t>(AddConstantBlock(site)));
        if (wantsResult) AddTempListEntry();
        EmitWriteBacks(writeBacks);
    }
}

}  // namespace compiler
