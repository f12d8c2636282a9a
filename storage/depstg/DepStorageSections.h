// What DepStorage writes into which section: the save flags of the description classes
// (0x20 selects the child components) and the section names.
#pragma once
#include <cstdint>
#include "kv/KvObject.h"

namespace depstg {
// "Contents": the tree of descriptions with their children and nothing else.
inline constexpr uint32_t ChildrenOnly = 0x20;
// The root's own section: everything but its children.
inline constexpr uint32_t AllButChildren = ~ChildrenOnly;
// A member's section: everything, its own children included.
inline constexpr uint32_t Everything = 0xFFFFFFFF;
inline constexpr const char* ContentsSection = "Contents";

// A component's section name is its name.
inline const char* SectionNameOf(KvObject* object) {
    const char* name = nullptr;
    return object->GetName(&name, 0) == KvOk && name ? name : "";
}
}
