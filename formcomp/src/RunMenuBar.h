// The run-time menu of a running form, shown by its frame: a top-level frame carries it as
// its own menu bar; a frame that is a child window (a form shown inside a host's window)
// cannot, so a bar window along the frame's top shows the menu's popups and opens them.
#pragma once
#include <windows.h>

namespace formcomp {

class FormImpl;

inline constexpr const char* RunMenuBarClass = "KvFormMenuBar";
LRESULT CALLBACK RunMenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows `menu` (null: none) on `frame` for `form`: the frame's menu bar or its bar window.
// Answers whether the frame's client area changed (a bar window came or went).
bool ShowRunMenu(FormImpl* form, HWND frame, HMENU menu);
// Places the frame's bar window across `width` at the frame's top; answers its height,
// 0 when the frame has none.
int PlaceRunMenuBar(HWND frame, int width);
// A menu message reaching the frame or its bar: a popup about to open, a chosen command.
// The form's engine takes them (form attributes 30 and 31); true when it was one.
bool ForwardRunMenuMessage(FormImpl* form, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace formcomp
