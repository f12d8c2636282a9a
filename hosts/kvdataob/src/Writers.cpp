/*
 * Turns a component description or its picture into the media an OLE transfer carries: a storage
 * with the component or a link to it, an object descriptor block, or a metafile record.
 * WriteEmbedSource stamps the storage with class and format, then passes on to WriteLink or
 * WriteComponentStorage. The two picture writers share LockBlock, which either allocates a block
 * or checks the caller's, and fill the medium only when they allocated. Storages are not committed
 * here; that is left to the caller.
 */
#include "Writers.h"
#include <vector>
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectFile.h"
#include "kv/ProjectStorage.h"
#include "kv/Resource.h"
#include "kv/Workbench.h"

namespace kvdataob {
namespace {
// The object comes with a reference that the caller must release.
KvObject* Service(KvFactory* factory, int32_t id) {
    KvObject* object = nullptr;
    if (factory->GetService(id, &object) != KvOk) return nullptr;
    return object;
}

HWND HostWindow(KvFactory* factory) {
    HWND window = nullptr;
    if (KvObject* host = Service(factory, ServiceHostWindow)) {
        static_cast<Workbench*>(host)->GetWindow(&window);
        host->Release();
    }
    return window;
}

// The description's relations, each with a reference, in their order.
std::vector<KvComponent*> RelationsOf(CompDesc* description) {
    // These references keep the relations alive while the editor may remove them from the
    // description. RestoreRelations releases them, so the two calls belong together.
    std::vector<KvComponent*> relations;
    int16_t count = 0;
    description->GetRelationCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        if (description->GetRelation(i, &relation, 0) == KvOk && relation) relations.push_back(relation);
    }
    return relations;
}

void RestoreRelations(CompDesc* description, const std::vector<KvComponent*>& relations) {
    // Removal runs from the last index down, so the remaining indexes stay valid: with three
    // relations it removes 2, 1, 0. The saved ones are then added in their old order, each giving
    // up its saved reference.
    int16_t count = 0;
    description->GetRelationCount(&count);
    while (count-- > 0) description->RemoveRelationAt(count);
    for (KvComponent* relation : relations) {
        description->AddRelation(relation);
        relation->Release();
    }
}

// Falls back to 96 so that the result is always positive and can be used as the divisor in MulDiv.
int ScreenPixelsPerInch(int index) {
    HDC screen = GetDC(nullptr);
    int pixels = screen ? GetDeviceCaps(screen, index) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return pixels > 0 ? pixels : 96;
}

// Writes the lowest byte first whatever the alignment: 300 becomes 2C 01 00 00.
void PutLong(uint8_t* block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

// The medium's own block or a new moveable shared one of `size` bytes, locked; null when
// neither can be had or the caller's block is too small.
uint8_t* LockBlock(HGLOBAL* block, size_t size, bool allocate) {
    if (allocate) *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    else if (!*block || GlobalSize(*block) < size) return nullptr;
    auto* bytes = *block ? static_cast<uint8_t*>(GlobalLock(*block)) : nullptr;
    // Only a block allocated here is freed when locking fails; the caller's block is left to the
    // caller.
    if (!bytes && allocate && *block) {
        GlobalFree(*block);
        *block = nullptr;
    }
    return bytes;
}
}

KvStatus WriteComponentStorage(KvFactory* factory, IStorage* storage, CompDesc* description) {
    std::vector<KvComponent*> relations;
    KvComponent* project = nullptr;
    // Only the fact that there is a project matters, so the reference is dropped at once. Outside
    // a project no relations are collected, and none are edited or restored.
    bool inProject = description->GetProjectDesc(&project) == KvOk && project;
    if (project) project->Release();
    if (inProject) relations = RelationsOf(description);
    HWND window = HostWindow(factory);
    KvStatus status = KvFail;
    if (KvObject* commonUI = Service(factory, ServiceCommonUI)) {
        // The editor opens only if there are relations; any answer but 0 from it stops the write.
        status = relations.empty() ? KvOk : (static_cast<CommonUI*>(commonUI)->EditRelations(window, description) == 0
                                                 ? KvOk : KvFail);
        commonUI->Release();
    }
    KvObject* writer = nullptr;
    if (status == KvOk && (factory->CreateComponent("Storage", &writer) != KvOk || !writer)) status = KvFail;
    if (status == KvOk) {
        ProjectStorageSource source{ProjectStorageSource::KindStorage, storage};
        status = static_cast<ProjectStorage*>(writer)->SaveToSource(&source, description) == KvOk ? KvOk : KvFail;
    }
    if (writer) writer->Release();
    // Runs after failures too, since it both undoes the edit and releases the saved references. An
    // early return above would skip it.
    if (inProject) RestoreRelations(description, relations);
    return status;
}

KvStatus WriteEmbedSource(KvFactory* factory, IStorage* storage, CompDesc* description, const EmbeddingClass& embedding,
                          CLIPFORMAT embedSource, bool link) {
    if (FAILED(WriteClassStg(storage, embedding.classId))) return KvFail;
    if (FAILED(WriteFmtUserTypeStg(storage, embedSource, const_cast<LPOLESTR>(L"Elvane Component")))) return KvFail;
    // Class and format are already written at this point, so a link and a full component look
    // alike to a reader of the storage's class.
    return link ? WriteLink(storage, ComponentPathOf(description)) : WriteComponentStorage(factory, storage, description);
}

// The length is 16 bits: a longer path cannot be written whole and is refused.
KvStatus WriteLink(IStorage* storage, const std::string& path) {
    if (path.size() > 0xFFFF) return KvFail;
    IStream* stream = nullptr;
    if (FAILED(storage->CreateStream(L"Elvane Link", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &stream)))
        return KvFail;
    // The length goes low byte first: a path of 300 bytes starts with 2C 01, and 302 bytes are
    // written in all.
    std::vector<uint8_t> bytes = {uint8_t(path.size()), uint8_t(path.size() >> 8)};
    bytes.insert(bytes.end(), path.begin(), path.end());
    ULONG written = 0;
    HRESULT answer = stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    stream->Release();
    // A short write counts as a failure even when the stream reports success.
    return SUCCEEDED(answer) && written == bytes.size() ? KvOk : KvFail;
}

// The file a project was opened from or saved to: its storage's name for it.
std::string ProjectFileOf(Project* project) {
    const char* path = nullptr;
    // An empty path counts as none, and the lookup by storage is used instead.
    if (project->GetPath(&path) == KvOk && path && *path) return path;
    return kv::ProjectFileOf(project);
}

// The owner chain runs project, project description, group, component, children; the
// group does not appear in a path. A description outside any project is named alone.
std::string ComponentPathOf(CompDesc* description) {
    std::vector<KvComponent*> chain = {description};
    // The extra reference lets the loop at the end release every chain entry alike, the
    // description included.
    description->AddRef();
    for (KvComponent* owner = nullptr; chain.back()->GetOwner(&owner) == KvOk && owner; owner = nullptr)
        chain.push_back(owner);
    auto nameOf = [](KvComponent* component) {
        const char* name = nullptr;
        return component->GetName(&name, 0) == KvOk && name ? std::string(name) : std::string();
    };
    std::string path = nameOf(description);
    const size_t levels = chain.size();
    // The chain runs from the description up to the project. With child, component, group, project
    // description and project there are 5 levels: chain[4] is the project, chain[1] the component,
    // and the loop adds chain[0], giving "{file}project|component.child". The entries at levels -
    // 2 and levels - 3 are left out.
    if (levels >= 4) {
        path = "{" + ProjectFileOf(static_cast<Project*>(chain[levels - 1])) + "}" + nameOf(chain[levels - 1]) + "|" +
               nameOf(chain[levels - 4]);
        for (size_t i = levels - 4; i-- > 0;) path += "." + nameOf(chain[i]);
    }
    for (KvComponent* component : chain) component->Release();
    return path;
}

// An OBJECTDESCRIPTOR: 52 bytes of fields, then the user type name twice (as the full
// type name and as the source of the copy), each wide with its terminator.
KvStatus WriteObjectDescriptor(STGMEDIUM* medium, KvObject* picture, const EmbeddingClass& embedding, bool allocate) {
    RECT bounds{};
    if (!picture || static_cast<PictureHandle*>(picture)->GetRect(&bounds) != KvOk) return KvFail;
    // A three-letter type name takes (3 + 1) * 2 = 8 bytes, so the block is 68 bytes with the
    // copies at 52 and 60. Without a name, size and both offsets shrink to 52, 0 and 0.
    const size_t name = embedding.userType ? (wcslen(embedding.userType) + 1) * 2 : 0;
    const size_t size = 52 + 2 * name;
    HGLOBAL block = allocate ? nullptr : medium->hGlobal;
    uint8_t* bytes = LockBlock(&block, size, allocate);
    if (!bytes) return KvFail;
    // Fields not set below, and the name offsets when there is no name, must read as zero; a
    // caller's block may hold old bytes.
    ZeroMemory(bytes, size);
    PutLong(bytes, 0, uint32_t(size));
    memcpy(bytes + 4, &embedding.classId, 16);
    PutLong(bytes, 20, DVASPECT_CONTENT);
    // 2540 is an inch in units of 0.01 mm: 192 pixels at 96 per inch give 5080.
    PutLong(bytes, 24, uint32_t(MulDiv(2540, bounds.right - bounds.left, ScreenPixelsPerInch(LOGPIXELSX))));
    PutLong(bytes, 28, uint32_t(MulDiv(2540, bounds.bottom - bounds.top, ScreenPixelsPerInch(LOGPIXELSY))));
    PutLong(bytes, 40, embedding.miscStatus);
    if (name) {
        PutLong(bytes, 44, 52);
        PutLong(bytes, 48, uint32_t(52 + name));
        memcpy(bytes + 52, embedding.userType, name);
        memcpy(bytes + 52 + name, embedding.userType, name);
    }
    GlobalUnlock(block);
    if (allocate) {
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
    }
    return KvOk;
}

// A METAFILEPICT in anisotropic mapping, its extents in 0.01 mm; the metafile passes to
// the medium.
KvStatus WriteMetafilePict(STGMEDIUM* medium, KvObject* picture, bool allocate) {
    RECT bounds{};
    HMETAFILE metafile = nullptr;
    if (!picture || static_cast<PictureHandle*>(picture)->GetRect(&bounds) != KvOk ||
        static_cast<PictureHandle*>(picture)->GetMetafile(&metafile) != KvOk || !metafile)
        return KvFail;
    HGLOBAL block = allocate ? nullptr : medium->hMetaFilePict;
    auto* record = reinterpret_cast<METAFILEPICT*>(LockBlock(&block, sizeof(METAFILEPICT), allocate));
    if (!record) {
        // The metafile is still owned here until the record holds it, so it must be deleted when
        // there is no block to put it in.
        DeleteMetaFile(metafile);
        return KvFail;
    }
    record->mm = MM_ANISOTROPIC;
    record->xExt = MulDiv(2540, bounds.right, ScreenPixelsPerInch(LOGPIXELSX));
    record->yExt = MulDiv(2540, bounds.bottom, ScreenPixelsPerInch(LOGPIXELSY));
    record->hMF = metafile;
    GlobalUnlock(block);
    // A caller's medium already names its block, so only a new one has to be entered.
    if (allocate) {
        medium->tymed = TYMED_MFPICT;
        medium->hMetaFilePict = block;
    }
    return KvOk;
}

}
