// The project control object: creation and destruction, the Link property, the hosted
// instance in the control window, the about box and the property browsing answers.
#include "ProjectControl.h"
#include <new>
#include "ControlHostServices.h"
#include "EngineStart.h"
#include "Identifiers.h"
#include "Registration.h"
#include "TextConversion.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/KvString.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
constexpr int AboutDialog = 100;
constexpr DISPID LinkDispid = 1;

Instance* AsInstance(KvObject* object) { return static_cast<Instance*>(object); }
}

// The base receives the address of dispatch_ before that member is constructed, so the base
// constructor may keep the pointer but must not call through it.
ProjectControl::ProjectControl(IUnknown* outer) : DownloadControlBase(outer, ControlRow, &dispatch_) {}

// The steps that can fail stand here because a constructor has no result to return. The reference
// taken on the sink is the control's own, and the destructor gives it back. On false the object is
// only fit for deletion, which CreateProjectControl does.
bool ProjectControl::Attach() {
    if (AttachEngine(*this) != KvOk) return false;
    eventSink_ = new (std::nothrow) ControlEventSink(this);
    if (!eventSink_) return false;
    eventSink_->AddRef();
    return true;
}

// This also runs after a failed Attach, so each pointer is tested before use. The instance is
// deactivated and disconnected while the sink still exists. The sink is detached before its
// release, because another holder's reference could keep it alive longer than this control.
ProjectControl::~ProjectControl() {
    if (instance) {
        AsInstance(instance)->Deactivate();
        if (eventSink_) static_cast<KvComponent*>(instance)->Disconnect(EventControlEvent, eventSink_, EventControlEvent);
    }
    if (eventSink_) {
        eventSink_->Detach();
        eventSink_->Release();
        eventSink_ = nullptr;
    }
    TheHostServices().Unregister(this, static_cast<ProjectCache*>(environment));
    if (project_) {
        if (environment) static_cast<ProjectCache*>(environment)->RemoveProject(project_);
        project_->Release();
        project_ = nullptr;
    }
    if (downloadFile_ != INVALID_HANDLE_VALUE) CloseHandle(downloadFile_);
    if (dataAdviseHolder_) dataAdviseHolder_->Release();
}

// IKvOle and ISupportErrorInfo are answered by member objects and the other two by base classes,
// so each pointer must come from its own subobject. Everything else goes to the base class.
HRESULT ProjectControl::InternalQueryInterface(REFIID riid, void** out) {
    IUnknown* answer = nullptr;
    if (IsEqualIID(riid, IID_IKvOle)) answer = &dispatch_;
    else if (IsEqualIID(riid, IID_ISupportErrorInfo)) answer = &errorSupport_;
    else if (IsEqualIID(riid, IID_IPerPropertyBrowsing)) answer = static_cast<IPerPropertyBrowsing*>(this);
    else if (IsEqualIID(riid, IID_IDataObject)) answer = static_cast<IDataObject*>(this);
    if (!answer) return DownloadControlBase::InternalQueryInterface(riid, out);
    answer->AddRef();
    *out = answer;
    return S_OK;
}

// Expects the new component in `instance` already. The sink is connected first, so that it is in
// place while the component activates. A failure undoes nothing here: the caller closes the
// instance, PutLink through CloseInstance and LoadState through DropHostedInstance.
KvStatus ProjectControl::ActivateHostedInstance() {
    if (!instance) return KvFail;
    auto* hosted = AsInstance(instance);
    static_cast<KvComponent*>(hosted)->Connect(EventControlEvent, eventSink_, EventControlEvent);
    KvStatus status = hosted->Activate(HostActiveX, 0);
    if (status == KvOk) status = BindComponent();
    if (status != KvOk) return status;
    // Without an active window the component still counts as loaded, and WindowCreated places it
    // later.
    if (Has(StateInPlaceActive) && window_) {
        hosted->SetParentWindow(window_);
        RECT bounds = {0, 0, width_, height_};
        hosted->SetRect(&bounds);
    }
    loaded_ = true;
    return KvOk;
}

// Takes over the caller's reference to `made` without activating it. The member changes before the
// old instance is closed, so code reached during the closing no longer finds the old one. Null
// empties the control, as DropHostedInstance does.
void ProjectControl::ReplaceInstance(KvComponent* made) {
    KvObject* previous = instance;
    instance = made;
    CloseInstance(previous);
}

// Null is accepted, since a control's first component replaces nothing. The release comes last
// because the steps before it still use the object.
void ProjectControl::CloseInstance(KvObject* shown) {
    if (!shown) return;
    AsInstance(shown)->Hide();
    AsInstance(shown)->Deactivate();
    static_cast<KvComponent*>(shown)->Disconnect(EventControlEvent, eventSink_, EventControlEvent);
    shown->Release();
}

// An unlinked control succeeds too, with the text "Not Linked", so the result code does not tell
// the two cases apart. The caller frees the string.
HRESULT ProjectControl::GetLink(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(WideText(linked_ ? linkPath_.c_str() : "Not Linked").get());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The named component replaces the hosted one, which is closed. Its events, its dispatch
// names and its place in the control window follow at once, as after loading. A component
// that cannot be opened changes nothing, and the caller is told why, as a container's
// load of the same link would tell the user.
HRESULT ProjectControl::PutLink(BSTR path) {
    std::string text = AnsiFromWide(path);
    // Equality is KvString's, not that of std::string. Setting the same link again neither reloads
    // the component nor marks the control dirty.
    if (linked_ && KvString(text.c_str()) == KvString(linkPath_.c_str())) return S_OK;
    if (!environment) return FailWith(OwnError(OwnText(NotFoundText, text.c_str())));
    auto* cache = static_cast<ProjectCache*>(environment);
    TakeFirstError(cache);   // nothing recorded before belongs to this change
    KvComponent* made = nullptr;
    if (cache->CreateInstanceByName(text.c_str(), &made, nullptr) != KvOk || !made) {
        if (made) made->Release();
        return FailWith(LinkNotFollowedError(text));
    }
    // The old instance keeps its reference and stays open until the new one is active, so that a
    // failure can put it back.
    KvObject* previous = instance;
    instance = made;
    if (ActivateHostedInstance() != KvOk) {
        // ActivationError names the component found in `instance`, so it must run before the
        // previous one is restored.
        const RecordedError why = ActivationError();
        instance = previous;
        CloseInstance(made);
        return FailWith(why);
    }
    CloseInstance(previous);
    // The link changes only after activation succeeded. SaveState looks at linked_ before
    // project_, so from here on a save writes the link even if the control came with a project of
    // its own.
    linkPath_ = text;
    linked_ = true;
    InvalidateControl(nullptr);
    SetDirty();
    return S_OK;
}

// Returns E_FAIL whatever the error, so callers can return its result directly.
HRESULT ProjectControl::FailWith(const RecordedError& error) {
    RecordFailureText(error.message);
    ReportFailure(E_FAIL, nullptr);
    return E_FAIL;
}

ATOM ProjectControl::RegisterWindowClass() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = ControlWindowProc;
    windowClass.hInstance = ModuleHandle();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = Row()->windowClass;
    ATOM atom = RegisterClassA(&windowClass);
    if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) atom = static_cast<ATOM>(::GetClassInfoA(ModuleHandle(), windowClass.lpszClassName, &windowClass));
    return atom;
}

// An open control gets a frame window of its own, any other a child window. The title stays null
// unless a loaded component supplies a name.
void ProjectControl::PrepareWindowCreation() {
    windowStyle_ = Has(StateOpen) ? WS_OVERLAPPEDWINDOW : WS_CHILD | WS_CLIPSIBLINGS;
    windowTitle_ = nullptr;
    if (!loaded_ || !instance) return;
    KvComponent* description = nullptr;
    if (AsInstance(instance)->GetAttached(&description, 0) == KvOk && description) {
        const char* name = nullptr;
        if (description->GetName(&name, 0) == KvOk && name) {
            // The name is copied because the description it came from is released below, while
            // windowTitle_ goes on pointing at the text. windowTitleText_ must therefore stay
            // unchanged as long as the title is in use.
            windowTitleText_ = name;
            windowTitle_ = windowTitleText_.c_str();
        }
        description->Release();
    }
}

// Covers a component loaded before the window exists; ActivateHostedInstance covers the opposite
// order.
void ProjectControl::WindowCreated() {
    if (!loaded_ || !instance) return;
    if (AsInstance(instance)->SetParentWindow(window_) == KvOk) {
        RECT bounds = {0, 0, width_, height_};
        AsInstance(instance)->SetRect(&bounds);
    }
}

// The instance is only hidden, not deactivated or released, so it can still be saved or drawn
// without the window.
void ProjectControl::PrepareWindowDestruction() {
    if (loaded_ && instance) AsInstance(instance)->Hide();
}

// While the window shows, the hosted form is its child and paints itself; a draw for a
// target device (printing) or without the window goes through the instance.
HRESULT ProjectControl::DrawContent(HDC dc, const RECT* bounds, const RECT*, HDC targetDevice) {
    if (loaded_ && instance && (!Has(StateShownInPlace) || targetDevice)) AsInstance(instance)->Paint(dc, bounds);
    return S_OK;
}

// The rectangle comes from width_ and height_, not from the argument, so both must hold the new
// size before this is called. No size is refused.
int ProjectControl::AcceptExtent(SIZEL*) {
    if (loaded_ && instance) {
        RECT bounds = {0, 0, width_, height_};
        AsInstance(instance)->SetRect(&bounds);
    }
    return 1;
}

// Tab moves the focus inside the hosted form instead of leaving the control.
int ProjectControl::FilterKeyMessage(MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        return 1;
    }
    if (msg->message == WM_CHAR) return static_cast<int>(SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam));
    return 0;
}

// Only an open control's frame window is treated specially; in place, the size arrives through
// AcceptExtent.
LRESULT ProjectControl::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Has(StateOpen)) {
        if (message == WM_SIZE && instance) {
            // The client size is packed into lParam: 0x00C80140 gives a width of 320 and a height
            // of 200.
            RECT bounds = {0, 0, LOWORD(lParam), HIWORD(lParam)};
            AsInstance(instance)->SetRect(&bounds);
        } else if (message == WM_CLOSE) {
            // The site is told and the form hidden first, because DefWindowProcA below answers
            // WM_CLOSE by destroying the window.
            if (ClientSite()) ClientSite()->OnShowWindow(FALSE);
            if (instance) AsInstance(instance)->Hide();
            state_ &= ~StateOpen;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // wParam is compared whole, so its high word, the notification code, must be 0, which is a
    // button click.
    if (message == WM_CLOSE || (message == WM_COMMAND && wParam == IDOK)) {
        EndDialog(dialog, 0);
        return 1;
    }
    return message == WM_INITDIALOG ? 1 : 0;
}

HRESULT ProjectControl::AboutBox() {
    EnableFrameModeless(true);
    DialogBoxParamA(ModuleHandle(), MAKEINTRESOURCEA(AboutDialog), GetActiveWindow(), AboutBoxProc, 0);
    EnableFrameModeless(false);
    return S_OK;
}

// Only Link has a display text. Other properties give S_FALSE and a null string, which leaves the
// display to the caller.
HRESULT ProjectControl::GetDisplayString(DISPID dispid, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return dispid == LinkDispid ? GetLink(out) : S_FALSE;
}

HRESULT ProjectControl::MapPropertyToPage(DISPID dispid, CLSID* out) {
    if (!out) return E_POINTER;
    if (dispid != LinkDispid) return S_FALSE;
    *out = CLSID_GeneralPage;
    return S_OK;
}

// Until Attach succeeds no pointer has been handed out, so a plain delete is enough. The inner
// unknown is returned because an aggregating outer object must hold that one rather than an
// interface that delegates back to itself.
IUnknown* CreateProjectControl(IUnknown* outer) {
    auto* object = new (std::nothrow) ProjectControl(outer);
    if (!object) return nullptr;
    if (!object->Attach()) {
        delete object;
        return nullptr;
    }
    return object->InnerUnknown();
}

}
