// FOR loops over a Variant counter: start, limit and step take one common type, the
// counter is stepped with the Variant addition and compared with the Variant comparison.
#include "Machine.h"
#include "Variant.h"
#include "VariantOperatorRows.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr int16_t kErrTypeMismatch = 13;

// Date if any is a Date; else Currency if any is; else Double for a Double or a String;
// a Single is Single unless it meets a Long (then Double); else Long, else Integer.
uint16_t CommonLoopType(const ZEL_VARIANT* values[3]) {
    bool date = false, currency = false, dbl = false, single = false, lng = false;
    for (int i = 0; i < 3; ++i) {
        switch (values[i]->type) {
        case kVtDate: date = true; break;
        case kVtCurrency: currency = true; break;
        case kVtDouble: case kVtString: dbl = true; break;
        case kVtSingle: single = true; break;
        case kVtLong: lng = true; break;
        default: break;
        }
    }
    if (date) return kVtDate;
    if (currency) return kVtCurrency;
    if (dbl || (single && lng)) return kVtDouble;
    if (single) return kVtSingle;
    if (lng) return kVtLong;
    return kVtInteger;
}

int16_t ConvertTo(zelThread* t, const ZEL_VARIANT& source, uint16_t vt, ZEL_VARIANT* out) {
    *out = ZEL_VARIANT{};
    int16_t status = ChangeVariantType(t, out, &source, 0, vt);
    return status == 0 ? 0 : status > 0 && status != kErrTypeMismatch ? status : kErrTypeMismatch;
}

// True when the loop goes on: counter <= limit for a step of 0 or more, else >=.
int16_t LoopContinues(zelThread* t, const ZEL_VARIANT& counter, const ZEL_VARIANT& limit, const ZEL_VARIANT& step,
                      bool* again) {
    ZEL_VARIANT zero{}, upward{}, result{};
    zero.type = kVtInteger;
    if (int16_t s = ApplyBinaryVariantOp(t, OperatorRowForOpcode(OPC_GE_V), &upward, &step, &zero)) return s;
    uint16_t compare = upward.value.i2 ? OPC_LE_V : OPC_GE_V;
    if (int16_t s = ApplyBinaryVariantOp(t, OperatorRowForOpcode(compare), &result, &counter, &limit)) return s;
    *again = result.value.i2 != 0;
    return 0;
}

}  // namespace

int16_t ForEnterVariant(zelThread* t, ZEL_VARIANT* counter, const ZEL_VARIANT& start, const ZEL_VARIANT& limit,
                        const ZEL_VARIANT& step, ZEL_VARIANT* limitSlot, ZEL_VARIANT* stepSlot, bool* exits) {
    const ZEL_VARIANT* values[3] = {&start, &limit, &step};
    uint16_t vt = CommonLoopType(values);
    ZEL_VARIANT first, last, by;
    if (int16_t s = ConvertTo(t, start, vt, &first)) return s;
    if (int16_t s = ConvertTo(t, limit, vt, &last)) return s;
    if (int16_t s = ConvertTo(t, step, vt == kVtDate ? kVtDouble : vt, &by)) return s;
    ClearVariant(t, counter);
    *counter = first;
    *limitSlot = last;
    *stepSlot = by;
    bool again = false;
    if (int16_t s = LoopContinues(t, first, last, by, &again)) return s;
    *exits = !again;
    return 0;
}

int16_t ForNextVariant(zelThread* t, ZEL_VARIANT* counter, const ZEL_VARIANT& limit, const ZEL_VARIANT& step,
                       bool* again) {
    ZEL_VARIANT next{};
    if (int16_t s = ApplyBinaryVariantOp(t, OperatorRowForOpcode(OPC_ADD_V), &next, counter, &step)) return s;
    ClearVariant(t, counter);
    *counter = next;
    return LoopContinues(t, next, limit, step, again);
}
