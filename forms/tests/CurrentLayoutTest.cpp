// A form file of the current record layout (object records of version 48), built here
// field by field as the layout is documented, with a value other than the default in
// every block: loading it must give each field back, and saving the form must write the
// same bytes again.
#include <algorithm>
#include <cstring>
#include "EngineFixture.h"
#include "ObjectCode.h"
#include "PictureFixtures.h"
#include "Pictures.h"

extern "C" {
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
}

namespace {

// A rectangle takes 16 bytes, which the length words of the blocks below count in.
void PutRect(Bytes& b, const RECT& r) {
    for (LONG v : {r.left, r.top, r.right, r.bottom}) Put32(b, uint32_t(v));
}

// The picture of the form's Icon: a 32 x 32 icon image of 16 colours, colour 3 everywhere
// but a transparent top row.
Bytes IconImage() {
    Bytes image;
    // The height is 64 for a 32-row icon because the header counts the colour rows and the mask
    // rows together.
    Put32(image, 40), Put32(image, 32), Put32(image, 64), Put16(image, 1), Put16(image, 4), Put32(image, 0);
    Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0);
    // Sixteen greys in steps of 0x10 per channel, so colour 3 is 0x00303030.
    for (uint32_t i = 0; i < 16; ++i) Put32(image, i * 0x00101010);
    // Two pixels share a byte, so a row takes 16 bytes and the 32 rows take 512.
    image.insert(image.end(), 32 * 16, 0x33);
    // The mask has one 32-bit word per row. Rows are stored from the bottom up, so row 31 is the
    // top one, and its set bits make it transparent.
    for (int row = 0; row < 32; ++row) Put32(image, row == 31 ? 0xFFFFFFFF : 0);
    return image;
}

// The metafile of the form's Picture: a header, one SetBkMode record and the end record.
Bytes MetafileBits() {
    Bytes bits;
    // Sizes in a metafile count 16-bit words: 9 for this header, 4 for the SetBkMode record and 3
    // for the end record make the total of 16. The 4 near the end is the largest record, so both
    // numbers must change with the records.
    Put16(bits, 1), Put16(bits, 9), Put16(bits, 0x0300), Put32(bits, 16), Put16(bits, 0), Put32(bits, 4), Put16(bits, 0);
    Put32(bits, 4), Put16(bits, 0x0102), Put16(bits, 1);
    Put32(bits, 3), Put16(bits, 0);
    return bits;
}

// A picture starts with its kind, 4 for an icon, then the byte count and the image. The same kind
// number is expected in the loaded picture.
void PutIcon(Bytes& b) {
    Bytes image = IconImage();
    Put16(b, 4), Put32(b, uint32_t(image.size()));
    b.insert(b.end(), image.begin(), image.end());
}

// Kind 3 carries the mapping mode and both extents ahead of the byte count, unlike the icon.
void PutMetafile(Bytes& b) {
    Bytes bits = MetafileBits();
    Put16(b, 3), Put32(b, MM_ANISOTROPIC), Put32(b, 2540), Put32(b, 1270), Put32(b, uint32_t(bits.size()));
    b.insert(b.end(), bits.begin(), bits.end());
}

// A 'dvc' cursor block: hot spot (3, 4), a diagonal in the masks.
void PutCursor(Bytes& b) {
    // The 12 is the length of the six words from itself up to the closing 0. The other blocks
    // follow the same rule: their length word counts itself but not the strings, pictures or masks
    // that come after.
    Put16(b, 0x5252), Put16(b, 12), Put16(b, 3), Put16(b, 4), Put16(b, 32), Put16(b, 32), Put16(b, 0);
    // Each mask has 128 bytes, one bit for each of 32 by 32 pixels. A row is 4 bytes, so stepping
    // by 5 moves one byte to the right per row and draws the diagonal.
    for (int i = 0; i < 128; ++i) b.push_back(i % 5 == 0 ? 0x0F : 0xFF);
    for (int i = 0; i < 128; ++i) b.push_back(uint8_t(i * 3));
}

// One 'dmp' menu entry and its caption and help string.
void PutMenuEntry(Bytes& b, uint16_t children, int16_t position, int16_t key, int16_t shift, uint8_t kind,
                  uint32_t help, int16_t id, uint16_t flags, const char* caption, const char* helpText) {
    // The fixed part is 58 bytes including this word; the two strings lie outside it. The child
    // count tells how many entries below this one follow.
    Put16(b, 58), Put16(b, children), Put16(b, 0), Put16(b, uint16_t(position)), Put16(b, uint16_t(key));
    Put16(b, uint16_t(shift)), b.push_back(kind), b.push_back(0), Put32(b, help), Put16(b, uint16_t(id)), Put16(b, flags);
    PutRect(b, {0, 0, 0, 0}), PutRect(b, {0, 0, 0, 0}), Put32(b, 0);
    PutString(b, caption), PutString(b, helpText);
}

const char kFormScript[] = "Dim total As Long\r\n";
// These three lines come after the single line of the form script, which gives the line range 2 to
// 4 stored with the scroll bar and checked after loading.
const char kScrollScript[] = "Sub Probe_Scroll (Value As Integer)\r\n  total = Value\r\nEnd Sub\r\n";
// The number of properties per class, which is also the length of the one-byte-per-property table
// that closes an object record.
const uint16_t kFormProperties = 35, kScrollProperties = 28;

struct Golden {
    Bytes bytes;
    uint16_t scrollClass = 0;
};

// The form object: every block of a form record.
void PutFormObject(Bytes& b) {
    // Blocks must come in this exact order, as nothing but their length words and a few marks
    // separates them. Several values appear more than once, such as the size and the help file,
    // and the copies have to agree for the save to match.
    PutHeader(b, 0x0301), Put16(b, 48), PutString(b, "KVForm");
    Put16(b, 20), Put16(b, 0), Put32(b, 1), Put32(b, 0), Put16(b, 1), Put16(b, 5), Put16(b, 0), Put16(b, 0);
    // 'dfi': grid 6 by 7, grid hidden, snap on, the form's place on the screen
    Put16(b, 32), Put32(b, 6), Put32(b, 7), b.push_back(0), b.push_back(1), PutRect(b, {40, 30, 400, 330}), Put32(b, 0);
    // the menu: "&File" on the bar with "E&xit" (Ctrl+Q) below it
    b.push_back('U'), Put16(b, 1);
    // The child count of 1 places the next entry under this one.
    PutMenuEntry(b, 1, 0, 0, 0, 1, 0, 1, 0x0010, "&File", " ");
    // The caption holds a backslash and a t as two characters, not a tab, and is expected back in
    // that form.
    PutMenuEntry(b, 0, 0, 'Q', 2, 2, 4711, 2, 0x0008, "E&xit\\tCtrl+Q", "Leaves");
    Put16(b, 0);   // the menu object's scripts
    // A script is the mark 0x2424, the event name, the text, and its first and last line. The word
    // 0 ends the list, so an object without scripts has just that word.
    Put16(b, 0x2424), PutString(b, "Common"), PutString(b, kFormScript), Put16(b, 1), Put16(b, 1), Put16(b, 0);
    Put16(b, 0xFFFF);   // no pre-window values
    // The rectangle gives the size checked later: 332 - 12 = 320 wide and 254 - 14 = 240 high.
    Put16(b, 23), b.push_back(3), PutRect(b, {12, 14, 332, 254}), Put32(b, 0), PutString(b, "Golden"), PutString(b, "Golden form");
    Put16(b, 33), Put32(b, 11), Put16(b, 0x0001), b.push_back(1), b.push_back(0), b.push_back(0), Put16(b, 0);
    // flags: enabled, visible, a repaint pending
    Put32(b, 0x00808000), Put32(b, 0x00000080), Put32(b, 77), Put32(b, 0x4C), Put32(b, 0);
    PutString(b, "form tag"), PutString(b, "form drop"), PutString(b, "Arial"), PutString(b, ""), PutString(b, "");
    // Three cursor places, where the word 0 means none. The first is dragCursor and the third
    // mousePointer, so the form fills the last and the scroll bar the first.
    Put16(b, 0), Put16(b, 0), PutCursor(b);
    // the form block: maximized, no min button, 320 by 240
    Put16(b, 14), Put16(b, 2), b.insert(b.end(), {1, 0, 1, 1, 1, 1}), Put16(b, 320), Put16(b, 240);
    PutString(b, "golden.hlp"), PutIcon(b), PutMetafile(b);
    // the other saved values, in property order
    Put16(b, 13), PutMetafile(b);
    Put16(b, 17), Put16(b, 1);
    Put16(b, 18), Put16(b, 1);
    Put16(b, 19), Put16(b, 2);
    Put16(b, 20), Put16(b, 3);
    Put16(b, 21), PutString(b, "golden.hlp");
    Put16(b, 22), PutIcon(b);
    Put16(b, 23), Put16(b, 1);
    Put16(b, 24), Put16(b, 0);
    Put16(b, 25), Put16(b, 1);
    Put16(b, 27), Put16(b, 1);
    Put16(b, 28), Put16(b, 0);   // Timer: the form keeps none in design
    Put16(b, 31), Put16(b, 320);
    Put16(b, 32), Put16(b, 240);
    Put16(b, 0xFFFF);
    Put16(b, kFormProperties);
    for (int i = 0; i < kFormProperties; ++i) {
        // These indexes must name exactly the properties written above. A value of 0 still counts
        // as saved, as with 24 and 28.
        bool saved = i == 13 || (i >= 17 && i <= 25) || i == 27 || i == 28 || i == 31 || i == 32;
        b.push_back(saved ? 0xF0 : 1);
    }
}

// A scroll bar of the base controls inside the form, bound to a data field.
void PutScrollObject(Bytes& b, uint16_t classIndex) {
    // The low byte of the header holds the class index, which is known only after the control file
    // has been registered, so the caller passes it in.
    PutHeader(b, uint16_t(0x0300 + (classIndex & 0xFF))), Put16(b, 48), PutString(b, "KVHScroll");
    // Object id 2 inside object 1, the form; the 9 comes back as savedWord.
    Put16(b, 20), Put16(b, 1), Put32(b, 2), Put32(b, 1), Put16(b, 0), Put16(b, 9), Put16(b, 0), Put16(b, 0);
    Put16(b, 0x2424), PutString(b, "Scroll"), PutString(b, kScrollScript), Put16(b, 2), Put16(b, 4), Put16(b, 0);
    Put16(b, 0xFFFF);
    Put16(b, 23), b.push_back(0), PutRect(b, {20, 30, 220, 50}), Put32(b, 0), PutString(b, "Probe"), PutString(b, "");
    // The last word is the tab index, 4.
    Put16(b, 33), Put32(b, 0), Put16(b, 0), b.push_back(1), b.push_back(0), b.push_back(0), Put16(b, 4);
    // flags: enabled, visible, a tab stop, a repaint pending
    Put32(b, 0x000000FF), Put32(b, 0x0000FF00), Put32(b, 4242), Put32(b, 0x5C), Put32(b, 0);
    PutString(b, "scroll tag"), PutString(b, "scroll drop"), PutString(b, ""), PutString(b, "Data1"), PutString(b, "Amount");
    PutCursor(b), Put16(b, 0), Put16(b, 0);
    Put16(b, 19), Put16(b, 3);      // SmallChange
    Put16(b, 20), Put16(b, 12);     // LargeChange
    // Stored as the word 0xFFFB, so the reader has to treat it as signed.
    Put16(b, 21), Put16(b, uint16_t(-5));   // Min
    Put16(b, 22), Put16(b, 250);    // Max
    Put16(b, 23), Put16(b, 77);     // Value
    Put16(b, 0xFFFF);
    Put16(b, kScrollProperties);
    for (int i = 0; i < kScrollProperties; ++i) b.push_back(i >= 19 && i <= 23 ? 0xF0 : 1);
}

// Puts the file together: signature, class list, the two objects, the object code and the closing
// records. Each class is listed with the control file it comes from, which is empty for the form's
// own class.
Bytes GoldenForm(uint16_t scrollClass, const Bytes& code) {
    Bytes b;
    PutString(b, "Trellimore Data File\x1A");
    // These are 12 bytes, and the first one gives that count.
    b.insert(b.end(), {12, 'Q', 'K', 1, 2, 2, 0, 1, 0, 0, 0, 0});
    PutHeader(b, 0x0400), Put16(b, 2), PutString(b, "KVForm"), PutString(b, ""), PutString(b, "KVHScroll");
    PutString(b, "KVCNTRL.KVX");
    PutHeader(b, 0x0100);
    PutFormObject(b);
    PutScrollObject(b, scrollClass);
    PutHeader(b, 0x0200);
    // current object code: "ZEL3", version 50, one short chunk, the closing 0
    Put16(b, 0), Put32(b, 0x334C455A), Put16(b, 50), Put16(b, uint16_t(code.size()));
    b.insert(b.end(), code.begin(), code.end());
    Put16(b, 0);
    for (int i = 0; i < 5; ++i) Put16(b, 0);
    PutHeader(b, 0x0200);
    return b;
}

// Gives the index of the first differing byte, or -1 when both are equal. If one is the start of
// the other, the result is the shorter length: 10 bytes against the same 10 plus 2 more give 10.
long FirstDifference(const Bytes& a, const Bytes& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

class CurrentLayoutTest : public EngineTest {};

TEST_F(CurrentLayoutTest, EveryFieldLoadsAndTheSaveWritesTheSameBytes) {
    // Registration comes first, because the class index looked up next goes into the file and the
    // load needs the class.
    ASSERT_EQ(TRRegisterModelFile(instance, "KVCNTRL.KVX"), 0);
    uint16_t scrollClass = uint16_t(TRIndexFromClass(instance, "KVHScroll"));
    ASSERT_NE(scrollClass, 0);
    // 300 bytes need both bytes of the chunk's length word, 0x012C, and the pattern repeats only
    // after 256, so a shifted or shortened copy shows up.
    Bytes code(300);
    for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i * 13 + 1);
    Bytes golden = GoldenForm(scrollClass, code);
    std::string path = TempPath("kv_golden.frm"), again = TempPath("kv_golden_again.frm");
    WriteAll(path, golden);
    UINT form = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, form, path.c_str()), TRE_OK) << Record(form)->reloadFile;
    TRForm* record = Record(form);
    ASSERT_EQ(record->objectCount, 2);

    // the form object and its form-wide fields
    IObject* formObject = record->objects[0];
    EXPECT_EQ(record->gridWidth, 6);
    EXPECT_EQ(record->gridHeight, 7);
    EXPECT_EQ(record->showGrid, 0u);
    EXPECT_EQ(record->snapToGrid, 1u);
    EXPECT_EQ(record->formRect.left, 40);
    EXPECT_EQ(record->formRect.bottom, 330);
    EXPECT_EQ(formObject->savedWord, 5);
    EXPECT_STREQ(IOBJGetName(formObject), "Golden");
    EXPECT_STREQ(IOBJGetText(formObject), "Golden form");
    EXPECT_EQ(formObject->borderStyle, 3);
    EXPECT_EQ(formObject->left, 12);
    EXPECT_EQ(formObject->width, 320);
    EXPECT_EQ(formObject->height, 240);
    EXPECT_EQ(formObject->fontSize, 11u);
    EXPECT_EQ(formObject->fontStyle, 1u);
    EXPECT_EQ(formObject->dragMode, 1u);
    EXPECT_EQ(formObject->backColor, 0x00808000u);
    EXPECT_EQ(formObject->foreColor, 0x00000080u);
    EXPECT_EQ(formObject->helpContext, 77u);
    EXPECT_STREQ(IOBJGetTag(formObject), "form tag");
    EXPECT_STREQ(formObject->dropData, "form drop");
    EXPECT_STREQ(IOBJGetFontName(formObject), "Arial");
    EXPECT_EQ(formObject->dragCursor, nullptr);
    EXPECT_NE(formObject->mousePointer, nullptr);
    EXPECT_EQ(formObject->windowState, 2u);
    EXPECT_EQ(formObject->minButton, 0u);
    EXPECT_EQ(formObject->maxButton, 1u);
    EXPECT_STREQ(record->helpFile, "golden.hlp");
    TRPicture* icon = TRPictureFromHandle(formObject->icon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind, 4u);
    // The icon is compared byte by byte here. The bits of the metafile are covered by the
    // comparison of the saved file at the end.
    EXPECT_EQ(Bytes(icon->iconImage, icon->iconImage + icon->iconImageSize), IconImage());
    TRPicture* picture = TRPictureFromHandle(formObject->picture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, 3u);
    EXPECT_EQ(picture->xExtent, 2540);
    EXPECT_EQ(picture->yExtent, 1270);
    EXPECT_STREQ(IOBJGetScript(formObject, "Common"), kFormScript);
    int id = 0, submenu = 0;
    char caption[64];
    // Asks for position 0 below the entry with id 1, "&File", and so reaches the "E&xit" entry
    // with id 2.
    ASSERT_EQ(TRBrowseMenuItems(record->menuBar, 1, 0, &id, &submenu, caption, sizeof caption), 0);
    EXPECT_EQ(id, 2);
    EXPECT_STREQ(caption, "E&xit\\tCtrl+Q");

    // the scroll bar: place, base fields, data binding, cursor, its own values and script
    IObject* scroll = record->objects[1];
    EXPECT_STREQ(scroll->cls->model.className, "KVHScroll");
    EXPECT_EQ(scroll->parent, formObject);
    EXPECT_EQ(scroll->objectId, 2);
    EXPECT_EQ(scroll->savedWord, 9);
    EXPECT_STREQ(IOBJGetName(scroll), "Probe");
    RECT place, stored = {20, 30, 220, 50};
    IOBJGetPosition(scroll, &place);
    EXPECT_TRUE(EqualRect(&place, &stored)) << place.left << "," << place.top << "," << place.right << "," << place.bottom;
    EXPECT_EQ(scroll->tabIndex, 4u);
    // 0x1C covers enabled, visible and the tab stop. The repaint bit 0x40 of the stored 0x5C is
    // left out of this check.
    EXPECT_EQ(scroll->flags & 0x1C, 0x1Cu);
    EXPECT_EQ(scroll->backColor, 0x000000FFu);
    EXPECT_EQ(scroll->foreColor, 0x0000FF00u);
    EXPECT_EQ(scroll->helpContext, 4242u);
    EXPECT_STREQ(IOBJGetTag(scroll), "scroll tag");
    EXPECT_STREQ(scroll->dropData, "scroll drop");
    EXPECT_STREQ(scroll->dataSource, "Data1");
    EXPECT_STREQ(scroll->dataField, "Amount");
    EXPECT_NE(scroll->dragCursor, nullptr);
    EXPECT_EQ(scroll->mousePointer, nullptr);
    const struct {
        const char* name;
        LPARAM value;
    } values[] = {{"SmallChange", 3}, {"LargeChange", 12}, {"Min", -5}, {"Max", 250}, {"Value", 77}};
    for (const auto& v : values) {
        LPARAM value = 0;
        int index = -1;
        // The index comes from the name, so this also shows that the numbers 19 to 23 in the file
        // reached the right properties.
        ASSERT_NE(IOBJFindPropertyByName(scroll, v.name, &index), nullptr) << v.name;
        ASSERT_EQ(TRGetControlProperty(scroll, UINT(index), &value), 0) << v.name;
        // Only the low word is compared, as a signed number, so -5 matches however the upper bits
        // are filled.
        EXPECT_EQ(int16_t(value), v.value) << v.name;
    }
    EXPECT_STREQ(IOBJGetScript(scroll, "Scroll"), kScrollScript);
    int scrollEvent = IOBJGetEventNumber(scroll, "Scroll");
    ASSERT_GE(scrollEvent, 0);
    EXPECT_EQ(scroll->scripts[scrollEvent].firstLine, 2u);
    EXPECT_EQ(scroll->scripts[scrollEvent].lastLine, 4u);

    // the object code came along and is current
    const void* image = nullptr;
    UINT length = 0;
    ASSERT_EQ(IDSGNGetObjectCode(record, &image, &length), 0);
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + length), code);
    // Loading the scripts must not mark the form as changed, or the code stored with it would
    // count as outdated.
    EXPECT_EQ(record->compileNeeded, 0u);

    // The save goes to a second path, and its bytes are compared with the ones built in memory.
    ASSERT_EQ(IDSGNSaveToFile(record, again.c_str(), 3), 0);
    Bytes saved = ReadAll(again.c_str());
    long at = FirstDifference(golden, saved);
    // On a mismatch the message shows up to 8 bytes of both files from the first difference. The
    // bounds keep the ranges valid when one file is shorter or the position is -1.
    EXPECT_EQ(at, -1) << golden.size() << " bytes expected, " << saved.size() << " written; from there "
                      << ::testing::PrintToString(Bytes(golden.begin() + std::max(at, 0L), golden.begin() + std::min(size_t(at + 8), golden.size())))
                      << " expected, "
                      << ::testing::PrintToString(Bytes(saved.begin() + std::max(at, 0L), saved.begin() + std::min(size_t(at + 8), saved.size())));
    TRDeleteForm(instance, form);
    DeleteFileA(path.c_str());
    DeleteFileA(again.c_str());
}

}  // namespace
