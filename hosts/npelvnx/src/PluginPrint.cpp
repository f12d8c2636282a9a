#include "PlugInHostServices.h"
#include "PluginCallbacks.h"

namespace npelvnx {

// The shown component paints itself into the browser's printer context: the whole page
// (the plug-in window's area) or the embed's place on the printed page.
void NP_CALLBACK Print(NPP instance, NPPrint* print) {
    InstanceRecord* record = RecordOf(instance);
    if (!record || !print || !record->instance) return;
    HDC dc = nullptr;
    RECT area = {};
    if (print->mode == NP_FULL) {
        dc = static_cast<HDC>(print->print.fullPrint.platformPrint);
        print->print.fullPrint.pluginPrinted = true;
        if (HWND window = record->PluginWindow()) GetClientRect(window, &area);
    } else {
        const NPWindow& place = print->print.embedPrint.window;
        dc = static_cast<HDC>(print->print.embedPrint.platformPrint);
        area = {place.x, place.y, LONG(place.x + int32_t(place.width)), LONG(place.y + int32_t(place.height))};
    }
    if (!dc) return;
    LPtoDP(dc, reinterpret_cast<POINT*>(&area), 2);
    int previous = SetMapMode(dc, MM_TEXT);
    record->instance->Paint(dc, &area);
    if (previous) SetMapMode(dc, previous);
}

}  // namespace npelvnx
