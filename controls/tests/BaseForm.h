// A test host for the base controls: an engine instance with KVCNTRL.KVX loaded, a shown
// form holding one control of each kind, every event recorded with its arguments through
// the classes' event callbacks, and property access the way the engine's property layer
// reaches a control (the data area and the control messages, as each property's flags say).
#pragma once
#include "EngineFixture.h"
#include "kvservices.h"

struct FiredEvent {
    std::string control, event;
    std::vector<LPARAM> arguments;
    bool operator==(const FiredEvent& other) const {
        return control == other.control && event == other.event && arguments == other.arguments;
    }
};

inline std::ostream& operator<<(std::ostream& out, const FiredEvent& e) {
    out << e.control << "_" << e.event << "(";
    for (size_t i = 0; i < e.arguments.size(); ++i) out << (i ? ", " : "") << e.arguments[i];
    return out << ")";
}

// Class names in kind order.
inline const char* const kClassNames[] = {"KVPushButton", "KVOptionButton", "KVCheckBox", "KVVScroll",
                                          "KVHScroll",    "KVGroupBox",     "KVListBox",  "KVComboBox",
                                          "KVEdit",       "KVLabel",        "KVPicture"};

class BaseForm : public EngineTest {
protected:
    static std::vector<FiredEvent>& Events() {
        static std::vector<FiredEvent> events;
        return events;
    }

    static LRESULT CALLBACK RecordEvent(HCTL object, UINT index, void** parameters) {
        FiredEvent fired{IOBJGetName(object), IOBJGetEventName(object, index), {}};
        const EVENTINFO* event = IOBJGetEvent(object, index);
        int count = event ? event->parameterCount : 0;
        // The block lists the parameters' addresses, the last parameter first.
        for (int i = 0; i < count && parameters; ++i)
            fired.arguments.push_back(*static_cast<LPARAM*>(parameters[count - 1 - i]));
        Events().push_back(fired);
        return 0;
    }

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(TRRegisterModelFile(instance, "KVCNTRL.KVX"), 0);
        for (const char* name : kClassNames) TRSetEventCallback(TRGetModel(instance, name), RecordEvent);
        Events().clear();
        form = EngineTest::ShownForm(400, 300, SW_SHOW);
        SetForegroundWindow(Record(form)->container);
    }

    void TearDown() override {
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }

    HCTL AddAt(const char* className, int left, int top, int width, int height, HCTL parent = nullptr) {
        HCTL control = Add(form, className, parent);
        if (control) Place(control, left, top, width, height);
        return control;
    }

    void Run() { ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0); }
    void Design() { TRFormAttrSet(instance, form, 3, 2); }

    static const PROPINFO* Property(HCTL control, UINT position) {
        return TRGetProperty(TRGetControlModel32(control), position);
    }

    // Own properties as the engine sets them: into the data area, then the set message.
    static LRESULT Set(HCTL control, UINT position, LPARAM value) {
        const PROPINFO* property = Property(control, position);
        if (!property) return -1;
        if (property->flags & 0x8000) {
            LRESULT refused = TRSendControlMsg(control, 0x1004, position, value);
            if (refused > 0) return refused;
        }
        if (property->flags & 0x200) {
            auto* data = static_cast<uint8_t*>(TRDerefControl(control)) + property->dataOffset;
            int16_t word = int16_t(value);
            int32_t number = int32_t(value);
            if ((property->flags & 0xFF) == TRDATA_LONG) memcpy(data, &number, 4);
            else memcpy(data, &word, 2);
        }
        if (property->flags & 0x400) return TRSendControlMsg(control, 0x1005, position, value);
        return 0;
    }

    // Own numeric properties as the engine reads them: the get message or the data area.
    static long Get(HCTL control, UINT position) {
        const PROPINFO* property = Property(control, position);
        if (!property) return -9999;
        if (property->flags & 0x4000) {
            int16_t value = -9999;
            EXPECT_EQ(TRSendControlMsg(control, 0x1003, position, reinterpret_cast<LPARAM>(&value)), 0);
            return value;
        }
        const auto* data = static_cast<const uint8_t*>(TRDerefControl(control)) + property->dataOffset;
        int16_t word;
        memcpy(&word, data, 2);
        return word;
    }

    // Text properties: the handle the control answers belongs to the caller.
    static std::string GetText(HCTL control, UINT position, int32_t index = 0) {
        // The element record the engine passes for an indexed property.
        TRArrayValue record = {0, 1, 2, index};
        EXPECT_EQ(TRSendControlMsg(control, 0x1003, position, reinterpret_cast<LPARAM>(&record)), 0);
        auto handle = reinterpret_cast<TRHSZ>(record.value);
        std::string text = TRDerefHsz(handle);
        TRDestroyHsz(handle);
        return text;
    }

    static uint8_t DataByte(HCTL control, int offset) { return static_cast<uint8_t*>(TRDerefControl(control))[offset]; }

    static std::vector<FiredEvent> Fired(const char* control = nullptr) {
        std::vector<FiredEvent> chosen;
        for (const FiredEvent& e : Events())
            if (!control || e.control == control) chosen.push_back(e);
        return chosen;
    }

    // Mouse presses as a user makes them, at a point of the control's window.
    static void Click(HWND window, int x, int y) {
        POINT screen = {x, y};
        ClientToScreen(window, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }
    static void Click(HCTL control) {
        RECT client;
        GetClientRect(control->window, &client);
        Click(control->window, client.right / 2, client.bottom / 2);
    }

    static void Key(HWND window, WPARAM key, char character = 0) {
        SendMessageA(window, WM_KEYDOWN, key, 1);
        if (character) SendMessageA(window, WM_CHAR, WPARAM(uint8_t(character)), 1);
        SendMessageA(window, WM_KEYUP, key, 0xC0000001);
        Pump();
    }

    // Holds a key (VK_SHIFT, VK_CONTROL, VK_MENU) down or lets it go in the thread's
    // keyboard state, which the keyboard layer reads.
    static void Hold(BYTE key, bool down) {
        BYTE state[256];
        GetKeyboardState(state);
        state[key] = down ? 0x80 : 0;
        SetKeyboardState(state);
    }

    // A key stroke through the message queue as the keyboard makes it: the queue's
    // translation adds the character the key makes, and the key comes up at the window
    // that has the focus by then. A modifier is held for the stroke; with Alt the keys
    // are system keys.
    static void Stroke(HWND window, WPARAM key, BYTE modifier = 0) {
        if (modifier) Hold(modifier, true);
        bool alt = modifier == VK_MENU;
        LPARAM flags = (LPARAM(MapVirtualKeyA(UINT(key), MAPVK_VK_TO_VSC)) << 16) | (alt ? 1 << 29 : 0) | 1;
        PostMessageA(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, flags);
        Pump();
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : window, alt ? WM_SYSKEYUP : WM_KEYUP, key, flags | 0xC0000000);
        Pump();
        if (modifier) Hold(modifier, false);
    }

    static void Type(HWND window, const char* text) {
        for (const char* c = text; *c; ++c) Key(window, WPARAM(VkKeyScanA(*c) & 0xFF), *c);
    }

    // A method export of the module, bound by name as the engine binds it.
    template <typename... Args> static LONG Call(const char* exportName, HCTL control, Args... args) {
        using Export = LONG(WINAPI*)(HCTL, Args...);
        auto function = reinterpret_cast<Export>(GetProcAddress(GetModuleHandleA("KVCNTRL.KVX"), exportName));
        EXPECT_NE(function, nullptr) << exportName;
        return function ? function(control, args...) : -9999;
    }

    UINT form = 0;
};
