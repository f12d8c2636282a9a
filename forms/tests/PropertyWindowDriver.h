// The engine's property window driven as a person drives it: rows clicked, keys pressed
// in the window that has the focus, values typed into the edit field and chosen from the
// drop list, and the message popup of a refused value read and closed with a key.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

struct PropertyWindowDriver {
    HWND list = nullptr, edit = nullptr;

    // A press on a row's name, or on the button at its right end.
    void ClickRow(const char* name, UINT keys = 0, bool onButton = false) {
        LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
        ASSERT_NE(row, LB_ERR) << name;
        SendMessageA(list, LB_SETTOPINDEX, WPARAM(row), 0);
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
        LPARAM at = MAKELPARAM(onButton ? r.right - 3 : r.left + 5, (r.top + r.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessageA(list, WM_LBUTTONUP, keys, at);
    }

    // A key pressed and released where the focus is, with the character it types.
    static void Press(UINT key, char typed = 0) {
        SendMessageA(GetFocus(), WM_KEYDOWN, key, 1);
        if (typed) SendMessageA(GetFocus(), WM_CHAR, WPARAM(uint8_t(typed)), 1);
        SendMessageA(GetFocus(), WM_KEYUP, key, 0xC0000001);
    }

    // Tab into the edit field, erase its text and type the new one.
    void Type(const std::string& text) {
        SetFocus(list);
        Press(VK_TAB);
        ASSERT_EQ(GetFocus(), edit);
        for (int n = GetWindowTextLengthA(edit); n > 0; --n) Press(VK_BACK, '\b');
        for (char c : text) Press(VkKeyScanA(c) & 0xFF, c);
    }

    // The row is chosen, the text typed and Enter pressed.
    void Enter(const char* row, const std::string& text) {
        ClickRow(row);
        Type(text);
        Press(VK_RETURN, '\r');
    }

    // Opens a row's drop list with Enter and takes the row `steps` further down (up when
    // negative).
    void Choose(const char* row, int steps) {
        ClickRow(row);
        SetFocus(list);
        Press(VK_RETURN);
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) Press(steps < 0 ? VK_UP : VK_DOWN);
        Press(VK_RETURN);
    }

    static std::string WindowText(HWND window) {
        char text[256] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    // The text of the shown message popup, "" without one. The popup is closed with a key,
    // as a person closes it, and the focus is back in the edit field, or in the list for a
    // value chosen without the edit field.
    std::string TakeMessage(bool backInList = false) {
        HWND popup = FindWindowA("MessagePopup", nullptr);
        if (!popup || !IsWindowVisible(popup)) return "";
        std::string text = WindowText(popup);
        SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_FALSE(IsWindow(popup)) << "a key closes the message";
        EXPECT_EQ(GetFocus(), backInList ? list : edit) << "and gives the focus back";
        return text;
    }
};
