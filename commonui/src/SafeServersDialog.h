// The trusted hosts dialog: the kv.ini section "Trusted Hosts", one key per host name
// or address, and the key "Local Files" when local files are trusted.
#pragma once
#include <windows.h>

class ProjectCache;

namespace commonui {
// Runs the dialog modally, owned by owner; kv.ini changes only on OK.
INT_PTR RunSafeServersDialog(HWND owner, ProjectCache* environment);
}
