#include "AttributeComponents.h"
#include "kv/KvFactory.h"
#include "ControlClasses.h"
#include "ControlProperties.h"
#include "kvvb.h"

namespace formcomp {

MemberComponent::MemberComponent(KvComponent* holder, ControlResolver resolve) : holder_(holder), resolve_(resolve) {
    holder_->AddRef();
}

MemberComponent::~MemberComponent() {
    if (description_) description_->Release();
    description_ = nullptr;
    holder_->Release();
}

KvStatus MemberComponent::GetDescription(CompDesc** out, int16_t) {
    *out = description_;
    if (!description_) return KvFail;
    description_->AddRef();
    return KvOk;
}

bool MemberComponent::Describe(KvFactory* factory, const char* classText, const char* name) {
    CompDesc* description = nullptr;
    if (!factory || factory->Create("CompDesc", &description) != KvOk || !description) return false;
    description->SetClassText(classText);
    description->SetName(name, 0);
    if (description_) description_->Release();
    description_ = description;
    return true;
}

namespace {

enum : int16_t { InvokeGet = 1, InvokeSet = 2 };

class AttributeComponent : public MemberComponent {
public:
    using MemberComponent::MemberComponent;

    // A get hands out the property's value, a set stores one; the member number is not used. The
    // value is a 32-bit handle: a picture's number, or the engine address of a cursor
    // record. The property keeps a copy of its own (the engine frees what a property
    // held when it changes), so the caller's picture or cursor stays valid.
    KvStatus Invoke(int16_t, int16_t kind, KvPtrList* params, void* result) override {
        if (kind == InvokeGet) return result ? HandOut(static_cast<int32_t*>(result)) : KvFail;
        const void* value = params ? params->GetAt(0) : nullptr;
        int position = kind == InvokeSet && value ? Position() : -1;
        if (position < 0) return KvFail;
        int32_t handle = *static_cast<const int32_t*>(value);
        LPARAM copy = 0;
        if (IsCursor()) {
            void* cursor = nullptr;
            if (void* record = handle ? ZelEngineAddressToPointer(ZEL_ADDR(handle)) : nullptr) TRCopyCursor(&cursor, record);
            if (handle && !cursor) return KvFail;
            copy = LPARAM(cursor);
        } else {
            copy = handle ? LPARAM(TRCopyHPic(HPIC(handle))) : 0;
        }
        return TRSetControlProperty(CurrentControl(), UINT(position), copy) == 0 ? KvOk : KvFail;
    }

    // The engine's value of the property: 0xFF00 when there is one, -1 when it is 0.
    KvStatus GetValue(LPARAM* out) override {
        int position = Position();
        if (position < 0) return KvFail;
        *out = 0;
        TRGetControlProperty(CurrentControl(), UINT(position), out);
        return *out ? KvStatus(0xFF00) : KvFail;
    }

private:
    // A copy of the property's picture or cursor for the caller to keep, as the same
    // 32-bit handle a set takes; 0 when the property holds none.
    KvStatus HandOut(int32_t* out) {
        int position = Position();
        LPARAM value = 0;
        if (position < 0 || TRGetControlProperty(CurrentControl(), UINT(position), &value) != 0) return KvFail;
        *out = 0;
        if (!value) return KvOk;
        if (IsCursor()) {
            void* copy = nullptr;
            TRCopyCursor(&copy, reinterpret_cast<void*>(value));
            *out = copy ? int32_t(ZelPointerToEngineAddress(copy)) : 0;
        } else {
            *out = TRCopyHPic(HPIC(value));
        }
        return KvOk;
    }
    bool IsCursor() {
        const char* classText = nullptr;
        return description_ && description_->GetClassText(&classText) == KvOk && classText &&
               lstrcmpA(classText, "_KvCursor") == 0;
    }
    // The property's position in the control's class, found by the description's name.
    int Position() {
        const char* name = nullptr;
        if (!description_ || description_->GetName(&name, 0) != KvOk) return -1;
        return PropertyPosition(CurrentControl(), name);
    }
};

}  // namespace

KvComponent* NewAttributeComponent(KvComponent* holder, ControlResolver resolve, const char* classText,
                                   const char* property) {
    KvFactory* factory = ControlFactory();
    if (!holder || !factory) return nullptr;
    auto* component = new (std::nothrow) AttributeComponent(holder, resolve);
    if (!component) return nullptr;
    component->SetFactory(factory);
    component->AddRef();
    component->Describe(factory, classText, property);
    return component;
}

}  // namespace formcomp
