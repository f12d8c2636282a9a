// Picture handles of the control interface: PIC descriptions turned into records of the
// one picture table (graphics/PictureTable.cpp) and back, and the references controls and
// properties hold on them.
#include <cstring>
#include "Engine.h"
#include "Pictures.h"

namespace {

TRPicture RecordFromPic(const PIC* pic) {
    TRPicture record = {};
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

extern "C" {

HPIC VBX_VBAllocPic(const void* source, UINT) {
    return source ? TRPictureAlloc(static_cast<const TRPicture*>(source)) : 0;
}

HPIC TRAllocPic(const PIC* pic) { return TRAllocPicEx(pic, 0); }

HPIC TRAllocPicEx(const PIC* pic, UINT version) {
    TRPicture record = RecordFromPic(pic);
    return VBX_VBAllocPic(&record, version);
}

HPIC TRGetPic(HPIC handle, PIC* pic) { return TRGetPicEx(handle, pic, 0); }

HPIC TRGetPicEx(HPIC handle, PIC* pic, UINT) {
    memset(pic, 0, sizeof *pic);
    const TRPicture* record = TRPictureFromHandle(handle);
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
    TRPictureAddRef(handle);
    return handle;
}

HPIC TRFreePic(HPIC handle) {
    TRPictureRelease(handle);
    return handle;
}

// A property keeps its own picture: a new handle sharing the record's objects would free
// them twice, so the copy takes another reference of the same slot.
HPIC TRCopyHPic(HPIC handle) { return TRRefPic(handle); }

int TRGetPictureSize(HPIC handle, int* width, int* height) {
    IOBJGetPictureExtent(TRPictureFromHandle(handle), width, height);
    return 0;
}

}  // extern "C"
