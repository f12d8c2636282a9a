// The services control modules call besides properties and events: lookups, relations
// between objects, control flags and zero-terminated string handles.
#include "EngineFixture.h"
#include "kvservices.h"

namespace {

// Builds one form for the tests below: a frame with three buttons inside and a fourth button
// beside it. The order of the Add calls matters, since the expected sibling chains and the form
// table follow it.
class Services : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = NewForm();
        frame = Add(form, "KVTestFrame");
        first = Add(form, "KVTestButton", frame);
        second = Add(form, "KVTestButton", frame);
        third = Add(form, "KVTestButton", frame);
        outside = Add(form, "KVTestButton");
    }
    void TearDown() override {
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    UINT form = 0;
    HCTL frame = nullptr, first = nullptr, second = nullptr, third = nullptr, outside = nullptr;
};

}  // namespace

TEST_F(Services, RelationsWalkContainersSiblingsAndTheFormTable) {
    HCTL formObject = TRGetFormControl(instance, form);
    EXPECT_EQ(TRGetControl(first, TRCTL_CONTAINER), frame);
    EXPECT_EQ(TRGetControl(outside, TRCTL_CONTAINER), nullptr);
    EXPECT_EQ(TRGetControl(first, TRCTL_FORM), formObject);
    // The top child, then each previous sibling: every child once.
    std::vector<HCTL> children;
    // The child added last is the top one, so the walk runs third, second, first and ends on null.
    for (HCTL c = TRGetControl(frame, TRCTL_TOPCHILD); c; c = TRGetControl(c, TRCTL_PREVSIBLING)) children.push_back(c);
    EXPECT_EQ(children, (std::vector<HCTL>{third, second, first}));
    EXPECT_EQ(TRGetControl(first, TRCTL_NEXTSIBLING), second);
    EXPECT_EQ(TRGetControl(second, TRCTL_BOTTOMSIBLING), first);
    EXPECT_EQ(TRGetControl(first, TRCTL_TOPSIBLING), third);
    // Siblings share a container, so the object below outside is frame and not third, although
    // third comes right before outside in the form table.
    EXPECT_EQ(TRGetControl(outside, TRCTL_PREVSIBLING), frame);
    // The form's table in order; null after the last.
    std::vector<HCTL> table;
    for (HCTL c = TRGetControl(first, TRCTL_FIRSTINFORM); c; c = TRGetControl(c, TRCTL_NEXTINFORM)) table.push_back(c);
    EXPECT_EQ(table, (std::vector<HCTL>{frame, first, second, third, outside}));
    // The form object has no sibling below it, yet it counts as its own top sibling. An unknown
    // relation such as 77 gives null, and so does a null object.
    EXPECT_EQ(TRGetControl(formObject, TRCTL_PREVSIBLING), nullptr);
    EXPECT_EQ(TRGetControl(formObject, TRCTL_TOPSIBLING), formObject);
    EXPECT_EQ(TRGetControl(first, 77), nullptr);
    EXPECT_EQ(TRGetControl(nullptr, TRCTL_FORM), nullptr);
}

TEST_F(Services, WindowsAndObjectsFindEachOther) {
    EXPECT_EQ(TRGetControlHwnd(first), first->window);
    EXPECT_EQ(TRGetControlHwnd(nullptr), nullptr);
    EXPECT_EQ(TRGetHwndControl(first->window), first);
    EXPECT_EQ(TRGetHwndControl(Record(form)->surface), TRGetFormControl(instance, form));
    EXPECT_EQ(TRGetHwndControl(nullptr), nullptr);
}

TEST_F(Services, ControlFlagsKeepTheirRules) {
    // The second argument is the mask, the third the new bits, and the result is the state after
    // the call. The next call returns exactly 0x08, so setting that bit has cleared 0x04.
    EXPECT_EQ(TRSetControlFlags(first, 0x04, 0x04), 0x04u);
    EXPECT_EQ(TRSetControlFlags(first, 0x08, 0x08), 0x08u);  // 0x04 and 0x08 exclude each other
    EXPECT_EQ(TRSetControlFlags(first, 0x10, 0x10) & 0x10, 0x10u);
    TRSetControlFlags(first, 0x20, 0x20);
    EXPECT_EQ(TRSetControlFlags(first, 0x10, 0) & 0x10, 0x10u);  // left alone while data changed is set
    TRSetControlFlags(first, 0x20, 0);
    EXPECT_EQ(TRSetControlFlags(first, 0x10, 0) & 0x10, 0u);
    // 0x10 and 0x20 are clear by now, so the 0x08 set near the start is what remains.
    EXPECT_EQ(TRSetControlFlags(first, 0, 0xFF), 0x08u);  // a mask of 0 only reads
    EXPECT_EQ(TRSetControlFlags(nullptr, 1, 1), 0u);
}

TEST_F(Services, StringHandlesHoldCopies) {
    char text[] = "value";
    TRHSZ handle = TRCreateHsz(nullptr, text);
    text[0] = 'X';
    EXPECT_STREQ(TRDerefHsz(handle), "value");
    EXPECT_EQ(TRDestroyHsz(handle), 0);
    EXPECT_STREQ(TRDerefHsz(nullptr), "");
    // A null text still gives a handle, which reads as an empty string and is destroyed like the
    // others.
    TRHSZ empty = TRCreateHsz(nullptr, nullptr);
    EXPECT_STREQ(TRDerefHsz(empty), "");
    TRDestroyHsz(empty);
    HANDLE heap = HeapCreate(0, 0, 0);
    TRHSZ own = TRCreateHsz(heap, "in a given heap");
    EXPECT_STREQ(TRDerefHsz(own), "in a given heap");
    // The handle goes before its heap, because HeapDestroy releases the memory of every block
    // still in it.
    TRDestroyHsz(own);
    HeapDestroy(heap);
}
