// "ConnectInfo": the implementation of a "ConnectInfo" description. Its attributes
// (server name or address, port, project path, component name, ...) are its
// properties: Invoke reads and writes them by index unless their flags forbid it.
#include <cstring>
#include "CoreLibrary.h"
#include "ProjectAccess.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/CompDescBuilder.h"
#include "kv/ConnectInfo.h"
#include "kv/Instance.h"

namespace {
const StaticClassDesc connectInfoTable = {
    "ConnectInfo", "ConnectInfo", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Bytes a property of a scalar type occupies in the caller's memory; 0 for the
// string type and codes that carry no value here.
size_t PropertyWidth(int32_t typeCode) {
    return KvTypeElementWidth(typeCode);
}

class ConnectInfoImpl : public ConnectInfo {
public:
    explicit ConnectInfoImpl(CompDesc* description = nullptr) : info_(description) {}
    ~ConnectInfoImpl() override { if (info_) info_->Release(); }

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;
    KvStatus SetInfoDescription(CompDesc* description) override;

private:
    KvStatus GetProperty(Attribute* attribute, void* out);
    KvStatus SetProperty(Attribute* attribute, KvPtrList* params);
    bool Refused(Attribute* attribute, uint32_t flag, int16_t error);

    CompDesc* info_;   // one reference
};

KvStatus ConnectInfoImpl::SetInfoDescription(CompDesc* description) {
    if (description) description->AddRef();
    if (info_) info_->Release();
    info_ = description;
    return KvOk;
}

bool ConnectInfoImpl::Refused(Attribute* attribute, uint32_t flag, int16_t error) {
    int16_t set = 0;
    attribute->TestFlag(flag, &set);
    if (set && GetFactory()) GetFactory()->ReportError(0, error);
    return set != 0;
}

KvStatus ConnectInfoImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    if (!info_ || (kind != 1 && kind != 2)) return KvFail;
    KvComponent* found = nullptr;
    if (info_->GetAttribute(member, &found, 0) != KvOk || !found) return KvFail;
    auto* attribute = static_cast<Attribute*>(found);
    KvStatus status = kind == 1 ? GetProperty(attribute, result) : SetProperty(attribute, params);
    found->Release();
    return status;
}

// A String property fills the "String" component that out points to; a scalar is
// copied in its type's width.
KvStatus ConnectInfoImpl::GetProperty(Attribute* attribute, void* out) {
    if (Refused(attribute, FlagNotReadable, ErrorPropertyNotReadable)) return KvFail;
    int32_t type = -1;
    const void* value = nullptr;
    attribute->GetType(&type);
    attribute->GetValue(&value);
    if (!out || !value) return KvFail;
    if (type == KvTypeString) return static_cast<KvStringBase*>(out)->SetText(static_cast<const char*>(value));
    size_t width = PropertyWidth(type);
    if (width == 0) return KvFail;
    memcpy(out, value, width);
    return KvOk;
}

KvStatus ConnectInfoImpl::SetProperty(Attribute* attribute, KvPtrList* params) {
    if (Refused(attribute, FlagNotWritable, ErrorPropertyNotWritable)) return KvFail;
    int32_t type = -1;
    attribute->GetType(&type);
    void* value = params ? params->GetAt(0) : nullptr;
    if (type == KvTypeString) {
        char* text = nullptr;
        if (!value || static_cast<KvStringBase*>(value)->GetText(&text) != KvOk) return KvFail;
        return attribute->SetValue(text ? text : "");
    }
    if (PropertyWidth(type) == 0) return KvOk;   // nothing to set for this type
    return value ? attribute->SetValue(value) : KvFail;
}

// A ConnectInfo is made only as the implementation of an instance: it exposes the
// description that instance is built on.
class ConnectInfoFactory : public KvDescribedFactory<ConnectInfoImpl> {
public:
    ConnectInfoFactory() : KvDescribedFactory<ConnectInfoImpl>("ConnectInfo", &connectInfoTable) {
        SetName("erconinf", DefaultLanguage);
    }
    KvStatus CreateInstance(KvObject* outer, KvObject** out) override {
        *out = nullptr;
        if (!outer || !core::MadeByFactoryOf(outer, "Instance")) return KvFail;
        KvComponent* description = nullptr;
        if (static_cast<Instance*>(outer)->GetAttached(&description, 0) != KvOk || !description) return KvFail;
        auto* info = new (std::nothrow) ConnectInfoImpl(static_cast<CompDesc*>(description));
        if (!info) description->Release();
        return Adopt(info, out);
    }
};

ConnectInfoFactory connectInfoFactory;
core::FactoryRegistration registration(&connectInfoFactory);
}
