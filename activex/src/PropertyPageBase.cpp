/*
 * Runs the dialog behind a COM property page, from hidden creation through editing to release.
 * Activate or GetPageInfo makes the dialog, and its first message ties it to the page object
 * through GWLP_USERDATA, so that messages reach the derived page's PageDialogProc. Loading,
 * applying and letting go of the objects travel the same way, as private messages. Objects may be
 * set before or after the dialog exists, since creating it sends the load message too.
 */
#include "PropertyPageBase.h"
#include <prsht.h>
#include <string>
#include "ObjectTable.h"
#include "Registration.h"
#include "TextConversion.h"

namespace kvole {
namespace {
// The page whose dialog CreateDialogParam is making on this thread: the dialog procedure
// takes it up with the dialog's first message.
thread_local PropertyPageBase* pageBeingCreated = nullptr;
// Differs from 0, which marks a dialog no page has taken up yet: a dialog let go must not be
// handed to pageBeingCreated.
constexpr LONG_PTR PageLetGo = -1;

const PageInfo* RowOf(int32_t row) {
    return ObjectTable[row].kind == KindPropertyPage ? static_cast<const PageInfo*>(ObjectTable[row].info) : nullptr;
}

// A string of the library's table in memory of the COM task allocator, or null.
LPOLESTR TableTaskText(UINT id) {
    char text[512] = "";
    return LoadStringA(ModuleHandle(), id, text, sizeof text) > 0 ? TaskText(text) : nullptr;
}

// Page dialogs are made as hidden children of a window of this thread that is never
// shown, and move under the frame's window when the frame first activates them.
HWND ParkingWindow() {
    static const char* const className = "KvOlePageParking";
    // One per thread, because a window's messages are handled by the thread that created it.
    thread_local HWND parking = nullptr;
    if (parking && IsWindow(parking)) return parking;
    WNDCLASSA parkingClass = {};
    parkingClass.lpfnWndProc = DefWindowProcA;
    parkingClass.hInstance = ModuleHandle();
    parkingClass.lpszClassName = className;
    RegisterClassA(&parkingClass);   // fails harmlessly once registered
    parking = CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ModuleHandle(), nullptr);
    return parking;
}

// The window properties of a heard sheet page: its page object and its own procedure.
const char PageProperty[] = "KvOlePropertyPage";
const char ProcedureProperty[] = "KvOleSheetPageProcedure";

// A property sheet page: a dialog whose parent is a dialog with the sheet's tab control.
bool IsPropertySheetPage(HWND window) {
    HWND sheet = window ? GetParent(window) : nullptr;
    char name[16] = "";
    // A class name over 15 characters arrives cut short, which cannot make it equal the six of
    // #32770. FindWindowExA looks only at direct children of the parent.
    return sheet && GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0 &&
           FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr) != nullptr;
}
}

// The base receives the address of page_ before that member is constructed, so it may store the
// pointer but not call through it.
PropertyPageBase::PropertyPageBase(IUnknown* outer, int32_t row) : ComObjectBase(outer, &page_), row_(row) {}

PropertyPageBase::~PropertyPageBase() {
    if (dialog_) {
        // The derived part is already destroyed here, so PageDialogProc can no longer be called;
        // the mark makes DialogProcedure return first. With dialog_ null, ReleaseObjects below
        // sends no message either.
        SetWindowLongPtrA(dialog_, GWLP_USERDATA, PageLetGo);
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
    UnhookSheetPage();
    ReleaseObjects();
    if (pageSite_) pageSite_->Release();
}

HRESULT PropertyPageBase::InternalQueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IPropertyPage) || IsEqualIID(riid, IID_IPropertyPage2)) {
        *out = &page_;
        page_.AddRef();
        return S_OK;
    }
    return ComObjectBase::InternalQueryInterface(riid, out);
}

INT_PTR CALLBACK PropertyPageBase::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LONG_PTR word = GetWindowLongPtrA(window, GWLP_USERDATA);
    if (word == PageLetGo) return FALSE;
    auto* page = reinterpret_cast<PropertyPageBase*>(word);
    if (!page) {
        page = pageBeingCreated;
        if (!page) return FALSE;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
        // Set here and not only after CreateDialogParamA returns, so the page can already use
        // Dialog() while handling WM_INITDIALOG.
        page->dialog_ = window;
    }
    return page->PageDialogProc(window, message, wParam, lParam);
}

HRESULT PropertyPageBase::CreatePageDialog() {
    if (dialog_) return S_OK;
    const PageInfo* info = RowOf(row_);
    if (!info) return E_UNEXPECTED;
    pageBeingCreated = this;
    // Clears a stale error, so a failure that sets none is reported as E_FAIL.
    SetLastError(0);
    HWND made = CreateDialogParamA(ModuleHandle(), MAKEINTRESOURCEA(info->templateId), ParkingWindow(), DialogProcedure, 0);
    pageBeingCreated = nullptr;
    if (!made) {
        DWORD error = GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    dialog_ = made;
    return SendToPage(PageObjectsChanged, 0, S_OK);
}

HRESULT PropertyPageBase::SendToPage(UINT message, WPARAM wParam, HRESULT start) {
    // The page writes into this local, which works because SendMessageA returns only after the
    // message is handled. The start value comes back when there is no dialog or the page leaves it
    // alone.
    HRESULT answer = start;
    if (dialog_) SendMessageA(dialog_, message, wParam, reinterpret_cast<LPARAM>(&answer));
    return answer;
}

HRESULT PropertyPageBase::SetPageSite(IPropertyPageSite* site) {
    if (pageSite_) pageSite_->Release();
    pageSite_ = site;
    if (pageSite_) pageSite_->AddRef();
    return S_OK;
}

HRESULT PropertyPageBase::Activate(HWND parent, LPCRECT rect, BOOL) {
    HRESULT made = CreatePageDialog();
    // Tests the dialog and not the result: a page whose load message failed still has its dialog
    // and is shown.
    if (!dialog_) return FAILED(made) ? made : E_FAIL;
    if (!(flags_ & ParentedFlag)) {
        SetParent(dialog_, parent);
        flags_ |= ParentedFlag;
        HookSheetPage(parent);
    }
    if (rect) Move(rect);
    ShowWindow(dialog_, SW_SHOW);
    return S_OK;
}

// The objects and the dirty flag outlive the dialog; a later Activate makes a new one and loads it
// from the objects.
HRESULT PropertyPageBase::Deactivate() {
    UnhookSheetPage();
    if (dialog_) {
        HWND going = dialog_;
        SetWindowLongPtrA(going, GWLP_USERDATA, PageLetGo);
        dialog_ = nullptr;
        DestroyWindow(going);
    }
    flags_ &= ~ParentedFlag;
    return S_OK;
}

HRESULT PropertyPageBase::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    const PageInfo* row = RowOf(row_);
    if (!row) return E_UNEXPECTED;
    CreatePageDialog();
    *info = {};
    info->pszTitle = TableTaskText(row->title);
    info->pszDocString = TableTaskText(row->docString);
    info->pszHelpFile = TaskText(row->helpFile ? row->helpFile : "");
    info->dwHelpContext = row->helpContext;
    if (!info->pszTitle || !info->pszDocString || !info->pszHelpFile) {
        CoTaskMemFree(info->pszTitle);
        CoTaskMemFree(info->pszDocString);
        CoTaskMemFree(info->pszHelpFile);
        *info = {};
        return E_OUTOFMEMORY;
    }
    info->cb = sizeof *info;
    RECT bounds = {};
    // A window from 100 to 350 across gives a width of 250. Without a dialog the size stays zero
    // and the call still succeeds.
    if (dialog_ && GetWindowRect(dialog_, &bounds)) info->size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    return S_OK;
}

HRESULT PropertyPageBase::SetObjects(ULONG count, IUnknown** objects) {
    ReleaseObjects();
    if (count == 0) return S_OK;
    if (!objects) return E_POINTER;
    try {
        objects_.assign(objects, objects + count);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // References are taken only after the copy succeeded, so a failed allocation leaves none to
    // give back.
    for (IUnknown* object : objects_)
        if (object) object->AddRef();
    if (!dialog_) return S_OK;
    HRESULT answer = SendToPage(PageObjectsChanged, 0, S_OK);
    if (SUCCEEDED(answer)) flags_ &= ~DirtyFlag;
    return answer;
}

HRESULT PropertyPageBase::Show(UINT command) {
    if (!dialog_) return E_UNEXPECTED;
    ShowWindow(dialog_, static_cast<int>(command));
    return S_OK;
}

HRESULT PropertyPageBase::Move(LPCRECT rect) {
    if (!dialog_) return E_UNEXPECTED;
    if (!rect) return E_POINTER;
    SetWindowPos(dialog_, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT PropertyPageBase::IsPageDirty() { return IsDirty() ? S_OK : S_FALSE; }

HRESULT PropertyPageBase::Apply() {
    if (!dialog_) return E_UNEXPECTED;
    HRESULT answer = SendToPage(PageApply, 0, S_OK);
    if (FAILED(answer)) return answer;
    if (IsDirty()) {
        // Cleared before the site is told, so a site that calls IsPageDirty from OnStatusChange
        // gets S_FALSE. A failed apply has returned above with the page still dirty.
        flags_ &= ~DirtyFlag;
        if (pageSite_) pageSite_->OnStatusChange(PROPPAGESTATUS_DIRTY);
    }
    return S_OK;
}

// The help file is the row's, found in the directory the frame names (when it names one).
HRESULT PropertyPageBase::Help(LPCOLESTR helpDirectory) {
    const PageInfo* row = RowOf(row_);
    if (!row || !row->helpFile) return E_FAIL;
    std::string file = helpDirectory && *helpDirectory ? AnsiFromWide(helpDirectory) : std::string();
    if (!file.empty() && file.back() != '\\' && file.back() != '/') file += '\\';
    file += row->helpFile;
    return WinHelpA(dialog_, file.c_str(), HELP_CONTEXT, row->helpContext) ? S_OK : E_FAIL;
}

HRESULT PropertyPageBase::TranslateAccelerator(MSG* message) {
    return dialog_ && message && IsDialogMessageA(dialog_, message) ? S_OK : S_FALSE;
}

HRESULT PropertyPageBase::EditProperty(DISPID dispid) {
    return SendToPage(PageEditProperty, static_cast<WPARAM>(dispid), E_NOTIMPL);
}

IUnknown* PropertyPageBase::FirstObject(int32_t& position) {
    position = 0;
    return NextObject(position);
}

IUnknown* PropertyPageBase::NextObject(int32_t& position) {
    // With objects A, null, B: FirstObject gives A and position 1, the next call skips the null
    // and gives B and position 3, and the one after gives null and -1, where further calls stay.
    // The pointers carry no added reference and hold only while objects_ keeps them.
    for (; position >= 0 && static_cast<size_t>(position) < objects_.size(); ++position) {
        if (objects_[static_cast<size_t>(position)]) return objects_[static_cast<size_t>(position++)];
    }
    position = -1;
    return nullptr;
}

void PropertyPageBase::MakeDirty() {
    flags_ |= DirtyFlag;
    if (pageSite_) pageSite_->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

void PropertyPageBase::ReleaseObjects() {
    if (objects_.empty()) return;
    // Sent while the references are still held, so the page can still use the objects as it lets
    // go.
    SendToPage(PageObjectsGoing, 0, S_OK);
    for (IUnknown* object : objects_)
        if (object) object->Release();
    objects_.clear();
}

void PropertyPageBase::HookSheetPage(HWND parent) {
    if (sheetPage_ || !IsPropertySheetPage(parent) || GetPropA(parent, PageProperty)) return;
    auto previous = SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetPageProcedure));
    if (!previous) return;
    SetPropA(parent, ProcedureProperty, reinterpret_cast<HANDLE>(previous));
    // The window holds a plain pointer without a reference, so UnhookSheetPage has to run before
    // this object is gone.
    SetPropA(parent, PageProperty, this);
    sheetPage_ = parent;
}

// The page's own procedure comes back when it is still the one in place; otherwise the
// hook stays in the chain and only forwards from now on.
void PropertyPageBase::UnhookSheetPage() {
    if (!sheetPage_) return;
    HWND page = sheetPage_;
    sheetPage_ = nullptr;
    if (!IsWindow(page)) return;
    RemovePropA(page, PageProperty);
    // When another procedure was installed on top, the procedure property is kept, because the
    // hook still needs it to forward.
    if (GetWindowLongPtrA(page, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(SheetPageProcedure)) return;
    SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropA(page, ProcedureProperty)));
}

// A failed apply keeps the sheet open on the page; a frame that applies the page itself
// then finds it clean.
LRESULT CALLBACK PropertyPageBase::SheetPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* page = static_cast<PropertyPageBase*>(GetPropA(window, PageProperty));
    // Read before anything else runs: UnhookSheetPage may remove the property, and this message
    // must still reach the former procedure.
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, ProcedureProperty));
    // This is a window procedure, so its return value is the notification's result, with no
    // DWLP_MSGRESULT. A clean page or a successful apply lets the message go on to the former
    // procedure.
    if (message == WM_NOTIFY && page && lParam && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY) &&
        page->IsDirty() && FAILED(page->Apply()))
        return PSNRET_INVALID_NOCHANGEPAGE;
    // WM_NCDESTROY is the last message a window gets, so sheetPage_ is cleared now, before the
    // handle can be reused.
    if (message == WM_NCDESTROY && page) page->UnhookSheetPage();
    return previous ? CallWindowProcA(previous, window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

}
