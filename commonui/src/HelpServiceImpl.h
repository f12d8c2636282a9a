// The environment's help object: the current WinHelp context and file, beside the
// kvcommui library.
#pragma once
#include "kv/HelpObject.h"

namespace commonui {
class HelpServiceImpl : public HelpService {
public:
    HelpServiceImpl();

    KvStatus SetHelp(int32_t context, const char* file) override;   // 27
    KvStatus ShowHelp(int32_t context) override;                    // 28

private:
    int32_t context_;
    KvString directory_;
    KvString path_;
};
}
