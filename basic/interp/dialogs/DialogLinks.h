// The user dialogs a Basic thread takes part in, as ZelGetThreadInfo reports them: the
// dialog it shows (its window and the thread that runs its dialog function) and the
// dialog whose function it runs (its window and the thread that shows it).
#pragma once
#include "kvvb.h"

class zelThreadCore;

void FillDialogLinks(zelThreadCore* thread, ZEL_THREAD_INFO* info);
