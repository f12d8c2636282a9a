/*
 * Turns static class tables into live CompDesc objects, starting from a new description or from a
 * clone of an existing one. Both Build methods put the description in result_, and Apply then
 * fills it with methods, events and attributes in that order. Each member is created through
 * factory_, filled from its table entry, added to the result and released. A member that cannot be
 * created is left out and the build goes on, so a non-null result may hold fewer members than the
 * table.
 */
#include "kv/CompDescBuilder.h"
#include <cstdlib>
#include "kv/Attribute.h"
#include "kv/Event.h"
#include "kv/Method.h"
#include "kv/Parameter.h"

namespace {
// Members built from a static table carry the static bit beside their own flags.
void MarkStatic(KvComponent* member, uint32_t flags) { member->SetFlag(flags | FlagStatic, 1); }

// What lands in type.value depends on the kind: a scalar takes its type code and ignores the
// entry's value, a string takes the entry's value, and a remote component takes it only when
// valueForRemote is set. In the remaining cases the value stays as TypeDesc initialises it.
TypeDesc TypeFromEntry(int32_t kind, int32_t typeCode, intptr_t value, bool valueForRemote) {
    TypeDesc type;
    type.kind = kind;
    if (kind == KvKindScalar) type.value = typeCode;
    else if (kind == KvKindString || (valueForRemote && kind == KvKindRemoteComponent)) type.value = value;
    return type;
}

// Converts an attribute's default text to the cell of its type and hands it over.
void SetDefaultValue(Attribute* attribute, int32_t typeCode, const char* text) {
    // A missing default acts as an empty text, which the numeric cases below convert to 0.
    const char* source = text ? text : "";
    switch (typeCode) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: case KvTypeByte: {
        // One 16-bit cell serves all four types: "65535" becomes -1 here, the same bits as the
        // UShort 65535, and "300" (0x012C) leaves 44 in a Byte.
        int16_t value = static_cast<int16_t>(atoi(source));   // a Byte cell keeps the low byte
        attribute->SetValue(&value);
        return;
    }
    case KvTypeLong: case KvTypeULong: {
        int32_t value = static_cast<int32_t>(atol(source));
        attribute->SetValue(&value);
        return;
    }
    case KvTypeSingle: {
        float value = static_cast<float>(atof(source));
        attribute->SetValue(&value);
        return;
    }
    case KvTypeDouble: {
        double value = atof(source);
        attribute->SetValue(&value);
        return;
    }
    default:   // characters take the first byte of the text; strings the whole text
        attribute->SetValue(source);
        return;
    }
}
}

// The caller owns the returned reference and must release it after adding the member to its
// parent.
KvComponent* CompDescBuilder::CreateNamed(const char* className, const char* name) {
    KvComponent* member = nullptr;
    if (factory_->Create(className, &member) != KvOk || !member) return nullptr;
    member->SetName(name ? name : "", 0);
    return member;
}

// The caller receives the reference that Create gave; result_ takes no second one.
CompDesc* CompDescBuilder::Build(const StaticClassDesc* table) {
    result_ = nullptr;
    if (!table) return nullptr;
    if (factory_->Create("CompDesc", &result_) != KvOk || !result_) return nullptr;
    Apply(*table);
    return result_;
}

// Works on a clone, so `existing` is left as it was and the table's members join those the clone
// brought along. A null table is no failure here: the plain clone is returned.
CompDesc* CompDescBuilder::Build(CompDesc* existing, const StaticClassDesc* table) {
    result_ = nullptr;
    KvComponent* copy = nullptr;
    if (!existing || existing->Clone(&copy) != KvOk || !copy) {
        if (copy) copy->Release();
        return nullptr;
    }
    result_ = static_cast<CompDesc*>(copy);
    if (table) Apply(*table);
    return result_;
}

void CompDescBuilder::Apply(const StaticClassDesc& table) {
    result_->SetName(table.name ? table.name : "", 0);
    result_->SetModuleText(table.moduleText ? table.moduleText : "");
    result_->SetClassText(table.classText ? table.classText : "");
    MarkStatic(result_, table.flags);
    AddMethods(table);
    AddEvents(table);
    AddAttributes(table);
}

void CompDescBuilder::AddMethods(const StaticClassDesc& table) {
    for (uint16_t i = 0; table.methods && i < table.methodCount; ++i) {
        const StaticMethodEntry& entry = table.methods[i];
        KvComponent* member = CreateNamed("Method", entry.name);
        if (!member) continue;
        // False: for a return type of the remote kind, the entry's value is not carried over.
        TypeDesc returnType = TypeFromEntry(entry.returnKind, entry.returnType, entry.returnValue, false);
        // The row is the table index i, not a count of methods added, so a skipped method does not
        // shift the parameters of those after it.
        AddParameters(member, true, table.methodParameters, static_cast<int16_t>(i),
                      entry.parameterCount, table.parametersPerMember);
        MarkStatic(member, entry.flags);
        static_cast<Method*>(member)->SetReturnType(&returnType);
        result_->AddMethod(member);
        member->Release();
    }
}

void CompDescBuilder::AddEvents(const StaticClassDesc& table) {
    for (uint16_t i = 0; table.events && i < table.eventCount; ++i) {
        const StaticEventEntry& entry = table.events[i];
        KvComponent* member = CreateNamed("Event", entry.name);
        if (!member) continue;
        MarkStatic(member, entry.flags);
        AddParameters(member, false, table.eventParameters, static_cast<int16_t>(i),
                      entry.parameterCount, table.parametersPerMember);
        result_->AddEvent(member);
        member->Release();
    }
}

void CompDescBuilder::AddAttributes(const StaticClassDesc& table) {
    for (uint16_t i = 0; table.attributes && i < table.attributeCount; ++i) {
        const StaticAttributeEntry& entry = table.attributes[i];
        KvComponent* member = CreateNamed("Attribute", entry.name);
        if (!member) continue;
        auto* attribute = static_cast<Attribute*>(member);
        // The type must be set before the default, since SetDefaultValue passes a cell whose size
        // depends on the type code.
        attribute->SetType(entry.typeCode);
        SetDefaultValue(attribute, entry.typeCode, entry.defaultText);
        MarkStatic(member, entry.flags);
        result_->AddAttribute(member);
        member->Release();
    }
}

// Row r of a grid holds the parameters of member r; a count beyond the row width would
// read another member's row (or past the grid), so it is cut at the width.
void CompDescBuilder::AddParameters(KvComponent* member, bool isMethod, const StaticParameterEntry* grid,
                                    int16_t row, int32_t count, int16_t rowWidth) {
    if (!grid || rowWidth <= 0) return;
    // With a width of 3, a count of 5 is cut to 3. A negative count adds no parameters.
    int32_t n = static_cast<int16_t>(count) < rowWidth ? static_cast<int16_t>(count) : rowWidth;
    for (int32_t j = 0; j < n; ++j) {
        // The grid is one flat array: with a width of 4, row 2 and j 1 give entry 9.
        const StaticParameterEntry& entry = grid[static_cast<int32_t>(row) * rowWidth + j];
        KvComponent* parameter = CreateNamed("Parameter", entry.name);
        if (!parameter) continue;
        auto* typed = static_cast<Parameter*>(parameter);
        TypeDesc type = TypeFromEntry(entry.kind, entry.typeCode, entry.value, true);
        typed->SetType(&type);
        typed->SetPassing(entry.passIn, entry.passByReference);
        MarkStatic(parameter, entry.flags);
        // isMethod must agree with the member's real class, because the static casts check nothing
        // at run time.
        if (isMethod) static_cast<Method*>(member)->AddParameter(parameter);
        else static_cast<Event*>(member)->AddParameter(parameter);
        parameter->Release();
    }
}
