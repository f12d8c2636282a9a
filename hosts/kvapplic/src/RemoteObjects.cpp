// The connect and parameter objects of components, remote ones above all: a component
// of class "Reference" stands for a component of a server, whose connection and
// parameter descriptions are asked of that server through a Remote.
#include <cstring>
#include <vector>
#include "Application.h"
#include "ArgumentText.h"
#include "ServerStrings.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ConnectInfo.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"
#include "kv/Remote.h"

namespace kvapplic {
namespace {
constexpr int16_t KindConnectionInformation = 5;
constexpr int16_t KindComponentDescription = 9;

// Releases the components a request made, whatever happens to the request.
class Made {
public:
    ~Made() {
        for (KvObject* object : objects_)
            if (object) object->Release();
    }
    template <class T> T* Keep(KvObject* object) {
        objects_.push_back(object);
        return static_cast<T*>(object);
    }

private:
    std::vector<KvObject*> objects_;
};

// A named attribute's text of a description, or null.
const char* AttributeText(CompDesc* description, const char* name) {
    KvComponent* attribute = nullptr;
    if (description->GetAttributeByName(name, &attribute, 0) != KvOk || !attribute) return nullptr;
    const void* value = nullptr;
    KvStatus status = static_cast<Attribute*>(attribute)->GetValue(&value);
    attribute->Release();   // the value lives on in the description, which holds the attribute
    return status == KvOk ? static_cast<const char*>(value) : nullptr;
}

bool IsReference(CompDesc* description) {
    const char* classText = nullptr;
    return description->GetClassText(&classText) == KvOk && classText && std::strcmp(classText, "Reference") == 0;
}
}

// Asks the server of a "Reference" (its link 0 names the project and component there)
// for a description: kind 5 the connection's, kind 9 a parameter's, with the texts
// given ahead of the project path and component name. Null when any step fails, the
// request included: an unfilled description is never passed on as an answer.
CompDesc* Application::AskServer(CompDesc* reference, int16_t kind, const std::vector<std::string>& texts) {
    KvComponent* link = nullptr;
    if (reference->GetLink(0, &link, 0) != KvOk || !link) return nullptr;
    Made made;
    made.Keep<KvObject>(link);
    const char* projectPath = AttributeText(static_cast<CompDesc*>(link), "ProjectPath");
    const char* componentName = AttributeText(static_cast<CompDesc*>(link), "ComponentName");
    if (!projectPath || !componentName) return nullptr;
    KvPtrList parameters(10);
    std::vector<std::string> all = {projectPath, componentName};
    all.insert(all.end(), texts.begin(), texts.end());
    for (const std::string& text : all) {
        KvObject* string = nullptr;
        if (Environment()->CreateComponent("String", &string) != KvOk || !string) return nullptr;
        made.Keep<KvStringBase>(string)->SetText(text.c_str());
        parameters.Add(string);
    }
    KvObject* description = nullptr;
    KvObject* remote = nullptr;
    if (Environment()->CreateComponent("CompDesc", &description) != KvOk || !description) return nullptr;
    if (Environment()->CreateComponent("Remote", &remote) != KvOk || !remote) {
        description->Release();
        return nullptr;
    }
    made.Keep<KvObject>(remote);
    parameters.Add(description);
    parameters.Add(reinterpret_cast<void*>(intptr_t(1)));
    parameters.Add(reference);
    if (static_cast<Remote*>(remote)->Init(RemoteClientMode) != KvOk ||
        static_cast<Remote*>(remote)->Invoke(0, kind, &parameters, nullptr) != KvOk) {
        description->Release();
        return nullptr;
    }
    return static_cast<CompDesc*>(description);
}

// The connection description of a component: link 1 of a "Reference" (asked of its
// server and inserted there when it has none yet), else the component's link 0.
CompDesc* Application::ConnectionOf(CompDesc* described, bool askServer) {
    int16_t links = 0;
    KvComponent* link = nullptr;
    if (askServer && IsReference(described)) {
        if (described->GetLinkCount(&links) == KvOk && links > 1)
            return described->GetLink(1, &link, 0) == KvOk ? static_cast<CompDesc*>(link) : nullptr;
        CompDesc* asked = AskServer(described, KindConnectionInformation, {});
        if (asked && described->InsertLink(1, asked) != KvOk) {
            asked->Release();
            return nullptr;
        }
        return asked;
    }
    return described->GetLink(0, &link, 0) == KvOk ? static_cast<CompDesc*>(link) : nullptr;
}

IDispatch* Application::ConnectObject(BSTR componentName, bool askServer) {
    std::string name;
    if (!BeginMember(componentName, &name, TextCannotCreateInstance)) return nullptr;
    KvComponent* found = nullptr;
    if (Environment()->FindByPath(name.c_str(), &found, 1) != KvOk || !found)
        return RecordError(true, TextCannotCreateInstance);
    Made made;
    CompDesc* connection = ConnectionOf(made.Keep<CompDesc>(found), askServer);
    if (!connection) return RecordError(true, TextCannotCreateInstance);
    made.Keep<KvObject>(connection);
    KvComponent* instance = nullptr;
    KvComponent* implementation = nullptr;
    bool ready = Environment()->CreateInstanceByName("ConnectInfo", &instance, nullptr) == KvOk && instance;
    if (instance) made.Keep<KvObject>(instance);
    ready = ready && static_cast<Instance*>(instance)->Attach(connection, AttachDescription, nullptr) == KvOk &&
            static_cast<Instance*>(instance)->GetImplementation(&implementation) == KvOk && implementation;
    if (implementation) made.Keep<KvObject>(implementation);
    ready = ready && static_cast<ConnectInfo*>(implementation)->SetInfoDescription(connection) == KvOk;
    if (!ready) return RecordError(true, TextCannotCreateInstance);
    return WrapComponent(instance);
}

IDispatch* Application::CreateConnectObject(BSTR componentName) { return ConnectObject(componentName, true); }
IDispatch* Application::CreateRefConnectObject(BSTR componentName) { return ConnectObject(componentName, false); }

// The description a parameter's value has: asked of the server for a "Reference", else
// the parameter's type: a local component type names its description, a remote one a
// component of the described component by name.
CompDesc* Application::ParameterDescriptionOf(CompDesc* described, const std::string& method,
                                              const std::string& parameter) {
    if (IsReference(described)) return AskServer(described, KindComponentDescription, {method, parameter});
    KvComponent* methodFound = nullptr;
    if (described->GetMethodByName(method.c_str(), &methodFound, 0) != KvOk || !methodFound) return nullptr;
    Made made;
    made.Keep<KvObject>(methodFound);
    KvComponent* parameterFound = nullptr;
    if (static_cast<Method*>(methodFound)->GetParameterByName(parameter.c_str(), &parameterFound) != KvOk ||
        !parameterFound)
        return nullptr;
    made.Keep<KvObject>(parameterFound);
    const TypeDesc* type = nullptr;
    if (static_cast<Parameter*>(parameterFound)->GetType(&type) != KvOk || !type || !type->value) return nullptr;
    if (type->kind == KvKindLocalComponent) {
        auto* description = reinterpret_cast<CompDesc*>(type->value);
        description->AddRef();
        return description;
    }
    KvComponent* child = nullptr;
    if (type->kind == KvKindRemoteComponent &&
        described->GetComponentByName(reinterpret_cast<const char*>(type->value), &child, 0) == KvOk)
        return static_cast<CompDesc*>(child);
    return nullptr;
}

IDispatch* Application::CreateParameterObject(BSTR componentName, BSTR methodName, BSTR parameterName) {
    std::string name, method, parameter;
    if (!BeginMember(componentName, &name, TextCannotCreateInstance) ||
        !BeginMember(methodName, &method, TextCannotCreateInstance) ||
        !BeginMember(parameterName, &parameter, TextCannotCreateInstance))
        return nullptr;
    KvComponent* found = nullptr;
    if (Environment()->FindByPath(name.c_str(), &found, 1) != KvOk || !found)
        return RecordError(true, TextCannotCreateInstance);
    Made made;
    CompDesc* description = ParameterDescriptionOf(made.Keep<CompDesc>(found), method, parameter);
    if (!description) return RecordError(true, TextCannotCreateInstance);
    made.Keep<KvObject>(description);
    KvComponent* instance = nullptr;
    if (Environment()->CreateInstance(description, &instance, nullptr) != KvOk || !instance)
        return RecordError(true, TextCannotCreateInstance);
    made.Keep<KvObject>(instance);
    return WrapComponent(instance);
}
}
