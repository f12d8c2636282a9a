// Pictures the control tests hand to controls: a small metafile and the system's
// application icon, each entered in the engine's picture table.
#pragma once
#include <windows.h>
#include "kv.h"

inline HPIC MetafilePicture() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    PIC pic = {};
    pic.type = 2;
    pic.picture.wmf.metafile = CloseMetaFile(dc);
    pic.picture.wmf.xExtent = pic.picture.wmf.yExtent = 10;
    return TRAllocPic(&pic);
}

inline HPIC IconPicture() {
    PIC pic = {};
    pic.type = 3;
    pic.picture.icon.icon = CopyIcon(LoadIconA(nullptr, MAKEINTRESOURCEA(32512)));
    return TRAllocPic(&pic);
}
