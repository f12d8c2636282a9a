// Reading a .kvp file: the tree of descriptions and, on demand, each one's elements.
#include "OleElements.h"
#include "Storage.h"
#include "StoragePath.h"
#include "kv/ComponentOpenError.h"
#include "kv/KvFactory.h"
#include "kv/ModifiedMarks.h"

using namespace kvp;

namespace {
// An unnamed description, or one whose name cannot be had, gives an empty string, so the result
// can be compared without a null check.
std::string NameOf(CompDesc* description) {
    const char* name = nullptr;
    return description->GetName(&name, 0) == KvOk && name ? name : "";
}

// Nesting deeper than this is taken as a damaged file rather than followed.
constexpr int MaxDepth = 64;

struct ElementKindInfo {
    const char* streamName;   // also the class and the older layout's storage name
    const char* className;
    KvStatus (CompDesc::*add)(KvComponent*);
};
// Indexed by ElementKind, so the rows must stay in the order of that enum. Links are the odd row:
// their stream is "ConnectInfo", but the objects in it are CompDesc.
const ElementKindInfo ElementKinds[KindCount] = {
    {"Attribute", "Attribute", &CompDesc::AddAttribute},
    {"Method", "Method", &CompDesc::AddMethod},
    {"Event", "Event", &CompDesc::AddEvent},
    {"ConnectInfo", "CompDesc", &CompDesc::AddLink},
};
}

// Reads into a buffer of its own, so work_ keeps whatever it holds. Both an unreadable stream and
// a damaged record are reported here, and callers only pass the status on.
KvStatus Storage::ReadOrderingOf(IStorage* storage, OrderingRecord& record) {
    StorageStream bytes;
    HRESULT result = ReadStream(storage, ComponentOrdering, bytes);
    if (FAILED(result)) return Report(result, ComponentOrdering);
    return ReadOrdering(bytes, record) ? KvOk : Report(STG_E_DOCFILECORRUPT, ComponentOrdering);
}

// A description made from the storage's "ComponentData" (its common part and embedded
// stream).
KvStatus Storage::NewDescription(IStorage* storage, CompDesc** out) {
    *out = nullptr;
    HRESULT result = ReadStream(storage, ComponentData, work_);
    if (FAILED(result)) return Report(result, ComponentData);
    CompDesc* description = nullptr;
    if (!GetFactory() || GetFactory()->Create("CompDesc", &description) != KvOk || !description) return KvFail;
    // On failure the new object is released and `out` stays null, which lets callers release their
    // pointer after a plain null check. On success the caller owns the one reference.
    if (description->Load(&work_, 0) != KvOk) {
        description->Release();
        return Report(STG_E_DOCFILECORRUPT, ComponentData);
    }
    *out = description;
    return KvOk;
}

// Builds the tree depth first: each child is created from its own storage, attached, given its
// path and then filled by a recursive call. Only descriptions are made here; the children's
// attributes, methods, events and links stay in the file, to be read by LoadElements.
KvStatus Storage::LoadChildren(CompDesc* component, IStorage* storage, const std::string& path, bool fromSource,
                               int depth) {
    // The root is at depth 0, so level 64 is still read and level 65 refused. Relations count as
    // levels too.
    if (depth > MaxDepth) return Report(STG_E_DOCFILECORRUPT, path.c_str());
    OrderingRecord record;
    KvStatus status = ReadOrderingOf(storage, record);
    IStorage* contents = nullptr;
    // A component without children needs no "Contents" storage, so its absence is an error only
    // when names are listed.
    if (status == KvOk && !record.children.empty()) {
        HRESULT result = OpenStorage(storage, ContentsStorage, ReadElement, &contents);
        if (FAILED(result)) status = Report(result, "Content Storage");
    }
    for (size_t i = 0; status == KvOk && i < record.children.size(); ++i) {
        const std::string& name = record.children[i];
        IStorage* childStorage = nullptr;
        HRESULT result = OpenStorage(contents, name.c_str(), ReadElement, &childStorage);
        // Nothing has been acquired in this round yet, so leaving the loop skips no release except
        // that of `contents`, which follows the loop.
        if (FAILED(result)) { status = Report(result, name.c_str()); break; }
        CompDesc* child = nullptr;
        status = NewDescription(childStorage, &child);
        // The two names must agree because LoadElements later looks the child up in memory by the
        // name in the ordering record.
        if (status == KvOk && NameOf(child) != name) status = Report(STG_E_DOCFILECORRUPT, ComponentData);
        // The error names the member by the name the project files it under.
        if (status != KvOk) ReportCannotOpen(GetFactory(), name.c_str());
        if (status == KvOk) status = component->AddComponent(child);
        // Below the root, a child "Pump.1" gets the path ".Pump\.1"; the escape keeps FollowPath
        // from seeing two segments.
        std::string childPath = ChildPath(path, name.c_str());
        if (status == KvOk) status = child->SetExtraText(childPath.c_str());
        if (status == KvOk) status = LoadChildren(child, childStorage, childPath, fromSource, depth + 1);
        if (status == KvOk) {
            // Set after the subtree is attached, so these values replace whatever the steps above
            // did to the flags. Not loaded means that the elements are still to be read.
            child->SetFlag(FlagLoaded, 0);
            child->SetFlag(FlagModified | FlagNewDescription, fromSource ? 1 : 0);
        }
        // The local reference goes whether or not the child was added; after a failed
        // NewDescription there is none.
        if (child) child->Release();
        childStorage->Release();
    }
    // Released only after the loop, since OLE reverts the storages opened from a parent that is
    // released.
    if (contents) contents->Release();
    // The older layout lists no relations, so there is nothing to look for without the marker.
    if (status == KvOk && record.hasMarker) status = LoadRelations(component, storage, path, record, fromSource, depth);
    return status;
}

// Works like the loop over children, but in the "Relation" storage and with "-" in the path:
// relation "R" of the component at ".A" gets ".A-R". When the tree comes from a source, the
// relation's own elements are read at once instead of on first use.
KvStatus Storage::LoadRelations(CompDesc* component, IStorage* storage, const std::string& path,
                                const OrderingRecord& record, bool fromSource, int depth) {
    if (record.relations.empty()) return KvOk;
    IStorage* relations = nullptr;
    HRESULT result = OpenStorage(storage, RelationStorage, ReadElement, &relations);
    if (FAILED(result)) return Report(result, RelationStorage);
    KvStatus status = KvOk;
    for (size_t i = 0; status == KvOk && i < record.relations.size(); ++i) {
        const std::string& name = record.relations[i];
        IStorage* own = nullptr;
        result = OpenStorage(relations, name.c_str(), ReadElement, &own);
        if (FAILED(result)) { status = Report(result, name.c_str()); break; }
        CompDesc* relation = nullptr;
        status = NewDescription(own, &relation);
        if (status == KvOk) status = component->AddRelation(relation);
        std::string relationPath = RelationPath(path, name.c_str());
        if (status == KvOk) status = relation->SetExtraText(relationPath.c_str());
        if (status == KvOk) status = LoadChildren(relation, own, relationPath, fromSource, depth + 1);
        if (status == KvOk) {
            // FlagLoaded has to be clear before LoadElements runs, because a component that has it
            // set is passed over there.
            relation->SetFlag(FlagModified | FlagLoaded | FlagNewDescription, 0);
            if (fromSource) status = LoadElements(relation, own, false, depth + 1);
            if (fromSource) relation->SetFlag(FlagModified | FlagLoaded | FlagNewDescription, 1);
        }
        if (relation) relation->Release();
        own->Release();
    }
    relations->Release();
    return status;
}

// The component's own elements when it lacks them, and with descendants those of its
// children as well (each found by the name its storage has).
KvStatus Storage::LoadElements(CompDesc* component, IStorage* storage, bool descendants, int depth) {
    if (depth > MaxDepth) return Report(STG_E_DOCFILECORRUPT, ComponentOrdering);
    OrderingRecord record;
    KvStatus status = ReadOrderingOf(storage, record);
    IStorage* contents = nullptr;
    if (status == KvOk && descendants && !record.children.empty()) {
        HRESULT result = OpenStorage(storage, ContentsStorage, ReadElement, &contents);
        if (FAILED(result)) status = Report(result, "Content Storage");
    }
    for (size_t i = 0; status == KvOk && contents && i < record.children.size(); ++i) {
        KvComponent* child = nullptr;
        // A child listed in the file but no longer found under that name in memory is skipped, not
        // treated as damage.
        if (component->GetComponentByName(record.children[i].c_str(), &child, 0) != KvOk || !child) continue;
        IStorage* childStorage = nullptr;
        HRESULT result = OpenStorage(contents, record.children[i].c_str(), ReadElement, &childStorage);
        status = FAILED(result) ? Report(result, record.children[i].c_str())
                                : LoadElements(static_cast<CompDesc*>(child), childStorage, true, depth + 1);
        if (childStorage) childStorage->Release();
        child->Release();
    }
    if (contents) contents->Release();
    int16_t loaded = 0;
    component->TestFlag(FlagLoaded, &loaded);
    // Stops here for a component that has its elements already; reading them again would add each
    // one twice.
    if (status != KvOk || loaded) return status;
    // Adding elements goes through the same calls as an edit, so the marks are taken before and
    // put back after, even when loading fails.
    ModifiedMarks marks(component);
    status = LoadOwnElements(component, storage, record);
    marks.Restore();
    if (status == KvOk) component->SetFlag(FlagLoaded, 1);
    return status;
}

// Picks the reader by layout and goes through the kinds in enum order, stopping at the first
// failure. A kind with no elements is not looked up in the storage at all, and links exist only in
// the layout with the marker.
KvStatus Storage::LoadOwnElements(CompDesc* component, IStorage* storage, const OrderingRecord& record) {
    KvStatus status = KvOk;
    for (int kind = KindAttribute; kind < KindCount && status == KvOk; ++kind) {
        if (record.hasMarker && record.counts[kind] > 0)
            status = LoadElementStream(component, storage, kind, record.counts[kind]);
        else if (!record.hasMarker && kind != KindLink && !record.elementNames[kind].empty())
            status = LoadOlderElements(component, storage, kind, record.elementNames[kind]);
    }
    return status;
}

// One stream holding `count` elements of a kind, one after another.
KvStatus Storage::LoadElementStream(CompDesc* component, IStorage* storage, int kind, int16_t count) {
    const char* name = ElementKinds[kind].streamName;
    HRESULT result = ReadStream(storage, name, work_);
    if (FAILED(result)) return Report(result, name);
    KvStatus status = KvOk;
    // ReadStream leaves the read position at 0 and each AddElement goes on where the one before
    // stopped. With a count of 3, three loads run through work_ without a seek, so an element that
    // read too little or too much would spoil those after it.
    for (int16_t i = 0; i < count && status == KvOk; ++i) status = AddElement(component, kind, &work_);
    return status;
}

// The older layout: a storage of the kind's name with one stream per element.
KvStatus Storage::LoadOlderElements(CompDesc* component, IStorage* storage, int kind,
                                    const std::vector<std::string>& names) {
    const char* kindName = ElementKinds[kind].streamName;
    IStorage* elements = nullptr;
    HRESULT result = OpenStorage(storage, kindName, ReadElement, &elements);
    if (FAILED(result)) return Report(result, kindName);
    KvStatus status = KvOk;
    for (size_t i = 0; i < names.size() && status == KvOk; ++i) {
        // Refills work_ for every element, so each load starts at the beginning of its own stream.
        result = ReadStream(elements, names[i].c_str(), work_);
        status = FAILED(result) ? Report(result, names[i].c_str()) : AddElement(component, kind, &work_);
    }
    elements->Release();
    return status;
}

// Creates an object of the kind's class, loads it from the current position of `bytes` and
// attaches it through the table's member pointer. The local reference is dropped on success and
// failure alike.
KvStatus Storage::AddElement(CompDesc* component, int kind, Stream* bytes) {
    KvComponent* element = nullptr;
    if (!GetFactory() || GetFactory()->Create(ElementKinds[kind].className, &element) != KvOk || !element)
        return KvFail;
    KvStatus status = element->Load(bytes, 0xFFFFFFFF);
    if (status == KvOk) status = (component->*ElementKinds[kind].add)(element);
    element->Release();
    return status;
}

// Before the tree is written whole somewhere else, every description still in the
// open file is read, so that nothing is written without its elements.
KvStatus Storage::LoadAllUnloaded(CompDesc* component, int depth) {
    if (depth > MaxDepth) return KvFail;
    int16_t loaded = 0;
    component->TestFlag(FlagLoaded, &loaded);
    // LoadComponent also reads the elements of all children below, so the walk often finds those
    // loaded already; relations still have to be reached one by one.
    if (!loaded && LoadComponent(component) != KvOk) return KvFail;
    // Runs the same loop twice, first with the count and getter for children, then with those for
    // relations.
    for (auto [count, get] : {std::pair{&CompDesc::GetComponentCount, &CompDesc::GetComponent},
                              std::pair{&CompDesc::GetRelationCount, &CompDesc::GetRelation}}) {
        int16_t n = 0;
        (component->*count)(&n);
        for (int16_t i = 0; i < n; ++i) {
            KvComponent* member = nullptr;
            if ((component->*get)(i, &member, 0) != KvOk || !member) return KvFail;
            KvStatus status = LoadAllUnloaded(static_cast<CompDesc*>(member), depth + 1);
            member->Release();
            if (status != KvOk) return status;
        }
    }
    return KvOk;
}
