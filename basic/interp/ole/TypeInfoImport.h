// Registration from OLE type information: a host hands the engine an ITypeInfo and its
// enumerations become named constants, its modules DLL procedures, and its interfaces
// classes whose methods and properties are registered with their types (one by one as
// Basic code names them, or all at once): a dispatch interface's members are called
// through IDispatch by their member ids, an interface's through its method table. A
// dispatch class derives from "object", so names the type information lacks are still
// bound late, and its `_new` creates the object of the interface's GUID when the
// registry names a server for it.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include "kvvb.h"

extern "C" {
// By the type's kind: an enumeration, a module or an interface. 0, a Basic error or an
// import code (-2521 to -2531); classType receives an interface's class type.
KVVB_API int16_t __ZelRegisterTypeInfo(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint32_t* classType,
                                       uint16_t wide);
KVVB_API int16_t ZelRegisterEnum(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint16_t wide);
KVVB_API int16_t ZelRegisterModule(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint16_t wide);
}

namespace ole {
constexpr uint16_t kImportAllMembers = 1;    // flags bit 0: an interface's members are registered at once
constexpr uint16_t kImportUseExisting = 2;   // flags bit 1: a class of the same name is taken as it is
constexpr int16_t kErrInvalidTypeInfo = -2521, kErrUnsupportedKind = -2522, kErrBadCallingConvention = -2523,
                  kErrTooManyParameters = -2524, kErrBadReturnType = -2525, kErrBadInvokeKind = -2526,
                  kErrBadFunctionKind = -2527, kErrBadParameterType = -2528,
                  kErrBadVarKind = -2529, kErrBadEnumType = -2530, kErrOptionalOnDll = -2531;
}
