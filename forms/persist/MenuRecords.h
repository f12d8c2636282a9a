// The menu of a form as form files store it. The menu layer proper (windows, designer,
// run-time menus) is not built yet; this holder keeps the saved fields of every entry so
// that a form's menu loads and saves unchanged.
#pragma once
#include "Engine.h"

struct TRMenuEntry {
    uint16_t shortcutColumn;
    int16_t position;
    int16_t accelKey;
    int16_t accelState;
    uint8_t kind;               // 1 bar entry, 2 command entry, 3 submenu entry
    uint8_t reserved;
    uint32_t helpId;
    int16_t id;
    uint16_t flags;
    RECT itemRect;
    RECT popupRect;
    char* caption;
    char* helpString;
    TRMenuEntry** children;
    uint16_t childCount;
};

struct TRMenuInfo {
    TRMenuEntry** entries;      // the bar entries in display order
    uint16_t count;
};

extern "C" {
// Appends an entry under `parent` (null: on the bar); the entry, or null.
KV_API TRMenuEntry* MENUAppendEntry(UINT instance, UINT form, TRMenuEntry* parent, const char* caption,
                                    const char* helpString, int id);
// The form's menu, or null when it has none.
KV_API TRMenuInfo* MENUGetInfo(UINT instance, UINT form);
}
