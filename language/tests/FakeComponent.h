// A component instance of the test's own: a "Customer" (or another name) described by a real description
// (methods Greet(who As String) As String, Twice(n As Long), Fail(), IsGood() As Boolean,
// Total(values() As Long) As Long (the sum, each element doubled in place),
// Owner(who As Address) As String (the name of the argument's description), and
// Fixed(values(1 To 3) As Long); attribute Count As Long) whose Invoke does what the
// members say and records every call.
#pragma once
#include <string>
#include <vector>
#include "kv/ArrayInfo.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/KvPtrList.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"

// Builds a real description in its constructor and answers calls against it, so the Language meets
// it as it would a running component. Callers read the description through GetAttached, then reach
// Invoke with a member index and a kind. Invoke records the call before doing anything else and
// works directly on the arguments it is given. The indexes follow the order in which the
// constructor adds the members, so that order and the switch in Invoke must change together.
// GetAttached, GetImplementation and GetMember each hand out a reference that the caller releases.
class FakeCustomer : public Instance {
public:
    explicit FakeCustomer(ProjectCache* cache, const char* name = "Customer") : cache_(cache) {
        SetName(name, 0);
        KvObject* object = nullptr;
        cache->CreateComponent("CompDesc", &object);
        description_ = static_cast<CompDesc*>(object);
        description_->SetName(name, 0);
        // The order of these calls gives the indexes: Greet 0, Twice 1, Fail 2, IsGood 3, Total 4,
        // Owner 5, Fixed 6 and Swap 7. A method put in between would shift the later ones away
        // from their cases in Invoke and from the recorded calls the tests expect.
        AddMethod("Greet", {{"who", {KvKindScalar, KvTypeString}}}, {KvKindScalar, KvTypeString});
        AddMethod("Twice", {{"n", {KvKindScalar, KvTypeLong}}}, {KvKindScalar, KvTypeNone});
        AddMethod("Fail", {}, {KvKindScalar, KvTypeNone});
        AddMethod("IsGood", {}, {KvKindScalar, KvTypeBoolean});
        // Made before the methods that use them, because a parameter type stores the address of
        // its description as a number.
        dynamicLongs_ = ArrayDescription(0, 0);
        fixedLongs_ = ArrayDescription(1, 3);
        address_ = ClassClone("ZelVariant", "Address");
        AddMethod("Total", {{"values", {KvKindLocalComponent, intptr_t(dynamicLongs_)}}}, {KvKindScalar, KvTypeLong});
        AddMethod("Owner", {{"who", {KvKindLocalComponent, intptr_t(address_)}}}, {KvKindScalar, KvTypeString});
        AddMethod("Fixed", {{"values", {KvKindLocalComponent, intptr_t(fixedLongs_)}}}, {KvKindScalar, KvTypeNone});
        AddMethod("Swap", {{"v", {KvKindVariant, 0}}}, {KvKindVariant, 0});
        cache->CreateComponent("Attribute", &object);
        auto* count = static_cast<Attribute*>(object);
        count->SetName("Count", 0);
        count->SetType(KvTypeLong);
        description_->AddAttribute(count);
        // The description keeps the attribute; this drops the reference that came with its
        // creation.
        count->Release();
    }
    ~FakeCustomer() override {
        description_->Release();
        // The clone for Address is null when its class could not be made, so each pointer is
        // tested. The children in members are not released, since AddChild took no reference to
        // them.
        for (CompDesc* d : {dynamicLongs_, fixedLongs_, address_})
            if (d) d->Release();
    }

    // Kind 1 reads an attribute, 2 writes it and 0 calls a method. The call is recorded first, so
    // even one that fails appears in the list, and an empty list proves that nothing arrived.
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
        calls.push_back(std::to_string(member) + "/" + std::to_string(kind));
        if (kind == 1 && member == 0) return *static_cast<int32_t*>(result) = count, KvOk;
        // A write must bring exactly one value; any other list falls through to the failure below.
        if (kind == 2 && member == 0 && params && params->GetCount() == 1)
            return count = *static_cast<int32_t*>(params->GetAt(0)), KvOk;
        if (kind != 0) return KvFail;
        switch (member) {
        case 0: {   // Greet
            char* who = nullptr;
            // A missing text counts as empty, which makes the answer "Hello, " and avoids building
            // a string from null.
            static_cast<KvStringBase*>(params->GetAt(0))->GetText(&who);
            return static_cast<KvStringBase*>(result)->SetText(("Hello, " + std::string(who ? who : "")).c_str());
        }
        // Doubles the caller's own Long, which is how a by-reference argument shows the change.
        case 1: *static_cast<int32_t*>(params->GetAt(0)) *= 2; return KvOk;   // Twice
        case 3: *static_cast<int16_t*>(result) = 7; return KvOk;               // IsGood: any non-zero is True
        case 4: return Total(static_cast<Instance*>(params->GetAt(0)), static_cast<int32_t*>(result));
        case 5: {   // Owner
            KvComponent* description = nullptr;
            const char* name = nullptr;
            if (static_cast<Instance*>(params->GetAt(0))->GetAttached(&description, 0) != KvOk) return KvFail;
            description->GetName(&name, 0);
            // The text is set before the description is released, since the name may belong to it.
            KvStatus status = static_cast<KvStringBase*>(result)->SetText(name ? name : "");
            description->Release();
            return status;
        }
        case 6: return KvOk;   // Fixed
        case 7: return Swap(static_cast<Instance*>(params->GetAt(0)), static_cast<Instance*>(result));
        // Fail, with index 2, has no case of its own and ends here, as does any unknown index.
        default: return KvFail;                                                // Fail
        }
    }
    // Swap(v As Variant) As Variant: answers the value given and leaves the text
    // "swapped" in the argument.
    static KvStatus Swap(Instance* argument, Instance* result) {
        // Both start as null so that the loop at the end can release whatever was obtained, also
        // when only the first request succeeded.
        KvComponent* given = nullptr;
        KvComponent* answer = nullptr;
        KvStatus status = argument && result && argument->GetImplementation(&given) == KvOk &&
                                  result->GetImplementation(&answer) == KvOk
                              ? KvOk
                              : KvFail;
        TypeDesc* type = nullptr;
        void* value = nullptr;
        if (status == KvOk) status = static_cast<KvVariantBase*>(given)->GetValue(&type, &value);
        // The answer is stored before the argument is overwritten, because the value pointer may
        // lie inside the argument and would then show "swapped".
        if (status == KvOk) status = static_cast<KvVariantBase*>(answer)->SetValue(type, value);
        const TypeDesc text{KvKindScalar, KvTypeString};
        if (status == KvOk) status = static_cast<KvVariantBase*>(given)->SetValue(&text, "swapped");
        for (KvComponent* held : {given, answer})
            if (held) held->Release();
        return status;
    }
    KvStatus Attach(KvComponent*, int16_t, KvFactory*) override { return KvFail; }
    KvStatus GetAttached(KvComponent** out, int16_t) override {
        description_->AddRef();
        *out = description_;
        return KvOk;
    }
    KvStatus GetImplementation(KvComponent** out) override {
        AddRef();
        *out = this;
        return KvOk;
    }
    // Activating, setting the parent window and hiding succeed without effect, and deactivating
    // only counts. Drawing and sizing report failure.
    KvStatus Activate(int32_t, intptr_t) override { return KvOk; }
    KvStatus Deactivate() override { ++deactivations; return KvOk; }
    KvStatus SetParentWindow(HWND) override { return KvOk; }
    KvStatus Hide() override { return KvOk; }
    KvStatus Paint(HDC, const RECT*) override { return KvFail; }
    KvStatus GetDesignSize(RECT*) override { return KvFail; }
    KvStatus SetRect(const RECT*) override { return KvFail; }
    KvStatus GetLink(CompDesc**, const char*) override { return KvFail; }
    // A member comes with a reference for the caller, as a form's controls do.
    KvStatus GetMember(const char* name, void** out) override {
        // The first entry with the name wins. When none matches, the output is left untouched.
        for (auto& [memberName, member] : members)
            if (memberName == name) return member->AddRef(), *out = member, KvOk;
        return KvFail;
    }
    KvStatus SetUserValue2(int32_t) override { return KvFail; }
    KvStatus GetUserValue2(int32_t*) override { return KvFail; }
    KvStatus GetClassText(const char**) override { return KvFail; }
    KvStatus GetImplementationClass(const char**) override { return KvFail; }
    KvStatus SetRequesterKey(int32_t) override { return KvFail; }
    KvStatus GetRequesterKey(int32_t*) override { return KvFail; }

    // A child component of the description, which GetMember hands out (a form's control).
    void AddChild(FakeCustomer* child) {
        // Adds the child's description to this one and remembers the child itself for GetMember.
        // The pointer is kept without a reference, so the caller must keep the child alive as long
        // as it can be asked for. Its name is copied now; a later renaming is not followed.
        KvComponent* childDescription = nullptr;
        child->GetAttached(&childDescription, 0);
        description_->AddComponent(childDescription);
        childDescription->Release();
        members.emplace_back(child->Name(), child);
    }
    std::string Name() {
        const char* name = nullptr;
        GetName(&name, 0);
        return name ? name : "";
    }

    std::vector<std::pair<std::string, KvComponent*>> members;
    std::vector<std::string> calls;   // "member/kind"
    int32_t count = 0;
    int deactivations = 0;

    // Lends the pointer without adding a reference, and may give null.
    CompDesc* AddressDescription() const { return address_; }

private:
    // An array description of Long elements: dynamic when `upper` is 0, else fixed.
    CompDesc* ArrayDescription(int16_t lower, int16_t upper) {
        KvObject* object = nullptr;
        cache_->CreateComponent("CompDesc", &object);
        auto* description = static_cast<CompDesc*>(object);
        ArrayInfo shape(cache_);
        shape.elementType = KvTypeLong;
        // The upper bound alone decides: 0 To 0 gives a dynamic array, 1 To 3 a fixed one. A fixed
        // array ending at 0 cannot be described this way.
        shape.bounded = upper ? 1 : 0;
        shape.dimensionCount = 1;
        shape.lowerBounds = {lower};
        shape.upperBounds = {upper};
        shape.WriteToDesc(description);
        return description;
    }
    // A description of a class the environment can make, under a name of its own.
    CompDesc* ClassClone(const char* className, const char* name) {
        KvFactory* factory = nullptr;
        CompDesc* classDescription = nullptr;
        KvComponent* copy = nullptr;
        if (cache_->GetFactory(className, &factory) != KvOk) return nullptr;
        // The class description is cloned so that the new name goes to the copy and leaves the
        // class's own description as it was. If the clone is not made, the method returns null.
        if (factory->GetClassDescription(&classDescription) == KvOk) classDescription->Clone(&copy);
        if (classDescription) classDescription->Release();
        factory->Release();
        if (copy) copy->SetName(name, 0);
        return static_cast<CompDesc*>(copy);
    }
    // The sum of the elements; each element is doubled where it lies.
    static KvStatus Total(Instance* values, int32_t* sum) {
        KvComponent* implementation = nullptr;
        if (!values || values->GetImplementation(&implementation) != KvOk) return KvFail;
        auto* array = static_cast<KvArrayBase*>(implementation);
        // These starting bounds describe an empty range, so the loop does not run and the sum
        // stays 0 if no bounds are filled in.
        int32_t lower = 0, upper = -1;
        array->GetLBound(1, &lower);
        array->GetUBound(1, &upper);
        *sum = 0;
        // For 1, 2 and 5 the sum grows to 1, 3 and 8, taking each element before it is doubled;
        // the array is left as 2, 4 and 10.
        for (int32_t i = lower; i <= upper; ++i) {
            int32_t value = 0;
            array->GetElement(1, &i, &value);
            *sum += value;
            value *= 2;
            array->PutElement(1, &i, &value);
        }
        implementation->Release();
        return KvOk;
    }

    struct Param {
        const char* name;
        TypeDesc type;
    };
    void AddMethod(const char* name, const std::vector<Param>& params, TypeDesc returns) {
        KvObject* object = nullptr;
        cache_->CreateComponent("Method", &object);
        auto* method = static_cast<Method*>(object);
        // Kept in a variable of its own, because the loop below reuses object for each parameter.
        method->SetName(name, 0);
        method->SetReturnType(&returns);
        // Parameters are added in the order given, which is also the order of the arguments Invoke
        // receives.
        for (const Param& p : params) {
            cache_->CreateComponent("Parameter", &object);
            auto* parameter = static_cast<Parameter*>(object);
            parameter->SetName(p.name, 0);
            parameter->SetType(&p.type);
            method->AddParameter(parameter);
            parameter->Release();
        }
        description_->AddMethod(method);
        method->Release();
    }
    // Borrowed: the destructor does not release it. It is used by the helpers that build
    // descriptions, all of them called from the constructor.
    ProjectCache* cache_;
    CompDesc* description_ = nullptr;
    CompDesc* dynamicLongs_ = nullptr;
    CompDesc* fixedLongs_ = nullptr;
    CompDesc* address_ = nullptr;
};
