/*
 * Wraps OLE structured-storage calls so that callers can use 8-bit names and StorageStream
 * buffers. The functions that take an element name pass it through WideName first, and a name
 * refused there never reaches OLE. ReadStream gets the size from Stat and leaves the copying to
 * ReadAll; WriteStream goes the other way. Storages handed out are the caller's to release, while
 * streams opened here are released before returning.
 */
#include "OleElements.h"
#include <vector>

namespace kvp {
KvStatus StatusOf(HRESULT result) {
    auto low = static_cast<KvStatus>(result & 0xFFFF);
    // STG_E_FILENOTFOUND, 0x80030002, gives 2; a result with an empty low half gives KvFail.
    return low == 0 ? KvFail : low;
}

HRESULT WideName(const char* name, wchar_t (&out)[256]) {
    if (!name || !*name) return STG_E_INVALIDNAME;
    // Length -1 converts the terminator too, so 255 characters just fit; a longer name makes the
    // call return 0.
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, out, 256);
    return length > 0 ? S_OK : STG_E_INVALIDNAME;
}

HRESULT OpenStorage(IStorage* parent, const char* name, DWORD mode, IStorage** out) {
    *out = nullptr;
    wchar_t wide[256];
    HRESULT result = WideName(name, wide);
    return FAILED(result) ? result : parent->OpenStorage(wide, nullptr, mode, nullptr, 0, out);
}

HRESULT CreateStorage(IStorage* parent, const char* name, IStorage** out) {
    *out = nullptr;
    wchar_t wide[256];
    HRESULT result = WideName(name, wide);
    return FAILED(result) ? result : parent->CreateStorage(wide, WriteElement, 0, 0, out);
}

HRESULT RemoveElement(IStorage* parent, const char* name) {
    wchar_t wide[256];
    HRESULT result = WideName(name, wide);
    if (SUCCEEDED(result)) result = parent->DestroyElement(wide);
    return result == STG_E_FILENOTFOUND ? S_OK : result;
}

HRESULT ReadAll(IStream* stream, ULONGLONG size, StorageStream& buffer) {
    // Checked before anything is allocated, which also keeps the casts below lossless.
    if (size > MaxStreamSize) return STG_E_DOCFILECORRUPT;
    buffer.SeekWrite(0, Stream::SeekStart, nullptr);
    buffer.Reserve(static_cast<uint32_t>(size));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ULONG total = 0;
    while (total < bytes.size()) {
        ULONG moved = 0;
        HRESULT result = stream->Read(bytes.data() + total, static_cast<ULONG>(bytes.size() - total), &moved);
        if (FAILED(result)) return result;
        // The stream ended before `size` bytes; what was read so far still counts as success.
        if (moved == 0) break;
        total += moved;
    }
    if (total > 0 && buffer.Write(bytes.data(), total, nullptr) != KvOk) return E_OUTOFMEMORY;
    buffer.SeekRead(0, Stream::SeekStart, nullptr);
    return S_OK;
}

HRESULT ReadStream(IStorage* parent, const char* name, StorageStream& buffer) {
    wchar_t wide[256];
    HRESULT result = WideName(name, wide);
    IStream* stream = nullptr;
    if (SUCCEEDED(result)) result = parent->OpenStream(wide, nullptr, ReadElement, 0, &stream);
    if (FAILED(result)) return result;
    STATSTG stat = {};
    result = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(result)) result = ReadAll(stream, stat.cbSize.QuadPart, buffer);
    stream->Release();
    return result;
}

HRESULT WriteStream(IStorage* parent, const char* name, Stream& buffer) {
    wchar_t wide[256];
    HRESULT result = WideName(name, wide);
    IStream* stream = nullptr;
    if (SUCCEEDED(result)) result = parent->CreateStream(wide, WriteElement, 0, 0, &stream);
    if (FAILED(result)) return result;
    uint32_t length = 0;
    buffer.GetLength(&length);
    ULONG moved = 0;
    if (length > 0) result = stream->Write(buffer.Data(), length, &moved);
    // An empty buffer skips the write and passes here with 0 == 0, leaving an empty stream.
    if (SUCCEEDED(result) && moved != length) result = STG_E_WRITEFAULT;
    stream->Release();
    return result;
}
}
