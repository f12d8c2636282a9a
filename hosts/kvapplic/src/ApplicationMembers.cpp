// The members that load projects and hand out components.
#include "Application.h"
#include "ArgumentText.h"
#include "ServerModule.h"
#include "ServerStrings.h"
#include "kv/CompDesc.h"
#include "kv/ComponentOpenError.h"
#include "kv/ErrorList.h"
#include "kv/Instance.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectHost.h"

namespace kvapplic {
namespace {
constexpr KvStatus ProjectLoadedAlready = 0x5001;

// The "OleProxy" factory's create: the component in, an IDispatch with one reference out.
KvStatus ProxyWrap(KvFactory* proxy, KvComponent* component, IDispatch** out) {
    return proxy->CreateInstance(component, reinterpret_cast<KvObject**>(out));
}

// The name of the description an instance was made from.
std::string AttachedName(Instance* instance) {
    KvComponent* description = nullptr;
    std::string name;
    const char* text = nullptr;
    if (instance->GetAttached(&description, 0) == KvOk && description && description->GetName(&text, 0) == KvOk && text)
        name = text;
    if (description) description->Release();
    return name;
}
}

// A class the environment has a library for but no class description of: a name is
// all a client gives, and nothing tells the component's shape without the description.
bool Application::ClassWithoutDescription(const std::string& name) {
    KvFactory* factory = nullptr;
    if (Environment()->GetFactory(name.c_str(), &factory) != KvOk || !factory) return false;
    CompDesc* description = nullptr;
    bool without = factory->GetClassDescription(&description) != KvOk || !description;
    if (description) description->Release();
    factory->Release();
    return without;
}

bool Application::BeginMember(BSTR argument, std::string* text, unsigned id) {
    if (errors_) static_cast<ErrorList*>(errors_)->Clear();
    if (ArgumentText(argument, text)) return true;
    SetException(int32_t(id), ServerText(TextArgumentRefused));
    return false;
}

// Nothing is collected behind it: the environment's projects are reached by path.
IDispatch* Application::Components() { return nullptr; }

// A project stays loaded in the environment, where later component paths name it; the
// member itself always answers Nothing.
IDispatch* Application::LoadProject(BSTR projectName) {
    std::string name;
    if (!BeginMember(projectName, &name, TextLoadProjectError)) return nullptr;
    KvComponent* project = nullptr;
    KvStatus status = KvFail;
    KvObject* host = nullptr;
    if (Environment()->GetSharedObject(ServiceProjectHost, &host) == KvOk && host) {
        status = static_cast<ProjectHost*>(host)->OpenProject(&project, name.c_str());
        host->Release();
    } else {
        status = Environment()->OpenProject(name.c_str(), &project);
    }
    if (project) project->Release();
    if (status != KvOk && status != ProjectLoadedAlready) return RecordError(true, TextLoadProjectError);
    return nullptr;
}

IDispatch* Application::LoadComponent(BSTR componentName) {
    std::string name;
    if (!BeginMember(componentName, &name, TextCannotCreateInstance)) return nullptr;
    KvComponent* made = nullptr;
    if (Environment()->CreateInstanceByName(name.c_str(), &made, nullptr) != KvOk || !made) {
        if (ClassWithoutDescription(name)) {
            RecordError(true, 0);
            if (!errorPending_) SetException(TextCannotCreateInstance, ServerTextWith(TextNoClassDescription, name));
            return nullptr;
        }
        return RecordError(true, TextCannotCreateInstance);
    }
    auto* instance = static_cast<Instance*>(made);
    if (instance->Activate(HostAutomation, 0) != KvOk || instance->SetParentWindow(nullptr) != KvOk) {
        const std::string member = AttachedName(instance);
        instance->Release();
        ReportCannotOpen(Environment(), member.c_str());
        return RecordError(true, TextCannotCreateInstance);
    }
    IDispatch* wrapped = WrapComponent(instance);
    instance->Release();
    return wrapped;
}

// The library serving "OleProxy" is pinned once per process, so the automation objects
// it makes stay usable until the server itself goes. Without a Loader to pin it through,
// or when pinning fails, the wrapper is refused: an object whose code may be unloaded
// under it is never handed out.
IDispatch* Application::WrapComponent(KvComponent* component) {
    KvFactory* proxy = nullptr;
    if (Environment()->GetFactory("OleProxy", &proxy) != KvOk || !proxy) return RecordError(true, TextCannotCreateProxy);
    HMODULE pinned = nullptr;
    if (!ProxyLibraryKept()) {
        if (!loader || static_cast<Loader*>(loader)->LoadClassLibrary("OleProxy", &pinned) != KvOk || !pinned) {
            proxy->Release();
            return RecordError(false, TextCannotCreateProxy);
        }
        KeepProxyLibrary(pinned);
    }
    IDispatch* wrapped = nullptr;
    KvStatus status = ProxyWrap(proxy, component, &wrapped);
    proxy->Release();
    if (status == KvOk && wrapped) return wrapped;
    if (pinned) {
        KeepProxyLibrary(nullptr);
        FreeLibrary(pinned);
    }
    return RecordError(true, TextLoadComponentError);
}
}
