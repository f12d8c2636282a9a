// The members of the Application object (whose object is the Language itself) and of
// the browser object "plugin"/"browser". Callbacks take the object first, a Variant
// result's place next, then the script's arguments; Strings arrive as descriptors and
// the context comes last where a member needs it.
#include <windows.h>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "FormsEngine.h"
#include "LanguageImpl.h"
#include "Registrations.h"
#include "RemoteQueries.h"
#include "ValueStore.h"
#include "kv/CompDesc.h"
#include "kv/ConnectInfo.h"
#include "kv/ErrorList.h"
#include "kv/FormManager.h"
#include "kv/HostServices.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectFile.h"

namespace kvlang {
namespace {

constexpr uint16_t kErrSecurity = 70;
constexpr uint16_t kErrNoSuchValue = 1100;
constexpr uint16_t kErrTransferFailed = 440;
constexpr int16_t kPermissionTransferFiles = 12;
constexpr int16_t kPermissionRegisterControls = 13;

std::string Text(const ZEL_STRING_DESCR* d) {
    if (!d || d->length == 0) return {};
    const char* text = ZelDescrText(*d);
    return text ? std::string(text, d->length) : std::string();
}

void RaiseError(ZEL_CONTEXT context, uint16_t code, const char* text) {
    ZEL_CONTEXT_ERROR record{code, text, 999, 1};
    ZelContext(context, 12, &record);
}

bool Permitted(LanguageImpl* language, ZEL_CONTEXT context, int16_t code) {
    if (CheckScriptPermission(language, context, code) == KvOk) return true;
    RaiseError(context, kErrSecurity, "Security violation");
    return false;
}

int16_t WhereAmI(LanguageImpl* self) { return static_cast<int16_t>(self->HostKind()); }

int16_t GetPlatform(LanguageImpl*) {
    // Every platform this system runs on is of the NT family (id 2); only the Windows 95
    // family (id 1) answered 1.
    return 2;
}

int16_t RegisterOCX(LanguageImpl* self, ZEL_STRING_DESCR* path, ZEL_CONTEXT context) {
    if (!Permitted(self, context, kPermissionRegisterControls)) return -1;
    HMODULE library = LoadLibraryA(Text(path).c_str());
    if (!library) return -1;
    using Register = HRESULT(WINAPI*)();
    auto entry = reinterpret_cast<Register>(reinterpret_cast<void*>(GetProcAddress(library, "DLLREGISTERSERVER")));
    if (!entry) entry = reinterpret_cast<Register>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    int16_t result = entry ? static_cast<int16_t>(entry()) : -1;
    FreeLibrary(library);
    return result;
}

int32_t SetValue(LanguageImpl*, ZEL_STRING_DESCR* key, ZEL_VARIANT* value) {
    if (value) StoreValue(Text(key).c_str(), *value);
    return 0;
}

void GetValue(LanguageImpl*, ZEL_VARIANT* result, ZEL_STRING_DESCR* key, ZEL_CONTEXT context) {
    ZelVariantInit(result);
    if (!ReadValue(Text(key).c_str(), result)) RaiseError(context, kErrNoSuchValue, "No such value");
}

void ClearValues(LanguageImpl*) { ClearAllValues(); }

// Neither the user name nor the password is kept: nothing in the system reads them, and
// a password has no business lying in memory for the life of the process.
int16_t UserName(LanguageImpl*, ZEL_STRING_DESCR*) { return 0; }
int16_t Password(LanguageImpl*, ZEL_STRING_DESCR*) { return 0; }

// The script object of a named component, made by its class's binding.
void LoadComponentNamed(LanguageImpl* self, ZEL_VARIANT* result, const std::string& name, ZEL_CONTEXT context,
                        bool formsOnly) {
    *result = ObjectVariant(self->ComponentClass(), nullptr);
    ScriptClassBinding* binding = self->FindComponentByName(name.c_str());
    if (!binding || formsOnly) {
        CompDesc* description = self->ResolveComponent(name.c_str(), context);
        if (!description) return;
        const char* classText = nullptr;
        description->GetClassText(&classText);
        bool form = classText && strcmp(classText, "Form") == 0;
        if (!binding && (!formsOnly || form)) {
            self->RegisterComponentClass(name.c_str(), description, 1);
            binding = self->FindComponentByName(name.c_str());
        }
        description->Release();
        if (formsOnly && !form) return;
    }
    ScriptObjectInterface* object = nullptr;
    if (!binding || binding->CreateObject(&object, self, context) != KvOk || !object) {
        RaiseComponentError(self, context);
        return;
    }
    *result = ObjectVariant(binding->ClassType(), object);
}

void LoadComponent(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context) {
    LoadComponentNamed(self, result, Text(name), context, false);
}

void LoadFormByName(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context) {
    LoadComponentNamed(self, result, Text(name), context, true);
}

// The script object already bound under the name in the scope of the object the thread
// runs for (a form's controls in its form), with a reference for the script where its
// class counts them.
void Bind(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context) {
    uint32_t classType = self->ComponentClass();
    ScriptObjectInterface* object =
        self->FindScriptObject(Text(name).c_str(), self->ThreadScriptObject(context), &classType);
    *result = ScriptOwnedObject(self, classType, object);
}

// A project a script opened carries the origin of the project whose component runs the
// script (its path, which the permission check compares with the trusted hosts), so
// opening another project gains no trust the opener did not have.
void TakeOpenersOrigin(LanguageImpl* self, ZEL_CONTEXT context, Project* opened) {
    KvComponent* running = self->GetThreadObject(context);
    KvComponent* description = nullptr;
    KvComponent* opener = nullptr;
    if (running && static_cast<Instance*>(running)->GetAttached(&description, 0) == KvOk && description &&
        static_cast<CompDesc*>(description)->GetProjectDesc(&opener) == KvOk && opener) {
        const char* origin = nullptr;
        if (static_cast<Project*>(opener)->GetPath(&origin) == KvOk) opened->SetPath(origin ? origin : "");
    }
    for (KvComponent* held : {opener, description, running})
        if (held) held->Release();
}

void LoadProject(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* path, ZEL_CONTEXT context) {
    ZelVariantInit(result);
    result->type = 2;
    ProjectCache* cache = self->Cache();
    // Opening a project reads a file the script chose: outside the development host
    // that is the "Access Files" permission's to allow.
    if (!cache || (self->HostKind() != 0 && !Permitted(self, context, 2))) {
        result->value.i2 = -1;
        return;
    }
    KvComponent* project = nullptr;
    KvStatus status = cache->OpenProject(Text(path).c_str(), &project);
    if (status == KvOk && project) TakeOpenersOrigin(self, context, static_cast<Project*>(project));
    if (project) project->Release();
    result->value.i2 = status;
}

int16_t UnloadProject(LanguageImpl* self, ZEL_STRING_DESCR* path) {
    std::string text = Text(path);
    ProjectCache* cache = self->Cache();
    if (text.empty() || !cache) return -1;
    // The project's name is the path's file title.
    size_t slash = text.find_last_of("\\/");
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    KvComponent* project = nullptr;
    if (cache->GetProjectByName(name.c_str(), &project) != KvOk || !project) return -1;
    cache->RemoveProject(project);
    project->Release();
    return 0;
}

bool IsReference(CompDesc* description) {
    const char* classText = nullptr;
    description->GetClassText(&classText);
    return classText && strcmp(classText, "Reference") == 0;
}

// The description of a component's connection: a Reference keeps it as link 1 (link 0
// is what it refers to; a Reference without one asks its server, unless only its own
// link is wanted), any other component as link 0. One reference, or null.
CompDesc* ConnectionDescription(ProjectCache* cache, CompDesc* component, bool ownLinkOnly) {
    bool isReference = IsReference(component);
    if (ownLinkOnly && !isReference) return nullptr;
    int16_t links = 0;
    component->GetLinkCount(&links);
    if (isReference && !ownLinkOnly && links < 2) return AskConnectionOfReference(cache, component);
    KvComponent* link = nullptr;
    if (component->GetLink(isReference && !ownLinkOnly ? 1 : 0, &link, 0) != KvOk) return nullptr;
    return static_cast<CompDesc*>(link);
}

// A script object of class Component for the connection of a named component: a
// "ConnectInfo" whose properties are the connection description's attributes.
void ConnectObject(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context,
                   bool reference) {
    *result = ObjectVariant(self->ComponentClass(), nullptr);
    ScriptClassBinding* binding = self->FindComponentByName("Component");
    CompDesc* component = self->ResolveComponent(Text(name).c_str(), context);
    CompDesc* connection = component ? ConnectionDescription(self->Cache(), component, reference) : nullptr;
    if (component) component->Release();
    KvComponent* instance = nullptr;
    if (!connection || !binding || self->Cache()->CreateInstanceByName("ConnectInfo", &instance, nullptr) != KvOk ||
        !instance) {
        if (connection) connection->Release();
        return;
    }
    static_cast<Instance*>(instance)->Attach(connection, AttachDescription, nullptr);
    KvComponent* implementation = nullptr;
    if (static_cast<Instance*>(instance)->GetImplementation(&implementation) == KvOk && implementation) {
        static_cast<ConnectInfo*>(implementation)->SetInfoDescription(connection);
        implementation->Release();
    }
    ScriptObjectInterface* object = nullptr;
    if (binding->AttachObject(&object, instance, connection, self, context) == KvOk && object)
        *result = ObjectVariant(binding->ClassType(), object);
    instance->Release();
    connection->Release();
}

// A connection a Reference does not hold yet is asked of its server; without one the
// script gets no object.
void CreateConnectObject(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context) {
    ConnectObject(self, result, name, context, false);
}

void CreateRefConnectObject(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* name, ZEL_CONTEXT context) {
    ConnectObject(self, result, name, context, true);
}

// The description of a method parameter's component type: a local component type holds
// it, a remote one names a component of the described component. One reference, or null.
CompDesc* ParameterTypeDescription(CompDesc* component, const std::string& method, const std::string& parameter) {
    KvComponent* found = nullptr;
    if (component->GetMethodByName(method.c_str(), &found, 0) != KvOk || !found) return nullptr;
    KvComponent* argument = nullptr;
    static_cast<Method*>(found)->GetParameterByName(parameter.c_str(), &argument);
    found->Release();
    if (!argument) return nullptr;
    const TypeDesc* type = nullptr;
    KvComponent* description = nullptr;
    if (static_cast<Parameter*>(argument)->GetType(&type) == KvOk && type && type->value) {
        if (type->kind == KvKindLocalComponent) {
            description = reinterpret_cast<KvComponent*>(type->value);
            description->AddRef();
        } else if (type->kind == KvKindRemoteComponent) {
            component->GetComponentByName(reinterpret_cast<const char*>(type->value), &description, 0);
        }
    }
    argument->Release();
    return static_cast<CompDesc*>(description);
}

// A new component of the type a method's parameter takes, for the script to fill and
// pass: its script object, of the class its description's class names (Component when
// that has none). A Reference's parameters are the server's, which describes them.
void CreateParameterObject(LanguageImpl* self, ZEL_VARIANT* result, ZEL_STRING_DESCR* component,
                           ZEL_STRING_DESCR* method, ZEL_STRING_DESCR* parameter, ZEL_CONTEXT context) {
    *result = ObjectVariant(self->ComponentClass(), nullptr);
    CompDesc* described = self->ResolveComponent(Text(component).c_str(), context);
    CompDesc* description = nullptr;
    if (described)
        description = IsReference(described)
                          ? AskParameterOfReference(self->Cache(), described, Text(method), Text(parameter))
                          : ParameterTypeDescription(described, Text(method), Text(parameter));
    if (described) described->Release();
    if (!description) return;
    const char* classText = nullptr;
    description->GetClassText(&classText);
    ScriptClassBinding* binding = classText ? self->FindComponentByName(classText) : nullptr;
    if (!binding) binding = self->FindComponentByName("Component");
    KvComponent* instance = nullptr;
    ScriptObjectInterface* object = nullptr;
    if (binding && self->Cache()->CreateInstance(description, &instance, nullptr) == KvOk && instance &&
        binding->AttachObject(&object, instance, description, self, context) == KvOk && object)
        *result = ObjectVariant(binding->ClassType(), object);
    if (instance) instance->Release();
    description->Release();
}

// The folder of the file the running component's project was opened from, where a
// script keeps what belongs beside the project (a Windows path, without a final
// backslash). A project with an origin (read for a page, opened by another project) and
// one from no file have none: the script gets "".
std::string ProjectFolderOf(LanguageImpl* self, ZEL_CONTEXT context) {
    KvComponent* running = self->GetThreadObject(context);
    KvComponent* description = nullptr;
    KvComponent* project = nullptr;
    std::string folder;
    if (running && static_cast<Instance*>(running)->GetAttached(&description, 0) == KvOk && description &&
        static_cast<CompDesc*>(description)->GetProjectDesc(&project) == KvOk && project) {
        const char* origin = nullptr;
        bool fromElsewhere = static_cast<Project*>(project)->GetPath(&origin) == KvOk && origin && *origin;
        std::string file = fromElsewhere ? std::string() : kv::ProjectFileOf(project);
        size_t slash = file.find_last_of("\\/");
        if (slash != std::string::npos) folder = file.substr(0, slash);
    }
    for (KvComponent* held : {project, description, running})
        if (held) held->Release();
    return folder;
}

void ProjectFolder(LanguageImpl* self, ZEL_VARIANT* result, ZEL_CONTEXT context) {
    ZelVariantInit(result);
    std::string folder = ProjectFolderOf(self, context);
    result->type = 8;
    if (!folder.empty()) result->value.bstr = ZelPointerToEngineAddress(ZelAllocString(folder.c_str()));
}

// Forms are loaded by being named; LoadForm only keeps scripts that call it working.
void LoadForm(LanguageImpl*, ScriptObjectInterface*) {}

void UnloadForm(LanguageImpl*, ScriptObjectInterface* form) {
    if (KvComponent* instance = form ? form->GetInstance() : nullptr) static_cast<Instance*>(instance)->Hide();
}

// Pictures and cursors are the forms engine's: a picture is its 16-bit handle and a
// cursor its record, each standing as the object of a script variable of the picture or
// cursor class (null when the file gives none: the script gets Nothing).
void* LoadCursorFile(LanguageImpl* self, ZEL_STRING_DESCR* file) {
    return FormsEngineLoadCursor(self, Text(file).c_str());
}

void* LoadPictureFile(LanguageImpl* self, ZEL_STRING_DESCR* file) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(FormsEngineLoadPicture(self, Text(file).c_str())));
}

// Navigation and fetching go through the host's services, on behalf of the component
// the Language's FormManager describes; without the services nothing happens.
enum class UrlRequest { Show, Transfer };
int16_t ForwardUrl(LanguageImpl* self, UrlRequest request, const std::string& url, const std::string& second) {
    KvObject* services = nullptr;
    ProjectCache* cache = self->Cache();
    if (!cache || cache->GetSharedObject(ServiceHostServices, &services) != KvOk || !services) return 0;
    FormManager* manager = nullptr;
    CompDesc* requester = nullptr;
    if (self->GetHost(&manager) == KvOk && manager) manager->GetCompDesc(&requester);
    auto* host = static_cast<HostServices*>(services);
    const int16_t status = request == UrlRequest::Show ? host->NavigateURL(requester, url.c_str(), second.c_str())
                                                       : host->FetchURL(requester, url.c_str(), second.c_str());
    if (requester) requester->Release();
    if (manager) manager->Release();
    services->Release();
    return status;
}

// The last error the environment recorded for this thread (the host's, just added), ""
// when there is none; the list is emptied, so no later box shows it again.
std::string TakeRecordedError(ProjectCache* cache) {
    KvObject* object = nullptr;
    if (!cache || cache->GetSharedObject(ServiceErrorInfo, &object) != KvOk || !object) return "";
    auto* errors = static_cast<ErrorList*>(object);
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    std::string text;
    char* value = nullptr;
    if (errors->GetLastError(&code, &message, &source) == KvOk && message && message->GetText(&value) == KvOk && value)
        text = value;
    if (message) message->Release();
    if (source) source->Release();
    errors->Clear();
    errors->Release();
    return text;
}

void ShowURL(LanguageImpl* self, ZEL_STRING_DESCR* url, ZEL_STRING_DESCR* target) {
    ForwardUrl(self, UrlRequest::Show, Text(url), Text(target));
}

// A transfer the host ran and that failed is the script's error, with the host's text; it
// is taken out of the thread's error list, so no later box shows it again.
void TransferURL(LanguageImpl* self, ZEL_STRING_DESCR* url, ZEL_STRING_DESCR* file, ZEL_CONTEXT context) {
    if (!Permitted(self, context, kPermissionTransferFiles)) return;
    if (ForwardUrl(self, UrlRequest::Transfer, Text(url), Text(file)) == 0) return;
    const std::string why = TakeRecordedError(self->Cache());
    if (!why.empty()) RaiseError(context, kErrTransferFailed, why.c_str());
}

constexpr ZEL_DT kString = 0x104, kStringRef = 4, kVariant = 7, kContext = 9, kOptional = 0x8000;
constexpr ZEL_DT kInteger = 128, kLong = 129, kNone = 5;

const ZEL_PARAM_DESC kNoParams[1] = {};
const ZEL_PARAM_DESC kContextOnly[] = {{"context", kContext, {}}};
const ZEL_PARAM_DESC kPathContext[] = {{"path", kString, {}}, {"context", kContext, {}}};
const ZEL_PARAM_DESC kKeyValue[] = {{"key", kStringRef, {}}, {"value", kVariant, {}}};
const ZEL_PARAM_DESC kNameContext[] = {{"name", kStringRef, {}}, {"context", kContext, {}}};
const ZEL_PARAM_DESC kText[] = {{"text", kStringRef, {}}};
const ZEL_PARAM_DESC kParameterNames[] = {
    {"component", kStringRef, {}}, {"method", kStringRef, {}}, {"parameter", kStringRef, {}}, {"context", kContext, {}}};
const ZEL_PARAM_DESC kUrlTarget[] = {{"url", kStringRef, {}}, {"target", kStringRef | kOptional, {}}};
const ZEL_PARAM_DESC kUrlFile[] = {{"url", kStringRef, {}}, {"file", kStringRef, {}}, {"context", kContext, {}}};

ZEL_METHOD_DESC Member(const char* name, void* callback, ZEL_DT result, const ZEL_PARAM_DESC* params, uint16_t count,
                       uint16_t optional = 0) {
    return MemberRecord(name, callback, result, params, count, ZELINVOKE_FUNC, optional);
}

template <class F> void* Entry(F* f) { return reinterpret_cast<void*>(f); }

const ZEL_METHOD_DESC kApplication[] = {
    Member("WhereAmI", Entry(&WhereAmI), kInteger, kNoParams, 0),
    Member("RegisterOCX", Entry(&RegisterOCX), kInteger, kPathContext, 2),
    Member("SetValue", Entry(&SetValue), kLong, kKeyValue, 2),
    Member("GetValue", Entry(&GetValue), kVariant, kNameContext, 2),
    Member("LoadFormByName", Entry(&LoadFormByName), kVariant, kNameContext, 2),
    Member("LoadComponent", Entry(&LoadComponent), kVariant, kNameContext, 2),
    Member("LoadProject", Entry(&LoadProject), kVariant, kNameContext, 2),
    Member("UnloadProject", Entry(&UnloadProject), kInteger, kText, 1),
    Member("UserName", Entry(&UserName), kInteger, kText, 1),
    Member("Password", Entry(&Password), kInteger, kText, 1),
    Member("Bind", Entry(&Bind), kVariant, kNameContext, 2),
    Member("GetPlatform", Entry(&GetPlatform), kInteger, kNoParams, 0),
    Member("ProjectFolder", Entry(&ProjectFolder), kVariant, kContextOnly, 1),
    Member("ClearAllValues", Entry(&ClearValues), kNone, kNoParams, 0),
    Member("CreateConnectObject", Entry(&CreateConnectObject), kVariant, kNameContext, 2),
    Member("CreateRefConnectObject", Entry(&CreateRefConnectObject), kVariant, kNameContext, 2),
    Member("CreateParameterObject", Entry(&CreateParameterObject), kVariant, kParameterNames, 4),
};

const ZEL_METHOD_DESC kPlugIn[] = {
    Member("ShowURL", Entry(&ShowURL), kNone, kUrlTarget, 2, 1),
    Member("TransferURL", Entry(&TransferURL), kNone, kUrlFile, 3),
};

}  // namespace

int16_t RegisterFormClassMembers(LanguageImpl* language) {
    const ZEL_PARAM_DESC form[] = {{"form", language->FormClass() | 0x100, {}}};
    const ZEL_PARAM_DESC file[] = {{"file", kString, {}}};
    std::vector<ZEL_METHOD_DESC> members;
    if (language->FormClass()) {
        members.push_back(Member("LoadForm", Entry(&LoadForm), kNone, form, 1));
        members.push_back(Member("UnloadForm", Entry(&UnloadForm), kNone, form, 1));
    }
    if (language->CursorClass()) members.push_back(Member("LoadCursor", Entry(&LoadCursorFile), language->CursorClass(), file, 1));
    if (language->PictureClass())
        members.push_back(Member("LoadPicture", Entry(&LoadPictureFile), language->PictureClass(), file, 1));
    if (members.empty()) return 0;
    uint16_t failed = 0;
    return ZelRegisterMethod(language->Basic(), language->ApplicationClass(), static_cast<uint16_t>(members.size()),
                             members.data(), &failed);
}

uint16_t ApplicationMethods(const ZEL_METHOD_DESC** out) {
    *out = kApplication;
    return static_cast<uint16_t>(sizeof kApplication / sizeof kApplication[0]);
}

uint16_t PlugInMethods(const ZEL_METHOD_DESC** out) {
    *out = kPlugIn;
    return static_cast<uint16_t>(sizeof kPlugIn / sizeof kPlugIn[0]);
}

}  // namespace kvlang
