// The compiler fuzz target's kept inputs (sample programs and every source that once
// failed) replayed: each compiles to an image that reads and verifies, or fails with
// nothing written.
#include <gtest/gtest.h>
#include "FuzzCorpus.h"
#include "FuzzTargets.h"

TEST(CompilerCorpus, KeptSourcesCompileToVerifiedImagesOrFail) {
    EXPECT_GE(ReplayFuzzCorpus("compiler", fuzz::Compiler), 60);
}
