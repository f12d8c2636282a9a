// When a frame is left or an error interrupts its statement: the output statements it
// left unfinished are flushed quietly. Inline, since every return asks and most frames
// leave none open.
#pragma once
#include "BasicThread.h"
#include "OutputChannel.h"

inline void EndFrameStatements(zelThread* t) {
    if (t->output && t->output->open.empty()) return;
    EndFrameOutput(&t->context, t->depth);
}
