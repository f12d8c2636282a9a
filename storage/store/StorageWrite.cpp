// Writing a .kvp file: each description into a storage of its own, unchanged ones
// copied from the open file, the whole into a new file that replaces the target last.
#include <cstring>
#include "OleElements.h"
#include "Storage.h"
#include "StoragePath.h"
#include "kv/KvFactory.h"

using namespace kvp;

namespace {
constexpr int MaxDepth = 64;
constexpr int16_t CannotSaveComponent = 7;

const char* const ElementStreams[KindCount] = {"Attribute", "Method", "Event", "ConnectInfo"};

using CountOf = KvStatus (CompDesc::*)(int16_t*);
using MemberAt = KvStatus (CompDesc::*)(int16_t, KvComponent**, int32_t);
const CountOf ElementCounts[KindCount] = {&CompDesc::GetAttributeCount, &CompDesc::GetMethodCount,
                                          &CompDesc::GetEventCount, &CompDesc::GetLinkCount};
const MemberAt ElementAt[KindCount] = {&CompDesc::GetAttribute, &CompDesc::GetMethod, &CompDesc::GetEvent,
                                       &CompDesc::GetLink};

const char* NameOf(KvObject* object) {
    const char* name = nullptr;
    return object->GetName(&name, 0) == KvOk && name ? name : "";
}

bool IsSet(KvComponent* component, uint32_t flag) {
    int16_t on = 0;
    component->TestFlag(flag, &on);
    return on != 0;
}

// OLE compares element names without regard to case: a second member of one name would
// replace the first one's storage.
bool Contains(const std::vector<std::string>& names, const char* name) {
    for (const std::string& existing : names)
        if (lstrcmpiA(existing.c_str(), name) == 0) return true;
    return false;
}
}

Storage::SaveState::~SaveState() {
    for (PathUpdate& update : updates) update.component->Release();
}

void Storage::SaveState::Record(CompDesc* component, const std::string& path) {
    component->AddRef();
    updates.push_back({component, path});
}

HRESULT Storage::OpenOldStorage(CompDesc* component, StorageChain& out) {
    const char* path = "";
    if (component != rootDesc_) component->GetExtraText(&path);
    return FollowPath(root_, path ? path : "", out);
}

KvStatus Storage::LoadFromOldStorage(CompDesc* component) {
    StorageChain chain;
    HRESULT result = OpenOldStorage(component, chain);
    if (FAILED(result)) return Report(result, NameOf(component));
    return LoadElements(component, chain.Top(), false, 0);
}

// Only descriptions this storage read (or wrote) know where their storage lies; the
// root's lies at the top of the open file.
bool Storage::HasOldStorage(CompDesc* component) {
    if (!root_ || !incremental_) return false;
    if (component == rootDesc_) return true;
    const char* path = nullptr;
    return component->GetExtraText(&path) == KvOk && path && *path;
}

KvStatus Storage::WriteComponent(CompDesc* component, IStorage* target, const std::string& path, SaveState& state,
                                 int depth) {
    if (!component || depth > MaxDepth) return KvFail;
    bool old = HasOldStorage(component);
    if (old && !IsSet(component, FlagModified)) return CopyOldStorage(component, target, path, state);
    // A changed description whose elements still lie in the file reads them first: its
    // children and relations are written one by one below, so none of them is lost.
    if (!IsSet(component, FlagLoaded) && (!old || LoadFromOldStorage(component) != KvOk)) {
        if (GetFactory()) GetFactory()->ReportError(0, CannotSaveComponent, path.c_str());
        return KvFail;
    }
    KvStatus status = WriteEverything(component, target, path, state, depth);
    if (status != KvOk && GetFactory()) GetFactory()->ReportError(0, CannotSaveComponent, path.c_str());
    return status;
}

// Everything of the description: its data, its children and relations (each in its own
// storage), its elements, and the ordering record that names them.
KvStatus Storage::WriteEverything(CompDesc* component, IStorage* target, const std::string& path, SaveState& state,
                                  int depth) {
    work_.SeekWrite(0, Stream::SeekStart, nullptr);
    if (component->Save(&work_, 0x40) != KvOk) return KvFail;
    HRESULT result = WriteStream(target, ComponentData, work_);
    if (FAILED(result)) return Report(result, ComponentData);
    OrderingRecord record;
    KvStatus status = WriteMembers(component, target, path, false, record, state, depth);
    if (status == KvOk) status = WriteMembers(component, target, path, true, record, state, depth);
    if (status == KvOk) status = WriteElements(component, target, record);
    StorageStream ordering;
    if (status == KvOk) status = WriteOrdering(record, ordering);
    if (status == KvOk && FAILED(result = WriteStream(target, ComponentOrdering, ordering)))
        status = Report(result, ComponentOrdering);
    if (status == KvOk) state.Record(component, path);
    return status;
}

// Children go to "Contents", relations to "Relation", each in a storage of its name.
// A container left from an earlier save into the same storage goes when it is empty.
KvStatus Storage::WriteMembers(CompDesc* component, IStorage* target, const std::string& path, bool relations,
                               OrderingRecord& record, SaveState& state, int depth) {
    const char* containerName = relations ? RelationStorage : ContentsStorage;
    std::vector<std::string>& names = relations ? record.relations : record.children;
    int16_t count = 0;
    (component->*(relations ? &CompDesc::GetRelationCount : &CompDesc::GetComponentCount))(&count);
    if (count <= 0) {
        RemoveElement(target, containerName);
        return KvOk;
    }
    IStorage* container = nullptr;
    HRESULT result = CreateStorage(target, containerName, &container);
    if (FAILED(result)) return Report(result, relations ? RelationStorage : "Content Storage");
    KvStatus status = KvOk;
    for (int16_t i = 0; i < count && status == KvOk; ++i) {
        KvComponent* member = nullptr;
        status = (component->*(relations ? &CompDesc::GetRelation : &CompDesc::GetComponent))(i, &member, 0);
        if (status != KvOk || !member) { status = KvFail; break; }
        const char* name = NameOf(member);
        IStorage* own = nullptr;
        if (Contains(names, name)) result = STG_E_FILEALREADYEXISTS;
        else result = CreateStorage(container, name, &own);
        if (FAILED(result)) status = Report(result, name);
        std::string memberPath = relations ? RelationPath(path, name) : ChildPath(path, name);
        if (status == KvOk) status = WriteComponent(static_cast<CompDesc*>(member), own, memberPath, state, depth + 1);
        if (status == KvOk) names.emplace_back(name);
        if (own) own->Release();
        member->Release();
    }
    container->Release();
    return status;
}

// Each kind's elements one after another in one stream, named by the kind.
KvStatus Storage::WriteElements(CompDesc* component, IStorage* target, OrderingRecord& record) {
    for (int kind = KindAttribute; kind < KindCount; ++kind) {
        int16_t count = 0;
        (component->*ElementCounts[kind])(&count);
        record.counts[kind] = count > 0 ? count : 0;
        if (count <= 0) {
            RemoveElement(target, ElementStreams[kind]);
            continue;
        }
        work_.SeekWrite(0, Stream::SeekStart, nullptr);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* element = nullptr;
            if ((component->*ElementAt[kind])(i, &element, 0) != KvOk || !element) return KvFail;
            KvStatus status = element->Save(&work_, 0xFFFFFFFF);
            element->Release();
            if (status != KvOk) return status;
        }
        HRESULT result = WriteStream(target, ElementStreams[kind], work_);
        if (FAILED(result)) return Report(result, ElementStreams[kind]);
    }
    return KvOk;
}

// An unchanged description is copied whole from where it lies in the open file; it and
// everything below it keep their places relative to its new storage.
KvStatus Storage::CopyOldStorage(CompDesc* component, IStorage* target, const std::string& path, SaveState& state) {
    StorageChain old;
    HRESULT result = OpenOldStorage(component, old);
    if (SUCCEEDED(result) && old.Top() != target) result = old.Top()->CopyTo(0, nullptr, nullptr, target);
    old.Clear();
    if (FAILED(result)) return Report(result, path.c_str());
    const char* oldPath = "";
    if (component != rootDesc_) component->GetExtraText(&oldPath);
    state.Record(component, path);
    RecordMovedDescendants(component, oldPath ? oldPath : "", path, state, 0);
    return KvOk;
}

void Storage::RecordMovedDescendants(CompDesc* component, const std::string& oldPrefix, const std::string& newPrefix,
                                     SaveState& state, int depth) {
    if (depth > MaxDepth) return;
    for (MemberAt get : {MemberAt(&CompDesc::GetComponent), MemberAt(&CompDesc::GetRelation)}) {
        int16_t count = 0;
        (component->*(get == MemberAt(&CompDesc::GetComponent) ? &CompDesc::GetComponentCount
                                                                : &CompDesc::GetRelationCount))(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* member = nullptr;
            if ((component->*get)(i, &member, 0) != KvOk || !member) continue;
            auto* description = static_cast<CompDesc*>(member);
            const char* oldPath = nullptr;
            description->GetExtraText(&oldPath);
            std::string before = oldPath ? oldPath : "";
            if (!before.empty() && before.compare(0, oldPrefix.size(), oldPrefix) == 0) {
                state.Record(description, newPrefix + before.substr(oldPrefix.size()));
                RecordMovedDescendants(description, oldPrefix, newPrefix, state, depth + 1);
            }
            member->Release();
        }
    }
}

void Storage::ApplyPaths(SaveState& state, bool clearMarks) {
    for (PathUpdate& update : state.updates) {
        update.component->SetExtraText(update.path.c_str());
        if (clearMarks) update.component->SetFlag(FlagModified | FlagNewDescription, 0);
    }
}
