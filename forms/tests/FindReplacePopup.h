// The script editor's Find/Replace popup filled in as a user fills it for a replacement
// of whole words across every script of the form.
#pragma once
#include <windows.h>

// The open popup with the two texts typed and both boxes checked; null when no popup is open.
inline HWND FillReplaceWholeWordsEverywhere(const char* find, const char* replacement) {
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    if (!popup) return nullptr;
    SetWindowTextA(GetDlgItem(popup, 8), find);
    SetWindowTextA(GetDlgItem(popup, 9), replacement);
    SendMessageA(GetDlgItem(popup, 6), BM_SETCHECK, BST_CHECKED, 0);   // whole word
    SendMessageA(GetDlgItem(popup, 5), BM_SETCHECK, BST_CHECKED, 0);   // all scripts
    return popup;
}
