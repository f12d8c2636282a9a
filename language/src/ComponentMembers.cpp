/*
 * Grows properties on script classes at the moment a script names them. The class callbacks look
 * the name up among components, or among a component's own methods, attributes and children, and
 * hand a match to a declaring function, which registers it with the Basic engine. A registered
 * property get carries its target in hidden constants, so when the script reads it, the matching
 * callback recovers the name from them and finds or makes the script object. Declaring and reading
 * share nothing but those constants and the Language's tables, so both sides must agree on their
 * layout.
 */
#include "ComponentMembers.h"
#include <cstring>
#include "DeclaredMembers.h"
#include "LanguageImpl.h"
#include "Registrations.h"
#include "ScriptObjects.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Method.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace kvlang {
namespace {

constexpr uint32_t kInvokePropertyGet = 2;
constexpr size_t kCarriedCharacters = 2 * kNameConstants;

// A class callback's Language: the class's application data is the Language's engine
// address (the context, while compiling, may have no thread).
LanguageImpl* LanguageOf(uint32_t applData, ZEL_CONTEXT context) {
    if (applData)
        if (auto* language = static_cast<LanguageImpl*>(ZelEngineAddressToPointer(applData))) return language;
    return LanguageImpl::OfContext(context);
}

// Only whether a factory exists matters, so the reference obtained is given back at once. Without
// a project cache no name counts as a class name.
bool IsComponentClassName(LanguageImpl* language, const char* name) {
    ProjectCache* cache = language->Cache();
    KvFactory* factory = nullptr;
    if (!cache || cache->GetFactory(name, &factory) != KvOk || !factory) return false;
    factory->Release();
    return true;
}

// Declares a component name as a member of a class, once it resolves: 1 declared, 0 not.
int16_t DeclareIfResolved(LanguageImpl* language, uint32_t classType, const char* name, ZEL_CONTEXT context) {
    // Resolving comes first so that an unknown name leaves no property behind. The declaring
    // function answers 0 for success, which is turned round here into the callback's 1.
    CompDesc* description = language->ResolveComponent(name, context);
    if (!description) return 0;
    description->Release();
    return DeclareComponentMember(language, classType, name) == 0 ? 1 : 0;
}

// Methods are asked first, then attributes. The position starts at -1, so a failed lookup reads as
// absent.
bool HasMember(CompDesc* description, const char* name) {
    int16_t position = -1;
    if (description->IndexOfMethod(name, &position) == KvOk && position >= 0) return true;
    return ScriptAttributePosition(description, name) >= 0;
}

// The description of a component's class (its class text resolves to the description
// the class's factory gives), one reference, or null.
CompDesc* ClassDescriptionOf(LanguageImpl* language, CompDesc* component) {
    const char* classText = nullptr;
    if (component->GetClassText(&classText) != KvOk || !classText || !*classText) return nullptr;
    return language->ResolveComponent(classText, nullptr);
}

}  // namespace

PackedName PackName(const char* name) {
    PackedName packed{};
    size_t length = name ? strnlen(name, kCarriedCharacters) : 0;
    size_t used = (length + 1) / 2;
    for (size_t i = 0; i < used; ++i) {
        // The casts to an unsigned byte keep a character above 0x7F from spreading sign bits over
        // its neighbour. In a name of odd length the last low byte is 0, which UnpackName drops.
        auto first = static_cast<uint8_t>(name[2 * i]);
        auto second = 2 * i + 1 < length ? static_cast<uint8_t>(name[2 * i + 1]) : 0;
        packed[i] = static_cast<uint16_t>((first << 8) | second);
    }
    // "Form1" becomes 0x466F, 0x726D, 0x3100, and the thirteen words left over run from 0xFFFF
    // down to 0xFFF3.
    uint16_t filler = 0xFFFF;
    for (size_t i = used; i < kNameConstants; ++i) packed[i] = filler--;
    return packed;
}

std::string UnpackName(const PackedName& packed) {
    std::string name;
    for (uint16_t word : packed) {
        // The first filler word is 0xFFFF and ends the name. A name of 32 characters has no filler
        // and ends with the array.
        if (word == 0xFFFF) break;
        name += static_cast<char>(word >> 8);
        if (word & 0xFF) name += static_cast<char>(word & 0xFF);
    }
    return name;
}

int16_t DeclareComponentMember(LanguageImpl* language, uint32_t classType, const char* name) {
    if (!language || !language->Basic() || !name || !*name) return -1;
    // The binding supplies the class type that the property is declared to return, so a component
    // without one is registered first. The second lookup shows whether that registration took
    // effect.
    ScriptClassBinding* binding = language->FindComponentByName(name);
    if (!binding) {
        CompDesc* description = language->ResolveComponent(name, nullptr);
        if (description) {
            language->RegisterComponentClass(name, description, 1);
            description->Release();
        }
        binding = language->FindComponentByName(name);
    }
    if (!binding) return -1;
    PackedName packed = PackName(name);
    ZEL_PARAM_DESC params[1 + kNameConstants] = {};
    // The context and then the sixteen words in order must match the parameters of
    // GetComponentMember after its object, since the engine calls it by this record.
    params[0].type = kContextParameter;
    for (size_t i = 0; i < kNameConstants; ++i) params[1 + i].type = HiddenConstant(packed[i]);
    ZEL_METHOD_DESC member = MemberRecord(name, reinterpret_cast<void*>(&GetComponentMember), binding->ClassType(),
                                          params, static_cast<uint16_t>(1 + kNameConstants), kInvokePropertyGet);
    uint16_t failed = 0;
    if (ZelRegisterMethod(language->Basic(), classType, 1, &member, &failed) != 0) {
        MessageBoxA(nullptr, "METHOD REGISTRATION", "could not register methods", MB_OK | MB_TASKMODAL);
        return -1;
    }
    return 0;
}

int16_t OnApplicationMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageOf(applData, context);
    if (!language || !name || !*name) return 0;
    // A name of a component class ("Form", "Clipboard") is a type, never a member. A
    // loaded project's name is not made a member: nothing could be its value.
    if (IsComponentClassName(language, name)) return 0;
    return DeclareIfResolved(language, classType, name, context);
}

int16_t OnProjectMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageOf(applData, context);
    if (!language || !name || !*name) return 0;
    // Unlike the Application's callback, no check for a component class name is made here, so
    // whatever resolves is declared.
    return DeclareIfResolved(language, classType, name, context);
}

int16_t OnComponentMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context) {
    LanguageImpl* language = LanguageOf(applData, context);
    if (!language || !name || !*name) return 0;
    ScriptClassBinding* binding = language->FindComponentById(classType);
    if (!binding) return 0;
    CompDesc* component = language->ResolveComponent(binding->Name().c_str(), context);
    // When the name does not resolve, the description kept by the binding serves instead. It gets
    // a reference of its own so that the one release at the end is right for both sources.
    if (!component && binding->ClassDesc()) {
        component = binding->ClassDesc();
        component->AddRef();
    }
    if (!component) return 0;
    // Members of the component's class are reached through the dynamic path.
    CompDesc* classDescription = ClassDescriptionOf(language, component);
    // If the class text resolves to the component itself, its members are not class members.
    // Without the pointer comparison every method and attribute of such a component would be
    // skipped here.
    bool classMember = classDescription && classDescription != component && HasMember(classDescription, name);
    if (classDescription) classDescription->Release();
    int16_t declared = 0;
    if (!classMember) {
        KvComponent* attribute = nullptr;
        KvComponent* child = nullptr;
        KvComponent* method = nullptr;
        int16_t position = ScriptAttributePosition(component, name);
        // The first match wins, in the order method, attribute, child. If a method is found but
        // cannot be declared, an attribute or control of the same name is not tried.
        if (component->GetMethodByName(name, &method, 0) == KvOk && method) {
            // RegisterControlMethods can answer -1 as well as 0, and both must reach the engine as
            // 0.
            declared = RegisterControlMethods(language, binding, static_cast<Method*>(method)) == 1 ? 1 : 0;
        } else if (position >= 0 && component->GetAttribute(position, &attribute, 0) == KvOk && attribute) {
            // Declared under the name the script wrote, which may be the attribute's script name.
            declared = RegisterPropertyAccessors(language, binding, static_cast<Attribute*>(attribute), position, name);
        } else if (component->GetComponentByName(name, &child, 0) == KvOk && child) {
            declared = DeclareControlMember(language, classType, static_cast<CompDesc*>(child)) == 0 ? 1 : 0;
        }
        if (method) method->Release();
        if (attribute) attribute->Release();
        if (child) child->Release();
    }
    component->Release();
    return declared;
}

int16_t DeclareControlMember(LanguageImpl* language, uint32_t formClass, CompDesc* child) {
    if (!language || !language->Basic() || !child) return -1;
    const char* name = nullptr;
    if (child->GetName(&name, 0) != KvOk || !name || !*name) return -1;
    // The control's class: the binding named by the child's class text, else Component.
    const char* classText = nullptr;
    child->GetClassText(&classText);
    ScriptClassBinding* controlBinding = classText ? language->FindComponentByName(classText) : nullptr;
    uint32_t resultType = controlBinding ? controlBinding->ClassType() : language->ComponentClass();
    ZEL_PARAM_DESC params[2] = {};
    params[0].type = kContextParameter;
    // The name travels as its position in the Language's member names, so one constant is enough
    // here where a component name takes sixteen. GetControlMember turns the position back into the
    // name.
    params[1].type = HiddenConstant(language->MemberNamePosition(name));
    ZEL_METHOD_DESC member = MemberRecord(name, reinterpret_cast<void*>(&GetControlMember), resultType, params, 2,
                                          kInvokePropertyGet);
    uint16_t failed = 0;
    if (ZelRegisterMethod(language->Basic(), formClass, 1, &member, &failed) != 0) {
        MessageBoxA(nullptr, "Control as Method Registration Error", name, MB_OK | MB_TASKMODAL);
        return -1;
    }
    return 0;
}

ScriptObjectInterface* GetComponentMember(void*, ZEL_CONTEXT context, uint32_t c0, uint32_t c1, uint32_t c2,
                                          uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6, uint32_t c7,
                                          uint32_t c8, uint32_t c9, uint32_t c10, uint32_t c11, uint32_t c12,
                                          uint32_t c13, uint32_t c14, uint32_t c15) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    if (!language) return nullptr;
    PackedName packed;
    const uint32_t words[kNameConstants] = {c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15};
    // Each constant arrives as a 32-bit argument, of which the low 16 bits are the packed word.
    for (size_t i = 0; i < kNameConstants; ++i) packed[i] = static_cast<uint16_t>(words[i]);
    std::string name = UnpackName(packed);
    CompDesc* description = language->ResolveComponent(name.c_str(), context);
    if (!description) return nullptr;
    ScriptObjectInterface* object = language->FindScriptObject(name.c_str(), nullptr, nullptr);
    // An object that already exists is reused, so repeated reads give the script the same one. It
    // needs an added reference for the caller, while a newly created object already comes with
    // one.
    if (object) {
        object->AddRef();
        language->ActivateInstance(object->GetInstance(), context);
    } else {
        ScriptClassBinding* binding = language->FindComponentByName(name.c_str());
        if (!binding) {
            // The class may not have been registered yet when the property is read, and no object
            // can be created without its binding.
            language->RegisterComponentClass(name.c_str(), description, 1);
            binding = language->FindComponentByName(name.c_str());
        }
        // The new object's one reference is the caller's.
        if (!binding || binding->CreateObject(&object, language, context) != KvOk) object = nullptr;
    }
    description->Release();
    return object;
}

ScriptObjectInterface* GetControlMember(ScriptObjectInterface* form, ZEL_CONTEXT context, uint32_t position) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    const char* name = language ? language->MemberName(static_cast<uint16_t>(position)) : nullptr;
    if (!form || !name) return nullptr;
    ZEL_VARIANT value{};
    // Type 9 is an object variant, and any other answer from the form yields null. The variant is
    // not cleared on success, because the reference it holds passes to the caller.
    if (form->Get(name, &value, context) != 1 || (value.type & 0xFF) != 9) return nullptr;
    return static_cast<ScriptObjectInterface*>(ZelEngineAddressToPointer(value.value.ref));
}

}  // namespace kvlang
