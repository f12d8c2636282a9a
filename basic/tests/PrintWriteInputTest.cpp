// Print # and Write # to real files, and Input #, Line Input # and Input$ reading them.
#include "FileFixture.h"
#include <utility>
#include "OutputChannel.h"

namespace {

// These are modes for opening a file, not file numbers; the tests mostly use file 1.
constexpr int kInput = 1, kOutput = 2;
// Separators that follow a printed item: 1 moves on to the next print zone and 3 ends the line.
// The plain 0 used below leaves the position right after the item.
constexpr int32_t kZone = 1, kLineEnd = 3;

struct PrintWriteInput : FileFixture {
    // Runs one output statement to file 1 made of the given item calls.
    template <class Items> void Statement(Items items) {
        // The item calls name no file of their own. They write to the one chosen by OutputInit, so
        // they must stand between it and OutputTerm.
        OutputInit(Ctx(), 1);
        items();
        OutputTerm(Ctx());
    }
    // The descriptor is made for one call and freed straight after it, so the tests can pass plain
    // C++ strings without tracking ownership.
    void PrintText(const std::string& text, int32_t separator) {
        ZEL_STRING_DESCR d = Descr(text);
        PrintString(Ctx(), &d, separator);
        ZelFreeDescr(&d);
    }
    void WriteText(const std::string& text) {
        ZEL_STRING_DESCR d = Descr(text);
        WriteString(Ctx(), &d);
        ZelFreeDescr(&d);
    }
    // File 1 is closed before it is read back, so the complete output is on disk and the number is
    // free for another Open. Nothing more can be printed to the file after this call.
    std::string Written(const std::string& name) {
        CloseStatement(Ctx(), 1);
        return folder.Read(name);
    }
};

TEST_F(PrintWriteInput, PrintNumbersZonesAndLineEnds) {
    ASSERT_EQ(Open("p.txt", kOutput, 1), 0);
    Statement([&] { PrintInteger(Ctx(), 5, 0); PrintInteger(Ctx(), -5, kLineEnd); });
    Statement([&] { PrintText("a", kZone); PrintText("b", kLineEnd); });
    Statement([&] {});
    Statement([&] { PrintText("half", 0); });
    Statement([&] { PrintText("line", kLineEnd); });
    // Numbers carry a blank for the missing sign and one behind. "a" is filled up with 13 blanks
    // to the 14-column zone. The statement without items still writes a line end, while "half"
    // with separator 0 leaves its line open for the next statement.
    EXPECT_EQ(Written("p.txt"), " 5 -5 \r\na" + std::string(13, ' ') + "b\r\n\r\nhalfline\r\n");
}

TEST_F(PrintWriteInput, WidthWrapsItemsSpcAndTab) {
    ASSERT_EQ(Open("w.txt", kOutput, 1), 0);
    WidthStatement(Ctx(), 10, 1);
    // With a width of 10, the 8 characters plus "abc" would reach 11, so the whole item moves to a
    // new line instead of being split.
    Statement([&] { PrintText("12345678", 0); PrintText("abc", kLineEnd); });
    // Spc wraps by itself: 7 columns plus 5 blanks make 12, and the 2 beyond the width become the
    // indent of the next line.
    Statement([&] { PrintText("1234567", 0); Spc(Ctx(), 5); PrintText("x", kLineEnd); });
    // Tab(5) fills columns 3 and 4 so that "t" lands in column 5. Tab(2) then lies behind the
    // position, so it starts a new line and puts "u" in column 2.
    Statement([&] { PrintText("12", 0); Tab(Ctx(), 5); PrintText("t", 0); Tab(Ctx(), 2); PrintText("u", kLineEnd); });
    // At the start of a line Tab(0) adds nothing, as the position already is column 1.
    Statement([&] { Tab(Ctx(), 0); PrintText("v", kLineEnd); });
    EXPECT_EQ(Written("w.txt"), "12345678\r\nabc\r\n1234567\r\n  x\r\n12  t\r\n u\r\nv\r\n");
}

TEST_F(PrintWriteInput, WriteMatchesWhatPythonCsvReads) {
    ASSERT_EQ(Open("records.csv", kOutput, 1), 0);
    Statement([&] { WriteInteger(Ctx(), 1); WriteText("x"); WriteDouble(Ctx(), 2.5); });
    Statement([&] { WriteInteger(Ctx(), -32768); WriteLong(Ctx(), 2147483647); WriteText("a b"); WriteSingle(Ctx(), -1.25f); });
    Statement([&] { WriteText(""); WriteDouble(Ctx(), 1000000.5); WriteText("comma, inside"); });
    // The expected bytes come from a data file, so the values written above and that file have to
    // be changed together.
    EXPECT_EQ(Written("records.csv"), TempFolder::ReadFile(std::string(KVVB_TEST_DATA) + "/write-records.csv"));
}

TEST_F(PrintWriteInput, WriteVariantsOfEveryKind) {
    ASSERT_EQ(Open("v.txt", kOutput, 1), 0);
    ZEL_VARIANT values[] = {VNull(), VEmpty(), VDate(0.5), VDate(36526), VDate(36526.75), VCurrency(123450), VInt(7)};
    Statement([&] { for (auto& v : values) WriteVariant(Ctx(), &v); });
    // Empty writes nothing between its commas. A date of 0.5 has only a time, 36526 only a day,
    // and 36526.75 both, three quarters of a day being 18:00. The scaled Currency 123450 appears
    // as 12.345.
    EXPECT_EQ(Written("v.txt"), "#NULL#,,#12:00:00#,#2000-01-01#,#2000-01-01 18:00:00#,12.345,7\r\n");
    ASSERT_EQ(Open("v.txt", kOutput, 1), 0);
    ZEL_VARIANT object{};
    object.type = kVtObject;
    // The statement is spelled out here because the error has to be checked after the item and
    // before OutputTerm ends the statement.
    OutputInit(Ctx(), 1);
    PrintVariant(Ctx(), &object, 0);
    EXPECT_EQ(Raised(), 13);
    OutputTerm(Ctx());
}

TEST_F(PrintWriteInput, OutputToAFileNotOpenForOutput) {
    folder.Write("in.txt", "x");
    ASSERT_EQ(Open("in.txt", kInput, 1), 0);
    // File 1 is open but only for input, which gives 54, while file 2 is not open at all, which
    // gives 52.
    OutputInit(Ctx(), 1);
    EXPECT_EQ(Raised(), 54);
    OutputInit(Ctx(), 2);
    EXPECT_EQ(Raised(), 52);
    OutputInit(Ctx(), -1);
    EXPECT_EQ(Raised(), 52) << "no emit callback";
}

TEST_F(PrintWriteInput, WriteThenInputRoundTripsEveryType) {
    ASSERT_EQ(Open("round.txt", kOutput, 1), 0);
    ZEL_VARIANT date = VDate(36526.75), null = VNull(), text = VString("q r");
    // One statement writes nine fields to a single line, and the calls further down must read them
    // in the same order and types. "a, b" holds a comma on purpose: it comes back whole only
    // because strings are written in quotes.
    Statement([&] {
        WriteInteger(Ctx(), -123); WriteLong(Ctx(), 70000); WriteSingle(Ctx(), 1.5f); WriteDouble(Ctx(), -2.25e10);
        WriteCurrency(Ctx(), 98765); WriteText("a, b"); WriteVariant(Ctx(), &date); WriteVariant(Ctx(), &null);
        WriteVariant(Ctx(), &text);
    });
    ClearValue(Ctx(), &text);
    CloseStatement(Ctx(), 1);
    ASSERT_EQ(Open("round.txt", kInput, 1), 0);
    int16_t i = 0; int32_t l = 0; float s = 0; double d = 0; int64_t c = 0;
    ZEL_STRING_DESCR str{};
    ZEL_VARIANT v1{}, v2{}, v3{};
    FileInputInit(Ctx(), 1);
    InputInteger(Ctx(), &i); InputLong(Ctx(), &l); InputSingle(Ctx(), &s); InputDouble(Ctx(), &d);
    InputCurrency(Ctx(), &c); InputStringField(Ctx(), &str); InputVariant(Ctx(), &v1); InputVariant(Ctx(), &v2);
    InputVariant(Ctx(), &v3);
    InputTerm(Ctx());
    ASSERT_EQ(Raised(), 0);
    // Exact comparison is fine for the floating-point values, since 1.5 and -2.25e10 have exact
    // binary forms. The Currency 98765 is the scaled form of 9.8765.
    EXPECT_EQ(i, -123); EXPECT_EQ(l, 70000); EXPECT_EQ(s, 1.5f); EXPECT_EQ(d, -2.25e10); EXPECT_EQ(c, 98765);
    EXPECT_EQ(Take(str), "a, b");
    EXPECT_EQ(v1.type, kVtDate); EXPECT_EQ(v1.value.r8, 36526.75);
    EXPECT_EQ(v2.type, kVtNull);
    EXPECT_EQ(v3.type, kVtString); EXPECT_EQ(TextOf(v3), "q r");
    ClearValue(Ctx(), &v3);
    // Reading the last field also uses up its line end, so the file is at its end and a further
    // read raises 62.
    EXPECT_EQ(EofFunction(Ctx(), 1), -1);
    FileInputInit(Ctx(), 1);
    InputInteger(Ctx(), &i);
    EXPECT_EQ(Raised(), 62) << "past the last field";
}

// Unquoted fields read into Variants take the narrowest type their text fits: a short
// fraction is Currency, a type suffix names the type, #...# is a date.
TEST_F(PrintWriteInput, InputIntoVariantsTakesTheTypeTheTextNames) {
    folder.Write("kinds.txt", "12,70000,1.25,1.234567,3%,4&,2.5!,2.5#,2.5@,#1995-01-02#,12x,\r\n");
    struct Case { uint16_t type; double value; } cases[] = {
        {kVtInteger, 12}, {kVtLong, 70000}, {kVtCurrency, 1.25}, {kVtDouble, 1.234567}, {kVtInteger, 3},
        {kVtLong, 4}, {kVtSingle, 2.5}, {kVtDouble, 2.5}, {kVtCurrency, 2.5}, {kVtDate, 34701},
        {kVtString, 0}, {kVtEmpty, 0}};
    // 70000 exceeds an Integer and becomes Long. 1.25 fits the four decimals of Currency, but
    // 1.234567 does not and becomes Double. "12x" is no number and stays text, and the empty field
    // after the last comma gives Empty.
    ASSERT_EQ(Open("kinds.txt", kInput, 1), 0);
    FileInputInit(Ctx(), 1);
    for (const Case& c : cases) {
        ZEL_VARIANT v{};
        InputVariant(Ctx(), &v);
        ASSERT_EQ(Raised(), 0);
        EXPECT_EQ(v.type, c.type) << c.value;
        ZEL_VARIANT asDouble{};
        if (c.type != kVtString && c.type != kVtEmpty) {
            // Converting to Double lets one comparison serve the numeric and date types; a
            // Currency of 2.5 arrives as 2.5 and not as its scaled 25000.
            ASSERT_EQ(ZelVariantChangeType(&asDouble, &v, 0, kVtDouble), 0);
            EXPECT_DOUBLE_EQ(asDouble.value.r8, c.value);
        }
        if (c.type == kVtString) EXPECT_EQ(TextOf(v), "12x");
        ClearValue(Ctx(), &v);
    }
    InputTerm(Ctx());
}

TEST_F(PrintWriteInput, InputFieldsLinesAndGivingBackReadAhead) {
    folder.Write("in.txt", "12, abc ,\"x,y\"\r\n  lead\nlf\r\n2.7,40000,#abc,#NULL#\r\n" + std::string(300, 'z') +
                               "\r\nend\x1Ahidden");
    ASSERT_EQ(Open("in.txt", kInput, 1), 0);
    int16_t i = 0;
    ZEL_STRING_DESCR a{}, b{}, line{};
    FileInputInit(Ctx(), 1);
    InputInteger(Ctx(), &i); InputStringField(Ctx(), &a); InputStringField(Ctx(), &b);
    InputTerm(Ctx());
    // Blanks before an unquoted field are dropped, but the one behind "abc" is kept. The quotes
    // protect the comma in "x,y".
    EXPECT_EQ(i, 12); EXPECT_EQ(Take(a), "abc "); EXPECT_EQ(Take(b), "x,y");
    // The first line has 14 characters and a two-byte line end, so the next unread byte is number
    // 17, counted from 1. Bytes buffered beyond that must not move the position.
    EXPECT_EQ(SeekFunction(Ctx(), 1), 17) << "the read-ahead is given back";
    FileInputInit(Ctx(), 1);
    LineInput(Ctx(), &line);
    InputTerm(Ctx());
    // A lone line feed does not end a line; it stays in the text up to the CR LF. The exchange
    // leaves line empty, so the next LineInput does not receive a descriptor whose text Take has
    // already consumed.
    EXPECT_EQ(Take(std::exchange(line, ZEL_STRING_DESCR{})), "  lead\nlf");
    FileInputInit(Ctx(), 1);
    InputInteger(Ctx(), &i);
    // 2.7 arrives as 2, not as the 3 that rounding would give, and the rest of the field is
    // skipped.
    EXPECT_EQ(i, 2);
    InputInteger(Ctx(), &i);
    EXPECT_EQ(Raised(), 6) << "40000 overflows an Integer";
    ZEL_VARIANT v{};
    // The overflowing field has been used up despite its error, so reading goes on with "#abc".
    // Without a closing # it is no date and stays text.
    FileInputInit(Ctx(), 1);
    InputVariant(Ctx(), &v);
    EXPECT_EQ(v.type, kVtString); EXPECT_EQ(TextOf(v), "#abc");
    ClearValue(Ctx(), &v);
    InputVariant(Ctx(), &v);
    EXPECT_EQ(v.type, kVtNull);
    // Reading #NULL# also used up its line end, so this call gets the full line of 300 characters
    // and not an empty remainder.
    LineInput(Ctx(), &line);
    EXPECT_EQ(Take(std::exchange(line, ZEL_STRING_DESCR{})), std::string(300, 'z'));
    LineInput(Ctx(), &line);
    EXPECT_EQ(Take(std::exchange(line, ZEL_STRING_DESCR{})), "end") << "Ctrl+Z ends the data";
    LineInput(Ctx(), &line);
    EXPECT_EQ(Raised(), 62);
}

TEST_F(PrintWriteInput, InputDollarTakesBytesExactly) {
    folder.Write("b.txt", "ab,\r\ncd");
    ASSERT_EQ(Open("b.txt", kInput, 1), 0);
    EXPECT_EQ(Take(InputBytesString(Ctx(), 0, 1)), "");
    // Unlike field input, the count takes commas and line ends as ordinary bytes, so 5 bytes reach
    // through the CR LF and leave the position at 6.
    EXPECT_EQ(Take(InputBytesString(Ctx(), 5, 1)), "ab,\r\n");
    EXPECT_EQ(SeekFunction(Ctx(), 1), 6);
    // Only the two bytes "cd" remain, so asking for 10 raises 62. A negative count is an illegal
    // argument and gives 5 instead.
    InputBytesString(Ctx(), 10, 1);
    EXPECT_EQ(Raised(), 62);
    InputBytesString(Ctx(), -1, 1);
    EXPECT_EQ(Raised(), 5);
    CloseStatement(Ctx(), 1);
    ASSERT_EQ(Open("b.txt", 4, 2), 0);
    InputBytesString(Ctx(), 1, 2);
    EXPECT_EQ(Raised(), 62) << "Input$ on a Binary file";
}

}  // namespace
