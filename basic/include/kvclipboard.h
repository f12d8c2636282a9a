// Opening the Windows clipboard, the one way every library of the system does it.
//
// The clipboard is one for the whole desktop, and any program (a clipboard viewer, another
// editor asking whether Paste can be enabled) may hold it open for a moment. A plain
// OpenClipboard then fails, and a copy or paste the user asked for would be lost or refused
// for no reason of its own. So a failed open is tried again for a short while before it
// counts as a failure; a window that is gone fails at once.
#ifndef KVCLIPBOARD_H
#define KVCLIPBOARD_H

#include <windows.h>

// How long another program may hold the clipboard before an open gives up, in milliseconds.
#define KV_CLIPBOARD_PATIENCE_MS 500
#define KV_CLIPBOARD_RETRY_MS 5

static inline BOOL KvOpenClipboard(HWND owner) {
    ULONGLONG start = GetTickCount64();
    for (;;) {
        if (OpenClipboard(owner)) return TRUE;
        if (owner && !IsWindow(owner)) return FALSE;
        if (GetTickCount64() - start >= KV_CLIPBOARD_PATIENCE_MS) return FALSE;
        Sleep(KV_CLIPBOARD_RETRY_MS);
    }
}

#endif
