// Pictures in the base controls: what each kind shows and refuses, palettes, the
// clipboard, sizing to the picture, and the picture's life through new windows, the form
// file and the form's end.
#include "PictureFixtures.h"
#include "Pictures.h"
#include "TestPictures.h"
#include "Rendered.h"
#include <algorithm>
#include "Designer.h"
#include "DialogWatcher.h"
#include "kvclipboard.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

// A bitmap picture of cells side by side, cell i of colour i, with a palette when asked.
HPIC BitmapPicture(std::initializer_list<COLORREF> colours, int cellWidth, int height, HPALETTE palette = nullptr) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cellWidth * int(colours.size()), height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int left = 0;
    for (COLORREF colour : colours) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT cell = {left, 0, left + cellWidth, height};
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
        left += cellWidth;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    PIC pic = {};
    pic.type = 1;
    pic.picture.bmp.bitmap = bitmap;
    pic.picture.bmp.palette = palette;
    return TRAllocPic(&pic);
}

HPALETTE TwoColourPalette() {
    struct {
        LOGPALETTE head;
        PALETTEENTRY more;
    } block = {{0x300, 2, {{255, 0, 0, 0}}}, {0, 0, 255, 0}};
    return CreatePalette(&block.head);
}

HPIC PictureOf(HCTL control) {
    uint16_t word;
    memcpy(&word, static_cast<uint8_t*>(TRDerefControl(control)) + 1, 2);
    return word;
}

UINT References(HPIC handle) {
    const TRPicture* record = TRPictureFromHandle(handle);
    return record ? record->references : 0;
}

// A packed DIB in a movable block: 24 bits, every pixel red; `claimed` rows in the header
// over `rows` rows of bits.
HGLOBAL RedDIB(int width, int rows, int claimed) {
    UINT stride = UINT((width * 3 + 3) & ~3);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 40 + stride * UINT(rows));
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    BITMAPINFOHEADER header = {sizeof header, width, claimed, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    memcpy(bytes, &header, 40);
    for (UINT i = 0; i < stride * UINT(rows); ++i) bytes[40 + i] = i % 3 == 2 ? 255 : 0;
    GlobalUnlock(block);
    return block;
}

bool PutOnClipboard(HWND owner, UINT format, HANDLE data) {
    if (!KvOpenClipboard(owner)) return false;
    EmptyClipboard();
    bool put = SetClipboardData(format, data) != nullptr;
    CloseClipboard();
    return put;
}

// The width and height a DIB on the clipboard says it has.
SIZE ClipboardDIBSize(HWND owner) {
    SIZE size = {0, 0};
    if (!KvOpenClipboard(owner)) return size;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
        size = {header->biWidth, header->biHeight};
        GlobalUnlock(data);
    }
    CloseClipboard();
    return size;
}

}  // namespace

TEST_F(Rendered, APictureControlShowsItsPictureCroppedStretchedOrSized) {
    ASSERT_EQ(TRSetControlProperty(picture, 19, BitmapPicture({kRed}, 20, 10)), 0);
    Render();
    RECT r = On(picture);
    EXPECT_EQ(image.At(r.left + 5, r.top + 5), kRed);  // left-top
    EXPECT_EQ(image.At(r.left + 50, r.top + 30), System(COLOR_BTNFACE));
    Set(picture, 21, 4);  // PictureJustify centre
    Render();
    EXPECT_EQ(image.At(r.left + 50, r.top + 30), kRed);
    EXPECT_EQ(image.At(r.left + 5, r.top + 5), System(COLOR_BTNFACE));
    Set(picture, 20, 1);  // PictureCrop: the picture takes the control's size
    Render();
    EXPECT_EQ(image.Count(RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kRed),
              (r.right - r.left - 6) * (r.bottom - r.top - 6));
    Set(picture, 20, 2);  // PictureCrop: the control takes the picture's size and its border
    r = On(picture);
    EXPECT_EQ(r.right - r.left, 22);
    EXPECT_EQ(r.bottom - r.top, 12);
}

TEST_F(Rendered, ButtonsAndGroupBoxesShowTheirBitmapPictures) {
    ASSERT_EQ(TRSetControlProperty(button, 25, BitmapPicture({kBlue}, 10, 10)), 0);
    ASSERT_EQ(TRSetControlProperty(check, 25, BitmapPicture({kRed, kGreen, kBlue, kYellow}, 13, 13)), 0);
    ASSERT_EQ(TRSetControlProperty(group, 25, BitmapPicture({kGreen}, 12, 12)), 0);
    Set(group, 29, 8);  // right-bottom
    Set(check, 30, 0);
    Set(button, 30, 0);  // the picture left of the caption
    Render();
    RECT b = On(button), c = On(check), g = On(group);
    EXPECT_EQ(image.At(b.left + 10, b.top + 12), kBlue);  // whole, 6 pixels in
    EXPECT_EQ(image.At(b.left + 4, b.top + 12), System(COLOR_BTNFACE));
    EXPECT_EQ(image.At(c.left + 9, c.top + 9), kRed);  // the strip's first cell, 3 pixels in
    EXPECT_EQ(image.At(g.right - 6, g.bottom - 6), kGreen);
    EXPECT_EQ(image.At(g.left + 60, g.top + 45), System(COLOR_BTNFACE));
    Set(check, 30, 1);
    Render();
    EXPECT_EQ(image.At(c.left + 9, c.top + 9), kGreen);  // checked: the second cell
}

TEST_F(OneOfEach, PicturesAControlCannotShowAreRefusedAndReleased) {
    const struct {
        HCTL* control;
        UINT position;
        HPIC (*make)();
    } refused[] = {{&button, 25, MetafilePicture}, {&list, 24, MetafilePicture}, {&check, 25, IconPicture},
                   {&option, 25, MetafilePicture}};
    for (const auto& c : refused) {
        HPIC handle = c.make();
        ASSERT_NE(handle, 0);
        EXPECT_EQ(TRSetControlProperty(*c.control, c.position, handle), 5118) << IOBJGetName(*c.control);
        EXPECT_EQ(PictureOf(*c.control), 0);
        EXPECT_EQ(TRPictureFromHandle(handle), nullptr);  // the refused value is released
    }
    EXPECT_EQ(TRSetControlProperty(button, 25, IconPicture()), 0);  // a push button draws icons
    EXPECT_EQ(TRSetControlProperty(picture, 19, MetafilePicture()), 0);
}

TEST_F(OneOfEach, ABitmapWithAPaletteMarksTheControlAndSizesListItems) {
    HPALETTE palette = TwoColourPalette();
    ASSERT_EQ(TRSetControlProperty(list, 24, BitmapPicture({kRed, kBlue, kRed, kBlue}, 8, 30, palette)), 0);
    EXPECT_EQ(TRSetControlFlags(list, 0, 0) & 1, 1u);
    EXPECT_EQ(TRSendControlMsg(list, 0x101C, 0, 0), reinterpret_cast<LRESULT>(palette));
    EXPECT_EQ(SendMessageA(list->window, LB_GETITEMHEIGHT, 0, 0), 30);
    // Realizing it (as the engine does when palettes change) draws the control again.
    RECT update;
    UpdateWindow(list->window);
    ASSERT_FALSE(GetUpdateRect(list->window, &update, FALSE));
    TRSendControlMsg(list, 0x101B, 1, 0);
    EXPECT_TRUE(GetUpdateRect(list->window, &update, FALSE));
    ASSERT_EQ(TRSetControlProperty(list, 24, BitmapPicture({kRed}, 8, 8)), 0);
    EXPECT_EQ(TRSetControlFlags(list, 0, 0) & 1, 1u);  // another picture leaves the mark
    EXPECT_EQ(TRSendControlMsg(list, 0x101C, 0, 0), 0);
    // Without a palette there is nothing to realize: no colours, nothing drawn again.
    UpdateWindow(list->window);
    EXPECT_EQ(TRSendControlMsg(list, 0x101B, 0, 0), 0);
    EXPECT_FALSE(GetUpdateRect(list->window, &update, FALSE));
    ASSERT_EQ(TRSetControlProperty(list, 24, 0), 0);
    EXPECT_EQ(TRSetControlFlags(list, 0, 0) & 1, 0u);
}

TEST_F(OneOfEach, PicturesPasteFromTheClipboardAndCopyToIt) {
    HWND owner = picture->window;
    ASSERT_TRUE(PutOnClipboard(owner, CF_DIB, RedDIB(8, 6, 6)));
    EXPECT_GE(TRSendControlMsg(picture, 0x100A, 0, 0), 1);
    EXPECT_EQ(TRSendControlMsg(picture, 0x100B, 0, CF_DIB), 1);
    HPIC pasted = PictureOf(picture);
    int width = 0, height = 0;
    TRGetPictureSize(pasted, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);

    // A block shorter than its header says makes no picture; the control keeps its own.
    ASSERT_TRUE(PutOnClipboard(owner, CF_DIB, RedDIB(8, 2, 600)));
    EXPECT_EQ(TRSendControlMsg(picture, 0x100B, 0, CF_DIB), 1);
    EXPECT_EQ(PictureOf(picture), pasted);
    EXPECT_EQ(TRSendControlMsg(edit, 0x100B, 0, CF_DIB), 0);  // an edit takes no pictures

    EXPECT_EQ(TRSendControlMsg(picture, 0x100C, 0, 0), 1);
    SIZE copied = ClipboardDIBSize(owner);
    EXPECT_EQ(copied.cx, 8);
    EXPECT_EQ(copied.cy, 6);
    ASSERT_TRUE(KvOpenClipboard(owner));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
}

TEST_F(OneOfEach, AControlKeepsItsPictureThroughANewWindowAndReleasesItWithTheForm) {
    HPIC handle = BitmapPicture({kRed}, 8, 8);
    TRRefPic(handle);  // the test's own look at the record
    ASSERT_EQ(TRSetControlProperty(list, 24, handle), 0);
    EXPECT_EQ(References(handle), 2u);
    HWND before = list->window;
    EXPECT_EQ(Set(list, 35, -1), 0);  // Sorted makes the window again
    EXPECT_NE(list->window, before);
    EXPECT_EQ(References(handle), 2u);
    EXPECT_EQ(SendMessageA(list->window, LB_GETITEMHEIGHT, 0, 0) >= 8, true);
    TRDeleteForm(instance, form);
    form = 0;
    EXPECT_EQ(References(handle), 1u);
    TRFreePic(handle);
    EXPECT_EQ(TRPictureFromHandle(handle), nullptr);
}

// A picture loaded by the graphics layer is a control's picture: one table serves both.
TEST_F(Rendered, APictureLoadedFromAFileIsAControlsPicture) {
    std::string bmp = TempPath("kv_control_picture.bmp");
    WriteAll(bmp, EightBitBmp(0));
    HPIC loaded = IOBJPICTURELoadPicture(bmp.c_str());
    DeleteFileA(bmp.c_str());
    ASSERT_NE(loaded, 0);
    PIC pic;
    EXPECT_EQ(TRGetPicEx(loaded, &pic, 0x300), loaded);
    EXPECT_EQ(pic.type, 1);
    ASSERT_EQ(TRSetControlProperty(picture, 19, loaded), 0);
    Render();
    RECT r = On(picture);
    EXPECT_EQ(image.At(r.left + 2, r.top + 2), kRed);  // the bitmap's left half
    EXPECT_EQ(image.At(r.left + 6, r.top + 2), kBlue);
}

// The display text of property values, as the host's property listings show them.
TEST_F(OneOfEach, PropertyValuesHaveTheirDisplayTexts) {
    auto format = [](HCTL control, const char* name) {
        int index = -1;
        EXPECT_TRUE(IOBJFindPropertyByName(control, name, &index)) << name;
        char text[64] = "unchanged";
        EXPECT_EQ(TRFormatProperty(control, UINT(index), text, sizeof text), 0);
        return std::string(text);
    };
    EXPECT_EQ(format(button, "BackColor"), "&H8000000F&");
    IOBJSetBackColor(label, 0xFF);
    EXPECT_EQ(format(label, "BackColor"), "&H0000FF");
    EXPECT_EQ(format(picture, "Picture"), "(none)");
    ASSERT_EQ(TRSetControlProperty(picture, 19, BitmapPicture({kRed}, 4, 4)), 0);
    EXPECT_EQ(format(picture, "Picture"), "(Bitmap)");
    ASSERT_EQ(TRSetControlProperty(picture, 19, MetafilePicture()), 0);
    EXPECT_EQ(format(picture, "Picture"), "(Metafile)");
    Set(picture, 21, 7);
    EXPECT_EQ(format(picture, "PictureJustify"), "7");
    SetWindowTextA(button->window, "Press");
    IOBJSetText(button, "Press");
    EXPECT_EQ(format(button, "Caption"), "Press");
}

// Paste Special with one picture selected: the dialog lists the clipboard formats the
// picture takes by name, the chosen one is pasted, and Cancel pastes nothing.
TEST_F(OneOfEach, PasteSpecialOffersTheClipboardFormatsTheSelectedControlTakes) {
    TRForm* record = TRFormFromHandle(TRSystemFromHandle(instance), form);
    HWND owner = picture->window;
    ASSERT_TRUE(PutOnClipboard(owner, CF_DIB, RedDIB(8, 6, 6)));
    IDSGNSelectObject(record, picture, FALSE);
    IDSGNSelectObject(record, edit, TRUE);
    LPARAM state = 29;
    TRFormAttrGet(instance, form, 26, &state);
    EXPECT_EQ(state & 0xFFFF, 0) << "two objects selected";
    IDSGNSelectObject(record, picture, FALSE);
    state = 29;
    TRFormAttrGet(instance, form, 26, &state);
    EXPECT_EQ(state, 29) << "one picture and a DIB on the clipboard";

    std::vector<std::string> offered;
    {
        DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
            HWND list = GetDlgItem(dialog, 1014);
            if (offered.empty()) {
                DWORD_PTR count = 0;
                SendMessageTimeoutA(list, LB_GETCOUNT, 0, 0, SMTO_BLOCK, kSendLimit, &count);
                for (DWORD_PTR i = 0; i < count; ++i) {
                    char text[64] = "";
                    DWORD_PTR ignored = 0;
                    SendMessageTimeoutA(list, LB_GETTEXT, i, LPARAM(text), SMTO_BLOCK, kSendLimit, &ignored);
                    offered.push_back(text);
                }
            }
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(list, LB_SELECTSTRING, WPARAM(-1), LPARAM("Device Independant Bitmap"), SMTO_BLOCK,
                                kSendLimit, &ignored);
            Press(GetDlgItem(dialog, IDOK));
        }});
        EXPECT_EQ(TRFormAttrSet(instance, form, 26, 29), 0);
        ASSERT_EQ(watcher.Seen().size(), 1u);
        EXPECT_EQ(watcher.Seen()[0].caption, "Paste Special");
    }
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Device Independant Bitmap"), offered.end());
    for (const std::string& name : offered)
        EXPECT_TRUE(name == "Device Independant Bitmap" || name == "Device Dependant Bitmap" || name == "Windows Metafile")
            << name;
    HPIC pasted = PictureOf(picture);
    ASSERT_NE(pasted, 0);
    int width = 0, height = 0;
    TRGetPictureSize(pasted, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);

    ASSERT_TRUE(PutOnClipboard(owner, CF_DIB, RedDIB(4, 4, 4)));
    {
        DialogWatcher watcher({PressButton("Cancel")});
        EXPECT_EQ(TRFormAttrSet(instance, form, 26, 29), 0);
    }
    EXPECT_EQ(PictureOf(picture), pasted) << "a cancelled Paste Special pastes nothing";
}
