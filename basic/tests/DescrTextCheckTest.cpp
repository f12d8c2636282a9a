// The check of a String descriptor's text before the machine reads it: what the thread
// remembers of texts it found sound never outlives the heap's blocks, and a block header
// written inside a text never widens what may be read.
#include <gtest/gtest.h>
#include <cstring>
#include "Machine.h"
#include "kvvb.h"

namespace {

struct DescrTextCheck : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    zelThread* thread = nullptr;
    ZEL_HEAP heap = nullptr;
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        void* made = nullptr;
        ASSERT_EQ(ZelCreateThread(instance, &made), 0);
        thread = static_cast<zelThread*>(made);
        heap = ZelCreateHeapEx(0, 0, "text check test");
        ASSERT_NE(heap, nullptr);
    }
    void TearDown() override {
        if (heap) ZelDestroyHeap(heap);
        ZelTerminate(instance);
    }
    // A block of `size` bytes of 'a' whose next block is in use: allocated after it, the
    // heap carves the blocks from the end of its free space, so the text's block lies
    // just before the other.
    char* TextBeforeAnotherBlock(uint32_t size) {
        EXPECT_NE(ZelAllocMem(heap, 64), nullptr);
        auto* text = static_cast<char*>(ZelAllocMem(heap, size));
        EXPECT_NE(text, nullptr);
        memset(text, 'a', size);
        return text;
    }
    bool Sound(const char* text, uint32_t length) {
        ZEL_STRING_DESCR d{0, static_cast<uint16_t>(length), AddrOf(text)};
        return DescrTextSound(thread, d);
    }
};

}  // namespace

TEST_F(DescrTextCheck, ATextFoundSoundIsRefusedOnceItsBlockIsPastOrItsHeapGone) {
    char* text = TextBeforeAnotherBlock(1000);
    uint32_t usable = ZelMemSize(text);
    text[999] = 0;
    EXPECT_TRUE(Sound(text, 999));
    EXPECT_TRUE(Sound(text, 999));   // remembered
    EXPECT_TRUE(Sound(text, usable - 1));
    EXPECT_TRUE(Sound(text + 500, 100));   // a part of it
    // Past the block's end lie its trailing guard and the next block's header.
    EXPECT_FALSE(Sound(text, usable + 8));
    EXPECT_FALSE(Sound(text + usable - 16, 40));
    ZelDestroyHeap(heap);
    heap = nullptr;
    EXPECT_FALSE(Sound(text, 999));
    EXPECT_FALSE(Sound(text + 500, 100));
}

TEST_F(DescrTextCheck, AHeaderWrittenInsideATextDoesNotWidenWhatMayBeRead) {
    char* text = TextBeforeAnotherBlock(1000);
    uint8_t* block = reinterpret_cast<uint8_t*>(text) - kBlockHeaderSize;
    uint32_t blockSize = Get<uint32_t>(block + 8);
    uint8_t* next = block + blockSize;
    ASSERT_EQ(Get<uint32_t>(next), kBlockGuard) << "the next block is in use";
    uint8_t* nextEnd = next + Get<uint32_t>(next + 8);
    // A header of a block in use, 32 bytes into the text, whose size reaches the end of
    // the next block, where a real trailing guard lies.
    uint8_t* forged = block + 32;
    uint32_t forgedSize = static_cast<uint32_t>(nextEnd - forged);
    Put<uint32_t>(forged, kBlockGuard);
    Put<uint32_t>(forged + 4, 0);
    Put<uint32_t>(forged + 8, forgedSize);
    const char* inside = reinterpret_cast<const char*>(forged + kBlockHeaderSize);
    EXPECT_TRUE(Sound(inside, 40));   // within the real block
    EXPECT_FALSE(Sound(inside, forgedSize - kBlockOverhead - 1));
    EXPECT_FALSE(Sound(inside, forgedSize - kBlockOverhead - 1));
}

// Each remembered range holds only under the heap layout it was found under, also after
// texts found under a later layout were remembered beside it.
TEST_F(DescrTextCheck, ARangeFoundBeforeTheHeapChangedIsWalkedAgainThoughLaterOnesAreKept) {
    char* text = TextBeforeAnotherBlock(1000);
    text[999] = 0;
    EXPECT_TRUE(Sound(text, 999));
    // Freed, and blocks taken until one lies inside the range found before (the heap
    // takes the hole before it adds a chunk): its header lies there now.
    ZelFreeMem(text);
    char* inside = nullptr;
    for (int i = 0; i < 4000 && !inside; ++i) {
        auto* taken = static_cast<char*>(ZelAllocMem(heap, 200));
        ASSERT_NE(taken, nullptr);
        if (taken - kBlockHeaderSize >= text && taken < text + 999) inside = taken;
    }
    ASSERT_NE(inside, nullptr);
    char* other = TextBeforeAnotherBlock(40);
    other[39] = 0;
    EXPECT_TRUE(Sound(other, 39));
    EXPECT_TRUE(Sound(other, 39));   // remembered under the new layout
    EXPECT_FALSE(Sound(text, 999));
    memset(inside, 'b', 100);
    inside[100] = 0;
    EXPECT_TRUE(Sound(inside, 100));
    EXPECT_FALSE(Sound(text, 999));
}

// A String store rewrites a block in place only where the thread found it clear of the
// heap's records: a block found is known again without a walk, and a header written
// before a text known only as a text does not make more of the memory rewritable.
TEST_F(DescrTextCheck, AStoreRewritesNoMoreThanWasFoundClearWhateverAHeaderBeforeTheTextClaims) {
    char* text = TextBeforeAnotherBlock(1000);
    uint32_t usable = ZelMemSize(text);
    EXPECT_EQ(OwnTextBlock(thread, AddrOf(text)), usable);
    EXPECT_EQ(OwnTextBlock(thread, AddrOf(text)), usable);   // remembered
    uint8_t* block = reinterpret_cast<uint8_t*>(text) - kBlockHeaderSize;
    uint8_t* next = block + Get<uint32_t>(block + 8);
    uint8_t* nextEnd = next + Get<uint32_t>(next + 8);
    uint8_t* forged = block + 32;
    const char* inside = reinterpret_cast<const char*>(forged + kBlockHeaderSize);
    text[32 + 40] = 0;
    EXPECT_TRUE(Sound(inside, 40));   // remembered as a text, 41 bytes
    Put<uint32_t>(forged, kBlockGuard);
    Put<uint32_t>(forged + 4, 0);
    Put<uint32_t>(forged + 8, static_cast<uint32_t>(nextEnd - forged));
    EXPECT_EQ(OwnTextBlock(thread, AddrOf(inside)), 0u) << "the claimed block reaches over the next block's records";
    EXPECT_TRUE(Sound(inside, 40));
}
