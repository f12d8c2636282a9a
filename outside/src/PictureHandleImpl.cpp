#include "OutsideClasses.h"
#include "kv/Instance.h"

namespace outside {
namespace {
// Set while this thread draws an instance's picture. An instance that cannot render
// itself draws the picture of its description, which for such a description is again
// an instance's picture: the nested handle refuses instead of recursing without end.
thread_local bool drawingInstance = false;
}

PictureHandleImpl::~PictureHandleImpl() {
    Discard();
    ForgetInstance();
}

void PictureHandleImpl::ForgetInstance() {
    if (!instance_) return;
    if (activated_) instance_->Deactivate();
    instance_->Release();
    instance_ = nullptr;
    activated_ = false;
}

void PictureHandleImpl::Discard() {
    if (!handle_) return;
    if (isMetafile_) DeleteMetaFile(reinterpret_cast<HMETAFILE>(handle_));
    else if (isBitmap_) DeleteObject(reinterpret_cast<HGDIOBJ>(handle_));
    else DestroyIcon(reinterpret_cast<HICON>(handle_));
    handle_ = 0;
}

// Only a bitmap, an icon or a metafile is taken over; anything else stays the caller's.
KvStatus PictureHandleImpl::TakeHandle(intptr_t handle) {
    if (!handle) return KvFail;
    DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(handle));
    bool isBitmap = type == OBJ_BITMAP;
    bool isMetafile = type == OBJ_METAFILE;
    if (!isBitmap && !isMetafile) {
        ICONINFO info{};
        if (!GetIconInfo(reinterpret_cast<HICON>(handle), &info)) return KvFail;
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    Discard();
    ForgetInstance();   // what the handle was given last is what it shows
    handle_ = handle;
    isBitmap_ = isBitmap;
    isMetafile_ = isMetafile;
    return KvOk;
}

// The instance is handed over to the handle: the handle opens it for its first draw and
// closes it again when it lets it go.
KvStatus PictureHandleImpl::ShowInstancePicture(KvObject* instance) {
    if (!instance) return KvFail;
    instance->AddRef();
    ForgetInstance();
    Discard();
    instance_ = static_cast<Instance*>(instance);
    return KvOk;
}

// Opened for a picture, with no parent window, once: for its first measure or draw,
// whichever comes first. A picture only draws the component: it does not run it.
bool PictureHandleImpl::OpenInstance() {
    if (!activated_ && instance_->Activate(HostPicture, 0) == KvOk) activated_ = true;
    return activated_;
}

KvStatus PictureHandleImpl::DrawInstance(HDC dc, const RECT* bounds) {
    if (drawingInstance || !OpenInstance()) return KvFail;
    drawingInstance = true;
    KvStatus status = instance_->Paint(dc, bounds);
    drawingInstance = false;
    return status;
}

KvStatus PictureHandleImpl::DrawBitmap(HDC dc, const RECT& bounds) const {
    auto bitmap = reinterpret_cast<HBITMAP>(handle_);
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return KvFail;
    HDC source = CreateCompatibleDC(dc);
    if (!source) return KvFail;
    HGDIOBJ previous = SelectObject(source, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    BOOL drawn = StretchBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                            source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    return drawn ? KvOk : KvFail;
}

// An instance given to the handle paints itself; otherwise the owned bitmap or icon
// is drawn.
KvStatus PictureHandleImpl::Draw(HDC dc, const RECT* bounds) {
    if (!dc || !bounds) return KvFail;
    if (instance_) return DrawInstance(dc, bounds);
    if (!handle_) return KvFail;
    if (isMetafile_) return PlayMetaFile(dc, reinterpret_cast<HMETAFILE>(handle_)) ? KvOk : KvFail;
    if (isBitmap_) return DrawBitmap(dc, *bounds);
    BOOL drawn = DrawIconEx(dc, bounds->left, bounds->top, reinterpret_cast<HICON>(handle_),
                            bounds->right - bounds->left, bounds->bottom - bounds->top, 0, nullptr, DI_NORMAL);
    return drawn ? KvOk : KvFail;
}
// An instance measures by its design size (opened first, so a clipboard that asks for
// the size before anything drew it gets it), a bitmap and an icon by their own; a
// metafile carries no size of its own and answers -1.
KvStatus PictureHandleImpl::GetRect(RECT* out) {
    if (!out) return KvFail;
    *out = RECT{};
    if (instance_) {
        if (!OpenInstance() || instance_->GetDesignSize(out) != KvOk) return KvFail;
        *out = RECT{0, 0, out->right - out->left, out->bottom - out->top};
        return KvOk;
    }
    if (!handle_ || isMetafile_) return KvFail;
    if (isBitmap_) {
        BITMAP info{};
        if (!GetObjectA(reinterpret_cast<HBITMAP>(handle_), sizeof info, &info)) return KvFail;
        *out = RECT{0, 0, info.bmWidth, info.bmHeight};
        return KvOk;
    }
    *out = RECT{0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    return KvOk;
}

// The picture drawn into a new memory metafile whose window is its rectangle.
KvStatus PictureHandleImpl::GetMetafile(HMETAFILE* out) {
    if (!out) return KvFail;
    *out = nullptr;
    if (isMetafile_ && handle_) {
        *out = CopyMetaFileA(reinterpret_cast<HMETAFILE>(handle_), nullptr);
        return *out ? KvOk : KvFail;
    }
    RECT bounds{};
    if (GetRect(&bounds) != KvOk) return KvFail;
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc) return KvFail;
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
    KvStatus drawn = Draw(dc, &bounds);
    HMETAFILE made = CloseMetaFile(dc);
    if (drawn != KvOk || !made) {
        if (made) DeleteMetaFile(made);
        return KvFail;
    }
    *out = made;
    return KvOk;
}
}
