// The interface of the environment's help object (service 9), made by CommonUI: the
// current help context and file, and showing that help on request.
#pragma once
#include "kv/KvComponent.h"

// Fired to the help object's connections, with an empty parameter list, each time help
// is asked for, before any help window opens.
inline constexpr int16_t EventHelpRequested = -9984;

class HelpService : public KvComponent {
public:
    // file is taken relative to the kvcommui library's directory; null means "kvref.hlp".
    virtual KvStatus SetHelp(int32_t context, const char* file) = 0;                   // 27
    virtual KvStatus ShowHelp(int32_t context) = 0;                                    // 28
};
