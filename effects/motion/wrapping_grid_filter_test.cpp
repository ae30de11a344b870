// The wrapping grid on a real clip: the regular grid of a fresh filter reproduces the frame, new counts rebuild the
// nodes without their keys, the one-shot actions copy and swap the grids, the transform box moves and turns the
// displayed grid (in square pixels), the canvas objects follow the modes, and a saved grid comes back on loading.
#include "effects/motion/wrapping_grid_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFWrappingGrid;

// Chosen so that the grids under test fall on whole pixels: a width of 96 gives gaps of 32, 24 and
// 48 for 4, 5 and 3 columns, and a height of 72 gives 24 for 4 rows.
constexpr int32_t kWarpClipWidth = 96;
constexpr int32_t kWarpClipHeight = 72;

class WrappingGridClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kWarpClipWidth, kWarpClipHeight, u"Warp");
        mSource = std::make_unique<cRGBABlock>(kWarpClipWidth, kWarpClipHeight);
        // Red grows with x and green with y, so a shift in either direction shows in the colours.
        // The largest values, 190 and 213, still fit a byte. Alpha is 255 throughout, so a
        // transparent pixel in a result can only be one the warp left uncovered.
        for (int32_t y = 0; y < kWarpClipHeight; ++y)
            for (int32_t x = 0; x < kWarpClipWidth; ++x)
                mSource->At(x, y) = cRGBAPixel{uint8_t(x * 2), uint8_t(y * 3), 90, 255};
    }

    // Renders into a new block on each call, so results do not mix and can be compared with the
    // shared source.
    std::unique_ptr<cRGBABlock> Render(cFSFWrappingGrid& filter) {
        auto out = std::make_unique<cRGBABlock>(kWarpClipWidth, kWarpClipHeight);
        cFilterRenderContext context(kWarpClipWidth, kWarpClipHeight, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.Render(mSource.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mSource;
};

TEST_F(WrappingGridClip, AFreshGridReproducesTheFrame) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFWrappingGrid::StaticClassAUID()), cWString(u"WrappingGrid"));
    cFSFWrappingGrid filter(nullptr);
    EXPECT_EQ(filter.BinAUID(), cGUID::Parse("67424dde-c806-11d7-8230-00105aafaaab"));
    ASSERT_EQ(filter.Nodes()->ChildCount(), 16);
    // Nodes at x = 0, 32, 64, 96 and y = 0, 24, 48, 72, the same in both grids.
    const cPointGrid3D last = filter.Nodes()->DestinationOf(15)->Value();
    EXPECT_DOUBLE_EQ(last.center.x, 96);
    EXPECT_DOUBLE_EQ(last.center.y, 72);
    EXPECT_DOUBLE_EQ(last.right.x, 32.0 / 6);
    EXPECT_EQ(filter.Nodes()->SourceOf(5)->Value(), filter.Nodes()->DestinationOf(5)->Value());
    // Node 5 of a grid with 4 columns is column 1, row 1.
    EXPECT_DOUBLE_EQ(filter.Nodes()->SourceOf(5)->Value().center.x, 32);
    // Allows 2 levels of difference per comparison for rounding during resampling.
    EXPECT_TRUE(ImagesWithin(*Render(filter), *mSource, 2));
}

TEST_F(WrappingGridClip, NewCountsRebuildTheNodesWithoutTheirKeys) {
    cFSFWrappingGrid filter(nullptr);
    filter.KeyList()->SetTime(0, false);
    cPointGrid3D moved = filter.Nodes()->DestinationOf(5)->Value();
    moved.center.x += 7;
    filter.Nodes()->DestinationOf(5)->SetValue(moved);
    filter.Nodes()->DestinationOf(5)->ToggleKey();
    // Makes sure a key was really set; without it the counts of zero below would prove nothing.
    ASSERT_GT(filter.Nodes()->DestinationOf(5)->KeyCount(), 0);
    filter.Columns()->SetValue(5);
    // 5 columns by the 4 rows left as they were.
    ASSERT_EQ(filter.Nodes()->ChildCount(), 20);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(filter.Nodes()->DestinationOf(i)->KeyCount(), 0) << i;
    // With 5 columns, node 6 is column 1, row 1, at 96 / 4 = 24 across and 72 / 3 = 24 down. Under
    // the old count the same index was column 2.
    EXPECT_DOUBLE_EQ(filter.Nodes()->DestinationOf(6)->Value().center.x, 24);
    EXPECT_DOUBLE_EQ(filter.Nodes()->DestinationOf(6)->Value().center.y, 24);
}

TEST_F(WrappingGridClip, TheActionsCopyAndSwapTheGrids) {
    cFSFWrappingGrid filter(nullptr);
    // A mode other than the default, so the later check shows that an action returns to the mode
    // in use and not simply to the first one.
    filter.EditMode()->SetValue(cFSFWrappingGrid::kEditBox);
    cPointGrid3D moved = filter.Nodes()->DestinationOf(5)->Value();
    moved.center = {40, 30, 0};
    filter.Nodes()->DestinationOf(5)->SetValue(moved);
    const cPointGrid3D source = filter.Nodes()->SourceOf(5)->Value();
    filter.EditMode()->SetValue(cFSFWrappingGrid::kSwap);
    EXPECT_EQ(filter.Nodes()->SourceOf(5)->Value(), moved);
    EXPECT_EQ(filter.Nodes()->DestinationOf(5)->Value(), source);
    EXPECT_EQ(filter.EditMode()->Value(), cFSFWrappingGrid::kEditBox) << "the edit mode as it was";
    // A second swap undoes the first, and also shows that the same action can be fired twice in a
    // row.
    filter.EditMode()->SetValue(cFSFWrappingGrid::kSwap);
    EXPECT_EQ(filter.Nodes()->DestinationOf(5)->Value(), moved);
    filter.EditMode()->SetValue(cFSFWrappingGrid::kDestinationToSource);
    EXPECT_EQ(filter.Nodes()->SourceOf(5)->Value(), moved);
    // The copy before this made the two grids equal. Setting the source apart again gives the
    // opposite copy something to change.
    filter.Nodes()->SourceOf(5)->SetValue(source);
    filter.EditMode()->SetValue(cFSFWrappingGrid::kSourceToDestination);
    EXPECT_EQ(filter.Nodes()->DestinationOf(5)->Value(), source);
}

TEST_F(WrappingGridClip, TheBoxMovesAndTurnsTheDisplayedGrid) {
    cFSFWrappingGrid filter(nullptr);
    // Every destination node 10 pixels right: the picture moves right and leaves a transparent strip at the left.
    filter.Translate(cPoint2D(10, 0));
    cPoint2D least, most;
    ASSERT_TRUE(filter.GetBounds(least, most));
    EXPECT_EQ(least, cPoint2D(10, 0));
    // The box follows the nodes past the frame: 96 + 10 = 106.
    EXPECT_EQ(most, cPoint2D(106, 72));
    const auto out = Render(filter);
    // The grid's left edge now lies at 10, so x = 4 is outside it.
    EXPECT_EQ(out->At(4, 30).a, 0);
    // The pixel at 50 comes from 40 in the source, where red is 80.
    EXPECT_NEAR(out->At(50, 30).r, mSource->At(40, 30).r, 2);
    EXPECT_EQ(filter.Nodes()->SourceOf(0)->Value().center.x, 0.0) << "the source grid stays";

    // On a clip of pixel aspect 2 a quarter turn keeps lengths in square pixels: a handle (16/3, 0) becomes
    // (0, -16/3 / 2) and back.
    GetCurrentProject()->mPixelAspect = 2.0;
    const cPointGrid3D before = filter.Nodes()->DestinationOf(5)->Value();
    // The arc cosine of 0 is a quarter turn in radians, and (58, 36) is the middle of the shifted
    // grid, halfway between 10 and 106 across.
    filter.Rotate(cPoint2D(58, 36), std::acos(0.0));
    const cPointGrid3D turned = filter.Nodes()->DestinationOf(5)->Value();
    EXPECT_NEAR(turned.right.x, 0, 1e-9);
    EXPECT_NEAR(turned.right.y, -before.right.x / 2, 1e-9);
    // Node 5 starts at (42, 24), that is (-16, -12) from the pivot, and lands at 58 - 24 = 34
    // across and 36 + 8 = 44 down.
    EXPECT_NEAR(turned.center.x, 58 + 2 * (before.center.y - 36), 1e-9);
    EXPECT_NEAR(turned.center.y, 36 - (before.center.x - 58) / 2, 1e-9);
    // The aspect belongs to the clip and not to the filter, so it is put back by hand.
    GetCurrentProject()->mPixelAspect = 1.0;
}

TEST_F(WrappingGridClip, CanvasObjectsFollowTheModes) {
    cFSFWrappingGrid filter(nullptr);
    // The test owns the context, while the filter keeps working with it until DetachHud.
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    EXPECT_EQ(hud->mFlag, 1);
    EXPECT_EQ(filter.MetaObjects().size(), 16u) << "a handle per node";
    filter.EditMode()->SetValue(cFSFWrappingGrid::kEditBox);
    // The 16 handles have given way to a single box for the whole grid.
    ASSERT_EQ(filter.MetaObjects().size(), 1u);
    EXPECT_NE(dynamic_cast<nFilterStack::cMetaBoundingBox*>(filter.MetaObjects()[0]), nullptr);
    filter.EditMode()->SetValue(cFSFWrappingGrid::kEditPoints);
    filter.DisplayMode()->SetValue(cFSFWrappingGrid::kDisplaySource);
    EXPECT_EQ(filter.MetaObjects().size(), 16u);
    // Compares the pointers themselves: the very parameter of the source grid is displayed, not
    // one with an equal value.
    EXPECT_EQ(filter.Displayed(3), filter.Nodes()->SourceOf(3));
    // Counted in the context, not in the filter's list. Objects from the earlier modes would push
    // the number above 16 if they had only been forgotten.
    EXPECT_EQ(hud->ObjectCount(), 16);
    // Locals are destroyed in reverse order, so the context goes before the filter; the filter has
    // to let go of it while it still exists.
    filter.DetachHud();
}

TEST_F(WrappingGridClip, ASavedGridComesBackOnLoading) {
    cFSFWrappingGrid filter(nullptr);
    filter.Columns()->SetValue(3);
    // With 3 columns, node 4 is column 1, row 1, regularly at (48, 24). The new place differs in
    // all three coordinates, z included.
    cPointGrid3D moved = filter.Nodes()->DestinationOf(4)->Value();
    moved.center = {51, 33, 2};
    filter.Nodes()->DestinationOf(4)->SetValue(moved);
    cConfigFile settings(cFilePath(cWString(u"/nonexistent/warp.stack")));
    ASSERT_TRUE(filter.Save(settings, cFilePath(), cWString(u"Filter")));
    cFSFWrappingGrid loaded(nullptr);
    // The second filter starts with 16 nodes of its own and must end up with the 3 x 4 = 12 that
    // were saved.
    ASSERT_TRUE(loaded.Load(settings, cFilePath(), cWString(u"Filter")));
    EXPECT_EQ(loaded.Columns()->Value(), 3);
    ASSERT_EQ(loaded.Nodes()->ChildCount(), 12);
    // Would fail if the restored column count rebuilt the grid after the nodes were read, since
    // the node would then be back at its regular place.
    EXPECT_EQ(loaded.Nodes()->DestinationOf(4)->Value(), moved);
}

} // namespace
