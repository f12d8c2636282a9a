/*
 * Lays out message and input boxes as dialog records and runs them through RunUserDialog, which
 * exchanges values with a local variable of the caller. For a message box, the text is measured
 * first, the box is sized from text, buttons and caption, and the position of the chosen button is
 * then translated into the Basic answer. For an input box the layout is fixed and the variable is
 * a string descriptor. When DialogRunWaits is true, both paths skip building and pass an empty
 * record to the run.
 */
#include "MessageDialogs.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DialogRun.h"

namespace {

// The button set occupies bits 0 to 2 and the icon bits 4 to 6, so type 0x0124 means set 4, icon
// 0x20 and the second button as default.
constexpr uint16_t kTypeButtons = 0x0007, kTypeIcon = 0x0070, kTypeSecond = 0x0100, kTypeThird = 0x0200;
constexpr uint16_t kTypeSystemModal = 0x1000, kTypeTaskModal = 0x2000;
constexpr size_t kTitleMax = 79;
// NUL characters inside a message would end its text early; they show as this.
constexpr char kNulReplacement = ' ';

// The captions of each button set, by engine string.
const std::vector<uint32_t>& ButtonSet(uint16_t set) {
    // Indexed directly by the button set. There are six entries, so a caller must reject sets 6
    // and 7 first, as BuildMessageDialog does.
    static const std::vector<uint32_t> sets[] = {
        {kSetOk}, {kSetOk, kSetCancel}, {kSetAbort, kSetRetry, kSetIgnore},
        {kSetYes, kSetNo, kSetCancel}, {kSetYes, kSetNo}, {kSetRetry, kSetCancel}};
    return sets[set];
}

// The icon name of the icon bits, "" for none; false for an unknown value.
bool IconName(uint16_t bits, std::string* name) {
    switch (bits) {
    case 0x00: name->clear(); return true;
    case 0x10: *name = DialogSetting(kSetStop); return true;
    case 0x20: *name = DialogSetting(kSetQuestion); return true;
    case 0x30: *name = DialogSetting(kSetExclamation); return true;
    case 0x40: *name = DialogSetting(kSetInformation); return true;
    default: return false;
    }
}

// The engine's sample of 100 characters: its extent is the width of 100 average characters.
constexpr char kSampleText[] = ".....abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%^&*()~`-_=+[]{}\\|;:'\"<>,./?";
static_assert(sizeof kSampleText == 100, "99 characters and the terminating NUL");

class TextMeter {
public:
    // A null or vanished parent becomes null, for which GetDC gives the screen's context. The same
    // handle is kept because ReleaseDC needs it.
    explicit TextMeter(HWND parent) : window_(parent && IsWindow(parent) ? parent : nullptr), dc_(GetDC(window_)) {}
    ~TextMeter() { ReleaseDC(window_, dc_); }
    int Extent(const char* text, size_t length) const {
        if (length == 0) return 0;
        // The call packs the height into the high word and the width into the low word.
        DWORD e = GetTabbedTextExtentA(dc_, text, static_cast<int>(length), 0, nullptr);
        return LOWORD(e);
    }
private:
    HWND window_;
    HDC dc_;
};

}  // namespace

// Walks the text once, breaking greedily at whitespace, and keeps the line count and the widest
// line in pixels. Both are converted to dialog units at the end. An empty text still counts as one
// line, giving height 8 and width 0.
MessageTextSize MeasureMessageText(HWND parent, std::string_view text) {
    TextMeter meter(parent);
    int sample = meter.Extent(kSampleText, sizeof kSampleText);
    // The wrap width in pixels shrinks as the font size grows: size 8 gives 3500 / 8 = 437. The
    // lower bound of 1 prevents division by zero.
    int wrap = 3500 / std::max(1, DialogSettingNumber(kSetFontSize, 8));
    const char* s = text.data();
    size_t n = text.size();
    // Width of the text from `from` to `to`, with 10 pixels for every tab on the way.
    auto width = [&](size_t from, size_t to) {
        int tabs = static_cast<int>(std::count(s + from, s + to, '\t'));
        return meter.Extent(s + from, to - from) + 10 * tabs;
    };
    int lines = 1, widest = 0;
    size_t widestChars = 0, lineStart = 0, lastBreak = 0;
    auto keep = [&](int w, size_t chars) {
        if (w > widest) { widest = w; widestChars = chars; }
    };
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            keep(width(lineStart, i), i - lineStart);
            ++lines;
            // A mixed pair, CR LF or LF CR, is one line break; two equal characters are two breaks
            // and leave an empty line between them.
            if (i + 1 < n && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c) ++i;
            lineStart = lastBreak = i + 1;
        } else if (isspace(static_cast<unsigned char>(c))) {
            int upToHere = width(lineStart, i);
            // The width of what follows the last break, found by subtraction; it includes the
            // whitespace character at that break.
            int word = upToHere - width(lineStart, lastBreak);
            // A word too wide for a line of its own closes two lines, the text before it and the
            // word itself, and the next line starts after this whitespace.
            if (word > wrap) {
                keep(width(lineStart, lastBreak), lastBreak - lineStart);
                keep(word, i - lastBreak);
                lines += 2;
                lineStart = lastBreak = i + 1;
            } else if (upToHere > wrap) {
                keep(width(lineStart, lastBreak), lastBreak - lineStart);
                ++lines;
                // The line ends at the previous break, and the word just passed opens the next
                // one, with the current whitespace as its first possible break.
                lineStart = lastBreak;
                lastBreak = i;
            } else {
                lastBreak = i;
            }
        }
    }
    // The tail has no whitespace after it to trigger the wrap test, so it is tested here and may
    // add one last line.
    int rest = width(lineStart, n);
    if (rest > wrap) {
        ++lines;
        keep(width(lineStart, lastBreak), lastBreak - lineStart);
        keep(width(lastBreak, n), n - lastBreak);
    } else {
        keep(rest, n - lineStart);
    }
    MessageTextSize size;
    size.height = lines * 8;
    if (widestChars > 0 && sample > 0) {
        float chars = static_cast<float>(widestChars);
        // Horizontal units are quarters of an average character. With a 600 pixel sample and a
        // widest line of 300 pixels and 50 characters, perChar is 1.0 and the width 50 * 1.0 * 4 =
        // 200.
        float perChar = (static_cast<float>(widest) * 100.0f) / (static_cast<float>(sample) * chars);
        size.width = static_cast<int>(chars * perChar * 4.0f);
    }
    return size;
}

int16_t BuildMessageDialog(DialogRecord& record, HWND parent, std::string_view message, std::string_view title,
                           uint16_t type) {
    std::string text(message.substr(0, kDialogTextMax));
    std::replace(text.begin(), text.end(), '\0', kNulReplacement);
    std::string caption = title.empty() ? DialogSetting(kSetBoxTitle) : std::string(title.substr(0, kTitleMax));
    uint16_t set = type & kTypeButtons;
    std::string icon;
    // This test must precede ButtonSet, which does not check its index.
    if (set > 5 || !IconName(type & kTypeIcon, &icon)) return kErrDlgIllegalCall;
    MessageTextSize size = MeasureMessageText(parent, text);
    const std::vector<uint32_t>& captions = ButtonSet(set);
    int n = static_cast<int>(captions.size());
    int bw = DialogSettingNumber(kSetButtonWidth, 36), bh = DialogSettingNumber(kSetButtonHeight, 14);
    int io = icon.empty() ? 0 : 22;
    // The widest of button row, text and caption wins. With 36 unit buttons, three of them and no
    // icon, the row asks for 48 * 3 + 4 = 148.
    int w = std::max({(bw + 12) * n + 4 + io, size.width + io + 16, 4 * static_cast<int>(caption.size()) + 24});
    int h = bh + size.height + 24;
    BeginDialogRecord(record, kCentred, kCentred, w, h, kBuildNoPrefix);
    AddDialogControl(record, kCtlCaption, 0, 0, 0, 0, kNoField, caption, 0);
    if (!icon.empty()) AddDialogControl(record, kCtlIcon, 4, 8, 16, 12, 0, icon, 0);
    AddDialogControl(record, kCtlText, 8 + io, 8, w - io - 16, size.height, 0, text, 0);
    std::string okCaption = DialogSetting(kSetOk), cancelCaption = DialogSetting(kSetCancel);
    // Centres the row, whose last button has no gap after it. For three 36 unit buttons in width
    // 148, x is (-144 + 148 + 12) / 2 = 8, which leaves 8 units at the right too.
    int x = ((-12 - bw) * n + w + 12) / 2;
    for (uint32_t id : captions) {
        std::string label = DialogSetting(id);
        // The kind follows from comparing captions, not ids, so it depends on the texts the
        // settings deliver.
        uint16_t kind = label == okCaption ? kCtlOkButton : label == cancelCaption ? kCtlCancelButton : kCtlPushButton;
        AddDialogControl(record, kind, x, size.height + 16, bw, bh, 0, label, 0);
        x += bw + 12;
    }
    return FinishDialogRecord(record, {});
}

int16_t RunMessageDialog(zelContext* context, std::string_view message, const uint16_t* typeWord, std::string_view title) {
    uint16_t type = typeWord ? *typeWord : 0;
    if (!(type & kTypeSystemModal)) type |= kTypeTaskModal;
    // The mask takes in bit 3 as well, so type 8 is refused here although kTypeButtons alone would
    // read it as set 0.
    if ((type & 0x000F) > 5) { RaiseError(context, kErrDlgIllegalCall); return 0; }
    DialogRecord record;
    if (!DialogRunWaits(context)) {
        int16_t status = BuildMessageDialog(record, ParentWindowOf(context), message, title, type);
        if (status != 0) { RaiseError(context, status); return 0; }
    }
    // The dialog variable is one word: the default button's number, then the button chosen.
    int16_t word = (type & kTypeSecond) ? 1 : (type & kTypeThird) ? 2 : 0;
    // The run reads and writes `word` through this pointer, so it must stay alive and be read only
    // after the run returns.
    DialogValues values{reinterpret_cast<uint8_t*>(&word), context};
    bool failed = false;
    int16_t answer = RunUserDialog(context, record, values, &failed, true);
    if (failed) return 0;
    uint16_t set = type & kTypeButtons;
    int number = word;
    // Cancelling maps to the position of the Cancel button: 1 in sets 1 and 5, 2 in set 3. Other
    // sets keep the number in the word.
    if (record.error == kErrDlgCancelled) number = set == 1 || set == 5 ? 1 : set == 3 ? 2 : number;
    else if (answer == -1 && set <= 1) number = 0;
    // Turns the position within the set into the answer. In set 3, position 1 gives 7 (No) and
    // position 2 gives 2 (Cancel).
    switch (set) {
    case 0: case 1: return number == 0 ? 1 : 2;
    case 2: return number == 0 ? 3 : number == 1 ? 4 : 5;
    case 3: case 4: return number == 0 ? 6 : number == 1 ? 7 : 2;
    default: return number == 0 ? 4 : 2;
    }
}

void BuildInputDialog(DialogRecord& record, const InputBoxRequest& request) {
    int32_t x = request.x ? *request.x : kCentred, y = request.y ? *request.y : kCentred;
    BeginDialogRecord(record, x, y, 186, 103, kBuildScreen | kBuildInternal);
    if (!request.title.empty()) AddDialogControl(record, kCtlCaption, 0, 0, 0, 0, kNoField, request.title, 0);
    AddDialogControl(record, kCtlText, 5, 13, 120, 64, kNoField, request.prompt, 0);
    // The one control with a field: offset 0 is the descriptor that RunInputDialog fills and reads
    // with index 0.
    AddDialogControl(record, kCtlTextBox, 11, 82, 164, 12, 0, {}, request.password ? kStylePassword : 0);
    AddDialogControl(record, kCtlOkButton, 139, 9, 37, 14, kNoField, {}, 0);
    AddDialogControl(record, kCtlCancelButton, 139, 33, 37, 14, kNoField, {}, 0);
    FinishDialogRecord(record, {});
}

std::string RunInputDialog(zelContext* context, const InputBoxRequest& request) {
    DialogRecord record;
    if (!DialogRunWaits(context)) BuildInputDialog(record, request);
    ZEL_STRING_DESCR text{};
    DialogValues values{reinterpret_cast<uint8_t*>(&text), context};
    // The default text must be in the descriptor before the run for the text box to start with it.
    if (!values.SetText(0, request.defaultText)) { RaiseError(context, kErrDlgNoMemory); return {}; }
    RunUserDialog(context, record, values, nullptr, true);
    // The text is copied out before the descriptor is freed; any record error, cancelling
    // included, discards what was typed.
    std::string entered = record.error == 0 ? values.Text(0) : std::string();
    ZelFreeDescr(&text);
    return entered;
}
