/*
 * Carries the value semantics of variants: clearing, copying, converting and applying table-driven
 * operators. An operator call takes non-owning views of its operands, asks the row's rule for a
 * type, brings both operands into it and runs the routine found for that type; on overflow it
 * starts over in a wider type. Conversions use the same kind of table through ChangeVariantType. A
 * variant owns its string and one reference on its object, while a by-reference variant owns
 * nothing, and the clear and copy functions keep to that. Errors come back as 16-bit codes, with 0
 * for success.
 */
#include "Variant.h"
#include <cmath>
#include <cstring>
#include "ArrayValues.h"
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "Context.h"
#include "EngineAddress.h"
#include "FloatFaults.h"

namespace {

constexpr int16_t kErrOverflow = 6;
constexpr int16_t kErrTypeMismatch = 13;
constexpr int16_t kErrIllegalNull = 94;
constexpr int16_t kErrDivisionByZero = 11;

uint16_t BaseType(const ZEL_VARIANT* v) { return static_cast<uint16_t>(v->type & ~kVtByRef); }

size_t ValueSize(uint16_t vt) {
    switch (vt) {
    case kVtInteger: return 2;
    // Strings and objects take 4 bytes because a variant stores a 32-bit engine address, not a
    // native pointer.
    case kVtLong: case kVtSingle: case kVtString: case kVtObject: return 4;
    case kVtDouble: case kVtCurrency: case kVtDate: return 8;
    default: return 0;
    }
}

// A non-owning view of the data a variant stands for: references are followed.
ZEL_VARIANT View(const ZEL_VARIANT* v, int depth = 0) {
    // The returned copy shares the string or object with its source, so a view must not be given
    // to ClearVariant.
    if (!(v->type & kVtByRef)) return *v;
    ZEL_VARIANT view{};
    const char* data = static_cast<const char*>(engine::PointerAt(v->value.ref));
    // A null reference, or a chain of more than five references, yields the zeroed view instead of
    // following further.
    if (!data || depth > 4) return view;
    uint16_t base = BaseType(v);
    if (base == kVtVariant) return View(reinterpret_cast<const ZEL_VARIANT*>(data), depth + 1);
    view.type = base;
    memcpy(&view.value, data, ValueSize(base));
    if (base == kVtObject) memcpy(&view.classIndex, data + 4, sizeof view.classIndex);   // {u32 object, u16 class}
    return view;
}

int16_t ContextCode(zelErrorSink* context) {
    zelContext* c = ContextOfSink(context);
    return c ? static_cast<int16_t>(c->code) : 0;
}

int16_t ObjectReference(zelErrorSink* context, const ZEL_VARIANT* v, uint16_t slot) {
    // References are counted just for a variant that holds the object itself; by-reference
    // variants and null objects are left alone.
    if (BaseType(v) != kVtObject || (v->type & kVtByRef) || v->value.ref == 0) return 0;
    auto* instance = context ? static_cast<zelInstanceCore*>(context->GetInstance()) : nullptr;
    // The outcome of the member call is read from the context's error code, not from the call.
    CallClassReservedMember(instance, v->classIndex, slot, v->value.ref, ContextOfSink(context));
    return ContextCode(context);
}

// Brings an operand into the operation type: its own value, null for Null, or a
// converted temporary.
int16_t PrepareOperand(zelErrorSink* context, const ZEL_VARIANT& operand, uint16_t type, ZEL_VARIANT* temp,
                       const void** location) {
    // The routine receives a null pointer for a Null operand and has to allow for it. Otherwise
    // the location points into operand or temp, so both must outlive the routine call.
    if (operand.type == kVtNull) { *location = nullptr; return 0; }
    if (operand.type == type) { *location = &operand.value; return 0; }
    int16_t status = ChangeVariantType(context, temp, &operand, 0, type);
    // Reporting the quiet NaN as overflow lets the caller retry in a wider type; other conversion
    // failures end the operation.
    if (status != 0) return status == kErrQuietNan ? kErrOverflow : kErrIllegalArguments;
    *location = &temp->value;
    return 0;
}

void MakeNull(ZEL_VARIANT* v) {
    // Resets the type part only. Callers have already cleared the variant, so no string or object
    // is lost here.
    memset(v, 0, 8);
    v->type = kVtNull;
}

const OperatorEntry* UsableEntry(const OperatorDescriptor& row, uint16_t t) {
    const OperatorEntry* entry = OperatorEntryFor(row, t);
    // The routine may still be null in a usable entry; the unary path reads that as a plain
    // conversion.
    return entry && entry->resultType != kNoVariantType ? entry : nullptr;
}

// Integer, Long and String operations and integer-to-text raise no floating-point fault
// and run unwatched.
bool CanRaiseFloatFault(uint16_t type) {
    return type == kVtSingle || type == kVtDouble || type == kVtCurrency || type == kVtDate;
}

// A Double sum, difference or product faults exactly where its result is infinite from
// finite operands (overflow), or NaN from operands that are not NaN or from a signalling
// NaN (an invalid operation such as Inf - Inf): the same faults the status flags show.
int16_t RunJudgedByResult(OperatorRoutine routine, zelErrorSink* context, void* result, const void* a, const void* b) {
    int16_t status = routine(context, result, a, b);
    double r, x, y;
    memcpy(&r, result, sizeof r);
    if (status != 0 || std::isfinite(r)) return status;
    // The operands are read again after the routine has run, so result must not share storage with
    // a or b.
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    auto signalling = [](double d) {
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        // Bit 51 is the quiet bit of an IEEE double; a NaN without it is a signalling one.
        return std::isnan(d) && !(bits & (uint64_t(1) << 51));
    };
    if (std::isnan(r)) return (std::isnan(x) || std::isnan(y)) && !signalling(x) && !signalling(y) ? 0 : kErrOverflow;
    // 1e308 + 1e308 is infinite from finite operands and reports overflow, while infinity + 1 is
    // infinite by right and passes.
    return std::isfinite(x) && std::isfinite(y) ? kErrOverflow : 0;
}

}  // namespace

int16_t RunGuarded(OperatorRoutine routine, zelErrorSink* context, void* result, const void* a, const void* b) {
    floatfaults::Watch watch;
    int16_t status = routine(context, result, a, b);
    unsigned faults = watch.Faults();
    // An error from the routine itself takes precedence over the flags, and division by zero over
    // any other fault.
    if (status == 0 && faults) status = (faults & floatfaults::kDivideByZero) ? kErrDivisionByZero : kErrOverflow;
    return status;
}

int16_t ClassAddRef(zelErrorSink* context, uint32_t object, uint16_t typeIndex) {
    // A temporary variant is built so that the reference goes through the same checks as one held
    // by a variable. It is dropped without clearing and owns nothing.
    ZEL_VARIANT v{};
    v.type = kVtObject;
    v.classIndex = typeIndex;
    v.value.ref = object;
    return ObjectReference(context, &v, kReservedAddRef);
}

int16_t ClassDecRef(zelErrorSink* context, uint32_t object, uint16_t typeIndex) {
    ZEL_VARIANT v{};
    v.type = kVtObject;
    v.classIndex = typeIndex;
    v.value.ref = object;
    return ObjectReference(context, &v, kReservedDecRef);
}

int16_t ReleaseSlotObject(zelErrorSink* context, uint32_t object, uint16_t typeIndex) {
    auto* instance = context ? static_cast<zelInstanceCore*>(context->GetInstance()) : nullptr;
    // For hosts that set this flag, an unreadable object address counts as nothing to release, and
    // the class's member is not called.
    if (instance && (instance->HostFlags() & kInstanceChecksObjectPointers) &&
        IsBadReadPtr(engine::PointerAt(object), sizeof(void*)))
        return 0;
    return ClassDecRef(context, object, typeIndex);
}

int16_t ClearVariant(zelErrorSink* context, ZEL_VARIANT* v) {
    if (!v) return 0;
    int16_t status = 0;
    // The whole type word is compared, so a by-reference string does not match and its text stays
    // with its owner.
    if (v->type == kVtString) ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(v->value.bstr)));
    else if (v->type == kVtObject) status = ObjectReference(context, v, kReservedDecRef);
    else if (IsArrayValue(*v)) FreeArrayValue(context, *v);
    // The variant ends up Empty even when releasing the object reported an error; the error is
    // still returned.
    memset(v, 0, 8);
    v->value.cy = 0;
    return status;
}

int16_t CopyVariant(zelErrorSink* context, ZEL_VARIANT* dest, const ZEL_VARIANT* src) {
    // Clearing dest would drop an object's last reference before the new one is added.
    if (dest == src) return 0;
    if (IsArrayValue(*src)) return kErrTypeMismatch;   // a member's array is indexed, never copied
    ZEL_VARIANT copy = *src;   // src may lie inside dest's string or object
    if (copy.type == kVtString && copy.value.bstr) {
        // The text is duplicated before dest is cleared, so running out of memory leaves dest as
        // it was.
        ZEL_BSTR text = DuplicateString(static_cast<ZEL_BSTR>(engine::PointerAt(copy.value.bstr)));
        if (!text) return kErrOutOfMemory;
        copy.value.bstr = engine::AddressOf(text);
    }
    ClearVariant(context, dest);
    *dest = copy;
    // The copied object address does not count as a reference until this call adds one for dest.
    return ObjectReference(context, dest, kReservedAddRef);
}

int16_t ChangeVariantType(zelErrorSink* context, ZEL_VARIANT* dest, const ZEL_VARIANT* src, uint16_t, uint16_t vt) {
    if (vt & kVtByRef) return kErrTypeMismatch;
    // With two variants the source is copied and the conversion then works inside dest; with src
    // equal to dest it works in place. On a missing conversion dest is emptied in the first case
    // and kept in the second.
    if (src != dest) {
        int16_t status = CopyVariant(context, dest, src);
        if (status != 0) return status;
    }
    if (dest->type == vt) return 0;
    // Reached only when dest is not already Empty, since equal types returned above.
    if (vt == kVtEmpty) {
        if (dest != src) ClearVariant(context, dest);
        return kErrTypeMismatch;
    }
    if (vt == kVtNull) {
        ClearVariant(context, dest);
        MakeNull(dest);
        return 0;
    }
    ZEL_VARIANT data = View(dest);
    // Empty to Double first becomes Integer 0 and then goes through the Integer conversion below.
    if (data.type == kVtEmpty) {
        ClearVariant(context, dest);
        dest->type = vt == kVtString ? kVtString : kVtInteger;   // the empty string, or Integer 0
        if (vt == kVtString || vt == kVtInteger) return 0;
        data = *dest;
    }
    if (data.type == kVtNull) return kErrIllegalNull;
    const OperatorDescriptor* row = ConversionRowByType(vt);
    const OperatorEntry* entry = row ? OperatorEntryFor(*row, data.type) : nullptr;
    if (!entry || !entry->routine) {
        if (dest != src) ClearVariant(context, dest);
        return kErrTypeMismatch;
    }
    // The routine writes to a separate variant because data still borrows dest's string.
    ZEL_VARIANT temp{};
    temp.type = vt;
    // Text is read as a number, so a conversion from String is watched too; an Integer or
    // Long is exact in every numeric type (a Single only rounds it), so its conversions are not.
    bool wholeNumber = data.type == kVtInteger || data.type == kVtLong;
    bool watched = !wholeNumber && (CanRaiseFloatFault(vt) || CanRaiseFloatFault(data.type) || data.type == kVtString);
    int16_t status = watched ? RunGuarded(entry->routine, context, &temp.value, &data.value, nullptr)
                             : entry->routine(context, &temp.value, &data.value, nullptr);
    // Cleared only after the routine has read its input. The result is stored even when status is
    // an error, so callers must look at status before they use dest.
    ClearVariant(context, dest);
    *dest = temp;
    return status;
}

int16_t ApplyBinaryVariantOp(zelErrorSink* context, const OperatorDescriptor& row, ZEL_VARIANT* result,
                             const ZEL_VARIANT* a, const ZEL_VARIANT* b) {
    // Happens before the operands are viewed, so result must not be one of them or something they
    // refer to.
    ClearVariant(context, result);
    ZEL_VARIANT left = View(a), right = View(b);
    // The rule sees the types behind references, not the reference types themselves.
    uint16_t t = row.rule(context, left.type, right.type);
    if (t == kVtNull) { MakeNull(result); return 0; }
    for (;;) {
        const OperatorEntry* entry = UsableEntry(row, t);
        // Unlike a unary operator, a binary one cannot be replaced by a conversion, so a missing
        // routine is an error.
        if (!entry || !entry->routine) return kErrIllegalArguments;
        ZEL_VARIANT tempA{}, tempB{}, value{};
        const void* pa = nullptr;
        const void* pb = nullptr;
        int16_t status = PrepareOperand(context, left, t, &tempA, &pa);
        if (status == 0) status = PrepareOperand(context, right, t, &tempB, &pb);
        // The outcome is built apart from result, which stays Empty on failure. On success a plain
        // assignment hands over ownership, with no second copy of a string.
        value.type = entry->resultType;
        if (status == 0)
            status = entry->faultsShowInResult ? RunJudgedByResult(entry->routine, context, &value.value, pa, pb)
                     : CanRaiseFloatFault(t)    ? RunGuarded(entry->routine, context, &value.value, pa, pb)
                                                : entry->routine(context, &value.value, pa, pb);
        // Temporaries are cleared before the status is examined, so each exit and retry below
        // leaves none behind.
        ClearVariant(context, &tempA);
        ClearVariant(context, &tempB);
        if (status == kRoutineNull) { MakeNull(result); return 0; }
        // If 30000 + 30000 is reported as too large for a 16-bit Integer, the sum is tried again
        // in the next wider type. Operands are prepared afresh from the originals, so nothing lost
        // in a narrower type carries over. The loop ends when there is no wider type.
        if (status == kErrOverflow && WidenedVariantType(t) != kNoVariantType) {
            t = WidenedVariantType(t);
            continue;
        }
        if (status != 0) return status == kErrQuietNan ? kErrOverflow : status;
        *result = value;
        return 0;
    }
}

int16_t ApplyUnaryVariantOp(zelErrorSink* context, const OperatorDescriptor& row, ZEL_VARIANT* result,
                            const ZEL_VARIANT* a) {
    ClearVariant(context, result);
    ZEL_VARIANT operand = View(a);
    uint16_t t = row.rule(context, operand.type, 0);
    if (t == kVtNull) { MakeNull(result); return 0; }
    for (;;) {
        const OperatorEntry* entry = UsableEntry(row, t);
        if (!entry) return kErrIllegalArguments;
        // An entry without a routine means that converting the operand is the whole operation. An
        // overflow there is returned directly, without trying a wider type.
        if (!entry->routine) {
            int16_t status = ChangeVariantType(context, result, &operand, 0, entry->resultType);
            // ChangeVariantType can leave a value in place although it failed, so result is
            // emptied here.
            if (status != 0) ClearVariant(context, result);
            if (status == kErrQuietNan) return kErrOverflow;
            return status == kErrTypeMismatch ? kErrIllegalArguments : status;
        }
        ZEL_VARIANT temp{}, value{};
        const void* pa = nullptr;
        int16_t status = PrepareOperand(context, operand, t, &temp, &pa);
        value.type = entry->resultType;
        if (status == 0)
            status = CanRaiseFloatFault(t) ? RunGuarded(entry->routine, context, &value.value, pa, nullptr)
                                           : entry->routine(context, &value.value, pa, nullptr);
        ClearVariant(context, &temp);
        if (status == kRoutineNull) { MakeNull(result); return 0; }
        // Same widening as for binary operators: negating the Integer -32768 gives 32768, which
        // needs more than 16 bits.
        if (status == kErrOverflow && WidenedVariantType(t) != kNoVariantType) {
            t = WidenedVariantType(t);
            continue;
        }
        if (status != 0) return status == kErrQuietNan ? kErrOverflow : status;
        *result = value;
        return 0;
    }
}
