// A design form's surface as an OLE drop target: the form answers what the target asks
// and makes the OLE container control of an accepted drop.
#include "FormImpl.h"
#include "kv.h"
#include "Workbench.h"

namespace formcomp {
namespace {
constexpr UINT kDefaultSizeMessage = 0x1023;
constexpr int kFallbackWidth = 50, kFallbackHeight = 10;
}  // namespace

void FormImpl::RegisterSurfaceDrop() {
    if (openMode_ != HostWorkbench || surfaceDropTarget_) return;
    HWND surface = SurfaceWindow();
    if (!surface) return;
    surfaceDropTarget_ = new FormDropTarget(this);
    CoLockObjectExternal(surfaceDropTarget_, TRUE, FALSE);
    // Without OLE on this thread the form simply takes no drops.
    if (RegisterDragDrop(surface, surfaceDropTarget_) == S_OK) dropSurface_ = surface;
}

void FormImpl::RevokeSurfaceDrop() {
    if (!surfaceDropTarget_) return;
    if (dropSurface_) RevokeDragDrop(dropSurface_);
    dropSurface_ = nullptr;
    surfaceDropTarget_->Detach();
    CoLockObjectExternal(surfaceDropTarget_, FALSE, TRUE);
    surfaceDropTarget_->Release();
    surfaceDropTarget_ = nullptr;
}

namespace {
// The data offers a format OLE makes an object of, in the medium that carries it.
bool Offers(IDataObject* data, const char* formatName, DWORD medium) {
    FORMATETC format = {CLIPFORMAT(RegisterClipboardFormatA(formatName)), nullptr, DVASPECT_CONTENT, -1, medium};
    return data->QueryGetData(&format) == S_OK;
}
}  // namespace

// Embeddable data carries an object's storage or a file name; linkable data a link source.
bool FormImpl::CanTakeData(IDataObject* data, int kind) {
    if (kind == 1)
        return Offers(data, "Embedded Object", TYMED_ISTORAGE) || Offers(data, "Embed Source", TYMED_ISTORAGE) ||
               Offers(data, "FileName", TYMED_HGLOBAL);
    if (kind == 3) return Offers(data, "Link Source", TYMED_ISTREAM);
    return false;
}

bool FormImpl::IsDraggingOwnComponent() {
    if (!hostWindowService_) return false;
    KvObject* drag = nullptr;
    if (static_cast<Workbench*>(hostWindowService_)->GetDragObject(&drag, 1) != KvOk || !drag) return false;
    KvComponent* dragged = nullptr;
    static_cast<WorkbenchDrag*>(drag)->GetDraggedComponent(1, nullptr, &dragged);
    const bool own = dragged && description_ && dragged == reinterpret_cast<KvComponent*>(description_);
    if (dragged) dragged->Release();
    drag->Release();
    return own;
}

// The control takes its own default size at the drop point (screen coordinates).
bool FormImpl::AddOleControl(IDataObject* data, int16_t link, int x, int y) {
    HCTL object = nullptr;
    if (!engineForm_ || TRFormAddKVOCX(engineInstance_, engineForm_, LPARAM(data), link, nullptr, &object) != 0 || !object)
        return false;
    LRESULT size = TRSendControlMsg(object, kDefaultSizeMessage, 0, 0);
    const int width = size ? LOWORD(size) : kFallbackWidth, height = size ? HIWORD(size) : kFallbackHeight;
    POINT point = {int16_t(x), int16_t(y)};
    TRScreenToClient(formControl_, &point);
    RECT place = {point.x, point.y, point.x + width, point.y + height};
    TRMoveControl(object, &place, TRUE);
    return true;
}

}  // namespace formcomp
