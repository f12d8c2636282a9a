// Shared steps of the end-to-end tests: an environment started from a loader folder, and
// the two-form greeting project those tests save and reopen.
#pragma once
#include "LoaderFixture.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/Stream.h"

// Starts an environment in the folder and hands out its cache (the Loader stays owned
// by the caller through *loader).
inline ProjectCache* StartEnvironment(LoaderFolder& folder, Loader** loader) {
    *loader = folder.NewLoader();
    if (!*loader || (*loader)->Init(0, 0) != 0) return nullptr;
    KvComponent* cache = nullptr;
    (*loader)->GetProjectCache(&cache);
    return static_cast<ProjectCache*>(cache);
}

// Adds the group "Forms" with the forms Main and About (each carrying its name in its
// embedded stream), the long name and the default form.
inline void AddGreetingForms(ProjectCache* cache, Project* project) {
    ASSERT_EQ(project->NewComponent("Forms"), 0);
    for (const char* name : {"Main", "About"}) {
        KvObject* object = nullptr;
        ASSERT_EQ(cache->CreateComponent("CompDesc", &object), 0);
        auto* member = static_cast<CompDesc*>(object);
        member->SetName(name, 0);
        member->SetClassText("Form");
        Stream* data = nullptr;
        ASSERT_EQ(member->GetStream(&data), 0);
        data->WriteString(name);
        data->Release();
        ASSERT_EQ(project->AddComponentDesc("Forms", member), 0);
        member->Release();
    }
    project->SetLongName("The greeting");
    project->SetDefaultForm("Main");
}
