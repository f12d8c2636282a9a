// Cursor values belong to their object: a replaced value and a deleted object destroy
// their cursors, and the run copy of a form carries copies of its designed cursors.
#include "EngineFixture.h"
#include "Cursors.h"
#include "PictureFixtures.h"
#include "Pictures.h"

namespace {

HCURSOR HandleOf(void* record) { return record ? static_cast<TRCursor*>(record)->handle : nullptr; }

bool Alive(HCURSOR cursor) {
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

}  // namespace

TEST_F(EngineTest, CursorsLiveAsLongAsTheirObjectAndFollowItIntoTheRun) {
    const std::string path = TempPath("kv_life.cur");
    WriteAll(path, CursorFile(2));
    UINT form = ShownForm(300, 200);
    HCTL formObject = TRGetFormControl(instance, form);
    enum { kDragIcon = 1, kDragOverCursor = 3, kMousePointer = 8 };

    void* replaced = IOBJLoadCursorFile(path.c_str());
    ASSERT_NE(replaced, nullptr);
    HCURSOR replacedHandle = HandleOf(replaced);
    ASSERT_TRUE(Alive(replacedHandle));
    ASSERT_EQ(TRSetControlProperty(formObject, kMousePointer, LPARAM(replaced)), 0);
    std::vector<HCURSOR> designed;
    for (int index : {kMousePointer, kDragIcon, kDragOverCursor}) {
        void* cursor = IOBJLoadCursorFile(path.c_str());
        ASSERT_NE(cursor, nullptr);
        designed.push_back(HandleOf(cursor));
        ASSERT_EQ(TRSetControlProperty(formObject, index, LPARAM(cursor)), 0) << index;
    }
    EXPECT_FALSE(Alive(replacedHandle));   // the replaced value took its cursor along

    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);   // run on a copy
    ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
    HCTL running = TRGetFormControl(instance, form);
    ASSERT_NE(running, formObject);
    std::vector<HCURSOR> copies;
    for (void* cursor : {running->mousePointer, running->dragCursor, running->dragOverCursor}) {
        ASSERT_NE(cursor, nullptr);
        copies.push_back(HandleOf(cursor));
        EXPECT_TRUE(Alive(copies.back()));
    }
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_NE(copies[i], designed[i]);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    for (HCURSOR copy : copies) EXPECT_FALSE(Alive(copy));   // the run copy is gone with its cursors
    for (HCURSOR cursor : designed) EXPECT_TRUE(Alive(cursor));

    TRDeleteForm(instance, form);
    for (HCURSOR cursor : designed) EXPECT_FALSE(Alive(cursor));
    DeleteFileA(path.c_str());
}

// The form's Picture and Icon go with the form, and those of its run copy with the copy.
TEST_F(EngineTest, TheFormsPictureAndIconAreFreedWithTheForm) {
    const std::string bitmap = TempPath("kv_life.bmp"), icon = TempPath("kv_life.ico");
    WriteAll(bitmap, EightBitBmp(0));
    WriteAll(icon, IconFile());
    UINT form = ShownForm(300, 200);
    HCTL formObject = TRGetFormControl(instance, form);
    enum { kPicture = 13, kIcon = 22 };
    uint16_t picture = IOBJPICTURELoadPicture(bitmap.c_str()), formIcon = IOBJPICTURELoadPicture(icon.c_str());
    ASSERT_NE(picture, 0);
    ASSERT_NE(formIcon, 0);
    ASSERT_EQ(TRSetControlProperty(formObject, kPicture, picture), 0);
    ASSERT_EQ(TRSetControlProperty(formObject, kIcon, formIcon), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_NE(TRPictureFromHandle(picture), nullptr);   // the design form still holds them
    EXPECT_NE(TRPictureFromHandle(formIcon), nullptr);
    TRDeleteForm(instance, form);
    EXPECT_EQ(TRPictureFromHandle(picture), nullptr);
    EXPECT_EQ(TRPictureFromHandle(formIcon), nullptr);
    DeleteFileA(bitmap.c_str());
    DeleteFileA(icon.c_str());
}
