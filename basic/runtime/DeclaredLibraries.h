// The instance's default routines for the libraries of Declare statements: load, find a
// procedure, release. Every library is checked with the host's security callback first.
#pragma once
#include "kvvb.h"

namespace declared {

constexpr int32_t kSecurityDeclareLibrary = 10;

void* LoadDeclaredLibrary(ZEL_CONTEXT context, const char* name);
// The same load without the question: for a library the module reaches only through
// procedures the host registered itself, which the host vouches for.
void* LoadLibraryUnasked(const char* name);
void* GetDeclaredProc(ZEL_CONTEXT context, void* library, const char* entry);
void FreeDeclaredLibrary(ZEL_CONTEXT context, void* library);

}  // namespace declared
