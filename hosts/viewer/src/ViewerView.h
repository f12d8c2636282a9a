// The view: the child window of the frame that is the parent of the shown component.
// It draws nothing itself; while a component is shown it leaves the erasing to it.
#pragma once
#include <windows.h>

namespace viewer {

class ViewerDocument;

// Where the view holds the focus, the shown component takes it: keys typed into the
// viewer reach the form.
void PassFocusToShown(HWND view);
HWND CreateViewerView(HWND frame, ViewerDocument* document);

}  // namespace viewer
