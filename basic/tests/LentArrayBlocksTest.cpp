// Blocks of arrays whose elements a call in progress held by reference when the array was
// ReDimmed or erased: kept while the call runs, then released with what the call stored
// in them (basic/tests/programs/lent_array_elements.bas shows what a program sees).
#include "HeapFigures.h"
#include "ProgramRunFixture.h"

namespace {

struct LentArrayBlocks : ProgramRunFixture {
    uint32_t HeapInUse() {
        HeapInfo info;
        EXPECT_TRUE(Describe(ZelGetInstanceHeap(instance), &info));
        return info.inUse;
    }
};

TEST_F(LentArrayBlocks, KeptBlocksAndTheTextsStoredInThemAreReleased) {
    const std::string source =
        "Type Pair\r\n    n As Long\r\n    s As String\r\nEnd Type\r\n"
        "Dim bag() As Pair\r\nDim names() As String\r\nDim v() As Variant\r\n"
        "Sub Grow(p As Pair)\r\n    ReDim Preserve bag(0 To 40)\r\n    p.s = String$(100, \"x\")\r\nEnd Sub\r\n"
        "Sub Shrink(x As String)\r\n    Erase names\r\n    x = String$(100, \"y\")\r\nEnd Sub\r\n"
        "Sub Clear(x As Variant)\r\n    ReDim v(0 To 1)\r\n    x = String$(100, \"z\")\r\nEnd Sub\r\n"
        "Sub Main\r\n    Dim i As Integer\r\n    For i = 1 To 50\r\n"
        "        ReDim bag(0 To 3)\r\n        Grow bag(1)\r\n"
        "        ReDim names(0 To 3)\r\n        Shrink names(2)\r\n"
        "        ReDim v(0 To 3)\r\n        Clear v(3)\r\n"
        "    Next i\r\n    Print UBound(bag); UBound(v); Len(bag(1).s)\r\nEnd Sub\r\n";
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    uint32_t settled = 0;
    for (int run = 0; run < 4; ++run) {
        ASSERT_EQ(RunModule(output), 0);
        EXPECT_EQ(printed, std::vector<std::string>{" 40  1  0 "});
        printed.clear();
        if (run == 1) settled = HeapInUse();
    }
    EXPECT_EQ(HeapInUse(), settled) << "kept blocks or their texts were not released";
}

}  // namespace
