#include "Registrations.h"
#include <cstdio>
#include <cstring>
#include "LanguageImpl.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace kvlang {
namespace {

constexpr size_t kClassNameMax = 40;
constexpr uint32_t kFailedType = 15;

bool Failed(uint32_t type) { return (type & 0xFFFF) == kFailedType; }

void ShowBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK | MB_TASKMODAL); }

void ReportClassFailure(const char* text, uint32_t type) {
    ShowBox(text, " class could not be registered");
    char code[32];
    snprintf(code, sizeof code, "errorcode  %d", static_cast<int>(type >> 16));
    ShowBox("Registration Error", code);
}

ZEL_METHOD_DESC Reserved(const char* name, void* callback, ZEL_DT result, uint32_t convention) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.convention = convention;
    d.invokeKind = ZELINVOKE_FUNC;
    d.resultType = result;
    d.binding = 2;
    d.address = callback;
    return d;
}

uint32_t RegisterClass(LanguageImpl* language, const char* name, uint16_t baseCount, const uint32_t* base,
                       uint16_t count, const ZEL_METHOD_DESC* members, uint16_t flags) {
    uint16_t failedIndex = 0;
    int16_t failedCode = 0;
    uint32_t type = ZelRegisterClass(language->Basic(), name, 1, 0, baseCount, base, count, members, nullptr,
                                     nullptr, flags, &failedIndex, &failedCode);
    if (!Failed(type) && failedCode != 0) {
        char text[96];
        snprintf(text, sizeof text, " Registration Failure. Method # %d has error %d", failedIndex, failedCode);
        ShowBox(text, "application class method");
    }
    return type;
}

}  // namespace

uint32_t Registrations::RegisterComponentScriptClass(LanguageImpl* language, const char* name, uint16_t baseCount,
                                                     const uint32_t* base) {
    if (!name || strlen(name) > kClassNameMax) {
        ShowBox("KvLang", "Could not register component class! Class name too long!");
        return kFailedType;
    }
    // _new and the reference members take the context or the object alone (conventions
    // 26 and 27 of the engine's reserved members).
    const ZEL_METHOD_DESC members[] = {
        Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DispatchDynamicInvoke), 128, 27),
        Reserved("_new", reinterpret_cast<void*>(&ScriptObjectNew), 129, 26),
        Reserved("_addRef", reinterpret_cast<void*>(&ScriptObjectAddRef), 5, 27),
        Reserved("_decRef", reinterpret_cast<void*>(&ScriptObjectDecRef), 5, 27),
    };
    bool controlBase = base && language->ControlClass() && *base == language->ControlClass();
    uint16_t count = controlBase ? 1 : static_cast<uint16_t>(sizeof members / sizeof members[0]);
    uint32_t type = RegisterClass(language, name, baseCount, base, count, members, 0x14);
    if (Failed(type)) ReportClassFailure(name, type);
    return type;
}

uint32_t Registrations::RegisterComponentClass(LanguageImpl* language, const char* name, CompDesc* description,
                                               int32_t flag) {
    ProjectCache* cache = language->Cache();
    if (!language->Basic() || !cache || !name || !*name) return kFailedType;
    if (ScriptClassBinding* existing = language->FindComponentByName(name)) return existing->ClassType();
    uint32_t base = language->ComponentClass();
    // A component class name ("Form", "Clipboard") gets no script class of its own.
    KvFactory* factory = nullptr;
    if (cache->GetFactory(name, &factory) == KvOk && factory) {
        factory->Release();
        return 0;
    }
    uint32_t type = RegisterComponentScriptClass(language, name, base ? 1 : 0, base ? &base : nullptr);
    if (Failed(type)) return kFailedType;
    language->CreateBinding(name, type, flag, description);
    return type;
}

uint32_t Registrations::RegisterBaseClass(LanguageImpl* language, const char* name, CompDesc* description,
                                          int32_t flag) {
    if (!description || !name || strlen(name) > kClassNameMax || !language->Basic()) return kFailedType;
    uint32_t base = language->ComponentClass();
    const ZEL_METHOD_DESC member = Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DispatchDynamicInvoke), 128, 27);
    uint32_t type = RegisterClass(language, name, base ? 1 : 0, base ? &base : nullptr, 1, &member, 5);
    if (Failed(type)) {
        ReportClassFailure(name, type);
        return kFailedType;
    }
    language->CreateBinding(name, type, flag, description);
    return type;
}

void Registrations::RegisterAll(LanguageImpl* l) {
    const ZEL_METHOD_DESC* methods = nullptr;
    uint16_t count = PlugInMethods(&methods);
    l->plugInClass_ = RegisterClass(l, "PlugIn", 0, nullptr, count, methods, 1);
    if (Failed(l->plugInClass_)) {
        ShowBox("PlugIn", "could not be registered");
        l->plugInClass_ = 0;
    }
    RegisterConstants(l->Basic());
    const ZEL_METHOD_DESC dynamic = Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DispatchDynamicInvoke), 128, 27);
    l->componentClass_ = RegisterClass(l, "Component", 0, nullptr, 1, &dynamic, 5);
    if (Failed(l->componentClass_)) {
        ReportClassFailure("m_ComponentClass", l->componentClass_);
        l->componentClass_ = 0;
    } else {
        l->CreateBinding("Component", l->componentClass_, 0, nullptr);
    }
    count = ApplicationMethods(&methods);
    l->applicationClass_ = RegisterClass(l, "Application", 0, nullptr, count, methods, 5);
    if (Failed(l->applicationClass_)) {
        ReportClassFailure("Applcation", l->applicationClass_);
        l->applicationClass_ = 0;
    }
    if (l->plugInClass_) {
        if (ZelRegisterVar(l->Basic(), "plugin", l->plugInClass_, 1) != 0)
            ShowBox("plugin", "Could not register variable: PLUGIN !");
        if (ZelRegisterVar(l->Basic(), "browser", l->plugInClass_, 1) != 0)
            ShowBox("browser", "Could not register variable: BROWSER !");
    }
    if (l->applicationClass_ && ZelRegisterVar(l->Basic(), "Application", l->applicationClass_, 1) != 0)
        ShowBox("Kvlang", "Could not register variable: Application !");
    CreateGlobals(l);
}

KvStatus Registrations::CreateGlobals(LanguageImpl* l) {
    KvStatus result = KvOk;
    uint32_t self = l->selfHandle_;
    if (l->plugInClass_) {
        if (ZelCreateGlobal(l->Basic(), "plugin", l->plugInClass_, &self, 0) != 0) {
            ShowBox("KvLang", "Could not create variable: PLUGIN !");
            result = KvFail;
        }
        if (ZelCreateGlobal(l->Basic(), "browser", l->plugInClass_, &self, 0) != 0) {
            ShowBox("KvLang", "Could not create variable: BROWSER !");
            result = KvFail;
        }
    }
    if (l->applicationClass_) {
        if (ZelCreateGlobal(l->Basic(), "Application", l->applicationClass_, &self, 0) != 0) {
            ShowBox("KvLang", "Could not create variable: Application !");
            result = KvFail;
        }
        ZelSetDefaultVariable(l->Basic(), "Application");
    }
    return result;
}

int16_t Registrations::OnEngineUnknownName(void* name, int32_t what, ZEL_CONTEXT context) {
    if (what != 1 || !name) return 0;   // only type names become classes
    LanguageImpl* language = LanguageImpl::OfContext(context);
    if (!language) return 0;
    CompDesc* description = language->ResolveComponent(static_cast<const char*>(name), context);
    if (!description) return 0;
    uint32_t type = RegisterComponentClass(language, static_cast<const char*>(name), description, 1);
    description->Release();
    return Failed(type) || type == 0 ? 0 : 1;
}

}  // namespace kvlang
