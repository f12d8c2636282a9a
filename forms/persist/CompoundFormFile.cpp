// The compound-document form file: the records of the flat file, one storage per object
// and one stream per part, in OLE structured storage.
//   root {65E0A1F0-...}
//     "KV Form" {65E0A1F1-...}: "Version", "Class Info", "Object_Form" {...F2},
//       "Object0001".. {...F3}, "Compiled Image" (only with current object code)
//     each object storage: an OLE container control's own elements, "Gross Info", form only
//       "FormWin Info", "Menu", "Menu Scripts", then "Scripts" and "Properties".
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>
#include "FormRecords.h"
#include "ObjectCode.h"
#include "OleData.h"

namespace {

const GUID kRootClass = {0x65E0A1F0, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};
const GUID kFormStorageClass = {0x65E0A1F1, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};
const GUID kFormObjectClass = {0x65E0A1F2, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};
const GUID kObjectClass = {0x65E0A1F3, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};

const DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
const DWORD kCreateRoot = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
const DWORD kOpenStorage = STGM_SHARE_EXCLUSIVE | STGM_READ;
const DWORD kOpenStream = STGM_SHARE_EXCLUSIVE | STGM_READ;

void Report(const char* text) { DebugOutput(kTraceFormat, "OLE Create Failure: %s", text); }

template <typename Interface>
void Release(Interface*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

// Writes one stream with `write`; false (and the failure text traced) when it cannot.
template <typename Write>
bool WriteStream(IStorage* storage, const wchar_t* name, const char* failure, Write write) {
    IStream* stream = nullptr;
    if (FAILED(storage->CreateStream(name, kCreate, 0, 0, &stream))) {
        Report(failure);
        return false;
    }
    bool ok = write(stream);
    stream->Release();
    return ok;
}

template <typename Read>
bool ReadStream(IStorage* storage, const wchar_t* name, Read read) {
    IStream* stream = nullptr;
    if (FAILED(storage->OpenStream(name, nullptr, kOpenStream, 0, &stream))) return false;
    bool ok = read(stream);
    stream->Release();
    return ok;
}

// The elements of an object storage that an OLE container control put there: a copy in
// memory without the engine's own streams, so they do not ride along in the control's data.
IStorage* ControlElements(IStorage* objectStorage) {
    static const wchar_t* const kEngineStreams[] = {L"Gross Info", L"FormWin Info", L"Menu", L"Menu Scripts",
                                                     L"Scripts", L"Properties", nullptr};
    ILockBytes* bytes = nullptr;
    IStorage* copy = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return nullptr;
    HRESULT result = StgCreateDocfileOnILockBytes(bytes, kCreateRoot, 0, &copy);
    bytes->Release();
    if (FAILED(result)) return nullptr;
    if (FAILED(objectStorage->CopyTo(0, nullptr, const_cast<SNB>(kEngineStreams), copy))) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

bool WriteObjectStreams(IStorage* storage, IObject* object) {
    TRForm* form = object->form;
    bool isForm = object == FormObject(form);
    bool ok = WriteStream(storage, L"Gross Info", "CreateStream for 'Gross Info' failed", [&](IStream* s) {
        if (!WriteObjectHead(s, object)) return false;
        TRRaiseMessage(form->instance, form, 43, reinterpret_cast<LPARAM>(s), reinterpret_cast<LPARAM>(object), 0);
        return true;
    });
    if (ok && isForm)
        ok = WriteStream(storage, L"FormWin Info", "CreateStream for 'FormWin Info' failed",
                         [&](IStream* s) { return WriteDfi(s, object); }) &&
             WriteStream(storage, L"Menu", "CreateStream for 'Menu' failed", [&](IStream* s) { return WriteMenuPart(s, form); }) &&
             WriteStream(storage, L"Menu Scripts", "CreateStream for 'MenuScripts' failed", [&](IStream* s) {
                 if (form->menuBar ? !WriteScriptList(s, form->menuBar) : !FileWriteU16(s, 0)) return false;
                 if (form->menuBar)
                     TRRaiseMessage(form->instance, form, 43, reinterpret_cast<LPARAM>(s),
                                    reinterpret_cast<LPARAM>(form->menuBar), 0);
                 return true;
             });
    return ok &&
           WriteStream(storage, L"Scripts", "CreateStream for 'TR Scripts' failed",
                       [&](IStream* s) { return WriteScriptList(s, object); }) &&
           WriteStream(storage, L"Properties", "CreateStream for 'TR Properties' failed",
                       [&](IStream* s) { return WritePropertyPart(s, object); });
}

// An OLE container control's own elements go in first. The storage keeps the class id
// that the control's storage carries (the class of its object, which a load makes the
// object from again); other storages get the object class.
bool WriteObjectStorage(IStorage* parent, IObject* object, const wchar_t* name, const GUID& objectClass,
                        const char* failure) {
    IStorage* storage = nullptr;
    if (FAILED(parent->CreateStorage(name, kCreate, 0, 0, &storage))) {
        Report(failure);
        return false;
    }
    bool ok = true;
    GUID cls = objectClass;
    if (IStorage* own = ControlStorage(object)) {
        STATSTG stat = {};
        ok = SUCCEEDED(own->CopyTo(0, nullptr, nullptr, storage)) && SUCCEEDED(own->Stat(&stat, STATFLAG_NONAME));
        if (ok && !IsEqualCLSID(stat.clsid, CLSID_NULL)) cls = stat.clsid;
        own->Release();
    }
    ok = ok && WriteObjectStreams(storage, object) && SUCCEEDED(storage->SetClass(cls));
    storage->Release();
    return ok;
}

// The highest number of an object storage: the reader looks no further.
constexpr UINT kLastObjectStorage = 9999;

bool WriteFormStorage(IStorage* formStorage, TRForm* form) {
    IObject** order = nullptr;
    bool ok = WriteDocfileRecord(formStorage, form, nullptr) == 0;
    int count = ok ? FormObjectsInFileOrder(form, &order) : 0;
    ok = ok && count > 0;
    for (int i = 0; ok && i < count; ++i) ok = WriteDocfileRecord(formStorage, form, order[i]) == 0;
    MEMFree(order);
    if (ok && form->compileNeeded == 0 && form->objectCode)
        ok = WriteStream(formStorage, L"Compiled Image", "CreateStream for 'Compile Image' failed",
                         [&](IStream* s) { return FileWriteU16(s, 0) && WriteObjectCode(s, form); });
    return ok;
}

bool ToWide(const char* path, wchar_t* wide, int size) {
    return path && MultiByteToWideChar(CP_ACP, 0, path, -1, wide, size) > 0;
}

// OLE container controls that ask the form to keep the document open join `keepers`.
using Keepers = std::vector<IObject*>;
IObject* ReadObjectStorage(IStorage* storage, TRForm* form, FormIoState& state, Keepers& keepers) {
    IObject* object = nullptr;
    if (!ReadStream(storage, L"Gross Info", [&](IStream* s) { return (object = ReadObjectHead(s, form, state)) != nullptr; }))
        return nullptr;
    if (object == FormObject(form)) {
        IObject* menuBar = nullptr;
        bool ok = ReadStream(storage, L"FormWin Info", [&](IStream* s) { return ReadDfi(s, form); }) &&
                  (menuBar = ReadMenuObject(form)) != nullptr &&
                  ReadStream(storage, L"Menu", [&](IStream* s) { return ReadMenuPartOfVersion(s, form, state.lastVersion); }) &&
                  ReadStream(storage, L"Menu Scripts", [&](IStream* s) { return ReadMenuScripts(s, menuBar, state.lastVersion); });
        if (!ok) return nullptr;
    }
    bool ok = ReadStream(storage, L"Scripts", [&](IStream* s) { return ReadScriptList(s, object, state.lastVersion); }) &&
              ReadStream(storage, L"Properties", [&](IStream* s) {
                  if (!ReadPropertyPart(s, object, state)) return false;
                  AnnounceRead(s, object);   // named by now, as the flat reader announces it
                  return true;
              });
    if (!ok) return nullptr;
    if (IsOleContainerClass(object->cls)) {
        IStorage* elements = ControlElements(storage);
        if (!elements) return nullptr;
        if (TRSendControlMsg(object, kOleLoadMessage, 0, reinterpret_cast<LPARAM>(elements))) keepers.push_back(object);
        elements->Release();
    }
    FinishReadObject(object);
    return object;
}

bool ReadObjectsFrom(IStorage* formStorage, TRForm* form, FormIoState& state, Keepers& keepers) {
    IStorage* storage = nullptr;
    if (FAILED(formStorage->OpenStorage(L"Object_Form", nullptr, kOpenStorage, nullptr, 0, &storage))) return false;
    bool ok = ReadObjectStorage(storage, form, state, keepers) != nullptr;
    Release(storage);
    for (UINT n = 1; ok && n <= kLastObjectStorage; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"Object%4.4u", n);
        if (FAILED(formStorage->OpenStorage(name, nullptr, kOpenStorage, nullptr, 0, &storage))) break;
        ok = ReadObjectStorage(storage, form, state, keepers) != nullptr;
        Release(storage);
    }
    return ok && form->menuBar;
}

// A control that asked to keep its storage gets the form's storage (0x1205), and the form
// holds the document's root and form storage until its next save or load.
void KeepStorages(TRForm* form, IStorage* root, IStorage* formStorage, const Keepers& keepers) {
    IUnknown* kept[2] = {root, formStorage};
    for (int i = 0; i < 2; ++i) {
        if (form->keptStorage[i]) form->keptStorage[i]->Release();
        kept[i]->AddRef();
        form->keptStorage[i] = kept[i];
    }
    for (IObject* object : keepers) TRSendControlMsg(object, kOleKeepStorage, 0, reinterpret_cast<LPARAM>(formStorage));
}


}  // namespace

// The form object starts the numbering of the object storages again; the objects after it
// take the next numbers in the order they are written.
int WriteDocfileRecord(IStorage* formStorage, TRForm* form, IObject* object) {
    if (!object)
        return SUCCEEDED(formStorage->SetClass(kFormStorageClass)) &&
                       WriteStream(formStorage, L"Version", "CreateStorage for 'Version' failed",
                                   [&](IStream* s) { return WriteRecordHeader(s, kRecordForm) == 0; }) &&
                       WriteStream(formStorage, L"Class Info", "CreateStorage for 'Class Info' failed",
                                   [&](IStream* s) { return WriteClassInfo(s, form); })
                   ? 0
                   : -1;
    if (object == FormObject(form)) {
        form->objectStoragesWritten = 0;
        return WriteObjectStorage(formStorage, object, L"Object_Form", kFormObjectClass,
                                  "CreateStorage for 'Object_Form' failed")
                   ? 0
                   : -1;
    }
    if (form->objectStoragesWritten >= kLastObjectStorage) {
        Report("CreateStorage for 'object' failed");
        return -1;
    }
    wchar_t name[16];
    swprintf(name, 16, L"Object%4.4u", ++form->objectStoragesWritten);
    return WriteObjectStorage(formStorage, object, name, kObjectClass, "CreateStorage for 'object' failed") ? 0 : -1;
}

namespace {

// The whole document in a root storage; the form is in compound-document mode meanwhile.
bool WriteDocument(IStorage* root, TRForm* form) {
    form->formFlags |= 1u;
    IStorage* formStorage = nullptr;
    bool ok = SUCCEEDED(root->SetClass(kRootClass)) &&
              SUCCEEDED(root->CreateStorage(L"KV Form", kCreate, 0, 0, &formStorage));
    if (!ok) Report("CreateStorage for 'TR Form' failed");
    ok = ok && WriteFormStorage(formStorage, form);
    Release(formStorage);
    ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
    form->formFlags &= ~1u;
    return ok;
}

// Replaces the form's objects by the document's; `name` becomes the form's file name.
int LoadDocument(IStorage* root, TRForm* form, const char* name) {
    IStorage* formStorage = nullptr;
    bool ok = SUCCEEDED(root->OpenStorage(L"KV Form", nullptr, kOpenStorage, nullptr, 0, &formStorage)) &&
              ReadStream(formStorage, L"Class Info", [&](IStream* s) { return ReadClassInfo(s, form) == 1; });
    if (!ok) {
        Release(formStorage);
        SetFileName(form, "BADFILE3");
        return 3;
    }
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (form->surface) SendMessageA(form->surface, WM_SETREDRAW, FALSE, 0);
    form->formFlags |= 1u;
    form->loading = 1;
    IDSGNDeleteAllObjects(form);
    FreeMenu(form);
    SetFileName(form, name);
    FormIoState state;
    Keepers keepers;
    ok = ReadObjectsFrom(formStorage, form, state, keepers);
    if (ok && !keepers.empty()) KeepStorages(form, root, formStorage, keepers);
    Release(formStorage);
    form->formFlags &= ~1u;
    if (ok) AfterObjects(form);
    // The scripts of a compound document are always compiled again.
    int result = FinishLoad(form, ok, false);
    SetCursor(cursor);
    if (result != 0) return result;
    IDSGNSetObjectCode(form, nullptr, 0);
    TRRaiseMessage(form->instance, form, 53, 0, 0, 0);
    return 0;
}

}  // namespace

extern "C" {

// Writes the document beside the path and puts it in place only when it is complete.
KV_API int IDSGNSaveDocfile(void* formArgument, const char* path) {
    auto* form = static_cast<TRForm*>(formArgument);
    wchar_t wide[MAX_PATH], temporary[MAX_PATH + 8];
    if (!form || !ToWide(path, wide, MAX_PATH)) return -1;
    swprintf(temporary, MAX_PATH + 8, L"%ls.new", wide);
    IStorage* root = nullptr;
    if (FAILED(StgCreateDocfile(temporary, kCreateRoot, 0, &root))) {
        Report("Create root DocFile failed");
        return -1;
    }
    bool ok = WriteDocument(root, form);
    Release(root);
    ok = ok && MoveFileExW(temporary, wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temporary);
    return ok ? 0 : -1;
}

// 0 a readable compound document, 1 a compound document that can't be read, 2 none.
KV_API int IDSGNIsDocfile(const char* path) {
    wchar_t wide[MAX_PATH];
    if (!ToWide(path, wide, MAX_PATH) || StgIsStorageFile(wide) != S_OK) return 2;
    IStorage *root = nullptr, *formStorage = nullptr;
    uint16_t type = 0;
    bool ok = SUCCEEDED(StgOpenStorage(wide, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)) &&
              SUCCEEDED(root->OpenStorage(L"KV Form", nullptr, kOpenStorage, nullptr, 0, &formStorage)) &&
              ReadStream(formStorage, L"Version", [&](IStream* s) { return ReadRecordHeader(s, &type) == 0; });
    Release(formStorage);
    Release(root);
    return ok ? 0 : 1;
}

KV_API int IDSGNLoadDocfile(void* formArgument, const char* path) {
    auto* form = static_cast<TRForm*>(formArgument);
    wchar_t wide[MAX_PATH];
    if (!form || !ToWide(path, wide, MAX_PATH)) return -1;
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(wide, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root))) {
        SetFileName(form, "BADFILE3");
        return 3;
    }
    int result = LoadDocument(root, form, path);
    root->Release();
    return result;
}

// Makes a file moniker of the path and hands it to every OLE container control of the
// form (control message 0x1213), so that links inside them resolve against the file.
KV_API int IDSGNSetObjectMonikers(void* formArgument, const char* path) {
    auto* form = static_cast<TRForm*>(formArgument);
    wchar_t wide[MAX_PATH];
    if (!form || !ToWide(path, wide, MAX_PATH) || !path[0]) return -1;
    IMoniker* moniker = nullptr;
    if (FAILED(CreateFileMoniker(wide, &moniker))) return -1;
    for (int i = 1; i < form->objectCount; ++i)
        if (IsOleContainerClass(form->objects[i]->cls))
            TRSendControlMsg(form->objects[i], kOleMonikerMessage, 0, reinterpret_cast<LPARAM>(moniker));
    moniker->Release();
    return 0;
}

// The compound document of a host file: built in memory and handed to the host as the
// file's bytes, so the host keeps deciding where a form lives.
int IDSGNSaveDocfileToHost(TRForm* form) {
    ILockBytes* bytes = nullptr;
    IStorage* root = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return 0xFFFF;
    bool ok = SUCCEEDED(StgCreateDocfileOnILockBytes(bytes, kCreateRoot, 0, &root)) && WriteDocument(root, form);
    Release(root);
    STATSTG stat = {};
    HGLOBAL memory = nullptr;
    ok = ok && SUCCEEDED(bytes->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromILockBytes(bytes, &memory)) &&
         stat.cbSize.QuadPart < 0x7FFFFFFF;
    if (!ok) {
        bytes->Release();
        return 0xFFFF;
    }
    TRFile* file = TRFileCreate(form->instance, form->handle, nullptr);
    if (TRFileFailed(file)) {
        bytes->Release();
        return 0xFFFF;
    }
    int size = int(stat.cbSize.QuadPart);
    const void* data = GlobalLock(memory);
    ok = data && TRFileWrite(file, data, size) == size;
    if (data) GlobalUnlock(memory);
    bytes->Release();
    ok = TRFileClose(file) == 0 && ok;
    return ok ? 0 : 0xFFFF;
}

// A host file that starts with the compound-document signature: the rest of its bytes
// are read (the signature already was) and the document loaded from memory.
int IDSGNLoadDocfileFromHost(TRForm* form, TRFile* file, const uint8_t* signature, UINT signatureSize) {
    std::vector<uint8_t> all(signature, signature + signatureSize);
    uint8_t chunk[16384];
    for (;;) {
        int got = TRFileRead(file, chunk, sizeof chunk);
        if (got <= 0) break;
        all.insert(all.end(), chunk, chunk + got);
        if (got < int(sizeof chunk)) break;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, all.size());
    void* place = memory ? GlobalLock(memory) : nullptr;
    if (!place) {
        if (memory) GlobalFree(memory);
        SetFileName(form, "BADFILE3");
        return 3;
    }
    memcpy(place, all.data(), all.size());
    GlobalUnlock(memory);
    ILockBytes* bytes = nullptr;
    IStorage* root = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(memory, TRUE, &bytes))) {
        GlobalFree(memory);
        SetFileName(form, "BADFILE3");
        return 3;
    }
    HRESULT opened = StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root);
    bytes->Release();
    if (FAILED(opened)) {
        SetFileName(form, "BADFILE3");
        return 3;
    }
    int result = LoadDocument(root, form, "");
    root->Release();
    return result;
}

}  // extern "C"
