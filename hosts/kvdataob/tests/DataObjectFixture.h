// An environment started in the test process as a host starts it, with the sample project
// opened (made once per process by the examples' generator), and OleDataObjects made by
// class name as the form components make them.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <string>
#include "HostStart.h"
#include "LastErrorText.h"
#include "ProgramFolder.h"
#include "kv/CompDesc.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/OleDataObject.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace kvdataobtest {

class Environment {
public:
    static Environment& Get() {
        static Environment environment;
        return environment;
    }
    ProjectCache* Cache() const { return cache_; }
    const std::string& SampleFolder() const { return sampleFolder_; }
    std::string SampleProject() const { return sampleFolder_ + "\\AddressBook.kvd"; }

    // The description a path names, with one reference, or null.
    CompDesc* Find(const char* path) {
        KvComponent* found = nullptr;
        if (!cache_ || cache_->FindByPath(path, &found, 1) != 0) return nullptr;
        return static_cast<CompDesc*>(found);
    }
    OleDataObject* NewDataObject() {
        KvObject* made = nullptr;
        if (!cache_ || cache_->CreateComponent("OleDataObject", &made) != 0) return nullptr;
        return static_cast<OleDataObject*>(made);
    }
    // "code message" of the thread's last recorded error, "<none>" without one.
    std::string LastError() { return LastErrorText(cache_, true); }
    void ClearErrors() { ::ClearErrors(cache_); }

private:
    Environment() {
        OleInitialize(nullptr);
        sampleFolder_ = MakeSampleProject(ProgramFolder(), "elvane-kvdataob", nullptr);
        cache_ = StartHostEnvironment(ProgramFolder());
        KvComponent* project = nullptr;
        if (cache_ && !sampleFolder_.empty()) cache_->OpenProject(SampleProject().c_str(), &project);
        if (project) project->Release();
    }
    // Kept for the life of the process, with the Loader that made it.
    ProjectCache* cache_ = nullptr;
    std::string sampleFolder_;
};

// A data object offering the description a path names, in each of the kinds given.
struct Offer {
    OleDataObject* object = nullptr;
    IDataObject* data = nullptr;
    Offer(const char* path, std::initializer_list<int32_t> kinds) {
        object = Environment::Get().NewDataObject();
        CompDesc* description = Environment::Get().Find(path);
        bool offered = object && description;
        for (int32_t kind : kinds)
            offered = offered && object->AddFormat(kind) == 0 && object->SetComponent(kind, description) == 0;
        if (offered) object->GetDataObject(&data);
        if (description) description->Release();
    }
    ~Offer() {
        if (data) data->Release();
        if (object) object->Release();
    }
    Offer(const Offer&) = delete;
    Offer& operator=(const Offer&) = delete;
};

inline CLIPFORMAT Format(const char* name) { return CLIPFORMAT(RegisterClipboardFormatA(name)); }
inline FORMATETC Entry(CLIPFORMAT format, DWORD medium) { return {format, nullptr, DVASPECT_CONTENT, -1, medium}; }

// A data object of another program that serves one medium for one format.
class ForeignDataObject : public IDataObject {
public:
    explicit ForeignDataObject(CLIPFORMAT format) : format_(format) {}
    virtual ~ForeignDataObject() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        return format->cfFormat == format_ ? Serve(medium) : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format->cfFormat == format_ ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

protected:
    // The medium for the one format; the caller releases it.
    virtual HRESULT Serve(STGMEDIUM* medium) = 0;

private:
    CLIPFORMAT format_;
};

// A foreign data object that serves a storage.
class Foreign : public ForeignDataObject {
public:
    Foreign(CLIPFORMAT format, IStorage* storage) : ForeignDataObject(format), storage_(storage) {}

protected:
    HRESULT Serve(STGMEDIUM* medium) override {
        if (!storage_) return DV_E_FORMATETC;
        storage_->AddRef();
        *medium = STGMEDIUM{TYMED_ISTORAGE, {}, nullptr};
        medium->pstg = storage_;
        return S_OK;
    }

private:
    IStorage* storage_;
};

}
