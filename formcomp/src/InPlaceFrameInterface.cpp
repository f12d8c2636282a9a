// The IOleInPlaceFrame the form hands an object active in place: the in-place frame
// window, its border space, one "&File" popup of the container merged into the object's
// menu, and the status bar. It reaches the windows through the container object it holds
// a reference on, so it stays safe to call after its form has gone.
#include "CountedObject.h"
#include "FormContainerObject.h"
#include "InPlaceFrameWindow.h"

namespace formcomp {
namespace {

class InPlaceFrameInterface final : public CountedObject<IOleInPlaceFrame> {
public:
    explicit InPlaceFrameInterface(FormContainerObject* container)
        : container_(container), fileMenu_(CreatePopupMenu()) {
        container_->AddRef();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return AnswerFor(iid, out, {&IID_IOleWindow, &IID_IOleInPlaceUIWindow, &IID_IOleInPlaceFrame});
    }

    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        InPlaceFrameWindow* frame = container_->FrameWindow();
        *out = frame ? frame->GetWindow() : nullptr;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // The frame's client area less the caption, the frame edges, a border and the status
    // bar; never less than empty.
    STDMETHODIMP GetBorder(RECT* out) override {
        if (!out) return E_INVALIDARG;
        if (InPlaceFrameWindow* frame = container_->FrameWindow()) frame->GetClientRect(out);
        out->bottom -= 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                       GetSystemMetrics(SM_CYBORDER) + kStatusBarHeight;
        if (out->bottom < out->top) out->bottom = out->top;
        return S_OK;
    }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override {
        AllowShow();
        return S_OK;
    }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
        if (widths) AllowShow();
        return S_OK;
    }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override {
        return container_->SetActiveObject(object, name);
    }

    STDMETHODIMP InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override {
        AllowShow();
        if (shared) AppendMenuA(shared, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu_), "&File");
        if (widths) {
            widths->width[0] = 1;
            widths->width[2] = 0;
            widths->width[4] = 0;
        }
        return S_OK;
    }
    STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND objectWindow) override {
        InPlaceFrameWindow* frame = container_->FrameWindow();
        HWND window = frame ? frame->GetWindow() : nullptr;
        if (window) ::SetMenu(window, shared && descriptor ? shared : nullptr);
        return OleSetMenuDescriptor(descriptor, window, objectWindow, nullptr, nullptr);
    }
    // Detaches the "&File" popup (the first item) without destroying it.
    STDMETHODIMP RemoveMenus(HMENU shared) override {
        if (shared && GetMenuItemCount(shared) > 0) RemoveMenu(shared, 0, MF_BYPOSITION);
        return S_OK;
    }
    STDMETHODIMP SetStatusText(LPCOLESTR text) override {
        char ansi[256] = "";
        if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi - 1, nullptr, nullptr);
        if (InPlaceFrameWindow* frame = container_->FrameWindow()) frame->SetStatusText(ansi);
        return S_OK;
    }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }

private:
    static constexpr int kStatusBarHeight = 24;

    ~InPlaceFrameInterface() override {
        if (fileMenu_) DestroyMenu(fileMenu_);
        container_->Release();
    }
    // Objects name themselves active before they ask for menus and border space: the
    // permission shows the frame at once when an object is already active.
    void AllowShow() {
        InPlaceFrameWindow* frame = container_->FrameWindow();
        if (!frame) return;
        frame->SetShowAllowed(1);
        if (container_->GetActiveObject()) frame->Show(1);
    }

    FormContainerObject* container_;   // referenced
    HMENU fileMenu_;
};

}  // namespace

IUnknown* NewInPlaceFrameInterface(FormContainerObject* container) {
    return static_cast<IOleInPlaceFrame*>(new InPlaceFrameInterface(container));
}

}  // namespace formcomp
