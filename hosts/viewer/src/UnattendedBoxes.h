// Boxes in a run nobody watches (a render without a screen): a box or dialog that any
// part of the viewer or of the project raises on the viewer's thread is answered at once
// as Enter (a box) or Escape (another dialog) would, its caption and text go to the error
// output instead, and the run counts as failed. The interactive viewer keeps its boxes.
#pragma once
#include <windows.h>

namespace viewer {

bool StartUnattendedBoxes();
void StopUnattendedBoxes();
// Whether a box was answered in place of the user since the start.
bool UnattendedBoxSeen();

}  // namespace viewer
