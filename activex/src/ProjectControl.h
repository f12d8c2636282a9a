// The project control: the ActiveX control that runs one project component inside an OLE
// container (the form as a child of the control window), saves what it shows in the
// container, forwards the component's control events to the container and exposes the
// component through dynamic dispatch.
#pragma once
#include <string>
#include "KvOleInterface.h"
#include "DownloadControlBase.h"
#include "RecordedError.h"

class KvComponent;

namespace kvole {

class ControlEventSink;

class ProjectControl final : public DownloadControlBase, public IDataObject, public IPerPropertyBrowsing {
public:
    // The row every project control keeps, whichever CLSID made it.
    static constexpr int32_t ControlRow = 1;

    explicit ProjectControl(IUnknown* outer);
    ~ProjectControl() override;
    // Ties the new object to the environment and makes its event sink; false on failure.
    bool Attach();

    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return ControlBase::QueryInterface(riid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ControlBase::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ControlBase::Release(); }

    // The saved state in the container and a new control's first component.
    HRESULT LoadState(StateMedium* medium) override;
    HRESULT SaveState(StateMedium* medium) override;
    int InitNewState() override;

    // The control window and the hosted form inside it.
    ATOM RegisterWindowClass() override;
    void PrepareWindowCreation() override;
    void WindowCreated() override;
    void PrepareWindowDestruction() override;
    HRESULT DrawContent(HDC dc, const RECT* bounds, const RECT* windowBounds, HDC targetDevice) override;
    int AcceptExtent(SIZEL* size) override;
    int FilterKeyMessage(MSG* msg) override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT OnDownloadData(DWORD id, DWORD flags, IStream* stream, DWORD size) override;

    HRESULT GetLink(BSTR* out);
    HRESULT PutLink(BSTR path);
    HRESULT AboutBox();
    bool IsLinked() const { return linked_; }
    bool IsLoaded() const { return loaded_; }

    // The fetch of FetchURL: url's data into localFile; false when the file could not be
    // made or the transfer failed.
    bool FetchIntoFile(const char* url, const char* localFile);

    // IDataObject: a metafile picture of the hosted component.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    // IPerPropertyBrowsing
    HRESULT STDMETHODCALLTYPE GetDisplayString(DISPID dispid, BSTR* out) override;
    HRESULT STDMETHODCALLTYPE MapPropertyToPage(DISPID dispid, CLSID* out) override;
    HRESULT STDMETHODCALLTYPE GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return S_FALSE; }

private:
    // The steps that close every way of obtaining a hosted instance.
    KvStatus ActivateHostedInstance();
    // Replaces the hosted instance (the old one is hidden, closed and released).
    void ReplaceInstance(KvComponent* made);
    // Hides, closes, disconnects and releases an instance this control showed.
    void CloseInstance(KvObject* shown);
    // Each reading of the saved state; `found` tells whether the state has its form, so
    // that its failure is the one the user is shown.
    KvStatus LoadContainerProject(StateMedium* medium, bool& imageFound);
    KvStatus LoadLinkRecord(StateMedium* medium, bool& found, bool& imageFound);
    KvStatus LoadDescriptionTree(StateMedium* medium);
    RecordedError ActivationError();
    // Why the component of the path cannot be had, from the environment's error of it.
    RecordedError LinkNotFollowedError(const std::string& path);
    void DropHostedInstance();
    HRESULT SaveLinkRecord(StateMedium* medium);
    HRESULT SaveContainerProject(StateMedium* medium);
    HRESULT MetafilePicture(METAFILEPICT* picture);
    void ShowLastError();
    HRESULT FailWith(const RecordedError& error);

    struct Dispatch final : public IKvOle {
        explicit Dispatch(ProjectControl* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* out) override { return owner->GetTypeInfoCount(out); }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override {
            return owner->AutoObject::GetTypeInfo(index, lcid, out);
        }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* out) override {
            return owner->GetIDsOfNames(riid, names, count, lcid, out);
        }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
            return owner->AutoObject::Invoke(dispid, riid, lcid, flags, params, result, exception, argError);
        }
        HRESULT STDMETHODCALLTYPE get_Link(BSTR* out) override { return owner->GetLink(out); }
        HRESULT STDMETHODCALLTYPE put_Link(BSTR path) override { return owner->PutLink(path); }
        HRESULT STDMETHODCALLTYPE AboutBox() override { return owner->AboutBox(); }
        ProjectControl* owner;
    };

    struct ErrorSupport final : public ISupportErrorInfo {
        explicit ErrorSupport(ProjectControl* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
            return owner->AutoObject::InterfaceSupportsErrorInfo(riid);
        }
        ProjectControl* owner;
    };

    Dispatch dispatch_{this};
    ErrorSupport errorSupport_{this};
    ControlEventSink* eventSink_ = nullptr;
    KvComponent* project_ = nullptr;   // the container project this control added to the environment
    std::string linkPath_;
    bool linked_ = false;
    bool loaded_ = false;
    HANDLE downloadFile_ = INVALID_HANDLE_VALUE;
    bool downloadFailed_ = false;
    IDataAdviseHolder* dataAdviseHolder_ = nullptr;
    std::string windowTitleText_;
};

}
