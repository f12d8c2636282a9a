// Writing a .kvp file: each description into a storage of its own, unchanged ones
// copied from the open file, the whole into a new file that replaces the target last.
#include <algorithm>
#include <cstring>
#include "ElementOrder.h"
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

// A member to write into a container: the description and its element name.
struct PendingMember {
    KvComponent* component;   // one reference
    std::string name;
    std::wstring wide;
};

// OLE compares element names without regard to case: a second member of one name would
// replace the first one's storage. Answers the first such name, or null.
const char* RepeatedName(const std::vector<PendingMember>& members) {
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto compare = [&](size_t a, size_t b) { return CompareElementNames(members[a].wide, members[b].wide); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int compared = compare(a, b);
        return compared != 0 ? compared < 0 : a < b;
    });
    for (size_t k = 1; k < order.size(); ++k)
        if (compare(order[k - 1], order[k]) == 0) return members[order[k]].name.c_str();
    return nullptr;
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
    // The root's storage path is empty: it is named by its name instead.
    const char* named = path.empty() ? NameOf(component) : path.c_str();
    if (!IsSet(component, FlagLoaded) && (!old || LoadFromOldStorage(component) != KvOk)) {
        if (GetFactory()) GetFactory()->ReportError(0, CannotSaveComponent, named);
        return KvFail;
    }
    KvStatus status = WriteEverything(component, target, path, state, depth);
    if (status != KvOk && GetFactory()) GetFactory()->ReportError(0, CannotSaveComponent, named);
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
// Every component storage holds both containers, empty ones too, as readers of the
// format expect them. The record names the members in their order; their storages are
// created in the order that keeps the container's tree balanced.
KvStatus Storage::WriteMembers(CompDesc* component, IStorage* target, const std::string& path, bool relations,
                               OrderingRecord& record, SaveState& state, int depth) {
    const char* containerName = relations ? RelationStorage : ContentsStorage;
    int16_t count = 0;
    (component->*(relations ? &CompDesc::GetRelationCount : &CompDesc::GetComponentCount))(&count);
    std::vector<PendingMember> members;
    struct Release {
        std::vector<PendingMember>& list;
        ~Release() { for (PendingMember& member : list) member.component->Release(); }
    } release{members};
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        KvStatus status = (component->*(relations ? &CompDesc::GetRelation : &CompDesc::GetComponent))(i, &member, 0);
        if (status != KvOk || !member) return KvFail;
        const char* name = NameOf(member);
        wchar_t wide[256];
        HRESULT result = WideName(name, wide);
        members.push_back({member, name, FAILED(result) ? std::wstring() : std::wstring(wide)});
        if (FAILED(result)) return Report(result, name);
    }
    if (const char* repeated = RepeatedName(members)) return Report(STG_E_FILEALREADYEXISTS, repeated);
    IStorage* container = nullptr;
    HRESULT result = CreateStorage(target, containerName, &container);
    if (FAILED(result)) return Report(result, relations ? RelationStorage : "Content Storage");
    std::vector<std::wstring> names;
    for (const PendingMember& member : members) names.push_back(member.wide);
    KvStatus status = KvOk;
    for (size_t i : BalancedCreationOrder(names)) {
        const PendingMember& member = members[i];
        IStorage* own = nullptr;
        result = CreateStorage(container, member.name.c_str(), &own);
        if (FAILED(result)) { status = Report(result, member.name.c_str()); break; }
        std::string memberPath = relations ? RelationPath(path, member.name.c_str()) : ChildPath(path, member.name.c_str());
        status = WriteComponent(static_cast<CompDesc*>(member.component), own, memberPath, state, depth + 1);
        own->Release();
        if (status != KvOk) break;
    }
    container->Release();
    if (status != KvOk) return status;
    std::vector<std::string>& recorded = relations ? record.relations : record.children;
    for (const PendingMember& member : members) recorded.push_back(member.name);
    return KvOk;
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
    if (SUCCEEDED(result) && old.Top() != target) result = CopyElements(old.Top(), target);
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
