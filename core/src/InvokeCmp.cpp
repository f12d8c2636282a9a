// "InvokeCmp": the record of one invocation (kind, member, typed arguments, result)
// that the remote-invocation components build, marshal and carry out. Scalar arguments
// are copied onto the heap and object arguments referenced; both are freed with it.
#include <cstdlib>
#include <cstring>
#include "CoreLibrary.h"
#include "ImplementationAccess.h"
#include "kv/InvokeCmp.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace {
// Bytes of a scalar copy of a type code; 0 for the string type and codes that copy nothing.
size_t CopyWidth(int32_t typeCode) {
    return typeCode == KvTypeNone ? 4 : KvTypeElementWidth(typeCode);
}

class InvokeCmpImpl : public InvokeCmp {
public:
    InvokeCmpImpl(KvObject* environment, KvObject* transport) : environment_(environment), transport_(transport) {}
    ~InvokeCmpImpl() override;

    KvStatus SetMember(int16_t member) override { member_ = member; return KvOk; }
    KvStatus GetMember(int16_t* out) override { *out = member_; return KvOk; }
    KvStatus SetKind(int32_t kind) override { kind_ = kind; return KvOk; }
    KvStatus GetKind(int32_t* out) override { *out = kind_; return KvOk; }
    KvStatus InsertArgument(int16_t index, const void* value, int32_t typeCode) override;
    KvStatus InsertArgumentObject(int16_t index, KvComponent* component) override;
    KvStatus LoadArgumentObject(int16_t index, const char* className, Stream* stream) override;
    KvStatus InsertNewArgument(int16_t index, const char* className) override;
    KvStatus GetArgumentAt(int16_t index, void** out) override { *out = arguments_->GetAt(index); return KvOk; }
    KvStatus GetArgument(int16_t index, void** out) override { return GetArgumentAt(index, out); }
    KvStatus SetArgumentList(KvPtrList* list) override { arguments_ = list ? list : &ownArguments_; return KvOk; }
    KvStatus GetArgumentList(KvPtrList** out) override { *out = arguments_; return KvOk; }
    KvStatus NewResultObject(const char* className) override;
    KvStatus SetResult(const void* value, int32_t typeCode) override;
    KvStatus SetResultObject(void* result) override { result_ = result; return KvOk; }
    KvStatus GetResultObject(void** out) override { *out = result_; return KvOk; }
    KvStatus SetConnection(int32_t connection) override { connection_ = connection; return KvOk; }
    KvStatus GetConnection(int32_t* out) override { *out = connection_; return KvOk; }
    KvStatus PutToTarget(intptr_t value) override;
    KvStatus GetFromTarget(intptr_t* out) override;
    KvStatus SetComponentId(int32_t id) override { componentId_ = id; return KvOk; }
    KvStatus GetComponentId(int32_t* out) override { *out = componentId_; return KvOk; }
    KvStatus SetRemote(KvComponent* remote) override { remote_ = remote; return KvOk; }
    KvStatus GetRemote(KvComponent** out) override { *out = remote_; return KvOk; }
    KvStatus SetStatus(int16_t status) override { status_ = status; return KvOk; }
    KvStatus GetStatus(int16_t* out) override { *out = status_; return KvOk; }
    KvStatus SetResultType(int16_t typeCode) override { resultType_ = typeCode; return KvOk; }
    KvStatus GetResultType(int16_t* out) override { *out = resultType_; return KvOk; }

private:
    KvStatus CopyValue(const void* value, int32_t typeCode, void** out);
    KvStatus CreateObject(const char* className, KvObject** out);
    void Own(KvObject* object) { ownedObjects_.Add(object); ++ownedCount_; }
    bool IsScalarCopy(const void* argument) const {
        for (int16_t i = 0; i < scalarCopies_.GetCount(); ++i)
            if (scalarCopies_.GetAt(i) == argument) return true;
        return false;
    }

    int32_t kind_ = 0;
    KvPtrList ownArguments_{100};
    KvPtrList* arguments_ = &ownArguments_;
    KvPtrList scalarCopies_{10};
    int16_t scalarCount_ = 0;
    KvPtrList ownedObjects_{10};
    int16_t ownedCount_ = 0;
    int16_t member_ = 0;
    int32_t connection_ = 0;
    void* result_ = nullptr;
    int32_t componentId_ = 0;
    KvComponent* remote_ = nullptr;
    int16_t status_ = 0;
    int16_t resultType_ = 0;
    KvObject* environment_;       // no reference
    KvObject* transport_;         // one reference, or null
};

InvokeCmpImpl::~InvokeCmpImpl() {
    for (int16_t i = 0; i < scalarCopies_.GetCount(); ++i) free(scalarCopies_.GetAt(i));
    for (int16_t i = 0; i < ownedObjects_.GetCount(); ++i) static_cast<KvObject*>(ownedObjects_.GetAt(i))->Release();
    if (transport_) transport_->Release();
}

// A copy of the value by type code: a heap copy of a scalar, a new "String" for a
// text, null for a code that copies nothing. The copy is recorded for freeing.
KvStatus InvokeCmpImpl::CopyValue(const void* value, int32_t typeCode, void** out) {
    *out = nullptr;
    if (typeCode == KvTypeString) {
        KvObject* text = nullptr;
        KvStatus status = GetFactory() ? GetFactory()->CreateComponent("String", &text) : KvFail;
        if (status != KvOk || !text) return status != KvOk ? status : KvFail;
        static_cast<KvStringBase*>(text)->SetText(static_cast<const char*>(value));
        Own(text);
        *out = text;
        return KvOk;
    }
    size_t width = CopyWidth(typeCode);
    if (width == 0) return KvOk;
    if (!value) return KvFail;
    void* copy = malloc(width);
    if (!copy) return KvFail;
    memcpy(copy, value, width);
    scalarCopies_.Add(copy);
    ++scalarCount_;
    *out = copy;
    return KvOk;
}

KvStatus InvokeCmpImpl::InsertArgument(int16_t index, const void* value, int32_t typeCode) {
    void* copy = nullptr;
    KvStatus status = CopyValue(value, typeCode, &copy);
    if (status != KvOk) return status;
    arguments_->InsertAt(index, copy);   // a code that copies nothing keeps its position
    return KvOk;
}

KvStatus InvokeCmpImpl::InsertArgumentObject(int16_t index, KvComponent* component) {
    if (!component) return KvFail;
    component->AddRef();
    arguments_->InsertAt(index, component);
    Own(component);
    return KvOk;
}

// Class names reach the record from a peer's messages, so only a plain class name is
// taken: letters, digits and underscores. A component path ("{file}project|component")
// would open project files and make described components of the peer's choice.
bool IsPlainClassName(const char* name) {
    if (!name || !*name) return false;
    size_t length = 0;
    for (const char* c = name; *c; ++c, ++length) {
        bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
        bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_') return false;
        if (length >= 255) return false;
    }
    return true;
}

// An object of a class made as an instance through the environment when a factory
// serves the class, or directly by the factory otherwise; never by resolving the name
// as a path. "KVARRAY" is the wire name of "Array".
KvStatus InvokeCmpImpl::CreateObject(const char* className, KvObject** out) {
    *out = nullptr;
    if (!IsPlainClassName(className)) return KvFail;
    const char* name = KvString(className).Compare("KVARRAY", 1) == 0 ? "Array" : className;
    KvStatus status = KvFail;
    auto* cache = static_cast<ProjectCache*>(environment_);
    KvFactory* factory = nullptr;
    if (cache && cache->GetFactory(name, &factory) == KvOk && factory) {
        KvComponent* instance = nullptr;
        status = cache->CreateInstanceByName(name, &instance, nullptr);
        *out = instance;
    }
    if (factory) factory->Release();
    if (status != KvOk || !*out) status = GetFactory() ? GetFactory()->CreateComponent(name, out) : KvFail;
    return *out ? status : KvFail;
}

KvStatus InvokeCmpImpl::InsertNewArgument(int16_t index, const char* className) {
    KvObject* made = nullptr;
    KvStatus status = CreateObject(className, &made);
    if (status != KvOk) return status;
    arguments_->InsertAt(index, made);
    Own(made);
    return KvOk;
}

// An argument already in the list loads in place; past the list's end a new object of
// the class is appended first.
KvStatus InvokeCmpImpl::LoadArgumentObject(int16_t index, const char* className, Stream* stream) {
    if (!stream || index < 0) return KvFail;
    if (index >= arguments_->GetCount()) {
        KvStatus status = InsertNewArgument(index, className);
        if (status != KvOk) return status;
        index = static_cast<int16_t>(arguments_->GetCount() - 1);
    }
    auto* argument = static_cast<KvComponent*>(arguments_->GetAt(index));
    if (!argument || IsScalarCopy(argument)) return KvFail;   // no object to load into
    return argument->Load(stream, static_cast<uint32_t>(-1)) == KvOk ? KvOk : KvFail;
}

KvStatus InvokeCmpImpl::NewResultObject(const char* className) {
    KvObject* made = nullptr;
    KvStatus status = CreateObject(className, &made);
    if (status != KvOk) return status;
    Own(made);
    result_ = made;
    return KvOk;
}

KvStatus InvokeCmpImpl::SetResult(const void* value, int32_t typeCode) {
    void* copy = nullptr;
    KvStatus status = CopyValue(value, typeCode, &copy);
    if (status == KvOk) result_ = copy;
    return status;
}

KvStatus InvokeCmpImpl::PutToTarget(intptr_t value) {
    if (!transport_) return KvFail;
    static_cast<core::Transport*>(transport_)->PutValue(value, connection_);
    return KvOk;
}

KvStatus InvokeCmpImpl::GetFromTarget(intptr_t* out) {
    if (!transport_) return KvFail;
    intptr_t value = 0;
    static_cast<core::Transport*>(transport_)->GetValue(&value, connection_);
    *out = value;
    return KvOk;
}

// Each record takes the environment its factory serves and the shared transport
// (service 13) when there is one.
class InvokeCmpFactory : public KvFactory {
public:
    InvokeCmpFactory() : KvFactory("InvokeCmp") {}
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        KvObject* transport = nullptr;
        if (GetService(ServiceWinSocket, &transport) != KvOk) transport = nullptr;
        auto* record = new (std::nothrow) InvokeCmpImpl(environment_, transport);
        if (!record && transport) transport->Release();
        return Adopt(record, out);
    }
};

InvokeCmpFactory invokeCmpFactory;
core::FactoryRegistration registration(&invokeCmpFactory);
}
