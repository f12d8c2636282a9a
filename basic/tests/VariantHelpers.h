// Building and reading engine variants in tests.
#pragma once
#include <cstring>
#include <string>
#include "DataTypes.h"
#include "EngineAddress.h"
#include "kvvb.h"

// The braces zero the whole variant first, so the bytes a short value leaves unused are defined.
inline ZEL_VARIANT VInt(int16_t v) { ZEL_VARIANT x{}; x.type = kVtInteger; x.value.i2 = v; return x; }
inline ZEL_VARIANT VLong(int32_t v) { ZEL_VARIANT x{}; x.type = kVtLong; x.value.i4 = v; return x; }
inline ZEL_VARIANT VSingle(float v) { ZEL_VARIANT x{}; x.type = kVtSingle; x.value.r4 = v; return x; }
inline ZEL_VARIANT VDouble(double v) { ZEL_VARIANT x{}; x.type = kVtDouble; x.value.r8 = v; return x; }
// Takes the amount already scaled and stores it unchanged.
inline ZEL_VARIANT VCurrency(int64_t scaled) { ZEL_VARIANT x{}; x.type = kVtCurrency; x.value.cy = scaled; return x; }
// Shares r8 with VDouble; only the type tells a date from a number.
inline ZEL_VARIANT VDate(double v) { ZEL_VARIANT x{}; x.type = kVtDate; x.value.r8 = v; return x; }
inline ZEL_VARIANT VNull() { ZEL_VARIANT x{}; x.type = kVtNull; return x; }
inline ZEL_VARIANT VEmpty() { return ZEL_VARIANT{}; }
// The caller owns the string (clear the variant).
inline ZEL_VARIANT VString(const char* text) {
    ZEL_VARIANT x{};
    x.type = kVtString;
    // The variant holds an engine address, not a pointer; TextOf turns it back.
    x.value.bstr = engine::AddressOf(ZelAllocString(text));
    return x;
}
// For string variants only. Address 0 reads as empty text, and the length comes from the engine,
// so a zero byte inside does not cut it short.
inline std::string TextOf(const ZEL_VARIANT& v) {
    const char* p = static_cast<const char*>(engine::PointerAt(v.value.bstr));
    return p ? std::string(p, ZelStringLen(const_cast<char*>(p))) : std::string();
}
