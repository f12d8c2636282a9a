// Writing and removing the registry keys of the object table and the registration of
// the type library.
#pragma once
#include <windows.h>
#include <string>

namespace kvole {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
std::string FormatGuid(const GUID& guid);
// The full file name of this library.
std::string ModulePath();
HMODULE ModuleHandle();
void SetModuleHandle(HMODULE module);

HRESULT RegisterAllObjects();
bool RegisterInsertable();
void UnregisterAllObjects();
// Deletes parent\name with everything below it; true when the key is gone.
bool DeleteKeyTree(HKEY parent, const char* name);
}
