// The picture table: picture handles are slots 1 to 999 of reference-counted picture
// records; slot 0 is never used, so 0 means no picture.
#include <cstring>
#include "Engine.h"

namespace {

// Allocation copies a caller's record into the first free slot with one reference, and from then
// on the table owns the graphics objects inside it. TRRefPic and TRCopyHPic add references and
// TRFreePic drops them; the last drop deletes the objects and frees the slot for reuse. Lookups go
// through PictureRecord, so zero, an out-of-range handle and an empty slot all behave as no
// picture.
constexpr int kPictureSlots = 1000;
PICREC* g_pictures[kPictureSlots];

// Runs when the last reference goes. RecordFromPic leaves the fields a kind does not use null, so
// testing each field serves every kind.
void DeletePictureObjects(PICREC* record) {
    if (record->bitmap) DeleteObject(record->bitmap);
    if (record->palette) DeleteObject(record->palette);
    if (record->metafile) DeleteMetaFile(record->metafile);
    if (record->icon) DestroyIcon(record->icon);
}

// PIC types 1, 2 and 3 become record kinds 1, 3 and 4, and TRGetPicEx maps them back. A null or
// unknown description gives kind 0, which still takes a slot.
PICREC RecordFromPic(const PIC* pic) {
    PICREC record = {};
    switch (pic ? pic->type : 0) {
    case 1:
        record.kind = 1;
        record.bitmap = pic->picture.bmp.bitmap;
        record.palette = pic->picture.bmp.palette;
        break;
    case 2:
        record.kind = 3;
        record.mapMode = MM_ANISOTROPIC;
        record.metafile = pic->picture.wmf.metafile;
        record.xExtent = pic->picture.wmf.xExtent;
        record.yExtent = pic->picture.wmf.yExtent;
        break;
    case 3:
        record.kind = 4;
        record.icon = pic->picture.icon.icon;
        break;
    default: break;
    }
    return record;
}

}  // namespace

PICREC* PictureRecord(uint16_t handle) { return handle && handle < kPictureSlots ? g_pictures[handle] : nullptr; }

extern "C" {

// Returns 0 when no slot is free or memory runs out; the objects in the source then still belong
// to the caller.
HPIC VBX_VBAllocPic(const void* source, UINT) {
    for (int slot = 1; slot < kPictureSlots; ++slot) {
        if (g_pictures[slot]) continue;
        auto* record = static_cast<PICREC*>(MEMAlloc(0, sizeof(PICREC)));
        if (!record) return 0;
        *record = *static_cast<const PICREC*>(source);
        // Overwrites whatever count came in with the copied record.
        record->references = 1;
        g_pictures[slot] = record;
        TallyCount(kTallyPictures, 1);
        return HPIC(slot);
    }
    return 0;
}

HPIC TRAllocPic(const PIC* pic) { return TRAllocPicEx(pic, 0); }

HPIC TRAllocPicEx(const PIC* pic, UINT version) {
    PICREC record = RecordFromPic(pic);
    return VBX_VBAllocPic(&record, version);
}

HPIC TRGetPic(HPIC handle, PIC* pic) { return TRGetPicEx(handle, pic, 0); }

HPIC TRGetPicEx(HPIC handle, PIC* pic, UINT) {
    // Cleared before the lookup, so a bad handle leaves type 0 and no stale objects.
    memset(pic, 0, sizeof *pic);
    PICREC* record = PictureRecord(handle);
    if (!record) return 0;
    switch (record->kind) {
    case 1:
        pic->type = 1;
        pic->picture.bmp.bitmap = record->bitmap;
        pic->picture.bmp.palette = record->palette;
        break;
    case 3:
        pic->type = 2;
        pic->picture.wmf.metafile = record->metafile;
        pic->picture.wmf.xExtent = record->xExtent;
        pic->picture.wmf.yExtent = record->yExtent;
        break;
    case 4:
        pic->type = 3;
        pic->picture.icon.icon = record->icon;
        break;
    default: break;
    }
    return handle;
}

HPIC TRRefPic(HPIC handle) {
    if (PICREC* record = PictureRecord(handle)) ++record->references;
    return handle;
}

HPIC TRFreePic(HPIC handle) {
    PICREC* record = PictureRecord(handle);
    // With two references the first call leaves 1 and returns; the second reaches 0 and deletes.
    if (!record || --record->references > 0) return handle;
    DeletePictureObjects(record);
    MEMFree(record);
    g_pictures[handle] = nullptr;
    TallyCount(kTallyPictures, -1);
    return handle;
}

// A property keeps its own picture: a new handle sharing the record's objects would free
// them twice, so the copy takes another reference of the same slot.
HPIC TRCopyHPic(HPIC handle) { return TRRefPic(handle); }

// Bitmaps give their pixels, icons the system icon size, and metafiles their stored extents
// unconverted. No picture gives 0 by 0.
int TRGetPictureSize(HPIC handle, int* width, int* height) {
    *width = *height = 0;
    PICREC* record = PictureRecord(handle);
    if (!record) return 0;
    if (record->kind == 1 && record->bitmap) {
        BITMAP info;
        if (GetObjectA(record->bitmap, sizeof info, &info)) *width = info.bmWidth, *height = info.bmHeight;
    } else if (record->kind == 4 && record->icon) {
        *width = GetSystemMetrics(SM_CXICON);
        *height = GetSystemMetrics(SM_CYICON);
    } else if (record->kind == 3) {
        *width = record->xExtent;
        *height = record->yExtent;
    }
    return 0;
}

}  // extern "C"
