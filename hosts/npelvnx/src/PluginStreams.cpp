// The stream callbacks: the document of an instance (its project) as a local file, and
// the data of a fetch written into the file a script asked for.
#include <string>
#include "EmbedText.h"
#include "PlugInHostServices.h"
#include "PluginCallbacks.h"
#include "PluginResources.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"

namespace npelvnx {
namespace {
// WriteReady's answer when no fetch file takes the data; Write then reports it as consumed without
// storing it.
constexpr int32_t kUnlimited = 0x0FFFFFFF;
// 65520 bytes, the most WriteReady asks for at a time while a fetch file is open.
constexpr int32_t kFetchChunk = 0xFFF0;

// True once NewStream has tried to open the fetch file, whether that worked or not.
// RecordState::Fetching itself is left out: there the fetch still waits for its stream.
bool Fetching(const InstanceRecord* record) {
    return record->state == RecordState::FetchFileOpen || record->state == RecordState::FetchFileFailed;
}

// Null without a cache or when the service cannot be had. Otherwise the caller releases the
// result, as ShowFullPage and ReportLoadFailure do.
CommonUI* CommonUIOf(ProjectCache* cache) {
    KvObject* shared = nullptr;
    if (!cache || cache->GetSharedObject(ServiceCommonUI, &shared) != KvOk) return nullptr;
    return static_cast<CommonUI*>(shared);
}

// The buffer starts empty, so an id without a string gives an empty text; a text longer than 511
// characters is cut.
std::string LoadText(UINT id) {
    char text[512] = "";
    LoadStringA(PluginModule(), id, text, sizeof text);
    return text;
}

// The project already loaded under the name, when it came from the same place; a
// project of that name from elsewhere is never shown in its stead.
enum class Reuse { None, Same, OtherOrigin };
// Only Same hands the found project, with its reference, to the caller through out; OtherOrigin
// releases it and leaves out as it was.
Reuse FindLoaded(ProjectCache* cache, const std::string& name, const std::string& place, Project** out) {
    KvComponent* found = nullptr;
    if (cache->GetProjectByName(name.c_str(), &found) != KvOk || !found) return Reuse::None;
    auto* project = static_cast<Project*>(found);
    const char* path = nullptr;
    // The comparison is exact: a project recorded under "shop.example" does not match
    // "shop.example:8080". One whose path cannot be read counts as coming from elsewhere.
    if (project->GetPath(&path) == KvOk && path && place == path) {
        *out = project;
        return Reuse::Same;
    }
    project->Release();
    return Reuse::OtherOrigin;
}

// The project's default form, when it is a form; else the component the user picks.
KvStatus ShowFullPage(InstanceRecord* record) {
    KvComponent* found = nullptr;
    const char* defaultForm = nullptr;
    // Any failure here, from no default form to a path that finds nothing, leaves found null and
    // leads to the selection dialog below.
    if (record->project->GetDefaultForm(&defaultForm) == KvOk && defaultForm && *defaultForm &&
        record->project->FindByPath(defaultForm, &found, 1) == KvOk && found) {
        const char* classText = nullptr;
        if (static_cast<CompDesc*>(found)->GetClassText(&classText) != KvOk || !classText ||
            lstrcmpiA(classText, "Form") != 0) {
            // Something other than a form is dropped, and found is cleared so that the dialog is
            // asked instead of a released object being used.
            found->Release();
            found = nullptr;
        }
    }
    CompDesc* description = static_cast<CompDesc*>(found);
    if (!description) {
        CommonUI* dialogs = CommonUIOf(record->cache);
        int16_t linkRoot = 0;
        KvStatus picked = dialogs ? dialogs->InsertComponent(record->PluginWindow(), &description, &linkRoot,
                                                             record->project, 0)
                                  : KvFail;
        if (dialogs) dialogs->Release();
        // Nothing picked is a failure like any other, so StreamAsFile goes on to report it and
        // shows no component.
        if (picked != KvOk || !description) return KvFail;
    }
    KvComponent* made = nullptr;
    KvStatus status = record->cache->CreateInstance(description, &made, nullptr);
    // The description is needed only to create the instance, so it is released before the outcome
    // is looked at.
    description->Release();
    if (status == KvOk) record->instance = static_cast<Instance*>(made);
    return status == KvOk && made ? KvOk : KvFail;
}

// The project of the stream, found or opened; KvOk with record->project set.
KvStatus LoadProject(InstanceRecord* record, NPStream* stream, const char* fname, bool* otherOrigin) {
    const std::string url = stream->url ? stream->url : "";
    // A full page takes its project name from the URL, ".../orders.kvd" giving "orders". An embed
    // takes it from its component path, "orders|Entry" also giving "orders".
    const std::string name = record->mode == NP_FULL ? ProjectNameOfUrl(url)
                                                     : ProjectOfPath(record->componentPath->GetBuffer());
    std::string origin;
    const bool hasOrigin = OriginOfUrl(url, &origin);
    // Without an origin the project is known by the file it was read from, so it is never
    // taken for another page's.
    const std::string place = hasOrigin ? origin : std::string(fname);
    // On Same the loaded project is already in record->project, so several embeds of one origin
    // share it and the file is not opened again.
    switch (FindLoaded(record->cache, name, place, &record->project)) {
    case Reuse::Same: return KvOk;
    case Reuse::OtherOrigin: *otherOrigin = true; return KvFail;
    case Reuse::None: break;
    }
    KvComponent* opened = nullptr;
    KvStatus status = record->cache->OpenProject(fname, &opened);
    if (status != KvOk) {
        if (opened) opened->Release();   // another project under the file's own name
        return status;
    }
    // Stored before the naming steps, so that if one of them fails the record still holds the
    // project and Destroy can let go of it.
    record->project = static_cast<Project*>(opened);
    // The name and the origin set here are what FindLoaded looks up and compares for the next
    // stream.
    status = record->project->SetName(name.c_str(), 0);
    if (status == KvOk && hasOrigin) status = record->project->SetPath(origin.c_str());
    return status;
}

// A refusal for another origin has its own text, since it is decided here and not by the
// environment; other failures show the environment's last error.
void ReportLoadFailure(InstanceRecord* record, bool otherOrigin) {
    CommonUI* dialogs = CommonUIOf(record->cache);
    if (!dialogs) return;
    if (otherOrigin) dialogs->MessageBoxFlags(LoadText(IDS_OTHER_ORIGIN).c_str(), LoadText(IDS_CAPTION).c_str(), 0);
    else dialogs->ShowLastError(0);
    dialogs->Release();
}
}  // namespace

// NP_NORMAL has the data delivered through Write, for a fetch; NP_ASFILE has the browser store the
// document and name the file to StreamAsFile.
NPError NP_CALLBACK NewStream(NPP instance, NPMIMEType, NPStream* stream, NPBool, uint16_t* stype) {
    InstanceRecord* record = RecordOf(instance);
    if (!record || !stream || !stype) return NPERR_INVALID_INSTANCE_ERROR;
    stream->pdata = record;
    if (record->state == RecordState::Fetching) {
        // A file that cannot be opened does not refuse the stream: WriteReady and Write answer -1
        // from then on, and DestroyStream still ends the fetch.
        record->state = BeginFetchFile(record) ? RecordState::FetchFileOpen : RecordState::FetchFileFailed;
        if (record->state == RecordState::FetchFileFailed) record->fetchFailed = true;
        *stype = NP_NORMAL;
    } else {
        *stype = NP_ASFILE;
    }
    return NPERR_NO_ERROR;
}

int32_t NP_CALLBACK WriteReady(NPP instance, NPStream*) {
    InstanceRecord* record = RecordOf(instance);
    if (!record) return kUnlimited;
    if (record->state == RecordState::FetchFileOpen) return kFetchChunk;
    if (record->state == RecordState::FetchFileFailed) return -1;
    return kUnlimited;
}

// Outside a fetch the data is reported as consumed, because the project is read from the browser's
// file. During a fetch the blocks are written one after another, without regard to the offset.
int32_t NP_CALLBACK Write(NPP instance, NPStream*, int32_t, int32_t len, void* buffer) {
    InstanceRecord* record = RecordOf(instance);
    if (!record) return len;
    if (record->state == RecordState::FetchFileFailed) return -1;
    if (record->state != RecordState::FetchFileOpen) return len;
    DWORD written = 0;
    // A short write counts as a failure too: 100 of 4096 bytes written sets fetchFailed and
    // returns -1, so a truncated file is not taken for a complete one.
    if (len < 0 || !buffer || !WriteFile(record->fetchFile, buffer, DWORD(len), &written, nullptr) ||
        written != DWORD(len)) {
        record->fetchFailed = true;
        return -1;
    }
    return int32_t(written);
}

// Ends a fetch; for a project's stream there is nothing to do. An earlier write failure stays in
// fetchFailed even when the browser reports NPRES_DONE.
NPError NP_CALLBACK DestroyStream(NPP instance, NPStream*, NPReason reason) {
    InstanceRecord* record = RecordOf(instance);
    if (!record) return NPERR_INVALID_INSTANCE_ERROR;
    if (!Fetching(record)) return NPERR_NO_ERROR;
    if (reason != NPRES_DONE) record->fetchFailed = true;
    if (!EndFetchFile(record, !record->fetchFailed)) record->fetchFailed = true;
    // Set before the dialog is told to close: SendMessage returns only after the dialog's
    // procedure has run, and that procedure must already find the fetch ended.
    record->fetchEnded = true;
    if (record->fetchDialog) SendMessageA(record->fetchDialog, WM_CLOSE, 0, 0);
    return NPERR_NO_ERROR;
}

// Acts only in WaitingForProject and leaves the record Idle, whatever the outcome, so a later
// stream of the instance does not load a second component over the first.
void NP_CALLBACK StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
    InstanceRecord* record = RecordOf(instance);
    if (!record || record->state != RecordState::WaitingForProject) return;
    bool otherOrigin = false;
    KvStatus status = stream && fname && record->cache ? LoadProject(record, stream, fname, &otherOrigin) : KvFail;
    if (status == KvOk && record->mode == NP_FULL) {
        status = ShowFullPage(record);
    } else if (status == KvOk) {
        KvComponent* made = nullptr;
        status = record->cache->CreateInstanceByName(record->componentPath->GetBuffer(), &made, nullptr);
        if (status == KvOk) record->instance = static_cast<Instance*>(made);
        // Success without an object is turned into a failure, because the steps below call through
        // record->instance.
        if (status == KvOk && !made) status = KvFail;
    }
    if (status == KvOk) {
        RECT area = {};
        GetClientRect(record->PluginWindow(), &area);
        // Placed in the window, a form takes back its own frame size: it is sized once more.
        status = record->instance->Activate(HostViewer, 0);
        if (status == KvOk) status = record->instance->SetRect(&area);
        if (status == KvOk) status = record->instance->SetParentWindow(record->PluginWindow());
        if (status == KvOk) status = record->instance->SetRect(&area);
    }
    if (status != KvOk) {
        // A component that was created but could not be placed is taken out of the record first,
        // so that Print and SetWindow no longer reach it, then deactivated and released. The
        // project stays with the record until Destroy.
        if (Instance* made = record->instance) {
            record->instance = nullptr;
            made->Deactivate();
            made->Release();
        }
        ReportLoadFailure(record, otherOrigin);
    }
    record->state = RecordState::Idle;
}

}  // namespace npelvnx
