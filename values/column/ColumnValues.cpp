/*
 * Looks up a description's attribute by name and converts its value to the wanted type code,
 * failing if any step does.
 */
#include "ColumnImpl.h"
#include "kv/Attribute.h"

namespace column {
bool ReadAttributeValue(CompDesc* description, const char* name, int32_t code, values::OwnedValue* out) {
    KvComponent* member = nullptr;
    if (!description || description->GetAttributeByName(name, &member, 0) != KvOk || !member) return false;
    auto* attribute = static_cast<Attribute*>(member);
    int32_t type = 0;
    const void* value = nullptr;
    bool read = attribute->GetType(&type) == KvOk && attribute->GetValue(&value) == KvOk && value &&
                out->ConvertFrom(code, value, type & 0xFFFF);
    // The reference goes back only after ConvertFrom has copied the value.
    attribute->Release();
    return read;
}
}
