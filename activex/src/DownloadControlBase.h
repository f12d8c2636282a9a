// A control that fetches data from URLs through URL monikers, one bind-status callback per
// download, and answers a container's safety questions (IObjectSafety).
#pragma once
#include <objsafe.h>
#include <urlmon.h>
#include "ControlBase.h"

namespace kvole {

class DownloadControlBase : public ControlBase, public IObjectSafety {
public:
    // The data id of a fetch into a file: its binding delivers all data before
    // StartDownload returns.
    static constexpr DWORD FetchDataId = 102;

    DownloadControlBase(IUnknown* outer, int32_t row, void* objectInterface)
        : ControlBase(outer, row, objectInterface) {}
    ~DownloadControlBase() override;

    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return ControlBase::QueryInterface(riid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ControlBase::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ControlBase::Release(); }

    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

    virtual HRESULT OnDownloadData(DWORD, DWORD, IStream*, DWORD) { return S_OK; }
    virtual HRESULT OnDownloadProgress(DWORD, ULONG, ULONG, ULONG, LPCWSTR) { return S_OK; }

    HRESULT GetBindHost();
    HRESULT CreateDownloadMoniker(LPCWSTR url, IMoniker** out);
    HRESULT StartDownload(LPCWSTR url, DWORD id);

private:
    IBindHost* bindHost_ = nullptr;
};

// The bind-status callback of one download: it hands the data and progress to its control.
class DownloadCallback final : public IBindStatusCallback {
public:
    DownloadCallback(DownloadControlBase* control, DWORD id);
    ~DownloadCallback();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override;
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override;
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO* info) override;
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD flags, DWORD size, FORMATETC*, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    DownloadControlBase* control_;   // held through its IOleObject until the binding stops
    DWORD id_;
    IBinding* binding_ = nullptr;
    LONG count_ = 0;
    IStream* stream_ = nullptr;
};

// Hyperlink navigation on behalf of a control: the container's hyperlink frame, else a
// browser object up the chain of containers, else the web browser program.
HRESULT NavigateToString(LPCWSTR url, LPCWSTR location, LPCWSTR targetFrame, IUnknown* unknown, IBindCtx* bindContext,
                         IBindStatusCallback* bindCallback, DWORD flags, DWORD reserved);
// Walks up the chain of OLE containers from a control for an interface or a service.
HRESULT FindContainerService(IUnknown* unknown, REFIID interfaceIID, void** interfaceOut, REFGUID serviceSID,
                             REFIID serviceIID, void** serviceOut);
// Whether the text may be handed to the web browser program: an http, https or ftp URL
// without blanks, quotes or control characters, so it stays one argument.
bool IsBrowsableUrl(const wchar_t* url);

}
