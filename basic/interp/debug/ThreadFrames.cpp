/*
 * Rebuilds a thread's call frames by following the links saved in its interpreter stack.
 * SelectFrame starts from the thread's current registers and steps through CallerFrame until the
 * wanted level is reached. Each link is checked against the stack bounds before it is read
 * through.
 */
#include "ThreadFrames.h"
#include <cstring>
#include "Machine.h"

namespace inspection {
namespace {

// A frame pointer of the thread's stack with room for its header below it.
bool InStack(zelThread* t, const uint8_t* fp) {
    return fp && fp - frame::kHeader - frame::kRecord >= t->stackBase && fp <= t->stackLimit;
}

}  // namespace

int16_t SelectFrame(zelThread* t, int16_t level, Frame* out) {
    if (t->depth == 0 || level < 0 || level > t->depth || !InStack(t, t->fp)) return kErrBadLevel;
    Frame f{t->module, t->procedure, t->line, t->fp, t->objectData, t->depth};
    if (level == 0) level = static_cast<int16_t>(t->depth);
    while (f.level > level)
        if (!CallerFrame(t, f, &f)) return kErrBadLevel;
    *out = f;
    return 0;
}

bool CallerFrame(zelThread* t, const Frame& frame, Frame* out) {
    if (frame.level <= 1) return false;
    uint8_t* caller = PtrOf(Get<uint32_t>(frame.fp + frame::kPrevFrame));
    // A caller lies at a lower address than its callee. Demanding this keeps a damaged link from
    // leading the walk in a circle.
    if (!InStack(t, caller) || caller >= frame.fp) return false;
    *out = Frame{Get<uint32_t>(frame.fp + frame::kCallerModule), Get<uint16_t>(frame.fp + frame::kCallerProc),
                 Get<uint16_t>(frame.fp + frame::kCallerLine), caller, Get<uint32_t>(frame.fp + frame::kCallerObject),
                 static_cast<uint16_t>(frame.level - 1)};
    return true;
}

void CopyName(char* field, size_t size, const char* name) {
    // One byte is held back for the NUL, so size must be at least 1.
    size_t n = name ? strnlen(name, size - 1) : 0;
    if (n) memcpy(field, name, n);
    memset(field + n, 0, size - n);
}

}  // namespace inspection
