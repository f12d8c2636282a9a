// An OLE stream over bytes in memory, read from its start and written at its end: how a
// container hands a storage the project it keeps, and takes the one it saves.
#pragma once
#include <unknwn.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {
class MemoryStream : public IStream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Lives on its caller's stack: the count only mirrors what callers do.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!(iid == IID_IStream || iid == IID_IUnknown)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }
    HRESULT Read(void* buffer, ULONG count, ULONG* moved) override {
        size_t left = bytes_.size() - at_;
        size_t n = count < left ? count : left;
        if (n) std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        if (moved) *moved = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* moved) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), bytes, bytes + count);
        if (moved) *moved = count;
        return S_OK;
    }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        *stat = STATSTG{};
        stat->cbSize.QuadPart = bytes_.size() - at_;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    ULONG references_ = 1;
};
}  // namespace fuzz
