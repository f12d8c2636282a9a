// Name lookup of a component that resolves names itself: the names go to it in a String
// array with the locale in a variant, it fills a Long array with the DISPIDs and leaves
// its answer (an HRESULT) in the locale variant.
#include <string>
#include "AutoObject.h"
#include "TextConversion.h"
#include "ValueInstance.h"
#include "kv/OleArray.h"
#include "kv/OleVariant.h"

namespace kvole {
namespace {
constexpr int16_t InvokeResolveNames = 8;

// The three value instances of one lookup, released whatever way it ends.
struct LookupValues {
    ~LookupValues() {
        for (KvComponent* instance : {names, locale, ids})
            if (instance) instance->Release();
    }
    KvComponent* names = nullptr;
    KvComponent* locale = nullptr;
    KvComponent* ids = nullptr;
};

// One-dimensional array of `count` elements of `typeCode`, numbered from 0.
bool ShapeArray(KvComponent* impl, int32_t typeCode, UINT count) {
    auto* array = static_cast<OleArray*>(impl);
    TypeDesc element{KvKindScalar, typeCode};
    return array->SetElementType(&element) == KvOk && array->SetDimensionCount(1) == KvOk &&
           array->SetBounds(1, 0, static_cast<int32_t>(count) - 1) == KvOk && array->Allocate() == KvOk;
}
}

HRESULT AutoObject::ResolveNamesByComponent(LPOLESTR* names, UINT count, LCID lcid, DISPID* out) {
    if (count > INT16_MAX) return E_INVALIDARG;
    LookupValues values;
    KvComponent* namesImpl = nullptr;
    KvComponent* localeImpl = nullptr;
    KvComponent* idsImpl = nullptr;
    if (FAILED(NewValueInstance(environment, "OleArray", &values.names, &namesImpl)) ||
        FAILED(NewValueInstance(environment, "OleArray", &values.ids, &idsImpl)) ||
        FAILED(NewValueInstance(environment, "OleVariant", &values.locale, &localeImpl)))
        return E_OUTOFMEMORY;
    int32_t locale = static_cast<int32_t>(lcid);
    TypeDesc longType{KvKindScalar, KvTypeLong};
    if (static_cast<OleVariant*>(localeImpl)->SetValue(&longType, &locale) != KvOk) return E_OUTOFMEMORY;
    if (!ShapeArray(namesImpl, KvTypeString, count) || !ShapeArray(idsImpl, KvTypeLong, count)) return E_OUTOFMEMORY;
    for (UINT i = 0; i < count; ++i) {
        std::string name = AnsiFromWide(names[i]);
        const char* text = name.c_str();
        int32_t subscript = static_cast<int32_t>(i);
        if (static_cast<OleArray*>(namesImpl)->PutElement(1, &subscript, &text) != KvOk) return E_OUTOFMEMORY;
    }
    KvPtrList list(3);
    list.Add(values.names);
    list.Add(values.locale);
    list.Add(values.ids);
    if (static_cast<KvComponent*>(instance)->Invoke(0, InvokeResolveNames, &list, nullptr) != KvOk) return E_OUTOFMEMORY;
    for (UINT i = 0; i < count; ++i) {
        int32_t subscript = static_cast<int32_t>(i), id = DISPID_UNKNOWN;
        if (static_cast<OleArray*>(idsImpl)->GetElement(1, &subscript, &id) != KvOk) return E_OUTOFMEMORY;
        out[i] = id;
    }
    VARIANT* answer = nullptr;
    VARIANT status;
    VariantInit(&status);
    if (static_cast<OleVariant*>(localeImpl)->GetVariant(&answer) != KvOk || !answer) return E_OUTOFMEMORY;
    if (V_VT(answer) == VT_ERROR) return V_ERROR(answer);
    if (FAILED(VariantChangeType(&status, answer, 0, VT_I4))) return E_FAIL;
    return static_cast<HRESULT>(V_I4(&status));
}

}
