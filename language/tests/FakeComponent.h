// A component instance of the test's own: a "Customer" (or another name) described by a real description
// (methods Greet(who As String) As String, Twice(n As Long), Fail(); attribute Count As
// Long) whose Invoke does what the members say and records every call.
#pragma once
#include <string>
#include <vector>
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/KvPtrList.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"

class FakeCustomer : public Instance {
public:
    explicit FakeCustomer(ProjectCache* cache, const char* name = "Customer") : cache_(cache) {
        SetName(name, 0);
        KvObject* object = nullptr;
        cache->CreateComponent("CompDesc", &object);
        description_ = static_cast<CompDesc*>(object);
        description_->SetName(name, 0);
        AddMethod("Greet", {{"who", {KvKindScalar, KvTypeString}}}, {KvKindScalar, KvTypeString});
        AddMethod("Twice", {{"n", {KvKindScalar, KvTypeLong}}}, {KvKindScalar, KvTypeNone});
        AddMethod("Fail", {}, {KvKindScalar, KvTypeNone});
        AddMethod("IsGood", {}, {KvKindScalar, KvTypeBoolean});
        cache->CreateComponent("Attribute", &object);
        auto* count = static_cast<Attribute*>(object);
        count->SetName("Count", 0);
        count->SetType(KvTypeLong);
        description_->AddAttribute(count);
        count->Release();
    }
    ~FakeCustomer() override { description_->Release(); }

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
        calls.push_back(std::to_string(member) + "/" + std::to_string(kind));
        if (kind == 1 && member == 0) return *static_cast<int32_t*>(result) = count, KvOk;
        if (kind == 2 && member == 0 && params && params->GetCount() == 1)
            return count = *static_cast<int32_t*>(params->GetAt(0)), KvOk;
        if (kind != 0) return KvFail;
        switch (member) {
        case 0: {   // Greet
            char* who = nullptr;
            static_cast<KvStringBase*>(params->GetAt(0))->GetText(&who);
            return static_cast<KvStringBase*>(result)->SetText(("Hello, " + std::string(who ? who : "")).c_str());
        }
        case 1: *static_cast<int32_t*>(params->GetAt(0)) *= 2; return KvOk;   // Twice
        case 3: *static_cast<int16_t*>(result) = 7; return KvOk;               // IsGood: any non-zero is True
        default: return KvFail;                                                // Fail
        }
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

private:
    struct Param {
        const char* name;
        TypeDesc type;
    };
    void AddMethod(const char* name, const std::vector<Param>& params, TypeDesc returns) {
        KvObject* object = nullptr;
        cache_->CreateComponent("Method", &object);
        auto* method = static_cast<Method*>(object);
        method->SetName(name, 0);
        method->SetReturnType(&returns);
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
    ProjectCache* cache_;
    CompDesc* description_ = nullptr;
};
