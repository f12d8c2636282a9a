// The module image and code verifier fuzz targets' kept inputs (seeds and every input
// that once failed) replayed: each image is read or refused, a read image writes and
// reads back, and the verifier answers a reason with every refusal. RunningBasicFuzz runs
// the same inputs as well.
#include <gtest/gtest.h>
#include "FuzzCorpus.h"
#include "FuzzTargets.h"

TEST(ModuleImageCorpus, KeptInputsReadAndVerifyOrAreRefused) {
    EXPECT_GE(ReplayFuzzCorpus("module_image", fuzz::ModuleImage), 2);
    EXPECT_GE(ReplayFuzzCorpus("code_verifier", fuzz::CodeVerifier), 3);
}
