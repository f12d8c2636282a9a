// The engine's own readers of what the window library would otherwise give it: string
// table texts and the case folding of symbol names, each compared with the window
// library's answer (this test program links it; the engine's library binds it late).
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "ResourceText.h"
#include "SymbolCase.h"

namespace {

TEST(ResourceText, GivesWhatLoadStringGivesForEveryBufferSize) {
    HMODULE module = GetModuleHandleA(nullptr);   // the engine's string table is linked in
    // Present texts (first and last of a block, a long one), a missing text inside a block
    // that has others, a block that does not exist, and the highest id.
    const UINT ids[] = {5, 6, 35, 53, 63, 1, 4, 12345, 65535};
    const int sizes[] = {1, 2, 8, 300};
    for (UINT id : ids) {
        for (int size : sizes) {
            char expected[300], actual[300];
            memset(expected, 'x', sizeof expected);
            memset(actual, 'y', sizeof actual);
            int expectedLength = LoadStringA(module, id, expected, size);
            int actualLength = LoadResourceText(module, id, actual, size);
            EXPECT_EQ(actualLength, expectedLength) << "id " << id << " size " << size;
            EXPECT_STREQ(actual, expected) << "id " << id << " size " << size;
        }
    }
    char text[300];
    ASSERT_GT(LoadResourceText(module, 53, text, sizeof text), 0);
    EXPECT_STREQ(text, "File '%.40s' not found");
}

TEST(ResourceText, RefusesBuffersWithoutRoom) {
    char untouched = 'z';
    EXPECT_EQ(LoadResourceText(GetModuleHandleA(nullptr), 5, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'z');
    EXPECT_EQ(LoadResourceText(GetModuleHandleA(nullptr), 5, nullptr, 10), 0);
}

TEST(SymbolLowerTable, FoldsEveryByteAsCharLowerDoes) {
    const unsigned char* table = SymbolLowerTable();
    EXPECT_EQ(table[0], 0);
    for (int c = 1; c < 256; ++c) {
        char one[2] = {static_cast<char>(c), 0};
        CharLowerA(one);
        EXPECT_EQ(table[c], static_cast<unsigned char>(one[0])) << "byte " << c;
    }
}

}  // namespace
