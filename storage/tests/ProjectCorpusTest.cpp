// The inputs kept for the description, .kvd and stream fuzz targets, replayed through
// KVCORE's descriptions and KVDEPSTG as a host loads them (the streams as this program
// compiles them): each must run through as it does under the sanitizers.
#include "DepStorageFixture.h"
#include "FuzzClasses.h"
#include "FuzzCorpus.h"

namespace {
FakeCache* served = nullptr;
}

FakeCache& fuzz::Classes() { return *served; }

using ProjectCorpus = DepStorageTest;

TEST_F(ProjectCorpus, KeptRecordsAndProjectsReadOrFailCleanly) {
    served = &cache;
    EXPECT_GE(ReplayFuzzCorpus("description", fuzz::Description), 6);
    EXPECT_GE(ReplayFuzzCorpus("kvd", fuzz::Kvd), 2);
    TakeErrors();
    served = nullptr;
}

TEST(StreamCorpus, KeptImagesReadOrFailCleanly) { EXPECT_GE(ReplayFuzzCorpus("streams", fuzz::Streams), 2); }
