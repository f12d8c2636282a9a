// An OLE control's events on a running form: the control fires through its container's
// event sink, the engine fires the event of the container object with its arguments, and
// a Basic event procedure of the form runs with them; at design time nothing is fired.
#include "BoxAnswerer.h"
#include "OleContainerFixture.h"

namespace {

class OleEvents : public OleContainerTest {
protected:
    void SetUp() override {
        OleContainerTest::SetUp();
        control = Insert(kCreateControl, kControlName);
        ListenToForms();
    }
    void TearDown() override {
        TRFormAttrSet(instance, form, 3, kDesign);
        OleContainerTest::TearDown();
    }
    HCTL control = nullptr;
};

TEST_F(OleEvents, TheContainerListsTheControlsEventsWithTheirParameters) {
    ASSERT_TRUE(control);
    std::string names;
    for (UINT i = 0; i < IOBJGetEventCount(control); ++i) names += std::string(IOBJGetEventName(control, i)) + "(" + IOBJGetEventParms(control, i) + ") ";
    ASSERT_EQ(IOBJGetEventCount(control), 1u) << names;
    EXPECT_STREQ(IOBJGetEventName(control, 0), "Clicked");
    EXPECT_STREQ(IOBJGetEventParms(control, 0), "X As Long, Text As String");
}

// In place and on the run copy of the design form alike; at design time the sink refuses
// events and nothing reaches the form.
TEST_F(OleEvents, AnEventReachesTheRunningFormOnly) {
    ASSERT_TRUE(control);
    std::string expected = std::string(IOBJGetName(control)) + "_Clicked";
    for (UINT mode : {kRunInPlace, kRunOnCopy}) {
        SetMode(form, mode);
        std::wstring text = L"from the control";
        EXPECT_EQ(FireClicked(7, &text), S_OK) << mode;
        EXPECT_EQ(told, (std::vector<std::string>{"95 " + expected, "96 " + expected})) << mode;
        EXPECT_EQ(text, L"from the control") << "no procedure changed it";
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, kDesign), 0);
    }
    told.clear();
    std::wstring text = L"design";
    EXPECT_EQ(FireClicked(1, &text), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(told.empty());
}

TEST_F(OleEvents, AnEventRunsTheFormsBasicProcedureWithItsArgumentsByReference) {
    ASSERT_TRUE(control);
    ASSERT_EQ(IOBJSetScript(control, "Clicked", "Print Str(X) & \" \" & Text\r\nText = \"from Basic\"", FALSE), 0);
    for (UINT mode : {kRunInPlace, kRunOnCopy}) {
        SetMode(form, mode);
        std::wstring text = L"hello";
        EXPECT_EQ(FireClicked(12, &text), S_OK) << mode;
        EXPECT_EQ(printed, (std::vector<std::string>{" 12 hello"})) << mode;
        EXPECT_EQ(text, L"from Basic") << mode;
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, kDesign), 0);
    }
}

// The control's standard error event shows its box on a running form and reaches no
// procedure; at design time the sink refuses it before any box.
TEST_F(OleEvents, TheErrorEventShowsItsBoxAndRunsNoProcedure) {
    ASSERT_TRUE(control);
    ASSERT_EQ(IOBJSetScript(control, "Clicked", "Print \"ran\"", FALSE), 0);
    ASSERT_FALSE(Servers().eventSinks.empty());
    IDispatch* sink = Servers().eventSinks.back();
    DISPPARAMS none = {};
    for (UINT mode : {kDesign, kRunInPlace}) {
        SCOPED_TRACE(mode);
        SetMode(form, mode);
        BoxAnswerer boxes;
        EXPECT_EQ(sink->Invoke(DISPID_ERROREVENT, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND);
        std::vector<std::string> texts = boxes.Texts();
        if (mode == kDesign) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("ErrorEvent() called"), std::string::npos) << texts[0];
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(printed.empty());
    }
}

}  // namespace
