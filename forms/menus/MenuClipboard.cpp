// The menu clipboard: an entry with its subtree, or the whole menu, as a block under the
// private format "Trellimore Menu(s)": kind (0 one entry, 1 the whole menu), a count
// (the entry's direct children, or the bar entries), then the entries' records as form
// files keep them, each with its caption and help string.
#include <vector>
#include "MenuFile.h"
#include "kvclipboard.h"

namespace {

// Carries menu entries between forms, or within one, through the Windows clipboard. Copying writes
// the records to a memory stream and publishes a copy of its bytes; cutting then removes the
// source, once the clipboard holds the block. Pasting reads the whole block into detached entry
// trees, gives them free ids and links them into the menu. Trees that do not get linked still
// belong to the paste code, which frees them.
enum { kCut = 1, kWholeMenu = 2, kCopyCurrent = 4 };
enum { kPasteChild = 1, kPasteSibling = 2, kPasteReplace = 4, kPasteCurrent = 8 };
enum { kBlockEntry = 0, kBlockMenu = 1, kFailed = 0xFFFF };

UINT MenuFormat() {
    static UINT format = RegisterClipboardFormatA("Trellimore Menu(s)");
    return format;
}

// The clipboard takes ownership of a block once SetClipboardData succeeds, while the stream frees
// its own block on release, so the bytes go out in a separate copy. Until that call succeeds the
// copy must be freed here.
bool PutOnClipboard(HWND owner, IStream* stream) {
    HGLOBAL source = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &source))) return false;
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    SIZE_T size = SIZE_T(stat.cbSize.QuadPart);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!copy) return false;
    memcpy(GlobalLock(copy), GlobalLock(source), size);
    GlobalUnlock(source);
    GlobalUnlock(copy);
    if (!KvOpenClipboard(owner)) {
        GlobalFree(copy);
        return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(MenuFormat(), copy) != nullptr;
    CloseClipboard();
    if (!ok) GlobalFree(copy);
    return ok;
}

// The clipboard's block as a stream of its own, or null.
IStream* BlockFromClipboard(HWND owner) {
    if (!KvOpenClipboard(owner)) return nullptr;
    IStream* stream = nullptr;
    if (HANDLE data = GetClipboardData(MenuFormat())) {
        // The handle belongs to the clipboard and may be used only until CloseClipboard, so the
        // stream gets its own copy, which it frees on release (TRUE).
        SIZE_T size = GlobalSize(data);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
        const void* bytes = GlobalLock(data);
        if (copy && bytes) {
            memcpy(GlobalLock(copy), bytes, size);
            GlobalUnlock(copy);
            if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) GlobalFree(copy), stream = nullptr;
        } else if (copy) {
            GlobalFree(copy);
        }
        if (bytes) GlobalUnlock(data);
    }
    CloseClipboard();
    return stream;
}

// Pasted entries keep their ids unless the menu (or an entry pasted before) has them.
void FreshIds(TRMenuInfo* menu, TRMenuEntry* e, std::vector<int>& used) {
    auto taken = [&](int id) {
        if (!IMENUIsIdFree(menu, id)) return true;
        for (int u : used)
            if (u == id) return true;
        return false;
    };
    // Ids handed out within the block may not be in the menu yet, so `used` carries them. With 1,
    // 2 and 3 in the menu, a pasted entry 2 with a child 4 becomes 4, and the child then moves on
    // to 5.
    if (taken(e->id)) {
        int id = 1;
        while (taken(id)) ++id;
        e->id = id;
    }
    used.push_back(e->id);
    e->userValue = 0;
    for (uint16_t i = 0; i < e->childCount; ++i) FreshIds(menu, e->children[i], used);
}

}  // namespace

extern "C" {

int ICLIPCopyMenu(HCTL menuObject, int id, UINT flags) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return kFailed;
    TRMenuEntry* entry = nullptr;
    if (!(flags & kWholeMenu)) {
        entry = IMENUFindEntry(menu, (flags & kCopyCurrent) ? -1 : id);
        if (!entry) return kFailed;
    }
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return kFailed;
    // An entry with two children starts the block with 0, 2; a menu of three bar entries with 1,
    // 3.
    bool ok = FileWriteU16(stream, entry ? kBlockEntry : kBlockMenu) &&
              FileWriteU16(stream, entry ? entry->childCount : menu->count);
    if (entry) ok = ok && WriteMenuEntry(stream, entry);
    for (uint16_t i = 0; ok && !entry && i < menu->count; ++i) ok = WriteMenuEntry(stream, menu->entries[i]);
    ok = ok && PutOnClipboard(menu->form->container, stream);
    stream->Release();
    if (!ok) return kFailed;
    if (flags & kCut) {
        if (entry) IMENURemoveEntry(menu, entry, true);
        else if (menu->barWindow) DestroyWindow(menu->barWindow);
        else IMENUDestroyMenu(menu->form);
    }
    return 0;
}

int ICLIPPasteMenu(HCTL menuObject, int id, UINT flags) {
    if (!menuObject) return kFailed;
    TRForm* form = menuObject->form;
    IStream* stream = BlockFromClipboard(form->container);
    if (!stream) return kFailed;
    uint16_t kind = 0, count = 0;
    std::vector<TRMenuEntry*> block;
    MenuReadError error;
    int budget = kMaxMenuEntries;
    bool ok = FileReadU16(stream, &kind) && FileReadU16(stream, &count) && kind <= kBlockMenu;
    for (uint16_t i = 0; ok && i < (kind == kBlockMenu ? count : 1); ++i) {
        TRMenuEntry* e = ReadMenuEntry(stream, form, kind == kBlockMenu ? kPlaceBar : kPlaceAny, 0, &budget, &error);
        if (e) block.push_back(e);
        ok = e != nullptr;
    }
    // For a single entry the count repeats its child count and serves as a check on the block;
    // block[0] exists here because ok means the one read succeeded.
    ok = ok && (kind == kBlockMenu || block[0]->childCount == count);
    stream->Release();
    // The old menu goes only after the block has been read in full, so an unusable clipboard
    // leaves it in place.
    if (ok && (flags & kPasteReplace)) {
        if (TRMenuInfo* old = MenuOf(form)) {
            if (old->barWindow) DestroyWindow(old->barWindow);
            else IMENUDestroyMenu(form);
        }
    }
    TRMenuInfo* menu = ok ? (MenuOf(form) ? MenuOf(form) : IMENUCreateMenuBar(form, menuObject)) : nullptr;
    TRMenuEntry* target = menu && kind == kBlockEntry && !(flags & kPasteReplace)
                              ? IMENUFindEntry(menu, (flags & kPasteCurrent) ? -1 : id)
                              : nullptr;
    bool sibling = (flags & kPasteSibling) && !(flags & kPasteChild);
    if (!menu) ok = false;
    std::vector<int> used;
    size_t placed = 0;
    for (; ok && placed < block.size(); ++placed) {
        TRMenuEntry* e = block[placed];
        FreshIds(menu, e, used);
        TRMenuEntry* parent = nullptr;
        int index = -1;
        // A single entry without a target goes to the front of the bar, a sibling right after its
        // target, and a child to the end of the target's list; the bar entries of a whole menu are
        // appended in order.
        if (kind == kBlockEntry && !target) index = 0;
        else if (target && sibling) parent = target->parent, index = IndexInSiblings(menu, target) + 1;
        else if (target) {
            // A separator cannot hold children. Breaking out before `placed` advances leaves this
            // entry to be freed below and makes the paste fail.
            if (target->kind == kEntryCommand && (target->flags & kMenuSeparator)) break;
            parent = target;
        }
        if (!LinkEntry(menu, parent, e, index)) break;
    }
    for (size_t i = placed; i < block.size(); ++i) FreeEntryTree(block[i]);
    if (!ok || placed < block.size()) {
        if (menu && menu->count == 0) IMENUDestroyMenu(form);
        return kFailed;
    }
    MarkMenuModified(menu);
    if (InDesign(menu)) {
        IMENUShowBar(menu, true);
        IMENULayoutAll(menu);
        IMENUSetCurrent(menu, block.empty() ? menu->current : block[0], 414);
    }
    return 0;
}

}  // extern "C"
