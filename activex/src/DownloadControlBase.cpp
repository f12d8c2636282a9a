// URL download through URL monikers and the container's safety questions.
#include "DownloadControlBase.h"
#include <new>

namespace kvole {

DownloadControlBase::~DownloadControlBase() {
    if (bindHost_) bindHost_->Release();
}

// Answers only for the interface this class adds and leaves the rest to ControlBase. The reference
// taken here belongs to the caller.
HRESULT DownloadControlBase::InternalQueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IObjectSafety)) {
        *out = static_cast<IObjectSafety*>(this);
        AddRef();
        return S_OK;
    }
    return ControlBase::InternalQueryInterface(riid, out);
}

// Only loading from a stream is declared safe for untrusted data; other interfaces report
// no safety options.
HRESULT DownloadControlBase::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) {
    if (!supported || !enabled) return E_POINTER;
    const DWORD options = IsEqualIID(riid, IID_IPersistStreamInit) ? INTERFACESAFE_FOR_UNTRUSTED_DATA : 0;
    *supported = options;
    *enabled = options;
    return S_OK;
}

HRESULT DownloadControlBase::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD) {
    if ((mask & INTERFACESAFE_FOR_UNTRUSTED_CALLER) && IsEqualIID(riid, IID_IDispatch)) return S_OK;
    if ((mask & INTERFACESAFE_FOR_UNTRUSTED_DATA) && IsEqualIID(riid, IID_IPersistStreamInit)) return S_OK;
    return E_NOINTERFACE;
}

// Asks the client site for the bind host in two ways: first as a service through IServiceProvider,
// then as an interface of the site itself. A success is cached in bindHost_ until the destructor
// releases it; a failure is not, so the next call asks again.
HRESULT DownloadControlBase::GetBindHost() {
    if (bindHost_) return S_OK;
    IOleClientSite* site = ClientSite();
    if (!site) return E_FAIL;
    IServiceProvider* provider = nullptr;
    HRESULT result = site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider));
    if (SUCCEEDED(result)) {
        result = provider->QueryService(SID_IBindHost, IID_IBindHost, reinterpret_cast<void**>(&bindHost_));
        provider->Release();
    }
    if (FAILED(result) || !bindHost_) {
        // Cleared before the second attempt, so nothing left by the failed service query can be
        // taken for a host.
        bindHost_ = nullptr;
        result = site->QueryInterface(IID_IBindHost, reinterpret_cast<void**>(&bindHost_));
        if (FAILED(result)) bindHost_ = nullptr;
    }
    return result;
}

HRESULT DownloadControlBase::CreateDownloadMoniker(LPCWSTR url, IMoniker** out) {
    *out = nullptr;
    // The result is ignored on purpose: having no bind host is a normal case, and the test of
    // bindHost_ below then falls through to a plain URL moniker.
    GetBindHost();
    if (bindHost_ && SUCCEEDED(bindHost_->CreateMoniker(const_cast<LPOLESTR>(url), nullptr, out, 0)) && *out) return S_OK;
    *out = nullptr;
    return CreateURLMoniker(nullptr, url, out);
}

// Binds the URL to a stream and hands the data to OnDownloadData through a DownloadCallback
// carrying `id`. With FetchDataId the data arrives before this returns; with other ids the binding
// is asked to run asynchronously.
HRESULT DownloadControlBase::StartDownload(LPCWSTR url, DWORD id) {
    IMoniker* moniker = nullptr;
    HRESULT result = CreateDownloadMoniker(url, &moniker);
    if (FAILED(result)) return result;
    IBindCtx* context = nullptr;
    result = CreateBindCtx(0, &context);
    if (FAILED(result)) {
        moniker->Release();
        return result;
    }
    auto* callback = new (std::nothrow) DownloadCallback(this, id);
    if (!callback) {
        context->Release();
        moniker->Release();
        return E_OUTOFMEMORY;
    }
    // The count starts at 0, so this makes it 1 and keeps the callback alive across registering
    // and revoking. The Release at the end gives up this reference, also when registration failed.
    callback->AddRef();
    result = RegisterBindStatusCallback(context, callback, nullptr, 0);
    if (SUCCEEDED(result)) {
        IUnknown* object = nullptr;
        result = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&object));
        // The data reaches the control through OnDataAvailable, so a stream returned directly is
        // just released.
        if (object) object->Release();
        RevokeBindStatusCallback(context, callback);
    }
    context->Release();
    moniker->Release();
    callback->Release();
    return result;
}

// Holds a reference on the control so that it outlives the binding. OnStopBinding gives it back,
// or the destructor if the binding never reported its stop.
DownloadCallback::DownloadCallback(DownloadControlBase* control, DWORD id) : control_(control), id_(id) {
    static_cast<IOleObject*>(control_)->AddRef();
}

DownloadCallback::~DownloadCallback() {
    if (control_) static_cast<IOleObject*>(control_)->Release();
    if (binding_) binding_->Release();
    if (stream_) stream_->Release();
}

HRESULT DownloadCallback::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *out = static_cast<IBindStatusCallback*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DownloadCallback::AddRef() { return static_cast<ULONG>(++count_); }

ULONG DownloadCallback::Release() {
    // The new count is kept in a local because count_ is gone once the object has deleted itself.
    LONG left = --count_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT DownloadCallback::OnStartBinding(DWORD, IBinding* binding) {
    // The new binding is referenced before the old one is released, so being handed the same
    // binding twice cannot destroy it in between.
    if (binding) binding->AddRef();
    if (binding_) binding_->Release();
    binding_ = binding;
    return S_OK;
}

HRESULT DownloadCallback::OnLowResource(DWORD) {
    if (binding_) binding_->Abort();
    return S_OK;
}

HRESULT DownloadCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) {
    return control_ ? control_->OnDownloadProgress(id_, progress, progressMax, statusCode, statusText) : S_OK;
}

// Drops the binding and the control, which ends their mutual hold. Both pointers become null, so
// the destructor does not release them again and later progress or data calls return S_OK without
// reaching the control. The stream stays until the destructor.
HRESULT DownloadCallback::OnStopBinding(HRESULT, LPCWSTR) {
    if (binding_) binding_->Release();
    binding_ = nullptr;
    if (control_) static_cast<IOleObject*>(control_)->Release();
    control_ = nullptr;
    return S_OK;
}

HRESULT DownloadCallback::GetBindInfo(DWORD* flags, BINDINFO* info) {
    // FetchDataId gets no asynchronous flag, which is what makes its bind complete within
    // StartDownload.
    if (!flags) return E_POINTER;
    *flags = id_ == DownloadControlBase::FetchDataId ? BINDF_PULLDATA
                                                        : BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA;
    // The caller's record is left as it came, but for its size field it must stay valid.
    (void)info;
    return S_OK;
}

HRESULT DownloadCallback::OnDataAvailable(DWORD flags, DWORD size, FORMATETC*, STGMEDIUM* medium) {
    // Only the first stream is kept, with its own reference because the medium belongs to the
    // caller. Later notifications pass that same stream on.
    if (!stream_ && medium && medium->tymed == TYMED_ISTREAM && medium->pstm) {
        stream_ = medium->pstm;
        stream_->AddRef();
    }
    if (!control_ || !stream_) return S_OK;
    return control_->OnDownloadData(id_, flags, stream_, size);
}

}
