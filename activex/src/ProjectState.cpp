// What the project control keeps in its container: a whole project image, a link to a
// component by its path, or a component description tree; and the first component of a
// control a container inserts.
#include <vector>
#include "ControlHostServices.h"
#include "ProjectControl.h"
#include "RecordedError.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/ComponentOpenError.h"
#include "kv/Instance.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/ProjectStorage.h"

namespace kvole {
namespace {
// The stream of a container storage that holds the project image of a container project.
const wchar_t ProjectImageStream[] = L"Elvane Project";
// A stored link longer than this is refused before anything of it is read.
constexpr unsigned MaxLinkLength = 259;
// This library's texts of a failed load (its string table).
constexpr UINT LinkNotFollowedText = 101;
constexpr UINT LinkTooLongText = 102;
constexpr UINT LinkCutShortText = 103;
constexpr UINT LinkEmptyText = 104;
constexpr UINT NoSavedStateText = 107;
constexpr UINT LinkNotATextText = 108;
constexpr UINT DamagedProjectText = 109;
// A project image's header: version, directory offset and entry count, 32 bits each; the
// directory's entries are 80 bytes, at most 32767 of them.
constexpr unsigned ImageHeaderSize = 12;
constexpr uint64_t ImageEntrySize = 80;
constexpr uint32_t MaxImageEntries = 32767;

Instance* AsInstance(KvObject* object) { return static_cast<Instance*>(object); }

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

uint32_t Long(const BYTE* at) { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }

// Whether the bytes from where the stream stands read as a project image's header, its
// version aside: a directory that lies wholly inside the stream behind the header. A
// component path cannot name one: its first four characters, read as the directory's
// offset, point hundreds of megabytes further.
bool HasImageDirectory(IStream* stream) {
    const ULARGE_INTEGER start = StreamPosition(stream);
    STATSTG stat = {};
    BYTE head[ImageHeaderSize];
    const bool read = SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && ReadExactly(stream, head, sizeof head);
    MoveTo(stream, start);
    if (!read || stat.cbSize.QuadPart < start.QuadPart) return false;
    const uint64_t size = stat.cbSize.QuadPart - start.QuadPart;
    const uint32_t directory = Long(head + 4), entries = Long(head + 8);
    return directory >= ImageHeaderSize && entries >= 1 && entries <= MaxImageEntries &&
           directory + ImageEntrySize * entries <= size;
}

// What reading a stored link gave: none there, one refused (too long, cut short, empty, or
// bytes that are no text: control characters), or its text.
enum class LinkResult { Absent, TooLong, CutShort, Empty, NotAText, Read };
struct LinkText {
    LinkResult result = LinkResult::Absent;
    std::string text;
    unsigned length = 0;   // the stored count, for a refused one
};

LinkText Refused(LinkResult why, unsigned length = 0) { return {why, std::string(), length}; }

// A counted text of `length` bytes (or UTF-16 units of `width` 2, narrowed to their low
// bytes), refused before anything of it is read when longer than a link may be.
LinkText ReadCountedText(IStream* stream, unsigned length, unsigned width = 1) {
    if (length > MaxLinkLength) return Refused(LinkResult::TooLong, length);
    if (length == 0) return Refused(LinkResult::Empty);
    std::vector<BYTE> bytes(length * width);
    if (!ReadExactly(stream, bytes.data(), static_cast<ULONG>(bytes.size()))) return Refused(LinkResult::CutShort, length);
    LinkText link{LinkResult::Read, std::string(), length};
    for (unsigned i = 0; i < length; ++i) {
        const BYTE character = bytes[i * width];
        if (character < 0x20 || character == 0x7F) return Refused(LinkResult::NotAText, length);
        link.text += static_cast<char>(character);
    }
    return link;
}

// The link record in the container's stream: marker 1 and a count. A count of 0 there is
// no link: a project image starts with the same four bytes. Nor is one whose bytes go on
// as an image's header does: that is an image whose version was damaged.
LinkText ReadStreamLink(IStream* stream) {
    if (HasImageDirectory(stream)) return {};
    BYTE head[4];
    if (!ReadExactly(stream, head, sizeof head) || Word(head) != 1 || Word(head + 2) == 0) return {};
    return ReadCountedText(stream, Word(head + 2));
}

// The "Elvane Link" stream of a container storage: a count and the text.
LinkText ReadStorageLink(IStream* stream) {
    BYTE head[2];
    if (!ReadExactly(stream, head, sizeof head)) return Refused(LinkResult::CutShort);
    return ReadCountedText(stream, Word(head));
}

// The "Contents" stream of another writer: form A, a marker 1 and a count of UTF-16
// units narrowed to their low bytes; form B, a byte marker 1 at offset 16 and a count.
// A stream in neither form holds no link.
LinkText ReadContentsLink(IStream* stream) {
    BYTE head[4];
    if (!ReadExactly(stream, head, sizeof head)) return {};
    if (Word(head) == 1) return ReadCountedText(stream, Word(head + 2), 2);
    BYTE skipped[12], marker;
    if (!ReadExactly(stream, skipped, sizeof skipped) || !ReadExactly(stream, &marker, 1) || marker != 1) return {};
    BYTE count;
    if (!ReadExactly(stream, &count, 1)) return Refused(LinkResult::CutShort);
    return ReadCountedText(stream, count);
}

// The text that says why a stored link was refused.
std::string LinkFailureText(const LinkText& link) {
    switch (link.result) {
    case LinkResult::TooLong:
        return OwnText(LinkTooLongText, std::to_string(link.length).c_str(), std::to_string(MaxLinkLength).c_str());
    case LinkResult::Empty: return OwnText(LinkEmptyText);
    case LinkResult::NotAText: return OwnText(LinkNotATextText);
    default: return OwnText(LinkCutShortText);
    }
}

// Whether the stream holds a project image from where it stands, sound or damaged: the
// header's version 1, or a header naming a directory inside the stream.
bool StartsWithImageHeader(IStream* stream) {
    const ULARGE_INTEGER start = StreamPosition(stream);
    BYTE head[4];
    const bool version = ReadExactly(stream, head, sizeof head) && Word(head) == 1 && Word(head + 2) == 0;
    MoveTo(stream, start);
    return version || HasImageDirectory(stream);
}

}

void ProjectControl::ShowLastError() {
    if (commonUI) static_cast<CommonUI*>(commonUI)->ShowLastError(0);
}

// The readings are tried in turn; when all fail, the box shows the failure of the one
// whose form the saved state has (a link before a project image before anything else),
// not the complaint of a reading that found nothing of its own.
HRESULT ProjectControl::LoadState(StateMedium* medium) {
    if (!medium || !medium->object || !environment) return E_FAIL;
    auto* cache = static_cast<ProjectCache*>(environment);
    TakeFirstError(cache);   // nothing recorded before belongs to this load
    bool imageFound = false, linkFound = false;
    RecordedError cause;
    KvStatus status = LoadContainerProject(medium, imageFound);
    if (status != KvOk) {
        const RecordedError imageError = TakeFirstError(cache);
        status = LoadLinkRecord(medium, linkFound, imageFound);
        const RecordedError linkError = TakeFirstError(cache);
        if (status != KvOk) status = LoadDescriptionTree(medium);
        const RecordedError treeError = TakeFirstError(cache);
        if (linkFound) cause = linkError;
        else if (imageFound) cause = imageError.present ? imageError : OwnError(OwnText(DamagedProjectText));
        else cause = treeError.present ? treeError : OwnError(OwnText(NoSavedStateText));
    }
    if (status == KvOk) status = ActivateHostedInstance();
    if (status == KvOk) return S_OK;
    if (instance) cause = ActivationError();
    DropHostedInstance();
    PutError(cache, cause);
    ShowLastError();
    return E_FAIL;
}

// Why the hosted component could not be opened, naming it.
RecordedError ProjectControl::ActivationError() {
    std::string name = "?";
    KvComponent* description = nullptr;
    if (AsInstance(instance)->GetAttached(&description, 0) == KvOk && description) {
        const char* text = nullptr;
        if (description->GetName(&text, 0) == KvOk && text) name = text;
        description->Release();
    }
    auto* cache = static_cast<ProjectCache*>(environment);
    ReportCannotOpen(cache, name.c_str());
    return TakeFirstError(cache);
}

// A failed load leaves the control as it was made: no component, no project of its own
// in the environment.
void ProjectControl::DropHostedInstance() {
    ReplaceInstance(nullptr);
    loaded_ = false;
    if (!project_) return;
    auto* cache = static_cast<ProjectCache*>(environment);
    TheHostServices().Unregister(this, cache);
    cache->RemoveProject(project_);
    project_->Release();
    project_ = nullptr;
}

KvStatus ProjectControl::LoadContainerProject(StateMedium* medium, bool& imageFound) {
    auto* cache = static_cast<ProjectCache*>(environment);
    // In a storage the image is the stream of its own name.
    IStream* stream = nullptr;
    if (medium->kind == StateMedium::KindStream) {
        stream = static_cast<IStream*>(medium->object);
        stream->AddRef();
        imageFound = StartsWithImageHeader(stream);
    } else if (FAILED(static_cast<IStorage*>(medium->object)
                          ->OpenStream(ProjectImageStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        return KvFail;
    } else {
        imageFound = true;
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

// A container's stream whose first bytes read as a link record but hold no text is a
// project image damaged in its header: the load fails as a damaged project, and nothing
// of it is kept as a link that a later save would write in place of the project.
KvStatus ProjectControl::LoadLinkRecord(StateMedium* medium, bool& found, bool& imageFound) {
    auto* cache = static_cast<ProjectCache*>(environment);
    LinkText link;
    if (medium->kind == StateMedium::KindStream) {
        auto* stream = static_cast<IStream*>(medium->object);
        const ULARGE_INTEGER start = StreamPosition(stream);
        link = ReadStreamLink(stream);
        if (link.result != LinkResult::Read) MoveTo(stream, start);
        if (link.result == LinkResult::NotAText) {
            imageFound = true;
            link = {};
        }
    } else {
        auto* storage = static_cast<IStorage*>(medium->object);
        IStream* stream = nullptr;
        if (SUCCEEDED(storage->OpenStream(L"Elvane Link", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            link = ReadStorageLink(stream);
            stream->Release();
        } else if (SUCCEEDED(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            link = ReadContentsLink(stream);
            stream->Release();
        }
    }
    found = link.result != LinkResult::Absent;
    if (link.result != LinkResult::Read) {
        if (found) PutError(cache, OwnError(LinkFailureText(link)));
        return KvFail;
    }
    linkPath_ = link.text;
    linked_ = true;
    KvComponent* hosted = nullptr;
    KvStatus status = cache->CreateInstanceByName(linkPath_.c_str(), &hosted, nullptr);
    if (status == KvOk && hosted) {
        ReplaceInstance(hosted);
        return KvOk;
    }
    PutError(cache, LinkNotFollowedError(linkPath_));
    return KvFail;
}

RecordedError ProjectControl::LinkNotFollowedError(const std::string& path) {
    const RecordedError why = TakeFirstError(static_cast<ProjectCache*>(environment));
    return OwnError(why.present && !why.message.empty() ? OwnText(LinkNotFollowedText, path.c_str(), why.message.c_str())
                                                        : OwnText(NotFoundText, path.c_str()));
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
