// A small control module for the engine's tests: a push button superclassing the system
// button, a container frame, a graphical shape, a control invisible at run time, a plain
// label, a control that saves its value itself and a drop-down combo box. Frames, shapes and labels paint solid colours so a rendered form shows
// where they lie.
#include <windows.h>
#include <cstring>
#include <vector>
#include "kv.h"

namespace {

int g_termCount = 0;
// The run flag starts at -1, which neither TRUE nor FALSE equals, so a test can tell a module that
// was never initialised from one started with a flag of 0.
int g_lastVersion = 0, g_lastRunFlag = -1;
std::vector<UINT> g_messages;  // control messages (0x1000 and up) the controls received

// Paints either into a device context the caller owns or, when `given` is null, into one from
// BeginPaint. Only the second path may call EndPaint, since `ps` is filled there alone; BeginPaint
// also validates the window, without which WM_PAINT would keep coming.
void FillClient(HWND window, HDC given, COLORREF colour) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (!given) EndPaint(window, &ps);
}

// Shared by the controls that paint themselves. Paint and erase messages end here; the rest goes
// on to the engine's default procedure, with the range 0x1000 to 0x1FFF logged on the way.
LRESULT Painting(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam, COLORREF colour) {
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        // WM_PRINTCLIENT carries its device context in wParam, while an ordinary WM_PAINT has 0
        // there, so one cast serves both and FillClient picks the path.
        FillClient(window, reinterpret_cast<HDC>(wParam), colour);
        return 0;
    }
    // 1 tells Windows the background is done. The fill covers the whole client area anyway, so
    // erasing first would only flicker.
    if (message == WM_ERASEBKGND) return 1;
    if (message >= 0x1000 && message < 0x2000) g_messages.push_back(message);
    return TRDefControlProc(object, window, message, wParam, lParam);
}

// Logs and passes on without painting, because the models that superclass a system window leave
// the drawing to that class. TimerProc and MemoProc end here too.
LRESULT CALLBACK ButtonProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0x1000 && message < 0x2000) g_messages.push_back(message);
    return TRDefControlProc(object, window, message, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK FrameProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Painting(object, window, message, wParam, lParam, RGB(0, 0, 255));
}

LRESULT CALLBACK LabelProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Painting(object, window, message, wParam, lParam, RGB(0, 255, 0));
}

// The shape keeps its own height, as a combo box keeps the height of its font: any Height
// set through the control becomes 21.
LRESULT CALLBACK ShapeProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is changed, not answered: it runs on into Painting, which logs it and hands the
    // default procedure 21 in place of the caller's number. The property is looked up by its
    // standard number because wParam counts positions in this control's own list.
    if (message == 0x1005 && int(wParam) == IOBJFindStdProp(object, 8)) lParam = 21;
    // Answered before Painting is reached, so 0x1014 does not show up in the message log.
    if (message == 0x1014) {
        FillClient(window, reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return 0;
    }
    return Painting(object, window, message, wParam, lParam, RGB(255, 0, 0));
}

LRESULT CALLBACK TimerProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ButtonProc(object, window, message, wParam, lParam);
}


// The push button answers Enter when it is the default button (its Default property) and
// Escape when it is the cancel button.
LRESULT CALLBACK PushButtonProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the answers below, so 0x1215 and 0x1216 appear in the log although they never
    // reach the default procedure.
    if (message >= 0x1000 && message < 0x2000) g_messages.push_back(message);
    // The data area is two bytes, laid out by kDefault (offset 0) and kCancel (offset 1). Without
    // a data area both questions are answered 0.
    const uint8_t* data = static_cast<const uint8_t*>(TRDerefControl(object));
    if (message == 0x1215) return data && data[0] ? 1 : 0;
    if (message == 0x1216) return data && data[1] ? 1 : 0;
    return TRDefControlProc(object, window, message, wParam, lParam);
}

// Every data type, in the data area and through the control messages.
LPARAM g_flag = 0;
// The first six 32-bit words of the last method's argument block, with -1 for words the block did
// not have.
LPARAM g_lastMethodBlock[6];
intptr_t g_spread[7];
UINT g_lastMethod = 0;
// Written by 0x102E and by method 1 of 0x1011, so it holds whichever came last. Copies stop at 63
// characters, which leaves the final byte the zero it started as.
char g_lastItem[64];
LRESULT CALLBACK ProbeProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0x1000 && message < 0x3000) g_messages.push_back(message);   // reflected ones too
    // wParam is a position in kProbeProperties. Position 0 is a standard entry, so kProbe[i] sits
    // at i + 1 and 10 is kProbe[9], "Flag". Its value lives in g_flag, shared by every probe, and
    // not in the data area, where its offset 0 is Text1's.
    if (message == 0x1003 && wParam == 10) {
        *reinterpret_cast<LPARAM*>(lParam) = g_flag ? 0x12 : 0x10;  // only the low four bits count
        return 0;
    }
    if (message == 0x1005 && wParam == 10) {
        g_flag = lParam;
        return 0;
    }
    // Position 11 is "Checked": a negative value is refused with 5113. The cast looks at the low
    // 32 bits only, so 0xFFFFFFFF counts as -1 even where LPARAM is 64 bits wide.
    if (message == 0x1004 && wParam == 11) return int32_t(lParam) < 0 ? 5113 : 0;
    // As a data control: every field holds "42"; a stored value is kept as the last item.
    if (message == 0x102C) {
        reinterpret_cast<TRBindingBlock*>(lParam)->value = TRCreateHsz(nullptr, "42");
        return 0;
    }
    if (message == 0x102E) {
        // The characters are copied, not the handle, so the test can read them whatever becomes of
        // the handle later.
        strncpy(g_lastItem, TRDerefHsz(reinterpret_cast<TRBindingBlock*>(lParam)->value), sizeof g_lastItem - 1);
        return 0;
    }
    // Only records the call; there is no return, so the default procedure still receives the
    // method.
    if (message == 0x1011) {
        g_lastMethod = UINT(wParam);
        const int32_t* block = reinterpret_cast<const int32_t*>(lParam);
        // Word 0 of the block is its length in words, itself included. With block[0] = 3, words 0
        // to 2 are copied and entries 3 to 5 become -1; a null block gives six times -1.
        for (int i = 0; i < 6; ++i) g_lastMethodBlock[i] = block && i < block[0] ? block[i] : -1;
        // Method 1 has a text handle as its argument, 8 bytes into the block, after two 32-bit
        // words.
        if (wParam == 1) strncpy(g_lastItem, TRDerefHsz(*reinterpret_cast<const TRHSZ*>(block + 2)), sizeof g_lastItem - 1);
    }
    return TRDefControlProc(object, window, message, wParam, lParam);
}

const PROPINFO kValue = {"Value", 0x00002203, 0, 0, 5, nullptr, 0};
const PROPINFO kNameless = {nullptr, 0x3, 0, 0, 0, nullptr, 0};
// The choices are zero-terminated strings in a row. The written \0 after the last one and the
// literal's own terminator make the empty string that ends the list; the closing 1 is the highest
// choice.
const PROPINFO kStyle = {"Style", 0x00002206, 4, 0, 1, "0 - Flat\0" "1 - Raised\0", 1};

// A zero ends each of these lists, and an entry's position is the index the property messages
// carry. TR_NOENTRY therefore still takes up a place: Value is 4, the gap 5 and the nameless
// property 6.
const TRLISTENTRY kButtonProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(10), TR_STDENTRY(28),
                                         reinterpret_cast<TRLISTENTRY>(&kValue), TR_NOENTRY,
                                         reinterpret_cast<TRLISTENTRY>(&kNameless), 0};
const TRLISTENTRY kButtonEvents[] = {TR_STDENTRY(0), TR_STDENTRY(9), TR_STDENTRY(11), TR_STDENTRY(4),
                                     TR_STDENTRY(8), TR_STDENTRY(19), 0};
const TRLISTENTRY kFrameProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(43), TR_STDENTRY(38),
                                        reinterpret_cast<TRLISTENTRY>(&kStyle), 0};
const TRLISTENTRY kFrameEvents[] = {TR_STDENTRY(0), TR_STDENTRY(1), 0};
const TRLISTENTRY kPlainProperties[] = {TR_STDENTRY(0), TR_STDENTRY(10), 0};
const TRLISTENTRY kShapeProperties[] = {TR_STDENTRY(0), TR_STDENTRY(5), TR_STDENTRY(6), TR_STDENTRY(7),
                                        TR_STDENTRY(8), TR_STDENTRY(10), 0};
// An empty list is a lone terminator, not a null pointer.
const TRLISTENTRY kNoEvents[] = {0};


// PushButtonProc reads Default and Cancel as bytes 0 and 1 of the data area, so these offsets and
// that code must change together.
const PROPINFO kDefault = {"Default", 0x00002204, 0, 0, 0, nullptr, 0};
const PROPINFO kCancel = {"Cancel", 0x00002204, 1, 0, 0, nullptr, 0};
const PROPINFO kOptionValue = {"Value", 0x00002204, 0, 0, 0, nullptr, 0};
const TRLISTENTRY kPushProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(9), TR_STDENTRY(10), TR_STDENTRY(19),
                                       TR_STDENTRY(24), TR_STDENTRY(31), reinterpret_cast<TRLISTENTRY>(&kDefault),
                                       reinterpret_cast<TRLISTENTRY>(&kCancel), 0};
const TRLISTENTRY kPushEvents[] = {TR_STDENTRY(0), TR_STDENTRY(4), TR_STDENTRY(8), TR_STDENTRY(5), TR_STDENTRY(6),
                                   TR_STDENTRY(9), TR_STDENTRY(11), TR_STDENTRY(2), TR_STDENTRY(3), 0};
const TRLISTENTRY kOptionProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), reinterpret_cast<TRLISTENTRY>(&kOptionValue),
                                         TR_STDENTRY(19), TR_STDENTRY(24), TR_STDENTRY(9), 0};
const TRLISTENTRY kAccessLabelProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(19), 0};

#define PROBE(name, flags, offset, bits, largest) {name, flags, offset, bits, 0, nullptr, largest}
// The offsets share out the 48 bytes the probe's model asks for: Checked, the last, starts at 44
// and takes four. A further stored property needs a larger size in kModels.
const PROPINFO kProbe[] = {
    PROBE("Text1", 0x00002201 | 0x200, 0, 0, 0),  PROBE("Count", 0x00002202, 8, 0, 0),
    PROBE("Total", 0x00002203, 12, 0, 0),          PROBE("On", 0x00002204, 16, 0, 0),
    PROBE("Mode", 0x00002206, 17, 0, 2),           PROBE("Ratio", 0x00002207, 20, 0, 0),
    PROBE("Pic", 0x0000220C, 24, 0, 0),            PROBE("Bytes", 0x0000220D, 32, 0, 0),
    PROBE("Bits", 0x00002202, 40, 0x31, 0),        PROBE("Flag", 0x00004404, 0, 0, 0),
    PROBE("Checked", 0x0000A203, 44, 0, 0),        PROBE("Owner", 0x00002220, 0, 0, 0),
};
// An event with one parameter of each kind a receiver reads: text (a counted string
// handle), a 16-bit number, currency, and a variant, which has no component counterpart.
const uint16_t kSaidTypes[] = {6, 1, 5, 8};
// The count 4, the entries of kSaidTypes and the names in the text describe the same parameters
// and must stay in step.
const EVENTINFO kSaid = {"Said", 4, 18, kSaidTypes, "Text As String, Count As Integer, Amount As Currency, Extra", 0};
const TRLISTENTRY kProbeEvents[] = {TR_STDENTRY(0), TR_STDENTRY(4), TR_STDENTRY(8), TR_STDENTRY(5), TR_STDENTRY(6),
                                    TR_STDENTRY(9), TR_STDENTRY(11), TR_STDENTRY(2), TR_STDENTRY(3),
                                    reinterpret_cast<TRLISTENTRY>(&kSaid), 0};
// ProbeProc tests positions 10 and 11 as plain numbers, so new entries belong after kProbe[10];
// one put in earlier would move Flag and Checked.
const TRLISTENTRY kProbeProperties[] = {
    TR_STDENTRY(0),
    reinterpret_cast<TRLISTENTRY>(&kProbe[0]), reinterpret_cast<TRLISTENTRY>(&kProbe[1]),
    reinterpret_cast<TRLISTENTRY>(&kProbe[2]), reinterpret_cast<TRLISTENTRY>(&kProbe[3]),
    reinterpret_cast<TRLISTENTRY>(&kProbe[4]), reinterpret_cast<TRLISTENTRY>(&kProbe[5]),
    reinterpret_cast<TRLISTENTRY>(&kProbe[6]), reinterpret_cast<TRLISTENTRY>(&kProbe[7]),
    reinterpret_cast<TRLISTENTRY>(&kProbe[8]), reinterpret_cast<TRLISTENTRY>(&kProbe[9]),
    reinterpret_cast<TRLISTENTRY>(&kProbe[10]), reinterpret_cast<TRLISTENTRY>(&kProbe[11]),
    TR_STDENTRY(12), TR_STDENTRY(3), TR_STDENTRY(18), TR_STDENTRY(21), TR_STDENTRY(5), TR_STDENTRY(7),
    TR_STDENTRY(40), TR_STDENTRY(41), 0};

// A control that keeps one number in its data area and saves it itself, through the
// engine's form-file calls (messages 0x1006 and 0x1007 name the file by its fid).
enum : UINT { kMemoIndex = 1 };
// Messages for the Memo property are answered here and so stay out of the log; everything else
// goes through ButtonProc and is logged in the usual range.
LRESULT CALLBACK MemoProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* memo = static_cast<int32_t*>(TRDerefControl(object));
    if (memo && wParam == kMemoIndex) {
        switch (message) {
        case 0x1003: *reinterpret_cast<LPARAM*>(lParam) = *memo; return 0;
        case 0x1005: *memo = int32_t(lParam); return 0;
        case 0x1006: return TRWriteFormFile(UINT(lParam), memo, sizeof *memo);
        case 0x1007: {
            // Read into a local first, so a failed read leaves the control's old number untouched.
            int32_t stored = 0;
            if (TRReadFormFile(UINT(lParam), &stored, sizeof stored) != 0) return 1;
            *memo = stored;
            return 0;
        }
        default: break;
        }
    }
    return ButtonProc(object, window, message, wParam, lParam);
}

// Must stay at position kMemoIndex of kMemoProperties, and its offset 0 is where MemoProc reads
// and writes the number.
const PROPINFO kMemo = {"Memo", 0x00024403, 0, 0, 0, nullptr, 0};
// Name, Memo, then Cursor, DragMode, DragCursor and DragOverCursor.
const TRLISTENTRY kMemoProperties[] = {TR_STDENTRY(0), reinterpret_cast<TRLISTENTRY>(&kMemo), TR_STDENTRY(11),
                                       TR_STDENTRY(21), TR_STDENTRY(22), TR_STDENTRY(44), 0};
const TRLISTENTRY kKeyEvents[] = {TR_STDENTRY(5), TR_STDENTRY(6), TR_STDENTRY(7), 0};

// The number after the window style is the size of the data area, which must cover the model's
// property offsets: 2 for push, 48 for probe, 4 for memo. The number after it differs from model
// to model, 1 to 11.
const MODEL kModels[] = {
    {0x300, MODEL_FOCUS, ButtonProc, 0, WS_TABSTOP | BS_PUSHBUTTON, 0, 1, "button", "KVTestButton", "button",
     kButtonProperties, kButtonEvents, 1, 0, 4, 1},
    {0x300, MODEL_CONTAINER, FrameProc, 0, 0, 8, 2, "frame", "KVTestFrame", nullptr, kFrameProperties, kFrameEvents,
     0, 0, 0, 1},
    {0x300, MODEL_GRAPHICAL, ShapeProc, 0, 0, 0, 3, "shape", "KVTestShape", "", kShapeProperties, kNoEvents, 0, 0, 0,
     1},
    {0x300, MODEL_INVISIBLE | MODEL_LOADMSG | MODEL_INITMSG, TimerProc, 0, 0, 0, 4, "timer", "KVTestTimer", nullptr,
     kPlainProperties, kNoEvents, 0, 0, 0, 1},
    {0x300, 0, LabelProc, 0, 0, 0, 5, "label", "TestLabel", nullptr, kPlainProperties, kFrameEvents, 0, 0, 0, 1},
    {0x300, MODEL_FOCUS | MODEL_MNEMONIC, PushButtonProc, 0, WS_TABSTOP | BS_PUSHBUTTON, 2, 6, "push", "TRPushButton",
     "button", kPushProperties, kPushEvents, 1, 0, 0, 1},
    {0x300, MODEL_FOCUS | MODEL_MNEMONIC, ButtonProc, 0, WS_TABSTOP | BS_RADIOBUTTON, 2, 7, "option", "TROptionButton",
     "button", kOptionProperties, kPushEvents, 1, 0, 2, 1},
    {0x300, MODEL_MNEMONIC, LabelProc, 0, 0, 0, 8, "access", "KVAccessLabel", nullptr, kAccessLabelProperties,
     kNoEvents, 0, 0, 0, 1},
    {0x300, 0, ProbeProc, 0, 0, 48, 9, "probe", "KVProbe", nullptr, kProbeProperties, kProbeEvents, 0, 0, 2, 1},
    {0x300, 0, MemoProc, 0, 0, 4, 10, "memo", "KVTestMemo", nullptr, kMemoProperties, kNoEvents, 0, 0, 0, 1},
    {0x300, MODEL_FOCUS, ButtonProc, 0, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, 11, "combo", "KVTestCombo",
     "combobox", kPlainProperties, kKeyEvents, 0, 0, 0, 1},
};

const uint16_t kFlashTypes[] = {1};
const uint16_t kSpreadTypes[] = {1, 1, 1, 1, 1, 1, 1};
// A null name ends the table. Each argument count has to match its type list; Spread's 7 also
// matches the arguments of TestSpread after the control handle.
const METHODINFO kButtonMethods[] = {
    {"Flash", 1, 1, kFlashTypes, 0, 0, "TESTCTL.KVX", "TestFlash", 0},
    {"Spread", 7, 7, kSpreadTypes, 1, 0, "TESTCTL.KVX", "TestSpread", 0},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

extern "C" {

// Returns the sum of the registration results, so the answer is nonzero once a single model is
// registered.
BOOL WINAPI VBINITCC(USHORT version, BOOL runtime) {
    g_lastVersion = version;
    g_lastRunFlag = runtime;
    int registered = 0;
    for (const MODEL& model : kModels) registered += TRRegisterModel(nullptr, &model);
    return registered;
}

void WINAPI VBTERMCC(void) { ++g_termCount; }

// Only the class KVTestButton has methods of its own; for the others null is returned.
const METHODINFO* WINAPI TRGETMETHODS(TRClass* cls) {
    return strcmp(cls->model.className, "KVTestButton") == 0 ? kButtonMethods : nullptr;
}

// A method of seven arguments: it keeps them and answers their sum.
intptr_t WINAPI TestSpread(HCTL, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g) {
    const intptr_t words[] = {a, b, c, d, e, f, g};
    intptr_t sum = 0;
    // Stores and adds in one step: the arguments 1 to 7 leave those values in g_spread and return
    // 28.
    for (int i = 0; i < 7; ++i) sum += g_spread[i] = words[i];
    return sum;
}
void TestControlsLastSpread(intptr_t* out) {
    for (int i = 0; i < 7; ++i) out[i] = g_spread[i];
}

int TestControlsTermCount(void) { return g_termCount; }
int TestControlsLastInit(int* version) {
    *version = g_lastVersion;
    return g_lastRunFlag;
}
// Copies the oldest messages up to `size` but returns the full number, so a caller sees when its
// buffer was short: five logged with size 3 writes three and returns 5. With size 0 the buffer is
// not touched. Reading does not empty the log.
int TestControlsMessages(UINT* buffer, int size) {
    int count = 0;
    for (UINT message : g_messages)
        if (count < size) buffer[count++] = message;
    return int(g_messages.size());
}
void TestControlsClearMessages(void) { g_messages.clear(); }
// The caller provides room for six words in `block` and 64 bytes in `item`, since strcpy checks no
// length. TestControlsClearMessages does not reset these values.
UINT TestControlsLastMethod(LPARAM* block, char* item) {
    for (int i = 0; i < 6; ++i) block[i] = g_lastMethodBlock[i];
    strcpy(item, g_lastItem);
    return g_lastMethod;
}

}  // extern "C"
