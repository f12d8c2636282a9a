// The menu part of form files (the current layout): 'U', the bar entries each followed
// by its children, every entry a 58-byte 'dmp' record with its caption and help string.
#include "MenuRecords.h"
#include "FormRecords.h"

namespace {

// The 58 counts the size word itself: six u16 are 12 bytes, kind and reserved make 14, helpId 18,
// id and flags 22, two 16-byte rectangles 54 and the closing u32 58. The strings and children that
// follow are not counted. Change it together with WriteEntry and Entry.
enum { kDmpSize = 58, kMaxDepth = 8, kMaxEntries = 4096 };

TRMenuInfo* Menu(TRForm* form) { return static_cast<TRMenuInfo*>(form->menu); }

// Grows the list by one pointer per call; a null list means no entry yet. List and count change
// only on success, so after false the caller still owns the entry and must free it.
bool AddChild(TRForm* form, TRMenuEntry*** list, uint16_t* count, TRMenuEntry* entry) {
    auto** grown = static_cast<TRMenuEntry**>(*list ? MEMReAlloc(*list, UINT((*count + 1) * sizeof(TRMenuEntry*)))
                                                    : MEMAlloc(form->heap, sizeof(TRMenuEntry*)));
    if (!grown) return false;
    grown[(*count)++] = entry;
    *list = grown;
    return true;
}

// Children go before the array that holds them. childCount must match the pointers really stored,
// since it alone bounds the walk.
void FreeEntry(TRMenuEntry* entry) {
    for (uint16_t i = 0; i < entry->childCount; ++i) FreeEntry(entry->children[i]);
    MEMFree(entry->children);
    MEMFree(entry->caption);
    MEMFree(entry->helpString);
    MEMFree(entry);
}

// Writes depth first: an entry's fields and strings, then each child with its whole subtree. Null
// strings are stored as empty ones, and the first failed write stops the recursion.
bool WriteEntry(TRFILEARG file, const TRMenuEntry* e) {
    bool ok = FileWriteU16(file, kDmpSize) && FileWriteU16(file, e->childCount) && FileWriteU16(file, e->shortcutColumn) &&
              FileWriteU16(file, uint16_t(e->position)) && FileWriteU16(file, uint16_t(e->accelKey)) &&
              FileWriteU16(file, uint16_t(e->accelState)) && FileWriteU8(file, e->kind) && FileWriteU8(file, e->reserved) &&
              FileWriteU32(file, e->helpId) && FileWriteU16(file, uint16_t(e->id)) && FileWriteU16(file, e->flags) &&
              FileWriteRect(file, e->itemRect) && FileWriteRect(file, e->popupRect) && FileWriteU32(file, 0) &&
              TRFileWriteString(file, MEMStringOrEmpty(e->caption)) >= 0 &&
              TRFileWriteString(file, MEMStringOrEmpty(e->helpString)) >= 0;
    for (uint16_t i = 0; ok && i < e->childCount; ++i) ok = WriteEntry(file, e->children[i]);
    return ok;
}

struct MenuReader {
    TRFILEARG file;
    TRForm* form;
    // Entries started so far, over all levels and bar entries read through this reader.
    int entries;

    // Returns a complete subtree or null, having freed whatever it had built. Bar entries are
    // depth 0, so depth 8 is still read and depth 9 refused.
    TRMenuEntry* Entry(int depth) {
        if (depth > kMaxDepth || ++entries > kMaxEntries) return nullptr;
        auto* e = static_cast<TRMenuEntry*>(MEMAlloc(form->heap, sizeof(TRMenuEntry)));
        if (!e) return nullptr;
        // The stored child count stays in a local; e->childCount rises only as children are
        // attached. If the second of three children fails, it is 1, and FreeEntry releases just
        // that one.
        uint16_t size = 0, children = 0, position = 0, key = 0, state = 0, id = 0;
        uint32_t reserved = 0;
        char caption[kTextSize], help[kTextSize];
        bool ok = FileReadU16(file, &size) && size == kDmpSize && FileReadU16(file, &children) &&
                  FileReadU16(file, &e->shortcutColumn) && FileReadU16(file, &position) && FileReadU16(file, &key) &&
                  FileReadU16(file, &state) && FileReadU8(file, &e->kind) && FileReadU8(file, &e->reserved) &&
                  FileReadU32(file, &e->helpId) && FileReadU16(file, &id) && FileReadU16(file, &e->flags) &&
                  FileReadRect(file, &e->itemRect) && FileReadRect(file, &e->popupRect) && FileReadU32(file, &reserved) &&
                  TRFileReadString(file, caption, sizeof caption) >= 0 && TRFileReadString(file, help, sizeof help) >= 0;
        if (ok) {
            // The words are stored unsigned and regain their sign here: 0xFFFF becomes -1.
            e->position = int16_t(position), e->accelKey = int16_t(key), e->accelState = int16_t(state);
            e->id = int16_t(id);
            e->caption = FormString(form, caption);
            e->helpString = FormString(form, help);
        }
        for (uint16_t i = 0; ok && i < children; ++i) {
            TRMenuEntry* child = Entry(depth + 1);
            ok = child && AddChild(form, &e->children, &e->childCount, child);
            // A child that could not be attached is not reachable from e, so freeing e would miss
            // it.
            if (!ok && child) FreeEntry(child);
        }
        if (ok) return e;
        FreeEntry(e);
        return nullptr;
    }
};

TRMenuInfo* EnsureMenu(TRForm* form) {
    if (!form->menu) form->menu = MEMAlloc(form->heap, sizeof(TRMenuInfo));
    return Menu(form);
}

}  // namespace

// Clearing the pointer lets this run again without harm, as when a failed load empties the form a
// second time.
void FreeMenu(TRForm* form) {
    TRMenuInfo* menu = Menu(form);
    if (!menu) return;
    for (uint16_t i = 0; i < menu->count; ++i) FreeEntry(menu->entries[i]);
    MEMFree(menu->entries);
    MEMFree(menu);
    form->menu = nullptr;
}

bool WriteMenuPart(TRFILEARG file, TRForm* form) {
    TRMenuInfo* menu = Menu(form);
    // A single 0 byte stands for no menu; a menu without entries is still written as 'U' and a
    // zero count.
    if (!menu) return FileWriteU8(file, 0);
    bool ok = FileWriteU8(file, 'U') && FileWriteU16(file, menu->count);
    for (uint16_t i = 0; ok && i < menu->count; ++i) ok = WriteEntry(file, menu->entries[i]);
    return ok;
}

// The old menu goes first, even if the read then fails. After a failure the bar entries already
// read stay attached to the form, where FreeMenu finds them.
bool ReadMenuPart(TRFILEARG file, TRForm* form) {
    FreeMenu(form);
    uint8_t present = 0;
    uint16_t count = 0;
    if (!FileReadU8(file, &present)) return false;
    if (!present) return true;
    if (!FileReadU16(file, &count) || !EnsureMenu(form)) return false;
    // One reader serves the whole bar, so the entry limit holds for the menu, not for each bar
    // entry.
    MenuReader reader{file, form, 0};
    TRMenuInfo* menu = Menu(form);
    for (uint16_t i = 0; i < count; ++i) {
        TRMenuEntry* entry = reader.Entry(0);
        if (!entry) return false;
        if (!AddChild(form, &menu->entries, &menu->count, entry)) {
            FreeEntry(entry);
            return false;
        }
    }
    return true;
}

extern "C" {

// The new entry belongs to the form's menu, and FreeMenu ends the life of the returned pointer.
TRMenuEntry* MENUAppendEntry(UINT instance, UINT formHandle, TRMenuEntry* parent, const char* caption,
                             const char* helpString, int id) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form || !EnsureMenu(form)) return nullptr;
    auto* e = static_cast<TRMenuEntry*>(MEMAlloc(form->heap, sizeof(TRMenuEntry)));
    if (!e) return nullptr;
    e->kind = parent ? 2 : 1;
    e->flags = parent ? 0 : 0x0010;
    e->id = int16_t(id);
    e->caption = FormString(form, caption);
    e->helpString = FormString(form, helpString ? helpString : " ");
    TRMenuInfo* menu = Menu(form);
    bool ok = parent ? AddChild(form, &parent->children, &parent->childCount, e)
                     : AddChild(form, &menu->entries, &menu->count, e);
    if (!ok) {
        FreeEntry(e);
        return nullptr;
    }
    // A command entry becomes a submenu entry with its first child; a bar entry keeps kind 1.
    if (parent && parent->kind == 2) parent->kind = 3, parent->flags |= 0x0010;
    // AddChild has already counted the entry, so the third one sees a count of 3 and gets position
    // 2.
    e->position = int16_t((parent ? parent->childCount : menu->count) - 1);
    return e;
}

// Hands out the form's own menu, not a copy; a load replaces it, so the pointer must not be kept
// across one.
TRMenuInfo* MENUGetInfo(UINT instance, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    return form ? Menu(form) : nullptr;
}

}  // extern "C"
