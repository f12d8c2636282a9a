// The COM object behind each property page: IPropertyPage2 for the property frame, the
// page's modeless dialog, the objects the page edits and its dirty state. The derived page
// supplies the dialog procedure and answers the private messages the base sends it.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <vector>
#include "ComObjectBase.h"

namespace kvole {

// Private messages to the page dialog; lParam is the address of an HRESULT the page sets.
enum PageMessage : UINT {
    PageObjectsChanged = WM_USER + 100,   // load the controls from the objects (starts 0)
    PageApply = WM_USER + 101,            // write the values to the objects (starts 0)
    PageEditProperty = WM_USER + 102,     // wParam: the DISPID to focus (starts E_NOTIMPL)
    PageObjectsGoing = WM_USER + 103,     // the objects are about to be released
};

class PropertyPageBase : public ComObjectBase {
public:
    PropertyPageBase(IUnknown* outer, int32_t row);
    ~PropertyPageBase() override;

    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    // The page's dialog procedure; its result is the dialog procedure's.
    virtual INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HRESULT SetPageSite(IPropertyPageSite* site);
    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal);
    HRESULT Deactivate();
    HRESULT GetPageInfo(PROPPAGEINFO* info);
    HRESULT SetObjects(ULONG count, IUnknown** objects);
    HRESULT Show(UINT command);
    HRESULT Move(LPCRECT rect);
    HRESULT IsPageDirty();
    HRESULT Apply();
    HRESULT Help(LPCOLESTR helpDirectory);
    HRESULT TranslateAccelerator(MSG* message);
    HRESULT EditProperty(DISPID dispid);

    HWND Dialog() const { return dialog_; }

protected:
    // The next non-null object at or after position, which moves past it; at the end null
    // and position -1. FirstObject starts at 0.
    IUnknown* FirstObject(int32_t& position);
    IUnknown* NextObject(int32_t& position);
    // Marks the page dirty and tells the site it may validate.
    void MakeDirty();
    bool IsDirty() const { return (flags_ & DirtyFlag) != 0; }

private:
    static constexpr uint32_t ParentedFlag = 0x1, DirtyFlag = 0x2;
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A frame whose property sheet page forwards no PSN_APPLY to its IPropertyPage (Wine's
    // OleCreatePropertyFrame) would drop what the user typed on OK: the page hears the
    // sheet's PSN_APPLY on the window the frame gives it and applies itself.
    static LRESULT CALLBACK SheetPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void HookSheetPage(HWND parent);
    void UnhookSheetPage();
    HRESULT CreatePageDialog();
    HRESULT SendToPage(UINT message, WPARAM wParam, HRESULT start);
    void ReleaseObjects();

    struct Page final : public IPropertyPage2 {
        explicit Page(PropertyPageBase* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override { return owner->SetPageSite(site); }
        HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override {
            return owner->Activate(parent, rect, modal);
        }
        HRESULT STDMETHODCALLTYPE Deactivate() override { return owner->Deactivate(); }
        HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override { return owner->GetPageInfo(info); }
        HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override {
            return owner->SetObjects(count, objects);
        }
        HRESULT STDMETHODCALLTYPE Show(UINT command) override { return owner->Show(command); }
        HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override { return owner->Move(rect); }
        HRESULT STDMETHODCALLTYPE IsPageDirty() override { return owner->IsPageDirty(); }
        HRESULT STDMETHODCALLTYPE Apply() override { return owner->Apply(); }
        HRESULT STDMETHODCALLTYPE Help(LPCOLESTR directory) override { return owner->Help(directory); }
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override {
            return owner->TranslateAccelerator(message);
        }
        HRESULT STDMETHODCALLTYPE EditProperty(DISPID dispid) override { return owner->EditProperty(dispid); }
        PropertyPageBase* owner;
    };

    Page page_{this};
    IPropertyPageSite* pageSite_ = nullptr;
    HWND dialog_ = nullptr;
    HWND sheetPage_ = nullptr;   // the property sheet page window heard for PSN_APPLY
    std::vector<IUnknown*> objects_;
    uint32_t flags_ = 0;
    int32_t row_;
};

}
