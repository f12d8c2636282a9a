// The object instructions of the machine: creating objects through their class's
// creation member (NEW and the auto-instancing variables), conversions between classes
// and from Variants, TypeOf, and the checks of object slots. Objects are 32-bit values
// (engine addresses, or handles of host pointers); class operands are module-local class
// indexes, translated through the module's class map.
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Machine.h"
#include "NameLookup.h"
#include "Variant.h"

namespace {

constexpr int16_t kErrNoNewOperator = -2464;
constexpr int16_t kErrNoTypeOf = -2462;
constexpr int16_t kErrTypeOfNonObject = -2461;
constexpr int16_t kErrCreationFailed = 429;
constexpr int16_t kErrCannotConvert = 441;
constexpr int16_t kErrObjectRequired = 424;
constexpr int16_t kErrTypeMismatch = 13;
constexpr int16_t kErrIllegalCall = 5;

using CreateMember = void* (*)(ZEL_CONTEXT);
using ConvertMember = void* (*)(void* object, uint32_t fromType, uint32_t toType, uint32_t fromAppl, uint32_t toAppl,
                                ZEL_CONTEXT);
using TypeOfMember = int16_t (*)(void* object, uint32_t* type, char* name, ZEL_CONTEXT);

// The thread's current class while a class member runs (ZelContext asks for it).
class CurrentClass {
public:
    CurrentClass(zelThread* t, uint16_t cls) : t_(t), saved_(t->classIndex) { t->classIndex = cls; }
    ~CurrentClass() { t_->classIndex = saved_; }
private:
    zelThread* t_;
    uint16_t saved_;
};

uint32_t ClassType(uint16_t index) { return MakeType(index, kDtClass); }

}  // namespace

uint16_t ClassOfOperand(zelThread* t, uint16_t operand) {
    return modules::InstanceClassIndex(t->moduleRecord, operand);
}

int16_t PendingContextError(zelThread* t) {
    if (t->context.code == 0) return 0;
    // The host asked that a running error handler deal with the error first: it stays
    // stored until the handler is done.
    if ((t->context.errorFlags & 1) && t->depth && Get<uint16_t>(t->fp + frame::kHandlerActive)) return 0;
    return TakeContextError(t);
}

int16_t TakeContextError(zelThread* t) {
    int16_t pending = static_cast<int16_t>(t->context.ReadCode(true));
    if (pending == 0) return 0;
    if (t->context.text[0]) CopyErrorText(t, t->context.text);
    t->context.text[0] = 0;
    return pending;
}

int16_t CreateObject(zelThread* t, uint16_t cls, uint32_t* object) {
    *object = 0;
    zelClassTypeSymbol* symbol = ClassOfIndex(t->Inst(), cls);
    void* entry = symbol ? GetMemberCallback(symbol, kReservedNew, nullptr) : nullptr;
    if (!entry) return kErrNoNewOperator;
    void* created;
    {
        CurrentClass current(t, cls);
        created = reinterpret_cast<CreateMember>(entry)(&t->context);
    }
    if (int16_t pending = PendingContextError(t)) return pending;
    *object = engine::AddressOf(created);
    RecordObjectOfClass(t->Inst(), *object, cls);
    return 0;
}

int16_t NewObject(zelThread* t, uint16_t operand, uint32_t* object) {
    uint16_t cls = ClassOfOperand(t, operand);
    if (int16_t status = CreateObject(t, cls, object)) return status;
    // The creation's reference goes at the next statement unless the object was stored.
    return *object ? AddTemporary(t, *object, cls, 0) : 0;
}

int16_t ObjectInSlot(zelThread* t, uint8_t* slot, bool mustExist, uint32_t* object) {
    *object = Get<uint32_t>(slot);
    if (*object) return 0;
    uint16_t word = Get<uint16_t>(slot + 4);
    if (word & 0x8000) {
        // A variable declared As New creates its object on first use and keeps it.
        uint16_t cls = word & 0x7FFF;
        if (int16_t status = CreateObject(t, cls, object)) return status;
        if (!*object) return kErrCreationFailed;
        Put<uint32_t>(slot, *object);
        return 0;
    }
    return mustExist ? kErrObjectNothing : 0;
}

namespace {

// The source class's `_cvtype` makes the object's pointer for the target class; the new
// pointer is released at the next statement unless it is stored.
int16_t ConvertByClass(zelThread* t, uint16_t from, uint16_t to, uint32_t* object) {
    zelInstance* instance = t->Inst();
    zelClassTypeSymbol* source = ClassOfIndex(instance, from);
    void* target = engine::ObjectAt(*object, from);
    if (*object && !target) return kErrBadAddress;
    void* entry = source ? GetMemberCallback(source, kReservedCvtype, target) : nullptr;
    if (!entry) return kErrCannotConvert;
    uint32_t fromAppl = 0, toAppl = 0;
    ZelGetClassAppl(reinterpret_cast<ZEL_INSTANCE>(instance), ClassType(from), &fromAppl);
    ZelGetClassAppl(reinterpret_cast<ZEL_INSTANCE>(instance), ClassType(to), &toAppl);
    void* converted;
    {
        CurrentClass current(t, from);
        converted = reinterpret_cast<ConvertMember>(entry)(target, ClassType(from), ClassType(to),
                                                           fromAppl, toAppl, &t->context);
    }
    if (int16_t pending = PendingContextError(t)) return pending;
    if (!converted) return kErrCannotConvert;
    *object = engine::AddressOf(converted);
    RecordObjectOfClass(instance, *object, to);
    return AddTemporary(t, *object, to, 0);
}

}  // namespace

int16_t ConvertObject(zelThread* t, uint16_t fromOperand, uint16_t toOperand, uint32_t* object) {
    return ConvertByClass(t, ClassOfOperand(t, fromOperand), ClassOfOperand(t, toOperand), object);
}

int16_t VariantToObject(zelThread* t, const ZEL_VARIANT& v, uint16_t toOperand, uint32_t* object) {
    ZEL_VARIANT value = v;
    if (value.type == (kVtByRef | kVtVariant)) {
        uint8_t* target = CheckedPointer(t, value.value.ref, 16);
        if (!target) return kErrBadAddress;
        value = Get<ZEL_VARIANT>(target);
    }
    if (value.type != kVtObject) return kErrObjectRequired;
    uint16_t to = ClassOfOperand(t, toOperand);
    *object = value.value.ref;
    if (to == 0 || value.classIndex == to || *object == 0) return 0;
    zelInstance* instance = t->Inst();
    uint32_t depth = 0;
    if (IsDerivedClass(instance, ClassType(value.classIndex), ClassType(to), &depth)) return 0;
    // A class that converts its objects (an OLE object asked for an imported interface).
    zelClassTypeSymbol* source = ClassOfIndex(instance, value.classIndex);
    if (!ObjectReferenceSound(*object, value.classIndex)) return kErrBadAddress;
    if (source && GetMemberCallback(source, kReservedCvtype, engine::ObjectAt(*object, value.classIndex)))
        return ConvertByClass(t, value.classIndex, to, object);
    return kErrTypeMismatch;
}

int16_t TypeOfObject(zelThread* t, uint32_t object, uint16_t objectClass, uint16_t testedOperand, int16_t* result) {
    *result = 0;
    if (!object) return kErrObjectNothing;
    void* target = engine::ObjectAt(object, objectClass);
    if (!target) return kErrBadAddress;
    uint16_t tested = ClassOfOperand(t, testedOperand);
    zelInstance* instance = t->Inst();
    zelClassTypeSymbol* cls = ClassOfIndex(instance, objectClass);
    if (!cls) return kErrTypeMismatch;
    uint16_t actual = objectClass;
    if (!(cls->classFlags & ZEL_CLASS_NOSUBCLASSES)) {
        // A class that may have subclasses is asked what the object really is.
        void* entry = GetMemberCallback(cls, kReservedTypeOf, target);
        if (!entry) return kErrNoTypeOf;
        uint32_t type = 0;
        char name[64] = "";
        {
            CurrentClass current(t, objectClass);
            reinterpret_cast<TypeOfMember>(entry)(target, &type, name, &t->context);
        }
        if (int16_t pending = PendingContextError(t)) return pending;
        name[sizeof name - 1] = 0;
        if (TypeIndexOf(type) == 0 && name[0]) {
            zelSymbol* symbol = LookupType(name, instance, 0);
            type = symbol ? GetSymbolType(symbol) : 0;
        }
        actual = TypeIndexOf(type);
    }
    *result = actual == tested ? 1 : 0;
    return 0;
}

int16_t TypeOfVariant(zelThread* t, const ZEL_VARIANT& v, uint16_t testedOperand, int16_t* result) {
    ZEL_VARIANT value = v;
    if (value.type == (kVtByRef | kVtVariant)) {
        uint8_t* target = CheckedPointer(t, value.value.ref, 16);
        if (!target) return kErrBadAddress;
        value = Get<ZEL_VARIANT>(target);
    }
    if (value.type != kVtObject) { *result = 0; return kErrTypeOfNonObject; }
    return TypeOfObject(t, value.value.ref, value.classIndex, testedOperand, result);
}

int16_t CheckObjectSlotClass(zelThread* t, const uint8_t* slot, uint16_t operand) {
    uint16_t word = Get<uint16_t>(slot + 4) & 0x7FFF;
    return word == ClassOfOperand(t, operand) ? 0 : kErrIllegalCall;
}

int16_t ReleaseAfterStatement(zelThread* t, const uint8_t* slot, uint16_t operand) {
    uint32_t object = Get<uint32_t>(slot);
    return object ? AddTemporary(t, object, ClassOfOperand(t, operand), 0) : 0;
}
