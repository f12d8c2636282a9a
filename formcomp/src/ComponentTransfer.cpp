// Components of projects through the OLE clipboard and drag and drop. The clipboard gets
// a snapshot: it is flushed at once, so a later change to the component, its cut or the
// end of this process leaves the copy as it was.
#include "ComponentTransfer.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "ComponentName.h"
#include "FormStrings.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/OleDataObject.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace formcomp {
namespace {

// The description a DragComponentOut of this thread drags, so that its own project's
// window does not take it back.
thread_local CompDesc* draggedNow = nullptr;

OleDataObject* NewDataObject(KvFactory* factory) {
    KvObject* made = nullptr;
    if (!factory || factory->CreateComponent("OleDataObject", &made) != KvOk || !made) {
        if (factory) factory->ReportError(0, MsgNoDataObject);
        return nullptr;
    }
    return static_cast<OleDataObject*>(made);
}

// The component in storage format first (what a project takes back), then as an
// embeddable object (what containers and form surfaces take).
OleDataObject* NewOffer(KvFactory* factory, CompDesc* description) {
    OleDataObject* offer = NewDataObject(factory);
    if (!offer) return nullptr;
    for (int32_t kind : {DataComponent, DataEmbedding}) {
        if (offer->AddFormat(kind) != KvOk || offer->SetComponent(kind, description) != KvOk) {
            offer->Release();
            return nullptr;
        }
    }
    return offer;
}

KvStatus RemoveFromProject(CompDesc* description) {
    Project* project = ProjectOf(description);
    if (!project) return KvFail;
    KvStatus status = project->RemoveComponentDesc(NameOf(description).c_str());
    project->Release();
    return status;
}

bool HasMember(Project* project, const std::string& name) {
    KvComponent* found = nullptr;
    if (project->FindByPath(name.c_str(), &found, 0) != KvOk || !found) return false;
    found->Release();
    return true;
}

// The name itself when free in the project, else the name and the smallest free number,
// the name shortened where the number would make it longer than a name may be.
std::string FreeName(Project* project, const std::string& name) {
    std::string candidate = name;
    for (int number = 2; HasMember(project, candidate); ++number) {
        const std::string suffix = std::to_string(number);
        candidate = name.substr(0, kMaxComponentName - std::min(suffix.size(), kMaxComponentName)) + suffix;
    }
    return candidate;
}

}  // namespace

Project* ProjectOf(CompDesc* description) {
    KvComponent* project = nullptr;
    if (!description || description->GetProjectDesc(&project) != KvOk) return nullptr;
    return static_cast<Project*>(project);
}

KvStatus CopyComponentToClipboard(KvFactory* factory, CompDesc* description, bool cut) {
    if (!description) return KvFail;
    OleDataObject* offer = NewOffer(factory, description);
    if (!offer) return KvFail;
    IDataObject* data = nullptr;
    HRESULT answer = offer->GetDataObject(&data) == KvOk ? OleSetClipboard(data) : E_FAIL;
    if (SUCCEEDED(answer)) answer = OleFlushClipboard();
    if (data) data->Release();
    offer->Release();
    if (FAILED(answer)) {
        factory->ReportError(0, MsgCannotCopyComponent, NameOf(description).c_str());
        return KvFail;
    }
    return cut ? RemoveFromProject(description) : KvOk;
}

bool CarriesComponent(KvFactory* factory, IDataObject* data) {
    OleDataObject* taker = data ? NewDataObject(factory) : nullptr;
    int16_t yes = 0;
    if (taker && taker->AddFormat(DataComponent) == KvOk) taker->QueryData(DataComponent, data, &yes);
    if (taker) taker->Release();
    return yes != 0;
}

KvStatus AddComponentFromData(KvFactory* factory, IDataObject* data, Project* project, const char* group,
                              CompDesc** out) {
    if (out) *out = nullptr;
    if (!factory || !data || !project || !group) return KvFail;
    int16_t members = 0;
    if (project->GetChildCountByName(group, &members) != KvOk) {
        factory->ReportError(0, MsgNoSuchGroup, group);
        return KvFail;
    }
    OleDataObject* taker = NewDataObject(factory);
    if (!taker) return KvFail;
    KvComponent* taken = nullptr;
    // The data object records why data it cannot read is refused.
    KvStatus status = taker->AddFormat(DataComponent);
    if (status == KvOk) status = taker->LoadFromData(DataComponent, data, &taken);
    taker->Release();
    if (status != KvOk || !taken) return KvFail;
    auto* description = static_cast<CompDesc*>(taken);
    const std::string name = FreeName(project, NameOf(description));
    if (description->SetName(name.c_str(), 0) != KvOk || project->AddComponentDesc(group, description) != KvOk) {
        factory->ReportError(0, MsgCannotAddComponent, name.c_str());
        description->Release();
        return KvFail;
    }
    if (out) *out = description;
    else description->Release();
    return KvOk;
}

KvStatus PasteComponentFromClipboard(KvFactory* factory, Project* project, const char* group, CompDesc** out) {
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data) {
        if (factory) factory->ReportError(0, MsgNoClipboard);
        return KvFail;
    }
    KvStatus status = AddComponentFromData(factory, data, project, group, out);
    data->Release();
    return status;
}

KvStatus DragComponentOut(KvFactory* factory, CompDesc* description, DWORD allowed, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    if (!description || !effect) return KvFail;
    OleDataObject* offer = NewOffer(factory, description);
    if (!offer) return KvFail;
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    HRESULT answer = E_FAIL;
    if (offer->GetDataObject(&data) == KvOk && offer->GetDropSource(&source) == KvOk) {
        CompDesc* outer = draggedNow;
        draggedNow = description;
        answer = DoDragDrop(data, source, allowed, effect);
        draggedNow = outer;
    }
    if (source) source->Release();
    if (data) data->Release();
    offer->Release();
    if (answer != DRAGDROP_S_DROP) *effect = DROPEFFECT_NONE;
    if (FAILED(answer)) return KvFail;
    // The target took a move: the original goes.
    if (*effect & DROPEFFECT_MOVE) return RemoveFromProject(description);
    return KvOk;
}

ProjectDropTarget::ProjectDropTarget(KvFactory* factory, Project* project, const char* group)
    : factory_(factory), project_(project), group_(group ? group : "") {
    if (project_) project_->AddRef();
}

ProjectDropTarget::~ProjectDropTarget() {
    if (project_) project_->Release();
}

// Nobody else sees a refused drop: the user is told why.
void ProjectDropTarget::ShowLastError() const {
    KvObject* commonUI = nullptr;
    if (factory_ && factory_->GetService(ServiceCommonUI, &commonUI) == KvOk && commonUI) {
        static_cast<CommonUI*>(commonUI)->ShowLastError(0);
        commonUI->Release();
    }
}

// A copy unless Shift asks for a move (or the source allows nothing else); a component of
// this very project is never moved into it again.
DWORD ProjectDropTarget::Decide(DWORD keys, DWORD allowed) const {
    if (!takes_) return DROPEFFECT_NONE;
    Project* home = ProjectOf(draggedNow);
    const bool own = home && home == project_;
    if (home) home->Release();
    if (own) allowed &= ~DWORD(DROPEFFECT_MOVE);
    const bool move = (keys & MK_SHIFT) || !(allowed & DROPEFFECT_COPY);
    const DWORD effect = move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    return (effect & allowed) ? effect : DROPEFFECT_NONE;
}

STDMETHODIMP ProjectDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
    takes_ = project_ && CarriesComponent(factory_, data);
    if (effect) *effect = Decide(keys, *effect);
    return S_OK;
}

STDMETHODIMP ProjectDropTarget::DragOver(DWORD keys, POINTL, DWORD* effect) {
    if (effect) *effect = Decide(keys, *effect);
    return S_OK;
}

STDMETHODIMP ProjectDropTarget::DragLeave() {
    takes_ = false;
    return S_OK;
}

// The effect answered is the one the drop had: none when nothing was added, so the source
// keeps its component.
STDMETHODIMP ProjectDropTarget::Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
    DWORD decided = Decide(keys, effect ? *effect : DROPEFFECT_NONE);
    takes_ = false;
    if (decided != DROPEFFECT_NONE && AddComponentFromData(factory_, data, project_, group_.c_str(), nullptr) != KvOk) {
        decided = DROPEFFECT_NONE;
        ShowLastError();
    }
    if (effect) *effect = decided;
    return S_OK;
}

}  // namespace formcomp
