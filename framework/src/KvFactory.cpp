/*
 * Creates components for a library and serves their shared needs: pictures, messages and the error
 * list. Nearly everything runs through environment_, a ProjectCache set with SetService, which
 * creates objects by class name and holds the shared ones. Initialize therefore needs the
 * environment first to obtain a Resource; without one the factory still works but cannot load
 * pictures or report errors.
 */
#include "kv/KvFactory.h"
#include <new>
#include "kv/CompDesc.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/Resource.h"

KvFactory::KvFactory(const char* className) {
    name_ = className;
    // The inherited user data holds the factory's language, which ReportErrorV uses when a caller
    // passes language 0.
    userData_ = DefaultLanguage;
}

KvFactory::~KvFactory() = default;

// A factory is a static object of its library: its count only counts users.
int32_t KvFactory::Release() { return DropReference(); }

// The result is written before the null check, so a failed creation also clears the caller's
// pointer.
KvStatus KvFactory::Adopt(KvObject* object, KvObject** out) {
    *out = object;
    if (!object) return KvFail;
    object->SetFactory(this);
    object->AddRef();
    return KvOk;
}

KvStatus KvFactory::Initialize() {
    // Further calls only add a reference to the same Resource, and Terminate gives one back, so
    // the pointer is cleared when the last reference goes.
    if (resource_) { resource_->AddRef(); return KvOk; }
    KvObject* object = nullptr;
    // A factory works without resources: only its messages and pictures are missing.
    if (CreateComponent("Resource", &object) != KvOk || !object) return KvOk;
    resource_ = object;
    // Without a module of its own, a factory's messages and pictures are those of the
    // library it lives in.
    KvString module = resourceModule_.GetLength() ? resourceModule_ : OwnModuleFileName();
    return static_cast<Resource*>(object)->SetModule(module);
}

KvString KvFactory::OwnModuleFileName() {
    // This function's code lies in the library that compiled this copy of the framework.
    HMODULE module = nullptr;
    // The unchanged-refcount flag means the module handle needs no FreeLibrary.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&KvFactory::OwnModuleFileName), &module);
    char path[MAX_PATH] = "";
    DWORD length = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
    // GetModuleFileNameA returns the buffer size when the path does not fit, so a cut path gives
    // an empty string.
    if (length == 0 || length >= sizeof path) return KvString();
    const char* file = path;
    // Ends just past the last separator: C:\lib\a.dll yields a.dll.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') file = p + 1;
    return KvString(file);
}

KvStatus KvFactory::Terminate() {
    if (resource_ && resource_->Release() == 0) resource_ = nullptr;
    return KvOk;
}

KvStatus KvFactory::GetClassDescription(CompDesc** out) {
    *out = classDescription_;
    if (!classDescription_) return KvFail;
    classDescription_->AddRef();
    return KvOk;
}

KvStatus KvFactory::GetService(int32_t id, KvObject** out) {
    *out = nullptr;
    if (id == ServiceCache || id == ServiceResource) {
        KvObject* object = id == ServiceCache ? environment_ : resource_;
        if (!object) return KvFail;
        object->AddRef();
        *out = object;
        return KvOk;
    }
    if (!environment_) return KvFail;
    KvStatus status = static_cast<ProjectCache*>(environment_)->GetSharedObject(id, out);
    // KvOk with a null object is turned into KvFail, so a caller that sees KvOk has an object.
    return *out ? status : KvFail;
}

KvStatus KvFactory::SetService(int32_t id, KvObject* object) {
    // The environment is stored without AddRef, and null is accepted, which detaches the factory
    // from it.
    if (id == ServiceCache) { environment_ = object; return KvOk; }
    if (!environment_) return KvFail;
    return static_cast<ProjectCache*>(environment_)->SetSharedObject(id, object);
}

KvStatus KvFactory::CreateComponent(const char* className, KvObject** out) {
    *out = nullptr;
    KvObject* environment = nullptr;
    if (GetService(ServiceCache, &environment) != KvOk) return KvFail;
    environment->Release();
    return static_cast<ProjectCache*>(environment)->CreateComponent(className, out);
}

namespace {
// A loaded picture that no PictureHandle took over: a bitmap or an icon.
void DiscardPicture(intptr_t handle) {
    auto object = reinterpret_cast<HGDIOBJ>(handle);
    // GetObjectType knows GDI objects only; an icon is not one, so it falls to DestroyIcon.
    if (GetObjectType(object) == OBJ_BITMAP) DeleteObject(object);
    else DestroyIcon(reinterpret_cast<HICON>(handle));
}
}

// The raw handle belongs to this method until TakeHandle succeeds, so each failure after loading
// must discard it.
KvStatus KvFactory::LoadPicture(int32_t id, int32_t kind, KvObject** out) {
    *out = nullptr;
    if (!resource_) return KvFail;
    intptr_t handle = 0;
    KvStatus status = static_cast<Resource*>(resource_)->LoadPicture(id, kind, &handle);
    if (status != KvOk) return status;
    KvObject* picture = nullptr;
    if (CreateComponent("PictureHandle", &picture) != KvOk || !picture) {
        DiscardPicture(handle);
        return KvFail;
    }
    status = static_cast<PictureHandle*>(picture)->TakeHandle(handle);
    if (status != KvOk) {
        picture->Release();
        DiscardPicture(handle);
        return status;
    }
    *out = picture;
    return KvOk;
}

KvStatus KvFactory::ReportError(int32_t languageId, int16_t code, ...) {
    va_list args;
    va_start(args, code);
    KvStatus status = ReportErrorV(languageId, code, args);
    va_end(args);
    return status;
}

// Needs the Resource for the text and the environment for the error list. The result tells whether
// the error was recorded, with the factory's name as its source, not whether the formatting
// worked.
KvStatus KvFactory::ReportErrorV(int32_t languageId, int16_t code, va_list args) {
    if (!resource_ || !environment_) return KvFail;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    if (Create("String", &message) != KvOk || !message) return KvFail;
    if (Create("String", &source) != KvOk || !source) { message->Release(); return KvFail; }
    int32_t language = languageId ? languageId : userData_;
    // The message is recorded whatever the formatting left in it.
    static_cast<Resource*>(resource_)->FormatMessage(language, message, code, args);
    KvObject* errors = nullptr;
    KvStatus status = static_cast<ProjectCache*>(environment_)->GetSharedObject(ServiceErrorInfo, &errors);
    if (status == KvOk && errors) {
        source->SetText(name_);
        status = static_cast<ErrorList*>(errors)->AddError(code, message, source);
        errors->Release();
    } else if (status == KvOk) {
        // A lookup that succeeds without a list has recorded nothing, so it counts as a failure.
        status = KvFail;
    }
    message->Release();
    source->Release();
    return status;
}

KvStatus KvFactory::ClearErrors() {
    if (!environment_) return KvFail;
    KvObject* errors = nullptr;
    KvStatus status = static_cast<ProjectCache*>(environment_)->GetSharedObject(ServiceErrorInfo, &errors);
    if (status != KvOk || !errors) return KvFail;
    status = static_cast<ErrorList*>(errors)->Clear();
    errors->Release();
    return status;
}
