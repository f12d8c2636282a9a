// Registration of classes and methods, the reserved members through which the engine
// creates, counts and inspects objects of a class, and their entries.
#pragma once
#include "TypeSymbols.h"

class zelContext;

// Permanent unless a running compile makes registrations from its resolvers temporary.
int IsPermanentRegistration(zelInstanceCore* instance, int askedPermanent);
// A class type (by value or not) whose class a running compile registered for itself only.
bool IsTemporaryClass(zelInstanceCore* instance, uint32_t type);
// Carries out pending unregistrations (ZelUnregisterClean with no callback).
void CleanPendingUnregistrations(zelInstanceCore* instance);

int16_t RegisterMethods(zelInstanceCore* instance, int permanent, zelClassTypeSymbol* cls, uint16_t count,
                        const ZEL_METHOD_DESC* methods, uint16_t* failedIndex);
const ZelProcRecord* GetReservedMember(const zelClassTypeSymbol* cls, uint16_t slot);
// The entry to call for a reserved member of the object's class, or null.
void* GetMemberCallback(zelClassTypeSymbol* cls, uint16_t slot, void* object);
// Records `object` as an object of the class and of every class it derives from: where a
// class's own code (or the host) hands the engine an object, so that it may later be held
// under the class or any of its bases, and under no other.
void RecordObjectOfClass(zelInstanceCore* instance, uint32_t object, uint16_t typeIndex);
// The same for an object Variant (nothing for any other value).
void RecordObjectVariant(zelInstanceCore* instance, const ZEL_VARIANT& v);
// Calls a reserved member (no arguments but the object and, by convention, the context).
void CallClassReservedMember(zelInstanceCore* instance, uint16_t typeIndex, uint16_t slot, uint32_t object,
                             zelContext* context);
void AddClassUse(zelClassTypeSymbol* cls);
void ReleaseClassUse(zelClassTypeSymbol* cls, zelInstanceCore* instance);
