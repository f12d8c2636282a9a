// Saving a project: to a file (SaveAs) or into an OLE stream or storage (SaveToSource).
#include <new>
#include "CompoundBuilder.h"
#include "OleElements.h"
#include "Storage.h"
#include "kv/KvFactory.h"

using namespace kvp;

namespace {
constexpr DWORD OpenForReading = STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE;

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) return ".";
    return path.substr(0, path[cut] == ':' ? cut + 1 : cut);
}

HRESULT OpenReadOnly(const std::string& path, IStorage** out) {
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return STG_E_INVALIDNAME;
    return StgOpenStorage(wide, nullptr, OpenForReading, nullptr, 0, out);
}

// The compound file's bytes into the file, in one write.
HRESULT WriteBytesToFile(const std::vector<uint8_t>& bytes, const char* file) {
    HANDLE handle = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    auto size = static_cast<DWORD>(bytes.size());
    DWORD moved = 0;
    bool written = WriteFile(handle, bytes.data(), size, &moved, nullptr) && moved == size && FlushFileBuffers(handle);
    HRESULT result = written ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    CloseHandle(handle);
    if (!written && SUCCEEDED(result)) result = STG_E_WRITEFAULT;   // a short write sets no error
    return result;
}
}

// The whole project into a new compound file beside the target; `written` names it.
// The file is built in memory, laid out once and written in one piece: the platform's
// storage objects scan their whole directory for every element they create, so a
// project saved through them takes time growing with the square of its size. Nothing
// of it stays behind when writing fails.
KvStatus Storage::WriteNewFile(const std::string& target, CompDesc* root, std::string& written, SaveState& state) {
    char file[MAX_PATH];
    if (!GetTempFileNameA(FolderOf(target).c_str(), "kvp", 0, file)) return Report(HRESULT_FROM_WIN32(GetLastError()), target.c_str());
    written = file;
    KvStatus status = KvOk;
    try {
        CompoundBuilder builder;
        IStorage* storage = builder.Root();
        HRESULT result = storage ? S_OK : E_OUTOFMEMORY;
        if (FAILED(result)) status = Report(result, target.c_str());
        if (status == KvOk) status = WriteComponent(root, storage, "", state, 0);
        if (storage) storage->Release();
        std::vector<uint8_t> bytes;
        if (status == KvOk && FAILED(result = builder.Write(&bytes))) status = Report(result, target.c_str());
        if (status == KvOk && FAILED(result = WriteBytesToFile(bytes, file))) status = Report(result, target.c_str());
    } catch (const std::bad_alloc&) {
        status = Report(E_OUTOFMEMORY, target.c_str());
    }
    if (status != KvOk) DeleteFileA(file);
    return status;
}

// The open file is let go while the new one takes the target's place (an open file
// cannot be replaced); when the replacement fails it is opened again as it was.
KvStatus Storage::ReplaceTarget(const std::string& written, const std::string& target) {
    if (!openFile_.empty()) HoldRoot(nullptr);
    if (!MoveFileExA(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        HRESULT failure = HRESULT_FROM_WIN32(GetLastError());
        DeleteFileA(written.c_str());
        IStorage* again = nullptr;
        if (!openFile_.empty() && SUCCEEDED(OpenReadOnly(openFile_, &again))) {
            HoldRoot(again);
            again->Release();
        }
        return Report(failure, target.c_str());
    }
    IStorage* storage = nullptr;
    HRESULT result = OpenReadOnly(target, &storage);
    HoldRoot(storage);
    if (storage) storage->Release();
    DropTemporaryFile();
    openFile_ = storage ? target : std::string();
    return FAILED(result) ? Report(result, target.c_str()) : KvOk;
}

KvStatus Storage::SaveAs(const char* path, CompDesc* root) {
    if (!root || (!path && !root_)) return KvFail;
    std::string target = path ? path : name_.GetBuffer();
    if (target.empty()) return KvFail;
    // Copies come from the open file only for the tree that was read from it.
    incremental_ = root_ && root == rootDesc_ ? 1 : 0;
    SaveState state;
    std::string written;
    KvStatus status = WriteNewFile(target, root, written, state);
    if (status == KvOk) status = ReplaceTarget(written, target);
    if (status != KvOk) return status;
    ApplyPaths(state, true);
    root->SetFlag(FlagModified | FlagNewDescription, 0);
    KvObject::SetName(target.c_str(), 0);
    rootDesc_ = root;
    incremental_ = 1;
    return KvOk;
}

KvStatus Storage::SaveToSource(ProjectStorageSource* source, CompDesc* root) {
    if (!source || !source->object || !root) return KvFail;
    if (source->kind != ProjectStorageSource::KindStream && source->kind != ProjectStorageSource::KindStorage)
        return KvFail;
    // The tree is written whole: what still lies in the open file is read first.
    if (root_ && root == rootDesc_ && LoadAllUnloaded(root, 0) != KvOk) return KvFail;
    if (source->kind == ProjectStorageSource::KindStream) {
        IStream* stream = nullptr;
        if (FAILED(source->object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)))) return KvFail;
        work_.SeekWrite(0, Stream::SeekStart, nullptr);
        KvStatus status = root->Save(&work_, 0xFFFFFFFF);
        uint32_t length = 0;
        work_.GetLength(&length);
        ULONG moved = 0;
        HRESULT result = status == KvOk ? stream->Write(work_.Data(), length, &moved) : E_FAIL;
        stream->Release();
        if (status == KvOk && (FAILED(result) || moved != length)) status = Report(FAILED(result) ? result : STG_E_WRITEFAULT, "OLE Storage Save");
        if (status == KvOk) rootDesc_ = root;
        return status;
    }
    IStorage* storage = nullptr;
    if (FAILED(source->object->QueryInterface(IID_IStorage, reinterpret_cast<void**>(&storage)))) return KvFail;
    incremental_ = 0;
    SaveState state;
    KvStatus status = WriteComponent(root, storage, "", state, 0);
    if (status == KvOk) {
        HoldRoot(storage);
        openFile_.clear();
        DropTemporaryFile();
        ApplyPaths(state, false);
        rootDesc_ = root;
    }
    storage->Release();
    return status;
}
