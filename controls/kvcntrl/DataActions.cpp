// Data binding of the base controls with a data control: a push button's DataAction moves
// the data control's current record or sets and goes to a kept bookmark, and a list box
// whose DataField names a field refills itself with that field of every record when the
// data control says its records changed.
#include <string>
#include "BaseControl.h"

namespace {

constexpr uint16_t kBindingVersion = 0x0300;
constexpr uint16_t kBookmarkAction = 18;
constexpr uint16_t kFieldValueAction = 0;
constexpr LPARAM kFirstRecord = 0x80000000, kNextRecord = 1;
constexpr uint8_t kPastLastRecord = 4;
constexpr UINT kDataMethod = 0x102F, kDataRequest = 0x102C;

TRBindingBlock NewBlock(HCTL dataControl, HCTL bound, uint16_t action) {
    TRBindingBlock block = {};
    block.version = kBindingVersion;
    block.action = action;
    block.dataControl = dataControl;
    block.boundObject = bound;
    return block;
}

HLSTR KeptBookmark(HCTL button) { return reinterpret_cast<HLSTR>(ControlData(button).Pointer(Field::kBookmark)); }

void KeepBookmark(HCTL button, HLSTR bookmark) {
    if (HLSTR kept = KeptBookmark(button)) TRDestroyHlstr(kept);
    ControlData(button).SetPointer(Field::kBookmark, reinterpret_cast<uintptr_t>(bookmark));
}

// The record-moving actions: DataAction value and the data control's action code.
struct MoveAction {
    int32_t dataAction;
    uint16_t action;
};
constexpr MoveAction kMoves[] = {{1, 0x40}, {3, 0x42}, {6, 0x41}, {8, 0x43}};

// One step of a list box's walk over the records: the data control answers with a new
// bookmark or a field's text in the block's value slot.
struct RecordWalk {
    HCTL list;
    HCTL dataControl;
    TRHSZ field;
    LRESULT status = 0;

    // The bookmark of the first record or of the one after `from`; null at the end.
    HLSTR Bookmark(HLSTR from, LPARAM which) {
        TRBindingBlock block = NewBlock(dataControl, list, kBookmarkAction);
        block.bookmark = from;
        block.number = which;
        status = TRSendControlMsg(dataControl, kDataRequest, 0, LPARAM(&block));
        HLSTR next = block.bookmarkValue;
        if (status == 0 && !(block.status & kPastLastRecord) && next) return next;
        if (next) TRDestroyHlstr(next);
        return nullptr;
    }

    // The field's text at the bookmark; false when none came back.
    bool FieldText(HLSTR at, std::string* text) {
        TRBindingBlock block = NewBlock(dataControl, list, kFieldValueAction);
        block.fieldName = field;
        block.fetched = 1;
        block.bookmark = at;
        status = TRSendControlMsg(dataControl, kDataRequest, 0, LPARAM(&block));
        if (!block.value) return false;
        *text = TRDerefHsz(block.value);
        TRDestroyHsz(block.value);
        return status == 0;
    }
};

}  // namespace

LRESULT RunDataAction(HCTL button) {
    if (KindOfAnyControl(button) != kPushButton) return 0;
    int32_t dataAction = ControlData(button).Long(Field::kDataAction);
    if (dataAction == 0) return 0;
    int local = 0;
    HCTL dataControl = TRGetDataSourceControl(button, &local);
    if (!dataControl) return 0;
    for (const MoveAction& move : kMoves) {
        if (move.dataAction != dataAction) continue;
        TRBindingBlock block = NewBlock(dataControl, button, move.action);
        return TRSendControlMsg(dataControl, kDataMethod, 0, LPARAM(&block));
    }
    if (dataAction == 4) {  // Set Bookmark: the current record's bookmark is kept
        TRBindingBlock block = NewBlock(dataControl, button, kBookmarkAction);
        LRESULT status = TRSendControlMsg(dataControl, kDataRequest, 0, LPARAM(&block));
        // A failed request keeps the bookmark kept before rather than losing it.
        if (status == 0 && block.bookmarkValue) KeepBookmark(button, block.bookmarkValue);
        else if (block.bookmarkValue) TRDestroyHlstr(block.bookmarkValue);
        return status;
    }
    if (dataAction == 5 && KeptBookmark(button)) {  // Goto Bookmark
        TRBindingBlock block = NewBlock(dataControl, button, kBookmarkAction);
        block.bookmark = KeptBookmark(button);
        return TRSendControlMsg(dataControl, kDataMethod, 0, LPARAM(&block));
    }
    return 0;  // Prev Page and Next Page have no meaning for a push button
}

void ForgetBookmark(HCTL button) { KeepBookmark(button, nullptr); }

LRESULT RefillFromData(HCTL list, HWND window, LPARAM record) {
    const auto* notice = reinterpret_cast<const TRBindingBlock*>(record);
    if (KindOf(list) != kListBox || !notice || !notice->dataControl) return 0;
    if (notice->action != 74 && notice->action != 76 && notice->action != 78) return 0;
    LPARAM fieldHandle = 0;
    TRGetControlProperty(list, Pos::kListDataField, &fieldHandle);
    RecordWalk walk{list, notice->dataControl, reinterpret_cast<TRHSZ>(fieldHandle)};
    if (!walk.field) return 0;
    if (!TRDerefHsz(walk.field)[0]) {
        TRDestroyHsz(walk.field);
        return 0;
    }
    SendMessageA(window, LB_RESETCONTENT, 0, 0);
    // Each record is visited once; the walk cannot outlast what a list box can hold.
    HLSTR bookmark = walk.Bookmark(nullptr, kFirstRecord);
    for (int guard = 0; bookmark && guard < 0x7FFF; ++guard) {
        std::string text;
        if (!walk.FieldText(bookmark, &text)) break;
        if (!text.empty()) SendMessageA(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        HLSTR next = walk.Bookmark(bookmark, kNextRecord);
        TRDestroyHlstr(bookmark);
        bookmark = next;
    }
    if (bookmark) TRDestroyHlstr(bookmark);
    TRDestroyHsz(walk.field);
    return walk.status;
}
