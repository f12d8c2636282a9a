// A short fuzz run of the .kvd reader and the description records it hands sections to:
// mutants of a saved project are opened from memory and every member is read. Each
// must open or be refused with an error entry, never crash or hang.
#include <objbase.h>
#include "DepStorageFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"

using KvdFuzzTest = DepStorageTest;

TEST_F(KvdFuzzTest, MutatedProjectsOpenOrFailCleanly) {
    std::string path = PathOf("seed.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject(300)), KvOk);
    const Bytes seed = ReadFileBytes(path);
    Mutator mutator(0x4B5D);
    int opened = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(3000); round < rounds; ++round) {
        Bytes input = mutator.Mutate(seed);
        ProjectStorage* storage = NewStorage();
        CompDesc* root = nullptr;
        KvStatus status = OpenImage(storage, input, &root);
        if (status != KvOk) {
            ASSERT_EQ(root, nullptr) << "round " << round;
            ASSERT_NE(TakeLastError(), "") << "round " << round << ": refused without saying why";
            ++refused;
        } else {
            Own(root);
            ++opened;
            for (const char* group : {"Forms", "Modules"})
                for (const char* name : {"Form1", "Form2", "Module1"})
                    if (CompDesc* member = Member(root, group, name)) storage->LoadComponent(member);
            TakeErrors();
        }
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}
