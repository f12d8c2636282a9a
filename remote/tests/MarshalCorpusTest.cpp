// The inputs kept for the Marshaller's fuzz target, replayed through KVMARSH and KVCORE
// as a host loads them: each request is read or refused and answered, each reply read
// into the call or refused, as under the sanitizers.
#include "FuzzClasses.h"
#include "FuzzCorpus.h"
#include "MarshalFixture.h"

namespace {
FakeCache* served = nullptr;
}

FakeCache& fuzz::Classes() { return *served; }

TEST_F(MarshalTest, KeptRequestsAndRepliesReadOrFailCleanly) {
    served = &cache;
    EXPECT_GE(ReplayFuzzCorpus("marshal", fuzz::Marshal), 4);
    served = nullptr;
}
