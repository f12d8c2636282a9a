// Members the Application, Project and component classes grow on demand: a script that
// names a component gets a property of that name whose value is the component's script
// object; a form's class gets one property per child component (its controls) and the
// declared accessors of its own attributes.
#pragma once
#include <array>
#include <string>
#include "kvvb.h"

class CompDesc;

namespace kvlang {

class LanguageImpl;
class ScriptObjectInterface;

// A component name travels in sixteen hidden constants, two characters each (the first
// in the high byte); the constants after the name count down from 0xFFFF. At most 32
// characters are carried.
constexpr size_t kNameConstants = 16;
using PackedName = std::array<uint16_t, kNameConstants>;
PackedName PackName(const char* name);
std::string UnpackName(const PackedName& packed);

// The class callbacks of "Application", "Project" and component classes in mode 1:
// 1 when a member of that name was declared, 0 when not.
int16_t OnApplicationMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context);
int16_t OnProjectMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context);
int16_t OnComponentMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context);

// Declares on a class the property get that yields the named component's script object:
// 0 declared, -1 not.
int16_t DeclareComponentMember(LanguageImpl* language, uint32_t classType, const char* name);
// Declares on a form's class the property get that yields one of its controls.
int16_t DeclareControlMember(LanguageImpl* language, uint32_t formClass, CompDesc* child);

// The callbacks of those properties: the script object (one reference for the caller), or
// null when the component cannot be found or made.
ScriptObjectInterface* GetComponentMember(void* object, ZEL_CONTEXT context, uint32_t c0, uint32_t c1, uint32_t c2,
                                          uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6, uint32_t c7,
                                          uint32_t c8, uint32_t c9, uint32_t c10, uint32_t c11, uint32_t c12,
                                          uint32_t c13, uint32_t c14, uint32_t c15);
ScriptObjectInterface* GetControlMember(ScriptObjectInterface* form, ZEL_CONTEXT context, uint32_t position);

}  // namespace kvlang
