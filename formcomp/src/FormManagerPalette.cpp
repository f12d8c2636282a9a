// The FormManager's control palette: shown, moved and reset for the development host, and
// the palette window's requests (a tool chosen, the palette closed, its help).
#include "FormManagerImpl.h"

namespace formcomp {
namespace {
constexpr int32_t kPaletteButton = 5;
}  // namespace

KvStatus FormManagerImpl::ShowPalette(int16_t show) {
    if (!palette_) return KvFail;
    palette_->Show(show);
    NotifyHostWindow(kPaletteButton, 1);
    return KvOk;
}

KvStatus FormManagerImpl::MovePalette(int16_t x, int16_t y, int16_t width, int16_t height) {
    if (palette_) palette_->Move(x, y, width, height);
    return KvOk;
}

KvStatus FormManagerImpl::MovePaletteTo(int16_t x, int16_t y) {
    if (palette_) palette_->MoveTo(x, y);
    return KvOk;
}

KvStatus FormManagerImpl::GetPaletteWindow(HWND* out) {
    *out = palette_ ? palette_->Window() : nullptr;
    return palette_ ? KvOk : KvFail;
}

int FormManagerImpl::OnClassUnregistered(TRClass* cls) { return palette_ ? palette_->RemoveClass(cls) : 0; }

void FormManagerImpl::ResetPaletteTools() {
    if (palette_ && !running_) palette_->ResetTools(1);
}

void FormManagerImpl::ArmActiveFormTool(const char* className) {
    TRFormAttrSet(engine_, TRGetActiveForm(engine_), 42, reinterpret_cast<LPARAM>(className));
}

void FormManagerImpl::PaletteClosed() {
    KvPtrList params;
    params.Add(this);
    FireEvent(EventComponentClosing, &params);
    NotifyHostWindow(kPaletteButton, 1);
}

}  // namespace formcomp
