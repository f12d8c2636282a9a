// The menu part of form files. Current layout (written and read): a byte (0 no menu,
// else 'U'), the number of bar entries, then every entry depth-first as a 58-byte 'dmp'
// record with its caption and help string. Older layout (read only): 'dmh', then the
// popup records ('dmp', 44 bytes) and the item records ('dmi', 46 bytes), linked by
// 16-bit indexes. The same entry records carry menus through the clipboard.
#include <cstring>
#include <vector>
#include "MenuFile.h"
#include "FormRecords.h"

namespace {

// Turns a form's menu into bytes and back. Writing walks the entry tree depth-first; reading
// builds trees that no menu owns yet, through ReadMenuEntry for the current layout or OldLayout
// for the older one. Adopt then checks the ids across the whole tree and links it into a new menu,
// so a damaged file is refused before the form gets one. Reading shares one entry budget and one
// MenuReadError per menu part. Whoever holds a detached tree must free it on failure, until
// LinkEntry has taken it.
enum { kDmpSize = 58, kOldDmhSize = 14, kOldDmpSize = 44, kOldDmiSize = 46, kOldCaption = 32, kOldHelp = 64 };

// The first reason stays: once text is filled, later calls change nothing. Callers up the
// recursion can therefore report a general failure without hiding the exact one. Being void, it is
// used as `return Fail(...), false`, where the comma operator yields the second value.
void Fail(MenuReadError* error, const char* text) {
    if (error && !error->text[0]) MEMCopyStringN(error->text, text, sizeof error->text);
}

// Grows the child list by one pointer and puts the child last: with two children present, room for
// three is requested, the child gets position 2 and childCount becomes 3. The parent's fields
// change after the allocation has succeeded, so on false the child still belongs to the caller,
// who must free it.
bool AppendDetached(UINT_PTR heap, TRMenuEntry* parent, TRMenuEntry* child) {
    UINT size = UINT((parent->childCount + 1) * sizeof(TRMenuEntry*));
    auto** grown = static_cast<TRMenuEntry**>(parent->children ? MEMReAlloc(parent->children, size) : MEMAlloc(heap, size));
    if (!grown) return false;
    grown[parent->childCount] = child;
    child->position = parent->childCount++;
    child->parent = parent;
    parent->children = grown;
    return true;
}

// The numbers are put together low byte first, whatever the alignment of the buffer. The signed
// form matters for links: bytes FF FF give -1 here but 65535 through U16.
int16_t I16(const uint8_t* b) { return int16_t(b[0] | b[1] << 8); }
uint16_t U16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
uint32_t U32(const uint8_t* b) { return uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24); }
int32_t I32(const uint8_t* b) { return int32_t(U32(b)); }
RECT Rect(const uint8_t* b) { return {I32(b), I32(b + 4), I32(b + 8), I32(b + 12)}; }

// The rules every stored entry must keep before it joins a menu.
bool CheckEntry(const TRMenuEntry* e, MenuPlace place, MenuReadError* error) {
    if (e->id < 1) return Fail(error, "menu entry with an id below 1"), false;
    if (e->kind < kEntryBar || e->kind > kEntrySubmenu) return Fail(error, "menu entry of no known kind"), false;
    // A bar place takes bar entries and a popup place takes the other kinds; kPlaceAny skips this
    // test but not the ones on id, kind range and children.
    bool fits = place == kPlaceAny || (place == kPlaceBar ? e->kind == kEntryBar : e->kind != kEntryBar);
    if (!fits)
        return Fail(error, "menu entry kind does not fit its place"), false;
    if (e->kind == kEntrySubmenu && !e->childCount) return Fail(error, "submenu entry without entries"), false;
    if (e->kind == kEntryCommand && e->childCount) return Fail(error, "command entry with entries"), false;
    return true;
}

// On false one string may already be set, so the caller has to release the entry with
// FreeEntryTree.
bool StoreStrings(TRForm* form, TRMenuEntry* e, const char* caption, const char* help, MenuReadError* error) {
    e->caption = FormString(form, caption);
    e->helpString = FormString(form, help);
    if (!e->caption || !e->helpString) return Fail(error, "no memory for the menu"), false;
    return true;
}

}  // namespace

bool WriteMenuEntry(TRFILEARG file, const TRMenuEntry* e) {
    // The order and widths here must match the offsets in ReadMenuEntry. They add up to 58: six
    // 16-bit fields (12), two bytes (14), helpId (18), id and flags (22), two rectangles (54) and
    // four zero bytes that the reader ignores. The size word leaves out the two strings, which
    // follow the record, and the children come after those.
    bool ok = FileWriteU16(file, kDmpSize) && FileWriteU16(file, e->childCount) &&
              FileWriteU16(file, uint16_t(e->shortcutColumn)) && FileWriteU16(file, uint16_t(e->position)) &&
              FileWriteU16(file, uint16_t(e->accelKey)) && FileWriteU16(file, uint16_t(e->accelState)) &&
              FileWriteU8(file, e->kind) && FileWriteU8(file, e->reserved) && FileWriteU32(file, e->helpId) &&
              FileWriteU16(file, uint16_t(e->id)) && FileWriteU16(file, e->flags) && FileWriteRect(file, e->itemRect) &&
              FileWriteRect(file, e->popupRect) && FileWriteU32(file, 0) &&
              TRFileWriteString(file, MEMStringOrEmpty(e->caption)) >= 0 &&
              TRFileWriteString(file, MEMStringOrEmpty(e->helpString)) >= 0;
    for (uint16_t i = 0; ok && i < e->childCount; ++i) ok = WriteMenuEntry(file, e->children[i]);
    return ok;
}

// Reads one record with its strings, then calls itself for each child the record announces. The
// result belongs to the caller; on failure the entry and the children attached so far are freed
// here. childCount and children are not set from the record, so the block from MEMAlloc has to
// start out zeroed.
TRMenuEntry* ReadMenuEntry(TRFILEARG file, TRForm* form, MenuPlace place, int depth, int* budget, MenuReadError* error) {
    if (depth > kMaxMenuDepth) return Fail(error, "menu nested too deep"), nullptr;
    // The budget is shared by the whole recursion and by the bar entries of one menu part, so it
    // bounds the total and not just one list. A budget of 1 admits one entry and refuses the next.
    if (--*budget < 0) return Fail(error, "too many menu entries"), nullptr;
    uint8_t record[kDmpSize];
    char caption[kCaptionLimit], help[kCaptionLimit];
    if (!FileReadBytes(file, record, 2)) return Fail(error, "menu part ends early"), nullptr;
    // The size is tested before the rest is read, so a record of another length is not decoded at
    // the wrong offsets.
    if (U16(record) != kDmpSize) {
        DebugOutput(kTraceFormat, "IMenuRead() 'dmp' file size wrong");
        return Fail(error, "IMenuRead() 'dmp' file size wrong"), nullptr;
    }
    if (!FileReadBytes(file, record + 2, kDmpSize - 2)) return Fail(error, "menu part ends early"), nullptr;
    if (TRFileReadString(file, caption, sizeof caption) < 0 || TRFileReadString(file, help, sizeof help) < 0)
        return Fail(error, "menu caption or help string too long or damaged"), nullptr;
    auto* e = static_cast<TRMenuEntry*>(MEMAlloc(form->heap, sizeof(TRMenuEntry)));
    if (!e) return Fail(error, "no memory for the menu"), nullptr;
    uint16_t children = U16(record + 2);
    e->shortcutColumn = U16(record + 4);
    // For a child this value is replaced when AppendDetached numbers it by its place in the list.
    e->position = I16(record + 6);
    e->accelKey = I16(record + 8);
    e->accelState = I16(record + 10);
    e->kind = record[12];
    e->reserved = record[13];
    e->helpId = U32(record + 14);
    e->id = I16(record + 18);
    e->flags = U16(record + 20);
    e->itemRect = Rect(record + 22);
    e->popupRect = Rect(record + 38);
    e->scrollUp = kArrowUpOff;
    e->scrollDown = kArrowDownOff;
    bool ok = StoreStrings(form, e, caption, help, error);
    for (uint16_t i = 0; ok && i < children; ++i) {
        TRMenuEntry* child = ReadMenuEntry(file, form, kPlacePopup, depth + 1, budget, error);
        ok = child && AppendDetached(form->heap, e, child);
        if (!ok && child) FreeEntryTree(child);
        // If the child's own reading failed, its reason is already stored and this text is
        // dropped; it shows when attaching the child failed.
        if (!ok) Fail(error, "no memory for the menu");
    }
    // This has to follow the loop, because the check looks at childCount, which grows as children
    // are attached.
    ok = ok && CheckEntry(e, place, error);
    if (ok) return e;
    FreeEntryTree(e);
    return nullptr;
}

// Walks the tree depth-first and adds each id to the one shared vector, so a repeat is found even
// between branches: id 5 under the first bar entry and again under the third is refused.
bool CheckMenuIds(TRMenuEntry** list, uint16_t count, std::vector<int>& seen, MenuReadError* error) {
    for (uint16_t i = 0; i < count; ++i) {
        for (int id : seen)
            if (id == list[i]->id) return Fail(error, "menu id used twice"), false;
        seen.push_back(list[i]->id);
        if (!CheckMenuIds(list[i]->children, list[i]->childCount, seen, error)) return false;
    }
    return true;
}

namespace {

// The tree read from a file joins the form as its new menu; false leaves the form without one.
bool Adopt(TRForm* form, std::vector<TRMenuEntry*>& bar, MenuReadError* error) {
    std::vector<int> seen;
    bool ok = CheckMenuIds(bar.data(), uint16_t(bar.size()), seen, error);
    // With a repeated id no menu is created, linked stays 0 and the loop below frees the whole
    // tree.
    TRMenuInfo* menu = ok ? IMENUCreateMenuBar(form, form->menuBar) : nullptr;
    if (ok && !menu) Fail(error, "no memory for the menu");
    size_t linked = 0;
    for (; menu && linked < bar.size(); ++linked) {
        if (!LinkEntry(menu, nullptr, bar[linked], -1)) break;
    }
    // Entries from `linked` on are still detached and are freed one by one; those before it belong
    // to the menu and go with IMENUDestroyMenu. If the third of four fails to link, linked is 2,
    // so two trees are freed here.
    for (size_t i = linked; i < bar.size(); ++i) FreeEntryTree(bar[i]);
    if (menu && linked < bar.size()) {
        Fail(error, "no memory for the menu");
        IMENUDestroyMenu(form);
        return false;
    }
    if (menu && InDesign(menu)) IMENUShowBar(menu, true);
    return menu != nullptr;
}

// The older layout's records, kept whole until the tree is built from their links.
struct OldRecord {
    // Sized for the longer item record; a popup record fills the first 44 bytes.
    uint8_t bytes[kOldDmiSize];
    char caption[kOldCaption];
    char help[kOldHelp];
};

struct OldLayout {
    std::vector<OldRecord> popups, items;
    std::vector<bool> popupUsed, itemUsed;
    TRForm* form;
    MenuReadError* error;
    int budget = kMaxMenuEntries;

    bool ReadRecords(TRFILEARG file, std::vector<OldRecord>& out, uint16_t count, int size, const char* trace) {
        out.resize(count);
        for (OldRecord& r : out) {
            if (!FileReadBytes(file, r.bytes, 2)) return Fail(error, "menu part ends early"), false;
            if (U16(r.bytes) != size) {
                DebugOutput(kTraceFormat, trace);
                return Fail(error, trace), false;
            }
            if (!FileReadBytes(file, r.bytes + 2, size - 2)) return Fail(error, "menu part ends early"), false;
            if (TRFileReadString(file, r.caption, sizeof r.caption) < 0 || TRFileReadString(file, r.help, sizeof r.help) < 0)
                return Fail(error, "menu caption or help string too long or damaged"), false;
        }
        return true;
    }

    // `r` supplies the numbers and `texts` the strings, because a submenu entry takes its caption
    // and help from the popup record it opens. The entry comes back detached.
    TRMenuEntry* Entry(const OldRecord& r, const OldRecord& texts, uint8_t kind) {
        if (--budget < 0) return Fail(error, "too many menu entries"), nullptr;
        auto* e = static_cast<TRMenuEntry*>(MEMAlloc(form->heap, sizeof(TRMenuEntry)));
        if (!e) return Fail(error, "no memory for the menu"), nullptr;
        e->kind = kind;
        e->id = I16(r.bytes + 2);
        e->helpId = U32(r.bytes + 4);
        e->flags = U16(r.bytes + 8);
        e->scrollUp = kArrowUpOff;
        e->scrollDown = kArrowDownOff;
        if (!StoreStrings(form, e, texts.caption, texts.help, error)) {
            FreeEntryTree(e);
            return nullptr;
        }
        return e;
    }

    // The items of popup record `p` become the children of `owner`; every record is used
    // once, so links that loop back end the reading as a bad menu.
    bool Items(TRMenuEntry* owner, int p, int depth) {
        if (depth > kMaxMenuDepth) return Fail(error, "menu nested too deep"), false;
        owner->shortcutColumn = U16(popups[p].bytes + 22);
        // An index outside the items, such as -1, ends the list without an error; a popup index
        // out of range is refused below.
        for (int i = I16(popups[p].bytes + 18); i >= 0 && i < int(items.size()); i = I16(items[i].bytes + 10)) {
            if (itemUsed[i]) return Fail(error, "menu records link in a circle"), false;
            itemUsed[i] = true;
            const OldRecord& item = items[i];
            int sub = I16(item.bytes + 20);
            bool submenu = sub != -1;
            if (submenu && (sub < 0 || sub >= int(popups.size()))) return Fail(error, "menu record index out of range"), false;
            if (submenu && popupUsed[sub]) return Fail(error, "menu records link in a circle"), false;
            TRMenuEntry* e = Entry(item, submenu ? popups[sub] : item, submenu ? kEntrySubmenu : kEntryCommand);
            if (!e) return false;
            e->accelKey = I16(item.bytes + 22);
            e->accelState = I16(item.bytes + 24);
            if (!AppendDetached(form->heap, owner, e)) {
                FreeEntryTree(e);
                return Fail(error, "no memory for the menu"), false;
            }
            if (submenu) {
                popupUsed[sub] = true;
                e->flags |= kMenuPopup;
                // On failure the entry stays attached to its owner, so freeing the bar entry's
                // tree releases it too.
                if (!Items(e, sub, depth + 1)) return false;
                // A submenu must have entries, so one whose popup record lists none becomes a
                // command entry and loses the popup flag.
                if (!e->childCount) e->kind = kEntryCommand, e->flags &= uint16_t(~kMenuPopup);
            }
        }
        return true;
    }
};

}  // namespace

bool WriteMenuPart(TRFILEARG file, TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return FileWriteU8(file, 0);
    bool ok = FileWriteU8(file, 'U') && FileWriteU16(file, menu->count);
    for (uint16_t i = 0; ok && i < menu->count; ++i) ok = WriteMenuEntry(file, menu->entries[i]);
    return ok;
}

void FreeMenu(TRForm* form) { IMENUDestroyMenu(form); }

int IMenuReadCurrent(TRFILEARG file, TRForm* form, MenuReadError* error) {
    uint16_t count = 0;
    if (!FileReadU16(file, &count)) return Fail(error, "menu part ends early"), -1;
    std::vector<TRMenuEntry*> bar;
    int budget = kMaxMenuEntries;
    for (uint16_t i = 0; i < count; ++i) {
        TRMenuEntry* entry = ReadMenuEntry(file, form, kPlaceBar, 0, &budget, error);
        if (!entry) {
            for (TRMenuEntry* e : bar) FreeEntryTree(e);
            return -1;
        }
        bar.push_back(entry);
    }
    // A count of zero is a valid part: the form is left without a menu and the reading still
    // succeeds.
    if (bar.empty()) return 1;
    return Adopt(form, bar, error) ? 1 : -1;
}

int IMenuReadOlder(TRFILEARG file, TRForm* form, MenuReadError* error) {
    uint8_t dmh[kOldDmhSize];
    if (!FileReadBytes(file, dmh, 2)) return Fail(error, "menu part ends early"), -1;
    if (U16(dmh) != kOldDmhSize) {
        DebugOutput(kTraceFormat, "IMenuRead() 'dmh' file size wrong");
        return Fail(error, "IMenuRead() 'dmh' file size wrong"), -1;
    }
    if (!FileReadBytes(file, dmh + 2, kOldDmhSize - 2)) return Fail(error, "menu part ends early"), -1;
    OldLayout old;
    old.form = form;
    old.error = error;
    if (!old.ReadRecords(file, old.popups, U16(dmh + 2), kOldDmpSize, "IMenuRead() 'dmp' file size wrong") ||
        !old.ReadRecords(file, old.items, U16(dmh + 4), kOldDmiSize, "IMenuRead() 'dmi' file size wrong"))
        return -1;
    old.popupUsed.assign(old.popups.size(), false);
    old.itemUsed.assign(old.items.size(), false);
    std::vector<TRMenuEntry*> bar;
    bool ok = true;
    // The bar follows the link at byte 10 from one popup record to the next and ends at an index
    // out of range or at a record whose word at byte 14 is not -1.
    for (int p = I16(dmh + 6); ok && p >= 0 && p < int(old.popups.size()) && I16(old.popups[p].bytes + 14) == -1;
         p = I16(old.popups[p].bytes + 10)) {
        if (old.popupUsed[p]) {
            ok = false;
            Fail(error, "menu records link in a circle");
            break;
        }
        // Marked before its items are read, so an item that points back to this popup is refused
        // as a circle.
        old.popupUsed[p] = true;
        TRMenuEntry* e = old.Entry(old.popups[p], old.popups[p], kEntryBar);
        ok = e != nullptr;
        if (ok) {
            e->flags |= kMenuPopup;
            bar.push_back(e);
            ok = old.Items(e, p, 1);
        }
    }
    // Adopt frees the trees itself when it fails, so the loop below runs just for failures before
    // it; freeing after Adopt would release them twice.
    if (ok) {
        ok = bar.empty() || Adopt(form, bar, error);
    } else {
        for (TRMenuEntry* e : bar) FreeEntryTree(e);
    }
    return ok ? 0 : -1;
}

int IMenuReadPart(TRFILEARG file, TRForm* form, int version, MenuReadError* error) {
    // The old menu goes first, so a part refused at any later step leaves the form without one.
    IMENUDestroyMenu(form);
    uint8_t present = 0;
    if (!FileReadU8(file, &present)) return Fail(error, "menu part ends early"), -1;
    if (!present) return 1;
    int result = version >= 44 ? IMenuReadCurrent(file, form, error) : IMenuReadOlder(file, form, error);
    if (result < 0 && error) DebugOutput(kTraceFormat, "menu part refused: %s", error->text);
    return result;
}

extern "C" KV_API int IMenuReadStream(UINT instance, UINT formHandle, void* file, int version, char* why, UINT size) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form || !file) return TRE_BADFORM;
    MenuReadError error;
    int result = IMenuReadPart(file, form, version, &error);
    // On success the text is still empty, so the caller's buffer receives an empty string.
    if (why && size) MEMCopyStringN(why, error.text, size);
    return result;
}
