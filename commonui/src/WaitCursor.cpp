#include "WaitCursor.h"

namespace commonui {
namespace {
HCURSOR Hourglass() { return LoadCursor(nullptr, IDC_WAIT); }
}

void WaitCursor::On() {
    if (depth_ == 0)
        saved_ = SetCursor(Hourglass());
    else
        SetCursor(Hourglass());
    if (depth_ < INT16_MAX) ++depth_;
}

// A switch-off without a matching switch-on is ignored: counting below 0 would make
// the next switch-on forget the cursor to come back to, leaving the hourglass for good.
void WaitCursor::Off() {
    if (depth_ == 0) return;
    if (--depth_ == 0) SetCursor(saved_);
}

void WaitCursor::Abandon() {
    if (depth_ > 0) SetCursor(saved_);
    depth_ = 0;
}
}
