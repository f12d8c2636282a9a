#include "OutsideClasses.h"

namespace outside {
PictureHandleImpl::~PictureHandleImpl() {
    Discard();
    if (instance_) instance_->Release();
}

void PictureHandleImpl::Discard() {
    if (!handle_) return;
    if (isBitmap_) DeleteObject(reinterpret_cast<HGDIOBJ>(handle_));
    else DestroyIcon(reinterpret_cast<HICON>(handle_));
    handle_ = 0;
}

// Only a bitmap or an icon is taken over; anything else stays the caller's.
KvStatus PictureHandleImpl::TakeHandle(intptr_t handle) {
    if (!handle) return KvFail;
    bool isBitmap = GetObjectType(reinterpret_cast<HGDIOBJ>(handle)) == OBJ_BITMAP;
    if (!isBitmap) {
        ICONINFO info{};
        if (!GetIconInfo(reinterpret_cast<HICON>(handle), &info)) return KvFail;
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    Discard();
    handle_ = handle;
    isBitmap_ = isBitmap;
    return KvOk;
}

KvStatus PictureHandleImpl::ShowInstancePicture(KvObject* instance) {
    if (!instance) return KvFail;
    instance->AddRef();
    if (instance_) instance_->Release();
    instance_ = instance;
    return KvOk;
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

// The picture of a component instance would be painted by the instance itself, which
// this library cannot ask: such a handle refuses to draw.
KvStatus PictureHandleImpl::Draw(HDC dc, const RECT* bounds) {
    if (!dc || !bounds || !handle_) return KvFail;
    if (isBitmap_) return DrawBitmap(dc, *bounds);
    BOOL drawn = DrawIconEx(dc, bounds->left, bounds->top, reinterpret_cast<HICON>(handle_),
                            bounds->right - bounds->left, bounds->bottom - bounds->top, 0, nullptr, DI_NORMAL);
    return drawn ? KvOk : KvFail;
}
}
