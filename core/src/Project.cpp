// "Project": an open project — its root description, the storage that reads and writes
// its file, and its path. The root's children are the project's groups; their children
// are the members, whose contents may still lie unread in the file.
#include <cstring>
#include <string>
#include "ComponentPath.h"
#include "CoreLibrary.h"
#include "ProjectAccess.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ComponentOpenError.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace {
// These names are the keys under which the texts lie in the root description, so changing one
// would hide the values stored under the old name.
const char* const LongNameAttribute = "Long Name";
const char* const DefaultFormAttribute = "Default Form";

// The methods named after a component act on groups, while the ComponentDesc and MemberDesc ones
// act on the members inside them. Most start from GetDescription, so even a count on a new project
// creates the root. Objects handed out carry a reference that the caller releases; texts handed
// out do not and stay with the project or its descriptions.
class ProjectImpl : public Project {
public:
    ProjectImpl();
    ~ProjectImpl() override;

    KvStatus SetName(const char* text, int32_t id) override;
    KvStatus GetDescription(CompDesc** out) override;
    KvStatus SetDescription(CompDesc* description) override;
    KvStatus GetLongName(const char** out) override;
    KvStatus SetLongName(const char* text) override;
    KvStatus GetDescriptionAndStorage(CompDesc** description, KvObject** storage) override;
    KvStatus SetDescriptionAndStorage(CompDesc* description, KvObject* storage) override;
    KvStatus AddComponentDesc(const char* group, CompDesc* description) override;
    KvStatus GetMemberDesc(int16_t group, int16_t member, CompDesc** out, int16_t load) override;
    KvStatus GetMemberDescByName(const char* group, int16_t member, CompDesc** out, int16_t load) override;
    KvStatus FindByPath(const char* path, KvComponent** out, int16_t flags) override;
    KvStatus RemoveComponentDesc(const char* member) override;
    KvStatus NewComponent(const char* group) override;
    KvStatus GetComponentName(int16_t group, const char** out) override;
    KvStatus RenameComponent(const char* oldName, const char* newName) override;
    KvStatus DeleteComponent(const char* group) override;
    KvStatus GetComponentCount(int16_t* out) override;
    KvStatus GetChildCount(int16_t group, int16_t* out) override;
    KvStatus GetChildCountByName(const char* group, int16_t* out) override;
    KvStatus GetDefaultForm(const char** out) override;
    KvStatus SetDefaultForm(const char* text) override;
    KvStatus GetPath(const char** out) override;
    KvStatus SetPath(const char* text) override;

private:
    void AdoptDescription(CompDesc* description);
    KvStatus GroupByIndex(int16_t index, CompDesc** out);
    KvStatus GroupByName(const char* name, CompDesc** out);
    KvStatus MemberOf(CompDesc* group, int16_t member, CompDesc** out, int16_t load);
    KvStatus LoadOnDemand(KvComponent** found);
    KvStatus FindByComponentPath(const char* path, KvComponent** out, int16_t flags);
    bool BelongsHere(CompDesc* description);
    KvStatus StringAttribute(const char* name, Attribute** out, bool create, const char* initial);
    KvStatus SetStringAttribute(const char* name, const char* text);

    CompDesc* description_ = nullptr;
    // Typed as a plain object, yet LoadOnDemand casts it to ProjectStorage, so whatever is set
    // here has to be one.
    KvObject* storage_ = nullptr;
    KvString path_;
};

ProjectImpl::ProjectImpl() {
    name_ = "Project";
    // Stays set until SetDescription supplies a description; a root created on demand does not
    // clear it.
    flags_ = FlagNewDescription;
}

ProjectImpl::~ProjectImpl() {
    if (storage_) storage_->Release();
    if (description_) description_->Release();
}

// The root description of a new project is made on first use: the constructor runs
// before the factory that made the project is known.
void ProjectImpl::AdoptDescription(CompDesc* description) {
    // Takes over a reference without adding one: a fresh description brings its own from Create,
    // and SetDescription adds one beforehand. An earlier description must already have been
    // released.
    description_ = description;
    description_->SetOwner(this);
    description_->SetClassText("Project");
}

KvStatus ProjectImpl::GetDescription(CompDesc** out) {
    *out = nullptr;
    if (!description_) {
        CompDesc* fresh = nullptr;
        if (!GetFactory() || GetFactory()->Create("CompDesc", &fresh) != KvOk || !fresh) return KvFail;
        // Renames made before this point reached only the project, so the root picks up the
        // current name here.
        fresh->SetName(name_, 0);
        AdoptDescription(fresh);
    }
    // The project keeps one reference and the caller gets this second one, which is why the
    // internal users release the root after each use.
    description_->AddRef();
    *out = description_;
    return KvOk;
}

KvStatus ProjectImpl::SetName(const char* text, int32_t id) {
    KvStatus status = KvComponent::SetName(text, id);
    // When the base class refuses the name, the root keeps its old one and the two stay in step.
    if (status != KvOk) return status;
    if (description_) {
        description_->SetName(text, id);
        description_->SetFlag(FlagModified, 1);
    }
    return KvOk;
}

KvStatus ProjectImpl::SetDescription(CompDesc* description) {
    if (!description) return KvFail;
    // Referenced before the old one is released, since the same description may be set again and
    // might otherwise be destroyed in between.
    description->AddRef();
    if (description_) description_->Release();
    AdoptDescription(description);
    flags_ &= ~FlagNewDescription;
    const char* name = nullptr;
    description->GetName(&name, 0);
    // A refused name does not undo the exchange: the groups are still marked and the status is
    // returned at the end.
    KvStatus status = KvObject::SetName(name, 0);   // the file's name, without a rename event
    int16_t groups = 0;
    description->GetComponentCount(&groups);
    for (int16_t i = 0; i < groups; ++i) {
        KvComponent* group = nullptr;
        if (description->GetComponent(i, &group, 0) != KvOk) continue;
        // Groups come with the root itself and only their members can still lie unread, so a group
        // must not look unread to LoadOnDemand.
        group->SetFlag(FlagLoaded, 1);
        group->Release();
    }
    return status;
}

KvStatus ProjectImpl::GetDescriptionAndStorage(CompDesc** description, KvObject** storage) {
    *description = nullptr;
    *storage = nullptr;
    if (!storage_) {
        // A project without a storage gets one on first request. The pointer is nulled on failure
        // so that a later call tries again.
        if (!GetFactory() || GetFactory()->CreateComponent("Storage", &storage_) != KvOk || !storage_) {
            storage_ = nullptr;
            return KvFail;
        }
    }
    // A storage created just above is kept even if this fails, but the caller then receives
    // neither object.
    if (GetDescription(description) != KvOk) return KvFail;
    storage_->AddRef();
    *storage = storage_;
    return KvOk;
}

KvStatus ProjectImpl::SetDescriptionAndStorage(CompDesc* description, KvObject* storage) {
    // A null storage means keep the current one, not remove it. The new storage is in place before
    // the description whose members will be read through it.
    if (storage) {
        storage->AddRef();
        if (storage_) storage_->Release();
        storage_ = storage;
    }
    return SetDescription(description);
}

// Finds a text attribute of the root and, if asked, adds it with the initial text. On success the
// caller owns a reference to the attribute and must release it.
KvStatus ProjectImpl::StringAttribute(const char* name, Attribute** out, bool create, const char* initial) {
    *out = nullptr;
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    KvComponent* found = nullptr;
    KvStatus status = root->GetAttributeByName(name, &found, 0);
    // Any failed lookup is taken as absence. Without the create flag, its status is passed on and
    // the root is left unchanged.
    if (status != KvOk && create) {
        Attribute* attribute = nullptr;
        status = GetFactory()->Create("Attribute", &attribute);
        if (status == KvOk && attribute) {
            attribute->SetName(name, 0);
            attribute->SetType(KvTypeString);
            attribute->SetValue(initial);
            status = root->AddAttribute(attribute);
            // On success the reference from Create passes to the caller through found; on failure
            // it is given up here.
            if (status == KvOk) found = attribute; else attribute->Release();
        }
    }
    root->Release();
    *out = static_cast<Attribute*>(found);
    // Success depends on having an attribute. If Create reports KvOk but yields no object, the
    // status alone would look fine, so KvFail is returned instead.
    return found ? KvOk : (status != KvOk ? status : KvFail);
}

static const char* TextValue(Attribute* attribute) {
    const void* value = nullptr;
    attribute->GetValue(&value);
    // An attribute without a value reads as empty text, so callers get no null pointer on success.
    return value ? static_cast<const char*>(value) : "";
}

KvStatus ProjectImpl::GetLongName(const char** out) {
    Attribute* attribute = nullptr;
    // The first read stores the project's name as the long name. A later SetName does not touch
    // that attribute, so the two can differ from then on.
    KvStatus status = StringAttribute(LongNameAttribute, &attribute, true, name_);
    if (status != KvOk) return status;
    *out = TextValue(attribute);   // the attribute stays alive in the description
    attribute->Release();
    return KvOk;
}

KvStatus ProjectImpl::SetStringAttribute(const char* name, const char* text) {
    Attribute* attribute = nullptr;
    KvStatus status = StringAttribute(name, &attribute, true, text);
    if (status != KvOk) return status;
    // A new attribute already received the text as its initial value; this call is for one that
    // existed before.
    status = attribute->SetValue(text);
    attribute->Release();
    // The root exists at this point, because StringAttribute can succeed only after GetDescription
    // has.
    if (status == KvOk) description_->SetFlag(FlagModified, 1);
    return status;
}

KvStatus ProjectImpl::SetLongName(const char* text) { return SetStringAttribute(LongNameAttribute, text); }

KvStatus ProjectImpl::GetDefaultForm(const char** out) {
    Attribute* attribute = nullptr;
    // Unlike the long name, a missing default form is not created by reading it; the failed lookup
    // is the answer.
    KvStatus status = StringAttribute(DefaultFormAttribute, &attribute, false, nullptr);
    if (status != KvOk) return status;
    *out = TextValue(attribute);
    attribute->Release();
    return KvOk;
}

KvStatus ProjectImpl::SetDefaultForm(const char* text) {
    // Null and empty text both remove the attribute, so GetDefaultForm then reports a failure and
    // not an empty string.
    if (text && *text) return SetStringAttribute(DefaultFormAttribute, text);
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    KvStatus status = root->RemoveAttribute(DefaultFormAttribute);
    if (status == KvOk) root->SetFlag(FlagModified, 1);
    root->Release();
    return status;
}

KvStatus ProjectImpl::GetPath(const char** out) { *out = path_; return KvOk; }
// Unlike the long name and the default form, the path is not kept in the root, and setting it
// marks nothing modified.
KvStatus ProjectImpl::SetPath(const char* text) { path_ = text; return KvOk; }

KvStatus ProjectImpl::GroupByIndex(int16_t index, CompDesc** out) {
    *out = nullptr;
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    KvComponent* group = nullptr;
    KvStatus status = root->GetComponent(index, &group, 0);
    // The group carries its own reference from GetComponent, so the root's can go first. The cast
    // relies on the root's children being descriptions, as those added by NewComponent are.
    root->Release();
    *out = static_cast<CompDesc*>(group);
    return status;
}

KvStatus ProjectImpl::GroupByName(const char* name, CompDesc** out) {
    *out = nullptr;
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    KvComponent* group = nullptr;
    KvStatus status = root->GetComponentByName(name, &group, 0);
    root->Release();
    *out = static_cast<CompDesc*>(group);
    return status;
}

KvStatus ProjectImpl::GetComponentCount(int16_t* out) {
    *out = 0;
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    // The count is zeroed before the root is fetched, so callers that ignore the status, such as
    // FindByPath, simply loop over no groups.
    KvStatus status = root->GetComponentCount(out);
    root->Release();
    return status;
}

KvStatus ProjectImpl::GetComponentName(int16_t index, const char** out) {
    CompDesc* group = nullptr;
    KvStatus status = GroupByIndex(index, &group);
    if (status != KvOk) return status;
    group->GetName(out, 0);   // the group stays alive in the root description
    group->Release();
    return KvOk;
}

KvStatus ProjectImpl::GetChildCount(int16_t index, int16_t* out) {
    CompDesc* group = nullptr;
    KvStatus status = GroupByIndex(index, &group);
    if (status != KvOk) return status;
    status = group->GetComponentCount(out);
    group->Release();
    return status;
}

KvStatus ProjectImpl::GetChildCountByName(const char* name, int16_t* out) {
    CompDesc* group = nullptr;
    KvStatus status = GroupByName(name, &group);
    if (status != KvOk) return status;
    status = group->GetComponentCount(out);
    group->Release();
    return status;
}

KvStatus ProjectImpl::NewComponent(const char* name) {
    CompDesc* existing = nullptr;
    // A group name may occur once in a project. The lookup hands out a reference even though only
    // its success matters, so it is released.
    if (GroupByName(name, &existing) == KvOk) { existing->Release(); return KvFail; }
    CompDesc* root = nullptr;
    CompDesc* group = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    KvStatus status = GetFactory()->Create("CompDesc", &group);
    if (status == KvOk && group) {
        // Named before it is added, so the root does not hold a group that GroupByName cannot
        // find.
        group->SetName(name, 0);
        status = root->AddComponent(group);
        if (status == KvOk) group->SetFlag(FlagModified, 1);
        group->Release();
    }
    root->Release();
    // Only whether the pointer is null counts here, as its reference is already gone. It catches a
    // Create that reports KvOk without an object.
    return group ? status : KvFail;
}

KvStatus ProjectImpl::RenameComponent(const char* oldName, const char* newName) {
    CompDesc* group = nullptr;
    KvStatus status = GroupByName(oldName, &group);
    if (status != KvOk) return status;
    status = group->SetName(newName, 0);
    // The mark goes on the group itself, and only once the new name has been accepted.
    if (status == KvOk) group->SetFlag(FlagModified, 1);
    group->Release();
    return status;
}

KvStatus ProjectImpl::DeleteComponent(const char* name) {
    CompDesc* group = nullptr;
    KvStatus status = GroupByName(name, &group);
    if (status != KvOk) return status;
    int16_t members = 0;
    group->GetComponentCount(&members);
    group->Release();
    // A group is deleted only when empty: with one member left the call fails and nothing is
    // removed.
    if (members > 0) return KvFail;
    CompDesc* root = nullptr;
    if (GetDescription(&root) != KvOk) return KvFail;
    status = root->RemoveComponent(name);
    root->SetFlag(FlagModified, 1);
    root->Release();
    return status;
}

KvStatus ProjectImpl::AddComponentDesc(const char* groupName, CompDesc* description) {
    if (!description) return KvFail;
    const char* name = nullptr;
    description->GetName(&name, 0);
    KvComponent* existing = nullptr;
    // A simple name is looked for in every group and not just the target, because FindByPath and
    // RemoveComponentDesc go by bare name and stop at the first match.
    if (FindByPath(name, &existing, 1) == KvOk) { existing->Release(); return KvFail; }
    CompDesc* group = nullptr;
    KvStatus status = GroupByName(groupName, &group);
    if (status != KvOk) return status;
    status = group->AddComponent(description);
    // Marked only after the group has accepted it, so a refused description goes back to the
    // caller unchanged by this method.
    if (status == KvOk) description->SetFlag(FlagModified, 1);
    group->Release();
    return status;
}

KvStatus ProjectImpl::RemoveComponentDesc(const char* member) {
    int16_t groups = 0;
    GetComponentCount(&groups);
    for (int16_t i = 0; i < groups; ++i) {
        CompDesc* group = nullptr;
        if (GroupByIndex(i, &group) != KvOk) continue;
        // The member's group is not known, so each group is asked in turn until one succeeds. That
        // group is marked modified, since it is its list that changed.
        bool removed = group->RemoveComponent(member) == KvOk;
        if (removed) group->SetFlag(FlagModified, 1);
        group->Release();
        if (removed) return KvOk;
    }
    return KvFail;
}

// A member whose contents still lie in the file is read through the storage; when that
// is impossible nothing is handed out, and the error names the member by the name the
// project files it under (a damaged section may name another) with the storage's cause.
KvStatus ProjectImpl::LoadOnDemand(KvComponent** found) {
    // Works on the caller's reference: on success it stays in *found, on failure it is released
    // and *found is nulled, so the caller must not release it again.
    int16_t loaded = 0;
    (*found)->TestFlag(FlagLoaded, &loaded);
    if (loaded) return KvOk;
    const char* current = nullptr;
    (*found)->GetName(&current, 0);
    // Copied before loading, because the text belongs to the component: loading may replace it,
    // and the release below may free it before the error is reported.
    const std::string member = current ? current : "";
    // Without a storage there is nothing to read from, so an unread member then fails in the same
    // way as one that cannot be read.
    if (storage_ && static_cast<ProjectStorage*>(storage_)->LoadComponent(*found) == KvOk) return KvOk;
    (*found)->Release();
    *found = nullptr;
    ReportCannotOpen(GetFactory(), member.c_str());
    return KvFail;
}

KvStatus ProjectImpl::MemberOf(CompDesc* group, int16_t member, CompDesc** out, int16_t load) {
    KvComponent* found = nullptr;
    KvStatus status = group->GetComponent(member, &found, 0);
    // The group's reference is consumed here on every path, which is why GetMemberDesc and
    // GetMemberDescByName do not release it.
    group->Release();
    if (status != KvOk) return status;
    // With load at 0 a member is handed out as it stands, possibly unread. When loading fails, the
    // caller's pointer keeps the null set at the start.
    if (load && LoadOnDemand(&found) != KvOk) return KvFail;
    *out = static_cast<CompDesc*>(found);
    return KvOk;
}

KvStatus ProjectImpl::GetMemberDesc(int16_t group, int16_t member, CompDesc** out, int16_t load) {
    *out = nullptr;
    CompDesc* found = nullptr;
    KvStatus status = GroupByIndex(group, &found);
    return status != KvOk ? status : MemberOf(found, member, out, load);
}

KvStatus ProjectImpl::GetMemberDescByName(const char* group, int16_t member, CompDesc** out, int16_t load) {
    *out = nullptr;
    CompDesc* found = nullptr;
    KvStatus status = GroupByName(group, &found);
    return status != KvOk ? status : MemberOf(found, member, out, load);
}

// A simple name (no path separators after its first character) is looked for in every
// group; anything else is a path, resolved through the environment.
KvStatus ProjectImpl::FindByPath(const char* path, KvComponent** out, int16_t flags) {
    *out = nullptr;
    if (!path) return KvFail;
    if (core::ComponentPath::IsCompound(path)) return FindByComponentPath(path, out, flags);
    int16_t groups = 0;
    GetComponentCount(&groups);
    // The loop stops at the first group that has the name. Success is judged by the pointer and
    // not by the status of each lookup, since most groups may well lack the member.
    for (int16_t i = 0; i < groups && !*out; ++i) {
        CompDesc* group = nullptr;
        if (GroupByIndex(i, &group) != KvOk) continue;
        group->GetComponentByName(path, out, 0);
        group->Release();
    }
    if (!*out) return KvFail;
    // Nonzero flags ask for the contents as well, and a member that cannot be read then counts as
    // not found.
    return flags ? LoadOnDemand(out) : KvOk;
}

// A path may lead into another project; only what it finds in this project is loaded
// through this project's storage (another project's own lookup loads its members).
KvStatus ProjectImpl::FindByComponentPath(const char* path, KvComponent** out, int16_t flags) {
    KvObject* environment = nullptr;
    // Paths are resolved through the project cache, which the factory supplies as a service. A
    // project without a factory can therefore find simple names but no paths.
    if (!GetFactory() || GetFactory()->GetService(ServiceCache, &environment) != KvOk || !environment) return KvFail;
    *out = core::ComponentPath(static_cast<ProjectCache*>(environment), path).Resolve(flags);
    environment->Release();
    if (!*out) return KvFail;
    if (!flags || !BelongsHere(static_cast<CompDesc*>(*out))) return KvOk;
    return LoadOnDemand(out);
}

bool ProjectImpl::BelongsHere(CompDesc* description) {
    KvComponent* project = nullptr;
    // A description without a project counts as foreign, so it is handed out as found and not read
    // through this storage.
    if (description->GetProjectDesc(&project) != KvOk || !project) return false;
    project->Release();
    // Only the addresses are compared, so the reference may already have been released.
    return project == this;
}

KvSimpleFactory<ProjectImpl> projectFactory("Project");
core::FactoryRegistration registration(&projectFactory);
}
