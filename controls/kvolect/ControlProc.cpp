// The control procedure of KVOleCT: the messages the control handles itself, those it
// hands to its tenant, the verb menu, the menu commands and the object storages.
#include <cwchar>
#include "TempStorage.h"
#include "Tenant.h"

namespace {

// Handles window messages and the form designer's own messages for a control that holds an OLE
// object. OleControlProc fetches the control's data and tenant, either of which may be missing,
// and then acts itself, calls the tenant, or passes the message to TRDefControlProc. The object's
// storage is always a private copy in a temporary file, made by CloneInto; the tenant works on it,
// so on destruction the tenant goes first, then the storage, then the file's user. Run mode uses a
// second control: MakeRunCopy fills it from the design control, and BackToDesign returns to the
// latter.
enum : UINT {
    kCreated = 0x1000, kLoaded = 0x1001, kInitialise = 0x1002, kGetProperty = 0x1003, kSetProperty = 0x1005,
    kPropertyPopup = 0x1009, kToClipboard = 0x100C, kNaturalSize = 0x1023, kInsertFromData = 0x1030,
    kLoadStatus = 0x1031, kReload = 0x1032, kSave = 0x1204, kKeepStorage = 0x1205, kObjectStorage = 0x1206,
    kNothing1207 = 0x1207, kGetStorage = 0x1208, kRunCopy = 0x1210, kBackToDesign = 0x1211, kBorder = 0x1212,
    kMoniker = 0x1213, kSelect = 0x1214, kPropertyList = 0x1219, kMode = 0x121A, kGetObject = 0x121B,
    kEventSummary = 0x1220, kEventDescription = 0x1222, kNothing1223 = 0x1223, kEventEntry = 0x1224,
    kEventParameters = 0x1225, kReflectedCommand = 0x2111,
};
// The menu command ids above kVerbBase stand for the object's verbs, counted from it; Command
// turns them back into verb numbers.
enum : UINT { kMenuResource = 2, kVerbBase = 100, kConvertVerb = 99, kActiveOleObject = 55 };

// Set by a double click, used up by the next button release and cleared by the next plain press.
// It is one flag for all controls.
bool g_doubleClick = false;

Tenant* TenantOf(HCTL control) {
    OleControlData* data = ControlData(control);
    return data ? data->tenant : nullptr;
}

bool HasWindow(Tenant* tenant) { return tenant && tenant->window(); }

// Copies a storage into a new element of the temporary file and records it as the
// control's object storage. 0 done, 1 failed.
int CloneInto(HCTL control, OleControlData* data, const wchar_t* name, IStorage* source, const char* failure,
              const char* caption) {
    // Nothing of the control's present storage is touched until the copy has succeeded, so a
    // failure leaves it as it was.
    auto* user = new TempStorageUser();
    IStorage* element = nullptr;
    if (!TempStorageUser::File() || FAILED(CreateTempElement(name, source, &element))) {
        Notice(failure, caption, MB_ICONHAND);
        delete user;
        return 1;
    }
    // The old storage is released before the user of the temporary file it lives in. WM_DESTROY
    // and kInitialise keep the same order.
    ReleaseObjectStorage(control);
    delete data->tempUser;
    data->tempUser = user;
    // The control data takes over the reference that came with the new element.
    data->objectStorage = element;
    // Compound files allow element names of 31 characters, and the field keeps one more place for
    // the terminator.
    wcsncpy(data->storageName, name, 31);
    data->storageName[31] = 0;
    return 0;
}

int CloneObjectStorage(HCTL control, IStorage* source) {
    OleControlData* data = ControlData(control);
    if (!data || !source) {
        Notice("Load-Clone operation failed.\nCheck disk space or file handles.", "OLE Load-Clone Failure", MB_ICONHAND);
        return 1;
    }
    wchar_t name[32];
    // The two handles set the name apart from those of other controls. It has 9 + 8 + 1 + 8 = 26
    // characters and so fits the limit of 31; on 64-bit Windows just the low 32 bits of each
    // handle are used.
    swprintf(name, 32, L"LoadedObj%8.8lx_%8.8lx", (unsigned long)UINT_PTR(control), (unsigned long)UINT_PTR(data->tenant));
    return CloneInto(control, data, name, source, "Load-Clone operation failed.\nCheck disk space or file handles.",
                     "OLE Load-Clone Failure");
}

int CloneRunStorage(HCTL control, HCTL design) {
    OleControlData* data = ControlData(control);
    OleControlData* designData = ControlData(design);
    // A design control without an object storage has nothing to copy; this returns failure without
    // a notice.
    if (!data || !designData || !designData->objectStorage) return 1;
    wchar_t name[32];
    swprintf(name, 32, L"RunObj%8.8lx_%8.8lx", (unsigned long)UINT_PTR(control), (unsigned long)UINT_PTR(data));
    return CloneInto(control, data, name, designData->objectStorage,
                     "Clone operation failed.\nCheck disk space or file handles.", "OLE Clone Failure");
}

// Prepares a run-time control from its design-time one; 0 is success and 1 failure, as
// CloneRunStorage reports it. The storage is cloned last, after SaveObject, so that the copy holds
// the object's latest state. Without a design tenant just the load status and the storage are
// carried over.
LRESULT MakeRunCopy(HCTL control, HCTL design) {
    OleControlData* data = ControlData(control);
    OleControlData* designData = ControlData(design);
    if (!data || !designData) return 1;
    data->loadStatus = designData->loadStatus;
    if (Tenant* designTenant = designData->tenant) {
        // The design object is deactivated before its options and state are taken.
        designTenant->Deactivate(true);
        data->autoActivate = designData->autoActivate;
        data->updateOptions = designData->updateOptions;
        designTenant->SaveObject();
        // Closing comes after saving, or the object's unsaved state would be lost. BackToDesign
        // loads the object again under the same condition.
        if (designTenant->disconnectAtRun()) designTenant->CloseObject();
        if (Tenant* runTenant = data->tenant) {
            runTenant->TakeOverFrom(*designTenant);
            data->eventEntry = designData->eventEntry;
            runTenant->SetDesignMode(false);
            data->modeWord = 3;
        }
    }
    return CloneRunStorage(control, design);
}

// The run control may already be without data or tenant; the design side is restored all the same.
// The result is 0 unless reloading the object reports something else.
LRESULT BackToDesign(HCTL control, HCTL design) {
    OleControlData* data = ControlData(control);
    OleControlData* designData = ControlData(design);
    if (data && data->tenant) data->tenant->Deactivate(true);
    if (!designData) return 0;
    designData->modeWord = 2;
    Tenant* designTenant = designData->tenant;
    if (!designTenant) return 0;
    // Both tenants now send their events by way of the design tenant.
    designTenant->SetEventSinkTenant(designTenant);
    if (data && data->tenant) data->tenant->SetEventSinkTenant(designTenant);
    return designTenant->disconnectAtRun() ? LoadTenantObject(design) : 0;
}

// Shows the popup menu at a client position and returns 1, or 0 if there is no tenant or a menu
// cannot be made. In design mode two commands and the separators of the menu resource come before
// the verbs.
int OleVerbMenu(Tenant* tenant, LPARAM position) {
    if (!tenant) return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    if (tenant->designMode()) {
        HMENU loaded = LoadMenuA(ModuleInstance(), MAKEINTRESOURCEA(kMenuResource));
        HMENU items = loaded ? GetSubMenu(loaded, 0) : nullptr;
        if (!items) {
            if (loaded) DestroyMenu(loaded);
            DestroyMenu(menu);
            return 0;
        }
        for (int i = 0, count = GetMenuItemCount(items); i < count; ++i) {
            UINT id = GetMenuItemID(items, i);
            char text[81] = {};
            GetMenuStringA(items, UINT(i), text, 80, MF_BYPOSITION);
            if (GetMenuState(items, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            else if (id == 17 || id == 18) AppendMenuA(menu, MF_STRING, id, text);
        }
        // The texts have been copied into the new menu, so the loaded one can go. Destroying it
        // also destroys its submenu.
        DestroyMenu(loaded);
    }
    tenant->AddVerbsToMenu(menu);
    // The halves are signed: 0xFFFF means -1, a point just left of or above the window. Reading
    // them unsigned would put the menu far away.
    POINT point = {int16_t(LOWORD(position)), int16_t(HIWORD(position))};
    ClientToScreen(tenant->window(), &point);
    // The chosen item comes back as a WM_COMMAND to the tenant's window, so the menu need not
    // outlive this call.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, tenant->window(), nullptr);
    DestroyMenu(menu);
    return 1;
}

LRESULT Command(HCTL control, HWND window, WPARAM wParam, LPARAM lParam) {
    Tenant* tenant = TenantOf(control);
    OleControlData* data = ControlData(control);
    UINT id = LOWORD(wParam);
    // Hands the message on unchanged, for ids not known here and for verbs when there is no
    // tenant.
    auto fallThrough = [&] { return TRDefControlProc(control, window, WM_COMMAND, wParam, lParam); };
    switch (id) {
    case 10: case 11: case 12:
    clipboard:
        Notice("Object clipboard command", "KVOLE:proc", MB_ICONINFORMATION);
        return 0;
    case 13:
        if (tenant) tenant->ShowAboutBox();
        return 0;
    case 14:
        // Only a control gets the properties verb; any other object gets the clipboard notice.
        if (tenant && tenant->isControl()) tenant->DoVerb(OLEIVERB_PROPERTIES, nullptr);
        else if (tenant) goto clipboard;
        return 0;
    case 15: case kVerbBase:
        if (!tenant) return fallThrough();
        // The form is told which control is active before the verb runs. The data needs no test
        // here, because a tenant is found only through it.
        TRFormAttrSet(data->instance, data->form, kActiveOleObject, reinterpret_cast<LPARAM>(control));
        return tenant->DoVerb(OLEIVERB_PRIMARY, nullptr);
    case 16:
        if (!tenant) return fallThrough();
        tenant->DoVerb(OLEIVERB_OPEN, nullptr);
        return 0;
    case 17: TRZOrder(control, 0); return 0;
    case 18: TRZOrder(control, 1); return 0;
    case 20: case 21: case 22: return 0;
    case kConvertVerb:
        Notice("Sorry - OLE1 -> OLE2 Conversion\nNot supported yet.", "KVOLE:proc(TRM_OLEVERB_CONVERT)", MB_ICONINFORMATION);
        return 0;
    default:
        if (id > kVerbBase && id <= 200) {
            if (!tenant) return fallThrough();
            // Command ids 101 to 200 are verbs 1 to 100: id 103 runs verb 3. A result of 0 from
            // DoVerb is reported as failure.
            if (!tenant->DoVerb(LONG(id - kVerbBase), nullptr))
                Notice("OLE Verb Execution Failed.", "KVOLECT.KVX::DoVerb()", MB_ICONINFORMATION);
            return 0;
        }
        return fallThrough();
    }
}

LRESULT Paint(Tenant* tenant, HCTL control, HWND window, WPARAM wParam, LPARAM lParam) {
    if (!tenant) return TRDefControlProc(control, window, WM_PAINT, wParam, lParam);
    // A nonzero wParam is a device context to draw into, for which no BeginPaint and EndPaint are
    // wanted.
    if (wParam) {
        tenant->DrawObject(reinterpret_cast<HDC>(wParam), false);
        return 1;
    }
    PAINTSTRUCT paint;
    // The tenant's window is painted if it has one, else the window of the message. EndPaint must
    // name the same one.
    HDC dc = BeginPaint(tenant->window() ? tenant->window() : window, &paint);
    tenant->DrawObject(dc, false);
    EndPaint(tenant->window() ? tenant->window() : window, &paint);
    return 1;
}

}  // namespace

LRESULT CALLBACK OleControlProc(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a control there is no data to look up, so the default procedure takes the message.
    if (!control) return TRDefControlProc(control, window, message, wParam, lParam);
    OleControlData* data = ControlData(control);
    Tenant* tenant = data ? data->tenant : nullptr;
    auto fallThrough = [&] { return TRDefControlProc(control, window, message, wParam, lParam); };
    switch (message) {
    case WM_CREATE:
        if (data) {
            auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // The creation parameter carries the instance number, which later calls pass along
            // with the form.
            data->instance = creation ? UINT(UINT_PTR(creation->lpCreateParams)) : 0;
            data->form = TRControlGetForm(control);
        }
        return fallThrough();
    case WM_DESTROY: {
        // The object is closed while its window still exists, before the default handling.
        if (HasWindow(tenant)) tenant->CloseObject();
        LRESULT result = fallThrough();
        // The tenant is read from the data again, since the default handling came between and the
        // local pointer may be out of date.
        if (data && HasWindow(data->tenant)) {
            ReleaseTenant(control);
            data->tenant = nullptr;
        }
        if (data && data->tenant) {
            ReleaseTenant(control);
            data->tenant = nullptr;
        }
        if (data) {
            // Comes after the tenant's release, because the tenant uses this storage.
            ReleaseObjectStorage(control);
            delete data->tempUser;
            data->tempUser = nullptr;
        }
        return result;
    }
    case WM_SIZE:
        // Sizes of other windows are not the object's and go to the default handling.
        if (tenant && window == tenant->window()) {
            tenant->SetSize({LOWORD(lParam), HIWORD(lParam)}, true);
            return 1;
        }
        return fallThrough();
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (tenant) tenant->setFocus(message == WM_SETFOCUS);
        return fallThrough();
    case WM_PAINT: return Paint(tenant, control, window, wParam, lParam);
    case WM_CLOSE:
        if (HasWindow(tenant)) tenant->CloseObject();
        return fallThrough();
    case WM_ERASEBKGND:
        if (tenant) {
            FORMATETC format;
            tenant->GetObjectFormat(&format, false);
            // Claims the background as erased for a control shown by its content. Shown another
            // way, such as by an icon, it is erased by default.
            if (tenant->isControl() && format.dwAspect == DVASPECT_CONTENT) return 1;
        }
        return fallThrough();
    case WM_COMMAND: return Command(control, window, wParam, lParam);
    case WM_LBUTTONDOWN:
        // The comparison is exact: with Shift, Ctrl or another button held the press does not
        // select.
        if (wParam == MK_LBUTTON && HasWindow(tenant)) tenant->SetSelected(true, false);
        g_doubleClick = false;
        return fallThrough();
    case WM_LBUTTONUP:
        // Windows sends down, up, double click, up; the object is activated at the second release,
        // not at the double click itself.
        if (g_doubleClick) {
            g_doubleClick = false;
            if (data && data->autoActivate == 2 && HasWindow(tenant)) {
                MSG activating = {window, message, wParam, lParam, DWORD(GetMessageTime()), {}};
                DWORD position = GetMessagePos();
                // GetMessagePos gives signed screen coordinates, which can be negative on a
                // monitor left of or above the main one.
                activating.pt = {int16_t(LOWORD(position)), int16_t(HIWORD(position))};
                // A double click runs the primary verb, and with Ctrl held the open verb.
                tenant->DoVerb((wParam & MK_CONTROL) ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, &activating);
            }
        }
        return fallThrough();
    case WM_LBUTTONDBLCLK:
        g_doubleClick = true;
        return fallThrough();
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        OleVerbMenu(tenant, lParam);
        return fallThrough();
    case kCreated: {
        LRESULT result = 0;
        // While a storage is still expected nothing is loaded or asked for. Otherwise an existing
        // storage is loaded, and a control with neither storage nor load status gets a new object.
        // A nonzero result replaces the default handling.
        if (data && !data->storageExpected) {
            if (data->objectStorage) result = LoadTenantObject(control);
            else if (data->loadStatus == 0) {
                // A container drawn with an OLE class's palette tool holds that class's
                // object at once; otherwise the user picks one in the Insert Object dialog.
                CLSID armed;
                result = ArmedOleClass(control, &armed) ? InsertObjectOfClass(control, armed)
                                                        : InsertObjectThroughDialog(control);
            }
        }
        return result ? result : fallThrough();
    }
    case kLoaded:
        if (data && !data->storageExpected && tenant) tenant->ActivateWhenVisible();
        return fallThrough();
    case kInitialise:
        if (!data) return -1;
        // Puts the control data back to an empty design state before the tenant is made, so that
        // nothing of an earlier object is left.
        ReleaseObjectStorage(control);
        delete data->tempUser;
        data->tempUser = nullptr;
        data->storageName[0] = 0;
        data->modeWord = 2;
        return CreateTenant(control);
    case kGetProperty: {
        LRESULT result = GetOleProperty(control, UINT(wParam), reinterpret_cast<LPARAM*>(lParam));
        // A result of -1 means the property is not handled here, and the default handling answers.
        return result != -1 ? result : fallThrough();
    }
    case kSetProperty: {
        LRESULT result = SetOleProperty(control, UINT(wParam), lParam);
        if (result != -1) return result;
        // The default handling stores the value first; AfterSetOleProperty then reacts to it and
        // supplies the result.
        fallThrough();
        return AfterSetOleProperty(control, UINT(wParam));
    }
    case kPropertyPopup:
        // Properties from kFixedPropertyCount on are the object's own, so their editor is asked of
        // the tenant.
        if (wParam >= kFixedPropertyCount && tenant) {
            LRESULT result = tenant->GetPropertyEditorWindow(UINT(wParam));
            if (result != -1) return result;
        }
        return fallThrough();
    case kToClipboard:
        if (!tenant) return 0;
        {
            IDataObject* object = nullptr;
            if (SUCCEEDED(tenant->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object))) && object) {
                OleSetClipboard(object);
                // The clipboard holds its own reference after OleSetClipboard, so the one from
                // QueryInterface is given back.
                object->Release();
            }
        }
        return fallThrough();
    case kNaturalSize: {
        if (!tenant) return 0;
        SIZE size = tenant->GetNaturalSize();
        // Width goes into the low word and height into the high one, 16 bits each: 200 by 100
        // becomes 0x006400C8.
        return LRESULT(MAKELONG(size.cx, size.cy));
    }
    case kInsertFromData: {
        LRESULT result = InsertObjectFromData(control, reinterpret_cast<IDataObject*>(lParam), int(wParam));
        return result ? result : fallThrough();
    }
    case kLoadStatus: return CtlQueryLoadStatus(control);
    case kReload: return CtlReloadOCX(control);
    case kSave:
        if (tenant) tenant->SaveObject();
        return fallThrough();
    case kKeepStorage: return lParam ? 1 : fallThrough();
    case kObjectStorage:
        if (!lParam) return fallThrough();
        if (!data) return 0;
        // A value of -1 announces a storage that will follow, which makes kCreated and kLoaded
        // wait. A real pointer ends the waiting, and its contents are copied rather than kept.
        if (lParam == -1) {
            data->storageExpected = 1;
            data->storageAnnounced = 1;
        } else {
            data->storageExpected = 0;
            CloneObjectStorage(control, reinterpret_cast<IStorage*>(lParam));
        }
        return 0;
    case kNothing1207: return 0;
    case kGetStorage:
        if (!lParam) return fallThrough();
        // The receiver gets a reference of its own and has to release it. Without a storage it
        // gets null, and the answer is still 1.
        if (data && data->objectStorage) data->objectStorage->AddRef();
        *reinterpret_cast<IStorage**>(lParam) = data ? data->objectStorage : nullptr;
        return 1;
    case kRunCopy: return lParam ? MakeRunCopy(control, reinterpret_cast<HCTL>(lParam)) : fallThrough();
    case kBackToDesign: {
        LRESULT result = lParam ? BackToDesign(control, reinterpret_cast<HCTL>(lParam)) : 0;
        return result ? result : fallThrough();
    }
    case kBorder:
        if (tenant) tenant->SetBorderStyle(uint16_t(wParam));
        return 0;
    case kMoniker:
        if (lParam && tenant) tenant->SetContainerMoniker(reinterpret_cast<IMoniker*>(lParam));
        return 0;
    case kSelect:
        if (tenant) tenant->SetSelected(wParam != 0, true);
        return 0;
    case kPropertyList:
        // A missing list is answered with 1, and the model keeps the list it has.
        if (!tenant || !tenant->GetPropertyList()) return 1;
        TRModelSetPropertyList32(TRGetControlModel32(control), tenant->GetPropertyList());
        return fallThrough();
    case kMode:
        // A value of 2 means run mode here; any other value means design mode.
        if (tenant) tenant->SetDesignMode(wParam != 2);
        return fallThrough();
    case kGetObject:
        if (tenant && lParam) *reinterpret_cast<IUnknown**>(lParam) = tenant->GetObjectUnknown();
        return 0;
    case kEventSummary: return tenant ? tenant->GetControlTypeRecord(reinterpret_cast<void*>(lParam)) : 0;
    case kEventDescription: return tenant ? tenant->GetEventRecord(UINT(wParam), reinterpret_cast<void*>(lParam), false) : 0;
    case kNothing1223: return 0;
    case kEventEntry:
        // The entry is kept even without a tenant, and MakeRunCopy passes it on to the run-time
        // control. The answer is 1 only if the object is a control.
        if (data) data->eventEntry = reinterpret_cast<OLEEVENTENTRY>(lParam);
        return tenant && tenant->isControl() ? 1 : 0;
    case kEventParameters: return tenant ? tenant->GetEventRecord(UINT(wParam), reinterpret_cast<void*>(lParam), true) : 0;
    case kReflectedCommand:
        Notice("KVOLECT.KVX::ObjProcCmd()", "Process Command for a control", MB_ICONINFORMATION);
        return 0;
    default: return fallThrough();
    }
}
