// The call frames of a Basic thread as the inspection sees them: level 1 is the
// outermost frame, the call depth the innermost, 0 the innermost too. Frames are read
// from the thread's interpreter stack each time, so a thread that has moved on gives an
// error instead of a stale frame.
#pragma once
#include <cstdint>

class zelThread;

namespace inspection {

constexpr int16_t kErrBadLevel = -1056;

struct Frame {
    uint32_t module = 0;
    uint16_t procedure = 0;
    uint16_t line = 0;        // relative to the procedure's first line
    uint8_t* fp = nullptr;
    uint32_t object = 0;
    uint16_t level = 0;
};

// The frame at `level`; -1056 when the thread has no frame there.
int16_t SelectFrame(zelThread* t, int16_t level, Frame* out);
// The caller of `frame`; false for the outermost frame.
bool CallerFrame(zelThread* t, const Frame& frame, Frame* out);

// Copies a name into a fixed field, cut to fit and always terminated.
void CopyName(char* field, size_t size, const char* name);

}  // namespace inspection
