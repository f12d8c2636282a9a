// String-table texts read through the kernel's resource functions alone, as LoadStringA
// gives them (converted to the ANSI code page, cut to the buffer, always terminated).
// The engine reads its texts while an instance starts; the window library's LoadStringA
// would load and start that library in every process that runs Basic, even one that
// never shows a window.
#pragma once
#include <windows.h>

// The text `id` of the module's string table in `buffer` (`size` bytes, the terminating
// zero included): its length in bytes, or 0 (with an empty buffer) when the module has no
// such text or the size leaves no room.
int LoadResourceText(HMODULE module, UINT id, char* buffer, int size);
