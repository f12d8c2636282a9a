// The component classes the targets that read descriptions and projects make their
// objects from: the test environment's stand-in cache, its factories those of the
// libraries the target was built with (natively, linked in; under Wine, the loaded
// component libraries).
#pragma once
#include "FakeEnvironment.h"
#include "FuzzTargets.h"

class CompDesc;

namespace fuzz {
FakeCache& Classes();
// A new object of a class the targets are built with (one reference), named when a name
// is given; a class missing from the build is a fault of the build.
template <class T> T* Make(const char* className, const char* name = nullptr) {
    KvObject* object = nullptr;
    Classes().CreateComponent(className, &object);
    FuzzCheck(object);
    if (name) object->SetName(name, 0);
    return static_cast<T*>(object);
}
// The description of the remote component the Marshaller target calls: its properties
// Count, Title and Flag, its methods Add(a Short, b Long by reference) as Double,
// Rename(name String) as String and Swap(item component by reference) as the component.
CompDesc* CalcDescription();
}
