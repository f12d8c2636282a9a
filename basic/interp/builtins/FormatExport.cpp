// ZelFormat: the Format built-in for a host, on values the host holds.
#include "Format.h"
#include "kvvb.h"

namespace {
// Formats into a local string first and touches the host's result only once the new text exists,
// so a failure leaves the result as it was.
constexpr int16_t kErrIllegalCall = 5;
constexpr int16_t kErrOutOfMemory = 7;
constexpr uint16_t kVtString = 8;
}  // namespace

extern "C" ZEL_STATUS ZelFormat(ZEL_INSTANCE instance, const ZEL_VARIANT* value, const ZEL_VARIANT* format,
                                ZEL_VARIANT* result) {
    if (!instance || !value || !format || !result) return kErrIllegalCall;
    std::string out;
    if (int16_t status = FormatValue(value, format, &out)) return status;
    // Keeps the length within the uint16_t it is cast to below.
    if (out.size() > 65000) return kErrOutOfMemory;
    ZEL_BSTR text = out.empty() ? nullptr : ZelAllocStringLen(out.data(), static_cast<uint16_t>(out.size()));
    // A null text is a failure only when there was something to allocate.
    if (!out.empty() && !text) return kErrOutOfMemory;
    ZelVariantClearEx(instance, result);
    result->type = kVtString;
    result->value.bstr = text ? ZelPointerToEngineAddress(text) : 0;
    return 0;
}
