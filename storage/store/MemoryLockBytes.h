// The bytes of a compound file built in memory. The platform's ILockBytes on global
// memory reallocates to the exact new size whenever the file grows, which copies the
// whole file for every few elements added; this one grows its capacity geometrically,
// so building a file costs time in proportion to its size.
#pragma once
#include <objbase.h>
#include <cstdint>
#include <vector>

namespace kvp {
class MemoryLockBytes : public ILockBytes {
public:
    // A new object with one reference.
    static MemoryLockBytes* Create();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    MemoryLockBytes() = default;
    virtual ~MemoryLockBytes() = default;
    HRESULT Resize(uint64_t size);

    LONG references_ = 1;
    std::vector<uint8_t> bytes_;   // the file's bytes; capacity grows by doubling
};
}
