// What the project control keeps in its container: a whole project image, a link to a
// component by its path, or a component description tree; and the first component of a
// control a container inserts.
#include <vector>
#include "ControlHostServices.h"
#include "ProjectControl.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectStorage.h"

namespace kvole {
namespace {
// The stream of a container storage that holds the project image of a container project.
const wchar_t ProjectImageStream[] = L"Elvane Project";
// A stored link longer than this is refused before anything of it is read.
constexpr uint16_t MaxLinkLength = 259;

ProjectStorageSource SourceOf(StateMedium* medium) { return {medium->kind, medium->object}; }

ULARGE_INTEGER StreamPosition(IStream* stream) {
    ULARGE_INTEGER position = {};
    stream->Seek({}, STREAM_SEEK_CUR, &position);
    return position;
}

void MoveTo(IStream* stream, ULARGE_INTEGER position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

// Two controls may carry the same project (two copies of one page's control): the second
// one's project joins the environment under its name with a number added, as the
// environment holds one project of a name.
KvStatus AddUnderFreeName(ProjectCache* cache, Project* project) {
    if (cache->AddProject(project) == KvOk) return KvOk;
    const char* current = nullptr;
    project->GetName(&current, 0);
    const std::string name = current ? current : "";
    for (int number = 2; number < 1000; ++number) {
        const std::string candidate = name + " (" + std::to_string(number) + ")";
        KvComponent* existing = nullptr;
        if (cache->GetProjectByName(candidate.c_str(), &existing) == KvOk && existing) {
            existing->Release();
            continue;
        }
        if (project->SetName(candidate.c_str(), 0) != KvOk) return KvFail;
        return cache->AddProject(project);
    }
    return KvFail;
}

// The component path of a description of one of the environment's projects: the project's
// file, its name and the member's name, so the link resolves in a later process too.
std::string LinkPathOf(ProjectCache* cache, CompDesc* chosen) {
    const char* name = nullptr;
    chosen->GetName(&name, 0);
    if (!name) return "";
    int16_t count = 0;
    cache->GetProjectCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* item = nullptr;
        if (cache->GetProject(i, &item) != KvOk || !item) continue;
        auto* project = static_cast<Project*>(item);
        KvComponent* found = nullptr;
        std::string path;
        if (project->FindByPath(name, &found, 0) == KvOk && found == chosen) {
            const char* file = nullptr;
            const char* projectName = nullptr;
            project->GetPath(&file);
            project->GetName(&projectName, 0);
            path = (file && *file ? "{" + std::string(file) + "}" : std::string()) + (projectName ? projectName : "") + "|" + name;
        }
        if (found) found->Release();
        item->Release();
        if (!path.empty()) return path;
    }
    return name;
}

bool ReadExactly(IStream* stream, void* into, ULONG size) {
    ULONG read = 0;
    return SUCCEEDED(stream->Read(into, size, &read)) && read == size;
}

bool WriteExactly(IStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    return SUCCEEDED(stream->Write(data, size, &written)) && written == size;
}

uint16_t Word(const BYTE* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// A counted text of `length` bytes, refused when longer than a link may be.
bool ReadCountedText(IStream* stream, uint16_t length, std::string& out) {
    if (length > MaxLinkLength) return false;
    out.assign(length, '\0');
    return length == 0 || ReadExactly(stream, out.data(), length);
}

// The "Contents" stream of another writer: form A, a marker 1 and a count of UTF-16
// units narrowed to their low bytes; form B, a byte marker 1 at offset 16 and a count.
bool ReadContentsLink(IStream* stream, std::string& out) {
    BYTE head[4];
    if (!ReadExactly(stream, head, sizeof head)) return false;
    if (Word(head) == 1) {
        const uint16_t units = Word(head + 2);
        if (units > MaxLinkLength) return false;
        std::vector<BYTE> wide(units * 2u);
        if (units && !ReadExactly(stream, wide.data(), static_cast<ULONG>(wide.size()))) return false;
        out.clear();
        for (uint16_t i = 0; i < units; ++i) out += static_cast<char>(wide[i * 2u]);
        return true;
    }
    BYTE skipped[12], counted[2];
    if (!ReadExactly(stream, skipped, sizeof skipped) || !ReadExactly(stream, counted, sizeof counted) || counted[0] != 1)
        return false;
    return ReadCountedText(stream, counted[1], out);
}

}

void ProjectControl::ShowLastError() {
    if (commonUI) static_cast<CommonUI*>(commonUI)->ShowLastError(0);
}

HRESULT ProjectControl::LoadState(StateMedium* medium) {
    if (!medium || !medium->object || !environment) return E_FAIL;
    KvStatus status = LoadContainerProject(medium);
    if (status != KvOk) status = LoadLinkRecord(medium);
    if (status != KvOk) status = LoadDescriptionTree(medium);
    if (status == KvOk) status = ActivateHostedInstance();
    if (status == KvOk) return S_OK;
    ShowLastError();
    return E_FAIL;
}

KvStatus ProjectControl::LoadContainerProject(StateMedium* medium) {
    auto* cache = static_cast<ProjectCache*>(environment);
    // In a storage the image is the stream of its own name.
    IStream* stream = nullptr;
    if (medium->kind == StateMedium::KindStream) {
        stream = static_cast<IStream*>(medium->object);
        stream->AddRef();
    } else if (FAILED(static_cast<IStorage*>(medium->object)
                          ->OpenStream(ProjectImageStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        return KvFail;
    }
    KvObject* storage = nullptr;
    if (cache->CreateComponent("DepStorage", &storage) != KvOk || !storage) {
        stream->Release();
        return KvFail;
    }
    const ULARGE_INTEGER start = StreamPosition(stream);
    ProjectStorageSource source = {StateMedium::KindStream, stream};
    CompDesc* root = nullptr;
    const KvStatus read = static_cast<ProjectStorage*>(storage)->LoadFromSource(&source, &root);
    if (read != KvOk || !root) MoveTo(stream, start);
    stream->Release();
    if (read != KvOk || !root) {
        if (root) root->Release();
        storage->Release();
        return KvFail;
    }
    KvObject* made = nullptr;
    KvStatus status = cache->CreateComponent("Project", &made);
    auto* project = static_cast<Project*>(made);
    if (status == KvOk) status = project->SetDescriptionAndStorage(root, storage);
    if (status == KvOk) status = AddUnderFreeName(cache, project);
    root->Release();
    storage->Release();
    if (status != KvOk) {
        if (made) made->Release();
        return status;
    }
    CompDesc* start_component = nullptr;
    const char* defaultForm = nullptr;
    KvComponent* found = nullptr;
    if (project->GetDefaultForm(&defaultForm) == KvOk && defaultForm && *defaultForm &&
        project->FindByPath(defaultForm, &found, 1) == KvOk && found)
        start_component = static_cast<CompDesc*>(found);
    else if (project->GetMemberDesc(0, 0, &start_component, 1) != KvOk)
        start_component = nullptr;
    KvComponent* hosted = nullptr;
    status = start_component ? cache->CreateInstance(start_component, &hosted, nullptr) : KvFail;
    if (start_component) start_component->Release();
    if (status != KvOk || !hosted) {
        cache->RemoveProject(project);
        project->Release();
        return KvFail;
    }
    ReplaceInstance(hosted);
    if (project_) {
        cache->RemoveProject(project_);
        project_->Release();
    }
    project_ = project;
    TheHostServices().Register(this, cache);
    return KvOk;
}

KvStatus ProjectControl::LoadLinkRecord(StateMedium* medium) {
    std::string path;
    bool read = false;
    if (medium->kind == StateMedium::KindStream) {
        auto* stream = static_cast<IStream*>(medium->object);
        const ULARGE_INTEGER start = StreamPosition(stream);
        BYTE head[2];
        if (ReadExactly(stream, head, sizeof head) && Word(head) == 1 && ReadExactly(stream, head, sizeof head))
            read = ReadCountedText(stream, Word(head), path);
        if (!read) MoveTo(stream, start);
    } else {
        auto* storage = static_cast<IStorage*>(medium->object);
        IStream* stream = nullptr;
        if (SUCCEEDED(storage->OpenStream(L"Elvane Link", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            BYTE head[2];
            read = ReadExactly(stream, head, sizeof head) && ReadCountedText(stream, Word(head), path);
            stream->Release();
        } else if (SUCCEEDED(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            read = ReadContentsLink(stream, path);
            stream->Release();
        }
    }
    // An empty text names nothing: it is no link.
    if (!read || path.c_str()[0] == '\0') return KvFail;
    linkPath_ = path.c_str();
    linked_ = true;
    KvComponent* hosted = nullptr;
    KvStatus status = static_cast<ProjectCache*>(environment)->CreateInstanceByName(linkPath_.c_str(), &hosted, nullptr);
    if (status != KvOk || !hosted) return status != KvOk ? status : KvFail;
    ReplaceInstance(hosted);
    return KvOk;
}

KvStatus ProjectControl::LoadDescriptionTree(StateMedium* medium) {
    auto* cache = static_cast<ProjectCache*>(environment);
    KvObject* storage = nullptr;
    if (cache->CreateComponent("Storage", &storage) != KvOk || !storage) return KvFail;
    ProjectStorageSource source = SourceOf(medium);
    CompDesc* root = nullptr;
    KvStatus status = static_cast<ProjectStorage*>(storage)->LoadFromSource(&source, &root);
    KvComponent* hosted = nullptr;
    if (status == KvOk && root) status = cache->CreateInstance(root, &hosted, nullptr);
    if (root) root->Release();
    storage->Release();
    if (status != KvOk || !hosted) return status != KvOk ? status : KvFail;
    ReplaceInstance(hosted);
    return KvOk;
}

HRESULT ProjectControl::SaveLinkRecord(StateMedium* medium) {
    const auto length = static_cast<uint16_t>(linkPath_.size());
    const BYTE record[4] = {1, 0, static_cast<BYTE>(length), static_cast<BYTE>(length >> 8)};
    if (medium->kind == StateMedium::KindStream) {
        auto* stream = static_cast<IStream*>(medium->object);
        return WriteExactly(stream, record, 4) && WriteExactly(stream, linkPath_.data(), length) ? S_OK : STG_E_WRITEFAULT;
    }
    IStream* stream = nullptr;
    HRESULT result = static_cast<IStorage*>(medium->object)
                         ->CreateStream(L"Elvane Link", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &stream);
    if (FAILED(result)) return result;
    result = WriteExactly(stream, record + 2, 2) && WriteExactly(stream, linkPath_.data(), length) ? S_OK : STG_E_WRITEFAULT;
    stream->Release();
    return result;
}

HRESULT ProjectControl::SaveState(StateMedium* medium) {
    if (!medium || !medium->object) return E_INVALIDARG;
    if (linked_) return SaveLinkRecord(medium);
    if (project_) return SaveContainerProject(medium);
    if (!instance || !environment) return E_FAIL;
    KvObject* storage = nullptr;
    if (static_cast<ProjectCache*>(environment)->CreateComponent("Storage", &storage) != KvOk || !storage) return E_FAIL;
    KvComponent* description = nullptr;
    KvStatus status = static_cast<Instance*>(instance)->GetAttached(&description, 0);
    ProjectStorageSource source = SourceOf(medium);
    if (status == KvOk && description)
        status = static_cast<ProjectStorage*>(storage)->SaveToSource(&source, static_cast<CompDesc*>(description));
    else
        status = KvFail;
    if (description) description->Release();
    storage->Release();
    if (status == KvOk) return S_OK;
    ShowLastError();
    return E_FAIL;
}

// A project that came in the container goes back whole (its forms, tables and members),
// as the project image it was read from.
HRESULT ProjectControl::SaveContainerProject(StateMedium* medium) {
    CompDesc* root = nullptr;
    KvObject* storage = nullptr;
    if (static_cast<Project*>(project_)->GetDescriptionAndStorage(&root, &storage) != KvOk || !root) {
        if (storage) storage->Release();
        ShowLastError();
        return E_FAIL;
    }
    IStream* stream = nullptr;
    HRESULT result = S_OK;
    if (medium->kind == StateMedium::KindStream) {
        stream = static_cast<IStream*>(medium->object);
        stream->AddRef();
    } else {
        result = static_cast<IStorage*>(medium->object)
                     ->CreateStream(ProjectImageStream, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &stream);
    }
    // The project's own storage writes it: members not loaded yet are read from where it
    // read the project.
    if (SUCCEEDED(result) && !storage) result = E_FAIL;
    if (SUCCEEDED(result)) {
        ProjectStorageSource source = {StateMedium::KindStream, stream};
        if (static_cast<ProjectStorage*>(storage)->SaveToSource(&source, root) != KvOk) result = E_FAIL;
    }
    root->Release();
    if (storage) storage->Release();
    if (stream) stream->Release();
    if (FAILED(result)) ShowLastError();
    return result;
}

int ProjectControl::InitNewState() {
    if (!commonUI || !environment) return 0;
    CompDesc* chosen = nullptr;
    int16_t linkRoot = 0;
    KvStatus status = static_cast<CommonUI*>(commonUI)->InsertComponent(nullptr, &chosen, &linkRoot, nullptr, 1);
    if (status == KvOk && chosen && linkRoot) {
        linkPath_ = LinkPathOf(static_cast<ProjectCache*>(environment), chosen);
        linked_ = !linkPath_.empty();
    }
    KvComponent* hosted = nullptr;
    if (status == KvOk && chosen) status = static_cast<ProjectCache*>(environment)->CreateInstance(chosen, &hosted, nullptr);
    else if (status == KvOk) status = KvFail;
    if (chosen) chosen->Release();
    if (status == KvOk && hosted) {
        ReplaceInstance(hosted);
        auto* shown = static_cast<Instance*>(instance);
        static_cast<KvComponent*>(shown)->Connect(EventControlEvent, eventSink_, EventControlEvent);
        status = shown->Activate(HostActiveX, 0);
        if (status == KvOk) status = BindComponent();
        RECT design = {};
        if (status == KvOk && shown->GetDesignSize(&design) == KvOk) SetSize(design.right - design.left, design.bottom - design.top);
    }
    if (status == KvOk && hosted) {
        SetDirty();
        loaded_ = true;
        return 1;
    }
    ShowLastError();
    return 0;
}

}
