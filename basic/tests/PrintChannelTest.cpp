// Print to the screen: the text of one statement reaches the host in one piece.
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "IntlSettings.h"

namespace {

std::vector<std::string> handed;

int16_t Collect(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    handed.push_back(text ? std::string(::TextOf(text)) : std::string("<none>"));
    return 0;
}

struct PrintChannel : BuiltinFixture {
    void SetUp() override {
        BuiltinFixture::SetUp();
        ApplyIntlSettings(IntlSettings{});
        handed.clear();
        ZelSetUserIOCallBack(handle, Collect);
    }
};

TEST_F(PrintChannel, NumbersTextsAndZonesMakeOneLine) {
    ScreenOutputInit(Ctx());
    PrintInteger(Ctx(), 5, 0);
    PrintInteger(Ctx(), -5, 1);
    ZEL_STRING_DESCR s = Descr("ab");
    PrintString(Ctx(), &s, 1);
    PrintDouble(Ctx(), 0.5, 0);
    PrintSingle(Ctx(), 1e8f, 0);
    PrintCurrency(Ctx(), 15000, 3);
    OutputTerm(Ctx());
    ZelFreeDescr(&s);
    ASSERT_EQ(handed.size(), 1u);
    // " 5 -5 " then a zone to column 14, "ab" then a zone to 28; the line end is removed.
    EXPECT_EQ(handed[0], " 5 -5         ab             .5  1E+8  1.5 ");
}

TEST_F(PrintChannel, VariantsSpcTabAndNestedStatements) {
    ScreenOutputInit(Ctx());
    ZEL_VARIANT null = VNull(), empty = VEmpty(), text = VString("x"), date = VDate(0.5);
    PrintVariant(Ctx(), &null, 0);
    PrintVariant(Ctx(), &empty, 0);
    Spc(Ctx(), 2);
    PrintVariant(Ctx(), &text, 0);
    Tab(Ctx(), 12);
    ScreenOutputInit(Ctx());   // a procedure called by an item prints a statement of its own
    PrintVariant(Ctx(), &date, 3);
    OutputTerm(Ctx());
    Tab(Ctx(), 0);
    PrintVariant(Ctx(), &text, 0);
    OutputTermFlags(Ctx(), 4);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], "12:00:00 PM");
    EXPECT_EQ(handed[1], "#NULL#  x  \r\nx");   // Tab(0) counts as Tab(1): a new line
    ZEL_VARIANT object{};
    object.type = kVtObject;
    ScreenOutputInit(Ctx());
    PrintVariant(Ctx(), &object, 0);
    EXPECT_EQ(Raised(), 13);
    OutputTerm(Ctx());
    ZelVariantClear(&text);
}

TEST_F(PrintChannel, TheLineEndIsCutUnlessTheHostKeepsLineEnds) {
    ScreenOutputInit(Ctx());
    PrintDelimiter(Ctx(), 3);
    OutputTerm(Ctx());
    ZelSetInstanceFlags(handle, 0x80);
    ScreenOutputInit(Ctx());
    PrintDelimiter(Ctx(), 3);
    OutputTerm(Ctx());
    EXPECT_EQ(handed, (std::vector<std::string>{"<none>", "\r\n"}));
}

}  // namespace
