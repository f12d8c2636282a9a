// Forms holding the base controls in form files: every kind, with its own saved properties
// changed from their defaults, saved to a flat and a compound form file and loaded back
// with everything equal, and saved again byte for byte.
#include <map>
#include <sstream>
#include "OneOfEach.h"
#include "PictureFixtures.h"
#include "Pictures.h"
#include "TestPictures.h"

extern "C" {
// Tests that a form survives being written and read again. The fixture changes properties on one
// control of each kind, saves the form, loads the file into a second form beside the first, and
// pairs the controls by name. StateOf turns a control into a map of texts, so two controls can be
// compared although their handles differ. A second save is then compared by bytes, which also
// covers what the map leaves out. The last tests use smaller forms for two special cases: pictures
// of several kinds, and an edit shorter than its font.
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
}

namespace {

// A property counts as saved when either bit is set, since StateOf tests the mask for nonzero.
enum : uint32_t { kSaved = 0x10000 | 0x20000 };

HPIC Bitmap(int width, int height, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, not from dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The bitmap must leave the DC before it goes into the picture, because a bitmap can be
    // selected into only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    PIC pic = {};
    pic.type = 1;
    pic.picture.bmp.bitmap = bitmap;
    return TRAllocPic(&pic);
}

// The offset where two files first differ, or -1 when they are equal.
long FirstDifference(const Bytes& a, const Bytes& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    // When one file is the start of the other, the difference lies where the shorter ends: sizes 5
    // and 8 with equal first bytes give 5.
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

// Reduces a picture to its kind and size, because the handles of an original and its loaded copy
// cannot be compared. A red 20 by 10 bitmap becomes "kind 1 20x10"; its pixels are not looked at
// here.
std::string DescribePicture(HPIC handle) {
    const TRPicture* record = TRPictureFromHandle(handle);
    if (!record) return "no picture";
    std::ostringstream text;
    text << "kind " << record->kind;
    BITMAP bitmap = {};
    // GetObjectA returns 0 for a handle it cannot describe, and the size is then left out.
    if (record->bitmap && GetObjectA(record->bitmap, sizeof bitmap, &bitmap))
        text << " " << bitmap.bmWidth << "x" << bitmap.bmHeight;
    return text.str();
}

// One saved property as text, read the way scripts and the form files read it.
std::string SavedValue(HCTL control, UINT index, const PROPINFO* info) {
    // The low byte of the flags holds the data type; the saved bits lie above it.
    UINT type = info->flags & 0xFF;
    LPARAM value = type == TRDATA_HLSTR ? -1 : 0;
    TRGetControlProperty(control, index, &value);
    if (type == TRDATA_HSZ) {
        std::string text = value ? TRDerefHsz(reinterpret_cast<TRHSZ>(value)) : "";
        // The text was copied into the string above, so the handle can be destroyed only now. The
        // quotes make an empty text visible as "".
        TRDestroyHsz(reinterpret_cast<TRHSZ>(value));
        return "\"" + text + "\"";
    }
    if (type == TRDATA_PICTURE) return DescribePicture(HPIC(value));
    // The 16-bit types are cut to their low half and sign-extended, so 0xFFFF reads as -1 whatever
    // the upper half holds.
    return std::to_string(long(type == TRDATA_SHORT || type == TRDATA_BOOL || type == TRDATA_ENUM ? int16_t(value)
                                                                                                 : int32_t(value)));
}

// What a user would see of a control: its place, texts and every saved property of its own.
std::map<std::string, std::string> StateOf(HCTL control) {
    // The names in parentheses stand for things read through their own calls, apart from the
    // entries named by a property.
    std::map<std::string, std::string> state;
    RECT r;
    IOBJGetPosition(control, &r);
    state["(place)"] = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom);
    state["(text)"] = IOBJGetText(control);
    state["(tag)"] = IOBJGetTag(control);
    // The container is given by name, because the parent of a loaded copy is a different object.
    state["(container)"] = control->parent ? IOBJGetName(control->parent) : "";
    for (UINT i = 0; i < IOBJNumProps(control); ++i) {
        const PROPINFO* info = IOBJGetProperty(control, i);
        // Standard properties are skipped; a few of them are covered by the entries above. The
        // null test must come before the flags are read.
        if (IOBJGetStdPropNumber(control, i) >= 0 || !info || !(info->flags & kSaved)) continue;
        state[info->name] = SavedValue(control, i, info);
    }
    return state;
}

class BaseControlFormFile : public OneOfEach {
protected:
    void SetUp() override {
        OneOfEach::SetUp();
        struct Change { HCTL control; const char* property; LPARAM value; };
        // The order of the rows matters: a range is widened before its Value is set (hscroll gets
        // Max 200, then 150), and the edit becomes multi-line before it gets scroll bars and an
        // alignment.
        const Change changes[] = {
            {button, "Default", 1},           {button, "Alignment", 1},       {option, "Value", 1},
            {option, "Alignment", 1},         {check, "Value", 2},            {check, "PictureType", 2},
            {vscroll, "Max", 50},             {vscroll, "Min", 10},           {vscroll, "Value", 30},
            {vscroll, "SmallChange", 3},      {vscroll, "LargeChange", 7},    {hscroll, "Max", 200},
            {hscroll, "Value", 150},          {group, "BorderStyle", 1},      {group, "PictureJustify", 4},
            {group, "Tiled", 1},              {list, "ColWidth", 40},         {list, "Alignment", 1},
            {list, "Sorted", 1},              {combo, "Sorted", 1},           {edit, "PasswordChar", LPARAM("*")},
            {edit, "MaxLength", 12},          {edit, "Multiline", 1},         {edit, "Scrollbars", 2},
            {edit, "Alignment", 2},           {label, "WordWrap", 1},         {label, "Alignment", 1},
            {picture, "BorderStyle", 0},      {picture, "PictureJustify", 7}, {picture, "Tiled", 1},
            {picture, "Picture", 0},          {button, "Picture", 0},
        };
        for (const Change& c : changes) {
            int index = -1;
            // A failed assertion here ends SetUp and keeps the test body from running, so no test
            // compares half-changed controls.
            ASSERT_TRUE(IOBJFindPropertyByName(c.control, c.property, &index)) << c.property;
            bool isPicture = strcmp(c.property, "Picture") == 0;
            // The 0 in the table's picture rows is not used. The two bitmaps differ in width, 20
            // and 10, so pictures swapped between the controls would show.
            LPARAM value = isPicture ? Bitmap(c.control == picture ? 20 : 10, 10, RGB(255, 0, 0)) : c.value;
            ASSERT_EQ(TRSetControlProperty(c.control, UINT(index), value), 0) << IOBJGetName(c.control) << "." << c.property;
        }
        IOBJSetText(button, "Press");
        // Ten characters, within the MaxLength of 12 set above.
        IOBJSetText(edit, "typed text");
        IOBJSetText(label, "A label");
        IOBJSetTag(list, "the list");
    }

    void TearDown() override {
        for (const std::string& path : paths) DeleteFileA(path.c_str());
        OneOfEach::TearDown();
    }

    std::string Path(const char* name) {
        // The path is noted before any file exists, so TearDown removes the file even when a test
        // stops halfway. A path never written just fails to delete.
        paths.push_back(TempPath(name));
        return paths.back();
    }

    // Every control of `original` has its counterpart by name in `loaded`, in the same state.
    void ExpectSameControls(UINT original, UINT loaded) {
        TRForm* from = Record(original);
        TRForm* to = Record(loaded);
        // With equal counts and each original found by name, an extra control in the loaded form
        // cannot go unnoticed as long as names are unique.
        ASSERT_EQ(to->objectCount, from->objectCount);
        // Object 0 is counted but not compared.
        for (int i = 1; i < from->objectCount; ++i) {
            HCTL control = from->objects[i];
            HCTL copy = IDSGNFindObjectByName(to, IOBJGetName(control));
            // This must stop the helper, since the copy is dereferenced next; the state check
            // below only records a failure, so the remaining controls are still compared.
            ASSERT_TRUE(copy) << IOBJGetName(control);
            EXPECT_STREQ(copy->cls->model.className, control->cls->model.className);
            EXPECT_EQ(StateOf(copy), StateOf(control)) << IOBJGetName(control);
        }
    }

    std::vector<std::string> paths;
};

TEST_F(BaseControlFormFile, EveryKindComesBackFromAFlatFileAndSavesAlike) {
    std::string first = Path("kv_controls1.frm"), second = Path("kv_controls2.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 1), 0);
    UINT loaded = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, loaded, first.c_str()), 0) << Record(loaded)->reloadFile;
    ExpectSameControls(form, loaded);
    // The changed values are really there, not defaults on both sides.
    EXPECT_EQ(StateOf(IDSGNFindObjectByName(Record(loaded), IOBJGetName(edit)))["MaxLength"], "12");
    EXPECT_EQ(StateOf(IDSGNFindObjectByName(Record(loaded), IOBJGetName(picture)))["Picture"], "kind 1 20x10");
    EXPECT_EQ(StateOf(IDSGNFindObjectByName(Record(loaded), IOBJGetName(edit)))["PasswordChar"], "\"*\"");
    EXPECT_EQ(StateOf(IDSGNFindObjectByName(Record(loaded), IOBJGetName(edit)))["Alignment"], "2");
    ASSERT_EQ(IDSGNSaveToFile(Record(loaded), second.c_str(), 1), 0);
    // Catches differences in whatever StateOf does not read, such as the other standard
    // properties.
    EXPECT_EQ(FirstDifference(ReadAll(first.c_str()), ReadAll(second.c_str())), -1);
    TRDeleteForm(instance, loaded);
}

TEST_F(BaseControlFormFile, EveryKindComesBackFromACompoundFile) {
    std::string flat = Path("kv_controls_flat.frm"), doc = Path("kv_controls_doc.frm"), again = Path("kv_controls_again.frm");
    // The flat file of the original is the yardstick: the form loaded from the compound file is
    // saved flat too, so both sides have the same format.
    ASSERT_EQ(IDSGNSaveToFile(Record(form), flat.c_str(), 1), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), doc.c_str()), 0);
    UINT loaded = NewForm();
    // The same call loads both formats; nothing here tells it which one the path holds.
    ASSERT_EQ(TRFormLoadFile(instance, loaded, doc.c_str()), 0) << Record(loaded)->reloadFile;
    ExpectSameControls(form, loaded);
    ASSERT_EQ(IDSGNSaveToFile(Record(loaded), again.c_str(), 1), 0);
    EXPECT_EQ(FirstDifference(ReadAll(flat.c_str()), ReadAll(again.c_str())), -1);
    TRDeleteForm(instance, loaded);
}

// A picture as the graphics layer loads it from a bitmap file.
HPIC BitmapFile() {
    std::string bmp = TempPath("kv_picture_only.bmp");
    WriteAll(bmp, EightBitBmp(0));
    HPIC loaded = IOBJPICTURELoadPicture(bmp.c_str());
    // The file is gone before the picture is used, so the picture has to stand without it.
    DeleteFileA(bmp.c_str());
    return loaded;
}

// A form holding nothing but a picture control: without a picture and with one of each kind.
TEST_F(BaseForm, AFormWithOnlyAPictureControlSavesAndLoads) {
    HCTL only = AddAt("KVPicture", 10, 10, 60, 40);
    ASSERT_TRUE(only);
    std::string path = TempPath("kv_picture_only.frm");
    // The table holds functions, not handles, so each picture is made only when its turn comes.
    const std::pair<const char*, HPIC (*)()> pictures[] = {
        {"none", [] { return HPIC(0); }}, {"bitmap", [] { return Bitmap(12, 8, RGB(0, 0, 255)); }},
        {"bitmap file", BitmapFile}, {"metafile", MetafilePicture}, {"icon", IconPicture}};
    for (const auto& [kind, make] : pictures) {
        // The same control and path serve each round, so a picture replaces the one before it and
        // the save overwrites the last file.
        ASSERT_EQ(TRSetControlProperty(only, 19, make()), 0) << kind;
        ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0) << kind;
        UINT loaded = NewForm();
        ASSERT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), 0) << kind;
        HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(only));
        ASSERT_TRUE(copy) << kind;
        EXPECT_EQ(StateOf(copy), StateOf(only)) << kind;
        TRDeleteForm(instance, loaded);
    }
    DeleteFileA(path.c_str());
}

// A text box drawn shorter than its font needs keeps a window tall enough for the font, but
// its rectangle stays as drawn through changes of z order, a move and a save and load.
TEST_F(BaseForm, AnEditDrawnShorterThanItsFontKeepsItsRectangle) {
    HCTL edit = AddAt("KVEdit", 10, 10, 200, 8);
    ASSERT_TRUE(edit);
    RECT window;
    GetWindowRect(edit->window, &window);
    // Without a window taller than 8 the checks below would prove nothing.
    ASSERT_GT(window.bottom - window.top, 8) << "the window keeps room for the font";
    // Measures the control's own rectangle, not its window, which is taller.
    auto height = [](HCTL object) {
        RECT r;
        IOBJGetPosition(object, &r);
        return r.bottom - r.top;
    };
    TRZOrder(edit, 1);
    TRZOrder(edit, 0);
    EXPECT_EQ(height(edit), 8) << "after changes of z order";
    RECT drawn, moved;
    IOBJGetPosition(edit, &drawn);
    POINT corner = {window.left, window.top};
    // SetWindowPos places a child window in its parent's client coordinates, while GetWindowRect
    // gave screen coordinates.
    ScreenToClient(GetParent(edit->window), &corner);
    // Moves the window itself, not through a property. The size of 0 by 0 is ignored because of
    // SWP_NOSIZE.
    SetWindowPos(edit->window, nullptr, corner.x + 20, corner.y + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    IOBJGetPosition(edit, &moved);
    // Both edges shift by 30, so the expected height is still 8; a rectangle taken over from the
    // window would be taller and fail.
    OffsetRect(&drawn, 20, 30);
    EXPECT_TRUE(EqualRect(&moved, &drawn)) << "a move alone keeps the size";

    std::string path = TempPath("kv_short_edit.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    UINT loaded = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), 0);
    DeleteFileA(path.c_str());
    HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(edit));
    ASSERT_TRUE(copy);
    EXPECT_EQ(height(copy), 8) << "after a load";
    // The loaded copy must remember the drawn height too, not just show it once after the load.
    TRZOrder(copy, 1);
    EXPECT_EQ(height(copy), 8) << "after a load and a change of z order";
    TRDeleteForm(instance, loaded);
}

}  // namespace
