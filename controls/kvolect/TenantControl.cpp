// The control-level operations that make, fill, refill and empty a control's tenant.
#include <cwchar>
#include <new>
#include "OleDialogs.h"
#include "TempStorage.h"
#include "Tenant.h"

namespace {

// Takes a control's tenant through its life: creation, filling by dialog, class, data object or
// saved state, reloading and release. CreateTenant must come first, since the insert and load
// functions return -1 without a tenant. Once an object is in, ObjectArrived rebuilds the property
// list and, for a control, loads its events. When creating or loading fails the tenant is dropped,
// so another attempt needs CreateTenant again. The shared state is the control's OleControlData,
// whose loadStatus is 0 or 1 after the load, reload and data insert paths.
enum : UINT { kActiveOleObject = 55, kArmedOleClass = 60 };
const char kLoadFailed[] = "Could not load the desired OLE control.";
const char kReloadFailed[] = "Could not RELOAD the desired OLE control.";

void TellHost(HCTL control, const char* text) {
    TRSendClientMsg(control, kHostLoadFailed, reinterpret_cast<LPARAM>(control), 0, reinterpret_cast<LPARAM>(text));
}

// Drops the control's tenant: its object, its reference and the control's pointer to it.
void DropTenant(OleControlData* data) {
    if (!data->tenant) return;
    Tenant* tenant = data->tenant;
    // The control forgets the tenant before the object is released, so code that runs during the
    // release finds no half-emptied tenant.
    data->tenant = nullptr;
    tenant->ReleaseObject();
    tenant->Release();
}

void DropTempUser(OleControlData* data) {
    delete data->tempUser;
    data->tempUser = nullptr;
}

// Once an object arrived: the control's properties and events become the object's.
void ObjectArrived(HCTL control, Tenant* tenant) {
    tenant->BuildPropertyList();
    // Only a control has events of its own to load; a plain document stops at the property list.
    if (tenant->isControl()) IOBJLoadOleEvents(control);
}

// Shown at once and made the form's active object: an inserted document, not a control.
void ShowInserted(HCTL control, Tenant* tenant) {
    tenant->Invalidate(false);
    // Linked objects, static pictures and controls are repainted only; an embedded document is
    // also opened with the show verb.
    if (tenant->objectKind() == kEmbedded && !tenant->isControl()) {
        tenant->DoVerb(OLEIVERB_SHOW, nullptr);
        TRFormAttrSet(tenant->data()->instance, tenant->data()->form, kActiveOleObject, reinterpret_cast<LPARAM>(control));
    }
}

}  // namespace

// Returns 0 on success. An occupied position is reported and left untouched, so the old tenant has
// to be released and its pointer cleared first.
int CreateTenant(HCTL control) {
    OleControlData* data = ControlData(control);
    if (!data) return -1;
    if (data->tenant) {
        Notice("Tenant position already occupied", "KVOLE CreateTenant", MB_ICONHAND);
        return -1;
    }
    auto* tenant = new (std::nothrow) Tenant(control);
    if (!tenant) return -1;
    // This is the reference held through data->tenant, which DropTenant or ReleaseTenant gives up.
    tenant->AddRef();
    data->tenant = tenant;
    data->siteWindow = nullptr;
    data->autoActivate = 2;
    data->updateOptions = 0;
    data->reserved1 = 1;
    data->storageExpected = 0;
    data->storageAnnounced = 0;
    return 0;
}

namespace {

// The temporary file a new object's storage lives in; false when it cannot be had.
bool PrepareInsert(OleControlData* data) {
    // A user left from an earlier insert is kept, so a control has at most one.
    if (!data->tempUser) data->tempUser = new TempStorageUser();
    return TempStorageUser::File() != nullptr;
}

int Inserted(HCTL control, Tenant* tenant) {
    ShowInserted(control, tenant);
    ObjectArrived(control, tenant);
    return 0;
}

// The host hears of the failure and the control is left without object.
int InsertFailed(HCTL control, OleControlData* data) {
    DropTempUser(data);
    TellHost(control, kLoadFailed);
    // The tenant lets go of its object before the storage beneath it is released.
    DropTenant(data);
    ReleaseObjectStorage(control);
    return -1;
}

}  // namespace

// Returns 0 when an object was inserted, -1 on failure, and the dialog's own answer when it ended
// without OK; in that last case the tenant stays ready for another try.
int InsertObjectThroughDialog(HCTL control) {
    OleControlData* data = ControlData(control);
    Tenant* tenant = data ? data->tenant : nullptr;
    if (!tenant) return -1;
    if (!PrepareInsert(data)) return InsertFailed(control, data);
    char file[256] = {};
    OLEUIINSERTOBJECTA request = {};
    request.cbStruct = sizeof request;
    request.dwFlags = IOF_SELECTCREATENEW;
    request.hWndOwner = TRGetControlHwnd(control);
    request.lpszFile = file;
    request.cchFile = sizeof file;
    // The task's other windows are disabled while the dialog is up, and enabled again before any
    // answer is looked at, so cancelling cannot leave them dead.
    TREnableTaskWindows(data->instance, FALSE);
    UINT answer = InsertObjectDialog(&request);
    TREnableTaskWindows(data->instance, TRUE);
    if (answer != OLEUI_OK) return int(answer);
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
    CreationKind kind = kFromFile;
    const void* source = file;
    // Creating new wins over the link box, which matters only for a file. The source pointer
    // changes type with the kind: a CLSID for a new object, otherwise the file name.
    if (request.dwFlags & (kInsertCreateControl | IOF_SELECTCREATENEW)) {
        kind = kNewOfClass;
        source = &request.clsid;
    } else if (request.dwFlags & IOF_CHECKLINK) {
        kind = kLinkToFile;
    }
    HGLOBAL picture = nullptr;
    if ((request.dwFlags & IOF_CHECKDISPLAYASICON) && request.hMetaPict) {
        format.dwAspect = DVASPECT_ICON;
        picture = request.hMetaPict;
    }
    bool ok = tenant->CreateObject(kind, source, &format, picture) != 0;
    // The icon picture is freed only after CreateObject has had it, whether that worked or not.
    OleUIMetafilePictIconFree(picture);
    return ok ? Inserted(control, tenant) : InsertFailed(control, data);
}

int InsertObjectOfClass(HCTL control, REFCLSID clsid) {
    OleControlData* data = ControlData(control);
    Tenant* tenant = data ? data->tenant : nullptr;
    if (!tenant) return -1;
    if (!PrepareInsert(data)) return InsertFailed(control, data);
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
    return tenant->CreateObject(kNewOfClass, &clsid, &format, nullptr) ? Inserted(control, tenant)
                                                                       : InsertFailed(control, data);
}

bool ArmedOleClass(HCTL control, CLSID* out) {
    OleControlData* data = ControlData(control);
    LPARAM text = 0;
    if (!data || TRFormAttrGet(data->instance, data->form, kArmedOleClass, &text) != 0 || !text) return false;
    // A CLSID in braces has 38 characters, 39 with the terminator, so it fits in 40. Longer text
    // makes the conversion return 0, and the function answers false.
    wchar_t wide[40] = L"";
    const auto* ansi = reinterpret_cast<const char*>(text);
    return ansi[0] && MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 40) && SUCCEEDED(CLSIDFromString(wide, out));
}

// Only a link value of exactly 1 makes a link; others embed a copy of the data. A null source
// counts as a failed insert and drops the tenant.
int InsertObjectFromData(HCTL control, IDataObject* source, int link) {
    OleControlData* data = ControlData(control);
    Tenant* tenant = data ? data->tenant : nullptr;
    if (!tenant) return -1;
    if (!data->tempUser) data->tempUser = new TempStorageUser();
    data->loadStatus = 0;
    bool ok = TempStorageUser::File() != nullptr && source != nullptr;
    if (ok) {
        FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        // The metafile is optional: a source that offers none still goes to CreateObject, with a
        // null picture.
        HGLOBAL picture = SUCCEEDED(source->GetData(&format, &medium)) ? medium.hGlobal : nullptr;
        ok = tenant->CreateObject(link == 1 ? kLinkFromData : kFromData, source, &format, picture) != 0;
        // The medium stays alive until CreateObject returns, because the picture handle belongs to
        // it.
        if (picture) ReleaseStgMedium(&medium);
    }
    if (ok) {
        ShowInserted(control, tenant);
        ObjectArrived(control, tenant);
        return 0;
    }
    DropTempUser(data);
    Notice("Could not load the Elvane Control", "OLE Insert Error!", MB_ICONHAND | MB_TASKMODAL);
    DropTenant(data);
    ReleaseObjectStorage(control);
    data->loadStatus = 1;
    return -1;
}

// A failed load also returns 0: the host message and loadStatus 1 carry the failure, and the
// tenant is gone. -1 means there was no control data or no tenant to load into.
int LoadTenantObject(HCTL control) {
    OleControlData* data = ControlData(control);
    if (!data) return -1;
    data->loadStatus = 0;
    Tenant* tenant = data->tenant;
    if (!tenant) return -1;
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
    RECT rectangle = {0, 0, 50, 50};
    if (tenant->LoadObject(&format, &rectangle)) {
        ObjectArrived(control, tenant);
        return 0;
    }
    TellHost(control, kLoadFailed);
    data->loadStatus = 1;
    DropTenant(data);
    return 0;
}

int ReloadOleControl(HCTL control) {
    OleControlData* data = ControlData(control);
    if (!data) return -1;
    data->loadStatus = 0;
    if (data->tenant) {
        // The old object leaves its in-place state and is closed while the tenant can still reach
        // it; only then are the references released.
        data->tenant->Deactivate(true);
        data->tenant->CloseObject();
        ReleaseTenant(control);
        // ReleaseTenant leaves this pointer as it was, and CreateTenant would refuse an occupied
        // position.
        data->tenant = nullptr;
    }
    CreateTenant(control);
    Tenant* tenant = data->tenant;
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
    RECT rectangle = {};
    if (tenant && tenant->LoadObject(&format, &rectangle)) {
        // A reloaded object goes straight to run mode, before its properties and events are taken
        // over and it is activated.
        tenant->SetDesignMode(false);
        ObjectArrived(control, tenant);
        tenant->ActivateWhenVisible();
        return 0;
    }
    data->loadStatus = 1;
    // When no tenant could be made there is nothing to drop, and the host gets no message.
    if (tenant) {
        DropTenant(data);
        TellHost(control, kReloadFailed);
    }
    return -1;
}

int ReleaseTenant(HCTL control) {
    OleControlData* data = ControlData(control);
    if (data && data->tenant) {
        data->tenant->ReleaseObject();
        data->tenant->Release();
    }
    // Comes after the releases, so that COM can unload servers whose last object has just gone.
    CoFreeUnusedLibraries();
    return 0;
}

// Returns 1 when a named element was given up, 0 when there was no temporary storage or no name.
int ReleaseObjectStorage(HCTL control) {
    OleControlData* data = ControlData(control);
    if (!data) return 0;
    if (data->objectStorage) data->objectStorage->Release();
    data->objectStorage = nullptr;
    if (!data->tempUser || !data->storageName[0]) return 0;
    // The element's own storage is released above, before the file is asked to destroy it.
    if (IStorage* file = TempStorageUser::File()) file->DestroyElement(data->storageName);
    // Clearing the name keeps a second call from destroying the element again.
    data->storageName[0] = 0;
    return 1;
}
