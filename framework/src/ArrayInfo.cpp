/*
 * Carries an array's shape between the fields of ArrayInfo and the attributes of a CompDesc.
 * Attach takes the description from a TypeDesc, borrowed or with a reference, and reads it through
 * ReadFromDesc and ReadBounds. WriteToDesc goes the other way: it clears a description and refills
 * it through AddShapeAttributes, under the attribute names that the reading side looks up.
 * Writing, and attaching by path, need environment_ to be set; reading a description at hand does
 * not.
 */
#include "kv/ArrayInfo.h"
#include <cstdio>
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ProjectCache.h"
#include "kv/ScalarConversion.h"

namespace {
// Class texts compare without regard to case, as class names do everywhere.
bool IsArrayDescription(CompDesc* description) {
    const char* text = nullptr;
    if (description->GetClassText(&text) != KvOk || !text) return false;
    KvString classText(text);
    return classText == "KVARRAY" || classText == "Array";
}

// The attribute with one reference added, or null.
Attribute* FindAttribute(CompDesc* description, const char* name) {
    KvComponent* member = nullptr;
    if (description->GetAttributeByName(name, &member, 0) != KvOk || !member) return nullptr;
    return static_cast<Attribute*>(member);
}

// Only presence counts, not the value: a "fixed" attribute holding 0 still marks the shape as
// fixed.
bool HasAttribute(CompDesc* description, const char* name) {
    Attribute* attribute = FindAttribute(description, name);
    if (attribute) attribute->Release();
    return attribute != nullptr;
}

// An attribute's value converted to `type` into `cell` (texts: a new cell in *text).
bool ReadValue(CompDesc* description, const char* name, int32_t type, void* cell, uint32_t size, void** text) {
    Attribute* attribute = FindAttribute(description, name);
    if (!attribute) return false;
    int32_t own = 0;
    const void* value = nullptr;
    bool read = attribute->GetType(&own) == KvOk && attribute->GetValue(&value) == KvOk && value;
    // The conversion runs before the Release, while the attribute that supplied the value is still
    // referenced.
    if (read) read = (text ? ConvertScalar(text, type, value, own) : ConvertScalarInto(cell, size, type, value, own)) == KvOk;
    attribute->Release();
    return read;
}

bool ReadShort(CompDesc* description, const char* name, int16_t* out) {
    return ReadValue(description, name, KvTypeShort, out, sizeof *out, nullptr);
}

bool ReadText(CompDesc* description, const char* name, KvString* out) {
    void* text = nullptr;
    if (!ReadValue(description, name, KvTypeString, nullptr, 0, &text)) return false;
    *out = static_cast<const char*>(text);
    // ConvertScalar made this cell for the caller, so it is freed here once *out has been
    // assigned.
    FreeScalarCell(text);
    return true;
}

// Numbering starts at 0, so the first lower bound is "lBound0", while the constrained bounds
// "uBndC1" and "uBndC2" count from 1.
KvString Indexed(const char* prefix, int index) {
    char name[32];
    snprintf(name, sizeof name, "%s%d", prefix, index);
    return KvString(name);
}

KvStatus AddValue(ProjectCache* environment, CompDesc* description, const char* name, int32_t type, const void* value) {
    KvObject* object = nullptr;
    if (environment->CreateComponent("Attribute", &object) != KvOk || !object) return KvFail;
    auto* attribute = static_cast<Attribute*>(object);
    KvStatus status = attribute->SetName(name, 0);
    // The type goes in before the value, because SetValue receives a bare pointer that says
    // nothing of its type.
    if (status == KvOk) status = attribute->SetType(type);
    if (status == KvOk) status = attribute->SetValue(value);
    if (status == KvOk) status = description->AddAttribute(attribute);
    // Drops the reference from CreateComponent on success and failure alike; after AddAttribute
    // the description has to hold its own.
    attribute->Release();
    return status == KvOk ? KvOk : KvFail;
}

KvStatus AddShort(ProjectCache* environment, CompDesc* description, const char* name, int16_t value) {
    return AddValue(environment, description, name, KvTypeShort, &value);
}
}

ArrayInfo::~ArrayInfo() { Detach(); }

// Gives up the description only; the shape fields read from it keep their values.
void ArrayInfo::Detach() {
    if (owned_ && description_) description_->Release();
    description_ = nullptr;
    owned_ = 0;
}

// On KvFail, *isArray tells two cases apart: 0 means no array description was found, 1 means one
// was found but its shape could not be read in full. A null type returns before *isArray is
// touched.
KvStatus ArrayInfo::Attach(const TypeDesc* type, int16_t* isArray) {
    if (!type) return KvFail;
    if (isArray) *isArray = 0;
    Detach();
    if (type->kind == KvKindLocalComponent) {
        // The value is the description's address itself. No reference is added and owned_ stays 0,
        // so the description must outlive its use here.
        description_ = reinterpret_cast<CompDesc*>(type->value);
    } else if (type->kind == KvKindRemoteComponent) {
        KvComponent* found = nullptr;
        if (!environment_ || !type->value) return KvFail;
        if (environment_->FindByPath(reinterpret_cast<const char*>(type->value), &found, 0) != KvOk) return KvFail;
        description_ = static_cast<CompDesc*>(found);
        // The lookup by path handed over a reference, which owned_ makes Detach release, even when
        // the description turns out not to be an array.
        owned_ = found ? 1 : 0;
    } else {
        return KvFail;
    }
    if (!description_ || !IsArrayDescription(description_)) return KvFail;
    if (isArray) *isArray = 1;
    return ReadFromDesc(description_);
}

void ArrayInfo::SetDimensionCount(int16_t count) {
    dimensionCount = count;
    // A negative count is stored as given but yields empty bounds. Resizing keeps the entries that
    // remain and sets new ones to 0.
    size_t entries = count < 1 ? 0 : static_cast<size_t>(count);
    lowerBounds.resize(entries, 0);
    upperBounds.resize(entries, 0);
}

// The first of "constrained", "dynamic" and "fixed" found names the kind of shape.
KvStatus ArrayInfo::ReadFromDesc(CompDesc* description) {
    if (!description || !IsArrayDescription(description)) return KvFail;
    // "constrained" has to be tested first: AddShapeAttributes writes it beside "fixed" or
    // "dynamic", and testing those earlier would lose the constraint.
    if (HasAttribute(description, "constrained")) { bounded = 1; constrained = 1; }
    else if (HasAttribute(description, "dynamic")) { bounded = 0; constrained = 0; }
    else if (HasAttribute(description, "fixed")) { bounded = 1; constrained = 0; }
    else return KvFail;
    int16_t type = 0, count = 0;
    if (!ReadShort(description, "basetype", &type) || !ReadShort(description, "nDims", &count)) return KvFail;
    if (count < 0) return KvFail;
    elementType = type;
    SetDimensionCount(0);   // a shape read before leaves nothing behind
    SetDimensionCount(count);
    constrainedBound1 = "";
    constrainedBound2 = "";
    // A constrained shape has texts for its upper bounds instead of numbers, so lowerBounds and
    // upperBounds stay at 0.
    if (!constrained) return ReadBounds(description);
    if (!ReadText(description, "uBndC1", &constrainedBound1)) return KvFail;
    if (count == 2 && !ReadText(description, "uBndC2", &constrainedBound2)) return KvFail;
    return KvOk;
}

// A dynamic array has no upper bound for its last dimension.
KvStatus ArrayInfo::ReadBounds(CompDesc* description) {
    for (int16_t i = 0; i < dimensionCount; ++i)
        if (!ReadShort(description, Indexed("lBound", i), &lowerBounds[i])) return KvFail;
    // With three dimensions, a dynamic array reads lBound0 to lBound2 but only uBound0 and
    // uBound1; upperBounds[2] stays 0. With no dimensions the count is -1 and the loop does not
    // run.
    int16_t upperCount = bounded ? dimensionCount : static_cast<int16_t>(dimensionCount - 1);
    for (int16_t i = 0; i < upperCount; ++i)
        if (!ReadShort(description, Indexed("uBound", i), &upperBounds[i])) return KvFail;
    return KvOk;
}

KvStatus ArrayInfo::WriteToDesc(CompDesc* description) {
    if (!description || !environment_) return KvFail;
    int16_t count = 0;
    if (description->GetAttributeCount(&count) != KvOk) return KvFail;
    // Removing index 0 once per attribute keeps the index valid while the list shrinks. Attributes
    // removed before a failure are not put back.
    for (; count > 0; --count)
        if (description->RemoveAttributeAt(0) != KvOk) return KvFail;
    if (description->SetClassText("Array") != KvOk) return KvFail;
    return AddShapeAttributes(description);
}

KvStatus ArrayInfo::AddShapeAttributes(CompDesc* description) {
    ProjectCache* env = environment_;
    KvStatus status = AddShort(env, description, bounded ? "fixed" : "dynamic", 1);
    if (status == KvOk && constrained) status = AddShort(env, description, "constrained", 1);
    // Stored as a short because ReadFromDesc reads "basetype" and "nDims" back as shorts.
    if (status == KvOk) status = AddShort(env, description, "basetype", static_cast<int16_t>(elementType));
    if (status == KvOk) status = AddShort(env, description, "nDims", dimensionCount);
    if (constrained) {
        if (status == KvOk) status = AddValue(env, description, "uBndC1", KvTypeString, constrainedBound1.GetBuffer());
        if (status == KvOk && dimensionCount == 2)
            status = AddValue(env, description, "uBndC2", KvTypeString, constrainedBound2.GetBuffer());
        return status;
    }
    // The loops go by the size of the vectors rather than dimensionCount, so a negative count
    // writes no bounds.
    int16_t dims = static_cast<int16_t>(lowerBounds.size());
    for (int16_t i = 0; status == KvOk && i < dims; ++i) status = AddShort(env, description, Indexed("lBound", i), lowerBounds[i]);
    int16_t upperCount = bounded ? dims : static_cast<int16_t>(dims - 1);
    for (int16_t i = 0; status == KvOk && i < upperCount; ++i) status = AddShort(env, description, Indexed("uBound", i), upperBounds[i]);
    return status;
}
