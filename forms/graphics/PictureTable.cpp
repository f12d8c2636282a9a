// The picture table: picture handles are slots 1 to 999 of one process-wide table of
// picture records, each with a use count; the picture's resources go with its last use.
// Slot 0 is never used, so 0 means no picture. The graphics layer, the form files and the
// control interface all hand out and take these handles.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

namespace {

enum { kSlots = 1000 };
TRPicture* g_slots[kSlots];

}  // namespace

extern "C" {

uint16_t TRPictureAlloc(const TRPicture* record) {
    for (int slot = 1; slot < kSlots; ++slot) {
        if (g_slots[slot]) continue;
        auto* copy = static_cast<TRPicture*>(MEMAlloc(0, sizeof(TRPicture)));
        if (!copy) return 0;
        *copy = *record;
        copy->references = 1;
        g_slots[slot] = copy;
        TallyCount(kTallyPictures, 1);
        return uint16_t(slot);
    }
    return 0;
}

TRPicture* TRPictureFromHandle(uint16_t handle) { return handle && handle < kSlots ? g_slots[handle] : nullptr; }

void TRPictureAddRef(uint16_t handle) {
    if (TRPicture* record = TRPictureFromHandle(handle)) ++record->references;
}

void TRPictureRelease(uint16_t handle) {
    TRPicture* record = TRPictureFromHandle(handle);
    if (!record || --record->references > 0) return;
    IOBJDeletePicture(record);
    MEMFree(record);
    g_slots[handle] = nullptr;
    TallyCount(kTallyPictures, -1);
}

void IOBJDeletePicture(TRPicture* record) {
    if (!record) return;
    switch (record->kind) {
    case 1:
        GUIDeleteBitmap(record->bitmap);
        GUIDeletePalette(record->palette);
        break;
    case 2:
        if (record->dib) GlobalFree(record->dib);
        GUIDeletePalette(record->palette);
        break;
    case 3:
        if (record->metafile) DeleteMetaFile(record->metafile);
        break;
    case 4:
        if (record->icon) DestroyIcon(record->icon);
        MEMFree(record->iconImage);
        break;
    default: break;
    }
    UINT references = record->references;
    *record = TRPicture();
    record->references = references;
}

}  // extern "C"
