// SendKeys: the key string is turned into key events and given to the system's input
// stream, which delivers them to the window with the keyboard focus as if typed.
// The events go in one SendInput call in queue order (the equivalent of playing them
// through a journal playback hook, which this platform does not provide).
#include <windows.h>
#include <vector>
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "EngineObjects.h"
#include "KeyString.h"

namespace {

INPUT KeyInput(const PlayedKey& key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key.virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key.virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = key.down ? 0 : KEYEVENTF_KEYUP;
    return input;
}

// Lets the calling thread handle what it has been sent, including the keys just played
// when its own window has the focus.
void DispatchWaitingMessages() {
    MSG message;
    for (int idle = 0; idle < 3;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            idle = 0;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            ++idle;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
}

}  // namespace

void SendKeysStatement(zelContext* context, ZEL_STRING_DESCR* text, int32_t wait) {
    std::string_view keys = TextOf(text);
    if (keys.empty()) return;
    KeyEventQueue queue;
    if (ParseKeyString(keys, &queue) != 0) {
        RaiseError(context, kErrIllegalCall);
        return;
    }
    std::vector<INPUT> inputs;
    for (const PlayedKey& key : PlayKeyEvents(queue)) inputs.push_back(KeyInput(key));
    if (inputs.empty()) return;
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
        RaiseError(context, kErrIllegalCall);
        return;
    }
    if (static_cast<int16_t>(wait) != 0) {
        DispatchWaitingMessages();
        engine::SetCurrent(context->GetInstance(), context->GetThread());
    }
}
