/*
 * Checks the opcode length table, the opcode names and the measuring of single instructions
 * against data written out by hand. The length test expands the documented ranges into one
 * expected length per opcode and compares that with the table. The name tests look up chosen
 * codes, the entry after the last opcode, and all pairs for duplicates. The measuring test feeds
 * raw instruction bytes to MeasureInstruction, where a result of 0 means that the bytes hold no
 * complete, known instruction.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include "pcode/OpcodeTables.h"

namespace {

// The instruction lengths as documented, one row per length, written independently of
// the instruction list so that a wrong operand layout in the list shows up here.
const struct { int length; const char* codes; } kDocumentedLengths[] = {
    {2, "0-3 5 13-14 55-100 103 108 110-139 155-157 159 162 180 183 194-199 201-205 207-211 213-215 "
        "217-218 220-223 225 227-238 240-245 247-249 258-266 270-276 278-297 305-308 311 347 362-366 "
        "389-397 400-437 439-440 443 448"},
    {3, "6 8-9 15-18 23 25 27-30 35 37 39 41 43-46 51 53 101 140 142 144 146 148 153 163 165-169 176 185 "
        "187 216 250 252 254 256 316 328-332 339 341 343 345 367 369 371 373 376 378 380 382 384 386 398"},
    {4, "4 7 10 19-22 24 26 31-34 36 38 40 42 47-50 52 54 102 104-106 141 143 145 147 149 152 154 158 "
        "160-161 164 170-175 177-178 181-182 184 186 188-189 193 200 206 212 219 224 226 239 246 251 253 "
        "255 257 267 269 277 299-300 309 312 314 317-321 326 333-338 340 342 344 346 348-349 368 370 372 "
        "374 377 379 381 383 385 387-388 399 438 441-442 447 449-450"},
    {5, "445"},
    {6, "11 107 109 150 179 190-191 298 301-304 310 313 315 322-325 327 446"},
    {8, "192 375"},
    {10, "12 151 350-355"},
    {12, "356-361"},
    {255, "268 444"},
};

TEST(OpcodeTables, LengthsMatchTheDocumentedTableForEveryOpcode) {
    int expected[kOpcodeCount];
    // No real length is -1, so an opcode that the documented rows leave out fails the comparison
    // instead of passing unnoticed.
    std::fill(std::begin(expected), std::end(expected), -1);
    for (const auto& row : kDocumentedLengths) {
        std::istringstream in(row.codes);
        std::string item;
        while (in >> item) {
            // An item is a single code or an inclusive range. "13-14" gives first 13 and last 14,
            // while "5" has no dash, so substr takes the whole item and last equals first.
            size_t dash = item.find('-');
            int first = std::stoi(item.substr(0, dash));
            int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
            // Nothing checks the index here, so the rows must name codes below kOpcodeCount only.
            // A code listed in two rows would silently keep the length of the later one.
            for (int code = first; code <= last; ++code) expected[code] = row.length;
        }
    }
    for (int code = 0; code < kOpcodeCount; ++code)
        EXPECT_EQ(OpcodeLengthTable[code], expected[code]) << GetOpcodeName(code) << " (" << code << ")";
}

TEST(OpcodeTables, NamesAreFoundByCodeAndUnknownCodesAreIllegal) {
    const struct { uint32_t code; const char* name; } cases[] = {
        {0, "HALT"}, {1, "LT_STR_BIN"}, {14, "PUSHZ8"}, {163, "PUSH_ADDR_B"}, {164, "PUSH_ADDR_W"},
        {187, "ARRAY_INDEX&SAVE_B"}, {268, "ON_GOTO"}, {290, "NULL"}, {401, "PUSHI_0"}, {432, "PUSHI_31"},
        {445, "CALLXM_B"}, {450, "STORE_LOC4"}, {451, "Illegal OpCode"}, {666, "Illegal OpCode"},
        {0xFFFFFFFF, "Illegal OpCode"},
    };
    // A code without an entry yields the text "Illegal OpCode" and not a null pointer, even for
    // 0xFFFFFFFF, so callers can print the result directly.
    for (const auto& c : cases) EXPECT_STREQ(GetOpcodeName(c.code), c.name) << c.code;
    // The name table has one entry more than there are opcodes, and that closing entry must carry
    // kIllegalOpcodeCode.
    EXPECT_EQ(OpcodeNameTable[kOpcodeCount].code, kIllegalOpcodeCode);
}

TEST(OpcodeTables, EveryOpcodeHasADistinctName) {
    for (uint32_t a = 0; a < kOpcodeCount; ++a)
        for (uint32_t b = a + 1; b < kOpcodeCount; ++b)
            ASSERT_STRNE(GetOpcodeName(a), GetOpcodeName(b)) << a << " " << b;
}

TEST(OpcodeTables, MeasureStepsOverVariableLengthsAndRefusesWhatDoesNotFit) {
    // Opcodes are stored low byte first, so 0x0C 0x01 is 0x010C = 268. Its documented length of
    // 255 stands for a variable size, which comes from the word after the opcode: 2 + 6 = 8 bytes.
    const uint8_t onGoto[] = {0x0C, 0x01, 0x06, 0x00, 0x02, 0x00, 0x04, 0x00};     // L = 6: two entries
    EXPECT_EQ(MeasureInstruction(onGoto, sizeof onGoto, 0), 8u);
    EXPECT_EQ(MeasureInstruction(onGoto, 7, 0), 0u);                               // table cut short
    // 0xBC 0x01 is 444, the other opcode with the documented length 255.
    const uint8_t lockList[] = {0xBC, 0x01, 0x07, 0x00, 1, 2, 3, 0};               // L = 7: 8 bytes
    EXPECT_EQ(MeasureInstruction(lockList, sizeof lockList, 0), 8u);
    const uint8_t zeroCount[] = {0xBC, 0x01, 0x00, 0x00};                           // could never advance
    EXPECT_EQ(MeasureInstruction(zeroCount, sizeof zeroCount, 0), 0u);
    // Opcode 11 has the fixed length 6, two bytes of opcode and four of operand, so a buffer of 5
    // bytes cuts the operand short and must give 0.
    const uint8_t pushi4[] = {0x0B, 0x00, 1, 2, 3, 4};
    EXPECT_EQ(MeasureInstruction(pushi4, sizeof pushi4, 0), 6u);
    EXPECT_EQ(MeasureInstruction(pushi4, 5, 0), 0u);
    const uint8_t unknown[] = {0xC3, 0x01};                                          // 451
    EXPECT_EQ(MeasureInstruction(unknown, sizeof unknown, 0), 0u);
    // A single byte cannot even hold the opcode word, so the size has to be tested before the
    // opcode is read.
    EXPECT_EQ(MeasureInstruction(unknown, 1, 0), 0u);
}

}  // namespace
