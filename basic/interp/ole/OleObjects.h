// CreateObject and GetObject: a new automation object of a ProgID, a running object of
// a class, or the object a file names. Each answers an IDispatch pointer holding one
// reference, or null with the error (429 with its text, or 70) stored in the context.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>

class zelContext;

namespace ole {

constexpr size_t kNameCharacters = 100;   // ProgIDs and paths of at most 99 characters
constexpr int32_t kSecurityAutomation = 9, kSecurityReadFiles = 2;
constexpr uint32_t kFlagCreateForGetObject = 0x8000;   // instance flag: GetObject(, class) creates

IDispatch* CreateOleObject(zelContext* context, const std::string& progId);
// Both ask the security callback for automation (9); GetObject asks for reading files
// (2) too when a path is given. Empty texts count as missing.
IDispatch* GetOleObject(zelContext* context, const std::string& path, const std::string& progId);

}  // namespace ole
