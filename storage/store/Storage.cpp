#include "Storage.h"
#include <lzexpand.h>
#include "CompoundFileCheck.h"
#include "OleElements.h"
#include "StoragePath.h"
#include "kv/KvFactory.h"

using namespace kvp;

namespace {
// Read-only and transacted: the file stays open for reading on demand while others may
// read it too.
constexpr DWORD OpenForReading = STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE;
}

Storage::~Storage() {
    if (root_) root_->Release();
    DropTemporaryFile();
}

// The message code is the HRESULT's low 16 bits; the text names the element or file and
// gives the whole HRESULT.
KvStatus Storage::Report(HRESULT result, const char* what) {
    KvStatus status = StatusOf(result);
    if (GetFactory()) GetFactory()->ReportError(0, status, what ? what : "", static_cast<unsigned long>(result));
    return status;
}

void Storage::HoldRoot(IStorage* storage) {
    if (storage) storage->AddRef();
    if (root_) root_->Release();
    root_ = storage;
}

void Storage::DropTemporaryFile() {
    if (temporaryFile_.empty()) return;
    DeleteFileA(temporaryFile_.c_str());
    temporaryFile_.clear();
}

KvStatus Storage::GetFileName(char** out) {
    if (!out) return KvFail;
    *out = root_ ? name_.GetBuffer() : nullptr;
    return root_ ? KvOk : KvFail;
}

// A project that is not a compound file is taken as compressed with the platform's LZ
// method and expanded into a temporary file, which the storage then works on.
HRESULT Storage::ExpandToTemporaryFile(const char* path) {
    char folder[MAX_PATH];
    char temporary[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, "kvc", 0, temporary))
        return HRESULT_FROM_WIN32(GetLastError());
    temporaryFile_ = temporary;
    OFSTRUCT sourceInfo = {}, targetInfo = {};
    INT source = LZOpenFileA(const_cast<char*>(path), &sourceInfo, OF_READ);
    if (source < 0) return sourceInfo.nErrCode ? HRESULT_FROM_WIN32(sourceInfo.nErrCode) : STG_E_READFAULT;
    INT target = LZOpenFileA(temporary, &targetInfo, OF_CREATE);
    LONG copied = target >= 0 ? LZCopy(source, target) : -1;
    LZClose(source);
    if (target >= 0) LZClose(target);
    return copied >= 0 ? S_OK : STG_E_INVALIDHEADER;
}

KvStatus Storage::OpenFile(const char* path) {
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return KvFail;
    HRESULT result = StgIsStorageFile(wide);
    if (result == S_FALSE) {
        result = ExpandToTemporaryFile(path);
        if (FAILED(result)) {
            DropTemporaryFile();
            return Report(result, path);
        }
        MultiByteToWideChar(CP_ACP, 0, temporaryFile_.c_str(), -1, wide, MAX_PATH);
    } else if (FAILED(result)) {
        return Report(result, path);
    }
    // A damaged directory or chain is refused here: the platform's storage code would
    // follow a cyclic link without end.
    result = CheckCompoundFile(temporaryFile_.empty() ? path : temporaryFile_.c_str());
    IStorage* storage = nullptr;
    if (SUCCEEDED(result)) result = StgOpenStorage(wide, nullptr, OpenForReading, nullptr, 0, &storage);
    if (FAILED(result)) {
        DropTemporaryFile();
        return Report(result, path);
    }
    HoldRoot(storage);
    storage->Release();
    openFile_ = temporaryFile_.empty() ? path : temporaryFile_;
    return KvOk;
}

KvStatus Storage::Load(const char* path, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (path && !root_) {
        incremental_ = 1;
        KvObject::SetName(path, 0);
        KvStatus status = OpenFile(path);
        if (status != KvOk) return status;
    }
    if (!root_) return KvFail;
    KvStatus status = ReadTree(false, root);
    if (status != KvOk && path) HoldRoot(nullptr);
    return status;
}

// The tree below the root storage: the root's data, every description's children and
// relations, and the root's own elements. A failure hands out nothing.
KvStatus Storage::ReadTree(bool fromSource, CompDesc** out) {
    CompDesc* root = nullptr;
    KvStatus status = NewDescription(root_, &root);
    if (status == KvOk) status = LoadChildren(root, root_, "", fromSource, 0);
    if (status == KvOk) {
        root->SetExtraText("");
        root->SetFlag(FlagLoaded, 0);
        root->SetFlag(FlagModified | FlagNewDescription, fromSource ? 1 : 0);
        rootDesc_ = root;
        status = LoadElements(root, root_, false, 0);
    }
    if (status == KvOk) {
        *out = root;
        return KvOk;
    }
    if (root) root->Release();
    rootDesc_ = nullptr;
    return status;
}

KvStatus Storage::LoadFromSource(ProjectStorageSource* source, CompDesc** root) {
    if (!root) return KvFail;
    *root = nullptr;
    if (!source || !source->object) return KvFail;
    KvStatus status = KvFail;
    if (source->kind == ProjectStorageSource::KindStorage) {
        IStorage* storage = nullptr;
        if (FAILED(source->object->QueryInterface(IID_IStorage, reinterpret_cast<void**>(&storage)))) return KvFail;
        HoldRoot(storage);
        storage->Release();
        openFile_.clear();
        incremental_ = 0;
        status = ReadTree(true, root);
        if (status != KvOk) status = ReadSourceContents(root);
        if (status != KvOk) HoldRoot(nullptr);
    } else if (source->kind == ProjectStorageSource::KindStream) {
        IStream* stream = nullptr;
        if (FAILED(source->object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)))) return KvFail;
        status = ReadFromStream(stream, root);
        stream->Release();
    }
    if (status == KvOk && GetFactory()) GetFactory()->ClearErrors();
    return status;
}

// A storage that holds no project tree may hold the root saved whole in a stream
// "Contents", behind a header of 2 bytes or of 21.
KvStatus Storage::ReadSourceContents(CompDesc** out) {
    HRESULT result = ReadStream(root_, ContentsStorage, work_);
    if (FAILED(result)) return Report(result, "OLE Storage Load");
    for (int32_t offset : {2, 21}) {
        CompDesc* root = nullptr;
        if (!GetFactory() || GetFactory()->Create("CompDesc", &root) != KvOk || !root) return KvFail;
        if (work_.SeekRead(offset, Stream::SeekStart, nullptr) == KvOk && root->Load(&work_, 0xFFFFFFFF) == KvOk) {
            rootDesc_ = root;
            *out = root;
            return KvOk;
        }
        root->Release();
    }
    return KvFail;
}

KvStatus Storage::ReadFromStream(IStream* stream, CompDesc** out) {
    STATSTG stat = {};
    HRESULT result = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(result)) result = ReadAll(stream, stat.cbSize.QuadPart, work_);
    if (FAILED(result)) return Report(result, "OLE Storage Load");
    CompDesc* root = nullptr;
    if (!GetFactory() || GetFactory()->Create("CompDesc", &root) != KvOk || !root) return KvFail;
    if (root->Load(&work_, 0xFFFFFFFF) != KvOk) {
        root->Release();
        return KvFail;
    }
    *out = root;
    return KvOk;
}

// Follows the component's recorded path in the open file and reads its elements and
// those of all its descendants. A description that was never read from or written to
// this storage has no path (only the root's path is empty).
KvStatus Storage::LoadComponent(KvComponent* component) {
    if (!component || !root_) return KvFail;
    auto* description = static_cast<CompDesc*>(component);
    const char* path = nullptr;
    if (description->GetExtraText(&path) != KvOk || !path) return KvFail;
    if (!*path && description != rootDesc_) return KvFail;
    StorageChain chain;
    HRESULT result = FollowPath(root_, path, chain);
    if (FAILED(result)) return Report(result, path);
    return LoadElements(description, chain.Top(), true, 0);
}
