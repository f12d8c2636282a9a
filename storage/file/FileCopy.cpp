// Import and Export: the bytes between a disk file and the description's embedded
// stream, moved in chunks of at most 32767 bytes under the wait cursor.
#include <string>
#include <vector>
#include "FileImpl.h"
#include "kv/CommonUI.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv/Stream.h"

namespace kvfile {
namespace {
constexpr uint32_t ChunkSize = 32767;
const char* const ExportMessage = "An Elvane file component it attempting to export a file.";
const char* const ImportMessage = "An Elvane file component it attempting to import a file.";

// The wait cursor of the CommonUI component (service 10) for as long as this lives;
// without the component nothing is shown.
class WaitCursor {
public:
    explicit WaitCursor(KvFactory* factory) {
        if (factory && factory->GetService(ServiceCommonUI, &ui_) == KvOk && ui_) static_cast<CommonUI*>(ui_)->SetWaitCursor(1);
        else ui_ = nullptr;
    }
    ~WaitCursor() {
        if (!ui_) return;
        static_cast<CommonUI*>(ui_)->SetWaitCursor(0);
        ui_->Release();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    KvObject* ui_ = nullptr;
};

// The folder of the full path, where the new file is written before it replaces the
// target; empty for a path that names no file (empty, or an existing folder).
std::string FolderForTarget(const char* path) {
    if (!path || !*path) return "";
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
    char full[MAX_PATH];
    char* file = nullptr;
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, &file);
    if (length == 0 || length >= MAX_PATH || !file || !*file) return "";
    *file = 0;
    return full;
}

// The stream's data from its start into the open file; the read position is kept.
bool CopyStreamToFile(Stream* stream, HANDLE file) {
    uint32_t length = 0, position = 0;
    stream->GetLength(&length);
    stream->SeekRead(0, Stream::SeekCurrent, &position);
    stream->SeekRead(0, Stream::SeekStart, nullptr);
    std::vector<uint8_t> buffer(ChunkSize);
    bool ok = true;
    for (uint32_t done = 0; ok && done < length;) {
        uint32_t chunk = length - done < ChunkSize ? length - done : ChunkSize;
        uint32_t moved = 0;
        DWORD written = 0;
        ok = stream->Read(buffer.data(), chunk, &moved) == KvOk && moved == chunk &&
             WriteFile(file, buffer.data(), chunk, &written, nullptr) && written == chunk;
        done += chunk;
    }
    stream->SeekRead(static_cast<int32_t>(position), Stream::SeekStart, nullptr);
    return ok;
}

// Appends the whole file to the stream; false on a read error or a failing append.
bool CopyFileToStream(HANDLE file, Stream* stream) {
    std::vector<uint8_t> buffer(ChunkSize);
    for (;;) {
        DWORD moved = 0;
        if (!ReadFile(file, buffer.data(), ChunkSize, &moved, nullptr)) return false;
        if (moved > 0 && stream->Write(buffer.data(), moved, nullptr) != KvOk) return false;
        if (moved < ChunkSize) return true;
    }
}
}

// The stream goes to a new file beside the target, which replaces the target only when
// every byte is written: a failed export leaves what was there.
KvStatus FileImpl::Export(const char* path) {
    if (!file_) return KvFail;
    std::string folder = FolderForTarget(path);
    if (folder.empty()) return KvFail;
    if (Consent("Modify Files", ExportMessage) != KvOk) return KvFail;
    char temporary[MAX_PATH];
    if (!GetTempFileNameA(folder.c_str(), "kvf", 0, temporary)) return KvFail;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Stream* stream = nullptr;
    if (file == INVALID_HANDLE_VALUE || file_->GetStream(&stream) != KvOk || !stream) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileA(temporary);
        return KvFail;
    }
    WaitCursor wait(GetFactory());
    bool ok = CopyStreamToFile(stream, file);
    stream->Release();
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temporary);
    return ok ? KvOk : KvFail;
}

// The file's bytes become the description's embedded stream; a failed import leaves
// the description's old stream in place.
KvStatus FileImpl::Import(const char* path) {
    if (!file_ || !path || !*path) return KvFail;
    if (Consent("Access Files", ImportMessage) != KvOk) return KvFail;
    Stream* stream = nullptr;
    if (!GetFactory() || GetFactory()->Create("Stream", &stream) != KvOk || !stream) return KvFail;
    WaitCursor wait(GetFactory());
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE && CopyFileToStream(file, stream);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    KvStatus status = ok ? file_->SetStream(stream) : KvFail;
    stream->Release();
    return status;
}
}
