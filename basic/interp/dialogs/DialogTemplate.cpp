/*
 * Turns a dialog record into the bytes of a Win32 dialog template and holds the unit and address
 * conversions that go with it. BuildDialogTemplate writes the header, then one item per control in
 * record order, through a TemplateWriter that only appends, so the order of its calls is the
 * layout. On the way it changes the record: the default button flag and the OK and Cancel texts.
 * ConvertDialogCoordinates works from two fonts measured once for the process, while the pixel
 * conversions use the system's dialog base units.
 */
#include "DialogTemplate.h"
#include <algorithm>
#include <cstring>

namespace {

// Window styles of the template items by control kind.
constexpr DWORD kTemplateStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_DLGFRAME;
constexpr DWORD kCaptionStyle = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr uint16_t kAtomButton = 0x80, kAtomEdit = 0x81, kAtomStatic = 0x82, kAtomListBox = 0x83, kAtomComboBox = 0x85;
constexpr char kPictureClass[] = "Zel32ClassBitmap";

class TemplateWriter {
public:
    void U16(uint16_t v) { bytes_.push_back(v & 0xFF); bytes_.push_back(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    // Counted from the start of the buffer, so the bytes must also begin on a 4-byte boundary when
    // Windows reads them.
    void Align4() { while (bytes_.size() % 4) bytes_.push_back(0); }
    // An ANSI text as UTF-16 with its terminating zero.
    void Text(const std::string& text) {
        // MultiByteToWideChar fails for a length of 0, so an empty text becomes just the
        // terminating zero.
        if (!text.empty()) {
            int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            std::vector<wchar_t> wide(n);
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
            for (wchar_t c : wide) U16(static_cast<uint16_t>(c));
        }
        U16(0);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
private:
    std::vector<uint8_t> bytes_;
};

bool IsButton(uint16_t kind) { return kind == kCtlOkButton || kind == kCtlCancelButton || kind == kCtlPushButton; }

DWORD ItemStyle(const DialogRecord& record, const DialogControl& c, bool firstOfGroup) {
    switch (c.kind) {
    case kCtlText: return (record.flags & kDlgNoPrefix) ? 0x50020080 : 0x50020000;
    case kCtlTextBox: return 0x50830080 | ((c.style & kStylePassword) ? ES_PASSWORD : 0);
    case kCtlOptionButton: return firstOfGroup ? 0x50030009 : 0x50000009;
    case kCtlCheckBox: return 0x50030003;
    case kCtlGroupBox: return 0x50020007;
    case kCtlListBox: return 0x50A30001;
    case kCtlComboBox:
        if (c.style & kStyleDropList) return 0x50230043;
        // A list that is always shown is CBS_SIMPLE (style 0 in the low bits would be a drop-down).
        return (c.style & kStyleStaticList) ? 0x50230041 : 0x50230042;
    case kCtlOkButton: case kCtlCancelButton: case kCtlPushButton:
        return (c.style & kStyleDefault) ? 0x50030001 : 0x50030000;
    case kCtlIcon: return 0x50020003;
    case kCtlPicture: return 0x50000000;
    default: return 0x50000000;
    }
}

uint16_t ItemAtom(uint16_t kind) {
    switch (kind) {
    case kCtlText: case kCtlIcon: return kAtomStatic;
    case kCtlTextBox: return kAtomEdit;
    case kCtlListBox: return kAtomListBox;
    case kCtlComboBox: return kAtomComboBox;
    default: return kAtomButton;
    }
}

// The system icon a message box's icon name stands for, or 0.
uint16_t SystemIconOf(const std::string& name) {
    const std::pair<uint32_t, uint16_t> icons[] = {
        {kSetStop, 0x7F01}, {kSetQuestion, 0x7F02}, {kSetExclamation, 0x7F03}, {kSetInformation, 0x7F04}};
    for (const auto& [setting, icon] : icons)
        if (_stricmp(name.c_str(), DialogSetting(setting).c_str()) == 0) return icon;
    return 0;
}

RECT AreaOf(HWND parent) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent && IsWindow(parent)) GetWindowRect(parent, &area);
    return area;
}

// Average character width (low 16 bits) and height (high 16 bits) of a font.
uint32_t FontMetrics(const LOGFONTA& font) {
    HDC dc = GetDC(nullptr);
    HFONT handle = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, handle);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    LONG width = metrics.tmAveCharWidth;
    if (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) {   // set for a variable-pitch font
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE extent{};
        GetTextExtentPoint32A(dc, kAlphabet, sizeof kAlphabet - 1, &extent);
        // The sample has 52 letters: an extent of 390 gives 15 per letter pair, and (15 + 1) / 2
        // rounds 7.5 up to 8.
        width = (extent.cx / 26 + 1) / 2;
    }
    // A font still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(handle);
    ReleaseDC(nullptr, dc);
    return (static_cast<uint32_t>(metrics.tmHeight & 0xFFFF) << 16) | static_cast<uint32_t>(width & 0xFFFF);
}

struct ConversionMetrics {
    int systemWidth, systemHeight, dialogWidth, dialogHeight;
};

const ConversionMetrics& Metrics() {
    static const ConversionMetrics metrics = [] {
        LOGFONTA system{};
        SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof system, &system, 0);
        LOGFONTA dialog{};
        DialogFont font = InstanceDialogFont();
        HDC dc = GetDC(nullptr);
        // Points to pixels, rounded: 8 points at 96 dots per inch give (768 + 36) / 72 = 11. The
        // minus sign asks for character height rather than cell height.
        dialog.lfHeight = -((font.points * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
        ReleaseDC(nullptr, dc);
        dialog.lfWeight = FW_BOLD;
        lstrcpynA(dialog.lfFaceName, font.name.c_str(), LF_FACESIZE);
        uint32_t s = FontMetrics(system), d = FontMetrics(dialog);
        return ConversionMetrics{int(s & 0xFFFF), int(s >> 16), int(d & 0xFFFF), int(d >> 16)};
    }();
    return metrics;
}

}  // namespace

void ConvertDialogCoordinates(int32_t* x, int32_t* y) {
    const ConversionMetrics& m = Metrics();
    // The low 16 bits are compared, so the marker passes in its signed or unsigned form; a zero
    // width would divide by zero. With widths 6 and 7, x = 40 becomes 30 pixels and then (120 + 3)
    // / 7 = 17.
    if ((*x & 0xFFFF) != 0x8000 && m.dialogWidth != 0) {
        int px = (m.systemWidth * *x + 2) / 8;
        *x = (4 * px + m.dialogWidth / 2) / m.dialogWidth;
    }
    if ((*y & 0xFFFF) != 0x8000 && m.dialogHeight != 0) {
        int py = (m.systemHeight * *y + 6) / 12;
        *y = (8 * py + m.dialogHeight / 2) / m.dialogHeight;
    }
}

int PixelsToDialogX(int px) {
    int base = LOWORD(GetDialogBaseUnits());
    // Rounds to the nearest unit, halves up: base 8 and 101 pixels give 404 / 8 = 50 remainder 4,
    // hence 51.
    int q = 4 * px / base, r = 4 * px % base;
    return q + (r >= base / 2 ? 1 : 0);
}
int PixelsToDialogY(int py) {
    int base = HIWORD(GetDialogBaseUnits());
    int q = 8 * py / base, r = 8 * py % base;
    return q + (r >= base / 2 ? 1 : 0);
}
// Truncates, so a trip there and back need not return the same number: with base 8, 101 pixels
// become 51 units, which become 102.
int DialogToPixelsX(int x) { return LOWORD(GetDialogBaseUnits()) * x / 4; }
int DialogToPixelsY(int y) { return HIWORD(GetDialogBaseUnits()) * y / 8; }

std::string EncodeAddressTitle(const void* address) {
    auto value = reinterpret_cast<uintptr_t>(address);
    std::string title;
    for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
        title.push_back(static_cast<char>('0' + ((value >> shift) & 0xF)));
    return title;
}

void* DecodeAddressTitle(const char* title) {
    uintptr_t value = 0;
    for (size_t i = 0; i < sizeof value * 2; ++i) {
        char c = title ? title[i] : 0;
        // A terminating zero fails this test too, so a short title is never read past its end.
        if (c < '0' || c > '0' + 15) return nullptr;
        value = (value << 4) | static_cast<uintptr_t>(c - '0');
    }
    return reinterpret_cast<void*>(value);
}

DialogFont InstanceDialogFont() {
    return {DialogSetting(kSetFontName), static_cast<uint16_t>(DialogSettingNumber(kSetFontSize, 8))};
}

void ChooseDefaultButton(DialogRecord& record, const DialogValues& values) {
    DialogControl* chosen = nullptr;
    DialogControl* first = nullptr;
    int number = 0;
    for (DialogControl& c : record.controls) {
        if (!IsButton(c.kind)) continue;
        c.style &= ~uint32_t(kStyleDefault);
        if (!first) first = &c;
        // For OK, a text, then Cancel, with the buttons' field holding 1, the text is not counted
        // and Cancel, number 1, is chosen. Without a dialog variable the value reads as 0.
        if (!chosen && (c.field == kNoField || values.Integer(c.field) == number)) chosen = &c;
        ++number;
    }
    if (!chosen) chosen = first;
    if (chosen) chosen->style |= kStyleDefault;
}

std::vector<uint8_t> BuildDialogTemplate(DialogRecord& record, const DialogValues& values, HWND parent,
                                         const DialogFont& font, PictureDataFor pictureData, void* closure) {
    TemplateWriter w;
    bool hasCaption = !record.caption.empty();
    // DS_SETFONT tells Windows that a point size and font name follow the caption, so it must be
    // set exactly when they are written below.
    DWORD style = kTemplateStyle | (hasCaption ? kCaptionStyle : 0) | (font.name.empty() ? 0 : DS_SETFONT);
    int x = record.x, y = record.y;
    // The marker in x alone decides about centring; record.y is then not used.
    if ((record.x & 0xFFFF) == 0x8000) {
        // First placement at the centre of the parent; the dialog procedure places it again.
        RECT a = AreaOf(parent);
        // Clamped at 0 in screen units, then made an offset from the parent's edge. For a parent
        // from 200 to 1000, base 8 and width 100: 300 - 50 = 250, less 100 gives 150.
        x = std::max(0, PixelsToDialogX(a.left + (a.right - a.left) / 2) - record.width / 2) - PixelsToDialogX(a.left);
        y = std::max(0, PixelsToDialogY(a.top + (a.bottom - a.top) / 2) - record.height / 2) - PixelsToDialogY(a.top);
    }
    w.U32(style);
    w.U32(0);
    w.U16(static_cast<uint16_t>(record.controls.size()));
    w.U16(static_cast<uint16_t>(x));
    w.U16(static_cast<uint16_t>(y));
    w.U16(static_cast<uint16_t>(record.width));
    w.U16(static_cast<uint16_t>(record.height));
    w.U16(0);   // no menu
    w.U16(0);   // the standard dialog class
    w.Text(record.caption);
    if (!font.name.empty()) {
        w.U16(font.points);
        w.Text(font.name);
    }
    // Must come before the items, whose styles read the default flag.
    ChooseDefaultButton(record, values);
    uint16_t previousOptionField = kNoField;
    bool previousWasOption = false;
    for (DialogControl& c : record.controls) {
        // A run of adjacent option buttons with one field is a group: fields 4, 4, 6 start groups
        // at the first and third. Any other control in between also starts a new one.
        bool firstOfGroup = c.kind == kCtlOptionButton && (!previousWasOption || c.field != previousOptionField);
        previousWasOption = c.kind == kCtlOptionButton;
        if (previousWasOption) previousOptionField = c.field;
        // Each item header must start on a 4-byte boundary, and the texts before it vary in
        // length.
        w.Align4();
        w.U32(ItemStyle(record, c, firstOfGroup));
        w.U32(0);
        w.U16(static_cast<uint16_t>(c.x));
        w.U16(static_cast<uint16_t>(c.y));
        w.U16(static_cast<uint16_t>(c.width));
        w.U16(static_cast<uint16_t>(c.height));
        w.U16(c.id);
        if (c.kind == kCtlPicture) {
            w.Text(kPictureClass);
        } else {
            // 0xFFFF announces a number in place of a string, here for the class and below for the
            // icon.
            w.U16(0xFFFF);
            w.U16(ItemAtom(c.kind));
        }
        switch (c.kind) {
        case kCtlOkButton: c.text = DialogSetting(kSetOk); w.Text(c.text); break;
        case kCtlCancelButton: c.text = DialogSetting(kSetCancel); w.Text(c.text); break;
        case kCtlListBox: case kCtlComboBox: w.Text(""); break;
        case kCtlIcon:
            if (uint16_t icon = SystemIconOf(c.text)) { w.U16(0xFFFF); w.U16(icon); }
            else w.Text("");
            break;
        case kCtlPicture: w.Text(EncodeAddressTitle(pictureData ? pictureData(c, closure) : nullptr)); break;
        default: w.Text(c.text); break;
        }
        w.U16(0);   // no creation data
    }
    return w.Take();
}
