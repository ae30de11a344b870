// What every guideline shares: the visible, snap and assist flags, the drawing colour and the opacity percentage,
// the base settings keys, and the two geometric helpers.
#include "guidelines/guideline.h"

#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "gui/input_state.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/internal/guideline_test_support.h"

namespace {

using namespace nGuidelineTest;

class Guideline : public cGuidelineTest {};

TEST_F(Guideline, HidingKeepsTheSnapFlagAsideAndAHiddenGuidelineNeverSnaps) {
    cGuidelineGrid* grid = Add<cGuidelineGrid>();
    cPoint2D snapped;
    grid->SetVisible(false);
    EXPECT_FALSE(grid->IsSnap());
    EXPECT_FALSE(grid->Snap({10, 10}, snapped));
    // Switching snap on while hidden changes nothing; showing restores the snap that was on.
    grid->SetSnap(true);
    grid->ToggleSnap();
    EXPECT_FALSE(grid->IsSnap());
    grid->ToggleVisible();
    EXPECT_TRUE(grid->IsSnap());
    EXPECT_TRUE(grid->Snap({10, 10}, snapped));
    // Snap off before hiding stays off after showing.
    grid->SetSnap(false);
    grid->SetVisible(false);
    grid->SetVisible(true);
    EXPECT_FALSE(grid->IsSnap());
}

TEST_F(Guideline, ANewGuidelineTakesTheAssistFlagOfItsClip) {
    cGuidelineGrid* first = Add<cGuidelineGrid>();
    EXPECT_TRUE(first->IsAssist());
    cGuidelineMarks* second = Add<cGuidelineMarks>();
    EXPECT_TRUE(second->IsAssist());
    EXPECT_FALSE(first->IsAssist());
    first->ToggleAssist();
    EXPECT_TRUE(first->IsAssist());
    EXPECT_FALSE(second->IsAssist());
    first->SetAssist(false);
    EXPECT_FALSE(first->IsAssist());
    EXPECT_FALSE(second->IsAssist());
}

TEST_F(Guideline, TheDrawingColourIsPremultipliedByTheOpacity) {
    struct cCase {
        uint32_t color;
        int32_t alpha;
        uint32_t drawn;
    };
    const cCase cases[] = {
        {0xff0080ffu, 0, 0},           {0x000080ffu, 255, 0xff0080ffu}, {0xff0080ffu, 128, 0x80004080u},
        {0xffffffffu, 1, 0x01010101u}, {0x00ff0000u, 254, 0xfefe0000u},
    };
    cGuidelineGrid grid(mClip);
    for (const cCase& c : cases) {
        grid.SetColor(c.color);
        grid.SetAlpha(c.alpha);
        EXPECT_EQ(grid.GetDrawColor(), c.drawn) << std::hex << c.color << " " << std::dec << c.alpha;
    }
    // The setter clamps; an opacity read from a file is kept as read but drawn clamped, never spilling channels.
    grid.SetAlpha(300);
    EXPECT_EQ(grid.GetAlpha(), 255);
    grid.SetAlpha(-2);
    EXPECT_EQ(grid.GetAlpha(), 0);
    cConfigFile file;
    file.SetInt(u"Guideline", u"0_alpha", 400);
    file.SetString(u"Guideline", u"0_color", u"255 255 255 255");
    grid.LoadSettings(file, u"Guideline", u"0");
    EXPECT_EQ(grid.GetAlpha(), 400);
    EXPECT_EQ(grid.GetDrawColor(), 0xffffffffu);
}

TEST_F(Guideline, OpacityShowsAsAPercentage) {
    struct cCase {
        int32_t opacity;
        int32_t percent;
    };
    for (const cCase& c : {cCase{128, 50}, cCase{255, 100}, cCase{0, 0}, cCase{1, 0}, cCase{3, 1}, cCase{999, 100}})
        EXPECT_EQ(OpacityToPercent(c.opacity), c.percent) << c.opacity;
    for (const cCase& c : {cCase{128, 50}, cCase{255, 100}, cCase{1, 0}, cCase{255, 150}, cCase{0, -7}})
        EXPECT_EQ(PercentToOpacity(c.percent), c.opacity) << c.percent;
}

TEST_F(Guideline, BaseKeysRoundTripAndMissingKeysTakeTheReadingDefaults) {
    cGuidelineMarks saved(mClip);
    saved.SetName(cWString(u"Thirds"));
    saved.SetCollapsed(true);
    saved.SetSnap(false);
    saved.SetVisible(false);
    saved.SetColor(0x80102030u);
    saved.SetAlpha(77);
    saved.SetMarge(9);
    saved.SetAssist(false);
    cConfigFile file;
    saved.SaveSettings(file, u"Guideline", u"4");
    EXPECT_EQ(cNarrowText(file.GetValue(u"Guideline", u"4_color")).View(), "16 32 48 128");
    EXPECT_EQ(cNarrowText(file.GetValue(u"Guideline", u"4_visible")).View(), "0");

    cGuidelineMarks loaded(mClip);
    loaded.LoadSettings(file, u"Guideline", u"4");
    EXPECT_EQ(cNarrowText(loaded.GetName()).View(), "Thirds");
    EXPECT_TRUE(loaded.IsCollapsed());
    EXPECT_FALSE(loaded.IsVisible());
    EXPECT_FALSE(loaded.IsSnap());
    EXPECT_EQ(loaded.GetColor(), 0x80102030u);
    EXPECT_EQ(loaded.GetAlpha(), 77);
    EXPECT_EQ(loaded.GetMarge(), 9);
    EXPECT_FALSE(loaded.IsAssist());
    // The snap kept aside is not stored: a guideline loaded hidden snaps once shown.
    loaded.SetVisible(true);
    EXPECT_TRUE(loaded.IsSnap());

    // Without keys: the name stays, opaque black at full opacity, visible and snapping, no assist.
    cGuidelineGrid bare(mClip);
    bare.SetName(cWString(u"Mine"));
    bare.LoadSettings(cConfigFile(), u"Guideline", u"0");
    EXPECT_EQ(cNarrowText(bare.GetName()).View(), "Mine");
    EXPECT_EQ(bare.GetColor(), 0xff000000u);
    EXPECT_EQ(bare.GetAlpha(), 255);
    EXPECT_EQ(bare.GetMarge(), 16);
    EXPECT_TRUE(bare.IsVisible());
    EXPECT_TRUE(bare.IsSnap());
    EXPECT_FALSE(bare.IsAssist());
}

TEST_F(Guideline, GeometricHelpers) {
    // Ten screen pixels along a direction, whatever the zoom.
    for (const double zoom : {0.5, 1.0, 3.0}) {
        cRecordingHud hud(zoom, {11, -4});
        const cPoint2D point = cGuideline::PointAtScreenDistance({40, 60}, {0, 2}, 10, hud);
        EXPECT_DOUBLE_EQ(point.x, 40.0) << zoom;
        EXPECT_DOUBLE_EQ(point.y, 60.0 + 10 / zoom) << zoom;
    }
    // Shift keeps the axis of the larger displacement; equal displacements keep the horizontal one.
    cInputState& input = GetInputState();
    const int32_t shift = input.shiftDown;
    input.shiftDown = 0;
    EXPECT_EQ(cGuideline::ConstrainAxis({5, 9}, {0, 0}), cPoint2D(5, 9));
    input.shiftDown = 1;
    EXPECT_EQ(cGuideline::ConstrainAxis({5, 9}, {0, 0}), cPoint2D(0, 9));
    EXPECT_EQ(cGuideline::ConstrainAxis({-9, 5}, {1, 1}), cPoint2D(-9, 1));
    EXPECT_EQ(cGuideline::ConstrainAxis({4, -2}, {1, 1}), cPoint2D(4, 1));
    input.shiftDown = shift;
}

} // namespace
