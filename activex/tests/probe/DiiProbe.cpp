// "OleDiiProbe": a component that resolves automation names itself. Its class description
// has no members; its link carries an attribute named "DII", so the automation object
// asks it for DISPIDs (invoke kind 8) and hands it every argument as given.
//   Value     (1000) a variant it keeps: get, put, or a method call without arguments
//   Sum       (1001) the sum of any number of numbers, at least one
//   Describe  (1002) its arguments as text, "-" for one not given; parameters first,
//                    second, third (names resolvable as the DISPIDs 0, 1, 2)
#include <oleauto.h>
#include <cstring>
#include <string>
#include "ProbeErrors.h"
#include "kv/Attribute.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"
#include "kv/OleArray.h"
#include "kv/OleVariant.h"
#include "kv/VisualComponent.h"

namespace {
enum : int16_t { ValueId = 1000, SumId, DescribeId };
constexpr int16_t ResolveNames = 8;
const char* const memberNames[] = {"Value", "Sum", "Describe"};
const char* const describeParameters[] = {"first", "second", "third"};

// The implementation behind an OLE value instance of the argument list, or null.
template <class Value>
Value* ImplementationOf(void* instance) {
    KvComponent* impl = nullptr;
    if (!instance || static_cast<Instance*>(instance)->GetImplementation(&impl) != KvOk || !impl) return nullptr;
    impl->Release();   // the instance holds it for the call
    return static_cast<Value*>(impl);
}

// The VARIANT an "OleVariant" list item stands for, or null.
VARIANT* VariantOf(void* instance) {
    auto* value = ImplementationOf<OleVariant>(instance);
    VARIANT* variant = nullptr;
    return value && value->GetVariant(&variant) == KvOk ? variant : nullptr;
}

int IndexIn(const char* const* names, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (KvString(names[i]) == name) return i;
    return -1;
}

class OleDiiProbe : public VisualComponent {
public:
    OleDiiProbe() { VariantInit(&value_); }
    ~OleDiiProbe() override { VariantClear(&value_); }
    KvStatus GetDesignSize(RECT* out) override { *out = {0, 0, 10, 10}; return KvOk; }
    KvStatus SetFrameRect(const RECT*) override { return KvOk; }

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
        if (kind == ResolveNames) return Resolve(params);
        const int16_t count = params ? params->GetCount() : 0;
        switch (member) {
        case ValueId:
            if (kind == 2) return count == 1 && VariantOf(params->GetAt(0)) &&
                                          SUCCEEDED(VariantCopyInd(&value_, VariantOf(params->GetAt(0))))
                                      ? KvOk
                                      : Refuse("Value takes one value", 1000);
            if (count != 0) return Refuse("Value takes no arguments", 1000);
            return Answer(result, &value_);
        case SumId: return Sum(params, count, result);
        case DescribeId: return Describe(params, count, result);
        default: return Refuse("No such member", 1099);
        }
    }

private:
    // names (String array), locale (Long variant, which takes the answer), ids (Long array).
    KvStatus Resolve(KvPtrList* params) {
        if (!params || params->GetCount() != 3) return KvFail;
        auto* names = ImplementationOf<KvArrayBase>(params->GetAt(0));
        VARIANT* answer = VariantOf(params->GetAt(1));
        auto* ids = ImplementationOf<KvArrayBase>(params->GetAt(2));
        int32_t low = 0, high = -1;
        if (!names || !answer || !ids || V_VT(answer) != VT_I4 || names->GetLBound(1, &low) != KvOk ||
            names->GetUBound(1, &high) != KvOk)
            return KvFail;
        HRESULT outcome = S_OK;
        int member = -1;
        for (int32_t i = low; i <= high; ++i) {
            char* name = nullptr;
            if (names->GetElement(1, &i, &name) != KvOk || !name) return KvFail;
            int32_t id = DISPID_UNKNOWN;
            if (i == low) {
                member = IndexIn(memberNames, 3, name);
                if (member >= 0) id = ValueId + member;
            } else if (ValueId + member == DescribeId) {
                id = IndexIn(describeParameters, 3, name);
            }
            if (id == DISPID_UNKNOWN) outcome = DISP_E_UNKNOWNNAME;
            if (ids->PutElement(1, &i, &id) != KvOk) return KvFail;
        }
        V_I4(answer) = outcome;
        return KvOk;
    }

    KvStatus Sum(KvPtrList* params, int16_t count, void* result) {
        if (count == 0) return Refuse("Sum needs at least one number", 1001);
        VARIANT total;
        VariantInit(&total);
        V_VT(&total) = VT_R8;
        V_R8(&total) = 0;
        for (int16_t i = 0; i < count; ++i) {
            VARIANT* given = VariantOf(params->GetAt(i));
            VARIANT number;
            VariantInit(&number);
            if (!given || FAILED(VariantChangeType(&number, given, 0, VT_R8)))
                return Refuse("Sum takes numbers only", 1002);
            V_R8(&total) += V_R8(&number);
        }
        return Answer(result, &total);
    }

    KvStatus Describe(KvPtrList* params, int16_t count, void* result) {
        std::wstring text = std::to_wstring(count) + L":";
        for (int16_t i = 0; i < count; ++i) {
            VARIANT* given = VariantOf(params->GetAt(i));
            VARIANT shown;
            VariantInit(&shown);
            text += i ? L"|" : L" ";
            if (!given) {
                text += L"-";
            } else if (SUCCEEDED(VariantChangeType(&shown, given, 0, VT_BSTR))) {
                text += V_BSTR(&shown);
                VariantClear(&shown);
            } else {
                text += L"?";
            }
        }
        VARIANT answer;
        VariantInit(&answer);
        V_VT(&answer) = VT_BSTR;
        V_BSTR(&answer) = SysAllocString(text.c_str());
        KvStatus status = Answer(result, &answer);
        VariantClear(&answer);
        return status;
    }

    // The result holder is an "OleVariant" instance over the caller's result, when it wants one.
    static KvStatus Answer(void* result, VARIANT* value) {
        if (!result) return KvOk;
        VARIANT* into = VariantOf(result);
        return into && SUCCEEDED(VariantCopy(into, value)) ? KvOk : KvFail;
    }

    KvStatus Refuse(const char* text, int16_t code) { return RefuseCall(GetFactory(), "OleDiiProbe", text, code); }

    VARIANT value_;
};

const StaticClassDesc diiTable = {"OleDiiProbe", "OleDiiProbe", "", 0, 0, 0, 0, 0,
                                  nullptr, nullptr, nullptr, nullptr, nullptr};

// The link that marks the class: a description carrying an attribute named "DII", added
// when the environment first asks for the class description.
class DiiFactory : public KvDescribedFactory<OleDiiProbe> {
public:
    DiiFactory() : KvDescribedFactory<OleDiiProbe>("OleDiiProbe", &diiTable) {}
    KvStatus GetClassDescription(CompDesc** out) override {
        if (!linkAdded_ && classDescription_ && AddLink() == KvOk) linkAdded_ = true;
        return KvDescribedFactory<OleDiiProbe>::GetClassDescription(out);
    }

private:
    KvStatus AddLink() {
        CompDesc* link = nullptr;
        Attribute* marker = nullptr;
        KvStatus status = Create("CompDesc", &link);
        if (status == KvOk) status = Create("Attribute", &marker);
        if (status == KvOk) {
            link->SetName("OleDiiProbe", 0);
            marker->SetName("DII", 0);
            marker->SetType(KvTypeLong);
            status = link->AddAttribute(marker);
        }
        if (status == KvOk) status = classDescription_->AddLink(link);
        if (marker) marker->Release();
        if (link) link->Release();
        return status;
    }
    bool linkAdded_ = false;
};

DiiFactory diiFactory;
}

KvFactory* DiiProbeFactory() { return &diiFactory; }
