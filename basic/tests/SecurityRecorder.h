// A host's security callback for tests: every code asked is recorded, and one code (none
// when -1) is refused.
#pragma once
#include <cstdint>
#include <vector>
#include "kvvb.h"

struct SecurityRecorder {
    static inline std::vector<int32_t> asked;
    static inline int32_t refused = -1;
    static int16_t Security(ZEL_CONTEXT, int32_t code) {
        asked.push_back(code);
        return code == refused ? 0 : 1;
    }
    static void ResetSecurity() {
        asked.clear();
        refused = -1;
    }
};
