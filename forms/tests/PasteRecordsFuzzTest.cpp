// A short fuzz run of the designer's paste: mutants of a clipboard file of eight objects
// (a frame holding two of them) are pasted into a form; each is pasted whole or refused
// with the form as it was, never a crash, and what was pasted is deleted again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include "DesignSurfaceFixture.h"
#include "FontSize.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "QuickBoxCloser.h"

namespace {

enum { kCopy = 26, kPaste = 28, kDelete = 32 };

std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class PasteRecordsFuzz : public DesignSurface {
protected:
    int Command(UINT command) { return TRFormAttrSet(instance, form, 26, command); }
    int Count() { return Record(form)->objectCount; }
    const char* ClipboardFile() { return Record(form)->instanceRecord->clipboardFile; }

    // Eight objects (a frame holding two of them) placed, selected and copied: the
    // clipboard file then holds their records and the clipboard the marker.
    void CopyEightObjects() {
        HCTL frame = Placed("KVTestFrame", 10, 10, 120, 90);
        Placed("KVTestButton", 10, 10, 30, 20, frame);
        Placed("KVTestButton", 50, 40, 30, 20, frame);
        for (int i = 0; i < 5; ++i) Placed(i % 2 ? "KVTestButton" : "KVProbe", 150 + 30 * i, 20 + 10 * i, 25, 18);
        for (int i = 1; i < Count(); ++i) IOBJSetSelected(Record(form)->objects[i], TRUE);
        ASSERT_EQ(Command(kCopy), 0);
    }
};

TEST_F(PasteRecordsFuzz, MutatedClipboardFilesPasteWholeOrLeaveTheFormAsItWas) {
    CopyEightObjects();
    const char* file = ClipboardFile();
    const std::vector<uint8_t> seed = ReadBytes(file);
    ASSERT_GT(seed.size(), 100u);
    const int before = Count();
    QuickBoxCloser boxes;   // a record of an unknown type is refused with a box
    // The block itself pastes: most mutants are refused, and a run of them may have none
    // that pastes.
    ASSERT_EQ(Command(kPaste), 0);
    ASSERT_EQ(Command(kDelete), 0);
    ASSERT_EQ(Count(), before);
    Mutator mutator(0x9A57E);
    int pasted = 0, refused = 0;
    double slowest = 0;
    for (int round = 0, rounds = FuzzRounds(30); round < rounds; ++round) {
        std::vector<uint8_t> mutant = mutator.Mutate(seed);
        WriteBytes(file, mutant);
        auto start = std::chrono::steady_clock::now();
        int answer = Command(kPaste);
        // Timed with its paint, as a person sees it: the designer's host paints what came.
        RedrawWindow(surface, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > slowest) {
            slowest = seconds;
            if (seconds > 0.5) printf("round %d: paste took %.2f s\n", round, seconds);
        }
        if (answer < 0) {
            ++refused;
            ASSERT_EQ(Count(), before) << "round " << round << ": a refused paste leaves the form as it was";
            continue;
        }
        ++pasted;
        ASSERT_GT(Count(), before) << "round " << round;
        ASSERT_EQ(Command(kDelete), 0) << "round " << round;
        ASSERT_EQ(Count(), before) << "round " << round << ": the pasted group is selected and deleted";
    }
    printf("%d pasted, %d refused, slowest paste %.3f s\n", pasted, refused, slowest);
    EXPECT_GT(refused, 0);
}

// A block a fuzz run found: its last object record breaks off, so the paste is refused and
// the three objects pasted before it are deleted again, a probe among them holding texts
// its marks block set. The engine's tally (checked as the test ends) shows every block of
// theirs freed.
TEST_F(PasteRecordsFuzz, ARefusedBlockLeavesNothingOfTheObjectsPastedBeforeTheBreak) {
    CopyEightObjects();
    const int before = Count();
    const std::vector<uint8_t> found = ReadBytes(KV_TEST_DATA "/paste-refused-after-three-objects.bin");
    ASSERT_EQ(found.size(), 1389u);
    WriteBytes(ClipboardFile(), found);
    QuickBoxCloser boxes;
    EXPECT_LT(Command(kPaste), 0);
    EXPECT_EQ(Count(), before);
}

// A record's font size is a 32-bit field, the property a 16-bit value: a pasted record
// with a size no property could set gets the size the property would (its low 16 bits).
// However large the size, the font the object draws with is at most 1,000 points high:
// with one byte of a stored 8 mutated into a size of a few thousand points, the paste
// itself was quick but the platform took seconds to paint the button's caption.
TEST_F(PasteRecordsFuzz, APastedRecordsFontSizeIsBoundedAndItsFontNoTallerThanAScreen) {
    struct Case {
        UINT stored, kept;
    };
    const Case cases[] = {{0x12345678, 0x5678}, {0x2008, 0x2008}, {72, 72}};
    QuickBoxCloser boxes;
    for (const Case& c : cases) {
        HCTL button = Placed("KVTestButton", 10, 10, 30, 20);
        button->fontSize = c.stored;
        for (HCTL selected : Selected()) IOBJSetSelected(selected, FALSE);
        IOBJSetSelected(button, TRUE);
        ASSERT_EQ(Command(kCopy), 0);
        const int before = Count();
        ASSERT_EQ(Command(kPaste), 0);
        ASSERT_EQ(Count(), before + 1);
        IObject* pasted = Record(form)->objects[Count() - 1];
        ASSERT_NE(pasted, button);
        EXPECT_EQ(pasted->fontSize, c.kept) << std::hex << c.stored;
        LOGFONTA font{};
        ASSERT_TRUE(GetObjectA(IOBJGetFontHandle(pasted), sizeof font, &font)) << std::hex << c.stored;
        EXPECT_EQ(font.lfHeight, -MulDiv(int(std::min(c.kept, kLargestFontPoints)), 96, 72)) << std::hex << c.stored;
    }
}

// The block a fuzz run found slow to paste (3 to 4.5 s, nearly all of it the paint): a
// mutated byte gave one of its objects a font size of thousands of points. It pastes, and
// every pasted object's font is at most 1,000 points high.
TEST_F(PasteRecordsFuzz, ABlockWithAFontOfThousandsOfPointsPastesWithFontsNoTallerThanAScreen) {
    CopyEightObjects();
    const int before = Count();
    const std::vector<uint8_t> found = ReadBytes(KV_TEST_DATA "/paste-font-of-thousands-of-points.bin");
    ASSERT_EQ(found.size(), 1392u);
    WriteBytes(ClipboardFile(), found);
    QuickBoxCloser boxes;
    ASSERT_EQ(Command(kPaste), 0);
    ASSERT_GT(Count(), before);
    UINT largest = 0;
    for (int i = before; i < Count(); ++i) {
        IObject* pasted = Record(form)->objects[i];
        largest = std::max(largest, pasted->fontSize);
        LOGFONTA font{};
        if (!IOBJGetFontHandle(pasted)) continue;  // an object without a window makes no font
        ASSERT_TRUE(GetObjectA(IOBJGetFontHandle(pasted), sizeof font, &font)) << i;
        EXPECT_GE(font.lfHeight, -MulDiv(int(kLargestFontPoints), 96, 72)) << i << ": size " << pasted->fontSize;
    }
    EXPECT_GT(largest, kLargestFontPoints) << "the block's large size is kept as it was stored";
}

}  // namespace
