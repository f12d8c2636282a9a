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

namespace {
// The control at its own default size with its top-left corner at the screen point, in
// the client area of `within` (its container or the form object).
void PlaceAtDefaultSize(HCTL control, HCTL within, POINT point) {
    LRESULT size = TRSendControlMsg(control, kDefaultSizeMessage, 0, 0);
    const int width = size ? LOWORD(size) : kFallbackWidth, height = size ? HIWORD(size) : kFallbackHeight;
    TRScreenToClient(within, &point);
    RECT place = {point.x, point.y, point.x + width, point.y + height};
    TRMoveControl(control, &place, TRUE);
}

POINT ScreenPoint(int x, int y) { return {int16_t(x), int16_t(y)}; }

// Wine's OleCreateFromData asks the data for the object formats ("Embedded Object",
// "Embed Source") by identifiers that Wine's OLE clipboard registers when it is first
// used; before that it asks for format 0, finds no object and the control reports a
// failed insert. Asking for the clipboard once makes the formats known (a no-op where
// they are known from the start).
void KnowOleDataFormats() {
    IDataObject* clipboard = nullptr;
    if (SUCCEEDED(OleGetClipboard(&clipboard)) && clipboard) clipboard->Release();
}
}  // namespace

// The walk goes through the form's table, where an object inside another comes after it,
// so the innermost object that takes the control keeps it. An object that refuses (no
// container, or the control itself among its containers) leaves the control's container
// as it was, which is how a refusal is seen.
bool FormImpl::DropIntoContainer(HCTL control, int x, int y) {
    const POINT point = ScreenPoint(x, y);
    bool moved = false;
    for (HCTL object = TRGetControl(formControl_, 4098); object; object = TRGetControl(object, 4099)) {
        if (object == control) continue;
        RECT area;
        TRGetControlRect(object, &area);
        if (point.x < area.left || point.x > area.right || point.y < area.top || point.y > area.bottom) continue;
        TRChangeParent(control, object);
        if (TRGetControl(control, 4096) != object) continue;
        PlaceAtDefaultSize(control, object, point);
        moved = true;
    }
    return moved;
}

// The control takes its own default size at the drop point (screen coordinates), inside
// a container there when one takes it.
bool FormImpl::AddOleControl(IDataObject* data, int16_t link, int x, int y) {
    HCTL object = nullptr;
    KnowOleDataFormats();
    if (!engineForm_ || TRFormAddKVOCX(engineInstance_, engineForm_, LPARAM(data), link, nullptr, &object) != 0 || !object)
        return false;
    if (!DropIntoContainer(object, x, y)) PlaceAtDefaultSize(object, formControl_, ScreenPoint(x, y));
    return true;
}

}  // namespace formcomp
