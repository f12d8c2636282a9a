// The traps of the native engine (make-traps.sh): what the native build leaves out.
#pragma once

// Whether `entry` is one of the generated traps, which stop a run with their name.
bool IsNativeTrap(const void* entry);
