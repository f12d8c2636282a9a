// The viewer's own texts, from its string table.
#pragma once
#include <windows.h>
#include <string>

namespace viewer {
std::string LoadText(UINT id);
// One field (0-6) of the document string: title, default name, new-dialog name, filter
// name, filter extension, file-type id, file-type name.
std::string DocumentField(int field);
// A task-modal box owned by the given window, with texts from the string table.
int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT flags);
}  // namespace viewer
