// Tells the viewer's frame, by one posted message, when a window of the viewer's thread
// that a running project may show hides or goes: a top-level window (a second form, a
// box) or a window placed in the view (the shown form). The document then decides
// whether the project still shows anything.
#pragma once
#include <windows.h>

namespace viewer {

// One watch per thread; starting again moves it to the new frame and view.
bool StartWindowHideWatch(HWND frame, HWND view, UINT notice);
void StopWindowHideWatch();
// The posted notice was handled: the next hide posts another.
void WindowHideNoticeTaken();

}  // namespace viewer
