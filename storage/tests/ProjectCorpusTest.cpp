// The inputs kept for the description and .kvd fuzz targets, replayed through KVCORE's
// descriptions and KVDEPSTG as a host loads them: each must run through as it does under
// the sanitizers.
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
