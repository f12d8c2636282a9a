// The Basic arguments of an event call, made from the control's parameter block, and
// the copy of changed values back into the control's variables afterwards. Numbers go
// by reference to the control's own variables; strings, variants and arrays through
// converted copies held in the argument record.
#include <cstring>
#include "ScriptBridge.h"

// Turns a control's event parameters into the argument block of a Basic procedure call, and
// afterwards carries changed strings and Variants back. APIBuildEventArgs fills one record per
// call, in which the parallel arrays share the parameter's index and the block holds pointers into
// them or straight into the control's variables. The block must therefore not be used once
// APIFreeEventArgs has run, which does both the copying back and the release. Passing it null
// parameters drops the procedure's changes to the copies, as the event call does when a run is
// abandoned.
struct EventArguments {
    uint16_t count;
    uintptr_t* block;                // result slot, then one argument per parameter
    ZEL_VARIANT* variants;
    ZEL_STRING_DESCR* strings;       // copies of the control's string handles (type 6)
    ZEL_ARRAY_DESCR** arrays;
    int32_t* zeros;
};

namespace {

enum : uint16_t {
    kTypeInteger = 1, kTypeLong = 2, kTypeSingle = 3, kTypeDouble = 4, kTypeCurrency = 5, kTypeString = 6,
    kTypeVariant = 8, kTypeArrayBit = 0x2000,
};

// Expects the type without its array bit, so callers mask first: 0x2008 & 0xFFF = 8, which gives
// 7.
ZEL_DT APIElementType(uint16_t type) {
    switch (type) {
    case 1: case 22: return 0x80;
    case 2: return 0x81;
    case 3: return 0x82;
    case 4: return 0x83;
    case 5: return 0x84;
    case 6: case 20: return 4;
    case 8: case 21: return 7;
    default: return 0x181;
    }
}

// The VARIANT a parameter points at, following one by-reference variant.
VARIANT* ControlVariant(void* pointer) {
    auto* variant = static_cast<VARIANT*>(pointer);
    // One level is followed and no more; a null inner reference comes back as null, which the
    // caller treats as no Variant.
    if (variant && V_VT(variant) == (VT_BYREF | VT_VARIANT)) variant = V_VARIANTREF(variant);
    return variant;
}

// A SAFEARRAY of VARIANT held by the parameter's VARIANT, or null.
SAFEARRAY* SafeArrayOf(void* pointer) {
    auto* variant = static_cast<VARIANT*>(pointer);
    if (!variant || (V_VT(variant) & VT_ARRAY) == 0 || (V_VT(variant) & VT_TYPEMASK) != VT_VARIANT) return nullptr;
    // A by-reference array is a pointer to the SAFEARRAY pointer, so it needs one more
    // dereference, and either level may be null.
    return (V_VT(variant) & VT_BYREF) ? (V_ARRAYREF(variant) ? *V_ARRAYREF(variant) : nullptr) : V_ARRAY(variant);
}

// Null means the descriptor could not be allocated. Every later failure still returns the
// descriptor, perhaps undimensioned or partly filled, because the caller must store it for
// APIFreeEventArgs to release. Only the first dimension of the source is read.
ZEL_ARRAY_DESCR* CopyArray(TRMacro* macro, uint16_t type, SAFEARRAY* source) {
    ZEL_INSTANCE basic = macro->engine->basic;
    ZEL_ARRAY_DESCR* array = nullptr;
    LONG lower = 0, upper = -1;
    if (ZelAllocDynArrayParameter(basic, APIElementType(type & 0xFFF), &array) != 0 || !array) return nullptr;
    if (FAILED(SafeArrayGetLBound(source, 1, &lower)) || FAILED(SafeArrayGetUBound(source, 1, &upper))) return array;
    int16_t bounds[2] = {int16_t(lower), int16_t(upper)};
    if (ZelRedim(basic, array, bounds, 1, 0) != 0) return array;
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        int16_t index = int16_t(i);
        void* target = nullptr;
        if (FAILED(SafeArrayGetElement(source, &i, &element)) || ZelGetArrayElement(array, &index, 1, &target) != 0) {
            VariantClear(&element);
            break;
        }
        // The array bit is masked off here too, so both 0x2008 and 0x2015 (21) take the
        // conversion.
        if ((type & 0xFFF) == kTypeVariant || (type & 0xFFF) == 21)
            APIOleToZelVariant(basic, &element, static_cast<ZEL_VARIANT*>(target));
        // SafeArrayGetElement hands out a copy of the element, so each pass has to clear its own
        // or the strings and objects in it would leak.
        VariantClear(&element);
    }
    return array;
}


}  // namespace

EventArguments* APIBuildEventArgs(TRMacro* macro, const EVENTINFO* event, void** parameters) {
    uint16_t n = event->parameterCount;
    UINT_PTR heap = macro->engine->heap;
    auto* arguments = static_cast<EventArguments*>(MEMAlloc(heap, sizeof(EventArguments)));
    if (!arguments) return nullptr;
    arguments->count = n;
    // One entry more than there are parameters, since entry 0 is the result slot.
    arguments->block = static_cast<uintptr_t*>(MEMAlloc(heap, UINT((n + 1) * sizeof(uintptr_t))));
    arguments->variants = static_cast<ZEL_VARIANT*>(MEMAlloc(heap, UINT((n + 1) * sizeof(ZEL_VARIANT))));
    arguments->strings = static_cast<ZEL_STRING_DESCR*>(MEMAlloc(heap, UINT((n + 1) * sizeof(ZEL_STRING_DESCR))));
    arguments->arrays = static_cast<ZEL_ARRAY_DESCR**>(MEMAlloc(heap, UINT((n + 1) * sizeof(ZEL_ARRAY_DESCR*))));
    arguments->zeros = static_cast<int32_t*>(MEMAlloc(heap, UINT((n + 1) * sizeof(int32_t))));
    if (!arguments->block || !arguments->variants || !arguments->strings || !arguments->arrays || !arguments->zeros) {
        // Null parameters, as no procedure has run and there is nothing to copy back.
        APIFreeEventArgs(macro, event, nullptr, arguments);
        return nullptr;
    }
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t type = event->parameterTypes ? event->parameterTypes[i] : 0;
        // The control's block lists parameters last to first: with n = 3, argument 0 comes from
        // parameters[2] and argument 2 from parameters[0]. APIFreeEventArgs must use the same
        // index to find its targets.
        void* pointer = parameters ? parameters[n - 1 - i] : nullptr;
        uintptr_t& argument = arguments->block[i + 1];
        // Tested before the switch, which compares the whole type and would send an array to the
        // default case.
        if (type & kTypeArrayBit) {
            SAFEARRAY* source = SafeArrayOf(pointer);
            arguments->arrays[i] = source ? CopyArray(macro, type, source) : nullptr;
            argument = reinterpret_cast<uintptr_t>(arguments->arrays[i]);
            continue;
        }
        switch (type) {
        case kTypeInteger: case kTypeLong: case kTypeSingle: case 21: case kTypeDouble: case kTypeCurrency:
            // The procedure writes straight into the control's variable, so these types need no
            // step in APIFreeEventArgs.
            argument = reinterpret_cast<uintptr_t>(pointer ? pointer : &arguments->zeros[i]);
            break;
        case kTypeString: {
            // The control passes its string handle itself; the procedure works on a copy.
            UINT length = 0;
            const char* text = pointer ? TRDerefHlstrLen(static_cast<HLSTR>(pointer), &length) : nullptr;
            if (!text || length > 32767) length = 0;
            arguments->strings[i] = ZelCreateStringDescr(APITopThread(macro), text ? text : "", uint16_t(length));
            argument = reinterpret_cast<uintptr_t>(&arguments->strings[i]);
            break;
        }
        case kTypeVariant:
            if (VARIANT* variant = ControlVariant(pointer)) {
                // The procedure sees a converted engine Variant, so its assignments reach the
                // control only through the conversion back in APIFreeEventArgs.
                APIOleToZelVariant(macro->engine->basic, variant, &arguments->variants[i]);
                argument = reinterpret_cast<uintptr_t>(&arguments->variants[i]);
            }
            break;
        default: argument = reinterpret_cast<uintptr_t>(&arguments->zeros[i]); break;
        }
    }
    return arguments;
}

uintptr_t* EventArgumentBlock(EventArguments* arguments) { return arguments ? arguments->block : nullptr; }

// The event call runs this before APIPopThread, while the thread the string copies were created on
// still exists.
void APIFreeEventArgs(TRMacro* macro, const EVENTINFO* event, void** parameters, EventArguments* arguments) {
    if (!arguments) return;
    uint16_t n = arguments->count;
    for (uint16_t i = 0; arguments->variants && i < n; ++i) {
        uint16_t type = event->parameterTypes ? event->parameterTypes[i] : 0;
        if ((type & kTypeArrayBit) && arguments->arrays && arguments->arrays[i]) {
            ZelFreeDynArrayParameter(macro->engine->basic, arguments->arrays[i]);   // with its elements
            continue;
        }
        if (type == kTypeString && arguments->strings) {
            ZEL_STRING_DESCR& copy = arguments->strings[i];
            auto* handle = parameters ? static_cast<HLSTR>(parameters[n - 1 - i]) : nullptr;
            // The text pointer is fetched only after the resize has succeeded; if it fails, the
            // control keeps its string and only the copy is freed.
            if (handle && TRResizeHlstr(handle, copy.length) == 0) {
                char* text = TRDerefHlstr(handle);
                if (copy.length) memcpy(text, ZelDescrText(copy), copy.length);
                // The terminator lies just past the counted text: for "abc", length 3, it is
                // text[3], so the resized buffer needs room for length + 1.
                text[copy.length] = 0;
            }
            ZelFreeDescr(&copy);
            continue;
        }
        if (type != kTypeVariant) continue;
        ZEL_VARIANT& value = arguments->variants[i];
        auto* target = parameters ? static_cast<VARIANT*>(parameters[n - 1 - i]) : nullptr;
        // Only a by-reference Variant is written back; one passed by value leaves the control's
        // Variant as it was.
        if (target && V_VT(target) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(target)) {
            VARIANT converted;
            VariantInit(&converted);
            APIZelToOleVariant(&value, &converted);
            // The old value is cleared after the conversion and before the overwrite, or the
            // string or object it holds would leak.
            VariantClear(V_VARIANTREF(target));
            *V_VARIANTREF(target) = converted;   // takes over the new value's references
        }
        // Runs whether or not the value was written back, because the engine's copy belongs to
        // this record.
        APIReleaseZelVariant(macro->engine->basic, &value);
    }
    MEMFree(arguments->block);
    MEMFree(arguments->variants);
    MEMFree(arguments->strings);
    MEMFree(arguments->arrays);
    MEMFree(arguments->zeros);
    MEMFree(arguments);
}
