// Lock tables of calls: MAKE_LOCKLIST names the locks of shared variables a call passes
// by reference, the callee's frame takes the table over at ENTER, LOCK_PARAM takes an
// entry's lock until UNLOCK, and the table goes with the frame.
#include <gtest/gtest.h>
#include <vector>
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "Instance.h"
#include "ModuleTable.h"
#include "PcodeAssembler.h"
#include "Sema4.h"
#include "kvvb.h"

namespace {

using pasm::Code;

Sema4* watched = nullptr;
std::vector<int> countsAtStatements;

int16_t RecordLockCount(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    bool mine = watched->lockingTid == GetCurrentThreadId();
    countsAtStatements.push_back(mine ? watched->lockCount : 0);
    return 0;
}

class LockLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        ASSERT_EQ(ZelCreateThread(instance_, &thread_), 0);
        countsAtStatements.clear();
    }
    void TearDown() override {
        ZelSetCallBackEx(instance_, nullptr, 0, 0);
        ZelTerminate(instance_);
    }

    // Caller: MAKE_LOCKLIST with the given selectors, then a call of procedure 1 (the
    // callee), whose code the test gives.
    uint32_t Load(const std::vector<uint8_t>& selectors, const Code& callee,
                  const std::string& file = "locks.zex") {
        image::ModuleImage m;
        m.moduleStorageSize = 8;
        m.moduleVariables = {{14, 0, 0}};   // the module's hidden lock
        m.moduleVariableNames = {"_"};
        Code caller;
        caller.Enter(0, 0, 0, 0).Statement(0).Op(OPC_MAKE_LOCKLIST).W(static_cast<uint16_t>(4 + selectors.size()));
        for (uint8_t s : selectors) caller.B(s);
        if (selectors.size() % 2) caller.B(0);
        caller.Op(OPC_CALL_W).W(1).Statement(1).Leave();
        pasm::AddProcedure(&m, "Caller", caller);
        pasm::AddProcedure(&m, "Callee", callee);
        uint32_t handle = 0;
        EXPECT_EQ(ZelLoad(instance_, folder_.Save(file, m).c_str(), &handle), 0);
        LoadedModule* module = modules::ByHandle(InstanceOf(instance_), handle);
        watched = module ? static_cast<Sema4*>(engine::PointerAt(*reinterpret_cast<const uint32_t*>(module->moduleData))) : nullptr;
        // The lock (a critical section's pointers and handle) lies among the instance's
        // records, where no store of the code reaches it; only its address is module data.
        EXPECT_TRUE(watched && engine::IsLiveRecord(watched, nullptr));
        return handle;
    }

    int ErrorOfCall(uint32_t module) {
        if (ZelCallProc(thread_, module, 0, nullptr) == 0) return 0;
        ZEL_ERROR_INFO info{};
        ZelGetErrorInfo(thread_, &info, sizeof info);
        ZelThreadHalt(thread_);
        return info.code;
    }

    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
    void* thread_ = nullptr;
};

TEST_F(LockLists, TheCalleeHoldsTheLockOfItsTableEntryUntilUnlock) {
    Code callee;
    callee.Enter(0, 0, 0, 0).Statement(0).Op(OPC_LOCK_PARAM).W(1).Statement(1).Op(OPC_UNLOCK).Statement(2).Leave();
    uint32_t module = Load({253, 254}, callee);
    ASSERT_NE(watched, nullptr);
    ASSERT_EQ(ZelSetCallBack(instance_, RecordLockCount, 1), 0);
    EXPECT_EQ(ErrorOfCall(module), 0);
    // Caller's first statement, the callee's three, the caller's second.
    EXPECT_EQ(countsAtStatements, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(LockLists, EmptyEntriesTakeNothingAndEntriesPastTheTableAreRefused) {
    Code empty;
    empty.Enter(0, 0, 0, 0).Statement(0).Op(OPC_LOCK_PARAM).W(0).Op(OPC_UNLOCK).Leave();
    EXPECT_EQ(ErrorOfCall(Load({253}, empty)), 0);
    Code past;
    past.Enter(0, 0, 0, 0).Statement(0).Op(OPC_LOCK_PARAM).W(40).Op(OPC_UNLOCK).Leave();
    EXPECT_EQ(ErrorOfCall(Load({254}, past, "past.zex")), 51);
}

}  // namespace
