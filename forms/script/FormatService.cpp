// Format for control modules: a value of a control's type formatted by Basic's Format
// rules in the Basic instance the event path last used.
#include <cstring>
#include "ScriptBridge.h"

namespace {

constexpr uint16_t kVtString = 8;

// The value variant of a control's type and value; false for a type Format cannot take.
void ValueVariant(uint16_t type, const void* value, ZEL_VARIANT* out) {
    ZelVariantInit(out);
    out->type = type;
    switch (type) {
    case 0: case 1: return;
    case 2: memcpy(&out->value.i2, value, 2); return;
    case 3: case 4: memcpy(&out->value.i4, value, 4); return;
    case 5: case 6: case 7: memcpy(&out->value.cy, value, 8); return;   // Currency keeps its scaled value
    case kVtString: {
        // The value holds the text itself until string handles reach control modules.
        ZEL_BSTR text = ZelAllocString(static_cast<const char*>(value));
        out->value.bstr = text ? ZelPointerToEngineAddress(text) : 0;
        return;
    }
    default: {
        ZEL_BSTR text = ZelAllocString("UNKNOWN");
        out->type = kVtString;
        out->value.bstr = text ? ZelPointerToEngineAddress(text) : 0;
        return;
    }
    }
}

ZEL_VARIANT StringVariant(const char* text) {
    ZEL_VARIANT v{};
    v.type = kVtString;
    ZEL_BSTR copy = text && *text ? ZelAllocString(text) : nullptr;
    v.value.bstr = copy ? ZelPointerToEngineAddress(copy) : 0;
    return v;
}

}  // namespace

extern "C" {

UINT VBX_Format(uint16_t type, const void* value, const char* format, char* buffer, UINT size) {
    ZEL_INSTANCE basic = FormatInstance();
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!basic || (type >= 2 && type <= 8 && !value)) return 0;
    ZEL_VARIANT input{}, pattern = StringVariant(format), result{};
    ValueVariant(type, value, &input);
    int status = ZelFormat(basic, &input, &pattern, &result);
    if (status == 0 && result.type == kVtString) {
        auto text = static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(result.value.bstr));
        MEMCopyStringN(buffer, text ? text : "", size);
    }
    ZelVariantClearEx(basic, &input);
    ZelVariantClearEx(basic, &pattern);
    ZelVariantClearEx(basic, &result);
    return status == 0 ? size : 0;
}

}  // extern "C"
