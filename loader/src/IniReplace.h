// kv.ini is read by every host started from its folder, at any moment, and by readers of
// other processes that hold no lock: it is never rewritten in place. A new text is written
// whole under a name of the writing thread and then moved over the file in one step, so a
// reader finds the old text or the new one, never an empty or half-written file.
#pragma once
#include <string>

namespace ini {

// Writes text to path through a temporary file beside it. With replaceExisting false an
// existing file is left alone (another program was quicker) and that counts as failure.
// False, with path unchanged and no temporary file left, when any step fails.
bool PlaceWhole(const std::string& path, const std::string& text, bool replaceExisting);

// Deletes the temporary files beside path that writers ended in the middle of a write
// (a process killed) left, those last written over a minute ago: a live writer's exists
// for the moment its write takes.
void RemoveLeftTemporaries(const std::string& path);

}
