/*
 * Brings Variant arguments into the form a built-in computes with. ValueOf reads through
 * by-reference Variants; ConvertVariant turns a missing argument into the target type's zero value
 * and hands the rest to ChangeVariantType. CoerceVariant raises the mismatch error on a failed
 * status, and the text functions rest on it. GuardedPower stands apart and shares no state with
 * them.
 */
#include "VariantArguments.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cfenv>
#include <float.h>
#include "DataTypes.h"
#include "EngineAddress.h"
#include "Variant.h"

bool IsMissingArg(const ZEL_VARIANT* v) {
    return v && (v->type & ~kVtByRef) == kVtMissing && static_cast<uint32_t>(ValueOf(v).value.i4) == kMissingValue;
}

bool IsNullArg(const ZEL_VARIANT* v) { return v && (v->type & ~kVtByRef) == kVtNull; }

// A shallow view: a String's pointer is borrowed from the source, so the result must not be
// cleared. Null gives Empty.
ZEL_VARIANT ValueOf(const ZEL_VARIANT* v) {
    ZEL_VARIANT out{};
    if (!v) return out;
    if (!(v->type & kVtByRef)) return *v;
    out.type = v->type & ~kVtByRef;
    if (const void* p = engine::PointerAt(v->value.ref)) {
        static const uint8_t kSizes[kVariantTypes] = {0, 0, 2, 4, 4, 8, 8, 8, 4, 4, 4, 0, 0};
        if (out.type < kVariantTypes) memcpy(&out.value, p, kSizes[out.type]);
    }
    return out;
}

void ClearValue(zelContext* context, ZEL_VARIANT* v) { ClearVariant(SinkOf(context), v); }

int16_t ConvertVariant(zelContext* context, ZEL_VARIANT* destination, const ZEL_VARIANT* source, uint16_t target) {
    // Wiped before the source is read, so source and destination must be different Variants.
    memset(destination, 0, sizeof *destination);
    if (IsMissingArg(source)) {
        destination->type = target;
        return 0;
    }
    int16_t status = ChangeVariantType(SinkOf(context), destination, source, 0, target);
    if (status != 0) memset(destination, 0, sizeof *destination);
    return status;
}

bool CoerceVariant(zelContext* context, ZEL_VARIANT* destination, const ZEL_VARIANT* source, uint16_t target) {
    if (ConvertVariant(context, destination, source, target) == 0) return true;
    RaiseError(context, kErrMismatch);
    return false;
}

bool VariantText(zelContext* context, const ZEL_VARIANT* source, std::string* text) {
    ZEL_VARIANT s;
    if (!CoerceVariant(context, &s, source, kVtString)) return false;
    *text = std::string(BstrText(s.value.bstr));
    ClearValue(context, &s);
    return true;
}

bool VariantTextView(zelContext* context, const ZEL_VARIANT* source, std::string* copy, std::string_view* text) {
    ZEL_VARIANT value = ValueOf(source);
    // Here *text points into the source's own string; otherwise it points into *copy. It lasts
    // only as long as that owner is unchanged.
    if (value.type == kVtString) {
        *text = BstrText(value.value.bstr);
        return true;
    }
    if (!VariantText(context, source, copy)) return false;
    *text = *copy;
    return true;
}

double GuardedPower(double x, double y, int* error) {
    unsigned int saved = 0;
    _controlfp_s(&saved, 0, 0);
    unsigned int ignored = 0;
    _controlfp_s(&ignored, _MCW_EM, _MCW_EM);   // mask everything while pow runs
    std::feclearexcept(FE_ALL_EXCEPT);
    double r = std::pow(x, y);
    *error = 0;
    // pow(-8, 0.5) is invalid and gives EDOM; pow(10, 400) overflows and gives ERANGE, as does the
    // infinity of pow(0, -1).
    if (std::fetestexcept(FE_INVALID) || std::isnan(r)) *error = EDOM;
    else if (std::fetestexcept(FE_OVERFLOW) || std::isinf(r)) *error = ERANGE;
    if (*error) r = HUGE_VAL;
    // Cleared before the caller's mask returns, since a flag still set could fault once unmasked.
    std::feclearexcept(FE_ALL_EXCEPT);
    _controlfp_s(&ignored, saved, _MCW_EM);
    return r;
}
