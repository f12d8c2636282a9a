// What kvcommui knows about its own module: its handle, its string table and the
// directory it was loaded from (where its help files lie).
#pragma once
#include <windows.h>
#include "kv/KvString.h"

namespace commonui {
HMODULE LibraryModule();
// The text of a string resource of this library; empty when it is missing.
KvString LibraryString(UINT id);
// The library's directory ending with its backslash; empty when its name is unknown.
KvString LibraryDirectory();
}
