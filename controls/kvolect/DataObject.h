// The data object through which a KVOleCT control offers its object to the clipboard,
// and its format enumerator.
#pragma once
#include "Tenant.h"

class TenantDataObject final : public IDataObject {
public:
    TenantDataObject(IDataObject* source, IStorage* storage, HGLOBAL picture, REFCLSID clsid);
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++count_); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP DUnadvise(DWORD connection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override;

private:
    ~TenantDataObject();
    LONG count_ = 1;
    IDataObject* source_;
    OBJECTDESCRIPTOR descriptor_ = {};
    HGLOBAL picture_;
    IStorage* storage_;
};

// The data object's own formats: "Embedded Object", "Object Descriptor", CF_METAFILEPICT.
enum : UINT { kOwnFormatCount = 3 };
FORMATETC OwnFormat(UINT position);
