// The record walk a .wmf picture passes before the platform's player sees it: sizes
// inside the file, known functions, parameter counts that fit, and nothing after the end
// record. A picture that fails is refused as a picture (no handle).
#include <gtest/gtest.h>
#include <windows.h>
#include "FuzzRounds.h"
#include "Mutator.h"
#include "PictureFixtures.h"
#include "Cursors.h"
#include "Graphics.h"
#include "Pictures.h"

namespace {

void Record(Bytes& b, uint16_t function, std::initializer_list<uint16_t> parameters) {
    Put32(b, uint32_t(3 + parameters.size())), Put16(b, function);
    for (uint16_t w : parameters) Put16(b, w);
}

// The metafile header, then the records `body` adds, then (unless told not to) the end.
Bytes Metafile(void (*body)(Bytes&), bool end = true) {
    Bytes b;
    Put16(b, 1), Put16(b, 9), Put16(b, 0x0300), Put32(b, 0), Put16(b, 0), Put32(b, 0), Put16(b, 0);
    body(b);
    if (end) Record(b, 0x0000, {});
    return b;
}

// The metafile with its header's object table set to `objects` entries.
Bytes WithObjects(Bytes b, uint16_t objects) {
    b[10] = uint8_t(objects), b[11] = uint8_t(objects >> 8);
    return b;
}

void PenSelected(Bytes& b) {
    Record(b, 0x02FA, {0, 1, 0, 0, 0});   // CreatePenIndirect: object 0
    Record(b, 0x012D, {0});               // SelectObject 0
}

void Drawing(Bytes& b) {
    Record(b, 0x020C, {100, 100});      // SetWindowExt
    Record(b, 0x041B, {90, 80, 10, 5});  // Rectangle
}

TEST(MetafileRecords, OnlyWellFormedRecordsThroughTheEndRecordPass) {
    Bytes sound = Metafile(Drawing);
    Bytes trailing = sound;
    trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x41});
    struct Case { const char* what; Bytes bits; bool passes; };
    const Case cases[] = {
        {"a drawing", sound, true},
        {"bytes after the end record", trailing, true},
        {"no end record", Metafile(Drawing, false), false},
        {"a record past the end of the file", Metafile([](Bytes& b) { Put32(b, 0x00100000), Put16(b, 0x041B); }), false},
        {"a record shorter than its own header", Metafile([](Bytes& b) { Put32(b, 2), Put16(b, 0x041B), Put16(b, 0); }), false},
        {"an unknown function", Metafile([](Bytes& b) { Record(b, 0x0999, {1, 2}); }), false},
        {"a rectangle of two words", Metafile([](Bytes& b) { Record(b, 0x041B, {1, 2}); }), false},
        {"a polyline counting more points than it holds", Metafile([](Bytes& b) { Record(b, 0x0325, {0x7FFF, 1, 2}); }), false},
        {"a polyline of two points", Metafile([](Bytes& b) { Record(b, 0x0325, {2, 0, 0, 10, 10}); }), true},
        {"a polypolygon whose counts overrun", Metafile([](Bytes& b) { Record(b, 0x0538, {2, 1, 40, 0, 0}); }), false},
        {"a text longer than its record", Metafile([](Bytes& b) { Record(b, 0x0521, {200, 0x4141, 0, 0}); }), false},
        {"a text and its place", Metafile([](Bytes& b) { Record(b, 0x0521, {2, 0x4141, 5, 5}); }), true},
        {"a stretched bitmap without its pixels",
         Metafile([](Bytes& b) {
             Record(b, 0x0F43, {0x0020, 0x00CC, 0, 64, 64, 0, 0, 64, 64, 0, 0,   // eleven words, then the header
                                40, 0, 64, 0, 64, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }),
         false},
        {"a pen made and selected in a table of one object", WithObjects(Metafile(PenSelected), 1), true},
        {"a selection in a table of no objects", Metafile(PenSelected), false},
        {"an object deleted past the table", WithObjects(Metafile([](Bytes& b) { Record(b, 0x01F0, {1}); }), 1), false},
        {"a region filled with a brush past the table",
         WithObjects(Metafile([](Bytes& b) { Record(b, 0x0228, {0, 7}); }), 2), false},
        {"a region framed with a brush past the table",
         WithObjects(Metafile([](Bytes& b) { Record(b, 0x0429, {1, 1, 9, 0}); }), 2), false},
        {"a header of another size", [] { Bytes b = Metafile(Drawing); b[2] = 8; return b; }(), false},
    };
    std::string path = TempPath("kv_records.wmf");
    for (const Case& c : cases) {
        WriteAll(path, c.bits);
        uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
        EXPECT_EQ(handle != 0, c.passes) << c.what;
        if (handle) {
            // What was taken plays.
            HDC screen = GetDC(nullptr);
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
            HGDIOBJ old = SelectObject(dc, bitmap);
            RECT frame = {0, 0, 20, 20};
            EXPECT_EQ(IOBJRenderPicture(nullptr, handle, dc, &frame, nullptr, TRUE, 0), 1) << c.what;
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            ReleaseDC(nullptr, screen);
            TRPictureRelease(handle);
        }
    }
    DeleteFileA(path.c_str());
}

TEST(MetafileRecords, AHostilePolylineBehindASoundHeaderIsRefused) {
    // 116 bytes: a sound placeable header and metafile header, then a polyline that claims
    // 32,767 points in 31 words.
    Bytes hostile;
    Put32(hostile, 0x9AC6CDD7), Put16(hostile, 0), Put16(hostile, 0), Put16(hostile, 0), Put16(hostile, 1440);
    Put16(hostile, 720), Put16(hostile, 1440), Put32(hostile, 0), Put16(hostile, 0);
    Bytes records = Metafile([](Bytes& b) {
        Put32(b, 35), Put16(b, 0x0325), Put16(b, 0x7FFF);
        for (int i = 0; i < 31; ++i) Put16(b, 0x4141);
    });
    hostile.insert(hostile.end(), records.begin(), records.end());
    ASSERT_EQ(hostile.size(), 116u);
    std::string path = TempPath("kv_hostile.wmf");
    WriteAll(path, hostile);
    EXPECT_EQ(IOBJPICTURELoadPicture(path.c_str()), 0) << "refused with the picture error";
    DeleteFileA(path.c_str());
}

TEST(MetafileRecords, ASelectionOfAnObjectPastTheTableBehindASoundHeaderIsRefused) {
    // 116 bytes: a sound placeable header and a metafile header of one object, a pen made,
    // then a selection of object 0xE800, a polyline, a rectangle and the end record.
    Bytes hostile;
    Put32(hostile, 0x9AC6CDD7), Put16(hostile, 0), Put16(hostile, 0), Put16(hostile, 0), Put16(hostile, 1440);
    Put16(hostile, 720), Put16(hostile, 1440), Put32(hostile, 0), Put16(hostile, 0);
    Bytes records = WithObjects(Metafile([](Bytes& b) {
        Record(b, 0x02FA, {0, 1, 0, 0, 0});
        Record(b, 0x012D, {0xE800});
        Record(b, 0x0325, {6, 0, 0, 10, 10, 20, 0, 30, 10, 40, 0, 50, 10});
        Record(b, 0x041B, {90, 80, 10, 5});
    }), 1);
    hostile.insert(hostile.end(), records.begin(), records.end());
    ASSERT_EQ(hostile.size(), 116u);
    std::string path = TempPath("kv_hostile_select.wmf");
    WriteAll(path, hostile);
    EXPECT_EQ(IOBJPICTURELoadPicture(path.c_str()), 0) << "refused with the picture error";
    DeleteFileA(path.c_str());
}

// A short fuzz run of the picture files: mutants of a recorded metafile, the hostile
// polyline, a metafile that makes and selects its objects, a bitmap, an icon and a cursor
// are loaded and, when taken, drawn; each is taken or refused, never a crash. The cursor's
// mutants are loaded as a mouse pointer too.
TEST(PictureFuzz, MutatedPictureFilesLoadAndDrawOrAreRefused) {
    Bytes hostile = RedWmfFile();
    hostile.resize(hostile.size() - 6);   // the end record gives way to a polyline that overclaims
    Put32(hostile, 8), Put16(hostile, 0x0325), Put16(hostile, 0x7FFF), Put16(hostile, 1), Put16(hostile, 2);
    Put16(hostile, 3), Put16(hostile, 4), Put32(hostile, 3), Put16(hostile, 0);
    Bytes objects = WithObjects(Metafile([](Bytes& b) {
        PenSelected(b);
        Record(b, 0x02FC, {0, 0x00FF, 0, 0});   // CreateBrushIndirect: object 1
        Record(b, 0x012D, {1});
        Record(b, 0x041B, {90, 80, 10, 5});
        Record(b, 0x01F0, {0});
    }), 2);
    const Bytes seeds[] = {RedWmfFile(), hostile, objects, EightBitBmp(0), IconFile(), CursorFile(2)};
    const char* const names[] = {"kv_fuzz.wmf", "kv_fuzz.wmf", "kv_fuzz.wmf", "kv_fuzz.bmp", "kv_fuzz.ico", "kv_fuzz_cursor.ico"};
    constexpr size_t kSeeds = sizeof seeds / sizeof seeds[0], kCursorSeed = kSeeds - 1;
    Mutator mutator(0x9F1C);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 24, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT frame = {0, 0, 24, 24};
    int taken = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(400); round < rounds; ++round) {
        size_t seed = mutator.Below(kSeeds);
        std::string path = TempPath(names[seed]);
        WriteAll(path, mutator.Mutate(seeds[seed]));
        if (seed == kCursorSeed)
            if (void* cursor = IOBJLoadCursorFile(path.c_str())) {
                if (HCURSOR shown = IOBJCreateCursorHandle(static_cast<TRCursor*>(cursor))) DestroyCursor(shown);
                IOBJDeleteCursor(cursor);
            }
        uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
        if (!handle) { ++refused; continue; }
        ++taken;
        IOBJRenderPicture(nullptr, handle, dc, &frame, nullptr, TRUE, 0);
        TRPictureRelease(handle);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    for (const char* name : names) DeleteFileA(TempPath(name).c_str());
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
