// The designer's Edit commands through form attribute 26, with the private marker on the
// real Windows clipboard. The cases hold the clipboard lock (CMakeLists.txt).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include "ClipboardBlocks.h"
#include "DesignSurfaceFixture.h"
#include "PixelImage.h"
#include "../designer/Designer.h"

extern "C" __declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);

namespace {

enum { kCopy = 26, kCut = 27, kPaste = 28, kUndo = 30, kDelete = 32 };
const char kMarker[] = "Trellimore Object(s)";

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

class DesignClipboard : public DesignSurface {
protected:
    int Command(UINT on, UINT command) { return TRFormAttrSet(instance, on, 26, command); }
    bool Enabled(UINT on, UINT command) {
        LPARAM value = command;
        TRFormAttrGet(instance, on, 26, &value);
        return LOWORD(value) == command;
    }
    int Count(UINT on) { return Record(on)->objectCount; }
    std::vector<HCTL> NewSince(UINT on, int before) {
        return std::vector<HCTL>(Record(on)->objects + before, Record(on)->objects + Count(on));
    }
    // Three buttons at (40, 30), (60, 30) and (40, 80), all selected.
    std::vector<HCTL> ThreeSelected() {
        std::vector<HCTL> three = {Placed("KVTestButton", 40, 30, 15, 15), Placed("KVTestButton", 60, 30, 15, 15),
                                   Placed("KVTestButton", 40, 80, 15, 15)};
        for (HCTL object : three) IOBJSetSelected(object, TRUE);
        return three;
    }
    const char* ClipboardFile() { return Record(form)->instanceRecord->clipboardFile; }
    // The names of a form's controls from the bottom up: as their windows lie on the surface,
    // by their z positions (the order a save writes them in), and in the object table.
    std::vector<std::string> ByWindows(UINT on) {
        std::vector<std::string> names;
        HWND top = GetWindow(Record(on)->surface, GW_CHILD);
        for (HWND w = top ? GetWindow(top, GW_HWNDLAST) : nullptr; w; w = GetWindow(w, GW_HWNDPREV))
            if (HCTL object = IDSGNLookup(nullptr, w)) names.push_back(IOBJGetName(object));
        return names;
    }
    std::vector<std::string> ByZPositions(UINT on) {
        std::vector<std::string> names;
        for (int z = 1; z <= Record(on)->objects[0]->childCount; ++z)
            for (int i = 1; i < Count(on); ++i)
                if (Record(on)->objects[i]->zPosition == z) names.push_back(IOBJGetName(Record(on)->objects[i]));
        return names;
    }
    std::vector<std::string> ByTable(UINT on) {
        std::vector<std::string> names;
        for (int i = 1; i < Count(on); ++i) names.push_back(IOBJGetName(Record(on)->objects[i]));
        return names;
    }
};

TEST_F(DesignClipboard, CopyAndPasteMakeNewObjectsAtTheContainersCorner) {
    std::vector<HCTL> originals = ThreeSelected();
    ASSERT_EQ(Command(form, kCopy), 0);
    // The Windows clipboard holds only the marker: the format's own name with its zero.
    UINT format = RegisterClipboardFormatA(kMarker);
    ASSERT_TRUE(KvOpenClipboard(surface));
    HGLOBAL marker = GetClipboardData(format);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(marker)), GlobalSize(marker)).substr(0, sizeof kMarker),
              std::string(kMarker, sizeof kMarker));
    GlobalUnlock(marker);
    CloseClipboard();
    EXPECT_TRUE(Enabled(form, kPaste));

    int before = Count(form);
    ASSERT_EQ(Command(form, kPaste), 0);
    std::vector<HCTL> pasted = NewSince(form, before);
    ASSERT_EQ(pasted.size(), 3u);
    const POINT expected[] = {{0, 0}, {20, 0}, {0, 50}};
    std::set<std::string> names;
    std::set<int> ids;
    for (HCTL object : originals) {
        names.insert(IOBJGetName(object));
        ids.insert(object->objectId);
    }
    for (size_t i = 0; i < pasted.size(); ++i) {
        EXPECT_EQ(Rect(pasted[i]).left, expected[i].x);
        EXPECT_EQ(Rect(pasted[i]).top, expected[i].y);
        EXPECT_EQ(Rect(pasted[i]).right - Rect(pasted[i]).left, 15);
        EXPECT_TRUE(names.insert(IOBJGetName(pasted[i])).second) << IOBJGetName(pasted[i]);
        EXPECT_TRUE(ids.insert(pasted[i]->objectId).second) << pasted[i]->objectId;
        EXPECT_NE(pasted[i]->window, nullptr);
    }
    EXPECT_EQ(Selected(), pasted) << "the pasted group ends up selected";

    // Into another form of the same engine: the names are free there and stay.
    UINT other = NewForm(WS_POPUP);
    int empty = Count(other);
    ASSERT_EQ(Command(other, kPaste), 0);
    std::vector<HCTL> there = NewSince(other, empty);
    ASSERT_EQ(there.size(), 3u);
    for (size_t i = 0; i < there.size(); ++i) EXPECT_STREQ(IOBJGetName(there[i]), IOBJGetName(originals[i]));
    TRDeleteForm(instance, other);
}

// Another program holding the clipboard open for a moment (a viewer, an editor asking
// whether to enable its Paste) delays a copy and a paste; it does not refuse them.
TEST_F(DesignClipboard, CopyAndPasteWaitForAnotherHolderOfTheClipboard) {
    ThreeSelected();
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto holdFor = [&](DWORD milliseconds) {
        ResetEvent(opened);
        return std::thread([=] {
            HWND holder = CreateWindowA("STATIC", "holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            if (OpenClipboard(holder)) {
                SetEvent(opened);
                Sleep(milliseconds);
                CloseClipboard();
            }
            DestroyWindow(holder);
        });
    };
    std::thread holder = holdFor(150);
    ASSERT_EQ(WaitForSingleObject(opened, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(Command(form, kCopy), 0);
    holder.join();

    int before = Count(form);
    holder = holdFor(150);
    ASSERT_EQ(WaitForSingleObject(opened, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(Command(form, kPaste), 0);
    holder.join();
    EXPECT_EQ(NewSince(form, before).size(), 3u) << "the copied group was pasted once the clipboard was free";
    CloseHandle(opened);
}

TEST_F(DesignClipboard, CopyWithNothingSelectedLeavesTheClipboardAlone) {
    Placed("KVTestButton", 40, 30, 15, 15);
    ASSERT_TRUE(PutText(surface, "keep"));
    EXPECT_FALSE(Enabled(form, kCopy));
    ASSERT_EQ(Command(form, kCopy), 0);
    EXPECT_EQ(ClipboardText(surface), "keep");
    EXPECT_FALSE(Enabled(form, kPaste));
}

TEST_F(DesignClipboard, UndoPutsCutAndDeletedObjectsBackIntoTheirContainer) {
    HCTL frame = Placed("KVTestFrame", 100, 50, 200, 150);
    for (UINT command : {kCut, kDelete}) {
        SCOPED_TRACE(command == kCut ? "cut" : "delete");
        HCTL child = Placed("KVTestButton", 30, 40, 60, 25, frame);
        std::string name = IOBJGetName(child);
        int id = child->objectId;
        IDSGNSelectObject(Record(form), child, FALSE);
        int before = Count(form);
        UINT other = NewForm(WS_POPUP);
        int empty = Count(other);
        ASSERT_EQ(Command(form, command), 0);
        EXPECT_EQ(Count(form), before - 1);
        EXPECT_TRUE(Enabled(form, kUndo));
        EXPECT_FALSE(Enabled(other, kUndo)) << "undo belongs to the form the objects came from";
        EXPECT_EQ(Command(other, kUndo), 0);
        EXPECT_EQ(Count(other), empty);
        TRDeleteForm(instance, other);

        ASSERT_EQ(Command(form, kUndo), 0);
        ASSERT_EQ(Count(form), before);
        HCTL back = Record(form)->objects[before - 1];
        EXPECT_EQ(back->container, frame);
        EXPECT_EQ(Rect(back), (RECT{30, 40, 90, 65}));
        EXPECT_EQ(IOBJGetName(back), name);
        EXPECT_EQ(back->objectId, id);
        EXPECT_FALSE(Enabled(form, kUndo)) << "one level: a done undo is empty";
        IOBJDelete(back);
    }
}

// Undo puts cut objects back at their tab indexes, the others close up around them.
TEST_F(DesignClipboard, UndoRestoresTheTabOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back(IOBJGetName(Placed("KVTestButton", 10 + 30 * i, 10, 20, 20)));
    // The names in tab order.
    auto tabOrder = [&] {
        std::vector<std::string> order(size_t(Count(form) - 1));
        for (int i = 1; i < Count(form); ++i) {
            HCTL object = Record(form)->objects[i];
            if (object->tabIndex < order.size()) order[object->tabIndex] = IOBJGetName(object);
        }
        return order;
    };
    ASSERT_EQ(tabOrder(), names);
    IDSGNSelectObject(Record(form), Record(form)->objects[1], FALSE);
    IDSGNSelectObject(Record(form), Record(form)->objects[3], TRUE);
    ASSERT_EQ(Command(form, kCut), 0);
    ASSERT_EQ(tabOrder(), (std::vector<std::string>{names[1], names[3]}));
    ASSERT_EQ(Command(form, kUndo), 0);
    EXPECT_EQ(tabOrder(), names);
}

// A clipboard block another program put under the private format, and a clipboard file
// that is damaged or of another record version: refused, nothing pasted.
TEST_F(DesignClipboard, DamagedOrForeignBlocksAreRefusedAndTheFormStaysUnchanged) {
    ThreeSelected();
    ASSERT_EQ(Command(form, kCopy), 0);
    const std::string good = ReadAll(ClipboardFile());
    ASSERT_GT(good.size(), 40u);
    int before = Count(form);

    std::string newer = good;
    newer[16] = 99;  // the first object record's version, after the origin and the record header
    struct Case {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"origin only", good.substr(0, 8)},
        {"cut inside the second record", good.substr(0, good.size() * 2 / 3)},
        {"without its end record", good.substr(0, good.size() - 8)},
        {"a record of a newer version", newer},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.what);
        WriteAll(ClipboardFile(), c.bytes);
        EXPECT_LT(Command(form, kPaste), 0);
        EXPECT_EQ(Count(form), before);
    }

    WriteAll(ClipboardFile(), good);
    UINT format = RegisterClipboardFormatA(kMarker);
    const char foreign[] = "someone else's data";
    ASSERT_TRUE(PutOnClipboard(surface, format, foreign, sizeof foreign));
    EXPECT_EQ(Command(form, kPaste), TRE_BADVALUE);
    EXPECT_EQ(Count(form), before);
}

// A person designs a form: places a button and a label from the palette with the mouse
// (the palette arms the class as form attribute 42 does), selects both with a band,
// aligns them, nudges them with the arrow keys, copies and pastes them, cuts the copies
// and undoes the cut, switches on a coarser snapping grid and drags the label on it; the
// form file written then reloads and runs with the same objects where they were.
TEST_F(DesignClipboard, DesigningAFormEndToEnd) {
    auto arm = [&](const char* className) { ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM(className)), 0); };
    IOBJSetBackColor(Record(form)->objects[0], RGB(255, 255, 255));
    int before = Count(form);
    arm("KVTestButton");
    Drag({20, 20}, {100, 50});
    arm("TestLabel");
    Drag({140, 60}, {220, 90});
    ASSERT_EQ(Count(form), before + 2);
    HCTL button = Record(form)->objects[before], label = Record(form)->objects[before + 1];

    Drag({10, 10}, {250, 120});
    ASSERT_EQ(Selected(), std::vector<HCTL>({button, label}));
    ASSERT_EQ(TRFormAttrSet(instance, form, 22, 23), 0);  // tops to the current object's
    for (WPARAM key : {VK_RIGHT, VK_RIGHT, VK_DOWN}) SendMessageA(surface, WM_KEYDOWN, key, 0);
    EXPECT_EQ(Rect(button), (RECT{22, 61, 102, 91}));
    EXPECT_EQ(Rect(label), (RECT{142, 61, 222, 91}));

    ASSERT_EQ(Command(form, kCopy), 0);
    ASSERT_EQ(Command(form, kPaste), 0);
    std::vector<HCTL> copies = NewSince(form, before + 2);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(Rect(copies[0]), (RECT{0, 0, 80, 30}));
    EXPECT_EQ(Rect(copies[1]), (RECT{120, 0, 200, 30}));
    ASSERT_EQ(Command(form, kCut), 0);
    ASSERT_EQ(Count(form), before + 2);
    ASSERT_EQ(Command(form, kUndo), 0);
    copies = NewSince(form, before + 2);
    ASSERT_EQ(copies.size(), 2u);
    const std::string copyNames[] = {IOBJGetName(copies[0]), IOBJGetName(copies[1])};
    EXPECT_NE(copyNames[0], IOBJGetName(button));
    EXPECT_NE(copyNames[1], IOBJGetName(label));
    // The copies, put back by the undo, lie above the originals, and their z positions say so.
    const std::vector<std::string> stacked = {IOBJGetName(button), IOBJGetName(label), copyNames[0], copyNames[1]};
    EXPECT_EQ(ByWindows(form), stacked);
    EXPECT_EQ(ByZPositions(form), stacked);

    for (auto [attribute, value] : {std::pair{5, 10}, {6, 10}, {7, 1}})
        ASSERT_EQ(TRFormAttrSet(instance, form, UINT(attribute), value), 0);
    Drag({150, 70}, {187, 104});
    EXPECT_EQ(Rect(label), (RECT{180, 100, 260, 130}));

    // Written, loaded into a fresh form and run: the same objects in the same places.
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "dsg", 0, path);
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path, 0), 0);
    UINT loaded = ShownForm(400, 300);
    ASSERT_EQ(TRFormLoadFile(instance, loaded, path), 0);
    DeleteFileA(path);
    struct Expected {
        std::string name;
        RECT rect;
        int tabIndex;
    } expected[] = {{IOBJGetName(button), Rect(button), IOBJGetTabIndex(button)},
                    {IOBJGetName(label), Rect(label), IOBJGetTabIndex(label)},
                    {copyNames[0], Rect(copies[0]), IOBJGetTabIndex(copies[0])},
                    {copyNames[1], Rect(copies[1]), IOBJGetTabIndex(copies[1])}};
    std::set<int> tabIndexes;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        HCTL object = IDSGNFindObjectByName(Record(loaded), e.name.c_str());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Rect(object), e.rect);
        EXPECT_EQ(IOBJGetTabIndex(object), e.tabIndex);
        tabIndexes.insert(e.tabIndex);
    }
    EXPECT_EQ(tabIndexes.size(), 4u) << "every control has a tab place of its own";
    // The file keeps the z order; read back, the table lists the objects in it.
    EXPECT_EQ(ByWindows(loaded), stacked);
    EXPECT_EQ(ByZPositions(loaded), stacked);
    EXPECT_EQ(ByTable(loaded), stacked);

    ASSERT_EQ(TRFormAttrSet(instance, loaded, 3, 43), 0);
    ASSERT_EQ(Record(loaded)->mode, UINT(kModeRun));
    PixelImage picture(400, 300);
    RECT target = {0, 0, 400, 300};
    ASSERT_EQ(TRFormRender(instance, loaded, picture.dc, 0, &target), 0);
    // The white form where nothing is, the label (it paints itself green) where it was dragged to.
    RECT bare = {300, 200, 390, 290};
    EXPECT_EQ(picture.Count(bare, RGB(255, 255, 255)), 90 * 90);
    const RECT& dragged = expected[1].rect;
    RECT inner = {dragged.left + 3, dragged.top + 3, dragged.right - 3, dragged.bottom - 3};
    EXPECT_EQ(picture.Count(inner, RGB(0, 255, 0)), (inner.right - inner.left) * (inner.bottom - inner.top));
    TRFormAttrSet(instance, loaded, 3, 2);
    TRDeleteForm(instance, loaded);
}
