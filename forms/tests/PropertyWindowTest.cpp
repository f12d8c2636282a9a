// The engine's property window driven as a person drives it: rows clicked, values typed
// with keys into the window that has the focus, values chosen from the drop list and the
// palette; what reaches the controls, and what a bad value shows.
#include <algorithm>
#include <cstring>
#include <string>
#include "DesignSurfaceFixture.h"
#include "PixelImage.h"
#include "PropertyWindowDriver.h"
#include "ToolWindows.h"
#include "kvclipboard.h"

namespace {

// Property indexes of the probe control of the test module.
enum { kCount = 2, kTotal = 3, kOn = 4, kMode = 5, kCaption = 13, kBackColor = 14 };

class PropertyWindow : public DesignSurface, public PropertyWindowDriver {
protected:
    void SetUp() override {
        DesignSurface::SetUp();
        probe = Placed("KVProbe", 10, 10, 60, 30);
        ASSERT_EQ(TRSelectControl(probe, TRUE), 0);
        ASSERT_EQ(TRAttrSet(instance, 103, 0), TRE_OK);
        ASSERT_EQ(TRGetHWND(instance, 2, &list), 0);
        ASSERT_EQ(TRGetHWND(instance, 4, &edit), 0);
    }

    static LPARAM Value(HCTL object, UINT index) {
        LPARAM value = 0;
        TRGetControlProperty(object, index, &value);
        return value;
    }

    HCTL probe = nullptr;
};

}  // namespace

TEST_F(PropertyWindow, TheWindowIsTheInstancesAndFollowsItsAttributesAndPlace) {
    LPARAM frame = 0, hidden = 1;
    ASSERT_EQ(TRAttrGet(instance, 114, &frame), 0);
    ASSERT_EQ(TRAttrGet(instance, 103, &hidden), 0);
    EXPECT_EQ(hidden, 0);
    char cls[32] = "";
    GetClassNameA(reinterpret_cast<HWND>(frame), cls, sizeof cls);
    EXPECT_STREQ(cls, "InfoBox");
    HWND combo = nullptr;
    EXPECT_EQ(TRGetHWND(instance, 3, &combo), 0xFFFF) << "no objects box without style flag 0x1";
    EXPECT_EQ(TRGetHWND(instance, 7, &combo), 0xFFFF);
    ASSERT_EQ(TRMove(instance, TR_PROPERTYWINDOW, 30, 40, 250, 300), 0);
    RECT r;
    GetWindowRect(reinterpret_cast<HWND>(frame), &r);
    EXPECT_EQ(r, (RECT{30, 40, 280, 340}));
    // The rows are the probe's listed properties; its class's default property is selected.
    std::vector<std::string> rows = ListBoxLines(list);
    EXPECT_EQ(rows.front(), "Name");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Owner"), 1);
    ASSERT_EQ(TRAttrSet(instance, 103, 1), 0);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(frame)));
    EXPECT_EQ(host.Count(23), 1) << "the host hears that the window closed";
    // A host that shows its own window gets none from the engine.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 75; };
    ASSERT_EQ(TRAttrSet(instance, 103, 0), 0);
    EXPECT_EQ(TRGetHWND(instance, 1, &combo), 0xFFFF);
}

// A host that hands no style block of its own gets the default name column: 25 average
// characters wide, the value field right of it, and every row's name painted in it.
TEST_F(PropertyWindow, WithoutAHostStyleTheNameColumnHasItsDefaultWidthAndShowsTheNames) {
    const TRINFOSTYLE* style = nullptr;
    ASSERT_EQ(TRGetInfoStyle(instance, &style), 0);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->numbers[0], 25);
    EXPECT_EQ(style->numbers[1], 8);
    EXPECT_EQ(style->numbers[2], 4);

    HDC dc = GetDC(list);
    HGDIOBJ kept = SelectObject(dc, style->fonts[0].font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, kept);
    ReleaseDC(list, dc);
    const int column = 25 * metrics.tmAveCharWidth;
    ASSERT_GT(column, 50);
    ClickRow("Caption");
    RECT field;
    GetWindowRect(edit, &field);
    MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, column + 1) << "the value field starts right of the name column";

    // The Name row, not selected, painted as the list paints it: its name is dark text in
    // the column, left of the line that ends the column.
    LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Name"));
    ASSERT_NE(row, LB_ERR);
    PixelImage image(column + 60, 20);
    image.Fill({0, 0, column + 60, 20}, HBRUSH(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT item = {ODT_LISTBOX, 0, UINT(row), ODA_DRAWENTIRE, 0, list, image.dc, {0, 0, column + 60, 18}, 0};
    SendMessageA(GetParent(list), WM_DRAWITEM, 0, LPARAM(&item));
    int dark = 0;
    for (int y = 2; y < 16; ++y)
        for (int x = 2; x < column - 2; ++x) {
            COLORREF c = image.At(x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110;
        }
    EXPECT_GT(dark, 20) << "the name is painted in its column";
    EXPECT_EQ(image.At(column, 9), RGB(0, 0, 0)) << "the column's line";
}

// With the focus in the value field, the designer's Edit commands work on its text: Cut
// takes the selected text to the clipboard and leaves the control, Undo brings the text
// back, Delete erases it; their states are the field's.
TEST_F(PropertyWindow, ClipboardCommandsWithTheFocusInTheValueFieldActOnItsText) {
    enum { kCopy = 26, kCut = 27, kPaste = 28, kUndo = 30, kDelete = 32 };
    auto command = [&](UINT c) { return TRFormAttrSet(instance, form, 26, c); };
    auto enabled = [&](UINT c) {
        LPARAM value = c;
        TRFormAttrGet(instance, form, 26, &value);
        return LOWORD(value) == c;
    };
    const int objects = Record(form)->objectCount;
    ClickRow("Caption");
    Type("Hello World");
    ASSERT_EQ(GetFocus(), edit);
    SendMessageA(edit, EM_SETSEL, 0, 5);
    EXPECT_TRUE(enabled(kCut));
    ASSERT_EQ(command(kCut), 0);
    EXPECT_EQ(WindowText(edit), " World");
    EXPECT_EQ(Record(form)->objectCount, objects) << "the control stays";
    EXPECT_TRUE(IsWindow(probe->window));
    ASSERT_TRUE(KvOpenClipboard(nullptr));
    HANDLE text = GetClipboardData(CF_TEXT);
    EXPECT_STREQ(text ? static_cast<const char*>(GlobalLock(text)) : "", "Hello");
    if (text) GlobalUnlock(text);
    CloseClipboard();
    EXPECT_TRUE(enabled(kUndo));
    ASSERT_EQ(command(kUndo), 0);
    EXPECT_EQ(WindowText(edit), "Hello World");
    SendMessageA(edit, EM_SETSEL, 0, 0);
    EXPECT_FALSE(enabled(kCopy)) << "nothing selected in the field";
    EXPECT_FALSE(enabled(kDelete));
    SendMessageA(edit, EM_SETSEL, 5, 11);
    ASSERT_EQ(command(kDelete), 0);
    EXPECT_EQ(WindowText(edit), "Hello");
    EXPECT_EQ(Record(form)->objectCount, objects);
    ASSERT_EQ(command(kPaste), 0);
    EXPECT_EQ(WindowText(edit), "HelloHello");
    // With the focus back on the form, Cut takes the control again.
    SetFocus(Record(form)->surface);
    SetActiveWindow(GetAncestor(Record(form)->surface, GA_ROOT));
    ASSERT_EQ(command(kCut), 0);
    EXPECT_EQ(Record(form)->objectCount, objects - 1);
}

// A click on the host's menu bar takes the focus to the host's own window: the Edit
// commands picked there still act on the text selected in the value field, until the
// person works on the form again.
TEST_F(PropertyWindow, EditCommandsFromTheHostsMenuActOnTheValueFieldLeftForIt) {
    enum { kCut = 27, kUndo = 30 };
    auto command = [&](UINT c) { return TRFormAttrSet(instance, form, 26, c); };
    auto enabled = [&](UINT c) {
        LPARAM value = c;
        TRFormAttrGet(instance, form, 26, &value);
        return LOWORD(value) == c;
    };
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    auto hostTakesTheFocus = [&] {
        SetActiveWindow(host);
        SetFocus(host);
        ASSERT_EQ(GetFocus(), host);
    };
    const int objects = Record(form)->objectCount;
    ClickRow("Caption");
    Type("Hello World");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    hostTakesTheFocus();
    EXPECT_TRUE(enabled(kCut));
    ASSERT_EQ(command(kCut), 0);
    EXPECT_EQ(WindowText(edit), " World");
    EXPECT_EQ(Record(form)->objectCount, objects) << "the control stays";
    SendMessageA(edit, EM_SETSEL, 0, 0);
    EXPECT_FALSE(enabled(kCut)) << "the field's own state: nothing selected";
    ASSERT_EQ(command(kUndo), 0);
    EXPECT_EQ(WindowText(edit), "Hello World");
    // The person works on the form, then picks Cut from the host's menu: the control goes.
    SetFocus(Record(form)->surface);
    hostTakesTheFocus();
    EXPECT_TRUE(enabled(kCut));
    ASSERT_EQ(command(kCut), 0);
    EXPECT_EQ(Record(form)->objectCount, objects - 1);
    DestroyWindow(host);
}

// One parser decides what passes and what is set: a sign apart from its digits, values
// past the type's range and colours in either case.
TEST_F(PropertyWindow, TypedValuesAreCheckedAndSetAsTyped) {
    struct Case {
        const char* row;
        UINT index;
        const char* typed;
        LPARAM value;          // set when message is empty
        const char* message;
    };
    const Case cases[] = {
        {"Total", kTotal, "12", 12, ""},
        {"Total", kTotal, " -12 ", -12, ""},
        {"Total", kTotal, "+ 7", 7, ""},
        {"Total", kTotal, "1 2", 0, "Invalid space(s)"},
        {"Total", kTotal, "12a", 0, "Invalid character (s)"},
        {"Total", kTotal, "--1", 0, "Invalid character (s)"},
        {"Total", kTotal, " ", 0, "Bad value"},
        {"Total", kTotal, "4294967297", 0, "Value too large!"},
        {"Count", kCount, "-40000", 0, "Value too small!"},
        {"BackColor", kBackColor, "&h00ff00&", 0x0000FF00, ""},
        {"BackColor", kBackColor, "&H FF &", 0xFF, ""},
        {"BackColor", kBackColor, "&H12345678&", 0x12345678, ""},
        {"BackColor", kBackColor, "&H123456789&", 0, "Hex values must be of form \"&H<value>&"},
        {"BackColor", kBackColor, "#FF", 0, "Hex values must be of form \"&H<value>&"},
        {"Mode", kMode, "2", 2, ""},
        {"Mode", kMode, "3", 0, "Value out of range!"},
    };
    for (const Case& c : cases) {
        TRSetControlProperty(probe, c.index, 1);
        Enter(c.row, c.typed);
        std::string message = TakeMessage();
        EXPECT_EQ(message, c.message) << c.row << " '" << c.typed << "'";
        if (*c.message) {
            EXPECT_EQ(Value(probe, c.index), 1) << "a bad value never reaches the control: " << c.typed;
            EXPECT_EQ(WindowText(edit), c.typed) << "the text stays for correction";
            DWORD start = 0, end = 0;
            SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
            EXPECT_EQ(end - start, strlen(c.typed)) << "and is selected";
        } else {
            EXPECT_EQ(int32_t(Value(probe, c.index)), int32_t(c.value)) << c.row << " '" << c.typed << "'";
        }
    }
    // After an error, moving on discards the bad text.
    Enter("Total", "9x");
    EXPECT_EQ(TakeMessage(), "Invalid character (s)");
    Press(VK_DOWN);
    EXPECT_EQ(Value(probe, kTotal), 1);
    EXPECT_TRUE(Record(form)->modified);
}

// Keys that move the list's selection by more than a row leave the value field showing
// the row they reach, as a click on that row does.
TEST_F(PropertyWindow, HomeEndAndPageKeysShowTheRowReached) {
    Enter("Caption", "Hello there");
    for (UINT key : {VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
        ClickRow("Caption");
        SetFocus(list);
        Press(key);
        LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
        ASSERT_NE(row, LB_ERR);
        char name[128] = "";
        SendMessageA(list, LB_GETTEXT, WPARAM(row), LPARAM(name));
        std::string shown = WindowText(edit);
        ClickRow(name);
        EXPECT_EQ(shown, WindowText(edit)) << "key " << key << " to row " << name;
    }
}

TEST_F(PropertyWindow, CaptionsAreTextAndTheNameIsChecked) {
    Enter("Caption", "Hello there");
    EXPECT_STREQ(IOBJGetText(probe), "Hello there");
    HCTL other = Placed("KVProbe", 100, 10, 60, 30);
    ASSERT_EQ(TRSelectControl(other, FALSE), 0);
    Enter("Name", IOBJGetName(other));
    EXPECT_EQ(TakeMessage(), "Duplicate name not allowed!");
}

// Booleans and enumerations come from the drop list: chosen by keys, or stepped by a
// double click on the row.
TEST_F(PropertyWindow, ListValuesAreChosenByKeysAndStepped) {
    TRSetControlProperty(probe, kOn, 0);
    ClickRow("On");
    HWND dropList = nullptr;
    ASSERT_EQ(TRGetHWND(instance, 6, &dropList), 0);
    EXPECT_EQ(ListBoxLines(dropList), (std::vector<std::string>{"False", "True"}));
    SetFocus(list);
    Press(VK_RETURN);                  // opens the drop list, which takes the focus
    HWND drop = GetFocus();
    char cls[32] = "";
    GetClassNameA(drop, cls, sizeof cls);
    EXPECT_STREQ(cls, "ListBox");
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(Value(probe, kOn), 1);
    RECT r;
    LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("On"));
    SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 2));
    EXPECT_EQ(Value(probe, kOn), 0) << "True steps back to False";
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 2));
    EXPECT_EQ(Value(probe, kOn), 1);
}

TEST_F(PropertyWindow, ThePaletteChoosesByKeysAndStopsAtItsEdges) {
    TRSetControlProperty(probe, kBackColor, 0xFFFFFF);   // the first cell
    ClickRow("BackColor");
    SetFocus(list);
    Press(VK_RETURN);
    HWND popup = nullptr;
    ASSERT_EQ(TRGetHWND(instance, 5, &popup), 0);
    ASSERT_TRUE(IsWindowVisible(popup));
    ASSERT_EQ(GetFocus(), popup);
    Press(VK_UP);       // stays in the first row
    Press(VK_LEFT);     // stays on the first cell
    Press(VK_RIGHT);
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(Value(probe, kBackColor), 0x404040) << "second row, second cell";
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(WindowText(edit), "&H00404040&");
}

// Several selected objects of two classes show the properties both have, by name and
// type; a value goes to every one of them.
TEST_F(PropertyWindow, ASelectionOfTwoClassesSharesItsCommonProperties) {
    HCTL button = Placed("KVTestButton", 100, 10, 60, 30);
    ASSERT_EQ(TRSelectControl(button, TRUE), 0);
    EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{"Caption"}));
    Enter("Caption", "Both");
    EXPECT_STREQ(IOBJGetText(probe), "Both");
    EXPECT_STREQ(IOBJGetText(button), "Both");
    // Shift and a click apply the text unchanged to every selected object.
    IOBJSetText(button, "apart");
    ClickRow("Caption", MK_SHIFT);
    EXPECT_STREQ(IOBJGetText(button), "Both");
}

// A refused value's message shows below the edit field, or above it where the screen ends
// below, and names the refusal.
TEST_F(PropertyWindow, AValueMessageShowsBelowTheEditFieldOrAboveItAtTheScreensFoot) {
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int top;
        bool above;
    } cases[] = {{20, false}, {screen - 60, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(TRMove(instance, TR_PROPERTYWINDOW, 30, c.top, 250, 160), 0);
        Enter("Total", "x");
        HWND popup = FindWindowA("MessagePopup", nullptr);
        ASSERT_TRUE(popup && IsWindowVisible(popup)) << c.top;
        RECT field, shown;
        GetWindowRect(edit, &field);
        GetWindowRect(popup, &shown);
        if (c.above) EXPECT_LE(shown.bottom, field.top) << "above the field";
        else EXPECT_GE(shown.top, field.bottom) << "below the field";
        EXPECT_EQ(shown.left, field.left);
        EXPECT_LE(shown.bottom, screen);
        EXPECT_EQ(TakeMessage(), "Invalid character (s)");
    }
}

// The drop list opens below its row, or above it where the screen ends below; a right
// press on a row asks the one selected control for that property's popup (0x1202), and a
// selection of two asks nobody.
TEST_F(PropertyWindow, TheDropListOpensAboveItsRowAtTheScreensFootAndARightPressAsksTheControl) {
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    HWND popup = nullptr;
    ASSERT_EQ(TRGetHWND(instance, 5, &popup), 0);
    struct Case {
        int top;
        bool above;
    } cases[] = {{20, false}, {screen - 50, true}};   // the row ends up a few pixels above the screen's foot
    for (const Case& c : cases) {
        ASSERT_EQ(TRMove(instance, TR_PROPERTYWINDOW, 30, c.top, 250, 160), 0);
        ClickRow("On");
        SetFocus(list);
        Press(VK_RETURN);
        ASSERT_TRUE(IsWindowVisible(popup)) << c.top;
        RECT row, shown;
        SendMessageA(list, LB_GETITEMRECT, SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("On")), LPARAM(&row));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
        GetWindowRect(popup, &shown);
        if (c.above) EXPECT_LE(shown.bottom, row.top + 1) << "above the row";
        else EXPECT_GE(shown.top, row.bottom) << "below the row";
        EXPECT_LE(shown.bottom, screen);
        Press(VK_ESCAPE);
        EXPECT_FALSE(IsWindowVisible(popup));
    }

    HMODULE module = GetModuleHandleA("TESTCTL.KVX");
    auto clear = reinterpret_cast<void (*)()>(GetProcAddress(module, "TestControlsClearMessages"));
    auto messages = reinterpret_cast<int (*)(UINT*, int)>(GetProcAddress(module, "TestControlsMessages"));
    ASSERT_TRUE(clear && messages);
    auto asked = [&] {
        UINT seen[256];
        int count = messages(seen, 256);
        return std::count(seen, seen + std::min(count, 256), 0x1202u);
    };
    ASSERT_EQ(TRMove(instance, TR_PROPERTYWINDOW, 30, 20, 250, 300), 0);
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Count"));
    ASSERT_NE(index, LB_ERR);
    SendMessageA(list, LB_SETTOPINDEX, WPARAM(index), 0);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    clear();
    SendMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
    EXPECT_EQ(asked(), 1);
    HCTL second = Placed("KVProbe", 100, 10, 60, 30);
    ASSERT_EQ(TRSelectControl(second, TRUE), 0);
    index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Count"));
    ASSERT_NE(index, LB_ERR);
    SendMessageA(list, LB_SETTOPINDEX, WPARAM(index), 0);
    SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    clear();
    SendMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
    EXPECT_EQ(asked(), 0);
}
