// What every dialog of this library shares: the grey look, the text of a profile key
// list entry, and help through the environment's help object.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class Loader;
class ProjectCache;

namespace commonui {
// The light grey that dialogs and their plain controls are painted with.
inline constexpr COLORREF DialogGrey = RGB(192, 192, 192);

// Answers a WM_CTLCOLOR* message: boxes, edits and list boxes keep the default colours
// (FALSE), everything else gets the grey text background and brush.
INT_PTR AnswerDialogColor(UINT message, WPARAM wParam, HBRUSH greyBrush);

// The keys of a kv.ini section in file order; false when the Loader could not list them.
bool ReadSectionKeys(Loader* loader, const char* section, std::vector<std::string>* keys);

// The Loader (service 4) of the environment, or null; no reference is kept.
Loader* EnvironmentLoader(ProjectCache* environment);

// Sets the environment's help object to a context of "redazed.ora".
void SetHelpContext(ProjectCache* environment, int32_t context);
// Shows the help of the context set last; does nothing without a help object.
void ShowCurrentHelp(ProjectCache* environment);

// The window text of a dialog control.
std::string ControlText(HWND dialog, int id);
// The text of one list box row.
std::string ListRowText(HWND list, int row);
}
