// The design surface's drop target: the effect offered for each kind of data, key state
// and allowed effect, and what a drop reports.
#include <gtest/gtest.h>
#include "DataObjectStub.h"
#include "FormDropTarget.h"

namespace {

using formcomp::DropReceiver;
using formcomp::FormDropTarget;

// Answers for the form behind the target. embed and link decide kinds 1 and 3, and any other kind
// is refused. added counts only controls that were made, while lastLink records the flag of each
// AddOleControl call, even a failing one, and stays -1 until the first.
struct FakeForm : DropReceiver {
    bool embed = false, link = false, own = false, makes = true;
    int added = 0;
    int16_t lastLink = -1;
    bool CanTakeData(IDataObject*, int kind) override { return kind == 1 ? embed : kind == 3 ? link : false; }
    bool IsDraggingOwnComponent() override { return own; }
    bool AddOleControl(IDataObject*, int16_t linkFlag, int, int) override {
        lastLink = linkFlag;
        if (makes) ++added;
        return makes;
    }
};

// Data that the fake form judges by itself: only its identity matters.
struct NoData : DataObjectStub {};

constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
constexpr DWORD kCtrl = MK_CONTROL, kCtrlShift = MK_CONTROL | MK_SHIFT;

}  // namespace

TEST(FormDropTarget, OffersAnEffectByDataKeysAndTheSourcesAllowedEffects) {
    struct Case {
        const char* what;
        bool embed, link, own;
        DWORD keys, allowed, effect;
    } cases[] = {
        {"plain drag of embeddable data copies", true, false, false, 0, kAll, DROPEFFECT_COPY},
        {"a source that only moves", true, false, false, 0, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"Control copies", true, true, false, kCtrl, kAll, DROPEFFECT_COPY},
        {"Control and Shift link", true, true, false, kCtrlShift, kAll, DROPEFFECT_LINK},
        {"Control and Shift over data that only embeds", true, false, false, kCtrlShift, kAll, DROPEFFECT_NONE},
        {"the form's own component with Control", true, false, true, kCtrl, kAll, DROPEFFECT_NONE},
        {"the form's own component without Control", true, false, true, 0, kAll, DROPEFFECT_COPY},
        {"data neither embeds nor links", false, false, false, 0, kAll, DROPEFFECT_NONE},
        {"link data without Control", false, true, false, 0, kAll, DROPEFFECT_NONE},
        {"a copy the source does not allow", true, false, false, kCtrl, DROPEFFECT_MOVE, DROPEFFECT_NONE},
    };
    NoData data;
    for (const Case& c : cases) {
        FakeForm form;
        form.embed = c.embed;
        form.link = c.link;
        form.own = c.own;
        auto* target = new FormDropTarget(&form);
        // The effect goes in as what the source allows and comes back as the one effect offered.
        // It is reloaded before each call, or DragOver would be asked with DragEnter's answer,
        // such as COPY alone, in place of kAll.
        DWORD effect = c.allowed;
        EXPECT_EQ(target->DragEnter(&data, c.keys, POINTL{10, 10}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect) << c.what;
        effect = c.allowed;
        target->DragOver(c.keys, POINTL{12, 12}, &effect);
        EXPECT_EQ(effect, c.effect) << c.what << " (over)";
        effect = c.allowed;
        EXPECT_EQ(target->Drop(&data, c.keys, POINTL{12, 12}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect) << c.what << " (drop)";
        // makes is true for these cases, so added counts the calls themselves: 0 shows that a
        // refused drop never reached AddOleControl. That is also why lastLink is compared only
        // where an effect is expected.
        EXPECT_EQ(form.added, c.effect == DROPEFFECT_NONE ? 0 : 1) << c.what;
        if (c.effect != DROPEFFECT_NONE) EXPECT_EQ(form.lastLink, c.effect == DROPEFFECT_LINK ? 1 : 0) << c.what;
        target->Release();
    }
}

TEST(FormDropTarget, ADropThatMakesNoControlReportsNoEffect) {
    NoData data;
    FakeForm form;
    form.embed = true;
    // CanTakeData still says yes, so DragEnter offers COPY, and the failure turns up only inside
    // Drop.
    form.makes = false;
    auto* target = new FormDropTarget(&form);
    DWORD effect = kAll;
    target->DragEnter(&data, 0, POINTL{0, 0}, &effect);
    ASSERT_EQ(effect, DWORD(DROPEFFECT_COPY));
    effect = kAll;
    // Drop answers S_OK even though no control was made; only the effect tells the source of the
    // failure.
    EXPECT_EQ(target->Drop(&data, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE)) << "the source must not delete what was not taken";

    // A drag that ended over nothing to drop on, and a target whose form is gone.
    form.makes = true;
    // Control and Shift ask for a link, but this form only embeds, so nothing is offered although
    // makes is true again.
    effect = kAll;
    target->DragEnter(&data, kCtrlShift, POINTL{0, 0}, &effect);
    effect = kAll;
    target->Drop(&data, kCtrlShift, POINTL{0, 0}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(form.added, 0);
    // The same drag without keys was offered COPY above. After Detach the target still lives by
    // its own reference but has no form to ask, so it offers nothing.
    target->Detach();
    effect = kAll;
    target->DragEnter(&data, 0, POINTL{0, 0}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));

    // Starts as a non-null value so that the check for nullptr shows that a refused QueryInterface
    // clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(target->QueryInterface(IID_IDropTarget, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDropTarget*>(target));
    // The reference from new and the one from the successful QueryInterface make two, so the count
    // goes to 1 and then 0. The target must not be used after that.
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(target->Release(), 0u);
}
