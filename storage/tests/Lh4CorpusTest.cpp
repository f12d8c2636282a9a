// The -lh4- fuzz targets' kept inputs (seeds and every input that once failed) replayed:
// each decodes or fails cleanly, and what is coded decodes to the input.
#include <gtest/gtest.h>
#include "FuzzCorpus.h"
#include "FuzzTargets.h"

TEST(Lh4Corpus, KeptInputsDecodeOrFailCleanly) {
    EXPECT_GE(ReplayFuzzCorpus("lh4_expand", fuzz::Lh4Expand), 3);
    EXPECT_GE(ReplayFuzzCorpus("lh4_roundtrip", fuzz::Lh4RoundTrip), 3);
}
