// SendKeys: key strings parsed into key events, and keys typed into a real window
// through the system's input, checked by the messages that arrive.
#include <gtest/gtest.h>
#include <windows.h>
#include "BuiltinFixture.h"
#include "BuiltinEntries.h"
#include "KeyString.h"

namespace {

// Writes each event as an optional sys, v for down or ^ for up, and the key code in two hex
// digits. Every event ends with a space, so expected strings need the final one too.
std::string Describe(const std::vector<PlayedKey>& keys) {
    std::string out;
    for (const PlayedKey& k : keys) {
        char item[32];
        snprintf(item, sizeof item, "%s%s%02X ", k.system ? "sys" : "", k.down ? "v" : "^", k.virtualKey);
        out += item;
    }
    return out;
}

// A refused string is never played: its parse status comes back as "error N", which lets one table
// hold both outcomes.
std::string Played(const char* text) {
    KeyEventQueue queue;
    int16_t status = ParseKeyString(text, &queue);
    if (status != 0) return "error " + std::to_string(status);
    return Describe(PlayKeyEvents(queue));
}

TEST(KeyString, ItemsBecomeKeyEventsInOrder) {
    // A modifier wraps the next item or a whole group: +(ab) presses 10 once, types both letters,
    // then releases it. Several modifiers are released in reverse, as in ^%x. Alt alone makes
    // events sys, but its own release after another key is plain: %f ends in ^12, while a lone %
    // ends in sys^12.
    const std::pair<const char*, const char*> cases[] = {
        {"abc~", "v41 ^41 v42 ^42 v43 ^43 v0D ^0D "},
        {"+a", "v10 v41 ^41 ^10 "},
        {"A", "v10 v41 ^41 ^10 "},
        {"%f", "sysv12 sysv46 sys^46 ^12 "},
        {"%", "sysv12 sys^12 "},
        {"^c", "v11 v43 ^43 ^11 "},
        {"^%x", "v11 v12 v58 ^58 ^12 ^11 "},
        {"{TAB 3}", "v09 ^09 v09 ^09 v09 ^09 "},
        {"{tab}", "v09 ^09 "},
        {"{F12}{esc}", "v7B ^7B v1B ^1B "},
        {"{a 2}", "v41 ^41 v41 ^41 "},
        {"{+}", "v10 vBB ^BB ^10 "},
        {"{}}", "v10 vDD ^DD ^10 "},
        {"+(ab)", "v10 v41 ^41 v42 ^42 ^10 "},
        {"{LEFT 0}", "error 4"},
        {"{LEFT x}", "error 4"},
        {"{FOO}", "error 2"},
        {"{TAB", "error 1"},
        {"(ab", "error 3"},
        {"{a 999999999}", "error 4"},
        {"{a 1001}", "error 4"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Played(text), expected) << text;
    KeyEventQueue queue;
    EXPECT_EQ(ParseKeyString("{a 1000}", &queue), 0);
    // An entry is a whole keystroke; the down and up pair appears only when PlayKeyEvents expands
    // it.
    EXPECT_EQ(queue.size(), 1000u) << "the largest count is allowed";
}

// A window with an edit field that records the keys it receives.
std::vector<std::pair<UINT, WPARAM>>* g_keys = nullptr;
WNDPROC g_editProc = nullptr;
LRESULT CALLBACK RecordingEdit(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_keys && (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_CHAR))
        g_keys->push_back({m, wp});
    // Without forwarding to the saved procedure the edit control would never insert the typed text
    // that EditText reads.
    return CallWindowProcA(g_editProc, w, m, wp, lp);
}

struct SendKeysWindow : BuiltinFixture {
    HWND frame = nullptr, edit = nullptr;
    std::vector<std::pair<UINT, WPARAM>> keys;
    void SetUp() override {
        BuiltinFixture::SetUp();
        frame = CreateWindowA("STATIC", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, frame, nullptr, nullptr, nullptr);
        g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingEdit)));
        // System input goes to the focused control of the foreground window, so both must be set
        // before keys are sent.
        SetForegroundWindow(frame);
        SetFocus(edit);
        // Recording starts last, which keeps messages from creation and focusing out of the list.
        g_keys = &keys;
    }
    void TearDown() override {
        // Cleared before the window goes, since the edit still gets messages through RecordingEdit
        // while it is destroyed.
        g_keys = nullptr;
        DestroyWindow(frame);
        BuiltinFixture::TearDown();
    }
    std::string EditText() {
        char text[256] = "";
        GetWindowTextA(edit, text, sizeof text);
        return text;
    }
};

TEST_F(SendKeysWindow, KeysArriveInTheFocusedWindow) {
    ZEL_STRING_DESCR text = Descr("Hi+a{LEFT}x");
    SendKeysStatement(Ctx(), &text, -1);
    ZelFreeDescr(&text);
    EXPECT_EQ(Raised(), 0);
    // HiA is typed, LEFT puts the caret before the A, and x is inserted there.
    EXPECT_EQ(EditText(), "HixA");
    std::vector<std::pair<UINT, WPARAM>> downs;
    for (auto& k : keys)
        if (k.first == WM_KEYDOWN) downs.push_back(k);
    // Presses carry virtual keys, not characters, so i and x arrive as 'I' and 'X', and the
    // capital H brings a Shift press of its own.
    std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'H'}, {WM_KEYDOWN, 'I'},
                                                     {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_KEYDOWN, VK_LEFT},
                                                     {WM_KEYDOWN, 'X'}};
    EXPECT_EQ(downs, expected);
}

TEST_F(SendKeysWindow, BadKeyStringsAndHugeCountsRaiseIllegalFunctionCall) {
    // These give parse errors 4, 2, 1 and 3 in turn, and all must surface as the same error 5.
    for (const char* bad : {"{a 999999999}", "{FOO}", "{TAB", "(ab"}) {
        ZEL_STRING_DESCR text = Descr(bad);
        SendKeysStatement(Ctx(), &text, -1);
        ZelFreeDescr(&text);
        EXPECT_EQ(Raised(), 5) << bad;
    }
    EXPECT_EQ(EditText(), "") << "nothing of a refused string is typed";
    ZEL_STRING_DESCR empty{};
    SendKeysStatement(Ctx(), &empty, 0);
    EXPECT_EQ(Raised(), 0);
}

}  // namespace
