/*
 * Ties a Basic instance to the component world. Attaching stores this object's engine address in
 * object long 0 of the instance, and a callback that has only a context finds its Language again
 * through that slot. Script classes are kept as bindings in one owned list, each with its script
 * objects, and lookups by name, class type or address walk that list. Detaching drops the
 * on-demand classes and rebuilds the globals, while the link to the instance stays. Events of
 * connected components arrive in Invoke, which keeps the bindings in step with renames and
 * removals.
 */
#include "LanguageImpl.h"
#include "FormsEngine.h"
#include "Registrations.h"
#include "kv/CompDesc.h"
#include "kv/FormManager.h"
#include "kv/Instance.h"
#include "kv/KvFactory.h"
#include "kv/KvPtrList.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace kvlang {
namespace {
constexpr int16_t kEventRemoved = -9995;
}

LanguageImpl::LanguageImpl(KvObject* environment) : environment_(environment) {}

LanguageImpl::~LanguageImpl() {
    // The bindings go first, while the engine handle still leads to this Language.
    ResetComponents();
    ReleaseEngineLink();
}

int16_t LanguageImpl::GetProjectByName(const char* name, Project** out) {
    if (!out) return 0;
    *out = nullptr;
    // The result is already null here, so a caller that ignores the 0 still sees no project.
    ProjectCache* cache = Cache();
    KvComponent* project = nullptr;
    if (!name || !cache || cache->GetProjectByName(name, &project) != KvOk || !project) return 0;
    *out = static_cast<Project*>(project);
    return 1;
}

// An environment given to the constructor wins over the factory's, and with neither the result is
// null. The cast is unchecked, so the environment has to be a ProjectCache.
ProjectCache* LanguageImpl::Cache() const {
    KvObject* environment = environment_ ? environment_ : (GetFactory() ? GetFactory()->Environment() : nullptr);
    return static_cast<ProjectCache*>(environment);
}

// The Basic instance may already be gone (its forms engine ends before the FormManager
// releases the Language): only the handle is given back, so that a callback still
// holding it finds no Language rather than a freed one.
void LanguageImpl::ReleaseEngineLink() {
    if (selfHandle_) ZelReleaseEngineHandle(selfHandle_);
    // Zeroed so that a second call does nothing: both AttachBasic and the destructor come through
    // here.
    selfHandle_ = 0;
}

// Goes from the context to its instance (item 0), then to the handle AttachBasic left in that
// instance's object long 0. An instance whose slot is empty gives null.
LanguageImpl* LanguageImpl::OfContext(ZEL_CONTEXT context) {
    uint32_t instance = 0, self = 0;
    if (!context || ZelContext(context, 0, &instance) != 0 || !instance) return nullptr;
    if (ZelGetObjLong(ZelEngineAddressToPointer(instance), 0, &self) != 0 || !self) return nullptr;
    return static_cast<LanguageImpl*>(ZelEngineAddressToPointer(self));
}

KvStatus LanguageImpl::Attach(FormManager* host, int32_t hostKind) {
    if (!host) return KvFail;
    UINT* engine = nullptr;
    // An engine number of 0 counts as no engine, just like a failed call.
    if (host->GetEngineInstance(&engine) != KvOk || !engine || !*engine) return KvFail;
    engineInstance_ = *engine;
    // The forms engine owns the Basic instance of its scripts; until its script support
    // has started there is nothing to decorate.
    ZEL_INSTANCE basic = FormsEngineBasicInstance(engineInstance_);
    if (!basic) return KvFail;
    return AttachBasic(host, hostKind, basic);
}

KvStatus LanguageImpl::AttachBasic(FormManager* host, int32_t hostKind, ZEL_INSTANCE basic) {
    if (!basic) return KvFail;
    // Kept without a reference of its own; GetHost adds one for its caller.
    host_ = host;
    hostKind_ = hostKind;
    basic_ = basic;
    // Attaching again gives back the earlier handle first, so this Language holds at most one at a
    // time.
    ReleaseEngineLink();
    selfHandle_ = ZelPointerToEngineAddress(this);
    // Slot 0 must exist before it can be written. An instance that already has more object longs
    // keeps its count.
    if (ZelGetObjLongCount(basic_) < 1) ZelSetObjLongCount(basic_, 1);
    // Without this slot OfContext could not find the Language, so attaching stops before any
    // callback is installed.
    if (ZelSetObjLong(basic_, 0, selfHandle_) != 0) return KvFail;
    // The security callback is installed before anything else, so no script of this
    // instance runs a protected action unasked.
    ZelSetSecurityCallBack(basic_, &OnEngineSecurityQuery);
    Registrations::RegisterAll(this);
    ZEL_CALLBACK_PAIR resolver{0, reinterpret_cast<ZEL_HOST_CALLBACK>(&Registrations::OnEngineUnknownName)};
    if (ZelRegisterCallbacks(basic_, 1, &resolver) != 0)
        MessageBoxA(nullptr, "ZelRegisterCallbacks", "callback could not be registered", MB_OK | MB_TASKMODAL);
    // The new flag is added to those already set. A failure here or in the callback registration
    // above is shown in a message box, and the attach still ends with KvOk.
    if (ZelSetInstanceFlags(basic_, ZelGetInstanceFlags(basic_) | 2) != 0)
        MessageBoxA(nullptr, "ZelSetInstanceFlags", "failed", MB_OK | MB_TASKMODAL);
    return KvOk;
}

KvStatus LanguageImpl::CreateGlobals() { return Registrations::CreateGlobals(this); }

KvStatus LanguageImpl::Detach() {
    // Nothing was ever attached, so there is nothing to undo.
    if (!basic_) return KvOk;
    ZelFreeAllGlobals(basic_);
    // Runs from the back because erasing shifts the later entries down. With three bindings,
    // erasing number 1 moves number 2 into its place, and that one has already been visited. The
    // test before the decrement also ends the loop at 0 without wrapping the unsigned index.
    for (size_t i = bindings_.size(); i-- > 0;) {
        ScriptClassBinding* binding = bindings_[i];
        // A class made on demand is unregistered and deleted whole; any other keeps its binding
        // and gives up only its on-demand objects.
        if (binding->OnDemand() == 1) {
            ZelUnregisterType(basic_, binding->Name().c_str());
            bindings_.erase(bindings_.begin() + static_cast<ptrdiff_t>(i));
            delete binding;
        } else {
            binding->ReleaseOnDemandObjects();
        }
    }
    ZelUnregisterClean(basic_, nullptr);
    // Positions handed out by MemberNamePosition lose their meaning here, and the next name added
    // gets position 0 again.
    memberNames_.clear();
    // The globals were freed above, so they are made anew, and the result of that is the result of
    // Detach.
    return CreateGlobals();
}

// Deletes the bindings without unregistering their types from the engine, unlike Detach. The
// clipboard object's pointer is only forgotten here.
void LanguageImpl::ResetComponents() {
    for (ScriptClassBinding* binding : bindings_) delete binding;
    bindings_.clear();
    clipboardObject_ = nullptr;
}

KvStatus LanguageImpl::GetHostKind(int32_t* out) {
    if (!out) return KvFail;
    *out = hostKind_;
    return KvOk;
}

KvStatus LanguageImpl::GetHost(FormManager** out) {
    if (!out || !host_) return KvFail;
    // The caller receives a reference and has to release it.
    host_->AddRef();
    *out = host_;
    return KvOk;
}

KvStatus LanguageImpl::GetCurrentObject(KvComponent** out) {
    if (!out || !currentObject_) return KvFail;
    currentObject_->AddRef();
    *out = currentObject_;
    return KvOk;
}

KvStatus LanguageImpl::SetMode(int32_t mode) {
    // Runs while mode_ still holds the old value. Its result is not looked at, so the mode changes
    // in either case.
    Detach();
    mode_ = mode;
    return KvOk;
}

KvStatus LanguageImpl::GetMode(int32_t* out) {
    if (!out) return KvFail;
    *out = mode_;
    return KvOk;
}

// Names are compared without regard to case, as Basic does. A null name finds nothing, which lets
// callers pass on a name they could not obtain.
ScriptClassBinding* LanguageImpl::FindComponentByName(const char* name) {
    if (!name) return nullptr;
    for (ScriptClassBinding* binding : bindings_)
        if (_stricmp(binding->Name().c_str(), name) == 0) return binding;
    return nullptr;
}

ScriptClassBinding* LanguageImpl::FindComponentById(uint32_t classType) {
    for (ScriptClassBinding* binding : bindings_)
        if (binding->ClassType() == classType) return binding;
    return nullptr;
}

ScriptClassBinding* LanguageImpl::CreateBinding(const char* name, uint32_t classType, int32_t flag,
                                                CompDesc* description) {
    // A binding of that name is returned as it stands; the class type, flag and description passed
    // in are then ignored.
    if (ScriptClassBinding* existing = FindComponentByName(name)) return existing;
    auto* binding = new ScriptClassBinding(flag, classType, name, description);
    // The list owns the binding from here on; Detach or ResetComponents deletes it.
    bindings_.push_back(binding);
    return binding;
}

// Bindings are asked in the order they were created and the first hit wins. classType is written
// only on a hit, so the caller must set a starting value.
ScriptObjectInterface* LanguageImpl::FindScriptObject(const char* name, ScriptObjectInterface* scope,
                                                      uint32_t* classType) {
    for (ScriptClassBinding* binding : bindings_)
        if (ScriptObjectInterface* object = binding->FindObject(name, scope)) {
            if (classType) *classType = binding->ClassType();
            return object;
        }
    return nullptr;
}

// The address is only compared with the known objects and not read through, so the address of a
// foreign object simply finds nothing.
ScriptObjectInterface* LanguageImpl::OwnScriptObject(ZEL_ADDR address) {
    void* pointer = address ? ZelEngineAddressToPointer(address) : nullptr;
    for (ScriptClassBinding* binding : bindings_)
        for (ScriptObjectInterface* object : binding->Objects())
            if (object == pointer) return object;
    return nullptr;
}

KvStatus LanguageImpl::BindObject(const char* name, const char* scope, void** object, int32_t* classType) {
    if (!name || !object) return KvFail;
    // A scope name that matches no object leaves this null, and the search goes on as if no scope
    // had been given.
    ScriptObjectInterface* scopeObject = scope ? FindScriptObject(scope, nullptr, nullptr) : nullptr;
    uint32_t type = 0;
    ScriptObjectInterface* found = FindScriptObject(name, scopeObject, &type);
    if (!found) return KvFail;
    *object = found;
    if (classType) *classType = static_cast<int32_t>(type);
    return KvOk;
}

KvStatus LanguageImpl::LookupObject(const char* name, void** binding) {
    ScriptClassBinding* found = FindComponentByName(name);
    if (!found || !binding) return KvFail;
    *binding = found;
    return KvOk;
}

// The text handed out belongs to the binding, so the pointer holds only until that binding is
// renamed or deleted.
KvStatus LanguageImpl::GetObjectName(const char** out, int32_t classType) {
    ScriptClassBinding* found = FindComponentById(static_cast<uint32_t>(classType));
    if (!found || !out) return KvFail;
    *out = found->Name().c_str();
    return KvOk;
}

KvStatus LanguageImpl::GetClassIdByName(int32_t* out, const char* name) {
    ScriptClassBinding* found = FindComponentByName(name);
    if (!found || !out) return KvFail;
    *out = static_cast<int32_t>(found->ClassType());
    return KvOk;
}

// Makes a script object for the instance under the class named by its description, registering
// that class when it has no binding yet.
KvStatus LanguageImpl::AddComponent(KvComponent* instance, const char* scope, int32_t flag) {
    if (!instance) return KvFail;
    KvComponent* description = nullptr;
    if (static_cast<Instance*>(instance)->GetAttached(&description, 0) != KvOk || !description) return KvFail;
    const char* name = nullptr;
    description->GetName(&name, 0);
    ScriptClassBinding* binding = FindComponentByName(name);
    // A result of 15 skips the second lookup. After any other result the lookup decides whether
    // there is a binding to use.
    if (!binding && RegisterComponentClass(name, static_cast<CompDesc*>(description), 1) != 15)
        binding = FindComponentByName(name);
    // The name came from the description, so the release waits until the last lookup by that name.
    description->Release();
    if (!binding) return KvFail;
    ConnectTo(instance);
    ScriptObjectInterface* scopeObject = scope ? FindScriptObject(scope, nullptr, nullptr) : nullptr;
    ScriptObjectInterface* made = nullptr;
    // Within a scope the new object takes the scope's on-demand setting and flag is ignored; flag
    // counts only without a scope object.
    return binding->AddObject(instance, &made, scopeObject, scopeObject ? scopeObject->OnDemand() : flag);
}

void LanguageImpl::ConnectTo(KvComponent* instance) {
    // The same number serves as event and as member, so Invoke can tell the two events apart by
    // its member argument.
    instance->Connect(kEventRemoved, this, kEventRemoved);
    instance->Connect(EventNameChanging, this, EventNameChanging);
}

void LanguageImpl::DisconnectFrom(KvComponent* instance) {
    instance->Disconnect(kEventRemoved, this, kEventRemoved);
    instance->Disconnect(EventNameChanging, this, EventNameChanging);
}

void LanguageImpl::ActivateInstance(KvComponent* instance, ZEL_CONTEXT context) {
    if (!instance) return;
    KvComponent* parent = nullptr;
    // GetThreadObject returns a reference, released once the implementation has been fetched. With
    // no running component the parent stays null.
    if (KvComponent* running = GetThreadObject(context)) {
        static_cast<Instance*>(running)->GetImplementation(&parent);
        running->Release();
    }
    static_cast<Instance*>(instance)->Activate(hostKind_, reinterpret_cast<intptr_t>(parent));
    static_cast<Instance*>(instance)->SetParentWindow(nullptr);
    // The parent's reference is held until activation is over, because Activate receives it as a
    // plain integer.
    if (parent) parent->Release();
}

// Case does not matter: if "Caption" was added first at position 0, "CAPTION" also gives 0. New
// names go to the end, so positions already given out stay valid until Detach clears the list.
uint16_t LanguageImpl::MemberNamePosition(const char* name) {
    for (size_t i = 0; i < memberNames_.size(); ++i)
        if (_stricmp(memberNames_[i].c_str(), name) == 0) return static_cast<uint16_t>(i);
    memberNames_.push_back(name);
    return static_cast<uint16_t>(memberNames_.size() - 1);
}

const char* LanguageImpl::MemberName(uint16_t position) const {
    // A position from before the list was cleared may lie past its end and then gives null.
    return position < memberNames_.size() ? memberNames_[position].c_str() : nullptr;
}

ScriptObjectInterface* LanguageImpl::ThreadScriptObject(ZEL_CONTEXT context) {
    uint32_t value = 0;
    if (!context || ZelContext(context, 11, &value) != 0 || !value) return nullptr;
    // The thread value is the script object the procedure runs for (a form module's
    // object). Only an object this Language made is taken: a host may run a procedure
    // for an object of its own.
    void* object = ZelEngineAddressToPointer(value);
    for (ScriptClassBinding* binding : bindings_)
        for (ScriptObjectInterface* made : binding->Objects())
            if (made == object) return made;
    return nullptr;
}

KvComponent* LanguageImpl::GetThreadObject(ZEL_CONTEXT context) {
    ScriptObjectInterface* object = ThreadScriptObject(context);
    KvComponent* running = object ? object->GetInstance() : nullptr;
    // The script object's own pointer is not handed over: callers get a reference of their own and
    // release it.
    if (running) running->AddRef();
    return running;
}

// Looks in three places in turn: the relations recorded by the host, the project of the running
// component, then the whole cache.
CompDesc* LanguageImpl::ResolveComponent(const char* name, ZEL_CONTEXT context) {
    ProjectCache* cache = Cache();
    if (!cache || !name || !*name) return nullptr;
    CompDesc* found = nullptr;
    // A relation the form already records stands for its component.
    if (host_ && hostKind_ != 0 && host_->FindComponentDesc(name, &found) == KvOk && found) {
        CompDesc* target = nullptr;
        KvStatus status = host_->ResolveRelation(found, &target);
        // Only the relation entry is released; the target's reference passes to the caller. A
        // relation that does not resolve falls through to the project search.
        found->Release();
        if (status == KvOk && target) return target;
    }
    // The project of the running component first, then every loaded project.
    KvComponent* hit = nullptr;
    if (KvComponent* running = GetThreadObject(context)) {
        KvComponent* description = nullptr;
        KvComponent* project = nullptr;
        if (static_cast<Instance*>(running)->GetAttached(&description, 0) == KvOk && description &&
            static_cast<CompDesc*>(description)->GetProjectDesc(&project) == KvOk && project) {
            // A failed search resets hit, since the search through the cache below runs only while
            // it is null.
            if (static_cast<Project*>(project)->FindByPath(name, &hit, 1) != KvOk) hit = nullptr;
            project->Release();
        }
        // Released apart from the project, because the description may have been obtained even
        // when its project was not.
        if (description) description->Release();
        running->Release();
    }
    if (!hit && cache->FindByPath(name, &hit, 1) != KvOk) hit = nullptr;
    // Recording the hit as a relation lets a later lookup of it be answered by the first step,
    // where the host kind allows that step.
    if (hit && host_) host_->AddRelation(static_cast<CompDesc*>(hit), nullptr);
    return static_cast<CompDesc*>(hit);
}

// Events of the bound components: a component going away (-9995) or being renamed.
KvStatus LanguageImpl::Invoke(int16_t member, int16_t, KvPtrList* params, void*) {
    if (member == EventNameChanging) {
        // A rename carries two parameters, the component and its new name.
        if (!params || params->GetCount() < 2) return KvFail;
        auto* component = static_cast<KvComponent*>(params->GetAt(0));
        // The component still answers with its old name at this point, and that is the name its
        // binding is found under.
        const char* oldName = nullptr;
        if (component) component->GetName(&oldName, 0);
        ScriptClassBinding* binding = FindComponentByName(oldName);
        if (binding && basic_) {
            // The engine knows the class by name, so a rename means removing the old type and
            // registering a new one.
            ZelUnregisterType(basic_, oldName);
            ZelUnregisterClean(basic_, nullptr);
            const char* newName = static_cast<const char*>(params->GetAt(1));
            binding->SetName(newName);
            // The class keeps its base: the one the component's description names.
            uint32_t base = componentClass_;
            if (ScriptObjectInterface* object = FindScriptObject(oldName, nullptr, nullptr))
                if (KvComponent* instance = object->GetInstance()) {
                    KvComponent* description = nullptr;
                    if (static_cast<Instance*>(instance)->GetAttached(&description, 0) == KvOk && description) {
                        base = Registrations::BaseClassOf(this, static_cast<CompDesc*>(description));
                        description->Release();
                    }
                }
            // Registration yields a new class type. The binding must take it over, or
            // FindComponentById would go on matching the old one.
            binding->SetClassType(Registrations::RegisterComponentScriptClass(this, newName, 1, &base));
            binding->SetCountsReferences(Registrations::CountsReferences(this, &base));
        }
        return KvOk;
    }
    if (member == kEventRemoved) {
        if (!params || params->GetCount() < 1) return KvFail;
        auto* component = static_cast<KvComponent*>(params->GetAt(0));
        // Stops at the first binding that held the instance; KvFail means that none did.
        for (ScriptClassBinding* binding : bindings_)
            if (binding->ForgetInstance(component) == KvOk) return KvOk;
        return KvFail;
    }
    // Any other member is accepted without effect.
    return KvOk;
}

int32_t LanguageImpl::RegisterComponentClass(const char* name, CompDesc* description, int32_t flag) {
    return static_cast<int32_t>(Registrations::RegisterComponentClass(this, name, description, flag));
}

int32_t LanguageImpl::RegisterBaseClass(const char* name, CompDesc* description, int32_t flag) {
    return static_cast<int32_t>(Registrations::RegisterBaseClass(this, name, description, flag));
}

}  // namespace kvlang
