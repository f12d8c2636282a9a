// What a Language registers on its Basic instance: the Application and PlugIn classes,
// the Component class and component script classes, named constants, variables and
// globals, and the engine's name resolver that makes classes of component names.
#pragma once
#include "kv/KvTypes.h"
#include "kvvb.h"

class CompDesc;

namespace kvlang {

class LanguageImpl;
class ScriptClassBinding;

struct Registrations {
    static void RegisterAll(LanguageImpl* language);
    static KvStatus CreateGlobals(LanguageImpl* language);
    static uint32_t RegisterComponentClass(LanguageImpl* language, const char* name, CompDesc* description,
                                           int32_t flag);
    static uint32_t RegisterBaseClass(LanguageImpl* language, const char* name, CompDesc* description, int32_t flag);
    static uint32_t RegisterComponentScriptClass(LanguageImpl* language, const char* name, uint16_t baseCount,
                                                 const uint32_t* base);
    // Whether a component's script class on that base gets the reference members: a
    // control's does not, as its form owns it.
    static bool CountsReferences(LanguageImpl* language, const uint32_t* base);
    static uint32_t BaseClassOf(LanguageImpl* language, CompDesc* description);
    static void RegisterFormClasses(LanguageImpl* language);
    static void RegisterClipboard(LanguageImpl* language);
    static uint32_t RegisterPlainClass(LanguageImpl* language, const char* name, const char* failure, void* addRef,
                                       void* decRef);
    static CompDesc* ClassDescriptionOf(LanguageImpl* language, const char* className);
    // Mode 1: the declared accessors of every attribute and the declared methods of a
    // class's description.
    static void DeclareMembers(LanguageImpl* language, ScriptClassBinding* binding, CompDesc* description);
    // The engine's name resolver: a type name that names a component becomes its class.
    static int16_t OnEngineUnknownName(void* name, int32_t what, ZEL_CONTEXT context);
};

// Parameter types of declared members: the running context, and a constant the engine
// passes itself (the script writes nothing for it).
constexpr ZEL_DT kContextParameter = 9;
inline ZEL_DT HiddenConstant(uint16_t value) { return (static_cast<ZEL_DT>(value) << 16) | 0x101; }

// The engine's record of one member bound to a callback by address (invocation kinds:
// 1 method, 2 property get, 4 let, 8 set).
ZEL_METHOD_DESC MemberRecord(const char* name, void* callback, ZEL_DT result, const ZEL_PARAM_DESC* params,
                             uint16_t count, uint32_t invokeKind = ZELINVOKE_FUNC, uint16_t optional = 0);

// The members of the Application and PlugIn classes (ApplicationMembers.cpp).
uint16_t ApplicationMethods(const ZEL_METHOD_DESC** out);
uint16_t PlugInMethods(const ZEL_METHOD_DESC** out);
// The Application members that take or give an object of the form library's classes
// (forms, cursors, pictures), once those classes exist.
int16_t RegisterFormClassMembers(LanguageImpl* language);
// The named constants of colours and control styles (ScriptConstants.cpp).
void RegisterConstants(ZEL_INSTANCE basic);

}  // namespace kvlang
