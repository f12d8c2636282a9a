/*
 * Builds what scripts can name on one Language's engine instance: classes, their members,
 * variables and globals. RegisterAll runs the start-up steps in a fixed order, because Component
 * is the base of later classes and the globals need type numbers already stored in the
 * LanguageImpl. After that the engine reaches OnEngineUnknownName for a name it cannot resolve,
 * and RegisterComponentClass turns a component's name into a class with a binding. A class field
 * of 0 in the LanguageImpl means that the class is absent, and the steps that create variables and
 * globals test for it.
 */
#include "Registrations.h"
#include <cstdio>
#include <cstring>
#include "ComponentMembers.h"
#include "DeclaredMembers.h"
#include "LanguageImpl.h"
#include "ScriptPictures.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/Method.h"
#include "kv/ProjectCache.h"
#include "kvscriptnames.h"

namespace kvlang {
namespace {

// Counts characters without the terminating null: a name of 40 passes, one of 41 is refused.
constexpr size_t kClassNameMax = 40;
// A failed registration has 15 in the low word of its type number and the error code in the high
// word. Functions here also return the bare 15 for their own failures, which carries code 0.
constexpr uint32_t kFailedType = 15;

// The mask drops the error code; comparing the whole number would miss 0x0003000F, a failure with
// code 3.
bool Failed(uint32_t type) { return (type & 0xFFFF) == kFailedType; }

void ShowBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK | MB_TASKMODAL); }

// Needs the type exactly as RegisterClass returned it, before a caller replaces it with 0:
// 0x0003000F shifted right by 16 gives "errorcode  3". The code appears as the caption of the
// second box.
void ReportClassFailure(const char* text, uint32_t type) {
    ShowBox(text, " class could not be registered");
    char code[32];
    snprintf(code, sizeof code, "errorcode  %d", static_cast<int>(type >> 16));
    ShowBox("Registration Error", code);
}

// A member record without parameters, for the names the engine itself calls; only the calling
// convention differs from what MemberRecord fills in.
ZEL_METHOD_DESC Reserved(const char* name, void* callback, ZEL_DT result, uint32_t convention) {
    ZEL_METHOD_DESC d = MemberRecord(name, callback, result, nullptr, 0);
    d.convention = convention;
    return d;
}

// Every class carries the Language as its application data, so that a class callback
// finds it even while a module compiles.
uint32_t RegisterClass(LanguageImpl* language, const char* name, uint16_t baseCount, const uint32_t* base,
                       uint16_t count, const ZEL_METHOD_DESC* members, uint16_t flags,
                       ZEL_MEMBER_RESOLVER resolver = nullptr) {
    uint16_t failedIndex = 0;
    int16_t failedCode = 0;
    uint32_t type = ZelRegisterClass(language->Basic(), name, 1, language->SelfHandle(), baseCount, base, count,
                                     members, resolver, nullptr, flags, &failedIndex, &failedCode);
    // A class can be registered while one of its members is refused. That is only reported here,
    // and the type is still returned for use. A failed class is left to the caller, which knows
    // the label to show for it.
    if (!Failed(type) && failedCode != 0) {
        char text[96];
        snprintf(text, sizeof text, " Registration Failure. Method # %d has error %d", failedIndex, failedCode);
        ShowBox(text, "application class method");
    }
    return type;
}

}  // namespace

// Fields not set here stay zero. The record keeps the name and params pointers themselves, so what
// they point to must last as long as the record is used. With a count of 0 the params pointer is
// dropped, whatever was passed.
ZEL_METHOD_DESC MemberRecord(const char* name, void* callback, ZEL_DT result, const ZEL_PARAM_DESC* params,
                             uint16_t count, uint32_t invokeKind, uint16_t optional) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.params = count ? params : nullptr;
    d.paramCount = count;
    d.optionalCount = optional;
    d.invokeKind = invokeKind;
    d.resultType = result;
    d.binding = 2;
    d.address = callback;
    return d;
}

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
    // _dynamicInvoke stands first in the array, so a count of 1 cuts off _new, _addRef and _decRef
    // together. A class based on the control class gets 1 member, another gets 4; a new reference
    // member must therefore go after the first.
    uint16_t count = CountsReferences(language, base) ? static_cast<uint16_t>(sizeof members / sizeof members[0]) : 1;
    // Mode 1 declares the members a script names; the other modes bind every member late.
    // The class is registered permanently (flag 1) even when a compile's name resolver
    // asks for it: the binding keeps its type for as long as the component is bound, and
    // a temporary class would be gone, its type number reused, once that compile ended.
    bool declaring = language->Mode() == 1;
    uint32_t type = RegisterClass(language, name, baseCount, base, count, members, declaring ? 0x11 : 0x15,
                                  declaring ? &OnComponentMember : nullptr);
    if (Failed(type)) ReportClassFailure(name, type);
    return type;
}

bool Registrations::CountsReferences(LanguageImpl* language, const uint32_t* base) {
    // Only the direct base is compared. With control class 7, base 7 gives false, while base 9 or
    // a null base gives true. The test for a nonzero control class matters while Control is not
    // registered: a base of 0 would otherwise equal it and pass for a control.
    return !(base && language->ControlClass() && *base == language->ControlClass());
}

// The base class a component's description names (its module text), made when missing;
// Component when it names none.
uint32_t Registrations::BaseClassOf(LanguageImpl* language, CompDesc* description) {
    const char* moduleText = nullptr;
    if (!description || description->GetModuleText(&moduleText) != KvOk || !moduleText || !*moduleText)
        return language->ComponentClass();
    // An already bound base is reused, so components that name the same module text share one base
    // class.
    if (ScriptClassBinding* binding = language->FindComponentByName(moduleText)) return binding->ClassType();
    uint32_t type = Registrations::RegisterBaseClass(language, moduleText, description, 0);
    // A base that cannot be made does not stop the component: its class then derives directly from
    // Component.
    return Failed(type) ? language->ComponentClass() : type;
}

// Has three kinds of result: a usable type number, 0 when the name belongs to a factory and gets
// no script class, and a failed type. Callers have to tell 0 and failure apart from a class.
uint32_t Registrations::RegisterComponentClass(LanguageImpl* language, const char* name, CompDesc* description,
                                               int32_t flag) {
    ProjectCache* cache = language->Cache();
    if (!language->Basic() || !cache || !name || !*name) return kFailedType;
    // Asking again for a bound name gives the same type, so repeated lookups do not register a
    // second class.
    if (ScriptClassBinding* existing = language->FindComponentByName(name)) return existing->ClassType();
    // A component class name ("Form", "Clipboard") gets no script class of its own.
    KvFactory* factory = nullptr;
    if (cache->GetFactory(name, &factory) == KvOk && factory) {
        factory->Release();
        return 0;
    }
    // The base has to be settled first, since making a base called Control is what sets the
    // control class that CountsReferences compares with.
    uint32_t base = BaseClassOf(language, description);
    uint32_t type = RegisterComponentScriptClass(language, name, base ? 1 : 0, base ? &base : nullptr);
    if (Failed(type)) return kFailedType;
    // The binding must record the same choice that selected the members during registration. If
    // base is 0, registration got a null pointer and this call gets a pointer to 0, yet both
    // answer true.
    language->CreateBinding(name, type, flag, description)->SetCountsReferences(CountsReferences(language, &base));
    return type;
}

uint32_t Registrations::RegisterBaseClass(LanguageImpl* language, const char* name, CompDesc* description,
                                          int32_t flag) {
    // The description is required here because DeclareMembers reads it without a further test.
    if (!description || !name || strlen(name) > kClassNameMax || !language->Basic()) return kFailedType;
    uint32_t base = language->ComponentClass();
    const ZEL_METHOD_DESC member = Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DispatchDynamicInvoke), 128, 27);
    // Mode 1 declares the class's attributes and methods instead; other members inherit
    // Component's dynamic path.
    bool declaring = language->Mode() == 1;
    uint32_t type = RegisterClass(language, name, base ? 1 : 0, base ? &base : nullptr, declaring ? 0 : 1, &member,
                                  declaring ? 1 : 5);
    if (Failed(type)) {
        ReportClassFailure(name, type);
        return kFailedType;
    }
    // These fields let other code recognise the two classes by type number. The comparison ignores
    // case, so "control" sets the field as well.
    if (_stricmp(name, "Control") == 0) language->controlClass_ = type;
    if (_stricmp(name, "Form") == 0) language->formClass_ = type;
    ScriptClassBinding* binding = language->CreateBinding(name, type, flag, description);
    // The binding must exist by now, as the accessors and methods are registered against it.
    if (declaring) DeclareMembers(language, binding, description);
    return type;
}

void Registrations::DeclareMembers(LanguageImpl* language, ScriptClassBinding* binding, CompDesc* description) {
    int16_t count = 0;
    description->GetAttributeCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* attribute = nullptr;
        // An attribute that cannot be fetched is skipped, and the remaining ones keep their own
        // index i, which the accessors are registered with.
        if (description->GetAttribute(i, &attribute, 0) != KvOk || !attribute) continue;
        RegisterPropertyAccessors(language, binding, static_cast<Attribute*>(attribute), i);
        const char* name = nullptr;
        attribute->GetName(&name, 0);
        // The name scripts write for it (Enabled for Enable) reaches the same attribute.
        if (const char* scriptName = ScriptPropertyName(name))
            RegisterPropertyAccessors(language, binding, static_cast<Attribute*>(attribute), i, scriptName);
        attribute->Release();
    }
    // Reset so that the number of attributes is not taken for the number of methods if the next
    // call leaves count untouched.
    count = 0;
    description->GetMethodCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* method = nullptr;
        if (description->GetMethod(i, &method, 0) != KvOk || !method) continue;
        RegisterControlMethods(language, binding, static_cast<Method*>(method));
        method->Release();
    }
}

// A class whose only members count the references scripts hold on its objects, and
// whose binding carries its name (the cursor and picture classes).
uint32_t Registrations::RegisterPlainClass(LanguageImpl* language, const char* name, const char* failure,
                                           void* addRef, void* decRef) {
    const ZEL_METHOD_DESC members[] = {
        Reserved("_addRef", addRef, 5, 27),
        Reserved("_decRef", decRef, 5, 27),
    };
    uint32_t type = RegisterClass(language, name, 0, nullptr, 2, members, 1);
    // Gives 0 instead of the failed type, so the result can go straight into a class field. The
    // failure text is just the label for the box.
    if (Failed(type)) {
        ReportClassFailure(failure, type);
        return 0;
    }
    language->CreateBinding(name, type, 0, nullptr)->SetCountsReferences(true);
    return type;
}

// The caller owns the returned description and must release it; null means that there is no cache,
// no factory or no description.
CompDesc* Registrations::ClassDescriptionOf(LanguageImpl* language, const char* className) {
    KvFactory* factory = nullptr;
    CompDesc* description = nullptr;
    if (!language->Cache() || language->Cache()->GetFactory(className, &factory) != KvOk || !factory) return nullptr;
    if (factory->GetClassDescription(&description) != KvOk) description = nullptr;
    factory->Release();
    return description;
}

// The form, project, cursor, picture and clipboard classes; they need the form library's
// classes, so without its "Form" none of them is registered.
void Registrations::RegisterFormClasses(LanguageImpl* l) {
    CompDesc* form = ClassDescriptionOf(l, "Form");
    if (!form) return;
    RegisterBaseClass(l, "Form", form, 0);
    form->Release();
    // Declares no members of its own; its names are resolved through OnProjectMember.
    l->projectClass_ = RegisterClass(l, "Project", 0, nullptr, 0, nullptr, 1, &OnProjectMember);
    // The report comes before the field is cleared, because it reads the error code from it.
    if (Failed(l->projectClass_)) {
        ReportClassFailure("m_ProjectClass", l->projectClass_);
        l->projectClass_ = 0;
    }
    l->cursorClass_ = RegisterPlainClass(l, "_KvCursor", "m_CursorClass", reinterpret_cast<void*>(&ScriptCursorAddRef),
                                         reinterpret_cast<void*>(&ScriptCursorDecRef));
    l->pictureClass_ = RegisterPlainClass(l, "_KvPicture", "m_PictureClass",
                                          reinterpret_cast<void*>(&ScriptPictureAddRef),
                                          reinterpret_cast<void*>(&ScriptPictureDecRef));
    RegisterClipboard(l);
}

// The clipboard component takes the place of the engine's own clipboard object.
void Registrations::RegisterClipboard(LanguageImpl* l) {
    // The engine's variable has to go first, since RegisterAll and CreateGlobals later use the
    // same name for the component.
    ZelFreeGlobal(l->Basic(), "Clipboard");
    ZelUnregisterVarFunc(l->Basic(), "Clipboard");
    CompDesc* description = ClassDescriptionOf(l, "Clipboard");
    if (!description) return;
    uint32_t base = l->componentClass_;
    const ZEL_METHOD_DESC dynamic = Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DispatchDynamicInvoke), 128, 27);
    uint32_t type = RegisterClass(l, "Clipboard", base ? 1 : 0, base ? &base : nullptr, 1, &dynamic, 5);
    KvComponent* instance = nullptr;
    if (Failed(type)) {
        ReportClassFailure("Clipboard", type);
    } else if (l->Cache()->CreateInstanceByName("Clipboard", &instance, nullptr) == KvOk && instance) {
        // The class field is set only once an instance exists, so a nonzero clipboardClass_
        // implies that the component could be created.
        l->clipboardClass_ = type;
        ScriptClassBinding* binding = l->CreateBinding("Clipboard", type, 0, description);
        binding->AddObject(instance, &l->clipboardObject_, nullptr, 0);
        instance->Release();
    }
    description->Release();
}

// Component comes before the form classes, which derive from it, and the form classes come before
// the Application members that take or give their objects. Variables follow the classes whose
// types they use, and the globals come last. A failed step shows a box and leaves its field 0, and
// the rest goes on.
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
    RegisterFormClasses(l);
    count = ApplicationMethods(&methods);
    l->applicationClass_ = RegisterClass(l, "Application", 0, nullptr, count, methods, 5, &OnApplicationMember);
    if (Failed(l->applicationClass_)) {
        ReportClassFailure("Applcation", l->applicationClass_);
        l->applicationClass_ = 0;
    } else {
        // Needs both the Application class and the form library's classes, hence its place after
        // RegisterFormClasses.
        RegisterFormClassMembers(l);
    }
    if (l->plugInClass_) {
        if (ZelRegisterVar(l->Basic(), "plugin", l->plugInClass_, 1) != 0)
            ShowBox("plugin", "Could not register variable: PLUGIN !");
        if (ZelRegisterVar(l->Basic(), "browser", l->plugInClass_, 1) != 0)
            ShowBox("browser", "Could not register variable: BROWSER !");
    }
    if (l->applicationClass_ && ZelRegisterVar(l->Basic(), "Application", l->applicationClass_, 1) != 0)
        ShowBox("Kvlang", "Could not register variable: Application !");
    if (l->clipboardClass_) ZelRegisterVar(l->Basic(), "Clipboard", l->clipboardClass_, 1);
    CreateGlobals(l);
}

// A failure does not end the work: if only "browser" fails, "plugin" and "Application" are still
// created and the result is KvFail.
KvStatus Registrations::CreateGlobals(LanguageImpl* l) {
    KvStatus result = KvOk;
    // The plugin, browser and Application globals all hold this one handle, so their callbacks
    // lead back to the same Language.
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
    if (l->clipboardClass_ && l->clipboardObject_) {
        uint32_t clipboard = l->clipboardObject_->EngineAddress();
        if (ZelCreateGlobal(l->Basic(), "Clipboard", l->clipboardClass_, &clipboard, 0) != 0) {
            ShowBox("KvLang", "Could not create variable: Clipboard!");
            result = KvFail;
        } else {
            // The new global refers to the object by its engine address, so it gets a reference of
            // its own; none is taken when creation fails.
            l->clipboardObject_->AddRef();
        }
    }
    return result;
}

int16_t Registrations::OnEngineUnknownName(void* name, int32_t what, ZEL_CONTEXT context) {
    if (what != 1 || !name) return 0;   // only type names become classes
    LanguageImpl* language = LanguageImpl::OfContext(context);
    if (!language) return 0;
    CompDesc* description = language->ResolveComponent(static_cast<const char*>(name), context);
    if (!description) return 0;
    // Flag 1 marks a binding made on the engine's request; the classes made at start-up pass 0.
    uint32_t type = RegisterComponentClass(language, static_cast<const char*>(name), description, 1);
    description->Release();
    // Answers 1 only if there is now a class for the name. Type 0, a factory's own class name,
    // counts as not resolved.
    return Failed(type) || type == 0 ? 0 : 1;
}

}  // namespace kvlang
