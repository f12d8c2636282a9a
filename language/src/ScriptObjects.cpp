#include "ScriptObjects.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "ComponentArguments.h"
#include "LanguageImpl.h"
#include "ValueConversion.h"
#include "kv/CompDesc.h"
#include "kv/ErrorList.h"
#include "kv/Instance.h"
#include "kv/KvPtrList.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Attribute.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kvscriptnames.h"

namespace kvlang {
namespace {

constexpr int kDone = 1, kFailed = 2;
constexpr uint32_t kRequestCall = 1, kRequestGet = 3, kRequestLet = 8, kRequestSet = 24;

// A value holder of one Invoke argument, released after the call.
struct TypedArgument {
    TypeDesc type;
    void* holder = nullptr;
};

void FreeArguments(std::vector<TypedArgument>& arguments) {
    for (TypedArgument& a : arguments) FreeTypedHolder(&a.type, a.holder);
    arguments.clear();
}

std::string TextOfComponent(KvComponent* component) {
    const char* name = nullptr;
    if (component) component->GetName(&name, 0);
    return name ? name : "";
}

// A member that stands for a control's picture or cursor property, by its description.
enum class MemberKind { Picture, Cursor, Other };
MemberKind PictureOrCursor(KvComponent* member) {
    CompDesc* description = nullptr;
    const char* classText = nullptr;
    if (member->GetDescription(&description) != KvOk || !description) return MemberKind::Other;
    description->GetClassText(&classText);
    MemberKind kind = !classText                            ? MemberKind::Other
                      : strcmp(classText, "_KvPicture") == 0 ? MemberKind::Picture
                      : strcmp(classText, "_KvCursor") == 0  ? MemberKind::Cursor
                                                             : MemberKind::Other;
    description->Release();
    return kind;
}

bool IsForm(CompDesc* description) {
    const char* classText = nullptr;
    return description && description->GetClassText(&classText) == KvOk && classText && strcmp(classText, "Form") == 0;
}

}  // namespace

bool ObjectOfValue(const ZEL_VARIANT* value, ZEL_ADDR* address, uint16_t* classIndex) {
    *address = 0;
    *classIndex = 0;
    if (!value) return false;
    uint16_t type = value->type & 0xFF;
    if (value->type & 0x4000) {
        const void* place = ZelEngineAddressToPointer(value->value.ref);
        if (!place) return false;
        if (type == 12) return ObjectOfValue(static_cast<const ZEL_VARIANT*>(place), address, classIndex);
        if (type != 9) return false;
        // An Object variable: its engine address, then its class index.
        memcpy(address, place, sizeof *address);
        memcpy(classIndex, static_cast<const uint8_t*>(place) + 4, sizeof *classIndex);
        return true;
    }
    if (type == 0) return true;   // an Object variable never set: Nothing
    if (type != 9) return false;
    *address = value->value.ref;
    *classIndex = value->classIndex;
    return true;
}

ZEL_VARIANT ObjectVariant(uint32_t classType, ScriptObjectInterface* object) {
    ZEL_VARIANT v{};
    v.type = 9;
    v.classIndex = static_cast<uint16_t>(classType >> 16);
    v.value.ref = object ? object->EngineAddress() : 0;
    return v;
}

ZEL_VARIANT ScriptOwnedObject(LanguageImpl* language, uint32_t classType, ScriptObjectInterface* object) {
    ScriptClassBinding* binding = language && object ? language->FindComponentById(classType) : nullptr;
    if (binding && binding->CountsReferences()) object->AddRef();
    return ObjectVariant(classType, object);
}

// ---- ScriptObjectInterface ------------------------------------------------------------

ScriptObjectInterface::ScriptObjectInterface(KvComponent* instance, ScriptObjectInterface* scope, int32_t onDemand,
                                             ScriptClassBinding* binding)
    : onDemand_(onDemand), instance_(instance), scope_(scope), binding_(binding),
      address_(ZelPointerToEngineAddress(this)) {
    if (instance_) instance_->AddRef();
}

ScriptObjectInterface::~ScriptObjectInterface() {
    if (instance_) instance_->Release();
    // The engine takes the handle again wherever it receives the object (a member's result,
    // `_new`) and never gives those back: every one goes with the object, so the handle
    // dies and a script still naming it finds no object. An object in the engine's own
    // memory is named by its address and has no handle.
    const bool handle = address_ != static_cast<ZEL_ADDR>(reinterpret_cast<uintptr_t>(this));
    while (handle && address_ && ZelEngineAddressToPointer(address_) == this) ZelReleaseEngineHandle(address_);
}

void ScriptObjectInterface::Release() {
    if (refCount_ > 1) {
        --refCount_;
        return;
    }
    if (onDemand_ != 1 || refCount_ <= 0) return;   // lives as long as its binding, or is being released
    // Out of its binding before the instance is deactivated: deactivating a form closes
    // it, and the component's going-away event must not find (and free) this object
    // while it is being released.
    refCount_ = 0;
    ScriptClassBinding* binding = binding_;
    if (binding) binding->RemoveObject(this);
    if (instance_ && static_cast<Instance*>(instance_)->Deactivate() != KvOk) {
        refCount_ = 1;
        if (binding) binding->KeepObject(this);
        return;
    }
    delete this;
}

bool ScriptObjectInterface::Orphan() {
    if (instance_) instance_->Release();
    instance_ = nullptr;
    binding_ = nullptr;
    if (onDemand_ != 1) {   // the binding's own reference goes with the binding
        onDemand_ = 1;
        --refCount_;
    }
    return refCount_ <= 0;
}

CompDesc* ScriptObjectInterface::Description() const {
    KvComponent* description = nullptr;
    if (!instance_ || static_cast<Instance*>(instance_)->GetAttached(&description, 0) != KvOk) return nullptr;
    return static_cast<CompDesc*>(description);
}

// The implementation's own name: a control's wrapper is named after its control, while
// its description is the one of its kind, shared by every control of that kind.
std::string ScriptObjectInterface::ComponentName() const {
    KvComponent* implementation = nullptr;
    if (instance_) static_cast<Instance*>(instance_)->GetImplementation(&implementation);
    std::string name = TextOfComponent(implementation);
    if (implementation) implementation->Release();
    if (!name.empty()) return name;
    CompDesc* description = Description();
    name = TextOfComponent(description);
    if (description) description->Release();
    return name;
}

int ScriptObjectInterface::Call(const char* name, uint32_t count, const ZEL_VARIANT* const* args, ZEL_VARIANT* result,
                                ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    CompDesc* description = Description();
    if (!description || !language) {
        if (description) description->Release();
        return kFailed;
    }
    KvComponent* member = nullptr;
    int16_t position = -1;
    description->GetMethodByName(name, &member, 0);
    description->IndexOfMethod(name, &position);
    description->Release();
    if (!member || position < 0) {
        if (member) member->Release();
        return kFailed;
    }
    auto* method = static_cast<Method*>(member);
    int16_t parameterCount = -1;
    method->GetParameterCount(&parameterCount);
    std::vector<TypedArgument> arguments;
    KvPtrList list(10);
    bool ok = parameterCount == static_cast<int16_t>(count);
    for (int16_t i = 0; ok && i < parameterCount; ++i) {
        KvComponent* parameter = nullptr;
        const TypeDesc* type = nullptr;
        ok = method->GetParameter(i, &parameter) == KvOk && parameter &&
             static_cast<Parameter*>(parameter)->GetType(&type) == KvOk && type;
        TypedArgument argument;
        if (ok) argument.type = *type;
        if (parameter) parameter->Release();
        ok = ok && ScriptArgumentToHolder(&argument.type, &argument.holder, args[i], language, context) == KvOk;
        if (!ok) break;
        arguments.push_back(argument);
        list.Add(argument.holder);
    }
    TypedArgument returned;
    const TypeDesc* returnType = nullptr;
    if (ok) {
        ok = method->GetReturnType(&returnType) == KvOk && returnType;
        if (ok) returned.type = *returnType;
        ok = ok && (returned.type.kind == KvKindVariant
                        ? NewVariantResultHolder(&returned.holder, result, language, context)
                        : NewTypedHolder(&returned.type, &returned.holder, language->Cache())) == KvOk;
    }
    method->Release();
    if (ok) {
        // The current object is the component whose script makes the call, not the one
        // called: a form the call shows as a dialog is owned by the caller's form. Taken
        // as its own owner, the called form would show no dialog at all.
        // It is held without a reference, so it is forgotten once the call returns: a
        // later caller from outside any script finds none rather than a component gone.
        KvComponent* running = language->GetThreadObject(context);
        language->SetCurrentObject(running);
        if (running) running->Release();
        ok = instance_->Invoke(position, 0, &list, returned.holder) == KvOk;
        language->SetCurrentObject(nullptr);
    }
    // By-reference arguments see what the component left in their holders.
    for (size_t i = 0; ok && i < arguments.size(); ++i) {
        auto* target = const_cast<ZEL_VARIANT*>(args[i]);
        // (An array argument needs none: the component wrote into the script's array itself.)
        // (A Variant variable passed by reference needs none either: its holder is attached to it.)
        bool copied = arguments[i].type.kind == KvKindScalar ||
                      (arguments[i].type.kind == KvKindVariant && (target->type & 0xFF) != zelvar::VtVariantRef);
        if ((target->type & 0x4000) && copied) WriteBackScriptValue(&arguments[i].type, arguments[i].holder, target);
    }
    if (ok && result && returned.type.kind != KvKindVariant) {
        ZelVariantClear(result);
        ok = TypedToScriptVariant(&returned.type, returned.holder, result) == KvOk;
    }
    FreeArguments(arguments);
    FreeTypedHolder(&returned.type, returned.holder);
    return ok ? kDone : kFailed;
}

int16_t ScriptAttributePosition(CompDesc* description, const char* name) {
    int16_t position = -1;
    if (!description || !name) return -1;
    if (description->IndexOfAttribute(name, &position) == KvOk && position >= 0) return position;
    const char* stored = StoredPropertyName(name);
    position = -1;
    if (stored && description->IndexOfAttribute(stored, &position) == KvOk && position >= 0) return position;
    return -1;
}

int ScriptObjectInterface::Let(const char* name, const ZEL_VARIANT* value, ZEL_CONTEXT context) {
    CompDesc* description = Description();
    if (!value || !description) {
        if (description) description->Release();
        return kFailed;
    }
    int16_t position = ScriptAttributePosition(description, name);
    description->Release();
    return position >= 0 ? LetAt(position, value, context) : kFailed;
}

// The attribute's type code at a position of the instance's description, or -1.
int32_t ScriptObjectInterface::AttributeType(int16_t position) const {
    CompDesc* description = Description();
    if (!description) return -1;
    KvComponent* attribute = nullptr;
    int32_t code = -1;
    if (description->GetAttribute(position, &attribute, 0) == KvOk && attribute) {
        if (static_cast<Attribute*>(attribute)->GetType(&code) != KvOk) code = -1;
        attribute->Release();
    }
    description->Release();
    return code;
}

int ScriptObjectInterface::LetAt(int16_t position, const ZEL_VARIANT* value, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    int32_t code = AttributeType(position);
    if (!value || !language || !instance_ || code < 0) return kFailed;
    TypedArgument argument;
    argument.type = {KvKindScalar, code};
    bool ok = ScriptValueToTyped(&argument.type, &argument.holder, value, language->Cache()) == KvOk;
    if (ok) {
        // The assigned value travels as a one-element parameter list, as every Invoke takes it.
        KvPtrList list(1);
        list.Add(argument.holder);
        ok = instance_->Invoke(position, 2, &list, nullptr) == KvOk;
    }
    FreeTypedHolder(&argument.type, argument.holder);
    return ok ? kDone : kFailed;
}

int ScriptObjectInterface::Set(const char* name, const ZEL_VARIANT* value, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    if (!instance_ || !value || !language) return kFailed;
    void* found = nullptr;
    if (static_cast<Instance*>(instance_)->GetMember(name, &found) != KvOk || !found) return kFailed;
    auto* member = static_cast<KvComponent*>(found);   // it comes with a reference of its own
    ZEL_ADDR address = 0;
    uint16_t classIndex = 0;
    bool ok = ObjectOfValue(value, &address, &classIndex);
    // A picture or cursor member (a control's property) takes a 32-bit handle: a picture's
    // own number, a cursor record's engine address, 0 for Nothing; an object of another
    // class is refused. Any other member takes the Instance of one of this Language's
    // script objects (or none for Nothing).
    int32_t handle = 0;
    KvPtrList list(1);
    switch (PictureOrCursor(member)) {
    case MemberKind::Picture:
        ok = ok && (!address || classIndex == (language->PictureClass() >> 16));
        handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(ZelEngineAddressToPointer(address)));
        list.Add(&handle);
        break;
    case MemberKind::Cursor:
        ok = ok && (!address || classIndex == (language->CursorClass() >> 16));
        handle = static_cast<int32_t>(address);
        list.Add(&handle);
        break;
    default: {
        ScriptObjectInterface* object = language->OwnScriptObject(address);
        ok = ok && (!address || object);
        list.Add(object ? object->GetInstance() : nullptr);
        break;
    }
    }
    ok = ok && member->Invoke(0, 2, &list, nullptr) == KvOk;
    member->Release();
    return ok ? kDone : kFailed;
}

int ScriptObjectInterface::Get(const char* name, ZEL_VARIANT* result, ZEL_CONTEXT context) {
    CompDesc* description = Description();
    if (!result || !description) {
        if (description) description->Release();
        return kFailed;
    }
    int16_t position = ScriptAttributePosition(description, name);
    description->Release();
    // An attribute without a value of its own (a control's picture) is read as a member.
    if (position >= 0 && GetAt(position, result, context) == kDone) return kDone;
    return GetMember(name, result, context);
}

int ScriptObjectInterface::GetAt(int16_t position, ZEL_VARIANT* result, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    int32_t code = AttributeType(position);
    if (!result || !language || !instance_ || code < 0) return kFailed;
    TypedArgument holder;
    holder.type = {KvKindScalar, code};
    bool ok = NewTypedHolder(&holder.type, &holder.holder, language->Cache()) == KvOk;
    ok = ok && instance_->Invoke(position, 1, nullptr, holder.holder) == KvOk;
    ok = ok && TypedToScriptVariant(&holder.type, holder.holder, result) == KvOk;
    FreeTypedHolder(&holder.type, holder.holder);
    return ok ? kDone : kFailed;
}

// A control's picture or cursor member gives a picture or cursor object (a copy the
// script keeps), as LoadPicture and LoadCursor do; 0 for any other member.
int ScriptObjectInterface::GetPictureOrCursor(LanguageImpl* language, KvComponent* member, ZEL_VARIANT* result) {
    MemberKind kind = PictureOrCursor(member);
    if (kind == MemberKind::Other) return 0;
    int32_t handle = 0;
    if (member->Invoke(0, 1, nullptr, &handle) != KvOk) return kFailed;
    bool picture = kind == MemberKind::Picture;
    ZEL_VARIANT value{};
    value.type = 9;
    value.classIndex = static_cast<uint16_t>((picture ? language->PictureClass() : language->CursorClass()) >> 16);
    // The same object a script's own picture or cursor is: a picture's number as a
    // pointer's handle, a cursor record's engine address.
    value.value.ref = picture ? (handle ? ZelPointerToEngineAddress(reinterpret_cast<void*>(uintptr_t(uint16_t(handle)))) : 0)
                              : static_cast<ZEL_ADDR>(handle);
    *result = value;
    return kDone;
}

// A member the instance hands out by name (a form's control): its script object in this
// object's scope, made on the spot by the binding its description names.
int ScriptObjectInterface::GetMember(const char* name, ZEL_VARIANT* result, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    void* found = nullptr;
    if (!language || !instance_ || static_cast<Instance*>(instance_)->GetMember(name, &found) != KvOk || !found)
        return kFailed;
    auto* member = static_cast<KvComponent*>(found);
    if (int answer = GetPictureOrCursor(language, member, result); answer != 0) {
        member->Release();
        return answer;
    }
    KvComponent* implementation = nullptr;
    static_cast<Instance*>(member)->GetImplementation(&implementation);
    std::string memberName = TextOfComponent(implementation);
    if (implementation) implementation->Release();
    uint32_t classType = 0;
    ScriptObjectInterface* object = language->FindScriptObject(memberName.c_str(), this, &classType);
    if (!object) {
        KvComponent* description = nullptr;
        const char* moduleText = nullptr;
        if (static_cast<Instance*>(member)->GetAttached(&description, 0) == KvOk && description)
            static_cast<CompDesc*>(description)->GetModuleText(&moduleText);
        ScriptClassBinding* binding = moduleText ? language->FindComponentByName(moduleText) : nullptr;
        if (!binding) binding = language->FindComponentByName("Component");
        if (binding && binding->AddObject(member, &object, nullptr, 1) == KvOk) classType = binding->ClassType();
        if (description) description->Release();
    }
    member->Release();   // the member came with a reference; a script object holds its own
    if (!object) return kFailed;
    object->AddRef();
    *result = ObjectVariant(classType, object);
    return kDone;
}

// ---- ScriptClassBinding ---------------------------------------------------------------

ScriptClassBinding::ScriptClassBinding(int32_t onDemand, uint32_t classType, const char* name, CompDesc* classDesc)
    : onDemand_(onDemand), classType_(classType), name_(name ? name : ""), classDesc_(classDesc) {
    if (classDesc_) classDesc_->AddRef();
}

ScriptClassBinding::~ScriptClassBinding() {
    ReleaseAll();
    if (classDesc_) classDesc_->Release();
}

void ScriptClassBinding::ReleaseAll() {
    for (ScriptObjectInterface* object : objects_) {
        if (KvComponent* instance = object->GetInstance()) static_cast<Instance*>(instance)->Deactivate();
        delete object;
    }
    objects_.clear();
}

void ScriptClassBinding::ReleaseOnDemandObjects() {
    for (size_t i = objects_.size(); i-- > 0;)
        if (objects_[i]->OnDemand() == 1) {
            delete objects_[i];
            objects_.erase(objects_.begin() + static_cast<ptrdiff_t>(i));
        }
}

KvStatus ScriptClassBinding::AddObject(KvComponent* instance, ScriptObjectInterface** out,
                                       ScriptObjectInterface* scope, int32_t flag) {
    auto* object = new ScriptObjectInterface(instance, scope, flag, this);
    objects_.push_back(object);
    if (out) *out = object;
    return KvOk;
}

KvStatus ScriptClassBinding::CreateObject(ScriptObjectInterface** out, LanguageImpl* language, ZEL_CONTEXT context) {
    if (!out) return KvFail;
    // A form has one object: making it again hands that one out.
    if (IsForm(classDesc_) && !objects_.empty()) {
        objects_.front()->AddRef();
        if (KvComponent* instance = objects_.front()->GetInstance()) static_cast<Instance*>(instance)->SetParentWindow(nullptr);
        *out = objects_.front();
        return KvOk;
    }
    if (!language || !language->Cache()) return KvFail;
    CompDesc* description = language->ResolveComponent(name_.c_str(), context);
    if (!description) return KvFail;
    KvComponent* instance = nullptr;
    KvStatus status = language->Cache()->CreateInstance(description, &instance, nullptr);
    if (status == KvOk && instance) status = AttachObject(out, instance, description, language, context);
    else status = KvFail;
    if (instance) instance->Release();
    description->Release();
    return status;
}

KvStatus ScriptClassBinding::AttachObject(ScriptObjectInterface** out, KvComponent* instance, CompDesc* description,
                                          LanguageImpl* language, ZEL_CONTEXT context) {
    if (!out || !instance || !language) return KvFail;
    // A form of the development host lives as long as its class.
    int32_t flag = 1;
    if (IsForm(description) && language->HostKind() == 0) onDemand_ = flag = 0;
    ScriptObjectInterface* object = nullptr;
    AddObject(instance, &object, nullptr, flag);
    language->ActivateInstance(instance, context);
    language->ConnectTo(instance);
    *out = object;
    return KvOk;
}

ScriptObjectInterface* ScriptClassBinding::FindObject(const char* name, ScriptObjectInterface* scope) {
    if (!name) return nullptr;
    for (ScriptObjectInterface* object : objects_)
        if (_stricmp(object->ComponentName().c_str(), name) == 0 && (!object->Scope() || object->Scope() == scope))
            return object;
    return nullptr;
}

void ScriptClassBinding::RemoveObject(ScriptObjectInterface* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

void ScriptClassBinding::KeepObject(ScriptObjectInterface* object) { objects_.push_back(object); }

KvStatus ScriptClassBinding::ForgetInstance(KvComponent* component) {
    for (ScriptObjectInterface* object : objects_) {
        KvComponent* instance = object->GetInstance();
        KvComponent* implementation = nullptr;
        if (instance) static_cast<Instance*>(instance)->GetImplementation(&implementation);
        bool match = instance == component || (implementation && implementation == component);
        if (implementation) implementation->Release();
        if (!match) continue;
        RemoveObject(object);
        if (object->Orphan()) delete object;
        return KvOk;
    }
    return KvFail;
}

// ---- reserved members -----------------------------------------------------------------

void* ScriptObjectNew(ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    uint32_t classType = 0;
    if (!language || ZelContext(context, 6, &classType) != 0) return nullptr;
    // The class being made (its type code) names its binding.
    ScriptClassBinding* binding = language->FindComponentById(classType);
    ScriptObjectInterface* object = nullptr;
    if (!binding || binding->CreateObject(&object, language, context) != KvOk) {
        RaiseComponentError(language, context);
        return nullptr;
    }
    return object;
}

void ScriptObjectAddRef(ScriptObjectInterface* object) {
    if (object) object->AddRef();
}

void ScriptObjectDecRef(ScriptObjectInterface* object) {
    if (object) object->Release();
}

void ClearComponentErrors(LanguageImpl* language) {
    KvObject* errors = nullptr;
    ProjectCache* cache = language ? language->Cache() : nullptr;
    if (!cache || cache->GetSharedObject(1, &errors) != KvOk || !errors) return;
    static_cast<ErrorList*>(errors)->Clear();
    errors->Release();
}

void RaiseComponentError(LanguageImpl* language, ZEL_CONTEXT context) {
    std::string text;
    KvObject* errors = nullptr;
    ProjectCache* cache = language ? language->Cache() : nullptr;
    if (cache && cache->GetSharedObject(1, &errors) == KvOk && errors) {
        auto* list = static_cast<ErrorList*>(errors);
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        if (list->GetLastError(&code, &message, &source) == KvOk) {
            char* sourceText = nullptr;
            char* messageText = nullptr;
            if (source) source->GetText(&sourceText);
            if (message) message->GetText(&messageText);
            if (sourceText && *sourceText) text = std::string(sourceText) + ": ";
            if (messageText) text += messageText;
        }
        if (message) message->Release();
        if (source) source->Release();
        list->Clear();
        errors->Release();
    }
    ZEL_CONTEXT_ERROR record{440, text.c_str(), 999, 1};
    ZelContext(context, 12, &record);
}

uint32_t DispatchDynamicInvoke(ScriptObjectInterface* object, uint32_t, const char* name, uint32_t count,
                               ZEL_VARIANT* arguments, uint32_t, const char**, uint32_t request, ZEL_VARIANT* value,
                               uint32_t, ZEL_CONTEXT context) {
    // What the error list holds from before is no part of this call's failure.
    ClearComponentErrors(LanguageImpl::OfContext(context));
    if (!object) return kFailed;
    if (!name) return 14;
    // arguments[0] is the object itself; the script's arguments follow in source order.
    std::vector<const ZEL_VARIANT*> args;
    for (uint32_t i = 1; i < count; ++i) args.push_back(&arguments[i]);
    uint32_t n = static_cast<uint32_t>(args.size());
    int answer = kFailed;
    if (request == kRequestCall || request == kRequestGet) {
        answer = object->Call(name, n, args.data(), request == kRequestGet ? value : nullptr, context);
        if (answer != kDone && request == kRequestGet && n == 0) answer = object->Get(name, value, context);
    } else if (request == kRequestLet && n == 0) {
        answer = object->Let(name, value, context);
    } else if (request == kRequestSet && n == 0) {
        answer = object->Set(name, value, context);
    }
    if (answer == kDone) return 1;
    RaiseComponentError(LanguageImpl::OfContext(context), context);
    return kFailed;
}

}  // namespace kvlang
