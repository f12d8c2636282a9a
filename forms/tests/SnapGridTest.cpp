// The design grid: snapping points and controls, the dots on the surface, and the grid
// attributes' refusals.
#include "DesignSurfaceFixture.h"
#include "PixelImage.h"
#include "../designer/Designer.h"

// Checks the design grid through form attributes 5 and 6 (the horizontal and vertical steps), 7
// (snapping) and 8 (dots). Each test sets what it needs on the fixture's form, then looks at a
// snapped point, the pixels the surface paints, or control rectangles after an align call. Tests
// that set no steps expect 12 by 18, so their numbers depend on the form starting with those.
TEST_F(DesignSurface, PointsSnapToTheNearestGridLine) {
    TRForm* record = Record(form);
    struct Case {
        int stepX, stepY;
        BOOL snapping, onlyWhenSnapping;
        // Halfway rounds up: with step 12, 17 goes to 12 but 18 goes to 24; with step 18, 26 goes
        // to 18 but 27 goes to 36.
        POINT in, out;
    } cases[] = {
        {12, 18, TRUE, TRUE, {17, 26}, {12, 18}},
        {12, 18, TRUE, TRUE, {18, 27}, {24, 36}},
        {12, 18, FALSE, FALSE, {18, 27}, {24, 36}},  // asked regardless of the snap flag
        {12, 18, FALSE, TRUE, {18, 27}, {18, 27}},   // snapping off
        {0, 18, TRUE, TRUE, {18, 27}, {18, 27}},     // a step of 0 switches the grid off
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TRFormAttrSet(instance, form, 5, c.stepX), 0);
        ASSERT_EQ(TRFormAttrSet(instance, form, 6, c.stepY), 0);
        ASSERT_EQ(TRFormAttrSet(instance, form, 7, c.snapping), 0);
        // The snap rewrites the point in place, so it gets a copy and the case keeps its input for
        // the failure text.
        POINT p = c.in;
        IDSGNSnapPoint(record, &p, c.onlyWhenSnapping);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y << " step " << c.stepX;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y << " step " << c.stepY;
    }
}

TEST_F(DesignSurface, TheSurfaceShowsGridDotsOnlyWhenAskedAndWithSteps) {
    auto render = [&](PixelImage& image) { SendMessageA(surface, WM_PRINTCLIENT, WPARAM(image.dc), PRF_CLIENT); };
    const RECT area = {0, 0, 100, 100};
    {
        PixelImage image(400, 300);
        render(image);
        EXPECT_EQ(image.Count(area, RGB(0, 0, 0)), 0) << "no dots unless switched on";
    }
    ASSERT_EQ(TRFormAttrSet(instance, form, 8, 1), 0);
    {
        PixelImage image(400, 300);
        render(image);
        EXPECT_EQ(image.At(24, 36), RGB(0, 0, 0));
        EXPECT_EQ(image.At(0, 0), RGB(0, 0, 0));
        EXPECT_NE(image.At(25, 36), RGB(0, 0, 0));
        EXPECT_NE(image.At(24, 37), RGB(0, 0, 0));
        // Columns 0..96 by 12 and rows 0..90 by 18 inside the 100 by 100 corner.
        EXPECT_EQ(image.Count(area, RGB(0, 0, 0)), 9 * 6);
    }
    // Only the horizontal step becomes 0; the vertical one stays 18, so one zero step is enough to
    // hide every dot.
    ASSERT_EQ(TRFormAttrSet(instance, form, 5, 0), 0);
    {
        PixelImage image(400, 300);
        render(image);
        EXPECT_EQ(image.Count(area, RGB(0, 0, 0)), 0) << "a step of 0 hides the dots";
    }
}

TEST_F(DesignSurface, SnappingTheSelectionWorksWithSnappingOff) {
    HCTL a = Placed("KVTestButton", 17, 26, 50, 20);
    HCTL b = Placed("KVTestButton", 200, 100, 50, 20);
    IOBJSetSelected(a, TRUE);
    EXPECT_EQ(KVAlignSelectedControls(instance, form), 0);
    // Edges snap, not sizes: the right edge 17 + 50 = 67 goes to 72 and the bottom 26 + 20 = 46
    // goes to 54, so the width grows from 50 to 60.
    EXPECT_EQ(Rect(a), (RECT{12, 18, 72, 54}));
    EXPECT_EQ(Rect(b), (RECT{200, 100, 250, 120})) << "only the selection snaps";
    EXPECT_EQ(KVAlignSelectedControls(instance, 999), 0) << "an unknown form changes nothing";
}

// Snapping writes the place through the control's Left, Top, Width and Height, so the
// shape's own height rule holds.
TEST_F(DesignSurface, SnappingKeepsAControlsOwnSizeRule) {
    HCTL shape = Placed("KVTestShape", 17, 26, 50, 21);
    IOBJSetSelected(shape, TRUE);
    EXPECT_EQ(KVAlignSelectedControls(instance, form), 0);
    // The bottom edge 47 would snap to 54, but the height stays 21, giving 18 + 21 = 39; the width
    // still snaps to 60.
    EXPECT_EQ(Rect(shape), (RECT{12, 18, 72, 39}));
}

TEST_F(DesignSurface, GridAttributesRefuseNegativeSteps) {
    EXPECT_EQ(TRFormAttrSet(instance, form, 5, -4), TRE_BADVALUE);
    // 0xFFFF is -1 when read as a signed 16-bit number.
    EXPECT_EQ(TRFormAttrSet(instance, form, 6, 0xFFFF), TRE_BADVALUE);
    LPARAM x = 0, y = 0;
    // A refused value must leave the earlier step in place, so both are read back.
    TRFormAttrGet(instance, form, 5, &x);
    TRFormAttrGet(instance, form, 6, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 18);
}
