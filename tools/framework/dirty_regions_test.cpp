/*
 * Exercises the dirty areas from a change to the screen, backup image and current shape, mostly by
 * comparing the fixture's call log with an exact list, so the order of calls counts as much as
 * their numbers. AddDirtyRect feeds two accumulators at once: the context's pending rectangle,
 * which FlushDirtyRect turns into composite, view and recorder calls, and the process-wide main
 * region, which CommitMainDirtyRegion empties into the backup image. Feedback rectangles and the
 * pantograph marker add their own calls to the same log. Because regions, flags and log outlive a
 * single step, the tests clear or commit them between cases.
 */
#include "tools/framework/dirty_regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/image_change.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace {

// The members are in blue, green, red, alpha order, so the 255 in third place is the red channel
// and the last one is opaque alpha.
constexpr cRGBAPixel kRed{0, 0, 255, 255};

using DirtyRegions = cPaintContextTest;

using cLog = std::vector<std::string>;

// Counts the clip's changed tiles straight from the map, a flat array of mTilesAcross times
// mTilesDown entries. A nonzero entry counts once, whatever its value.
int32_t MarkedTiles(const cMultiProject* clip) {
    int32_t marked = 0;
    for (int32_t i = 0; i < clip->mTilesAcross * clip->mTilesDown; ++i) {
        marked += clip->mDirtyTiles[i] != 0 ? 1 : 0;
    }
    return marked;
}

} // namespace

TEST_F(DirtyRegions, TheDirtyRectangleGrowsAndIsFlushedOnce) {
    Context().AddDirtyRect(0, 0, 10, 10);
    Context().AddDirtyRect(20, 5, 5, 20);
    EXPECT_TRUE(CallLog().empty());
    Context().FlushDirtyRect();
    // The union runs from 0 to 20 + 5 = 25 across and from 0 to 5 + 20 = 25 down. The composite
    // and the recorder get that exact rectangle, while the view gets it widened to whole tiles of
    // 64 pixels.
    EXPECT_EQ(CallLog(), (cLog{"composite 0 0 25 25", "view 0 0 64 64 0", "recorder 0 0 25 25"}));
    // Nothing is pending any more.
    CallLog().clear();
    Context().FlushDirtyRect();
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(DirtyRegions, AFlushShowsThePaintedPixelsInTheClip) {
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    const cRGBAPixel before = display->At(70, 5);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 68; x < 72; ++x) {
            Context().currentImage->At(x, y) = kRed;
        }
    }
    Context().AddDirtyRect(68, 0, 4, 4);
    Context().FlushDirtyRect();
    EXPECT_EQ(display->At(70, 2).r, 255);
    EXPECT_EQ(display->At(70, 2).g, 0);
    // Row 5 is below the painted rows 0 to 3 but in the same recomposed tile, so recomposing must
    // leave it as it was.
    EXPECT_EQ(display->At(70, 5).r, before.r);
    EXPECT_EQ(CallLog(), (cLog{"composite 68 0 4 4", "view 64 0 64 64 0", "recorder 68 0 4 4"}));
}

// A flush whose every rectangle came with its changed spans composites its spans widened to groups of 8 pixels (a
// row's span joins the window of the row above while that widens it little) and recomposes the runs of tiles they
// touch (a run under the same columns as the one above joins it); one rectangle without spans, the stroke options or a
// shown preview bring back the whole rectangle. The recorder always gets it.
TEST_F(DirtyRegions, AFlushOfChangedSpansCompositesTheirBlocksAndShowsTheirTiles) {
    // Both ends are inclusive: a span from 64 to 64 is one pixel and still yields a composite 8
    // pixels wide.
    struct cSpan {
        int32_t row, x0, x1;
    };
    struct cCase {
        const char* name;
        std::vector<cSpan> spans;
        bool plainRect, strokeOptions, preview;
        cLog want;
    };
    // In the first case, row 10 widens from 70..75 to 64..79 and row 11 from 70..90 to 64..95, so
    // they join as 32 pixels by 2 rows. The span from -5 is cut at 0, and 300..400 becomes
    // 296..319, cut at the canvas width of 320. In the third case, row 20 stays apart because
    // joining row 21 would stretch it from 8 pixels to 304, while row 22 needs only 8 more.
    const cCase cases[] = {
        {"blocks and tiles",
         {{10, 70, 75}, {11, 70, 90}, {100, 200, 201}, {101, -5, 3}, {255, 300, 400}},
         false,
         false,
         false,
         {"composite 64 10 32 2", "composite 200 100 8 1", "composite 0 101 8 1", "composite 296 255 24 1",
          "view 64 0 64 64 0", "view 0 64 64 64 0", "view 192 64 64 64 0", "view 256 192 64 64 0",
          "recorder 60 5 150 100"}},
        {"tiles under each other join",
         {{0, 10, 20}, {70, 5, 6}, {130, 0, 63}, {200, 64, 64}},
         false,
         false,
         false,
         {"composite 8 0 16 1", "composite 0 70 8 1", "composite 0 130 64 1", "composite 64 200 8 1",
          "view 0 0 64 192 0", "view 64 192 64 64 0", "recorder 60 5 150 100"}},
        {"rows join while that widens them little",
         {{20, 0, 7}, {21, 0, 300}, {22, 2, 290}},
         false,
         false,
         false,
         {"composite 0 20 8 1", "composite 0 21 304 2", "view 0 0 320 64 0", "recorder 60 5 150 100"}},
        {"no span changed", {}, false, false, false, {"recorder 60 5 150 100"}},
        {"a rectangle without spans",
         {{10, 70, 75}},
         true,
         false,
         false,
         {"composite 60 5 150 100", "view 0 0 256 128 0", "recorder 60 5 150 100"}},
        {"stroke options",
         {{10, 70, 75}},
         false,
         true,
         false,
         {"composite 60 5 150 100", "view 0 0 256 128 0", "recorder 60 5 150 100"}},
        {"preview shown",
         {{10, 70, 75}},
         false,
         false,
         true,
         {"composite 60 5 150 100", "view 0 0 256 128 0", "recorder 60 5 150 100"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context().hasStrokeOptions = c.strokeOptions ? 1 : 0;
        // A shown preview inside the rectangle: nothing of it lies outside, so only the flush repaints it.
        if (c.preview) {
            Context().SetFeedbackRect(70, 10, 8, 8);
        }
        // SetFeedbackRect logs a view call of its own, so the log is emptied after it and holds
        // just what the spans and the flush cause.
        CallLog().clear();
        for (const cSpan& span : c.spans) {
            Context().AddChangedSpan(span.row, span.x0, span.x1);
        }
        // Together with the second rectangle this gives the recorder's area: x from 60 to 200 + 10
        // = 210, y from 5 to 105, hence 60 5 150 100. Widened to tiles it is the 256 by 128 view
        // of the whole-rectangle cases.
        Context().AddDirtyRectOfSpans(60, 5, 100, 100);
        if (c.plainRect) {
            Context().AddDirtyRect(200, 5, 10, 10);
        } else {
            Context().AddDirtyRectOfSpans(200, 5, 10, 10);
        }
        Context().FlushDirtyRect();
        EXPECT_EQ(CallLog(), c.want);
        Context().hasStrokeOptions = 0;
        Context().strokeOptions = 0;
    }
    // The spans went with their flush.
    CallLog().clear();
    // The last case composited its whole rectangle and not its span, so this also covers spans a
    // flush had no use for: a leftover one on row 10 would show up here as a composite.
    Context().AddDirtyRectOfSpans(0, 0, 1, 1);
    Context().FlushDirtyRect();
    EXPECT_EQ(CallLog(), (cLog{"recorder 0 0 1 1"}));
    // Short runs over much of a small rectangle: one composite of the rectangle costs less.
    CallLog().clear();
    // Widened, these are four separate blocks of 8 by 1 pixels, at x 0 and 40 in rows 0 and 8. The
    // expected log has one composite of 48 by 16 in their place.
    for (const int32_t row : {0, 8}) {
        Context().AddChangedSpan(row, 0, 0);
        Context().AddChangedSpan(row, 40, 40);
    }
    Context().AddDirtyRectOfSpans(0, 0, 48, 16);
    Context().FlushDirtyRect();
    EXPECT_EQ(CallLog(), (cLog{"composite 0 0 48 16", "view 0 0 64 64 0", "recorder 0 0 48 16"}));
    // Spans marked for another canvas size are dropped when the size changes: the flush takes its whole rectangle.
    CallLog().clear();
    const int32_t width = Context().width;
    Context().AddChangedSpan(10, 70, 75);
    Context().width = 200;
    // This span is added at the new width, yet it gets no composite of its own either: once the
    // size has changed, the pending flush falls back to its rectangle.
    Context().AddChangedSpan(100, 10, 12);
    Context().AddDirtyRectOfSpans(60, 5, 100, 100);
    Context().FlushDirtyRect();
    Context().width = width;
    EXPECT_EQ(CallLog(), (cLog{"composite 60 5 100 100", "view 0 0 192 128 0", "recorder 60 5 100 100"}));
}

TEST_F(DirtyRegions, AFlushAppliesTheStrokeOptions) {
    // Preserve transparency: the painted pixel keeps the backup image's alpha.
    Context().currentImage->At(3, 3) = kRed;
    Context().hasStrokeOptions = 1;
    Context().strokeOptions = kStrokeOptionPreserveTransparency;
    Context().AddDirtyRect(3, 3, 1, 1);
    Context().FlushDirtyRect();
    EXPECT_EQ(Context().currentImage->At(3, 3).a, Context().backupImage->At(3, 3).a);
    // The painted alpha was 255, so a backup alpha of 0 shows that the flush changed the current
    // image and did not copy the paint into the backup.
    EXPECT_EQ(Context().backupImage->At(3, 3).a, 0);
}

TEST_F(DirtyRegions, TheMainRegionIsClippedAndMarksTheTiles) {
    struct cCase {
        const char* name;
        int32_t x0, y0, x1, y1;
        bool added;
        int32_t rx0, ry0, rx1, ry1;
        int32_t tiles;
    };
    // On a 100 x 100 context of the 320 x 256 clip (tiles of 64 pixels).
    const std::vector<cCase> cases = {
        {"clipped at the top left", -5, -5, 3, 3, true, 0, 0, 3, 3, 1},
        {"right of the context", 100, 0, 120, 10, false, 0, 0, 0, 0, 0},
        {"below the context", 0, 100, 10, 120, false, 0, 0, 0, 0, 0},
        {"left of the context", -20, 0, -1, 10, false, 0, 0, 0, 0, 0},
        {"clipped at the bottom right", 60, 70, 500, 500, true, 60, 70, 99, 99, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy takes the smaller size, so the fixture's own context keeps its dimensions for the
        // following cases.
        cPaintContext context = Context();
        context.width = 100;
        context.height = 100;
        // The tile marks belong to the clip and the region to the process, so each is reset
        // separately: the marks here, the region by the commit that ends the case. Otherwise a
        // case would be united with the one before it.
        ClearDirtyTiles();
        MainDirtyRegionAdd(&context, c.x0, c.y0, c.x1, c.y1);
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0;
        EXPECT_EQ(GetMainDirtyRegion(x0, y0, x1, y1, count), c.added);
        if (c.added) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{c.rx0, c.ry0, c.rx1, c.ry1}));
            // Entry 0 covers pixels 0 to 63 both ways. The last case is clipped to 60..99 by
            // 70..99, which touches two columns of the second tile row and leaves entry 0
            // unmarked.
            EXPECT_EQ(mClip->mDirtyTiles[0], c.rx0 < 64 && c.ry0 < 64 ? 1 : 0);
        }
        EXPECT_EQ(MarkedTiles(mClip), c.tiles);
        // Not the number of marked tiles: the last case marks two tiles with one addition and
        // still expects 1.
        EXPECT_EQ(mClip->mDirtyTileCount, c.added ? 1 : 0);
        // Empties the region again.
        CommitMainDirtyRegion(&context);
    }
}

TEST_F(DirtyRegions, TheMainRegionGrowsAndCountsItsAdditions) {
    Context().AddDirtyRect(10, 10, 5, 5);
    // AddDirtyArea grows the main region without touching the context's pending rectangle. Sizes
    // become inclusive corners: 10..14 and 100..109 across, 10..14 and 2..4 down, which unite to
    // 10, 2, 109, 14 after two additions.
    Context().AddDirtyArea(100, 2, 10, 3);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0;
    ASSERT_TRUE(GetMainDirtyRegion(x0, y0, x1, y1, count));
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1, count}), (std::vector<int32_t>{10, 2, 109, 14, 2}));
    // The area alone shows nothing.
    EXPECT_EQ(Context().dirtyPending, 1);
    EXPECT_EQ(Context().dirtyX, 10);
    EXPECT_EQ(Context().dirtyWidth, 5);
}

TEST_F(DirtyRegions, TheCommitBringsTheBackupImageInStepExactlyOnce) {
    cRGBABlock& current = *Context().currentImage;
    cRGBABlock& backup = *Context().backupImage;
    for (int32_t y = 40; y < 50; ++y) {
        for (int32_t x = 60; x < 70; ++x) {
            // The colour is made from the position, so a copy shifted by even one pixel fails the
            // comparison.
            current.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 9, 255};
        }
    }
    // Painted outside the region: stays out of the backup image.
    current.At(0, 0) = kRed;
    Context().AddDirtyRect(60, 40, 10, 10);
    // The tool's default context change commits.
    cTool plain;
    InitToolBase(&plain);
    plain.ContextChanged(&Context(), kContextGeneral);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= 60 && x < 70 && y >= 40 && y < 50;
            const cRGBAPixel expected = inside ? current.At(x, y) : cRGBAPixel{};
            ASSERT_EQ(std::memcmp(&backup.At(x, y), &expected, 4), 0) << x << "," << y;
        }
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0;
    EXPECT_FALSE(GetMainDirtyRegion(x0, y0, x1, y1, count));
    // A second commit copies nothing.
    current.At(65, 45) = kRed;
    CommitMainDirtyRegion(&Context());
    // The backup still holds the committed pixel 65, 45, 9, 255, whose red is 9.
    EXPECT_NE(backup.At(65, 45).r, 255);
}

TEST_F(DirtyRegions, AFeedbackRectangleIsShownAndReplacedByTheStripItLeaves) {
    // Tile-sized rectangles, so that the views see the bands exactly as they were recomposed.
    struct cCase {
        const char* name;
        int32_t x, y, width, height;
        cLog calls;
    };
    // The strips the old rectangle leaves are recomposed first, with a final 0 in the log, then
    // the new rectangle is shown with a final 2. Moving right from 64..191 to 128..255 leaves
    // 64..127, a strip 64 wide. The empty rectangle in the last case has nothing to show, so the
    // old area is restored in three bands.
    const std::vector<cCase> cases = {
        {"moved right", 128, 64, 128, 128, {"view 64 64 64 128 0", "view 128 64 128 128 2"}},
        {"moved down", 64, 128, 128, 128, {"view 64 64 128 64 0", "view 64 128 128 128 2"}},
        {"moved up", 64, 0, 128, 128, {"view 64 128 128 64 0", "view 64 0 128 128 2"}},
        {"moved left", 0, 64, 128, 128, {"view 128 64 64 128 0", "view 0 64 128 128 2"}},
        {"the same place", 64, 64, 128, 128, {"view 64 64 128 128 2"}},
        {"inside the old one", 128, 128, 0, 0, {"view 64 64 64 128 0", "view 128 64 64 64 0", "view 128 128 64 64 0"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context().SetFeedbackRect(64, 64, 128, 128);
        CallLog().clear();
        Context().SetFeedbackRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(CallLog(), c.calls);
        // This holds for the empty rectangle too: setting a feedback rectangle of no size does not
        // count as clearing it.
        EXPECT_EQ(Context().feedbackShown, 1);
        EXPECT_EQ(Context().feedbackX, c.x);
        Context().ClearFeedbackRect();
    }
}

TEST_F(DirtyRegions, AFeedbackRectangleIsClearedOnceAndByPaintingOverIt) {
    Context().SetFeedbackRect(0, 0, 64, 64);
    EXPECT_EQ(CallLog(), (cLog{"view 0 0 64 64 2"}));
    CallLog().clear();
    Context().ClearFeedbackRect();
    EXPECT_EQ(CallLog(), (cLog{"view 0 0 64 64 0"}));
    EXPECT_EQ(Context().feedbackShown, 0);
    CallLog().clear();
    Context().ClearFeedbackRect();
    EXPECT_TRUE(CallLog().empty());

    // Painting removes the preview outside the painted area at once.
    Context().SetFeedbackRect(0, 0, 128, 64);
    CallLog().clear();
    // The painted half, 64..127, is left to the next flush; the other half, 0..63, lies outside it
    // and would keep showing the preview if it were not restored here.
    Context().AddDirtyRect(64, 0, 64, 64);
    EXPECT_EQ(CallLog(), (cLog{"view 0 0 64 64 0"}));
    EXPECT_EQ(Context().feedbackShown, 0);
}

TEST_F(DirtyRegions, ABackupImageRestoresThePreviewedPixelsExactly) {
    // A tool previews its dab under the tool lock, shows it as feedback and puts the pixels back from the backup.
    cRGBABlock& current = *Context().currentImage;
    current.At(5, 5) = cRGBAPixel{1, 2, 3, 4};
    Context().AddDirtyRect(5, 5, 1, 1);
    // The commit has to come before the preview: the pixels are put back from the backup image,
    // which must already hold the one painted at 5, 5 or that paint would be lost.
    CommitMainDirtyRegion(&Context());
    LockTools();
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            current.At(x, y) = kRed;
        }
    }
    Context().SetFeedbackRect(0, 0, 10, 10);
    Context().backupImage->CopyRectTo(0, 0, &current, 0, 0, 10, 10);
    UnlockTools();
    Context().ClearFeedbackRect();
    // Compares the two images whole with one call, which relies on their 256 rows of 320 pixels
    // lying one after another in memory.
    EXPECT_EQ(std::memcmp(current.Row(0), Context().backupImage->Row(0), size_t(320) * 256 * 4), 0);
    EXPECT_EQ(current.At(5, 5).g, 2);
}

TEST_F(DirtyRegions, TheGlobalRectangleGoesToTheShapeOnce) {
    GrowGlobalDirtyRect(10, 10, 5, 5);
    GrowGlobalDirtyRect(0, 20, 3, 3);
    FlushGlobalDirtyRect();
    // The union of 10..14 and 0..2 across is 15 wide, and that of 10..14 and 20..22 down is 13
    // high.
    EXPECT_EQ(CallLog(), (cLog{"refresh area 0 10 15 13"}));
    CallLog().clear();
    FlushGlobalDirtyRect();
    EXPECT_TRUE(CallLog().empty());

    SetGlobalDirtyRectToClip();
    FlushGlobalDirtyRect();
    EXPECT_EQ(CallLog(), (cLog{"refresh area 0 0 320 256"}));

    // Cleared: nothing is handed over.
    CallLog().clear();
    GrowGlobalDirtyRect(1, 1, 1, 1);
    ClearGlobalDirtyRect();
    FlushGlobalDirtyRect();
    EXPECT_TRUE(CallLog().empty());

    // Without the shape's refresh the area is dropped and the flag cleared.
    mNeighbours.shapeRefreshes = false;
    GrowGlobalDirtyRect(1, 1, 1, 1);
    FlushGlobalDirtyRect();
    // The refresh is available again before the second flush, so an empty log means the flag was
    // cleared by the first one and not that the shape ignored the area.
    mNeighbours.shapeRefreshes = true;
    FlushGlobalDirtyRect();
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(DirtyRegions, ThePantographMarkerFollowsThePenInThePantographModeOnly) {
    SetPantographOffset(30, -10);
    mTool.drawingMode = kDrawingModePantograph;
    UpdatePantoMarker(&Context(), cPenEvent(100.0, 50.0));
    // The marker sits at the sample minus the offset: 100 - 30 = 70 and 50 + 10 = 60. A final 9 in
    // the log is a drawing of the marker, a final 8 its erasure.
    EXPECT_EQ(CallLog(), (cLog{"marker 70 60 10 9"}));
    CallLog().clear();
    // Drawn again after a flush recomposed the area under it.
    Context().AddDirtyRect(0, 0, 4, 4);
    Context().FlushDirtyRect();
    // The marker is redrawn after the view call that recomposes the tiles and before the recorder
    // is told.
    EXPECT_EQ(CallLog(), (cLog{"composite 0 0 4 4", "view 0 0 64 64 0", "marker 70 60 10 9", "recorder 0 0 4 4"}));
    CallLog().clear();
    UpdatePantoMarker(&Context(), cPenEvent(101.0, 50.0));
    // The old position is erased before the new one is drawn.
    EXPECT_EQ(CallLog(), (cLog{"marker 70 60 10 8", "marker 71 60 10 9"}));
    CallLog().clear();
    mTool.drawingMode = 0;
    UpdatePantoMarker(&Context(), cPenEvent(102.0, 50.0));
    // Leaving the mode erases the marker at 71, where it was last shown, and not at 72, where this
    // sample would have put it. The next sample then finds no marker shown and logs nothing.
    EXPECT_EQ(CallLog(), (cLog{"marker 71 60 10 8"}));
    CallLog().clear();
    UpdatePantoMarker(&Context(), cPenEvent(103.0, 50.0));
    EXPECT_TRUE(CallLog().empty());
    SetPantographOffset(0, 0);
}
