// A short fuzz run of the compiled module image reader: mutants of written images are
// read from bytes that end at an inaccessible page, so any read past them faults. Each
// must be read or refused, never crash or hang.
#include <gtest/gtest.h>
#include "FuzzRounds.h"
#include "GuardedBuffer.h"
#include "ImageFixtures.h"
#include "Mutator.h"

TEST(ModuleImageFuzz, MutatedImagesReadOrFailCleanly) {
    std::vector<std::vector<uint8_t>> seeds(2);
    ASSERT_EQ(image::WriteModuleImage(fixtures::SmallModule(), &seeds[0]), 0);
    ASSERT_EQ(image::WriteModuleImage(fixtures::FullModule(), &seeds[1]), 0);
    Mutator mutator(0x2E7);
    int read = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(4000); round < rounds; ++round) {
        std::vector<uint8_t> mutant = mutator.Mutate(seeds[mutator.Below(2)]);
        GuardedBuffer bytes(mutant);
        ASSERT_NE(bytes.Data(), nullptr);
        image::ModuleImage module;
        (image::ReadModuleImage(bytes.Data(), bytes.Size(), &module) == 0 ? read : refused)++;
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
