// Property changes of a form's own object, as the engine reports them through the
// property callback its class carries: kept in the description in design, shown by the
// frame while running.
#include "FormTestSupport.h"

namespace {
struct FormState : FormEnvironmentTest {
    Form* form = nullptr;
    CompDesc* description = nullptr;
    HCTL formObject = nullptr;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        UINT engine = 0, handle = 0;
        form = OpenForm(description, &engine, &handle);
        ASSERT_NE(form, nullptr);
        formObject = TRGetFormControl(engine, handle);
        ASSERT_NE(formObject, nullptr);
    }
    // What the engine's property path does before it sets a property: ask the class's
    // host callback, which answers non-zero to refuse.
    LRESULT Change(const char* property, LPARAM value) {
        int index = -1;
        EXPECT_NE(IOBJFindPropertyByName(formObject, property, &index), nullptr) << property;
        TRClass* cls = TRGetControlModel32(formObject);
        return cls->propertyCallback(formObject, 0, WPARAM(index), value);
    }
    HWND Frame() {
        HWND frame = nullptr;
        form->GetFrameWindow(&frame);
        return frame;
    }
};
}  // namespace

TEST_F(FormState, DesignChangesReachTheDescriptionAndTheFrame) {
    EXPECT_EQ(Change("Caption", reinterpret_cast<LPARAM>("Order entry")), 0);
    EXPECT_EQ(Text(description, "Caption"), "Order entry");
    char text[64] = "";
    GetWindowTextA(Frame(), text, sizeof text);
    EXPECT_STREQ(text, "Order entry");

    EXPECT_EQ(Change("Width", 321), 0);
    EXPECT_EQ(Number(description, "Width"), 321);
    RECT rect = {};
    GetWindowRect(Frame(), &rect);
    EXPECT_EQ(rect.right - rect.left, 321);
}

TEST_F(FormState, ChangesWhileRunningMoveTheFrameButAreNotStored) {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_EQ(form->ShowIn(host), 0);
    const int stored = Number(description, "Width");
    EXPECT_EQ(Change("Width", 222), 0);
    EXPECT_EQ(Number(description, "Width"), stored);
    RECT rect = {};
    GetWindowRect(Frame(), &rect);
    EXPECT_EQ(rect.right - rect.left, 222);
    form->Close();
    DestroyWindow(host);
}
