/*
 * Pins down the pixel arithmetic of the timeline: which frame or row lies under a pixel, how tall
 * rows are, which handle a press grabs, and how scroll and zoom are limited. Most checks run a
 * table of cases, each row holding the inputs and the hand-computed pixels. The axis and hit
 * functions take a frame width made by FrameWidth, which depends on the interface scale, so a
 * scale guard is set up before the width is computed. Row checks also need a clip with layers,
 * which a fixture supplies. Scroll and zoom belong to the caller and are changed in place, so a
 * test that reuses them depends on the order of its calls.
 */
#include "timeline/timeline_layers_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/color_groups.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "timeline/timeline_layers.h"
#include "timeline/internal/timeline_test_support.h"

namespace nG = nTimelineGeometry;

namespace {

using nTimelineTest::cScaleGuard;

TEST(TimelineAxis, FrameEdgesAndFrameUnderPixelAtZoomsAndScrolls) {
    struct cCase {
        int32_t scale;
        double zoom;
        int32_t scroll;
        int32_t frame;
        int32_t left;
        int32_t right;
    };
    const cCase cases[] = {
        {1, 1.0, 0, 0, 0, 40},
        {1, 1.0, 0, 3, 120, 160},
        {1, 0.5, 37, 3, 23, 43},
        {1, 0.5, -50, 0, 50, 70},
        {1, 0.175, 10, 7, 39, 46},  // 7 x 7 = 49, 8 x 7 = 56
        {1, 0.33, 0, 10, 132, 145}, // int(132.0) and int(145.2)
        {2, 1.0, 100, 2, 60, 140},
        {2, 0.175, 0, 100000, 1400000, 1400014},
        {1, 0.001, 0, 100000, 4000, 4000}, // frames thinner than a pixel share it
        {3, 0.5, -7, 1, 67, 127},
    };
    for (const cCase& c : cases) {
        // The guard has to stand before FrameWidth, because the width already contains the scale:
        // zoom 1 gives 40 at scale 1 and 80 at scale 2.
        cScaleGuard scale(c.scale);
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " zoom " << c.zoom << " scroll " << c.scroll
                                        << " frame " << c.frame);
        const double w = nG::FrameWidth(c.zoom);
        // The width stays a fraction. Rounding it here would add up over the frames: at zoom 0.33
        // it is 13.2, and frame 10 starts at 132, not 130.
        EXPECT_DOUBLE_EQ(w, 40.0 * c.scale * c.zoom);
        // The product is cut to a whole pixel first and the scroll is taken off after. At zoom
        // 0.5, scroll 37, frame 3 starts at int(3 x 20) - 37 = 23, so scrolling moves all edges by
        // the same amount and never changes a bar's width.
        EXPECT_EQ(nG::FrameLeft(c.frame, w, c.scroll), c.left);
        EXPECT_EQ(nG::FrameRight(c.frame, w, c.scroll), c.right);
        EXPECT_DOUBLE_EQ(nG::FrameCentre(c.frame, w, c.scroll), (c.frame + 0.5) * w - c.scroll);
        // A frame without a pixel of its own cannot be mapped back. At zoom 0.001 the width is
        // 0.04, and frame 100000 has left and right both at 4000, so pixel 3999 belongs to an
        // earlier frame.
        if (c.right > c.left) {
            // The last pixel drawn for a frame maps back to it; where the frame starts on a whole pixel, so does
            // the first, and the next pixel of a whole-pixel right edge belongs to the next frame.
            EXPECT_EQ(nG::FrameAtX(c.right - 1, w, c.scroll), c.frame);
            // A frame that starts inside a pixel shares it with the one before. With w 13.2, frame
            // 11 starts at 145.2 and is drawn from 145, but floor(145 / 13.2) is 10, so the first
            // pixel maps back only for whole starts.
            if (c.frame * w == std::floor(c.frame * w)) {
                EXPECT_EQ(nG::FrameAtX(c.left, w, c.scroll), c.frame);
            }
            if ((c.frame + 1) * w == std::floor((c.frame + 1) * w)) {
                EXPECT_EQ(nG::FrameAtX(c.right, w, c.scroll), c.frame + 1);
            }
        }
    }
}

// The division has to round down, not towards zero: -1 / 40 is -0.025 and must give frame -1.
// Cutting off the fraction would make the pixels left of the start count as frame 0.
TEST(TimelineAxis, FrameUnderPixelLeftOfFrameZeroIsNegative) {
    cScaleGuard scale(1);
    EXPECT_EQ(nG::FrameAtX(-1, 40.0, 0), -1);
    EXPECT_EQ(nG::FrameAtX(0, 40.0, -41), -2);
    EXPECT_DOUBLE_EQ(nG::FrameAtXReal(20, 40.0, 0), 0.5);
}

// Supplies an empty clip at scale 1. The layers a new document brings are removed, so the first
// layer added has index 0 and top 0, and the expected tops can be summed from the added rows
// alone.
class TimelineRows : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(8, 8, u"rows");
        RemoveAllLayers(mClip);
    }
    cLayer* Add(int32_t type, int32_t first, int32_t last) { return AddSpanLayer(mClip, 8, type, first, last); }
    // Holds scale 1 for the whole test. Guards nested in a loop change it for one case, and checks
    // after the loop count on scale 1 being back.
    cScaleGuard mScale{1};
};

TEST_F(TimelineRows, RowHeightByKindCurrentLayerAndTracks) {
    cLayer* image = Add(cLayer::kTypeImage, 0, 0);
    cLayer* scribbles = Add(cLayer::kTypeScribbles, 0, 9);
    cLayer* sequence = Add(cLayer::kTypeSequence, 0, 9);
    const cTimelineTracks none;
    const cTimelineTracks folded{true, false, 4, 3};
    // The panel has 4 tracks with 3 visible, and the expected height uses the 4. The current
    // sequence row becomes 41 + 19 + 19 x 4 = 136, the scribbles row 41 + 38 + 76 = 155.
    const cTimelineTracks expanded{true, true, 4, 3};
    // With one track the expanded sum is 41 + 19 + 19 = 79, the same height as a folded panel.
    const cTimelineTracks single{true, true, 1, 1};
    struct cCase {
        cLayer* layer;
        cLayer* current;
        uint8_t small;
        int32_t group;
        bool groupHidden;
        cTimelineTracks tracks;
        int32_t height;
    };
    // The cases fix an order of precedence. A hidden colour group gives 5 even for a small current
    // row with expanded tracks, small gives 22 whatever the tracks, and only then do layer kind
    // and tracks count.
    const cCase cases[] = {
        {image, sequence, 0, 0, false, none, 60},
        {scribbles, sequence, 0, 0, false, none, 79},
        {sequence, sequence, 0, 0, false, none, 60},
        {scribbles, scribbles, 0, 0, false, none, 79},
        {sequence, sequence, 0, 0, false, folded, 79},
        {sequence, sequence, 0, 0, false, expanded, 41 + 19 + 19 * 4},
        {scribbles, scribbles, 0, 0, false, expanded, 41 + 38 + 19 * 4},
        {sequence, sequence, 0, 0, false, single, 79},
        {image, sequence, 0, 0, false, expanded, 60}, // tracks only on the current row
        {scribbles, scribbles, 1, 0, false, expanded, 22},
        {image, sequence, 1, 0, false, none, 22},
        {sequence, sequence, 1, 3, true, expanded, 5},
        {image, sequence, 0, 3, true, none, 5},
        {image, sequence, 0, 13, false, none, 60}, // outside the groups counts as shown
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.layer->mType << " small " << int(c.small) << " group "
                                        << c.group << " expected " << c.height);
        mClip->mCurrentLayer = c.current;
        c.layer->mSmall = c.small;
        c.layer->mColorGroup = c.group;
        // Set on every pass, so that a case which hides group 3 does not leave it hidden for the
        // next one.
        mClip->mColorGroups->SetVisible(3, !c.groupHidden);
        EXPECT_EQ(nG::RowHeightUnits(mClip, c.layer, c.tracks), c.height);
        // The same three layers serve all cases. A small flag or group left behind would win over
        // the kind and tracks the next case means to test.
        c.layer->mSmall = 0;
        c.layer->mColorGroup = 0;
    }
}

TEST_F(TimelineRows, RowUnderYStacksScaledRowsFromTheVerticalScroll) {
    cLayer* a = Add(cLayer::kTypeSequence, 0, 9);  // current: 60
    cLayer* b = Add(cLayer::kTypeScribbles, 0, 9); // 79
    cLayer* c = Add(cLayer::kTypeImage, 0, 0);
    c->mSmall = 1; // 22
    mClip->mCurrentLayer = a;
    struct cCase {
        int32_t scale;
        int32_t scroll;
        int32_t y;
        cLayer* layer;
        int32_t index;
        int32_t offset;
    };
    // At scale 2 the rows are 120, 158 and 44 high, so c starts at 278. With scroll 100, y 221 is
    // 321 from the first row, offset 43 in c, its last pixel. One pixel further is past the total
    // of 322 and hits nothing.
    const cCase cases[] = {
        {1, 0, 0, a, 0, 0},    {1, 0, 59, a, 0, 59},   {1, 0, 60, b, 1, 0},          {1, 0, 138, b, 1, 78},
        {1, 0, 139, c, 2, 0},  {1, 0, 160, c, 2, 21},  {1, 0, 161, nullptr, -1, 0},  {1, 0, -1, nullptr, -1, 0},
        {1, 30, 29, a, 0, 59}, {1, 30, 30, b, 1, 0},   {1, 30, -31, nullptr, -1, 0}, {2, 0, 119, a, 0, 119},
        {2, 0, 120, b, 1, 0},  {2, 100, 0, a, 0, 100}, {2, 100, 221, c, 2, 43},      {2, 100, 222, nullptr, -1, 0},
    };
    for (const cCase& t : cases) {
        cScaleGuard scale(t.scale);
        SCOPED_TRACE(testing::Message() << "scale " << t.scale << " scroll " << t.scroll << " y " << t.y);
        const nG::cRowHit hit = nG::FindLayerRowAtY(mClip, t.y, t.scroll, cTimelineTracks());
        EXPECT_EQ(hit.mLayer, t.layer);
        EXPECT_EQ(hit.mIndex, t.index);
        // Without a row only the null layer and index -1 are checked; the offset in those cases is
        // a filler.
        if (t.layer != nullptr) {
            EXPECT_EQ(hit.mOffset, t.offset);
            // The row top already has the scroll taken off, so top plus offset gives back y: at
            // scale 2 and scroll 100, 178 + 43 = 221.
            EXPECT_EQ(hit.mTop + hit.mOffset, t.y);
            EXPECT_EQ(hit.mHeight, UiScale(nG::RowHeightUnits(mClip, t.layer, cTimelineTracks())));
        }
    }
    // 60 + 79 + 22 at scale 1, without the 10 pixels that ClampVerticalScroll adds.
    EXPECT_EQ(nG::TotalRowHeight(mClip, cTimelineTracks()), 161);
    EXPECT_EQ(nG::RowTop(mClip, c, cTimelineTracks()), 139);
}

TEST_F(TimelineRows, OnlyTheRowsAndFramesInViewAreVisited) {
    for (int32_t i = 0; i < 500; ++i) {
        Add(cLayer::kTypeSequence, 0, 99999);
    }
    mClip->mCurrentLayer = mClip->FirstLayer();
    struct cCase {
        int32_t scroll;
        int32_t height;
        int32_t firstIndex;
        int32_t count;
        int32_t firstTop;
    };
    // Every row is 60 high, 30000 in all. A view of 200 shows 4 rows at scroll 0, with tops 0 to
    // 180. At scroll 59 one pixel of row 0 is still in view and row 4 starts at 181, which makes
    // 5. Scroll 30000 is past the last row and gives none.
    const cCase cases[] = {
        {0, 200, 0, 4, 0}, {59, 200, 0, 5, -59},    {60, 200, 1, 4, 0},    {61, 200, 1, 4, -1},
        {0, 0, 0, 0, 0},   {29940, 200, 499, 1, 0}, {30000, 200, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        const std::vector<nG::cRowHit> rows = nG::VisibleRows(mClip, c.scroll, c.height, cTimelineTracks());
        // Stops the test on a wrong count, since the lines below read rows[0], which an empty list
        // does not have.
        ASSERT_EQ(int32_t(rows.size()), c.count) << c.scroll;
        if (c.count > 0) {
            EXPECT_EQ(rows[0].mIndex, c.firstIndex) << c.scroll;
            EXPECT_EQ(rows[0].mTop, c.firstTop) << c.scroll;
        }
    }
    struct cFrames {
        double zoom;
        int32_t scroll;
        int32_t width;
        int32_t first;
        int32_t last;
    };
    // The last frame is not always the one under the last pixel. With w 0.04, pixel 399 lies in
    // frame 9975, yet frames up to 9999 start at int(399.96) = 399 and still belong to the column.
    // With scroll -34 the range begins at -1, as the space before the clip is counted too.
    const cFrames frames[] = {
        {1.0, 0, 400, 0, 9}, {1.0, -34, 400, -1, 9}, {0.001, 0, 400, 0, 9999}, {0.5, 3999980, 400, 199999, 200018},
        {1.0, 0, 0, 0, -1},
    };
    for (const cFrames& f : frames) {
        int32_t first = 0;
        int32_t last = 0;
        nG::VisibleFrameRange(nG::FrameWidth(f.zoom), f.scroll, f.width, first, last);
        EXPECT_EQ(first, f.first) << f.zoom << " " << f.scroll;
        EXPECT_EQ(last, f.last) << f.zoom << " " << f.scroll;
    }
}

TEST(TimelineHits, ExposureEdgesAtZoomsAndScrolls) {
    cScaleGuard scale(1);
    using E = nG::eExposureEdge;
    // w 40 at zoom 1: E 7, K 3; the end zone lies below y 40 - 3 - 7 - 1 = 29.
    struct cCase {
        double zoom;
        int32_t scroll;
        int32_t x;
        int32_t y;
        bool allowed;
        bool repeatsPrevious;
        bool nextRepeats;
        bool startsExposure;
        E edge;
        int32_t frame;
    };
    // In the notes o is the distance from the left edge of the frame under x: x 78 is frame 1 with
    // o 38. In the lower zone the end starts at o > 40 - 3 - 7 = 30, higher up only at o > 37. A
    // repeat on the far side of an edge means the exposure goes on there, so that edge cannot be
    // grabbed.
    const cCase cases[] = {
        {1.0, 0, 78, 35, true, false, false, false, E::kEnd, 1},           // o 38 > 30
        {1.0, 0, 78, 35, true, false, true, false, E::kNone, 1},           // next frame repeats: no end
        {1.0, 0, 77, 20, true, false, false, false, E::kNone, 1},          // above the end zone, o 37 not > 37
        {1.0, 0, 79, 20, true, false, false, false, E::kEnd, 1},           // o 39 > w - K: the end at any height
        {1.0, 0, 81, 35, true, false, false, false, E::kEndOfPrevious, 2}, // o 1 < K
        {1.0, 0, 81, 35, true, true, false, false, E::kNone, 2},
        {1.0, 0, 82, 5, true, true, false, true, E::kStart, 2}, // y < 12, o 2 < 11
        {1.0, 0, 82, 5, true, true, false, false, E::kNone, 2},
        {1.0, 15, 63, 35, true, false, false, false, E::kEnd, 1},  // the scroll shifts the frames
        {1.0, 0, 77, 35, false, false, false, false, E::kNone, 1}, // no notches on this layer
        {1.0, 0, 78, 35, false, false, false, false, E::kEnd, 1},  // but the frame's last pixels
        {0.1, 0, 7, 35, true, false, false, false, E::kNone, 1},   // w 4: K 0, nothing to grab
        {0.175, 0, 13, 35, true, false, false, false, E::kEnd, 1}, // w 7: K 0, notch o > 0
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll << " x " << c.x << " y " << c.y);
        const nG::cEdgeHit hit = nG::HitExposureEdge(c.x, c.y, nG::FrameWidth(c.zoom), c.scroll, c.zoom, c.allowed,
                                                     c.repeatsPrevious, c.nextRepeats, c.startsExposure);
        EXPECT_EQ(hit.mEdge, c.edge);
        EXPECT_EQ(hit.mFrame, c.frame);
    }
}

// Each handle reaches 10 pixels outside the bar: 90 to 99 for the start, 201 to 210 for the end.
// The start answers in the lower half and the end in the upper, so in a short gap between two bars
// the height decides which is meant. A collapsed row ignores the halves.
TEST(TimelineHits, TrimHandlesBesideTheBar) {
    cScaleGuard scale(1);
    struct cCase {
        int32_t x;
        bool lowerHalf;
        bool collapsed;
        int32_t handle;
    };
    // Bar from 100 to 200.
    const cCase cases[] = {
        {90, true, false, 1},  {99, true, false, 1},   {89, true, false, 0},   {90, false, false, 0},
        {95, false, true, 1},  {201, false, false, 2}, {210, false, false, 2}, {211, false, false, 0},
        {205, true, false, 0}, {205, true, true, 2},   {150, true, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        EXPECT_EQ(nG::HitTrimHandle(c.x, 100, 200, c.lowerHalf, c.collapsed), c.handle);
    }
}

TEST(TimelineHits, KeyNearestToThePointerWithinThreePixels) {
    const std::vector<int32_t> keys = {2, 5, 9};
    struct cCase {
        int32_t scale;
        double zoom;
        int32_t scroll;
        int32_t x;
        int32_t key;
    };
    // The result is a position in the key list, not a frame. Frame 2 has its centre at 2.5 x 40 =
    // 100; 102 hits and 103 does not, so the distance must be below 3. At scale 2 the centre is
    // 200 and the limit 6, so 205 hits and 206 does not.
    const cCase cases[] = {
        {1, 1.0, 0, 100, 0}, // centre of frame 2
        {1, 1.0, 0, 102, 0}, {1, 1.0, 0, 103, -1}, {1, 1.0, 0, 98, 0},   {1, 1.0, 0, 97, -1},
        {1, 1.0, 0, 220, 1}, {1, 1.0, 60, 160, 1}, {1, 1.0, 60, 320, 2}, {1, 0.1, 0, 22, 1}, // centre 22
        {2, 1.0, 0, 200, 0}, {2, 1.0, 0, 205, 0},  {2, 1.0, 0, 206, -1},
    };
    for (const cCase& c : cases) {
        cScaleGuard scale(c.scale);
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " zoom " << c.zoom << " x " << c.x);
        EXPECT_EQ(nG::HitKey(keys, c.x, nG::FrameWidth(c.zoom), c.scroll), c.key);
    }
    EXPECT_EQ(nG::HitKey({}, 100, 40.0, 0), -1);
}

TEST(TimelineScroll, VerticalScrollStaysInsideTheRows) {
    struct cCase {
        int32_t scroll;
        int32_t total;
        int32_t visible;
        int32_t result;
    };
    // The extra 10 pixels show in the fourth case: 300 + 10 - 200 = 110 is the largest scroll.
    // When all rows fit, the scroll returns to 0 whatever it was.
    const cCase cases[] = {
        {50, 100, 200, 0}, {0, 300, 200, 0}, {100, 300, 200, 100}, {200, 300, 200, 110}, {-20, 300, 200, 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(nG::ClampVerticalScroll(c.scroll, c.total, c.visible), c.result) << c.scroll;
    }
}

TEST(TimelineScroll, HorizontalRangeKeepsOrWidens) {
    cScaleGuard scale(1);
    int32_t left = 0;
    int32_t right = 0;
    // Frames [0, 10) at w 40: left -34, right 434, column 200.
    EXPECT_EQ(nG::UpdateHorizontalRange(0, 10, 40.0, 200, true, 500, left, right), 234);
    EXPECT_EQ(left, -34);
    // 10 x 40 plus a margin of 34. The largest scroll is the right end less the column, 434 - 200
    // = 234, which is where 500 was brought back to.
    EXPECT_EQ(right, 434);
    EXPECT_EQ(nG::UpdateHorizontalRange(0, 10, 40.0, 200, true, -100, left, right), -34);
    // Without keep the scroll stays and the range grows around it.
    EXPECT_EQ(nG::UpdateHorizontalRange(0, 10, 40.0, 200, false, 500, left, right), 500);
    EXPECT_EQ(left, -34);
    // The right end moves to the last pixel in view, 500 + 200 - 1.
    EXPECT_EQ(right, 699);
    EXPECT_EQ(nG::UpdateHorizontalRange(0, 10, 40.0, 200, false, -100, left, right), -100);
    EXPECT_EQ(left, -100);
    // A column wider than the clip: keep puts the left end first.
    EXPECT_EQ(nG::UpdateHorizontalRange(0, 2, 40.0, 1000, true, 0, left, right), -34);
}

TEST(TimelineScroll, AutoScrollShiftsNearTheEdges) {
    struct cCase {
        int32_t x;
        int32_t shift;
        int32_t scroll;
    };
    // The answer is how far the picture moves, the opposite of the change in scroll, so shift plus
    // new scroll is 100 in each case. On the left the shift grows with the distance up to 20; on
    // the right it starts at 4 on the first pixel outside and ends at 24.
    const cCase cases[] = {
        {-50, 20, 80}, {-10, 10, 90}, {0, 0, 100}, {199, 0, 100}, {200, -4, 104}, {210, -14, 114}, {500, -24, 124},
    };
    for (const cCase& c : cases) {
        int32_t scroll = 100;
        EXPECT_EQ(nG::AutoScroll(c.x, 200, scroll), c.shift) << c.x;
        EXPECT_EQ(scroll, c.scroll) << c.x;
    }
    int32_t scroll = 100;
    // Unbounded this would shift by 20 to scroll 80. The low bound 90 cuts it, and the answer is
    // the 10 really applied, so a caller can move its drag start by the same amount.
    EXPECT_EQ(nG::AutoScrollBounded(-50, 200, 90, 1000, scroll), 10);
    EXPECT_EQ(scroll, 90);
    scroll = 100;
    EXPECT_EQ(nG::AutoScrollBounded(500, 200, 0, 110, scroll), -10);
    EXPECT_EQ(scroll, 110);
    scroll = 100; // already beyond the bound: it does not jump back
    EXPECT_EQ(nG::AutoScrollBounded(500, 200, 0, 50, scroll), 0);
    EXPECT_EQ(scroll, 100);
}

TEST(TimelineZoom, RatioAndWheelLimits) {
    cScaleGuard scale(1);
    EXPECT_DOUBLE_EQ(nG::RatioIn(1.0), 1.0);
    EXPECT_DOUBLE_EQ(nG::RatioIn(0.5), 0.55);
    EXPECT_DOUBLE_EQ(nG::RatioOut(0.03), 0.001);
    EXPECT_DOUBLE_EQ(nG::RatioOut(0.001), 0.001);
    double zoom = 0.005;
    int32_t scroll = 0;
    // The factor is 1 - 0.5, and 0.0025 is raised to the wheel's own lower limit, which is higher
    // than the 0.001 of the ratio actions.
    nG::WheelZoom(-10, 0, 0, 0, zoom, scroll);
    EXPECT_DOUBLE_EQ(zoom, 0.005);
    zoom = 0.99;
    nG::WheelZoom(5, 0, 0, 0, zoom, scroll);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    // The current frame's centre stays under the anchor.
    zoom = 0.5;
    scroll = 0;
    nG::WheelZoom(-10, 20, 100, 0, zoom, scroll); // zoom 0.25, w 10: centre 205
    EXPECT_DOUBLE_EQ(zoom, 0.25);
    // The centre 20.5 x 10 = 205 less the anchor 100.
    EXPECT_EQ(scroll, 105);
    // The anchor is kept 40 pixels from both ends of the column: centre 820 becomes 300 - 40 =
    // 260, and centre 20 becomes 40.
    EXPECT_EQ(nG::ZoomAnchor(20, 40.0, 0, 300), 260);
    EXPECT_EQ(nG::ZoomAnchor(0, 40.0, 0, 300), 40);
}

TEST(TimelineZoom, FitRangeIntoTheColumn) {
    cScaleGuard scale(1);
    double zoom = 0.0;
    int32_t scroll = 0;
    // [0, 10) into 468 pixels: (468 - 68) / 401.
    nG::FitRange(0, 10, false, 468, zoom, scroll);
    // The 68 are two margins of 34, and 401 is ten frames of 40 plus one pixel.
    EXPECT_DOUBLE_EQ(zoom, 400.0 / 401.0);
    EXPECT_EQ(scroll, -34);
    // A short range never zooms in beyond 1; centred it sits in the middle.
    nG::FitRange(5, 6, false, 468, zoom, scroll);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_EQ(scroll, 200 - 34);
    nG::FitRange(5, 6, true, 468, zoom, scroll);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    // At zoom 1 the frame and its extra pixel take 41 of the 400 free pixels. Half of the
    // remaining 359 goes to the left: floor(200 - 179.5) = 20, less the margin 34, gives -14.
    EXPECT_EQ(scroll, int32_t(std::floor(200 - (400 - 41) / 2.0)) - 34);
    // A column narrower than the two margins never gives a zoom of 0 or below.
    for (int32_t width : {0, 40, 68}) {
        // Width 68 leaves exactly 0 for the frames, and the smaller ones leave less than nothing.
        // The zoom must stay above 0 because finding the frame under a pixel divides by the frame
        // width.
        nG::FitRange(0, 10, false, width, zoom, scroll);
        EXPECT_DOUBLE_EQ(zoom, 0.001) << width;
    }
}

TEST(TimelineScroll, EnsureVisibleMovesRowAndFrameIntoView) {
    cScaleGuard scale(1);
    int32_t vertical = 0;
    EXPECT_EQ(nG::EnsureRowVisible(300, 60, 200, vertical), 1);
    EXPECT_EQ(vertical, 159);
    // Starts from the scroll of 159 left by the call before. The row's top at 100 is above the
    // view, so the scroll becomes that top; the next call finds 120 to 180 inside 100 to 300 and
    // changes nothing.
    EXPECT_EQ(nG::EnsureRowVisible(100, 60, 200, vertical), 1);
    EXPECT_EQ(vertical, 100);
    EXPECT_EQ(nG::EnsureRowVisible(120, 60, 200, vertical), 0);
    int32_t scroll = 0;
    EXPECT_EQ(nG::EnsureFrameVisible(0, 40.0, 400, scroll), 1);
    // Frame 0 was in view at scroll 0 already, but without the margin of 34 on its left.
    EXPECT_EQ(scroll, -34);
    scroll = 0;
    EXPECT_EQ(nG::EnsureFrameVisible(20, 40.0, 400, scroll), 1);
    // The frame's right edge is 21 x 40 = 840, and 35 pixels are kept free after it.
    EXPECT_EQ(scroll, 35 + 840 - 400);
    scroll = 0;
    EXPECT_EQ(nG::EnsureFrameVisible(3, 40.0, 400, scroll), 0);
}

} // namespace

namespace {

// The frame of the layer-rows window for a client rectangle of 700 x 300 units at (0, 0) and the time bars from x 301.
TEST(TimelineFrameLayout, GadgetsStandWhereTheFrameLaysThemOut) {
    cIntRect client;
    client.Set(0, 0, 700, 300);
    // The column start 301 fixes the widths: the vertical scroller takes the 17 before it, the
    // headers end at 284, and the time bars get 700 - 301 = 399.
    const nTimelineFrame::cFrameLayout l = nTimelineFrame::ComputeFrameLayout(client, 301);
    struct cCase {
        const char* name;
        cIntRect rect;
        int32_t x, y, width, height;
    };
    // The strips share 284 - 9 = 275 as 92, 92 and 91, each followed by a gap of 3, so they start
    // at 0, 95 and 190. The last strip, the second popup and the rightmost switch all end at 281.
    const cCase cases[] = {
        // The rows from one line below the top to 37 units above the bottom, inclusive.
        {"time bars", l.timeBars, 301, 17, 399, 247},
        {"vertical scroller", l.vertical, 284, 17, 17, 247},
        {"headers", l.headers, 0, 17, 284, 247},
        {"merge", l.merge, 0, 0, 17, 17},
        // The five switches end 3 units before the header column's edge, right to left.
        {"stencil", l.icons[0], 264, 0, 17, 17},
        {"display", l.icons[4], 196, 0, 17, 17},
        {"new layer", l.newLayer, 17, 0, 179, 17},
        {"zoom", l.zoom, 284, 0, 17, 17},
        {"upper ruler", l.topRuler, 301, 0, 399, 17},
        {"lower ruler", l.bottomRuler, 301, 264, 399, 17},
        {"horizontal scroller", l.horizontal, 301, 283, 399, 17},
        {"frame field", l.frameField, 284, 264, 17, 17},
        {"time-code switch", l.timeCode, 284, 283, 17, 17},
        // 284 less 9 in three parts, the remainder to the first; 284 less 6 in two.
        {"notes", l.strips[0], 0, 264, 92, 17},
        {"sound", l.strips[1], 95, 264, 92, 17},
        {"x-sheet", l.strips[2], 190, 264, 91, 17},
        {"background", l.popups[0], 0, 283, 139, 17},
        {"first frame", l.popups[1], 142, 283, 139, 17},
    };
    for (const cCase& c : cases) {
        // The cases share the checks below, so the name is what tells which gadget failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.x, c.x);
        EXPECT_EQ(c.rect.y, c.y);
        EXPECT_EQ(c.rect.width, c.width);
        EXPECT_EQ(c.rect.height, c.height);
    }
}

} // namespace
