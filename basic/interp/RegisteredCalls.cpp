// Calls of the procedure records that a host registered for a class: the arguments,
// given as Variants, are laid out as the record's parameter types ask (by value, or by
// reference to the caller's variable or to a converted copy), the entry is called
// through the native-call routine and its result comes back as a Variant.
#include "RegisteredCalls.h"
#include <cstring>
#include <vector>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "DispatchMembers.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "Machine.h"
#include "NameLookup.h"
#include "NativeCall.h"
#include "OleClassEntries.h"
#include "OleErrors.h"
#include "OleStringArguments.h"
#include "Variant.h"

namespace {

constexpr int16_t kErrTypeMismatch = 13;
constexpr int16_t kErrArgumentNotOptional = 449;
constexpr int16_t kErrTooManyArguments = -2507;
// The bound on every array of ArgumentStore and on the native slot list. The argument loops test
// their counts against it before a parameter is laid out, and one parameter takes at most one
// entry of any array, so the arrays are indexed without further checks.
constexpr uint32_t kMaxSlots = 40;

// Storage for the converted copies an argument list needs while the call runs.
struct ArgumentStore {
    // A slot handed to the callee may be the address of an entry here, so the entries must not
    // move and the store must outlive the call. That is why these are plain arrays and not growing
    // vectors. All start zeroed, so an entry counted as used but not yet filled can still be
    // cleared.
    ZEL_VARIANT variants[kMaxSlots] = {};
    ZEL_STRING_DESCR strings[kMaxSlots] = {};
    int64_t scalars[kMaxSlots] = {};
    uint64_t pointers[kMaxSlots] = {};
    ZEL_VARIANT references[kMaxSlots] = {};   // by-reference variants naming converted copies
    uint32_t usedVariants = 0, usedStrings = 0, usedScalars = 0, usedReferences = 0;
    zelThread* t;
    ole::OleStringArguments* ole = nullptr;   // set under an OLE-string convention
    explicit ArgumentStore(zelThread* thread) : t(thread) {}
    ~ArgumentStore() {
        // References are released before the copies they name. An engine address may be a handle
        // rather than plain memory, and only a handle has to be given back.
        for (uint32_t i = 0; i < usedReferences; ++i)
            if (engine::IsHandle(references[i].value.ref)) engine::ReleaseHandle(references[i].value.ref);
        for (uint32_t i = 0; i < usedVariants; ++i) ClearVariant(t, &variants[i]);
        for (uint32_t i = 0; i < usedStrings; ++i) ZelFreeDescr(&strings[i]);
    }
};

// The variant a by-reference Variant points at, or the value itself.
ZEL_VARIANT Dereferenced(zelThread* t, const ZEL_VARIANT& v) {
    // One level is followed. If the address cannot be read, the by-reference Variant itself comes
    // back, and MakeSlot then refuses it because its type is neither Object nor Empty.
    if (v.type == (kVtByRef | kVtVariant))
        if (uint8_t* p = CheckedPointer(t, v.value.ref, 16)) return Get<ZEL_VARIANT>(p);
    return v;
}

// The variant type a by-reference variant's variable has, or 0.
uint16_t ReferencedType(const ZEL_VARIANT& v) { return (v.type & kVtByRef) ? (v.type & ~kVtByRef) : 0; }

// Gives `source`, or the variable it refers to, as a value of type `vt` in *out, which the caller
// then has to clear. The source and the caller's variable keep their own contents.
int16_t ValueOfType(zelThread* t, const ZEL_VARIANT& source, uint16_t vt, ZEL_VARIANT* out) {
    ZEL_VARIANT value = source;
    if (ReferencedType(source)) {
        // A Basic variable passed by reference: read its value.
        uint16_t base = ReferencedType(source);
        // A Variant variable takes 16 bytes. The other types are checked for 8, which covers a
        // String's descriptor and the widest number read below.
        uint8_t* p = CheckedPointer(t, source.value.ref, base == kVtVariant ? 16 : 8);
        if (!p) return kErrBadAddress;
        value = ZEL_VARIANT{};
        value.type = base;
        if (base == kVtVariant) {
            value = Get<ZEL_VARIANT>(p);
            // The variable's memory may hold anything, so its Variant is checked before the
            // conversion follows a string or object address in it.
            if (!VariantSound(t, value)) return kErrBadAddress;
        } else if (base == kVtString) {
            auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(p);
            // A Basic String is a descriptor, while the conversion expects a BSTR, so the text is
            // copied into a temporary one. An empty String stays a null BSTR, which is why a null
            // pointer means out of memory only when the length is not zero.
            ZEL_BSTR text = d->length ? ZelAllocStringLen(ZelDescrText(*d), d->length) : nullptr;
            if (d->length && !text) return kErrOutOfMemory;
            value.value.bstr = engine::AddressOf(text);
            int16_t status = ChangeVariantType(t, out, &value, 0, vt);
            ClearVariant(t, &value);
            return status;
        } else if (base == kVtInteger) value.value.i2 = Get<int16_t>(p);
        else if (base == kVtLong || base == kVtSingle) value.value.i4 = Get<int32_t>(p);
        else value.value.cy = Get<int64_t>(p);
    }
    // Numbers of the right type are copied as they are. Strings and objects go through the
    // conversion even when the type already matches: the store clears its copies after the call,
    // and a bitwise copy would make it clear what the caller still holds.
    if (value.type == vt && vt != kVtString && vt != kVtObject) { *out = value; return 0; }
    int16_t status = ChangeVariantType(t, out, &value, 0, vt);
    // These two conversion codes are reported as Type mismatch (13); other errors pass through
    // unchanged.
    return status == -2430 || status == -2431 ? kErrTypeMismatch : status;
}

// One 64-bit argument slot for a parameter of `type`.
int16_t MakeSlot(zelThread* t, ArgumentStore* store, uint32_t type, const ZEL_VARIANT* arg, uint64_t* slot) {
    // Fills *slot with the value itself or with the address of something that stays put during the
    // call: the caller's variable, or an entry of `store`. A null `arg` stands for an omitted
    // argument. Variants, Strings, objects and numbers are handled in that order, and each branch
    // returns by itself.
    uint32_t kind = type & kDtKindMask;
    bool byValue = (type & kDtByValue) != 0;
    ZEL_VARIANT missing{};
    missing.type = kVtMissing;
    if (kind == kDtVariant) {
        // A reference to a Variant variable is handed on as that variable, so what the callee
        // stores there reaches the caller.
        if (arg && arg->type == (kVtByRef | kVtVariant)) {
            auto* variable = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, arg->value.ref, 16));
            if (!variable || !VariantSound(t, *variable)) return kErrBadAddress;
            if (store->ole) return store->ole->VariantByReference(variable, slot) ? 0 : PendingContextError(t);
            *slot = reinterpret_cast<uintptr_t>(variable);
            return 0;
        }
        // The entry is counted before it is filled, so the store clears it even when the copy
        // fails. An omitted Variant argument becomes a Missing Variant, and this happens before
        // the optional test below, so it is no error even for a parameter not marked optional.
        ZEL_VARIANT* copy = &store->variants[store->usedVariants++];
        if (!arg) *copy = missing;
        else if (store->ole && ReferencedType(*arg)) {
            // An OLE VARIANT holds values: a variable of another type gives its value.
            if (int16_t s = ValueOfType(t, *arg, ReferencedType(*arg), copy)) return s;
        } else if (int16_t s = CopyVariant(t, copy, arg)) return s;
        if (store->ole) return store->ole->VariantByValue(*copy, slot) ? 0 : PendingContextError(t);
        *slot = reinterpret_cast<uintptr_t>(copy);
        return 0;
    }
    // From here on an omitted optional argument yields a zero of its kind: an empty String, a null
    // object or the number 0.
    if (!arg && !(type & kDtOptional)) return kErrArgumentNotOptional;
    if (kind == kDtString) {
        ZEL_STRING_DESCR* d = nullptr;
        // Only a by-reference parameter given a String variable gets the caller's own descriptor.
        // In other cases the text goes into a descriptor of the store, and changes the callee
        // makes there are dropped after the call.
        if (arg && !byValue && ReferencedType(*arg) == kVtString) {
            d = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, arg->value.ref, 8));
            if (!d) return kErrBadAddress;
        } else {
            d = &store->strings[store->usedStrings++];
            if (arg) {
                ZEL_VARIANT text{};
                // The converted text is a BSTR held by a temporary Variant. It is copied into the
                // store's descriptor, then the temporary is cleared; the descriptor is freed with
                // the store.
                if (int16_t s = ValueOfType(t, *arg, kVtString, &text)) return s;
                auto* counted = static_cast<ZEL_BSTR>(engine::PointerAt(text.value.bstr));
                uint32_t length = counted ? ZelStringLen(counted) : 0;
                AssignStringDescr(t, t, d, reinterpret_cast<const char*>(counted), static_cast<uint16_t>(length));
                ClearVariant(t, &text);
            }
        }
        if (store->ole) {
            // Under an OLE-string convention the callee gets a converted string in place of the
            // descriptor. For a by-reference parameter the descriptor is handed over as well, and
            // CallRecord runs CopyBack after the call.
            bool made = byValue ? store->ole->StringByValue(std::string_view(d->length ? ZelDescrText(*d) : "", d->length), slot)
                                : store->ole->StringByReference(d, slot);
            return made ? 0 : PendingContextError(t);
        }
        *slot = reinterpret_cast<uintptr_t>(d);
        return 0;
    }
    if (IsObjectGroup(type)) {
        // An omitted or Empty argument is accepted as no object. An address that is not null but
        // leads to no object is an error rather than a null pointer.
        ZEL_VARIANT v = arg ? Dereferenced(t, *arg) : ZEL_VARIANT{};
        if (arg && v.type != kVtObject && v.type != kVtEmpty) return kErrTypeMismatch;
        void* object = engine::ObjectAt(v.value.ref, v.classIndex);
        if (v.value.ref && !object) return kErrBadAddress;
        // A parameter of a class takes only an object of that class (or of one derived from it).
        uint16_t wanted = kind == kDtClass ? static_cast<uint16_t>(TypeIndexOf(type)) : 0;
        // `wanted` is 0 for object parameters that name no class, and these take any object. The
        // cheap comparison of class numbers comes first, and the derivation test runs only when
        // they differ. A null object passes for any class.
        if (object && wanted && wanted != v.classIndex && !engine::IsObjectOfClass(v.value.ref, wanted))
            return kErrTypeMismatch;
        uint64_t native = reinterpret_cast<uintptr_t>(object);
        // A class parameter gets the object pointer itself, with or without the by-value flag.
        // Other object kinds passed by reference get the address of a stored pointer.
        if (byValue || kind == kDtClass) { *slot = native; return 0; }
        // Shares its counter with `scalars`, so a given index is in use in just one of the two
        // arrays.
        uint64_t* place = &store->pointers[store->usedScalars++];
        *place = native;
        *slot = reinterpret_cast<uintptr_t>(place);
        return 0;
    }
    uint16_t vt = DataTypeToVariantType(kind);
    // Types without a Variant counterpart, such as records, cannot be built from an argument.
    if (vt == kNoVariantType || vt == kVtEmpty) return kErrTypeMismatch;
    // The types must match exactly, since the callee writes through the address with its own
    // width. An Integer variable given to a by-reference Long parameter is therefore converted
    // into a stored copy, and the callee's changes stay in that copy.
    if (arg && !byValue && ReferencedType(*arg) == vt) {
        // The caller's own variable: the callee's changes reach it.
        *slot = reinterpret_cast<uintptr_t>(CheckedPointer(t, arg->value.ref, 8));
        return *slot ? 0 : kErrBadAddress;
    }
    ZEL_VARIANT value{};
    value.type = vt;
    if (arg)
        if (int16_t s = ValueOfType(t, *arg, vt, &value)) return s;
    int64_t* scalar = &store->scalars[store->usedScalars++];
    switch (vt) {
    // Integers and Longs are sign-extended over the whole slot: -2 becomes FFFFFFFFFFFFFFFE. A
    // Single keeps its bit pattern in the low four bytes with zeros above, so 1.0 is passed as
    // 3F800000.
    case kVtInteger: *scalar = value.value.i2; break;
    case kVtLong: *scalar = value.value.i4; break;
    case kVtSingle: memcpy(scalar, &value.value.i4, 4); break;
    default: *scalar = value.value.cy; break;
    }
    if (byValue) *slot = static_cast<uint64_t>(*scalar);
    else *slot = reinterpret_cast<uintptr_t>(scalar);
    return 0;
}

const void* EntryOf(const ZelProcRecord* r, void* object) {
    // For a virtual binding the value is an index into the table that the object's first pointer
    // leads to: 3 picks the fourth entry. Without an object there is no table, and the null
    // returned here makes CallRecord answer kErrNotBuilt. For the direct bindings the value is the
    // address itself.
    switch (r->binding) {
    case kBindVirtual: return object ? (*static_cast<void***>(object))[r->bindingValue] : nullptr;
    case kBindDirect: case kBindDirect3: case kBindFunctionPointer: return reinterpret_cast<const void*>(r->bindingValue);
    default: return nullptr;
    }
}

int16_t StoreResult(zelThread* t, uint32_t type, const NativeResult& raw, ZEL_VARIANT* hidden, ZEL_VARIANT* result) {
    *result = ZEL_VARIANT{};
    // The type decides which part of `raw` is read: whole numbers, Strings and objects from the
    // integer part, Single, Double and Date from the floating part. A Variant comes from `hidden`
    // instead.
    uint32_t kind = type & kDtKindMask;
    switch (kind) {
    case kDtVoid: return 0;
    // The contents move to the result, and `hidden` is emptied so that they have one owner.
    case kDtVariant: *result = *hidden; *hidden = ZEL_VARIANT{}; return 0;
    case kDtInteger: result->type = kVtInteger; result->value.i2 = static_cast<int16_t>(raw.integer); return 0;
    case kDtLong: result->type = kVtLong; result->value.i4 = static_cast<int32_t>(raw.integer); return 0;
    case kDtSingle: {
        float f;
        // A Single occupies only the low four bytes of the floating result, so the bits are
        // copied, not converted from a Double.
        memcpy(&f, &raw.floating, 4);
        result->type = kVtSingle;
        memcpy(&result->value.i4, &f, 4);
        return 0;
    }
    case kDtDouble: case kDtDate:
        result->type = kind == kDtDouble ? kVtDouble : kVtDate;
        memcpy(&result->value.cy, &raw.floating, 8);
        return 0;
    case kDtCurrency: result->type = kVtCurrency; result->value.cy = static_cast<int64_t>(raw.integer); return 0;
    case kDtString: {
        // An owned descriptor comes back in the register; its text becomes the Variant's.
        ZEL_STRING_DESCR d;
        memcpy(&d, &raw.integer, sizeof d);
        // The text is copied before the descriptor is freed, because it lies in the descriptor's
        // block.
        ZEL_BSTR text = d.length ? ZelAllocStringLen(ZelDescrText(d), d.length) : nullptr;
        ZelFreeDescr(&d);
        if (d.length && !text) return kErrOutOfMemory;
        result->type = kVtString;
        result->value.bstr = engine::AddressOf(text);
        return 0;
    }
    default:
        if (IsObjectGroup(type)) {
            result->type = kVtObject;
            result->classIndex = TypeIndexOf(type);
            result->value.ref = engine::AddressOf(reinterpret_cast<void*>(raw.integer));
            return 0;
        }
        return kErrTypeMismatch;
    }
}

}  // namespace


namespace {

// The convention a record is called under: its code through the instance's map.
uint32_t MappedConvention(zelThread* t, uint32_t convention) {
    zelInstance* instance = t->Inst();
    // A zero entry in the map means the code is not remapped. That code, like one beyond the
    // table, is used as registered.
    return convention < kConventionCodes && instance->conventionMap[convention] ? instance->conventionMap[convention]
                                                                                 : convention;
}

// The interface id the record's OLE class asks objects for (IDispatch without one).
IID InterfaceOfClass(zelThread* t, uint32_t classType) {
    uint32_t data = 0;
    if (ZelGetClassAppl(reinterpret_cast<ZEL_INSTANCE>(t->Inst()), classType, &data) == 0)
        if (const ole::OleClassEntry* entry = ole::EntryOfHandle(data)) return entry->iid;
    return IID_IDispatch;
}

// The argument as the parameter type wants it: a Basic variable of that very type by
// reference, else a value of the type (a converted copy kept by the store); a
// by-reference parameter then gets a reference to the copy, which the member may change
// without reaching the caller's variable.
int16_t TypedArgument(zelThread* t, ArgumentStore* store, uint32_t type, const ZEL_VARIANT* arg, const ZEL_VARIANT** out) {
    *out = arg;
    uint32_t kind = type & kDtKindMask;
    // Omitted arguments, Variants and objects are passed on as given; no copy is made for them.
    if (!arg || kind == kDtVariant || IsObjectGroup(type)) return 0;
    uint16_t vt = kind == kDtString ? uint16_t(kVtString) : DataTypeToVariantType(kind);
    if (vt == kNoVariantType || vt == kVtEmpty) return kErrTypeMismatch;
    bool byReference = !(type & kDtByValue);
    if (byReference && ReferencedType(*arg) == vt) return 0;
    ZEL_VARIANT* copy = &store->variants[store->usedVariants++];
    // The entry is already counted, so whatever a failed conversion leaves in it is cleared with
    // the store.
    if (int16_t status = ValueOfType(t, *arg, vt, copy)) return status;
    *out = copy;
    if (!byReference) return 0;
    // For a number the reference can name the value inside the copy. A by-reference String has to
    // name a descriptor, as a Basic variable would, so the BSTR's text is first copied into one.
    void* place = &copy->value;
    if (vt == kVtString) {
        ZEL_STRING_DESCR* d = &store->strings[store->usedStrings++];
        auto* counted = static_cast<ZEL_BSTR>(engine::PointerAt(copy->value.bstr));
        uint32_t length = counted ? ZelStringLen(counted) : 0;
        AssignStringDescr(t, t, d, reinterpret_cast<const char*>(counted), static_cast<uint16_t>(length));
        place = d;
    }
    ZEL_VARIANT* reference = &store->references[store->usedReferences++];
    reference->type = kVtByRef | vt;
    reference->value.ref = engine::AddressOf(place);
    *out = reference;
    return 0;
}

int16_t CallDispatchRecord(zelThread* t, const ZelProcRecord* r, void* target, const std::vector<const ZEL_VARIANT*>& args,
                           const ZEL_VARIANT* rhs, ZEL_VARIANT* result) {
    // Declared before anything that can return, and kept to the end of the function, since `typed`
    // and `value` may point into it while the member runs.
    ArgumentStore store(t);
    std::vector<const ZEL_VARIANT*> typed;
    const ZEL_VARIANT* value = nullptr;
    size_t next = 0;
    // The first parameter type of a record with a hidden object describes the object, which goes
    // to the member as `target` and not as an argument.
    for (uint16_t i = (r->flags & kProcHiddenObject) ? 1 : 0; i < r->paramCount; ++i) {
        uint32_t type = r->types[i];
        // Testing this one count is enough: TypedArgument takes a string or reference entry only
        // after it has taken a variant entry.
        if (store.usedVariants >= kMaxSlots) return kErrTooManyArguments;
        if (type & kDtRhs) {
            // The value being assigned is forced to by-value, so the member gets the value and no
            // reference to a variable. It is kept out of `typed` and does not use up an entry of
            // `args`.
            if (int16_t status = TypedArgument(t, &store, type | kDtByValue, rhs, &value)) return status;
            continue;
        }
        if (IsUncountedParam(type)) continue;
        const ZEL_VARIANT* arg = next < args.size() ? args[next++] : nullptr;
        // Only omitted optional arguments get past this, and they stay in the list as null
        // entries, so later arguments keep their positions.
        if (!arg && !(type & kDtOptional)) return kErrArgumentNotOptional;
        const ZEL_VARIANT* passed = nullptr;
        if (int16_t status = TypedArgument(t, &store, type, arg, &passed)) return status;
        typed.push_back(passed);
    }
    ole::InvokeDispatchMember(&t->context, target, r->classType, r->bindingValue, r->invokeKind, r->resultType, typed,
                              value, result);
    // The invocation reports failure through the context. Whatever it left in the result is
    // cleared, so a caller never gets both an error and a value.
    if (int16_t pending = PendingContextError(t)) {
        ClearVariant(t, result);
        return pending;
    }
    // A typed result is given its type, as the member's declaration promises.
    uint32_t kind = r->resultType & kDtKindMask;
    uint16_t vt = kind == kDtString ? uint16_t(kVtString) : DataTypeToVariantType(kind);
    // Nothing is converted when the declared type is a Variant, an object or one without a Variant
    // counterpart, when the result already has the type, or when it is Empty. Otherwise a member
    // declared Long that answers with an Integer 7 yields a Long 7.
    if (kind == kDtVariant || IsObjectGroup(r->resultType) || vt == kNoVariantType || vt == kVtEmpty ||
        result->type == vt || result->type == kVtEmpty)
        return 0;
    ZEL_VARIANT converted{};
    int16_t status = ValueOfType(t, *result, vt, &converted);
    ClearVariant(t, result);
    *result = converted;
    return status;
}

}  // namespace

namespace {

int16_t CallRecord(zelThread* t, const ZelProcRecord* r, const ZEL_VARIANT& object,
                   const std::vector<const ZEL_VARIANT*>& args, const ZEL_VARIANT* rhs, ZEL_VARIANT* result) {
    *result = ZEL_VARIANT{};
    // A null object is let through, since a direct entry can be called without one. An address
    // that no longer leads to an object stops the call here.
    void* target = engine::ObjectAt(object.value.ref, object.classIndex);
    if (object.value.ref && !target) return kErrBadAddress;
    // Has to come before EntryOf, which knows no entry for a dispatch binding and would end the
    // call with kErrNotBuilt.
    if (r->binding == kBindDispatch) return CallDispatchRecord(t, r, target, args, rhs, result);
    const void* entry = EntryOf(r, target);
    if (!entry) return kErrNotBuilt;
    ArgumentStore store(t);
    // Methods of OLE classes under an OLE-string convention take BSTRs and VARIANTs.
    uint32_t convention = MappedConvention(t, r->convention);
    bool oleStrings = (r->flags & kProcClassMember) && ole::IsOleStringConvention(convention);
    // Declared after `store` and so destroyed before it, while the descriptors it was given still
    // exist.
    ole::OleStringArguments oleArguments(&t->context);
    if (oleStrings) store.ole = &oleArguments;
    // The slots follow the native order: the object if the record has one, then the address for a
    // Variant result unless a RETVAL parameter carries it, then the parameters. A method with an
    // object, a Variant result and two parameters fills slots 0 to 3.
    uint64_t slots[kMaxSlots] = {};
    uint32_t count = 0;
    ZEL_VARIANT hidden{};
    VARIANT oleResult;
    VariantInit(&oleResult);
    uint32_t resultType = r->resultType;
    uint32_t resultKind = resultType & kDtKindMask;
    int64_t retval = 0;
    if (r->flags & kProcHiddenObject) slots[count++] = reinterpret_cast<uintptr_t>(target);
    if (resultKind == kDtVariant && !(r->flags & kProcRetval))
        slots[count++] = oleStrings ? reinterpret_cast<uintptr_t>(&oleResult) : reinterpret_cast<uintptr_t>(&hidden);
    size_t next = 0;
    for (uint16_t i = (r->flags & kProcHiddenObject) ? 1 : 0; i < r->paramCount; ++i) {
        // Tested before each parameter, so at most 39 of the 40 slots are ever filled. Returning
        // from inside the loop needs no clean-up of the results, as nothing has been called yet.
        if (count >= kMaxSlots - 1) return kErrTooManyArguments;
        uint32_t type = r->types[i];
        uint64_t* slot = &slots[count++];
        if ((type & kDtKindMask) == kDtContext) { *slot = reinterpret_cast<uintptr_t>(&t->context); continue; }
        if ((type & kDtKindMask) == kDtHiddenConstant) {
            // The registration's constant (its type's high word) by value, or a null pointer.
            *slot = (type & kDtByValue) ? (type >> 16) : 0;
            continue;
        }
        // The callee writes its result through this address. Like the context and the hidden
        // constant, the parameter uses up none of the caller's arguments.
        if (type & kDtRetval) {
            bool variant = (type & kDtKindMask) == kDtVariant;
            *slot = variant ? (oleStrings ? reinterpret_cast<uintptr_t>(&oleResult) : reinterpret_cast<uintptr_t>(&hidden))
                            : reinterpret_cast<uintptr_t>(&retval);
            continue;
        }
        const ZEL_VARIANT* arg = nullptr;
        // The assigned value comes separately from `args`, so `next` does not advance for it. Once
        // `args` runs out, the remaining parameters get null, and MakeSlot decides whether that is
        // allowed.
        if (type & kDtRhs) arg = rhs;
        else if (!IsUncountedParam(type)) arg = next < args.size() ? args[next++] : nullptr;
        if (int16_t status = MakeSlot(t, &store, type, arg, slot)) return status;
    }
    NativeResult raw = CallNative(entry, slots, count);
    if (raw.fault) {
        t->ReseatAfterNativeFault();   // before anything follows the thread's own pointers
        // The result is dropped on purpose: the fault is what the caller is told about.
        PendingContextError(t);
        ClearVariant(t, &hidden);
        VariantClear(&oleResult);
        return NativeFaultError(t, raw.fault);
    }
    // An error raised through the context outranks whatever the callee returned, so the result is
    // not looked at.
    if (int16_t pending = PendingContextError(t)) {
        ClearVariant(t, &hidden);
        VariantClear(&oleResult);
        return pending;
    }
    if (r->flags & kProcRetval) {
        // The function's own result is a status; a failure is the call's error.
        auto hr = static_cast<HRESULT>(raw.integer);
        if (FAILED(hr)) {
            // Changes made to by-reference strings reach the caller's variables even when the
            // method fails. A string it left in the RETVAL place is freed, because no result will
            // be returned.
            if (oleStrings) oleArguments.CopyBack();
            if (oleStrings && resultKind == kDtString) SysFreeString(reinterpret_cast<BSTR>(retval));
            VariantClear(&oleResult);
            ClearVariant(t, &hidden);
            ole::RaiseMethodError(&t->context, hr, oleStrings ? static_cast<IUnknown*>(target) : nullptr,
                                  InterfaceOfClass(t, r->classType));
            return PendingContextError(t);
        }
        // The RETVAL parameter carried the value.
        if (resultKind != kDtVariant) {
            // Both parts are filled because the result's type decides later which one is read: a
            // Long from the integer part, a Double from the floating part.
            memcpy(&raw.integer, &retval, 8);
            memcpy(&raw.floating, &retval, 8);
        }
    }
    // Copying back comes before the result is taken, so a failure here only has to free the raw
    // OLE result and *result is still empty.
    if (oleStrings && !oleArguments.CopyBack()) {
        VariantClear(&oleResult);
        if (resultKind == kDtString) SysFreeString(reinterpret_cast<BSTR>(raw.integer));
        return PendingContextError(t);
    }
    // OLE results are a BSTR or a VARIANT and need their own conversion. StoreResult would read
    // the same register as a Basic String descriptor. Numbers and objects look alike under both
    // conventions and go on to StoreResult.
    if (oleStrings && resultKind == kDtString)
        return ole::TakeBstrResult(&t->context, reinterpret_cast<BSTR>(raw.integer), result) ? 0 : PendingContextError(t);
    if (oleStrings && resultKind == kDtVariant)
        return ole::TakeVariantResult(&t->context, &oleResult, result) ? 0 : PendingContextError(t);
    return StoreResult(t, resultType, raw, &hidden, result);
}

}  // namespace

// The entry point for both kinds of record: CallRecord passes dispatch records to
// CallDispatchRecord and calls the others natively. *result starts out Empty, and the status is 0
// or the error to raise.
int16_t CallRegisteredRecord(zelThread* t, const ZelProcRecord* r, const ZEL_VARIANT& object,
                             const std::vector<const ZEL_VARIANT*>& args, const ZEL_VARIANT* rhs, ZEL_VARIANT* result) {
    int16_t status = CallRecord(t, r, object, args, rhs, result);
    // An object the member gave is of the class its result (or its Variant) names.
    if (status == 0) RecordObjectVariant(t->Inst(), *result);
    return status;
}
