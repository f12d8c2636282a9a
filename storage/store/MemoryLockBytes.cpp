/*
 * Keeps the bytes behind an ILockBytes interface in one growing vector, so a storage can live in
 * memory instead of a file. WriteAt and SetSize both change the length through Resize, which holds
 * the size limit and turns a failed allocation into an error code.
 */
#include "MemoryLockBytes.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace kvp {
namespace {
// A project file above this is refused rather than grown (offsets stay 32-bit).
constexpr uint64_t MaxSize = 0x7FFFFFFF;
}

// Gives null when memory runs out, as the nothrow form of new does not raise an exception.
MemoryLockBytes* MemoryLockBytes::Create() { return new (std::nothrow) MemoryLockBytes(); }

HRESULT MemoryLockBytes::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_ILockBytes)) return E_NOINTERFACE;
    *out = static_cast<ILockBytes*>(this);
    AddRef();
    return S_OK;
}

ULONG MemoryLockBytes::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG MemoryLockBytes::Release() {
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT MemoryLockBytes::Resize(uint64_t size) {
    if (size > MaxSize) return STG_E_MEDIUMFULL;
    try {
        // Doubling the capacity keeps many small appends from copying the whole vector each time:
        // going from a full 1000 bytes to 1001 reserves 2000.
        if (size > bytes_.capacity()) bytes_.reserve(std::max<uint64_t>(size, bytes_.capacity() * 2));
        bytes_.resize(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MemoryLockBytes::ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) {
    if (read) *read = 0;
    if (!buffer) return STG_E_INVALIDPOINTER;
    if (offset.QuadPart >= bytes_.size()) return S_OK;   // nothing past the end
    size_t available = bytes_.size() - static_cast<size_t>(offset.QuadPart);
    // A short read still succeeds: 20 bytes asked at offset 90 of 100 yield 10, and only *read
    // tells the caller.
    size_t moved = count < available ? count : available;
    std::memcpy(buffer, bytes_.data() + offset.QuadPart, moved);
    if (read) *read = static_cast<ULONG>(moved);
    return S_OK;
}

HRESULT MemoryLockBytes::WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count, ULONG* written) {
    if (written) *written = 0;
    if (!buffer) return STG_E_INVALIDPOINTER;
    uint64_t end = offset.QuadPart + count;
    // Writing past the end grows the vector first, and the gap reads as zeros: at offset 50 of a
    // 10-byte array, bytes 10 to 49 become zero.
    if (end > bytes_.size()) {
        HRESULT result = Resize(end);
        if (FAILED(result)) return result;
    }
    std::memcpy(bytes_.data() + offset.QuadPart, buffer, count);
    if (written) *written = count;
    return S_OK;
}

HRESULT MemoryLockBytes::SetSize(ULARGE_INTEGER size) { return Resize(size.QuadPart); }

HRESULT MemoryLockBytes::Stat(STATSTG* stat, DWORD) {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Clearing leaves the name pointer null, so the ignored flag about names makes no difference.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_LOCKBYTES;
    stat->cbSize.QuadPart = bytes_.size();
    return S_OK;
}
}
