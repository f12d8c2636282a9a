// The host files of the forms engine: a form's file lives in its description's Stream,
// which the engine opens, reads, writes, seeks and closes through host messages.
#pragma once
#include <windows.h>
#include "kv/CompDesc.h"

namespace formcomp {

// Whether the description's stream holds a form file (any bytes at all).
bool HoldsStoredState(CompDesc* description);
// Messages 13 and 21: the description's stream with one reference and both positions
// at the start; 0 when there is none.
LPARAM OpenHostFile(CompDesc* description);
// Message 14: releases the handle's reference.
LPARAM CloseHostFile(LPARAM handle);
// Messages 15 and 16: at most `count` (16 bits) bytes; the bytes moved.
LPARAM ReadHostFile(LPARAM handle, void* buffer, LPARAM count);
LPARAM WriteHostFile(LPARAM handle, const void* buffer, LPARAM count);
// Message 20: both positions move by `offset` from the start (0), the current position
// (1) or the end (2); the new position, or 0 for another origin or a refused move.
LPARAM SeekHostFile(LPARAM handle, LPARAM offset, LPARAM origin);

}  // namespace formcomp
