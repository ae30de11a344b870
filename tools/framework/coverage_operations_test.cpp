// The coverage operations: outlines rasterised into the clip's coverage buffer against exact pixel areas, degenerate
// outlines drawing nothing, the buffer kept across strokes, and the image filled, cleared, erased and cut.
#include "tools/framework/coverage_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/layer.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/polygon_span_source.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/internal/pixel_area_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/stroke_walks.h"
#include "tools/shapes/shape_point_list.h"

namespace {

using tPoints = tPolygonPoints;

cShapePointList* MakeList(const tPoints& points) {
    cShapePointList* list = CreatePointList(cWString(u"outline"));
    for (const auto& [x, y] : points) {
        AddPlainPoint(list, x, y);
    }
    return list;
}

class CoverageOperations : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ASSERT_NE(Context().coverage, nullptr);
        Context().coverage->Clear();
    }
    void TearDown() override {
        for (cShapePointList* list : mLists) {
            DeletePointList(list);
        }
        cPaintContextTest::TearDown();
    }
    cShapePointList* List(const tPoints& points) {
        mLists.push_back(MakeList(points));
        return mLists.back();
    }
    int64_t Touched() const {
        int64_t n = 0;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 320; ++x)
                n += Context().coverage->Row(y)[x] != 0 ? 1 : 0;
        return n;
    }
    void FillImages(const cRGBAPixel& current, const cRGBAPixel& backup) {
        for (int32_t y = 0; y < 256; ++y) {
            std::fill_n(GetCurrentImage()->Row(y), 320, current);
            std::fill_n(GetSavedCurrentImage()->Row(y), 320, backup);
        }
    }
    cPaintContext& Context() const { return GetMainPaintContext(); }

    std::vector<cShapePointList*> mLists;
};

// Each outline against the exact area of every pixel: pixels away from the edges exactly, pixels within one pixel
// of an edge within the rounding of the outline's points to 1/256 pixel.
TEST_F(CoverageOperations, OutlinesRasteriseToTheirPixelAreas) {
    const struct {
        const char* name;
        tPoints points;
        int64_t full;
    } cases[] = {
        {"whole-pixel rectangle", {{10, 10}, {30, 10}, {30, 25}, {10, 25}}, 300},
        {"rectangle on half pixels", {{10.5, 10.5}, {20.5, 10.5}, {20.5, 14.5}, {10.5, 14.5}}, 27},
        {"triangle", {{50, 20}, {90, 60}, {20, 70}}, -1},
        {"concave outline", {{100, 100}, {160, 100}, {130, 130}, {160, 160}, {100, 160}}, -1},
        {"crossing the top left corner", {{-20, -10}, {15, -10}, {15, 12}, {-20, 12}}, 15 * 12},
        {"crossing the bottom right corner", {{300.25, 240}, {340, 240}, {340, 270}, {300.25, 270}}, 19 * 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Context().coverage->Clear();
        ASSERT_EQ(RasterizePointList(&Context(), List(c.points), 1), 1);
        // The exact areas with a margin of one pixel: a pixel whose area and whose neighbours' areas are all 0 or
        // all 1 lies away from the edges.
        const cPixelAreas areas(c.points, 320, 256);
        int64_t full = 0;
        int32_t worst = 0;
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 320; ++x) {
                const double a = areas.At(x, y);
                const int32_t got = Context().coverage->Row(y)[x];
                full += got == 65535 ? 1 : 0;
                if (areas.AwayFromEdges(x, y)) {
                    ASSERT_EQ(got, a == 1.0 ? 65535 : 0) << x << "," << y;
                } else {
                    worst = std::max(worst, std::abs(got - int32_t(a * 65535)));
                }
            }
        }
        EXPECT_LE(worst, 65535 / 256);
        if (c.full >= 0) {
            EXPECT_EQ(full, c.full);
        }
    }
}

TEST_F(CoverageOperations, WithoutAntialiasingAnyCoverageIsFull) {
    const tPoints points = {{10.5, 10.5}, {20.5, 10.5}, {20.5, 14.5}, {10.5, 14.5}};
    ASSERT_EQ(RasterizePointList(&Context(), List(points), 0), 1);
    EXPECT_EQ(Touched(), 11 * 5);
    for (int32_t y = 10; y <= 14; ++y)
        for (int32_t x = 10; x <= 20; ++x)
            EXPECT_EQ(Context().coverage->Row(y)[x], 65535) << x << "," << y;
    // Samples the outline does not cover keep what they held.
    Context().coverage->Row(40)[40] = 1234;
    ASSERT_EQ(RasterizePointList(&Context(), List({{30, 30}, {50, 30}, {50, 39}, {30, 39}}), 1), 1);
    EXPECT_EQ(Context().coverage->Row(40)[40], 1234);
}

// The fill writes each row's samples straight from the rasteriser's cells; the plain path reads the same row as
// spans of double coverage and converts each span, trunc(min(c, 1) x 65535) (65535 without antialiasing). Both run
// over samples holding a pattern, so that a sample written that should be left shows too. Ellipses (from the ellipse
// shapes' point lists) of many sizes, sub-pixel centres and turns, thin ones, ones cut by the image's edges, and
// polygons through the same rasteriser: crossing themselves, with nearly horizontal or vertical edges, and two
// contours.
TEST_F(CoverageOperations, RowsWrittenFromTheCellsMatchTheSpans) {
    std::vector<cShapePointList*> lists;
    const cShapePointList* outer = nullptr;
    const cShapePointList* inner = nullptr;
    for (const double r : {0.3, 1.0, 2.5, 7.25, 19.6, 63.0, 150.0}) {
        for (const double offset : {0.0, 0.125, 0.5, 0.7}) {
            lists.push_back(CreatePointList(cWString(u"ellipse")));
            AddEllipseToPointList(lists.back(), 160.3 + offset, 128.0 + offset / 2, r, r * 0.6, offset * 2.0);
            outer = r == 150.0 && offset == 0.7 ? lists.back() : outer;
            inner = r == 63.0 && offset == 0.125 ? lists.back() : inner;
        }
    }
    const struct {
        double cx, cy, rx, ry, angle;
    } ellipses[] = {
        {100.5, 80.25, 90.0, 0.4, 0.0},    // thin, flat
        {40.0, 120.0, 0.35, 70.0, 0.0},    // thin, upright
        {160.0, 128.0, 200.0, 100.0, 0.3}, // beyond every side
        {0.2, 0.7, 30.0, 20.0, 0.0},       // cut by the top left corner
        {319.6, 255.4, 25.5, 40.0, 1.1},   // cut by the bottom right corner
        {-10.0, 130.0, 12.0, 60.0, 0.0},   // mostly left of the image
        {200.0, 40.0, 120.0, 3.0, 0.05},   // long and nearly horizontal
    };
    for (const auto& e : ellipses) {
        lists.push_back(CreatePointList(cWString(u"ellipse")));
        AddEllipseToPointList(lists.back(), e.cx, e.cy, e.rx, e.ry, e.angle);
    }
    const tPoints polygons[] = {
        {{10.1, 10.9}, {300.7, 200.2}, {20.4, 240.6}, {290.3, 5.5}},      // crossing itself
        {{5.0, 100.0}, {315.0, 100.4}, {315.0, 101.1}, {5.0, 101.0}},     // a sliver one pixel high
        {{50.5, -20.0}, {50.9, 280.0}, {51.3, 280.0}, {50.7, -20.0}},     // a sliver down the whole image
        {{-30.0, -30.0}, {350.0, -30.0}, {350.0, 290.0}, {-30.0, 290.0}}, // the whole image
        {{60.0, 60.0}, {260.0, 60.0}, {160.0, 230.0}, {60.0, 60.0}, {160.0, 70.0}, {120.0, 150.0}},
    };
    for (const tPoints& points : polygons) {
        lists.push_back(MakeList(points));
    }
    // Two contours in one source: a ring, one ellipse around another.
    cPolygonSpanSource* ring = CreatePolygonSpanSource(256, 0);
    ASSERT_NE(ring, nullptr);
    ring->AddPointList(outer);
    ring->AddPointList(inner);

    cMask16Block& coverage = *Context().coverage;
    auto pattern = [](int32_t x, int32_t y) { return uint16_t(x * 7919 + y * 104729); };
    for (size_t i = 0; i <= lists.size(); ++i) {
        for (const int32_t antialias : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "outline " << i << " antialias " << antialias);
            cPolygonSpanSource* source = ring;
            if (i < lists.size()) {
                source = CreatePolygonSpanSource(256, 0);
                ASSERT_NE(source, nullptr);
                source->AddPointList(lists[i]);
            }
            // Whole rows, and windows that start and end inside the outline.
            for (const auto& [x, width] : {std::pair{0, 320}, std::pair{37, 200}, std::pair{161, 1}}) {
                for (int32_t y = 0; y < 256; ++y)
                    for (int32_t px = 0; px < 320; ++px)
                        coverage.Row(y)[px] = pattern(px, y);
                ASSERT_EQ(RasterizeSpans(&Context(), source, x, 0, width, 256, antialias), 1);
                std::vector<cPolygonSpanSource::cSpan> spans;
                for (int32_t y = 0; y < 256; ++y) {
                    std::vector<uint16_t> want(320);
                    for (int32_t px = 0; px < 320; ++px)
                        want[size_t(px)] = pattern(px, y);
                    if (source->GetSpans(y, x, width, spans)) {
                        for (const auto& span : spans) {
                            const uint16_t value = antialias != 0
                                                       ? uint16_t(std::trunc(std::min(span.coverage, 1.0) * 65535.0))
                                                       : uint16_t(65535);
                            std::fill_n(want.begin() + span.x, span.length, value);
                        }
                    }
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), coverage.Row(y))) << "row " << y << " x " << x;
                }
            }
            if (source != ring) {
                source->Destroy();
            }
        }
    }
    ring->Destroy();
    for (cShapePointList* list : lists) {
        DeletePointList(list);
    }
}

// Fewer than three distinct points, collinear points, an empty list and outlines wholly outside draw nothing.
TEST_F(CoverageOperations, DegenerateOutlinesDrawNothing) {
    const struct {
        const char* name;
        tPoints points;
        int32_t answer;
    } cases[] = {
        {"empty", {}, 0},
        {"one point", {{40.5, 40.5}}, 1},
        {"two points", {{10, 10}, {60, 40}}, 1},
        {"three with two coincident", {{10, 10}, {10, 10}, {60, 40}}, 1},
        {"all coincident", {{25, 25}, {25, 25}, {25, 25}, {25, 25}}, 1},
        {"collinear", {{10, 10}, {20, 20}, {30, 30}}, 1},
        {"horizontal line", {{10, 10}, {60, 10}, {30, 10}}, 1},
        {"left of the image", {{-50, 10}, {-1, 10}, {-1, 40}}, 0},
        {"above the image", {{10, -60}, {40, -60}, {40, -0.5}}, 0},
        {"right of the image", {{320, 10}, {340, 10}, {340, 40}}, 0},
        {"below the image", {{10, 256}, {40, 256}, {40, 300}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RasterizePointList(&Context(), List(c.points), 1), c.answer);
        EXPECT_EQ(Touched(), 0);
    }
    EXPECT_EQ(RasterizePointList(&Context(), nullptr, 1), 0);
}

// The coverage buffer is the clip's, made for its size: strokes write into it without making their own, a clip of
// the same size keeps it, and only a clip of another size brings a new one of that size.
TEST_F(CoverageOperations, TheCoverageBufferIsMadeOncePerClipSize) {
    cMask16Block* buffer = GetCoverageBuffer();
    ASSERT_EQ(Context().coverage, buffer);
    for (int32_t stroke = 0; stroke < 3; ++stroke) {
        ASSERT_EQ(RasterizePointList(&Context(), List({{10, 10}, {50, 10}, {50, 50}}), 1), 1);
        EXPECT_EQ(GetCoverageBuffer(), buffer);
        EXPECT_EQ(Context().coverage, buffer);
    }
    EXPECT_GT(Touched(), 0);
    // A context without a buffer draws nothing and makes none.
    Context().coverage = nullptr;
    EXPECT_EQ(RasterizePointList(&Context(), List({{10, 10}, {50, 10}, {50, 50}}), 1), 0);
    EXPECT_EQ(GetCoverageBuffer(), buffer);

    auto* same = new cMultiProject(320, 256, cWString(u"same"), 24.0, 1.0, 0, 0, mDocument.get());
    auto* other = new cMultiProject(200, 100, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    ASSERT_NE(MakeProjectCurrent(same->mId), 0u);
    BindPaintContext(&Context());
    EXPECT_EQ(GetCoverageBuffer(), buffer);
    EXPECT_EQ(Context().coverage, buffer);
    ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
    BindPaintContext(&Context());
    ASSERT_NE(GetCoverageBuffer(), nullptr);
    EXPECT_EQ(GetCoverageBuffer()->mWidth, 200);
    EXPECT_EQ(GetCoverageBuffer()->mHeight, 100);
    EXPECT_EQ(Context().coverage, GetCoverageBuffer());
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    BindPaintContext(&Context());
    EXPECT_EQ(Context().coverage->mWidth, 320);
    cMultiProject::Close(same);
    cMultiProject::Close(other);
}

// Coverage 65535 erases a pixel, 1 keeps 255/256 of each channel, 0 leaves it.
TEST_F(CoverageOperations, ErasingScalesEachPixelByItsCoverage) {
    FillImages(cRGBAPixel{255, 128, 64, 255}, cRGBAPixel{});
    const struct {
        uint16_t coverage;
        cRGBAPixel want;
    } cases[] = {
        {65535, {0, 0, 0, 0}}, {1, {254, 127, 63, 254}}, {0, {255, 128, 64, 255}}, {32768, {126, 63, 31, 126}}};
    for (int32_t i = 0; i < 4; ++i)
        Context().coverage->Row(5)[i] = cases[i].coverage;
    EraseWorkImageByCoverage(&Context());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetCurrentImage()->Row(5)[i], cases[i].want) << cases[i].coverage;
}

// A cut erases the outline's interior: without feather straight from the outline, with feather through the blurred
// and hardened coverage, which is cleared afterwards. Pixels beyond the grown box stay.
TEST_F(CoverageOperations, CutsEraseTheInteriorAndFeatherItsEdge) {
    const cRGBAPixel ink{40, 80, 120, 200};
    const tPoints square = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
    for (int32_t feather : {0, 4}) {
        SCOPED_TRACE(feather);
        FillImages(ink, ink);
        CutPointListFromImage(ink, List(square), &Context(), feather);
        cRGBABlock* image = GetCurrentImage();
        EXPECT_EQ(image->Row(120)[120], (cRGBAPixel{}));
        EXPECT_EQ(image->Row(120)[90], ink);
        EXPECT_EQ(image->Row(150)[120], ink);
        EXPECT_EQ(Touched(), 0);
        if (feather == 0) {
            EXPECT_EQ(image->Row(100)[100], (cRGBAPixel{}));
            EXPECT_EQ(image->Row(99)[100], ink);
        } else {
            // Just inside the edge the blur leaves part of the pixel; just outside, it softens it.
            EXPECT_NE(image->Row(120)[100], ink);
            EXPECT_NE(image->Row(120)[100], (cRGBAPixel{}));
            EXPECT_EQ(image->Row(120)[96], ink);
        }
    }
    // Outlines outside the image cut nothing.
    FillImages(ink, ink);
    CutPointListFromImage(ink, List({{-40, 10}, {-2, 10}, {-2, 50}}), &Context(), 0);
    CutPointListFromImage(ink, List({}), &Context(), 3);
    EXPECT_EQ(GetCurrentImage()->Row(10)[0], ink);
}

// Filling the work image paints every pixel, except where the stencil protects: there the backup comes back.
TEST_F(CoverageOperations, FillingKeepsThePixelsTheStencilProtects) {
    InstallDocumentToolHooks();
    ResetPaintStencil();
    const cRGBAPixel paper{200, 200, 200, 255};
    const cRGBAPixel colour{0, 0, 255, 255};
    FillImages(paper, paper);
    FillWorkImage(&Context(), colour);
    EXPECT_EQ(GetCurrentImage()->Row(0)[0], colour);
    EXPECT_EQ(GetCurrentImage()->Row(255)[319], colour);

    FillImages(paper, paper);
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(RasterizePointList(&Context(), List({{10, 10}, {30, 10}, {30, 20}, {10, 20}}), 0), 1);
    selection->ApplyCoverage(Context().coverage, 0, 0, 320, 256);
    ASSERT_TRUE(IsPaintStencilOn());
    FillWorkImage(&Context(), colour);
    int64_t painted = 0;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 320; ++x)
            painted += GetCurrentImage()->Row(y)[x] == colour ? 1 : 0;
    // Every pixel of the rectangle, and outside it nothing further than the row or column on its edges.
    EXPECT_GE(painted, 20 * 10);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 20;
            const bool near = x >= 9 && x <= 30 && y >= 9 && y <= 20;
            if (inside) {
                ASSERT_EQ(GetCurrentImage()->Row(y)[x], colour) << x << "," << y;
            } else if (!near) {
                ASSERT_EQ(GetCurrentImage()->Row(y)[x], paper) << x << "," << y;
            }
        }
    }
    RemoveDocumentToolHooks();
    ResetPaintStencil();
}

TEST_F(CoverageOperations, ClearingLeavesALockedLayer) {
    const cRGBAPixel paper{200, 200, 200, 255};
    const cRGBAPixel colour{9, 8, 7, 255};
    FillImages(paper, paper);
    mClip->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    ClearCurrentImage(colour);
    EXPECT_EQ(GetCurrentImage()->Row(7)[7], paper);
    mClip->mCurrentLayer->mFlags &= ~cLayer::kFlagLocked;
    ClearCurrentImage(colour);
    EXPECT_EQ(GetCurrentImage()->Row(7)[7], colour);
    EXPECT_EQ(GetCurrentImage()->Row(255)[319], colour);
}

} // namespace
