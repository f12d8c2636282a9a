// A stored form description brought up to date with the "Form" class description when it
// is attached: its attributes become the class's (stale ones go, types follow the class,
// new ones come), and a description written before format 0x0132 also takes the class's
// children, methods and texts and is marked to carry its source and be compiled again.
#include "FormImpl.h"
#include "FormFlags.h"
#include "ComponentName.h"
#include "HostFiles.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"

namespace formcomp {
namespace {
constexpr uint32_t FlagMemberMarked = 0x80;
constexpr uint32_t FlagScriptMethod = 0x4000;
constexpr uint32_t FlagUpgraded = 0x20000;
constexpr uint32_t kFirstCurrentFormat = 0x0132;

// A copy of a class member for the description: the class description's own members stay
// its own, so values a form stores never change what the next form is made from.
KvComponent* CopyOf(KvComponent* member) {
    KvComponent* copy = nullptr;
    return member->Clone(&copy) == KvOk ? copy : nullptr;
}

// Copies of every class member of one kind, each inserted at its class position.
using CountMembers = KvStatus (CompDesc::*)(int16_t*);
using GetMember = KvStatus (CompDesc::*)(int16_t, KvComponent**, int32_t);
using InsertMember = KvStatus (CompDesc::*)(int16_t, KvComponent*);
void InsertClassMembers(CompDesc* description, CompDesc* classDescription, CountMembers count, GetMember get,
                        InsertMember insert) {
    int16_t members = 0;
    (classDescription->*count)(&members);
    for (int16_t i = 0; i < members; ++i) {
        KvComponent* member = nullptr;
        if ((classDescription->*get)(i, &member, 0) != KvOk || !member) continue;
        if (KvComponent* copy = CopyOf(member)) {
            (description->*insert)(i, copy);
            copy->Release();
        }
        member->Release();
    }
}

void MatchAttributes(CompDesc* description, CompDesc* classDescription) {
    int16_t count = 0;
    description->GetAttributeCount(&count);
    for (int16_t i = count - 1; i >= 0; --i) {
        KvComponent* attribute = nullptr;
        if (description->GetAttribute(i, &attribute, 0) != KvOk || !attribute) continue;
        attribute->SetFlag(FlagMemberMarked, 0);
        KvComponent* classAttribute = nullptr;
        int32_t type = 0;
        if (classDescription->GetAttributeByName(NameOf(attribute).c_str(), &classAttribute, 0) == KvOk &&
            classAttribute && static_cast<Attribute*>(classAttribute)->GetType(&type) == KvOk)
            static_cast<Attribute*>(attribute)->SetType(type);
        else
            description->RemoveAttributeAt(i);
        if (classAttribute) classAttribute->Release();
        attribute->Release();
    }
    classDescription->GetAttributeCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* classAttribute = nullptr;
        int16_t held = -1;
        if (classDescription->GetAttribute(i, &classAttribute, 0) != KvOk || !classAttribute) continue;
        if (description->IndexOfAttribute(NameOf(classAttribute).c_str(), &held) != KvOk || held < 0)
            if (KvComponent* copy = CopyOf(classAttribute)) {
                description->InsertAttribute(i, copy);
                copy->Release();
            }
        classAttribute->Release();
    }
}

// The children that hold stored state were relations in the older layout's place; the
// class's own children take the first places.
void MoveChildrenToRelations(CompDesc* description, CompDesc* classDescription) {
    int16_t count = 0;
    description->GetRelationCount(&count);
    while (count-- > 0) description->RemoveRelationAt(0);
    description->GetComponentCount(&count);
    for (int16_t i = count - 1; i >= 0; --i) {
        KvComponent* child = nullptr;
        if (description->GetComponent(i, &child, 0) != KvOk || !child) continue;
        if (HoldsStoredState(static_cast<CompDesc*>(child)) && description->AddRelation(child) == KvOk) description->RemoveComponentAt(i);
        child->Release();
    }
    InsertClassMembers(description, classDescription, &CompDesc::GetComponentCount, &CompDesc::GetComponent,
                       &CompDesc::InsertComponent);
}

// Script methods stay; every other method is the class's.
void TakeClassMethods(CompDesc* description, CompDesc* classDescription) {
    int16_t count = 0;
    description->GetMethodCount(&count);
    for (int16_t i = count - 1; i >= 0; --i) {
        KvComponent* method = nullptr;
        int16_t script = 0;
        if (description->GetMethod(i, &method, 0) != KvOk || !method) continue;
        method->TestFlag(FlagScriptMethod, &script);
        method->Release();
        if (!script) description->RemoveMethodAt(i);
    }
    InsertClassMembers(description, classDescription, &CompDesc::GetMethodCount, &CompDesc::GetMethod,
                       &CompDesc::InsertMethod);
}

void UpgradeOlderLayout(CompDesc* description, CompDesc* classDescription) {
    description->SetFlag(FlagHasSource, 1);
    description->SetFlag(FlagCompiledMatches, 0);
    MoveChildrenToRelations(description, classDescription);
    TakeClassMethods(description, classDescription);
    const char* text = nullptr;
    if (classDescription->GetClassText(&text) == KvOk && text) description->SetClassText(text);
    text = nullptr;
    if (classDescription->GetModuleText(&text) == KvOk && text) description->SetModuleText(text);
    description->SetFlag(FlagUpgraded, 1);
}
}  // namespace

void FormImpl::UpgradeDescription() {
    CompDesc* classDescription = nullptr;
    if (!description_ || !GetFactory() || GetFactory()->GetClassDescription(&classDescription) != KvOk ||
        !classDescription)
        return;
    uint32_t format = 0;
    description_->GetFormatWord(&format);
    MatchAttributes(description_, classDescription);
    if ((format >> 16) < kFirstCurrentFormat) UpgradeOlderLayout(description_, classDescription);
    classDescription->Release();
}

}  // namespace formcomp
