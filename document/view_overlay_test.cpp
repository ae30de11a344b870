/*
 * Checks which segments the overlay functions send to a view, and what a pixel read returns just
 * outside the clip. The fixture opens a 20 by 10 clip and attaches a view that records lines, so
 * the tests compare whole lists, including the order and direction of the segments.
 */
#include "document/view_overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/clip_view_test_support.h"

namespace {

struct cSegment {
    double x0, y0, x1, y1;
    uint32_t style;
    // Compares the doubles exactly, with no tolerance, so an expected coordinate must equal the
    // computed one.
    bool operator==(const cSegment&) const = default;
};

class cSegmentView : public cRecordingClipView {
public:
    cSegmentView() : cRecordingClipView(cClipView::kKindZoomWindow, 0) {}
    void DrawLine(double x0, double y0, double x1, double y1, uint32_t style) override {
        segments.push_back({x0, y0, x1, y1, style});
    }
    std::vector<cSegment> segments;
};

class ViewOverlayTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(20, 10, u"clip");
        mView.mClip = mClip;
        AttachView(&mView, false);
    }
    cSegmentView mView;
};

TEST_F(ViewOverlayTest, RectanglesAndCrosshairsReachTheViews) {
    // Both axes run backwards here, so the expected box starts at (2, 3).
    DrawViewRect(5, 7, 2, 3);
    DrawViewRectAlt(1, 1, 1, 1);
    const double r = 5.9999, b = 7.9999;
    EXPECT_EQ(mView.segments, (std::vector<cSegment>{{2, 3, r, 3, 2},
                                                     {r, 3, r, b, 2},
                                                     {r, b, 2, b, 2},
                                                     {2, b, 2, 3, 2},
                                                     {1, 1, 1.9999, 1, 3},
                                                     {1.9999, 1, 1.9999, 1.9999, 3},
                                                     {1.9999, 1.9999, 1, 1.9999, 3},
                                                     {1, 1.9999, 1, 1, 3}}));
    // Segments pile up across calls; the eight from the rectangles must go before the crosshairs
    // are compared.
    mView.segments.clear();
    DrawViewCrosshair(4, 6);
    DrawViewCrosshairAlt(0, 0);
    EXPECT_EQ(mView.segments, (std::vector<cSegment>{{4.5, -100000, 4.5, 100000, 1},
                                                     {-100000, 6.5, 100000, 6.5, 1},
                                                     {0.5, -100000, 0.5, 100000, 0},
                                                     {-100000, 0.5, 100000, 0.5, 0}}));
}

TEST_F(ViewOverlayTest, DisplayPixelsOutsideTheClipAreZero) {
    // One step past each side: 20 and 10 are the first invalid coordinates, as the last pixel is
    // (19, 9).
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{20, 0}, std::pair{0, 10}})
        EXPECT_EQ(GetDisplayPixel(x, y), cRGBAPixel{}) << x << "," << y;
}

} // namespace
