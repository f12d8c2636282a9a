// The names form scripts give to properties that forms and controls store under another
// name. A script writes `Enabled`; the property (and every stored form and description)
// keeps the name `Enable`. The stored name stays a member name as well.
#pragma once
#include <windows.h>

// The stored property name a script's member name stands for, or null when the name is
// the property's own.
inline const char* StoredPropertyName(const char* scriptName) {
    return scriptName && lstrcmpiA(scriptName, "Enabled") == 0 ? "Enable" : nullptr;
}

// The extra name scripts use for a stored property, or null when they use only its own.
inline const char* ScriptPropertyName(const char* storedName) {
    return storedName && lstrcmpiA(storedName, "Enable") == 0 ? "Enabled" : nullptr;
}
