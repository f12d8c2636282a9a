#include "ControlProperties.h"
#include <windows.h>

namespace formcomp {

// The class's own count bounds the search: a placeholder entry inside the list has no
// record and must not end it.
int PropertyPosition(HCTL control, const char* name) {
    TRClass* cls = control && name ? TRGetControlModel32(control) : nullptr;
    if (!cls) return -1;
    uint16_t count = TRGetPropertyCount(cls);
    for (UINT i = 0; i < count; ++i) {
        const PROPINFO* property = TRGetProperty(cls, i);
        if (property && property->name && lstrcmpiA(property->name, name) == 0) return int(i);
    }
    return -1;
}

}  // namespace formcomp
