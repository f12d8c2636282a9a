// Pumping the test thread's messages until a state holds, with no head start and no fixed
// wait deciding a result: the time limit only ends a test whose state never comes.
#pragma once
#include <windows.h>

inline void PumpOnce() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
}

// Pumps until `done` holds.
template <typename Done>
void PumpUntil(Done done) {
    for (DWORD started = GetTickCount(); !done() && GetTickCount() - started < 60000;) PumpOnce();
}

// Pumps until a timer of the test's own, due `milliseconds` from now, has fired. Timers
// come in the order they fall due, so one due before it has been handled by then, however
// late the thread runs.
inline void PumpPast(DWORD milliseconds) {
    static bool referenceFired;
    referenceFired = false;
    UINT_PTR reference = SetTimer(nullptr, 0, milliseconds, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        referenceFired = true;
    });
    PumpUntil([] { return referenceFired; });
    KillTimer(nullptr, reference);
}
