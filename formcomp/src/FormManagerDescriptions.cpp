// The FormManager's held description and its relations: the other components a form's
// script uses, kept as relation members, either full descriptions or small "Relation"
// references that name a component and where it lives.
#include "FormManagerImpl.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectFile.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "Workbench.h"

namespace formcomp {
namespace {
constexpr const char* kRelationClass = "Relation";

// A null on either side is no match; letter case is ignored.
bool SameName(const char* a, const char* b) { return a && b && lstrcmpiA(a, b) == 0; }

// A null object or a missing name becomes empty text, so callers can compare or append the result
// without a null test.
const char* NameOf(KvObject* object) {
    const char* name = nullptr;
    if (object) object->GetName(&name, 0);
    return name ? name : "";
}

bool IsRelationReference(CompDesc* description) {
    const char* classText = nullptr;
    description->GetClassText(&classText);
    return SameName(classText, kRelationClass);
}

// The project's identity as the environment resolves it: "{file}project" when the
// project came from a file, else its name alone.
KvString ProjectPathOf(KvComponent* project) {
    KvString path;
    const std::string file = kv::ProjectFileOf(project);
    // If the file is demo.prj and the project is named Demo, the result is "{demo.prj}Demo"; with
    // no file it is just "Demo".
    if (!file.empty()) {
        path = "{";
        path += file.c_str();
        path += "}";
    }
    path += NameOf(project);
    return path;
}

// The project a description belongs to, compared by identity only.
KvComponent* ProjectIdentity(CompDesc* description) {
    KvComponent* project = nullptr;
    if (description->GetProjectDesc(&project) != KvOk) return nullptr;
    // The reference is given back at once, so the pointer may be compared but not used to reach
    // the project.
    project->Release();
    return project;
}
}  // namespace

KvStatus FormManagerImpl::SetCompDesc(CompDesc* description) {
    // The new description is retained before the old one is released, so setting the one already
    // held cannot destroy it. Null just clears the held description.
    if (description) description->AddRef();
    if (description_) description_->Release();
    description_ = description;
    return KvOk;
}

KvStatus FormManagerImpl::GetCompDesc(CompDesc** out) {
    *out = description_;
    if (!description_) return KvFail;
    description_->AddRef();
    return KvOk;
}

KvStatus FormManagerImpl::FindComponentDesc(const char* name, CompDesc** out) {
    // The search starts at the held description itself; when none is held it fails and sets the
    // result to null.
    return FindInDescriptionTree(name, description_, out);
}

// Every direct relation is looked at before the search descends, in relation order.
KvStatus FormManagerImpl::FindInDescriptionTree(const char* name, CompDesc* description, CompDesc** out) {
    *out = nullptr;
    if (!description || !name) return KvFail;
    // The starting description counts as a candidate too. It gets an extra reference because on
    // success the caller owns one, wherever the match was found.
    if (SameName(NameOf(description), name)) {
        description->AddRef();
        *out = description;
        return KvOk;
    }
    int16_t count = 0;
    if (description->GetRelationCount(&count) != KvOk || count <= 0) return KvFail;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        if (description->GetRelation(i, &relation, 0) != KvOk || !relation) continue;
        // On a match the reference obtained from GetRelation passes to the caller, so only the
        // relations that do not match are released here.
        if (SameName(NameOf(relation), name)) {
            *out = static_cast<CompDesc*>(relation);
            return KvOk;
        }
        relation->Release();
    }
    // With relations B and X, where B holds another X, the first loop has already returned the
    // direct X; B's own relations are searched only when no direct name matches.
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        if (description->GetRelation(i, &relation, 0) != KvOk || !relation) continue;
        KvStatus status = FindInDescriptionTree(name, static_cast<CompDesc*>(relation), out);
        // The result carries its own reference, so the relation it was found under can be released
        // before returning.
        relation->Release();
        if (status == KvOk) return KvOk;
    }
    return KvFail;
}

// Stores a small "Relation" reference to the component in the held description instead of the
// component itself. ResolveRelation later turns that reference back into the component through its
// comment or name.
KvStatus FormManagerImpl::AddRelation(CompDesc* component, KvComponent* project) {
    if (!description_ || !component) return KvFail;
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    KvComponent* heldProject = ProjectIdentity(description_);
    KvComponent* ownProject = nullptr;
    // Without a given project the component's own is used. That reference is kept in ownProject so
    // that the later exits release it, while a project passed in stays the caller's.
    if (!project) {
        if (component->GetProjectDesc(&ownProject) != KvOk || !ownProject) return KvFail;
        project = ownProject;
    }
    KvObject* made = nullptr;
    KvStatus status = cache->CreateComponent("CompDesc", &made);
    if (status != KvOk || !made) {
        if (ownProject) ownProject->Release();
        return status != KvOk ? status : KvFail;
    }
    auto* reference = static_cast<CompDesc*>(made);
    // A component of another project is found again by its full path.
    if (project != heldProject) {
        // A component Orders in project Demo from demo.prj gets the comment
        // "{demo.prj}Demo|Orders". Within the held description's project no comment is set, and
        // the name alone has to find it.
        KvString path = ProjectPathOf(project) + "|" + NameOf(component);
        reference->SetComment(path, 0);
    }
    const char* classText = nullptr;
    component->GetClassText(&classText);
    // The class text is taken by the "Relation" marker, so the component's real class goes into
    // the module text.
    reference->SetModuleText(classText ? classText : "");
    reference->SetClassText(kRelationClass);
    reference->SetName(NameOf(component), 0);
    status = description_->AddRelation(reference);
    reference->Release();
    if (ownProject) ownProject->Release();
    return status;
}

KvStatus FormManagerImpl::ResolveRelation(CompDesc* description, CompDesc** out) {
    *out = nullptr;
    if (!description) return KvFail;
    // A full description is its own answer, returned with an added reference so that callers
    // release both kinds of result alike.
    if (!IsRelationReference(description)) {
        description->AddRef();
        *out = description;
        return KvOk;
    }
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    const char* path = nullptr;
    description->GetComment(&path);
    const char* name = NameOf(description);
    KvComponent* found = nullptr;
    // The stored path is tried first; an empty path or a failed lookup falls back to the plain
    // name.
    if ((!path || !*path || cache->FindByPath(path, &found, 1) != KvOk || !found) &&
        (cache->FindByPath(name, &found, 1) != KvOk || !found)) {
        found = nullptr;
        if (hostKind_ == HostWorkbench) {
            ShowFormMessage(IdsComponentNotFound, IdsFormError, MB_OK, path && *path ? path : name);
            KvString named(name);   // the relation may go with its reference below
            // Removing the dead link does not change the outcome: this call still fails, whatever
            // the user answers.
            if (ShowFormMessage(IdsDeleteLink, IdsFormError, MB_YESNO, named) == IDYES && description_)
                description_->RemoveRelation(named);
        }
        return KvFail;
    }
    *out = static_cast<CompDesc*>(found);
    if (hostKind_ != HostWorkbench) return KvOk;
    // In the development host its project host has the last word on the resolved link.
    KvObject* projectHost = nullptr;
    // Outside the development host the lookup alone decides; here a missing project host makes the
    // call fail even though the component was found.
    if (cache->GetSharedObject(ServiceProjectHost, &projectHost) != KvOk || !projectHost) return KvFail;
    KvStatus status = static_cast<ProjectHost*>(projectHost)->AcceptRelation();
    projectHost->Release();
    return status;
}

bool FormManagerImpl::FindEngineFormByName(const char* name) const {
    for (UINT form = TRGetFirstForm(engine_); form; form = TRGetNextForm(engine_, form)) {
        char formName[256] = "";
        // The name compared is that of the form's control object; forms without an object or a
        // name are passed over.
        HCTL object = TRGetFormControl(engine_, form);
        if (object && TRGetControlName(object, formName) && SameName(formName, name)) return true;
    }
    return false;
}

// Registers the component behind the description as a script class, then does the same for its
// relations, depth first. The first parameter is only handed down.
KvStatus FormManagerImpl::RegisterRelatedClasses(intptr_t ignored, CompDesc* description) {
    CompDesc* resolved = nullptr;
    KvStatus status = ResolveRelation(description, &resolved);
    // A description that cannot be resolved ends its branch here, before its relations are
    // visited.
    if (status != KvOk || !resolved) return status != KvOk ? status : KvFail;
    const char* name = NameOf(resolved);
    // A form already open in the engine has its own script object.
    if (!FindEngineFormByName(name) && language_)
        static_cast<Language*>(language_)->RegisterComponentClass(name, resolved, 1);
    // The name was read from the resolved component, so it is used before this release and not
    // after it.
    resolved->Release();
    int16_t count = 0;
    status = description->GetRelationCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        if (description->GetRelation(i, &relation, 0) != KvOk || !relation) continue;
        // The result is not checked, so one relation that fails does not keep its siblings from
        // being registered. The relations walked are those of the description passed in, not of
        // the resolved component.
        RegisterRelatedClasses(ignored, static_cast<CompDesc*>(relation));
        relation->Release();
    }
    return status;
}

}  // namespace formcomp
