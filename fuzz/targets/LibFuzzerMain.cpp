// The libFuzzer entry of one target, named by ELVANE_FUZZ_ENTRY when it is built.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ELVANE_FUZZ_ENTRY(data, size); }
