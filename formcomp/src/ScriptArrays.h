// Array components across the script bridge: an array value a caller hands to a form's
// procedure becomes a Basic array of the procedure's own, and what the procedure left
// in it is copied back into the caller's array afterwards.
#pragma once
#include "kv/TypeDesc.h"

class KvComponent;
class ProjectCache;
struct ZEL_ARRAY_DESCR;

namespace formcomp {

// The value classes an Instance may carry for a parameter of kind variant or array.
enum class ValueKind { Variant, Array };
// The implementation of the Instance a caller hands over for a variant or an array,
// borrowed (the Instance keeps it); null without one or when it is of another class, so
// that no other component is ever used as a value it is not.
KvComponent* ImplementationOf(void* element, ValueKind kind);

// A new Basic dynamic array holding a copy of the array component that the Instance
// `element` carries; null when it cannot cross: no array, elements of another Basic type
// than the parameter declares (`parameterType` holds its array description), or bounds
// that a Basic array cannot have.
ZEL_ARRAY_DESCR* NewScriptArray(const TypeDesc* parameterType, void* element, void* thread,
                                ProjectCache* environment);
// Copies the Basic array back into the array component of `element` (when there is one)
// and frees the Basic array. False when the caller's array could not take the shape the
// procedure left: its outer dimensions changed, or every element went.
bool TakeBackScriptArray(void* element, ZEL_ARRAY_DESCR* array, void* thread, ProjectCache* environment);

}  // namespace formcomp
