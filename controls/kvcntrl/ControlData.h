// The per-control data of the base controls: the kind byte every control starts with and
// the byte offsets of each kind's fields. The area is packed, so fields are read and
// written byte-wise, never through a cast pointer.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstring>
#include "kv.h"

enum ControlKind : uint8_t {
    kPushButton = 0, kOptionButton, kCheckBox, kVScroll, kHScroll, kGroupBox, kListBox, kComboBox, kEdit, kLabel,
    kPicture, kKindCount, kUnknownKind = 255,
};

// Field offsets, by kind.
namespace Field {
constexpr int kKind = 0;
constexpr int kPictureHandle = 1;  // 16-bit: push, option, check, group, list, picture
// push button
constexpr int kPushAlignment = 7, kDefault = 15, kCancel = 19, kDataAction = 31, kBookmark = 35;  // pointer-wide
// option button, check box
constexpr int kValue = 3, kButtonAlignment = 7, kButtonPictureType = 11;
// scroll bars
constexpr int kLargeChange = 1, kSmallChange = 5, kMin = 9, kMax = 13;
// group box
constexpr int kClipControls = 7, kGroupJustify = 11, kGroupTiled = 15, kGroupCrop = 19, kGroupBorder = 23;
// list box
constexpr int kListAlignment = 7, kListPictureType = 11, kMultiSelect = 15, kColumns = 19, kListSorted = 23,
              kColWidth = 27 /* 16-bit */, kListBorder = 61 /* 8-bit */;
// combo box: the brush handle is pointer-wide (17 to 24), its colour follows at 25
constexpr int kStyle = 1, kComboSorted = 5, kBrush = 17, kBrushColour = 25;
// edit
constexpr int kScrollbars = 1, kPasswordChar = 5 /* 8-bit and a zero */, kHideSelection = 7, kEditAlignment = 11,
              kMaxLength = 15, kMultiline = 19, kExpandTabs = 23, kEditBorder = 27 /* 8-bit */;
// label
constexpr int kLabelAlignment = 1, kWordWrap = 5, kAutoSize = 13, kLabelBorder = 17 /* 8-bit */;
// picture
constexpr int kPicJustify = 3, kPicTiled = 7, kPicCrop = 11, kPicBorder = 19;
}  // namespace Field

// A view of one control's data area.
class ControlData {
public:
    explicit ControlData(HCTL control) : bytes_(static_cast<uint8_t*>(TRDerefControl(control))) {}
    bool Valid() const { return bytes_ != nullptr; }
    ControlKind Kind() const { return bytes_ ? ControlKind(bytes_[0]) : kUnknownKind; }
    void SetKind(ControlKind kind) { bytes_[0] = kind; }

    uint8_t Byte(int offset) const { return bytes_[offset]; }
    void SetByte(int offset, uint8_t value) { bytes_[offset] = value; }
    int16_t Word(int offset) const { return Read<int16_t>(offset); }
    void SetWord(int offset, int16_t value) { Write(offset, value); }
    int32_t Long(int offset) const { return Read<int32_t>(offset); }
    void SetLong(int offset, int32_t value) { Write(offset, value); }
    uintptr_t Pointer(int offset) const { return Read<uintptr_t>(offset); }
    void SetPointer(int offset, uintptr_t value) { Write(offset, value); }

private:
    template <typename T> T Read(int offset) const {
        T value;
        memcpy(&value, bytes_ + offset, sizeof value);
        return value;
    }
    template <typename T> void Write(int offset, T value) { memcpy(bytes_ + offset, &value, sizeof value); }
    uint8_t* bytes_;
};

inline ControlKind KindOf(HCTL control) { return control ? ControlData(control).Kind() : kUnknownKind; }
