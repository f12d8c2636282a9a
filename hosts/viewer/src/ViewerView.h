// The view: the child window of the frame that is the parent of the shown component.
// It draws nothing itself; while a component is shown it leaves the erasing to it.
#pragma once
#include <windows.h>

namespace viewer {

class ViewerDocument;

HWND CreateViewerView(HWND frame, ViewerDocument* document);

}  // namespace viewer
