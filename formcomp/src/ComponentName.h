// The rule a component name must satisfy before a form may take it.
#pragma once
#include <string>
#include "kv/Loader.h"

namespace formcomp {

// 0 when the name may be used; otherwise the first refusal found walking the name:
// 100 empty, 101 space, 102 '|', 103 '.', 104 '{', 105 '}', 107 not a name character
// (a letter first, then letters, digits and '_'), 106 longer than 31 characters, -1 the
// name of a built-in class (kv.ini's [builtins], asked through the Loader when given).
int16_t ValidateComponentName(const char* name, Loader* loader);
// The longest name the rule lets through.
constexpr size_t kMaxComponentName = 31;

// The component's name, "" without one.
std::string NameOf(KvComponent* component);

}  // namespace formcomp
