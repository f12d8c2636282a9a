/*
 * Builds the description of a dialog in memory before any window exists. BeginDialogRecord must
 * come first, as it resets the record and sets the size that AddDialogControl checks each control
 * against. FinishDialogRecord then supplies what depends on the complete set: the caption, the
 * shared button field and the identifier list. Defaults and limits are read from the engine's
 * string resources.
 */
#include "DialogRecord.h"
#include <cstdlib>
#include "ResString.h"

std::string DialogSetting(uint32_t id) {
    char text[256];
    int length = LoadEngineString(id, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The fallback covers an empty setting only; text that is not a number yields 0 from atoi.
int DialogSettingNumber(uint32_t id, int fallback) {
    std::string text = DialogSetting(id);
    return text.empty() ? fallback : atoi(text.c_str());
}

void BeginDialogRecord(DialogRecord& record, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t buildFlags) {
    record = DialogRecord{};
    // A low word of 0x8000 in width marks the short form with a size but no position. Then x=200,
    // y=100 means 200 wide, 100 high and centred, and the height passed in is ignored.
    if ((width & 0xFFFF) == 0x8000) {
        width = x;
        height = y;
        x = y = kCentred;
    }
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    if (buildFlags & kBuildScreen) record.flags |= kDlgScreenRelative;
    if (buildFlags & kBuildInternal) record.flags |= kDlgInternal;
    if (buildFlags & kBuildNoPrefix) record.flags |= kDlgNoPrefix;
}

namespace {

bool ControlFits(const DialogRecord& record, uint16_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t style) {
    // Touching the right edge is allowed: in a dialog 200 wide, x=150 with width 50 fits and width
    // 51 does not.
    if (width < 1 || height < 1 || x + width > record.width) return false;
    if (y + height <= record.height) return true;
    // A drop-down list may hang below the bottom edge as long as its top is inside.
    return kind == kCtlComboBox && !(style & kStyleStaticList) && y < record.height;
}

// Kinds not listed have their text dropped, except that list and combo boxes store it as items.
bool KeepsText(uint16_t kind) {
    switch (kind) {
    case kCtlText: case kCtlOptionButton: case kCtlCheckBox: case kCtlGroupBox: case kCtlPushButton:
    case kCtlIcon: case kCtlPicture: return true;
    default: return false;
    }
}

}  // namespace

std::vector<std::string> SplitListText(std::string_view text, size_t limit) {
    // Starts with one item, so empty text gives one empty item. Each separator counts by itself:
    // "a\r\nb" gives "a", "" and "b".
    std::vector<std::string> items(1);
    for (char c : text.substr(0, limit)) {
        if (c == '\t' || c == '\n' || c == '\r') items.emplace_back();
        else items.back().push_back(c);
    }
    return items;
}

int16_t AddDialogControl(DialogRecord& record, uint16_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t field, std::string_view text, uint32_t style) {
    if (kind == kCtlCaption) {
        record.caption = std::string(text.substr(0, kDialogTextMax));
        return 0;
    }
    if (!ControlFits(record, kind, x, y, width, height, style)) return kErrDlgIllegalCall;
    DialogControl control;
    control.kind = kind;
    control.x = static_cast<int16_t>(x);
    control.y = static_cast<int16_t>(y);
    control.width = static_cast<int16_t>(width);
    control.height = static_cast<int16_t>(height);
    control.field = static_cast<uint16_t>(field);
    // Ids follow the position, starting at 11. Cancel has a fixed id but still takes up a
    // position, so the controls after it keep their numbering.
    control.id = static_cast<uint16_t>(record.controls.size() + 11);
    control.style = style;
    if (KeepsText(kind)) control.text = std::string(text.substr(0, kDialogTextMax));
    if (kind == kCtlListBox || kind == kCtlComboBox)
        control.items = SplitListText(text, static_cast<size_t>(DialogSettingNumber(kSetListLimit, 8192)));
    if (kind == kCtlCancelButton) control.id = kCancelId;
    record.controls.push_back(std::move(control));
    return 0;
}

int16_t FinishDialogRecord(DialogRecord& record, std::string_view identifierList) {
    if (record.caption.empty()) record.caption = DialogSetting(kSetDefaultCaption);
    bool hasButton = false;
    const DialogControl* lastPush = nullptr;
    for (const DialogControl& c : record.controls) {
        if (c.kind == kCtlOkButton || c.kind == kCtlCancelButton || c.kind == kCtlPushButton) hasButton = true;
        if (c.kind == kCtlPushButton) lastPush = &c;
    }
    // OK, Cancel and the push buttons share one button-group field.
    if (lastPush) {
        // The last push button's field wins if several push buttons differ.
        uint16_t field = lastPush->field;
        for (DialogControl& c : record.controls)
            if (c.kind == kCtlOkButton || c.kind == kCtlCancelButton) c.field = field;
    }
    record.identifiers.clear();
    for (size_t at = 0; at < identifierList.size();) {
        size_t end = identifierList.find('\0', at);
        if (end == std::string_view::npos) end = identifierList.size();
        // An empty piece ends the list: "A\0B\0\0C" gives A and B. The last name needs no
        // terminator.
        if (end == at) break;
        record.identifiers.emplace_back(identifierList.substr(at, end - at));
        at = end + 1;
    }
    // Checked last, so the record is complete even when this error is returned.
    if (!hasButton) {
        record.flags |= kDlgNoButton;
        return kErrDlgNoPushButton;
    }
    return 0;
}
