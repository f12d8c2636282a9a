// The Windows clipboard as a test reads and fills it: a block put under a format, and the
// text offered as CF_TEXT.
#pragma once
#include <windows.h>
#include <cstring>
#include <string>
#include "kvclipboard.h"

// Empties the clipboard and puts a copy of `size` bytes under `format`; false when the
// clipboard cannot be opened or refuses the block.
inline bool PutOnClipboard(HWND owner, UINT format, const void* bytes, size_t size) {
    if (!KvOpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    bool put = SetClipboardData(format, block) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(block);
    return put;
}

inline bool PutText(HWND owner, const char* text) { return PutOnClipboard(owner, CF_TEXT, text, strlen(text) + 1); }

inline std::string ClipboardText(HWND owner) {
    std::string text;
    if (!KvOpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}
