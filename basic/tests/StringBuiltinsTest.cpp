// The text built-ins, called as the interpreter calls them.
#include "BuiltinEntries.h"
#include <deque>
#include "BasicStrings.h"
#include "BuiltinFixture.h"

namespace {

struct StringBuiltins : BuiltinFixture {
    // A descriptor the test owns, freed at TearDown.
    ZEL_STRING_DESCR* S(const std::string& text) {
        owned.push_back(Descr(text));
        return &owned.back();
    }
    // The text is copied out before the variant is cleared. Clearing works through the by-value
    // parameter, so a caller should not read or clear its own variant's string afterwards.
    std::string VText(ZEL_VARIANT v) { std::string s = ::TextOf(v); ZelVariantClear(&v); return s; }
    void TearDown() override {
        for (auto& d : owned) ZelFreeDescr(&d);
        BuiltinFixture::TearDown();
    }
    // A deque keeps its elements in place when it grows at the end. With a vector, the second S in
    // a call such as InstrBinary could move the first descriptor and leave its pointer dangling.
    std::deque<ZEL_STRING_DESCR> owned;
};

TEST_F(StringBuiltins, SubstringsCheckTheirRanges) {
    EXPECT_EQ(Take(LeftString(Ctx(), S("abcde"), 0)), "");
    // A length beyond the end is cut back to the five characters there are; only a negative one
    // raises an error.
    EXPECT_EQ(Take(LeftString(Ctx(), S("abcde"), 9)), "abcde");
    LeftString(Ctx(), S("abc"), -1);
    EXPECT_EQ(Raised(), 5);
    EXPECT_EQ(Take(RightString(Ctx(), S("abcde"), 2)), "de");
    // Positions count from 1. Start 6 is just past the five characters and gives an empty string,
    // while start 0 below is an error.
    EXPECT_EQ(Take(MidString(Ctx(), S("abcde"), 6, 2)), "");
    EXPECT_EQ(Take(MidString(Ctx(), S("abcde"), 2, 3)), "bcd");
    EXPECT_EQ(Take(MidStringRest(Ctx(), S("abcde"), 4)), "de");
    MidString(Ctx(), S("abcde"), 0, 1);
    EXPECT_EQ(Raised(), 5);
    ZEL_VARIANT r, null = VNull(), number = VDouble(12.5);
    // Null passes through as Null without an error. A number is turned into text first: 12.5
    // becomes "12.5", whose rest from position 2 is "2.5".
    MidVariant(&r, Ctx(), &null, 1, 1);
    EXPECT_EQ(r.type, kVtNull);
    EXPECT_EQ(VText(*MidVariantRest(&r, Ctx(), &number, 2)), "2.5");
    EXPECT_EQ(VText(*LeftVariant(&r, Ctx(), &number, 2)), "12");
    EXPECT_EQ(Raised(), 0);
}

TEST_F(StringBuiltins, MidStatementOverwritesWithoutChangingTheLength) {
    ZEL_STRING_DESCR* target = S("abc");
    // From position 2 only two characters fit, so "wx" replaces "bc" and the rest of the source is
    // dropped.
    MidAssign2(Ctx(), S("wxyz"), 2, target);
    EXPECT_EQ(std::string(::TextOf(target)), "awx");
    MidAssign(Ctx(), S("Q"), 0, 1, target);
    EXPECT_EQ(Raised(), 5);
    MidAssign(Ctx(), S("Q"), 1, 4, target);
    EXPECT_EQ(Raised(), 5);
    char fixed[5] = {'1', '2', '3', '4', '5'};
    // The buffer has no terminating zero, so its size is passed along. Writing from position 4 of
    // five bytes leaves room for exactly "ab".
    MidAssignFixed(Ctx(), S("ab"), 5, 4, 5, fixed);
    EXPECT_EQ(std::string(fixed, 5), "123ab");
    ZEL_VARIANT v = VLong(12345);
    MidAssign2Variant(Ctx(), S("99"), 1, &v);   // converted to a String in place
    EXPECT_EQ(v.type, kVtString);
    EXPECT_EQ(VText(v), "99345");
    // A Null target cannot be overwritten and raises 94, unlike MidVariant, which hands a Null
    // source back quietly.
    ZEL_VARIANT null = VNull();
    MidAssignVariant(Ctx(), S("x"), 1, 1, &null);
    EXPECT_EQ(Raised(), 94);
}

// One-character results share one read-only text per character; Mid, LSet and RSet
// give such a String a text of its own before writing, so the next result is unchanged.
TEST_F(StringBuiltins, OneCharacterResultsAreSharedAndCopiedBeforeWriting) {
    ZEL_STRING_DESCR a = ChrString(Ctx(), 65), b = MidString(Ctx(), S("xAy"), 2, 1);
    EXPECT_TRUE(IsSharedCharacterText(a));
    // Compares the text members themselves, not the characters: both results must refer to the
    // same stored "A".
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.kind, ZEL_DESCR_BORROWED_A);
    MidAssign(Ctx(), S("Q"), 1, 1, &a);
    LSet(Ctx(), S("W"), &b);
    // Taken after a and b were written to, so this "A" comes from the shared text again. Each of
    // the three writers gets its own shared result to detach from.
    ZEL_STRING_DESCR c = LeftString(Ctx(), S("Ax"), 1);
    RSet(Ctx(), S("V"), &c);
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(Take(a), "Q");
    EXPECT_EQ(Take(b), "W");
    EXPECT_EQ(Take(c), "V");
    EXPECT_EQ(Take(ChrString(Ctx(), 65)), "A") << "the shared text is unchanged";
    // Code 0 gives a string of length one holding a zero byte, which a plain "" literal could not
    // express.
    EXPECT_EQ(Take(ChrString(Ctx(), 0)), std::string(1, '\0'));
}

TEST_F(StringBuiltins, TrimCaseAndCharacters) {
    // Only spaces are trimmed; the tab stays.
    EXPECT_EQ(Take(TrimString(Ctx(), S("\t "))), "\t");
    EXPECT_EQ(Take(LTrimString(Ctx(), S("  a "))), "a ");
    EXPECT_EQ(Take(RTrimString(Ctx(), S("    "))), "");
    EXPECT_EQ(Take(UCaseString(Ctx(), S("abC1"))), "ABC1");
    EXPECT_EQ(Take(LCaseString(Ctx(), S(""))), "");
    ZEL_VARIANT r, null = VNull();
    EXPECT_EQ(UCaseVariant(&r, Ctx(), &null)->type, kVtNull);
    // The byte must come back unsigned, as 233 rather than a negative number.
    EXPECT_EQ(Asc(Ctx(), S("\xE9")), 0xE9);
    Asc(Ctx(), S(""));
    EXPECT_EQ(Raised(), 5);
    EXPECT_EQ(Take(ChrString(Ctx(), 65)), "A");
    ChrString(Ctx(), 256);
    EXPECT_EQ(Raised(), 5);
    EXPECT_EQ(Len(Ctx(), S("\x81\x40z")), 3);   // bytes: the shipped engine is not double-byte
    ZEL_VARIANT number = VInt(-12);
    // The length is that of the number's text, "-12", hence 3.
    EXPECT_EQ(LenVariant(&r, Ctx(), &number)->value.i4, 3);
    EXPECT_EQ(LenVariant(&r, Ctx(), &null)->type, kVtNull);
}

TEST_F(StringBuiltins, SearchIsBinaryOrCaseBlind) {
    // An empty sought string is found at the start position itself, as long as that lies within
    // the text: 3 works for "abc", 4 gives 0.
    EXPECT_EQ(InstrBinaryFrom(Ctx(), 3, S("abc"), S(""), 0), 3);
    EXPECT_EQ(InstrBinaryFrom(Ctx(), 4, S("abc"), S(""), 0), 0);
    EXPECT_EQ(InstrBinary(Ctx(), S("abcabc"), S("ca"), 0), 3);
    // Matches may overlap, so searching "aaaa" from 2 finds "aa" right there.
    EXPECT_EQ(InstrBinaryFrom(Ctx(), 2, S("aaaa"), S("aa"), 0), 2);
    EXPECT_EQ(InstrBinaryFrom(Ctx(), 4, S("abcab"), S("ab"), 0), 4);
    // From position 5 only "b" is left, too short to hold "ab"; from 4 the match may end on the
    // last character.
    EXPECT_EQ(InstrBinaryFrom(Ctx(), 5, S("abcab"), S("ab"), 0), 0);
    EXPECT_EQ(InstrBinary(Ctx(), S("a\xC8"), S("\xC8"), 0), 2);
    InstrBinaryFrom(Ctx(), 0, S("abc"), S("a"), 0);
    EXPECT_EQ(Raised(), 5);
    ZEL_VARIANT r, text = VString("abc"), sought = VString("B"), null = VNull();
    // With 1 as the last argument case is ignored and "B" matches the b at 2; with 0 the bytes
    // differ and the answer is 0, still as a Long.
    EXPECT_EQ(Instr(&r, Ctx(), &text, &sought, 1)->value.i4, 2);
    EXPECT_EQ(Instr(&r, Ctx(), &text, &sought, 0)->value.i4, 0);
    EXPECT_EQ(r.type, kVtLong);
    EXPECT_EQ(InstrFrom(&r, Ctx(), 1, &null, &sought, 0)->type, kVtNull);
    InstrFrom(&r, Ctx(), 0, &text, &sought, 0);
    EXPECT_EQ(Raised(), 5);
    ZelVariantClear(&text);
    ZelVariantClear(&sought);
}

TEST_F(StringBuiltins, StrCompOrdersByBytesOrWithoutCase) {
    ZEL_VARIANT r, a = VString("a"), b = VString("B"), null = VNull(), one = VInt(1);
    // Without case a sorts before b, giving -1. By bytes 'a' is 0x61 and 'B' is 0x42, so the order
    // turns round and the next line expects 1.
    EXPECT_EQ(StrComp(&r, Ctx(), &a, &b, 1)->value.i2, -1);
    EXPECT_EQ(StrComp(&r, Ctx(), &a, &b, 0)->value.i2, 1);
    EXPECT_EQ(r.type, kVtInteger);
    EXPECT_EQ(StrComp(&r, Ctx(), &null, &b, 0)->type, kVtNull);
    EXPECT_EQ(StrComp(&r, Ctx(), &one, &one, 0)->value.i2, 0);
    StrComp(&r, Ctx(), &a, &b, 2);
    EXPECT_EQ(Raised(), 5);
    ZelVariantClear(&a);
    ZelVariantClear(&b);
}

TEST_F(StringBuiltins, RepetitionAndPadding) {
    ZEL_VARIANT xyz = VString("xyz"), code = VInt(321), empty = VString("");
    EXPECT_EQ(Take(StringString(Ctx(), 3, &xyz)), "xxx");
    // A numeric code is reduced to one byte: 321 - 256 = 65, the letter A. ChrString, by contrast,
    // refuses 256.
    EXPECT_EQ(Take(StringString(Ctx(), 2, &code)), "AA");
    StringString(Ctx(), -1, &xyz);
    EXPECT_EQ(Raised(), 5);
    // An empty string has no first character to repeat, so even a count of 1 is an error.
    StringString(Ctx(), 1, &empty);
    EXPECT_EQ(Raised(), 5);
    EXPECT_EQ(Take(SpaceString(Ctx(), 3)), "   ");
    ZelVariantClear(&xyz);
    ZEL_STRING_DESCR* field = S("...");
    // The field keeps its three characters. A source that is too long loses its right end even
    // when right-aligned, giving "abc" and not "def"; a shorter one is padded with spaces.
    RSet(Ctx(), S("abcdef"), field);
    EXPECT_EQ(std::string(::TextOf(field)), "abc");
    RSet(Ctx(), S("a"), field);
    EXPECT_EQ(std::string(::TextOf(field)), "  a");
    LSet(Ctx(), S("b"), field);
    EXPECT_EQ(std::string(::TextOf(field)), "b  ");
    char fixed[4] = {'-', '-', '-', '-'};
    RSetFixed(Ctx(), S("xy"), 4, fixed);
    EXPECT_EQ(std::string(fixed, 4), "  xy");
    ZEL_VARIANT null = VNull();
    LSetVariant(Ctx(), S("x"), &null);
    EXPECT_EQ(Raised(), 94);
}

TEST_F(StringBuiltins, FieldsBetweenSeparators) {
    // Fields count from 1, and two adjacent separators enclose an empty field. Asking past the
    // last field, as with 4 below, also gives an empty string and not an error.
    EXPECT_EQ(Take(GetField(Ctx(), S("a,,c"), 2, S(","))), "");
    EXPECT_EQ(Take(GetField(Ctx(), S("a,,c"), 3, S(","))), "c");
    EXPECT_EQ(Take(GetField(Ctx(), S("a,,c"), 4, S(","))), "");
    // Each character of the last argument is a separator by itself, so ";" ends the first field
    // and "," the second.
    EXPECT_EQ(Take(GetField(Ctx(), S("a;b,c"), 2, S(",;"))), "b");
    // Missing fields are added using the first separator of the set: "a" has one field, so two
    // commas are needed before x becomes the third.
    EXPECT_EQ(Take(SetField(Ctx(), S("a"), 3, S("x"), S(",;"))), "a,,x");
    EXPECT_EQ(Take(SetField(Ctx(), S("a,bb,c"), 2, S("X"), S(","))), "a,X,c");
    GetField(Ctx(), S("a"), 0, S(","));
    EXPECT_EQ(Raised(), 5);
    // Field number 0 and an empty separator set are both refused with error 5.
    SetField(Ctx(), S("a"), 1, S("x"), S(""));
    EXPECT_EQ(Raised(), 5);
}

}  // namespace
