// The nested wait cursor: the first switch-on remembers the cursor it replaces, and
// only the switch-off that ends the nesting brings it back.
#pragma once
#include <windows.h>
#include <cstdint>

namespace commonui {
class WaitCursor {
public:
    void On();
    void Off();
    // Puts the remembered cursor back when the wait cursor is still on.
    void Abandon();
    int16_t Depth() const { return depth_; }

private:
    HCURSOR saved_ = nullptr;
    int16_t depth_ = 0;
};
}
