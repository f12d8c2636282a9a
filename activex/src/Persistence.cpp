// Saving and loading a control in its container's stream or storage: a small header with
// the control's extent in front of the derived control's data on streams, the dirty
// state, and the save notices to advise sinks.
#include "ControlBase.h"

namespace kvole {
namespace {
constexpr DWORD StreamSignature = 0x12344321;
constexpr DWORD ExtentLength = 8;

HRESULT WriteAll(IStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    HRESULT result = stream->Write(data, size, &written);
    return FAILED(result) ? result : written == size ? S_OK : STG_E_MEDIUMFULL;
}

void PutLong(BYTE* at, int32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(static_cast<uint32_t>(value) >> (8 * i));
}
int32_t GetLong(const BYTE* at) {
    return static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
}
}

HRESULT ControlBase::GetClassID(CLSID* out) {
    if (!out) return E_POINTER;
    const ControlInfo* row = Row();
    if (!row) return E_FAIL;
    *out = *row->automation.clsid;
    return S_OK;
}

// A stream without the header is read from where the container left it, not from its
// start: the container's own data may come before the control's.
HRESULT ControlBase::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    ULARGE_INTEGER start = {};
    const bool canReturn = SUCCEEDED(stream->Seek({}, STREAM_SEEK_CUR, &start));
    BYTE header[8];
    ULONG read = 0;
    if (SUCCEEDED(stream->Read(header, sizeof header, &read)) && read == sizeof header) {
        if (GetLong(header) == static_cast<int32_t>(StreamSignature) && GetLong(header + 4) == ExtentLength) {
            BYTE extent[8];
            if (SUCCEEDED(stream->Read(extent, sizeof extent, &read)) && read == sizeof extent) {
                SIZEL himetric = {GetLong(extent), GetLong(extent + 4)}, pixels;
                HimetricToPixels(himetric, pixels);
                width_ = pixels.cx;
                height_ = pixels.cy;
            }
        } else if (canReturn) {
            LARGE_INTEGER back;
            back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
            stream->Seek(back, STREAM_SEEK_SET, nullptr);
        }
    } else if (canReturn) {
        LARGE_INTEGER back;
        back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
    }
    StateMedium medium = {StateMedium::KindStream, stream};
    return LoadState(&medium);
}

// The control stays dirty unless the whole save succeeded, so a container never drops
// state that did not reach its stream; and a failed save takes back what it wrote, so no
// half-written image is left where the container reads the control from.
HRESULT ControlBase::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    ULARGE_INTEGER start = {};
    const bool canTakeBack = SUCCEEDED(stream->Seek({}, STREAM_SEEK_CUR, &start));
    BYTE header[16];
    PutLong(header, static_cast<int32_t>(StreamSignature));
    PutLong(header + 4, ExtentLength);
    SIZEL himetric;
    PixelsToHimetric({width_, height_}, himetric);
    PutLong(header + 8, himetric.cx);
    PutLong(header + 12, himetric.cy);
    HRESULT result = WriteAll(stream, header, 8);
    if (SUCCEEDED(result)) result = WriteAll(stream, header + 8, 8);
    if (SUCCEEDED(result)) {
        StateMedium medium = {StateMedium::KindStream, stream};
        result = SaveState(&medium);
        if (clearDirty && SUCCEEDED(result)) state_ &= ~StateDirty;
        if (oleAdviseHolder_) oleAdviseHolder_->SendOnSave();
    }
    if (FAILED(result) && canTakeBack) {
        LARGE_INTEGER back;
        back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        stream->SetSize(start);
    }
    return result;
}

HRESULT ControlBase::Load(IStorage* storage) {
    if (!storage) return E_POINTER;
    StateMedium medium = {StateMedium::KindStorage, storage};
    return LoadState(&medium);
}

HRESULT ControlBase::Save(IStorage* storage, BOOL sameAsLoad) {
    if (!storage) return E_POINTER;
    LPOLESTR userType = nullptr;
    HRESULT result = GetUserType(USERCLASSTYPE_FULL, &userType);
    if (FAILED(result)) return result;
    // The control's own state first: a control with nothing to save leaves the storage
    // untouched.
    if (!sameAsLoad || Has(StateDirty)) {
        StateMedium medium = {StateMedium::KindStorage, storage};
        result = SaveState(&medium);
    }
    CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("KvClipBoardComponentText"));
    if (SUCCEEDED(result)) result = WriteFmtUserTypeStg(storage, format, userType);
    CoTaskMemFree(userType);
    if (result == S_OK) flags2_ |= SavedAwaitingCompletion;
    return result;
}

HRESULT ControlBase::SaveCompleted(IStorage*) {
    if (flags2_ & SavedAwaitingCompletion) {
        flags2_ &= ~SavedAwaitingCompletion;
        state_ &= ~StateDirty;
        if (oleAdviseHolder_) oleAdviseHolder_->SendOnSave();
    }
    return S_OK;
}

}
