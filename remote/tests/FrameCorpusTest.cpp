// The frame reader fuzz target's kept inputs (seeds and every input that once failed)
// replayed: whole frames or a request for more or a malformed answer, never more bytes
// handed out than were given.
#include <gtest/gtest.h>
#include "FuzzCorpus.h"
#include "FuzzTargets.h"

TEST(FrameCorpus, KeptInputsReadOrFailCleanly) { EXPECT_GE(ReplayFuzzCorpus("frames", fuzz::Frames), 2); }
