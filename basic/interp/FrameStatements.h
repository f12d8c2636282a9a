// When a frame is left or an error interrupts its statement: the output statements it
// left unfinished are flushed quietly; after a native routine faulted in the run they are
// dropped instead, since the routine may have stopped half way through their text, and the
// hand-over calls out to the host. Inline, since every return asks: most frames leave
// none open, and a frame called from inside an output statement (Print F(n)) leaves open
// only its callers' statements, which the innermost channel's depth tells at once.
#pragma once
#include "BasicThread.h"
#include "OutputChannel.h"

inline void EndFrameStatements(zelThread* t) {
    if (t->output && (t->output->open.empty() || t->output->open.back().frameDepth < t->depth)) return;
    if (t->nativeFaulted && t->output) DropFrameOutput(t->output, t->depth);
    else EndFrameOutput(&t->context, t->depth);
}
