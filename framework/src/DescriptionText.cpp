/*
 * Finds an attribute by name and returns its string value, or null when it is missing or of
 * another type; the pointer is lent, valid while the description keeps that value.
 */
#include "kv/DescriptionText.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"

const char* DescriptionText(CompDesc* description, const char* name) {
    KvComponent* found = nullptr;
    if (!description || description->GetAttributeByName(name, &found, 0) != KvOk || !found) return nullptr;
    auto* attribute = static_cast<Attribute*>(found);
    int32_t type = -1;
    const void* value = nullptr;
    attribute->GetType(&type);
    attribute->GetValue(&value);
    found->Release();   // the value stays alive in the description
    return type == KvTypeString ? static_cast<const char*>(value) : nullptr;
}
