// The Instance's visual protocol: hosts open, show, draw and size the implementation
// (a form) through the instance, which only passes calls on while it is active.
#include "InstanceImpl.h"
#include "kv/Resource.h"

KvStatus InstanceImpl::Activate(int32_t mode, intptr_t parent) {
    if (active_) return KvOk;
    if (!implementation_) return KvFail;
    KvStatus status = Visual() ? Visual()->Open(mode, parent) : KvOk;
    if (status == KvOk) active_ = 1;
    return status;
}

KvStatus InstanceImpl::Deactivate() {
    if (!active_) return KvOk;
    if (!implementation_) return KvFail;
    KvStatus status = Visual() ? Visual()->Close() : KvOk;
    if (status == KvOk) active_ = 0;
    return status;
}

// A component without a visual side has nothing to place or hide: that succeeds.
KvStatus InstanceImpl::SetParentWindow(HWND window) {
    if (!active_ || !implementation_) return KvFail;
    return Visual() ? Visual()->ShowIn(window) : KvOk;
}

KvStatus InstanceImpl::Hide() {
    if (!active_ || !implementation_) return KvFail;
    return Visual() ? Visual()->Hide() : KvOk;
}

KvStatus InstanceImpl::GetDesignSize(RECT* out) {
    return active_ && Visual() ? Visual()->GetDesignSize(out) : KvFail;
}

KvStatus InstanceImpl::SetRect(const RECT* bounds) {
    return active_ && Visual() ? Visual()->SetFrameRect(bounds) : KvFail;
}

KvStatus InstanceImpl::GetMember(const char* name, void** out) {
    return Visual() ? Visual()->GetMember(name, out) : KvFail;
}

// What the implementation cannot draw is shown as the class picture, asked of the
// description once and kept.
KvStatus InstanceImpl::Paint(HDC dc, const RECT* bounds) {
    if (!active_ || !implementation_) return KvFail;
    if (Visual() && Visual()->Render(dc, bounds) == KvOk) return KvOk;
    return DrawClassPicture(dc, bounds);
}

KvStatus InstanceImpl::DrawClassPicture(HDC dc, const RECT* bounds) {
    if (!picture_) {
        if (!description_) return KvFail;
        KvObject* picture = nullptr;
        if (description_->GetPicture(&picture) != KvOk || !picture) return KvFail;
        picture_ = picture;
    }
    return static_cast<PictureHandle*>(picture_)->Draw(dc, bounds);
}
