// "CompDesc": members, texts, the embedded stream, and the links to the project and
// the environment (related descriptions loaded on demand, pictures).
#include "CompDescImpl.h"
#include "CoreLibrary.h"
#include "ProjectAccess.h"
#include "kv/ProjectCache.h"
#include "kv/Resource.h"
#include "kv/Stream.h"

namespace core {
namespace {
// Implements the parts of a description that reach beyond its own fields. Adding a member passes
// through Adopt, which marks descriptions modified, and getting one passes through Fetch, which
// may have the project's storage load a relation in full. Both that loading and the project lookup
// climb the owner chain with RootOf and check the factory's class name before casting. Pictures
// come from the cache service of the factory. Objects obtained on the way carry references that
// are released on success and failure alike.
CompDescFactory compDescFactory;
FactoryRegistration registration(&compDescFactory);

constexpr int32_t ClassPictureKind = 130;

// Every child description of a member is marked modified before the member moves.
void MarkChildrenModified(KvComponent* member) {
    // The cast needs a member that is a CompDesc; Adopt calls this just for relations, links and
    // components. Grandchildren are not visited.
    auto* description = static_cast<CompDesc*>(member);
    int16_t count = 0;
    description->GetComponentCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* child = nullptr;
        if (description->GetComponent(i, &child, 0) != KvOk || !child) continue;
        child->SetFlag(FlagModified, 1);
        child->Release();
    }
}

// The topmost owner, with one reference; the component itself when it has no owner.
KvComponent* RootOf(KvComponent* component, KvComponent** belowRoot) {
    // For A owned by B owned by P, a start at A returns P and sets belowRoot to B. The caller must
    // release both; belowRoot stays null when there is no owner.
    component->AddRef();
    *belowRoot = nullptr;
    KvComponent* owner = nullptr;
    while (component->GetOwner(&owner) == KvOk && owner) {
        // Each step up hands the reference on `component` over to belowRoot, so the previous
        // belowRoot has to be released first.
        if (*belowRoot) (*belowRoot)->Release();
        *belowRoot = component;
        component = owner;
    }
    return component;
}
}

bool MadeByFactoryOf(KvObject* object, const char* className) {
    KvFactory* factory = object ? object->GetFactory() : nullptr;
    // Starts as "different", so a comparison that leaves it untouched does not count as a match.
    // Callers rely on this test before a static_cast.
    int16_t result = 1;
    return factory && factory->CompareName(className, &result, 0) == KvOk && result == 0;
}

CompDescImpl::CompDescImpl()
    : members_{MemberList{this}, MemberList{this}, MemberList{this}, MemberList{this}, MemberList{this}, MemberList{this}} {
    // A description made in memory counts as loaded, so Fetch does not ask the storage for it.
    flags_ = FlagLoaded | FlagNewDescription;
}

CompDescImpl::~CompDescImpl() {
    if (stream_) stream_->Release();
}

uint32_t CompDescImpl::CurrentFormat() const {
    // Descriptions are only ever made by the CompDesc factory of this library.
    KvFactory* factory = GetFactory();
    return factory ? static_cast<CompDescFactory*>(factory)->currentFormat : CurrentFormatWord;
}

KvStatus CompDescImpl::Adopt(MemberKind kind, KvComponent* member, bool insert, int16_t index) {
    if (!member) return KvFail;
    bool isDescription = kind == Relations || kind == Links || kind == Components;
    if (isDescription) MarkChildrenModified(member);
    // `index` matters just for inserts; Add ignores it.
    KvStatus status = insert ? members_[kind].Insert(index, member) : members_[kind].Add(member);
    if (status != KvOk) return KvFail;
    // Set after the list has accepted the member, so a refused member is not marked itself.
    if (isDescription) member->SetFlag(FlagModified, 1);
    return KvOk;
}

KvStatus CompDescImpl::SetComment(const char* text, int32_t id) {
    comment_.SetId(id);
    comment_.Text() = text;
    return KvOk;
}

KvStatus CompDescImpl::GetStream(Stream** out) {
    *out = nullptr;
    // The stream is made on first request and its creation reference stays in stream_. A failed
    // creation resets the field, so the next call tries again.
    if (!stream_ && (!GetFactory() || GetFactory()->Create("Stream", &stream_) != KvOk || !stream_)) {
        stream_ = nullptr;
        return KvFail;
    }
    stream_->AddRef();
    *out = stream_;
    return KvOk;
}

KvStatus CompDescImpl::SetStream(Stream* stream) {
    // The new stream is referenced before the old one is released: if both are the same object and
    // this is its last reference, the reverse order would destroy it. Null detaches the stream.
    if (stream) stream->AddRef();
    if (stream_) stream_->Release();
    stream_ = stream;
    SetFlag(FlagModified, 1);
    return KvOk;
}

KvStatus CompDescImpl::Fetch(MemberKind kind, KvStatus status, KvComponent** out) {
    // A lookup that reports success without a member becomes a failure, so callers can rely on a
    // non-null result after KvOk.
    if (status != KvOk || !*out) return status == KvOk ? KvFail : status;
    if (kind != Relations) return KvOk;
    const char* classText = nullptr;
    int16_t loaded = 0;
    static_cast<CompDesc*>(*out)->GetClassText(&classText);
    (*out)->TestFlag(FlagLoaded, &loaded);
    // A relation whose class text is "Relation" is handed out as it is, even when not loaded.
    if (loaded || KvString(classText) == "Relation") return KvOk;
    status = LoadInFull(*out);
    // The reference taken by the list lookup is given back here, so the caller has nothing to
    // release after a failure.
    if (status != KvOk) { (*out)->Release(); *out = nullptr; }
    return status;
}

// The root of the owner chain is the project; its storage reads the member's section.
KvStatus CompDescImpl::LoadInFull(KvComponent* member) {
    KvComponent* belowRoot = nullptr;
    // The climb starts at this description, not at the member. A description without an owner is
    // its own root and fails the test below.
    KvComponent* root = RootOf(this, &belowRoot);
    if (belowRoot) belowRoot->Release();
    KvStatus status = KvFail;
    if (root != this && MadeByFactoryOf(root, "Project")) {
        CompDesc* description = nullptr;
        KvObject* storage = nullptr;
        status = static_cast<Project*>(root)->GetDescriptionAndStorage(&description, &storage);
        if (status == KvOk && storage) status = static_cast<ProjectStorage*>(storage)->LoadComponent(member);
        else if (status == KvOk) status = KvFail;
        // Both objects are released whatever the status, since either may have been delivered.
        if (description) description->Release();
        if (storage) storage->Release();
    }
    root->Release();
    return status;
}

KvStatus CompDescImpl::GetPicture(KvObject** out) {
    *out = nullptr;
    KvFactory* factory = GetFactory();
    KvObject* object = nullptr;
    if (!factory || factory->GetService(ServiceCache, &object) != KvOk || !object) return KvFail;
    auto* environment = static_cast<ProjectCache*>(object);
    KvStatus status = KvFail;
    // Without the flag, the factory for classText_ loads the picture from userData_. With it, the
    // environment builds a temporary instance of this description and a PictureHandle shows that
    // instance's picture.
    if (!(flags_ & FlagEnvironmentPicture)) {
        KvFactory* classFactory = nullptr;
        status = environment->GetFactory(classText_, &classFactory);
        if (status == KvOk && classFactory) status = classFactory->LoadPicture(userData_, ClassPictureKind, out);
        else if (status == KvOk) status = KvFail;
    } else if (factory->CreateComponent("PictureHandle", out) == KvOk && *out) {
        KvComponent* instance = nullptr;
        status = environment->CreateInstance(this, &instance, nullptr);
        if (status == KvOk && instance) {
            static_cast<PictureHandle*>(*out)->ShowInstancePicture(instance);
            instance->Release();
        }
        if (status != KvOk) { (*out)->Release(); *out = nullptr; }
    }
    environment->Release();
    return status;
}

KvStatus CompDescImpl::GetProjectDesc(KvComponent** out) {
    *out = nullptr;
    KvComponent* belowRoot = nullptr;
    KvComponent* root = RootOf(this, &belowRoot);
    bool found = false;
    // The object just below the root must be a CompDesc of class "Project", yet what is returned
    // is the root itself, with the reference RootOf took.
    if (root != this && belowRoot && MadeByFactoryOf(belowRoot, "CompDesc")) {
        const char* classText = nullptr;
        static_cast<CompDesc*>(belowRoot)->GetClassText(&classText);
        // The text belongs to belowRoot, so it is compared before belowRoot is released.
        found = KvString(classText) == "Project";
    }
    if (belowRoot) belowRoot->Release();
    if (!found) { root->Release(); return KvFail; }
    *out = root;
    return KvOk;
}
}
