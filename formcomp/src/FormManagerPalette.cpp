// The FormManager's control palette: shown, moved and reset for the development host, and
// the palette window's requests (a tool chosen, the palette closed, its help).
#include "FormManagerImpl.h"
#include <cstdio>
#include <cstdlib>
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

namespace formcomp {
namespace {
constexpr int32_t kPaletteButton = 5;
constexpr const char* kPaletteSection = "kvcw";

// One stored coordinate: read and within 0 .. limit (both ends included).
bool ReadPlace(Loader* loader, const char* key, int limit, int* out) {
    char text[8] = "";
    if (loader->ReadProfileString(kPaletteSection, key, text, sizeof text) != KvOk) return false;
    *out = atoi(text);
    return *out >= 0 && *out <= limit;
}

Loader* LoaderOf(KvFactory* factory) {
    KvObject* loader = nullptr;
    if (!factory || factory->GetService(ServiceLoader, &loader) != KvOk) return nullptr;
    return static_cast<Loader*>(loader);
}
}  // namespace

// The stored place when all of it is sound, else the stored corner with the palette's
// own size, else x 10 and a third down the screen. A stored size with no room inside the
// frame (zeros, say) is not sound: it would squeeze the palette into one column.
void FormManagerImpl::RestorePalettePosition() {
    if (hostKind_ != HostWorkbench || !palette_) return;
    RECT own = {}, inside = {};
    GetWindowRect(palette_->Window(), &own);
    GetClientRect(palette_->Window(), &inside);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = 10, y = screenHeight / 3, width = own.right - own.left, height = own.bottom - own.top;
    const int frameWidth = width - inside.right, frameHeight = height - inside.bottom;
    if (Loader* loader = LoaderOf(GetFactory())) {
        int storedX = 0, storedY = 0, storedWidth = 0, storedHeight = 0;
        if (ReadPlace(loader, "palettex", screenWidth, &storedX) && ReadPlace(loader, "palettey", screenHeight, &storedY) &&
            ReadPlace(loader, "palettecx", screenWidth, &storedWidth)) {
            x = storedX;
            y = storedY;
            if (ReadPlace(loader, "palettecy", screenHeight, &storedHeight) && storedWidth > frameWidth &&
                storedHeight > frameHeight) {
                width = storedWidth;
                height = storedHeight;
            }
        }
        loader->Release();
    }
    MovePalette(int16_t(x), int16_t(y), int16_t(width), int16_t(height));
}

void FormManagerImpl::SavePalettePosition() {
    if (hostKind_ != HostWorkbench || !palette_) return;
    Loader* loader = LoaderOf(GetFactory());
    if (!loader) return;
    RECT place = {};
    GetWindowRect(palette_->Window(), &place);
    const struct {
        const char* key;
        LONG value;
    } values[] = {{"palettex", place.left},
                  {"palettey", place.top},
                  {"palettecx", place.right - place.left},
                  {"palettecy", place.bottom - place.top}};
    for (const auto& entry : values) {
        char text[16];
        snprintf(text, sizeof text, "%ld", entry.value);
        loader->WriteProfileString(kPaletteSection, entry.key, text);
    }
    loader->Release();
}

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

KvStatus FormManagerImpl::AddCustomControl(intptr_t) {
    if (palette_) palette_->AddCustomControl();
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
