// The spline shapes: the quadratic pieces of both curve kinds, the hit test and the directions; the points and
// handles that gestures build and edit (presses, drags, Shift and Ctrl, inserting on the curve, a closed spline);
// the pixels the drawn and the filled curve cover against the exact curves; degenerate splines; Apply with the parked
// spline and the fill vector; the live preview; the context menu and the stored splines.
#include "tools/shapes/spline_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/pointer_array.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/internal/pixel_area_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"
#include "tools/shapes/shape_selection.h"

namespace {

using namespace nShapeTest;

constexpr int32_t kSplineWidth = 120;
constexpr int32_t kSplineHeight = 90;

// One slot call of the recording tool.
struct cSplineCall {
    char kind; // B begin, E end, C curve, P preview curve, F fill polygon
    cPenEvent a, b, c;
    int32_t flags;
    tPolygonPoints polygon;
};

struct cSplineRecordingTool : cTool {
    std::vector<cSplineCall> calls;
};

std::vector<cSplineCall>& SplineCalls(cPaintContext* ctx) {
    return static_cast<cSplineRecordingTool*>(ctx->tool)->calls;
}

// A dab covers the pixel under it.
void CoverSplineDab(cPaintContext* ctx, const cPenEvent& s, int32_t) {
    const int32_t x = int32_t(std::floor(s.x));
    const int32_t y = int32_t(std::floor(s.y));
    if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
        ctx->coverage->Row(y)[x] = 65535;
    }
}

void FillSplineIntoCoverage(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                            int32_t flags) {
    cSplineCall call{'F', cPenEvent(x0, y0), cPenEvent(x1, y1), cPenEvent(), flags, {}};
    for (const cShapePoint* p = points->First(); p != nullptr; p = p->Next()) {
        call.polygon.push_back({p->x, p->y});
    }
    SplineCalls(ctx).push_back(call);
    RasterizePointList(ctx, points, 1);
}

cPoint2D Quadratic(const cSplineSegment& s, double t) {
    const double u = 1 - t;
    return {u * u * s.start.x + 2 * u * t * s.control.x + t * t * s.end.x,
            u * u * s.start.y + 2 * u * t * s.control.y + t * t * s.end.y};
}

// The exact curve of the pieces, finely sampled.
tPolygonPoints SampleCurve(const std::vector<cSplineSegment>& segments, int32_t perSegment) {
    tPolygonPoints points;
    for (const cSplineSegment& s : segments) {
        for (int32_t i = 0; i < perSegment; ++i) {
            const cPoint2D p = Quadratic(s, double(i) / perSegment);
            points.push_back({p.x, p.y});
        }
    }
    if (!segments.empty()) {
        points.push_back({segments.back().end.x, segments.back().end.y});
    }
    return points;
}

std::string Format(const std::vector<cSplineSegment>& segments) {
    std::string text;
    char buffer[160];
    for (const cSplineSegment& s : segments) {
        std::snprintf(buffer, sizeof buffer, "(%g %g, %g %g, %g %g) ", s.start.x, s.start.y, s.control.x, s.control.y,
                      s.end.x, s.end.y);
        text += buffer;
    }
    return text;
}

// A point list from plain coordinates with handles A and B.
struct cPointRow {
    double x, y, ax, ay, bx, by;
};

using tSplineListHolder = std::unique_ptr<cShapePointList, void (*)(cShapePointList*)>;

tSplineListHolder MakeSplineList(const std::vector<cPointRow>& rows) {
    tSplineListHolder list(CreatePointList(u"test"), DeletePointList);
    for (const cPointRow& r : rows) {
        AddSplinePoint(list.get(), r.x, r.y, r.ax, r.ay, r.bx, r.by);
    }
    return list;
}

std::vector<cPointRow> Rows(const cShapePointList* list) {
    std::vector<cPointRow> rows;
    for (const cShapePoint* p = list != nullptr ? list->First() : nullptr; p != nullptr; p = p->Next()) {
        rows.push_back({p->x, p->y, p->handleAX, p->handleAY, p->handleBX, p->handleBY});
    }
    return rows;
}

std::string Format(const std::vector<cPointRow>& rows) {
    std::string text;
    char buffer[160];
    for (const cPointRow& r : rows) {
        // Adding 0 shows a negative zero as 0.
        std::snprintf(buffer, sizeof buffer, "(%g %g A %g %g B %g %g) ", r.x + 0.0, r.y + 0.0, r.ax + 0.0, r.ay + 0.0,
                      r.bx + 0.0, r.by + 0.0);
        text += buffer;
    }
    return text;
}

// The context menu's popup and name request as the tests answer them.
int32_t gMenuChoice = -1;
std::vector<std::pair<int32_t, uint32_t>> gMenuItems; // id and flags of every item shown
std::string gMenuLabels;
cWString gAnsweredName;
bool gNameAnswered = true;

int32_t ChooseFromMenu(cAIMenu& menu) {
    gMenuItems.clear();
    gMenuLabels.clear();
    for (int32_t i = 0; i < menu.mCount; ++i) {
        gMenuItems.push_back({menu.mItems[i].id, menu.mItems[i].flags});
        if (menu.mItems[i].label != nullptr) {
            gMenuLabels += std::string(cNarrowText(*menu.mItems[i].label, true).View()) + "|";
        }
    }
    return gMenuChoice;
}

bool AnswerName(const cWString& prompt, cWString& name) {
    (void)prompt;
    if (gNameAnswered) {
        name = gAnsweredName;
    }
    return gNameAnswered;
}

class SplineShape : public ::testing::Test {
protected:
    void SetUp() override {
        InitToolBase(&mTool);
        mTool.BeginStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) {
            SplineCalls(c).push_back({'B', s, s, s, f, {}});
        };
        mTool.EndStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) {
            SplineCalls(c).push_back({'E', s, s, s, f, {}});
        };
        mTool.Curve = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, const cPenEvent& e, int32_t first) {
            SplineCalls(c).push_back({'C', a, b, e, first, {}});
            DefaultCurve(c, a, b, e, first);
        };
        mTool.PreviewCurve = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, const cPenEvent& e,
                                int32_t flags) {
            SplineCalls(c).push_back({'P', a, b, e, flags, {}});
        };
        mTool.Hover = [](cPaintContext*, const cPenEvent&, int32_t) {};
        mTool.Dab = CoverSplineDab;
        mTool.FillPolygon = FillSplineIntoCoverage;
        mContext = cPaintContext{};
        mContext.pixelAspect = 1.0;
        mContext.width = kSplineWidth;
        mContext.height = kSplineHeight;
        mContext.coverage = mCoverage.get();
        mContext.tool = &mTool;
        mCoverage->Clear();
        mTool.calls.clear();
        mClip.redraws = 0;
        mClip.images = 1;
        nShapeNeighbours::InstallHooks(&mClip);
        SetFillVectorHooks({});
        SetSplineShapeHooks({ChooseFromMenu, AnswerName});
        gMenuChoice = -1;
        gNameAnswered = true;
        ResetSplineShape();
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        SetFillVectorHooks({});
        SetSplineShapeHooks({});
        ResetSplineShape();
    }

    // The variant made ready as its Activate would, without switching tools.
    cSplineShape* Use(cShape* shape, int32_t fill = 0, int32_t select = 0) {
        mShape = static_cast<cSplineShape*>(shape);
        mShape->paintContext = &mContext;
        mShape->state = 0;
        mShape->active = 1;
        mShape->fill = fill;
        mShape->closed = fill;
        mShape->select = select;
        return mShape;
    }
    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    void Click(double x, double y, uint32_t modifiers = 0) {
        Send(Sample(x, y, kLeft, modifiers));
        Send(Sample(x, y, 0, modifiers));
    }
    void Drag(double x0, double y0, double x1, double y1, uint32_t modifiers = 0) {
        Send(Sample(x0, y0, kLeft, modifiers));
        Send(Sample(x1, y1, kLeft, modifiers));
        Send(Sample(x1, y1, 0, modifiers));
    }
    std::string Kinds() const {
        std::string text;
        for (const cSplineCall& call : mTool.calls) {
            text += call.kind;
        }
        return text;
    }
    std::set<std::pair<int32_t, int32_t>> Covered() const {
        std::set<std::pair<int32_t, int32_t>> pixels;
        for (int32_t y = 0; y < kSplineHeight; ++y) {
            for (int32_t x = 0; x < kSplineWidth; ++x) {
                if (mCoverage->Row(y)[x] != 0) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }
    // The drawn curve against the exact one: every covered pixel lies within a pixel of the curve, and every pixel
    // the curve passes through has a covered pixel within one pixel of it.
    void ExpectStrokeAlong(const std::vector<cSplineSegment>& segments) const {
        const tPolygonPoints curve = SampleCurve(segments, 400);
        const auto covered = Covered();
        ASSERT_FALSE(covered.empty());
        for (const auto& [x, y] : covered) {
            double best = 1e9;
            for (const auto& [cx, cy] : curve) {
                best = std::min(best, std::max(std::fabs(x + 0.5 - cx), std::fabs(y + 0.5 - cy)));
            }
            EXPECT_LE(best, 1.5) << "stray pixel " << x << "," << y;
        }
        for (const auto& [cx, cy] : curve) {
            const int32_t px = int32_t(std::floor(cx));
            const int32_t py = int32_t(std::floor(cy));
            bool near = false;
            for (int32_t dy = -1; dy <= 1 && !near; ++dy) {
                for (int32_t dx = -1; dx <= 1 && !near; ++dx) {
                    near = covered.count({px + dx, py + dy}) != 0;
                }
            }
            EXPECT_TRUE(near) << "gap at " << cx << "," << cy;
        }
    }
    // The filled curve against the exact area: pixels away from the outline exact, pixels on it within half a pixel's
    // area (the outline is flattened to within half a pixel).
    void ExpectFillOf(const std::vector<cSplineSegment>& segments) const {
        tPolygonPoints outline = SampleCurve(segments, 48);
        outline.pop_back();
        const cPixelAreas areas(outline, kSplineWidth, kSplineHeight);
        int32_t inside = 0;
        for (int32_t y = 0; y < kSplineHeight; ++y) {
            for (int32_t x = 0; x < kSplineWidth; ++x) {
                const double a = areas.At(x, y);
                const int32_t got = mCoverage->Row(y)[x];
                if (areas.AwayFromEdges(x, y)) {
                    ASSERT_EQ(got, a == 1.0 ? 65535 : 0) << x << "," << y;
                    inside += a == 1.0 ? 1 : 0;
                } else {
                    ASSERT_LE(std::fabs(got / 65535.0 - a), 0.5) << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, 100);
    }

    cSplineRecordingTool mTool;
    std::unique_ptr<cMask16Block> mCoverage = std::make_unique<cMask16Block>(kSplineWidth, kSplineHeight, 1);
    cPaintContext mContext;
    cSplineShape* mShape = nullptr;
    cClipRecorder mClip;
};

// The keys and forms of the main panel's entries find the one record set up for the variant and the curve kind.
TEST_F(SplineShape, TheKeysFindTheVariantsOfBothCurveKinds) {
    const struct {
        const char* key;
        int32_t form;
        uint8_t bspline, paints;
        uint32_t text;
    } cases[] = {
        {"spline", 4, 0, 1, 9581115},     {"spline", 5, 1, 1, 9581116},     {"splinefill", 4, 0, 1, 9581117},
        {"splinefill", 5, 1, 1, 9581118}, {"selectspline", 4, 0, 0, 24583}, {"selectspline", 5, 1, 0, 24583},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.form));
        cShape* shape = FindShapeByKey(c.key, c.form);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape, SelectSplineShape(kSplineKindBezier));
        shape = FindShapeByKey(c.key, c.form);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(static_cast<cSplineShape*>(shape)->bspline, c.bspline);
        EXPECT_EQ(shape->paints, c.paints);
        EXPECT_EQ(shape->displayName, &GetLocalizedText(c.text));
    }
}

// The quadratic pieces of both kinds for the point counts that matter, open and closed.
TEST(SplineCurves, BothKindsBuildTheirQuadraticPieces) {
    const struct {
        const char* name;
        bool bspline, closed;
        std::vector<cPointRow> points;
        const char* segments;
    } cases[] = {
        {"B-spline, no point", true, false, {}, ""},
        {"B-spline, one point: a degenerate piece", true, false, {{5, 6, 0, 0, 0, 0}}, "(5 6, 5 6, 5 6) "},
        {"B-spline, two points: the midpoint controls",
         true,
         false,
         {{0, 0, 0, 0, 0, 0}, {10, 20, 0, 0, 0, 0}},
         "(0 0, 5 10, 10 20) "},
        {"B-spline, four open points: from the first point to the last",
         true,
         false,
         {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0}},
         "(0 0, 10 0, 10 5) (10 5, 10 10, 0 10) "},
        {"B-spline, three closed points: between the midpoints, wrapping round",
         true,
         true,
         {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0}},
         "(5 0, 10 0, 10 5) (10 5, 10 10, 5 5) (5 5, 0 0, 5 0) "},
        {"B-spline, one closed point", true, true, {{3, 4, 0, 0, 0, 0}}, "(3 4, 3 4, 3 4) "},
        {"Bezier, one point: no span", false, false, {{1, 1, 4, 4, -4, -4}}, ""},
        {"Bezier, two points: two halves meeting between the half handles",
         false,
         false,
         {{0, 0, 10, 0, -10, 0}, {40, 0, 0, 20, 0, -20}},
         "(0 0, 5 0, 22.5 -5) (22.5 -5, 40 -10, 40 0) "},
        {"Bezier, closed: the span from the last point to the first comes first",
         false,
         true,
         {{0, 0, 0, 0, 0, 0}, {40, 0, 0, 0, 0, 0}},
         "(40 0, 40 0, 20 0) (20 0, 0 0, 0 0) (0 0, 0 0, 20 0) (20 0, 40 0, 40 0) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tSplineListHolder list = MakeSplineList(c.points);
        std::vector<cSplineSegment> segments;
        if (c.bspline) {
            BuildBSplineSegments(list.get(), c.closed, segments);
        } else {
            BuildBezierSegments(list.get(), c.closed, segments);
        }
        EXPECT_EQ(Format(segments), c.segments);
    }
}

// The hit test follows the curve within the tolerance, not its control polygon; degenerate pieces are a box.
TEST(SplineCurves, TheHitTestFollowsTheCurve) {
    const cPoint2D s(0, 0), c(50, 100), e(100, 0); // the top of the arc at (50, 50)
    const struct {
        cPoint2D point;
        bool hit;
    } cases[] = {
        {{50, 50}, true},   {{50, 57.9}, true}, {{50, 58.5}, false}, {{50, 42.1}, true}, {{50, 38}, false},
        {{50, 100}, false}, {{0, -8}, true},    {{-8.5, 0}, false},  {{100, 7}, true},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(HitTestQuadratic(k.point, s, c, e, 8.0), k.hit) << k.point.x << "," << k.point.y;
    }
    EXPECT_TRUE(HitTestQuadratic({3, 3}, {0, 0}, {0, 0}, {0, 0}, 8.0));
    EXPECT_FALSE(HitTestQuadratic({9, 0}, {0, 0}, {0, 0}, {0, 0}, 8.0));
}

// Directions as fractions of a turn: image coordinates for the B-spline events, y up for the Bezier spans, with the
// vertical and zero cases and a zero handle keeping the value before it.
TEST(SplineCurves, DirectionsAreFractionsOfATurn) {
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {1, 0}), 0.0);
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {0, 1}), 0.25);
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {0, -1}), 0.75);
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {0, 0}), 0.25);
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {-1, 0}), 0.5);
    EXPECT_DOUBLE_EQ(DirectionFraction({0, 0}, {1, -1}), 0.875);

    const tSplineListHolder list = MakeSplineList({{0, 0, 10, 0, 0, 0}, {20, 20, 0, 0, 0, 10}});
    const cShapePoint* p = list->First();
    double d[5];
    BezierSpanDirections(*p, *p->Next(), 0.6, d);
    EXPECT_DOUBLE_EQ(d[0], 0.0);   // handle A to the right
    EXPECT_DOUBLE_EQ(d[1], 0.875); // to the middle of (10, 0) and (20, 30): right and down
    EXPECT_DOUBLE_EQ(d[2], 1.0 + std::atan2(-30.0, 10.0) / (2 * M_PI)); // handle end (10, 0) to (20, 30)
    EXPECT_DOUBLE_EQ(d[3], 0.875);                                      // (15, 15) to the end point
    EXPECT_DOUBLE_EQ(d[4], 0.25);                                       // handle B points down, reversed it points up
    // Zero handles: A takes the value before the span, B the one before it in the span.
    const tSplineListHolder flat = MakeSplineList({{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}});
    BezierSpanDirections(*flat->First(), *flat->First()->Next(), 0.6, d);
    EXPECT_DOUBLE_EQ(d[0], 0.6);
    EXPECT_DOUBLE_EQ(d[3], 0.0);
    EXPECT_DOUBLE_EQ(d[4], 0.0);
}

// Gestures and the spline they leave: points, handles, the current point and the drag mode.
TEST_F(SplineShape, GesturesBuildAndEditTheSpline) {
    struct cStep {
        double x, y;
        uint32_t buttons, modifiers;
    };
    const struct {
        const char* name;
        bool bspline;
        bool closed;
        std::vector<cStep> steps;
        const char* points;
        int32_t dragMode;
    } cases[] = {
        {"Bezier: a press-drag places a point and pulls both handles, truncated",
         false,
         false,
         {{10, 10, kLeft, 0}, {25.7, 14.2, kLeft, 0}, {25.7, 14.2, 0, 0}},
         "(10 10 A 15 4 B -15 -4) ",
         kSplineDragHandles},
        {"Bezier: Shift keeps the handle horizontal",
         false,
         false,
         {{10, 10, kLeft, 0}, {40, 15, kLeft, kShift}, {40, 15, 0, kShift}},
         "(10 10 A 30 0 B -30 0) ",
         kSplineDragHandles},
        {"Bezier: Shift on the diagonal",
         false,
         false,
         {{10, 10, kLeft, 0}, {40, 38, kLeft, kShift}, {40, 38, 0, kShift}},
         "(10 10 A 30 30 B -30 -30) ",
         kSplineDragHandles},
        {"Bezier: handle A pulled with Ctrl leaves handle B",
         false,
         false,
         {{10, 10, kLeft, 0},
          {30, 10, kLeft, 0},
          {30, 10, 0, 0},
          {30, 10, kLeft, kCtrl},
          {30, 40, kLeft, kCtrl},
          {30, 40, 0, kCtrl}},
         "(10 10 A 20 30 B -20 0) ",
         kSplineDragHandleA},
        {"Bezier: handle B pulled without Ctrl mirrors handle A",
         false,
         false,
         {{10, 10, kLeft, 0},
          {30, 10, kLeft, 0},
          {30, 10, 0, 0},
          {-10, 10, kLeft, 0},
          {10, 40, kLeft, 0},
          {10, 40, 0, 0}},
         "(10 10 A 0 -30 B 0 30) ",
         kSplineDragHandleB},
        {"B-spline: clicks append points, a press on a point moves it",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {60, 10, kLeft, 0},
          {60, 10, 0, 0},
          {60, 60, kLeft, 0},
          {60, 60, 0, 0},
          {64, 13, kLeft, 0},
          {80, 20, kLeft, 0},
          {80, 20, 0, 0}},
         "(10 10 A 0 0 B 0 0) (80 20 A 0 0 B 0 0) (60 60 A 0 0 B 0 0) ",
         kSplineDragPoint},
        {"B-spline: a press on the first half of the first point's piece makes a new first point",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {90, 10, kLeft, 0},
          {90, 10, 0, 0},
          {90, 80, kLeft, 0},
          {90, 80, 0, 0},
          {19, 12, kLeft, 0},
          {19, 12, 0, 0}},
         "(19 12 A 0 0 B 0 0) (10 10 A 0 0 B 0 0) (90 10 A 0 0 B 0 0) (90 80 A 0 0 B 0 0) ",
         kSplineDragPoint},
        {"B-spline: on the first half of a later point's piece, before that point",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {90, 10, kLeft, 0},
          {90, 10, 0, 0},
          {90, 80, kLeft, 0},
          {90, 80, 0, 0},
          {60, 10, kLeft, 0},
          {60, 10, 0, 0}},
         "(10 10 A 0 0 B 0 0) (60 10 A 0 0 B 0 0) (90 10 A 0 0 B 0 0) (90 80 A 0 0 B 0 0) ",
         kSplineDragPoint},
        {"B-spline: on the second half after the point",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {90, 10, kLeft, 0},
          {90, 10, 0, 0},
          {90, 80, kLeft, 0},
          {90, 80, 0, 0},
          {88, 30, kLeft, 0},
          {88, 30, 0, 0}},
         "(10 10 A 0 0 B 0 0) (90 10 A 0 0 B 0 0) (88 30 A 0 0 B 0 0) (90 80 A 0 0 B 0 0) ",
         kSplineDragPoint},
        {"Bezier: a press on a span inserts a point and halves the neighbouring handles",
         false,
         false,
         {{10, 40, kLeft, 0},
          {26, 40, kLeft, 0},
          {26, 40, 0, 0},
          {90, 40, kLeft, 0},
          {106, 40, kLeft, 0},
          {106, 40, 0, 0},
          {50, 41, kLeft, 0},
          {50, 41, 0, 0}},
         "(10 40 A 8 0 B -16 0) (50 41 A 10 0 B -10 0) (90 40 A 16 0 B -8 0) ",
         kSplineDragPoint},
        {"B-spline: a point dragged with Shift keeps to the horizontal through where Shift was first held",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {60, 10, kLeft, 0},
          {60, 10, 0, 0},
          {60, 10, kLeft, 0},
          {60, 10, kLeft, kShift},
          {90, 16, kLeft, kShift},
          {90, 16, 0, kShift}},
         "(10 10 A 0 0 B 0 0) (90 10 A 0 0 B 0 0) ",
         kSplineDragPoint},
        {"Ctrl-drag away from the spline moves it whole",
         true,
         false,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {50, 10, kLeft, 0},
          {50, 10, 0, 0},
          {80, 80, kLeft, kCtrl},
          {85, 70, kLeft, kCtrl},
          {90, 75, kLeft, kCtrl},
          {90, 75, 0, 0}},
         "(20 5 A 0 0 B 0 0) (60 5 A 0 0 B 0 0) ",
         kSplineDragAll},
        {"a press on a closed spline away from it does nothing",
         true,
         true,
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {50, 10, kLeft, 0},
          {50, 10, 0, 0},
          {50, 50, kLeft, 0},
          {50, 50, 0, 0},
          {100, 80, kLeft, 0},
          {110, 85, kLeft, 0},
          {110, 85, 0, 0}},
         "(10 10 A 0 0 B 0 0) (50 10 A 0 0 B 0 0) (50 50 A 0 0 B 0 0) ",
         kSplineDragNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(SelectSplineShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier));
        for (const cStep& step : c.steps) {
            if (c.closed && mShape->spline != nullptr && mShape->spline->First() != nullptr &&
                mShape->spline->First()->Next() != nullptr && mShape->spline->First()->Next()->Next() != nullptr) {
                mShape->closed = 1;
            }
            Send(Sample(step.x, step.y, step.buttons, step.modifiers));
        }
        EXPECT_EQ(Format(Rows(mShape->spline)), c.points);
        EXPECT_EQ(mShape->dragMode, c.dragMode);
        EXPECT_EQ(mShape->state, 0);
        EXPECT_EQ(Kinds(), ""); // nothing is painted before Apply
        TearDown();
    }
}

// The hit tolerance is 8 screen pixels: at a zoom of 4 a press 3 image pixels off a point misses it.
TEST_F(SplineShape, TheHitToleranceFollowsTheZoom) {
    class cZoomedOverlay : public cHudContext {
    public:
        cPoint2D ScreenToCanvas(const cPoint2D& p) override { return {p.x / 4, p.y / 4}; }
    } overlay;
    Use(SelectSplineShape(kSplineKindBSpline));
    mContext.clipAlias = &overlay;
    Click(10, 10);
    Click(50, 10);
    Drag(52, 11, 52, 11); // within 2 image pixels: moves the point
    EXPECT_EQ(Format(Rows(mShape->spline)), "(10 10 A 0 0 B 0 0) (52 11 A 0 0 B 0 0) ");
    Click(55, 13); // 3 pixels off: a new point
    EXPECT_EQ(Rows(mShape->spline).size(), 3u);
}

// Apply paints the drawn curve with the tool's Curve slot, one stroke, as one layer paint operation; the pixels
// follow the exact curve within a pixel.
TEST_F(SplineShape, ApplyDrawsTheCurveAlongTheExactCurve) {
    const struct {
        const char* name;
        bool bspline, closed;
        std::vector<cPointRow> points;
    } cases[] = {
        {"open B-spline",
         true,
         false,
         {{10, 10, 0, 0, 0, 0}, {100, 15, 0, 0, 0, 0}, {90, 80, 0, 0, 0, 0}, {15, 70, 0, 0, 0, 0}}},
        {"closed B-spline", true, true, {{10, 10, 0, 0, 0, 0}, {100, 15, 0, 0, 0, 0}, {60, 80, 0, 0, 0, 0}}},
        {"open Bezier", false, false, {{10, 45, 20, 60, -20, -60}, {60, 45, 20, -60, -20, 60}, {110, 45, 0, 0, 0, 0}}},
        {"closed Bezier", false, true, {{20, 20, 40, 0, -40, 0}, {90, 70, -40, 0, 40, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(SelectSplineShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier));
        mShape->spline = MakeSplineList(c.points).release();
        mShape->closed = c.closed ? 1 : 0;
        EXPECT_EQ(mShape->Apply(mShape), 1);
        EXPECT_EQ(mShape->state, -1);
        std::vector<cSplineSegment> segments;
        if (c.bspline) {
            BuildBSplineSegments(mShape->spline, c.closed, segments);
        } else {
            BuildBezierSegments(mShape->spline, c.closed, segments);
        }
        EXPECT_EQ(Kinds(), "B" + std::string(segments.size(), 'C') + "E");
        // The stroke begins at the B-spline's start, or at the Bezier spline's first point even when it wraps round.
        const cPoint2D begin = c.bspline ? segments.front().start : cPoint2D(c.points[0].x, c.points[0].y);
        EXPECT_EQ(mTool.calls[0].a.x, begin.x);
        EXPECT_EQ(mTool.calls[0].a.y, begin.y);
        EXPECT_EQ(mClip.operationName, GetLocalizedText(c.bspline ? 9581116 : 9581115));
        // The first flag only on the first piece; the fade falls from 1 to 0 along the curve.
        ASSERT_GE(mTool.calls.size(), 3u);
        EXPECT_EQ(mTool.calls[1].flags, 1);
        EXPECT_EQ(mTool.calls[2].flags, 0);
        EXPECT_DOUBLE_EQ(mTool.calls[1].a.fade.value, 1.0);
        EXPECT_DOUBLE_EQ(mTool.calls[mTool.calls.size() - 2].c.fade.value, 0.0);
        EXPECT_EQ(mTool.calls[1].a.buttons, kLeft);
        ExpectStrokeAlong(segments);
        // A press after the Apply starts a new spline.
        Click(5, 5);
        EXPECT_EQ(Rows(mShape->spline).size(), 1u);
        TearDown();
    }
}

// The fill and select variants fill the closed curve through the fill tool's polygon; the pixels match the exact
// area. The select variant paints at once, not as a layer operation.
TEST_F(SplineShape, TheFillVariantsFillTheClosedCurve) {
    const struct {
        const char* name;
        bool bspline, select;
        std::vector<cPointRow> points;
    } cases[] = {
        {"B-spline fill",
         true,
         false,
         {{10, 10, 0, 0, 0, 0}, {110, 10, 0, 0, 0, 0}, {110, 80, 0, 0, 0, 0}, {10, 80, 0, 0, 0, 0}}},
        {"Bezier fill, two points closed round", false, false, {{20, 45, 0, -60, 0, 60}, {100, 45, 0, 60, 0, -60}}},
        {"Bezier selection", false, true, {{20, 20, 30, 0, 0, 0}, {100, 30, 0, 0, 0, 0}, {60, 80, 0, 0, -30, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cShape* shape = c.select ? SelectSplineSelectShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier)
                                 : SelectSplineFillShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier);
        Use(shape, 1, c.select ? 1 : 0);
        mShape->spline = MakeSplineList(c.points).release();
        // A layer paint operation over two images paints twice; the selection once.
        mClip.images = 2;
        EXPECT_EQ(mShape->Apply(mShape), 1);
        EXPECT_EQ(Kinds(), c.select ? "BFE" : "BFEBFE");
        std::vector<cSplineSegment> segments;
        if (c.bspline) {
            BuildBSplineSegments(mShape->spline, true, segments);
        } else {
            BuildBezierSegments(mShape->spline, true, segments);
        }
        ExpectFillOf(segments);
        TearDown();
    }
}

// Degenerate splines: coincident points, one point, two points; nothing divides by zero and each paints what its
// curve is. An empty spline paints nothing.
TEST_F(SplineShape, DegenerateSplinesPaintTheirDegenerateCurves) {
    const struct {
        const char* name;
        bool bspline;
        int32_t fill;
        std::vector<cPointRow> points;
        const char* kinds;
        std::set<std::pair<int32_t, int32_t>> covered;
    } cases[] = {
        {"B-spline of one point: one degenerate piece", true, 0, {{30.5, 20.5, 0, 0, 0, 0}}, "BCE", {{30, 20}}},
        {"Bezier of one point: one curve at the point", false, 0, {{30.5, 20.5, 5, 5, -5, -5}}, "BCE", {{30, 20}}},
        {"Bezier of two coincident points",
         false,
         0,
         {{30.5, 20.5, 0, 0, 0, 0}, {30.5, 20.5, 0, 0, 0, 0}},
         "BCCE",
         {{30, 20}}},
        {"B-spline of coincident points",
         true,
         0,
         {{30.5, 20.5, 0, 0, 0, 0}, {30.5, 20.5, 0, 0, 0, 0}, {30.5, 20.5, 0, 0, 0, 0}},
         "BCE",
         {{30, 20}}},
        {"B-spline fill of coincident points: an empty outline",
         true,
         1,
         {{30.5, 20.5, 0, 0, 0, 0}, {30.5, 20.5, 0, 0, 0, 0}},
         "BFE",
         {}},
        {"empty spline", true, 0, {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(c.fill != 0 ? SelectSplineFillShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier)
                        : SelectSplineShape(c.bspline ? kSplineKindBSpline : kSplineKindBezier),
            c.fill);
        mShape->spline = MakeSplineList(c.points).release();
        mShape->Apply(mShape);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(Covered(), c.covered);
        for (const cSplineCall& call : mTool.calls) {
            EXPECT_TRUE(std::isfinite(call.a.fade.value) && std::isfinite(call.b.direction.value));
        }
        TearDown();
    }
    // The open B-spline of two points paints one quadratic whose control point is their midpoint.
    SetUp();
    Use(SelectSplineShape(kSplineKindBSpline));
    mShape->spline = MakeSplineList({{10, 10, 0, 0, 0, 0}, {50, 30, 0, 0, 0, 0}}).release();
    mShape->Apply(mShape);
    ASSERT_EQ(Kinds().substr(0, 3), "BCE");
    EXPECT_EQ(mTool.calls[1].b.x, 30);
    EXPECT_EQ(mTool.calls[1].b.y, 20);
}

// Abort and Deactivate park the spline; Apply with nothing current brings it back without painting, and the next
// Apply paints it. Apply right after an Apply only makes the shape ready again.
TEST_F(SplineShape, ApplyBringsBackTheParkedSplineBeforePaintingIt) {
    Use(SelectSplineShape(kSplineKindBSpline));
    Click(10, 10);
    Click(60, 10);
    mShape->closed = 1;
    mShape->Abort(mShape, nullptr);
    EXPECT_EQ(mShape->spline, nullptr);
    EXPECT_EQ(mShape->closed, 0);
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(Kinds(), "");
    EXPECT_EQ(Rows(mShape->spline).size(), 2u);
    EXPECT_EQ(mShape->closed, 1);
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Kinds(), "BCCE");
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(mShape->state, 0);
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Kinds(), "BCCEBCCE");

    // Deactivate parks it too, freeing an older parked spline, and clears the active flag.
    mShape->Deactivate(mShape, nullptr);
    EXPECT_EQ(mShape->active, 0);
    EXPECT_NE(mShape->parked, nullptr);
    Use(SelectSplineShape(kSplineKindBSpline));
    Click(30, 30);
    mShape->Deactivate(mShape, nullptr);
    EXPECT_EQ(Rows(mShape->parked).size(), 1u);
}

// A fill whose tool wants a vector waits for it with cursor 15; the vector is dragged (Shift keeps it on a
// direction) and committed by the first event after the release, which stores it with the fill tool and paints.
TEST_F(SplineShape, AFillThatNeedsAVectorWaitsForTheDrag) {
    static std::vector<std::pair<cPenEvent, cPenEvent>> stored;
    stored.clear();
    cFillVectorHooks hooks;
    hooks.getFillVectorMode = [](cPaintContext*, const cPenEvent*) { return 1; };
    hooks.storeFillVector = [](const cPenEvent& a, const cPenEvent& b) { stored.push_back({a, b}); };
    hooks.loadFillVector = [](cPenEvent& a, cPenEvent& b) {
        a = stored.back().first;
        b = stored.back().second;
    };
    SetFillVectorHooks(hooks);
    Use(SelectSplineFillShape(kSplineKindBSpline), 1);
    Click(10, 10);
    Click(100, 10);
    Click(60, 80);
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(mShape->state, 2);
    EXPECT_EQ(mShape->cursor, kSplineVectorCursor);
    Send(Sample(20, 20, 0));
    Send(Sample(20, 20, kLeft));
    Send(Sample(70, 24, kLeft, kShift));
    Send(Sample(70, 24, 0, kShift));
    EXPECT_EQ(mShape->state, 4);
    EXPECT_EQ(Kinds(), "");
    Send(Sample(70, 24, 0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first.x, 20);
    EXPECT_EQ(stored[0].second.x, 70);
    EXPECT_EQ(stored[0].second.y, 20);
    EXPECT_EQ(Kinds(), "BFE");
    EXPECT_EQ(mTool.calls[1].a.x, 20);
    EXPECT_EQ(mTool.calls[1].b.y, 20);
    EXPECT_EQ(mShape->state, -1);
    EXPECT_EQ(mShape->cursor, 0);
}

// The drawing variant previews the curve with the tool's PreviewCurve while a tool with a live preview is current:
// first and last flags on the ends. The fill variants and a tool without a live preview show none.
TEST_F(SplineShape, TheLivePreviewDrawsTheCurveWithItsEndFlags) {
    mTool.hasLivePreview = 1;
    Use(SelectSplineShape(kSplineKindBSpline));
    Click(10, 10);
    Click(60, 10);
    Click(60, 60);
    mTool.calls.clear();
    Click(10, 60);
    std::string flags;
    for (const cSplineCall& call : mTool.calls) {
        flags += call.kind + std::to_string(call.flags);
    }
    EXPECT_EQ(flags, "P1P2");
    mTool.calls.clear();
    mShape->RefreshArea(mShape, 0, 0, kSplineWidth, kSplineHeight);
    EXPECT_EQ(Kinds(), "PP");
    mTool.calls.clear();
    mShape->fill = 1;
    mShape->RefreshArea(mShape, 0, 0, kSplineWidth, kSplineHeight);
    mShape->fill = 0;
    mTool.hasLivePreview = 0;
    mShape->RefreshArea(mShape, 0, 0, kSplineWidth, kSplineHeight);
    EXPECT_EQ(Kinds(), "");
}

// EraseLast removes the current point, else the last one; with nothing left it does nothing.
TEST_F(SplineShape, EraseLastRemovesTheCurrentPointElseTheLast) {
    Use(SelectSplineShape(kSplineKindBSpline));
    Click(10, 10);
    Click(50, 10);
    Click(90, 10);
    Click(50, 10); // the middle point becomes current
    mShape->EraseLast(mShape, nullptr);
    EXPECT_EQ(Format(Rows(mShape->spline)), "(10 10 A 0 0 B 0 0) (90 10 A 0 0 B 0 0) ");
    EXPECT_EQ(mShape->currentPoint, nullptr);
    mShape->EraseLast(mShape, nullptr);
    mShape->EraseLast(mShape, nullptr);
    mShape->EraseLast(mShape, nullptr);
    EXPECT_EQ(Rows(mShape->spline).size(), 0u);
}

// The context menu: its items enabled by what lies under the pointer, and what each does.
TEST_F(SplineShape, TheContextMenuEditsClosesAppliesAndStores) {
    Use(SelectSplineShape(kSplineKindBSpline));
    // Without a spline only the items that need none are enabled: none.
    Send(Sample(10, 10, kRight));
    Send(Sample(10, 10, 0));
    ASSERT_EQ(gMenuItems.size(), 10u);
    const std::vector<int32_t> ids = {
        1, 2, kMenuSeparatorId, 10, kMenuSeparatorId, 20, kMenuSeparatorId, 30, kMenuSeparatorId, 100};
    for (size_t i = 0; i < ids.size() && i < gMenuItems.size(); ++i) {
        EXPECT_EQ(gMenuItems[i].first, ids[i]);
    }
    for (const auto& [id, flags] : gMenuItems) {
        EXPECT_TRUE(id == kMenuSeparatorId || (flags & kMenuItemDisabled) != 0) << id;
    }

    Click(10, 10);
    Click(90, 10);
    Click(90, 80);
    auto flagsOf = [](int32_t id) {
        for (const auto& [itemId, flags] : gMenuItems) {
            if (itemId == id) {
                return flags;
            }
        }
        return 0xFFFFFFFFu;
    };
    // On a point: remove enabled, insert not; choosing it removes the point.
    gMenuChoice = 1;
    Send(Sample(91, 11, kRight));
    Send(Sample(91, 11, kRight)); // held: no second menu
    Send(Sample(91, 11, 0));
    EXPECT_EQ(flagsOf(1) & kMenuItemDisabled, 0u);
    EXPECT_EQ(flagsOf(2) & kMenuItemDisabled, kMenuItemDisabled);
    EXPECT_EQ(Format(Rows(mShape->spline)), "(10 10 A 0 0 B 0 0) (90 80 A 0 0 B 0 0) ");
    // On the curve: insert.
    gMenuChoice = 2;
    Send(Sample(50, 45, kRight));
    Send(Sample(50, 45, 0));
    EXPECT_EQ(flagsOf(1) & kMenuItemDisabled, kMenuItemDisabled);
    EXPECT_EQ(flagsOf(2) & kMenuItemDisabled, 0u);
    EXPECT_EQ(Rows(mShape->spline).size(), 3u);
    // Close: ticked the next time.
    gMenuChoice = 10;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(mShape->closed, 1);
    gMenuChoice = -1;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(flagsOf(10) & kMenuItemMarked, kMenuItemMarked);

    // Store under a name, then the stored spline is listed for deleting and loading.
    gMenuChoice = 100;
    gAnsweredName = cWString(u"arc/one");
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    ASSERT_EQ(GetStoredSplines().Count(), 1);
    gMenuChoice = -1;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_NE(flagsOf(20000), 0xFFFFFFFFu);
    EXPECT_NE(flagsOf(10000), 0xFFFFFFFFu);
    // A refused name stores nothing.
    gMenuChoice = 100;
    gNameAnswered = false;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(GetStoredSplines().Count(), 1);

    // Apply from the menu paints; a new spline; then loading the stored one replaces it.
    gMenuChoice = 30;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(Kinds(), "BCCCE");
    Click(50, 50);
    gMenuChoice = 10000;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(Rows(mShape->spline).size(), 3u);
    EXPECT_EQ(mShape->currentPoint, nullptr);
    // Abort, then delete the stored spline.
    gMenuChoice = 20;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(mShape->spline, nullptr);
    gMenuChoice = 20000;
    Send(Sample(5, 80, kRight));
    Send(Sample(5, 80, 0));
    EXPECT_EQ(GetStoredSplines().Count(), 0);
}

// The stored splines go to the configuration file under "FreeSpline16" and come back from it.
TEST_F(SplineShape, StoredSplinesRoundTripThroughTheConfiguration) {
    cShapePointList* first = MakeSplineList({{1, 2, 3, 4, 5, 6}, {7, 8, 0, 0, 0, 0}}).release();
    first->name = cWString(u"first");
    cShapePointList* second = MakeSplineList({{10.5, 20.25, 0, 0, -1, -2}}).release();
    second->name = cWString(u"second");
    GetStoredSplines().Append(first);
    GetStoredSplines().Append(second);
    cConfigFile file;
    SaveStoredSplines(file);
    EXPECT_EQ(GetStoredSplines().Count(), 0);
    EXPECT_EQ(file.GetValue(u"FreeSpline16", u"NumFreeSpline16"), cWString(u"2"));
    EXPECT_EQ(file.GetValue(u"FreeSpline16", u"FreeSpline16 1Name"), cWString(u"second"));
    LoadStoredSplines(file);
    ASSERT_EQ(GetStoredSplines().Count(), 2);
    const auto* loaded = static_cast<const cShapePointList*>(GetStoredSplines()[1]);
    EXPECT_EQ(loaded->name, cWString(u"second"));
    EXPECT_EQ(Format(Rows(loaded)), "(10.5 20.25 A 0 0 B -1 -2) ");
    EXPECT_EQ(Format(Rows(static_cast<const cShapePointList*>(GetStoredSplines()[0]))),
              "(1 2 A 3 4 B 5 6) (7 8 A 0 0 B 0 0) ");
    // No count: nothing loaded.
    ResetSplineShape();
    cConfigFile empty;
    LoadStoredSplines(empty);
    EXPECT_EQ(GetStoredSplines().Count(), 0);
    // A count beyond the entries the section holds is clipped to them: two billion splines held the start.
    cConfigFile claimed;
    claimed.SetString(u"FreeSpline16", u"NumFreeSpline16", u"2147483647");
    claimed.SetString(u"FreeSpline16", u"FreeSpline16 0Name", u"only");
    LoadStoredSplines(claimed);
    EXPECT_LE(GetStoredSplines().Count(), 2);
    ResetSplineShape();
}

// The overlay: the curve in red, the B-spline's control polygon in blue, the marks, and the current point in yellow;
// nothing while the shape is not active.
TEST_F(SplineShape, TheOverlayDrawsTheCurveTheControlPolygonAndTheCurrentPoint) {
    class cOverlay : public cHudContext {
    public:
        void DrawLine(const cPoint2D&, const cPoint2D&, const cHudStyle& style) override {
            log += "L" + Colour(style.mColor);
        }
        void DrawQuadraticCurve(const cPoint2D&, const cPoint2D&, const cPoint2D&, const cHudStyle& style) override {
            log += "Q" + Colour(style.mColor);
        }
        void DrawPointHandle(const cPoint2D&, int32_t, const cHudStyle& style, uint8_t) override {
            log += "M" + Colour(style.mColor);
        }
        static std::string Colour(uint32_t colour) {
            return colour == 0xFFFF0000 ? "r" : colour == 0xFF0000FF ? "b" : colour == 0xFFFFFF00 ? "y" : "?";
        }
        std::string log;
    } overlay;
    Use(SelectSplineShape(kSplineKindBSpline));
    mContext.clipAlias = &overlay;
    Click(10, 10);
    Click(60, 10);
    Click(60, 60);
    mShape->DrawFeedback(mShape);
    EXPECT_EQ(overlay.log, "QrLbLbMrMrMrMy");
    overlay.log.clear();
    Use(SelectSplineShape(kSplineKindBezier));
    ResetSplineShape();
    Use(SelectSplineShape(kSplineKindBezier));
    mContext.clipAlias = &overlay;
    Drag(10, 10, 20, 10);
    Drag(60, 10, 70, 10);
    mShape->DrawFeedback(mShape);
    EXPECT_EQ(overlay.log, "QrQrMrMrLyLyMyMyMy");
    overlay.log.clear();
    mShape->active = 0;
    mShape->DrawFeedback(mShape);
    EXPECT_EQ(overlay.log, "");
}

// While the drawing variant is in use, the clip's full redraws go through the shape, which shows its live preview;
// Suspend removes the hook.
TEST_F(SplineShape, TheDrawingVariantRedrawsTheClipThroughItsLivePreview) {
    mTool.hasLivePreview = 1;
    cShape* shape = SelectSplineShape(kSplineKindBSpline);
    shape->Activate(shape);
    ASSERT_NE(GetUpdateCallback(), nullptr);
    Use(shape);
    Click(10, 10);
    Click(60, 10);
    mTool.calls.clear();
    GetUpdateCallback()(0, 0, kSplineWidth, kSplineHeight);
    EXPECT_EQ(Kinds(), "P");
    shape->Suspend(shape);
    EXPECT_EQ(GetUpdateCallback(), nullptr);
}

} // namespace
