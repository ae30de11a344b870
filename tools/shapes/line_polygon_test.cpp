// The straight line and the polygons: the stroke a line gesture paints and the pixels it covers, the Shift
// constraint, the live preview, Abort and Apply; the vertices polygon gestures collect and the pixels their fill
// covers against exact areas, the closing press, Ctrl, the right button, the fill vector, the cut's variant, and
// outlines with fewer than three distinct points.
#include "tools/shapes/line_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/internal/pixel_area_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"
#include "tools/shapes/shape_selection.h"

namespace {

using namespace nShapeTest;

using tVertexPoints = tPolygonPoints;

// One slot call of the recording tool.
struct cPolygonCall {
    char kind; // B begin, C continue, E end, S segment, D dab, H hover, P preview segment, F fill polygon
    cPenEvent a, b;
    int32_t flags;
    tVertexPoints polygon; // F: the outline's points
};

struct cPolygonRecordingTool : cTool {
    std::vector<cPolygonCall> calls;
};

std::vector<cPolygonCall>& PolygonCalls(cPaintContext* ctx) {
    return static_cast<cPolygonRecordingTool*>(ctx->tool)->calls;
}

void RecordPolygon(cPaintContext* ctx, char kind, const cPenEvent& a, const cPenEvent& b, int32_t flags) {
    PolygonCalls(ctx).push_back({kind, a, b, flags, {}});
}

// A dab covers the pixel under it in the coverage buffer.
void CoverPolygonDab(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    RecordPolygon(ctx, 'D', s, s, flags);
    const int32_t x = int32_t(std::floor(s.x));
    const int32_t y = int32_t(std::floor(s.y));
    if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
        ctx->coverage->Row(y)[x] = 65535;
    }
}

// The fill tool's way with an outline: rasterised into the coverage buffer.
void FillPolygonIntoCoverage(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                             int32_t flags) {
    cPolygonCall call{'F', cPenEvent(x0, y0), cPenEvent(x1, y1), flags, {}};
    for (const cShapePoint* p = points->First(); p != nullptr; p = p->Next()) {
        call.polygon.push_back({p->x, p->y});
    }
    PolygonCalls(ctx).push_back(call);
    RasterizePointList(ctx, points, 1);
}

constexpr int32_t kPolygonWidth = 120;
constexpr int32_t kPolygonHeight = 90;

class ShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The constraint's last decision lasts while Shift stays held; each case starts without one.
        ResetPointerConstraints();
        InitToolBase(&mTool);
        mTool.BeginStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordPolygon(c, 'B', s, s, f); };
        mTool.ContinueStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordPolygon(c, 'C', s, s, f); };
        mTool.EndStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordPolygon(c, 'E', s, s, f); };
        mTool.Hover = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordPolygon(c, 'H', s, s, f); };
        mTool.PreviewSegment = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, int32_t f) {
            RecordPolygon(c, 'P', a, b, f);
        };
        mTool.Segment = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, int32_t first) {
            RecordPolygon(c, 'S', a, b, first);
            DefaultSegment(c, a, b, first);
        };
        mTool.Dab = CoverPolygonDab;
        mTool.FillPolygon = FillPolygonIntoCoverage;
        mContext = cPaintContext{};
        mContext.pixelAspect = 1.0;
        mContext.width = kPolygonWidth;
        mContext.height = kPolygonHeight;
        mContext.coverage = mCoverage.get();
        mContext.tool = &mTool;
        mCoverage->Clear();
        mTool.calls.clear();
        mClip.constraints.clear();
        mClip.redraws = 0;
        mClip.images = 1;
        nShapeNeighbours::InstallHooks(&mClip);
        SetPolygonShapeHooks({});
        SetFillVectorHooks({});
        ResetLineShape();
        ResetPolygonShape();
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        SetPolygonShapeHooks({});
        SetFillVectorHooks({});
        ResetPolygonShape();
    }

    void Use(cShape* shape) {
        mShape = shape;
        mShape->paintContext = &mContext;
    }
    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    std::string Kinds(const std::string& kinds = "BCESFHP") const {
        std::string text;
        for (const cPolygonCall& call : mTool.calls) {
            if (kinds.find(call.kind) != std::string::npos) {
                text += call.kind;
            }
        }
        return text;
    }
    const cPolygonCall* First(char kind) const {
        for (const cPolygonCall& call : mTool.calls) {
            if (call.kind == kind) {
                return &call;
            }
        }
        return nullptr;
    }
    std::set<std::pair<int32_t, int32_t>> Covered() const {
        std::set<std::pair<int32_t, int32_t>> pixels;
        for (int32_t y = 0; y < kPolygonHeight; ++y) {
            for (int32_t x = 0; x < kPolygonWidth; ++x) {
                if (mCoverage->Row(y)[x] != 0) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }
    cPolygonShape* Polygon() const { return static_cast<cPolygonShape*>(mShape); }
    tVertexPoints Vertices() const {
        tVertexPoints points;
        const cShapePointList* list = Polygon()->vertices;
        for (const cShapePoint* p = list != nullptr ? list->First() : nullptr; p != nullptr; p = p->Next()) {
            points.push_back({p->x, p->y});
        }
        return points;
    }

    // The coverage against the exact areas of the polygon: pixels whose 3 x 3 neighbourhood lies wholly inside are
    // fully covered, wholly outside untouched; a pixel on an edge holds its area within a sixteenth of a pixel.
    void ExpectCoverageOf(const tVertexPoints& polygon) const {
        const cPixelAreas areas(polygon, kPolygonWidth, kPolygonHeight);
        int32_t edges = 0;
        for (int32_t y = 0; y < kPolygonHeight; ++y) {
            for (int32_t x = 0; x < kPolygonWidth; ++x) {
                const double a = areas.At(x, y);
                const int32_t got = mCoverage->Row(y)[x];
                if (areas.AwayFromEdges(x, y)) {
                    ASSERT_EQ(got, a == 1.0 ? 65535 : 0) << x << "," << y;
                } else {
                    ++edges;
                    ASSERT_LE(std::fabs(got / 65535.0 - a), 1.0 / 16) << x << "," << y;
                }
            }
        }
        EXPECT_GT(edges, 0);
    }

    cPolygonRecordingTool mTool;
    std::unique_ptr<cMask16Block> mCoverage = std::make_unique<cMask16Block>(kPolygonWidth, kPolygonHeight, 1);
    cPaintContext mContext;
    cShape* mShape = nullptr;
    cClipRecorder mClip;
};

// ---- The line ----

TEST_F(ShapeTest, TheShapeKeysFindTheLineAndThePolygons) {
    const struct {
        const char* key;
        uint32_t text;
        uint8_t paints;
        int32_t mode;
    } cases[] = {
        {"line", 9581104, 1, -1},
        {"linefill", 9581105, 1, kPolygonFill},
        {"cutpoly", 23785, 0, kPolygonCut},
        {"selectpoly", 24586, 0, kPolygonSelect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        cShape* shape = FindShapeByKey(c.key, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(&GetShapeDisplayName(shape), &GetLocalizedText(c.text));
        EXPECT_EQ(shape->paints, c.paints);
        EXPECT_NE(shape->PenEvent, nullptr);
        EXPECT_NE(shape->Apply, nullptr);
        if (c.mode >= 0) {
            EXPECT_EQ(static_cast<cPolygonShape*>(shape)->polygonMode, c.mode);
            EXPECT_NE(shape->EraseLast, nullptr);
        }
    }
    // The three polygon keys share one record.
    EXPECT_EQ(FindShapeByKey("cutpoly", 0), FindShapeByKey("linefill", 0));
}

// A press, a drag and a release paint one stroke from the press to the release: Begin, one Segment, End, with the
// fade running from 1 to 0 and the direction of the line (a fraction of a turn, y up) on both ends; the dabs of the
// segment cover the pixels along the line, no pixel farther than one from it and every column (or row) between the
// ends.
TEST_F(ShapeTest, ALineGesturePaintsOneSegmentAlongTheLine) {
    const struct {
        const char* name;
        tVertexPoints moves; // the press first, the release at the last
        double direction;
    } cases[] = {
        {"right", {{10.5, 20.5}, {30.5, 20.5}, {60.5, 20.5}}, 0.0},
        {"up", {{40.5, 80.5}, {40.5, 10.5}}, 0.25},
        {"left", {{90.5, 30.5}, {70, 40}, {20.5, 30.5}}, 0.5},
        {"down", {{40.5, 10.5}, {40.5, 70.5}}, 0.75},
        {"up and right", {{10.5, 70.5}, {70.5, 10.5}}, 0.125},
        {"shallow down and left", {{100.2, 10.7}, {12.3, 40.1}}, 0.5 + std::atan2(29.4, 87.9) / (2 * std::numbers::pi)},
        {"a point", {{33.5, 44.5}}, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(SelectLineShape());
        for (const auto& [x, y] : c.moves) {
            Send(Sample(x, y, kLeft));
        }
        const auto [ex, ey] = c.moves.back();
        Send(Sample(ex, ey, 0));
        ASSERT_EQ(Kinds("BSE"), "BSE");
        const cPolygonCall& segment = *First('S');
        const auto [sx, sy] = c.moves.front();
        EXPECT_EQ(segment.a.x, sx);
        EXPECT_EQ(segment.a.y, sy);
        EXPECT_EQ(segment.b.x, ex);
        EXPECT_EQ(segment.b.y, ey);
        EXPECT_EQ(segment.flags, 1);
        EXPECT_EQ(First('B')->a.x, sx);
        EXPECT_EQ(First('E')->a.x, ex);
        for (const cPenEvent* end : {&segment.a, &segment.b}) {
            EXPECT_EQ(end->fade.valid, 1);
            EXPECT_EQ(end->direction.valid, 1);
            EXPECT_NEAR(end->direction.value, c.direction, 1e-12);
            EXPECT_EQ(end->pressureValid, 0);
        }
        EXPECT_EQ(segment.a.fade.value, 1.0);
        EXPECT_EQ(segment.b.fade.value, 0.0);

        const auto covered = Covered();
        ASSERT_FALSE(covered.empty());
        const double length = std::hypot(ex - sx, ey - sy);
        for (const auto& [px, py] : covered) {
            const double cx = px + 0.5 - sx;
            const double cy = py + 0.5 - sy;
            const double distance =
                length == 0 ? std::hypot(cx, cy) : std::fabs(cx * (ey - sy) - cy * (ex - sx)) / length;
            EXPECT_LE(distance, 1.5) << px << "," << py;
        }
        const bool alongX = std::fabs(ex - sx) >= std::fabs(ey - sy);
        const int32_t from = int32_t(std::floor(alongX ? std::min(sx, ex) : std::min(sy, ey)));
        const int32_t to = int32_t(std::floor(alongX ? std::max(sx, ex) : std::max(sy, ey)));
        for (int32_t i = from + 1; i < to; ++i) {
            EXPECT_TRUE(std::any_of(covered.begin(), covered.end(),
                                    [&](const auto& p) { return (alongX ? p.first : p.second) == i; }))
                << "nothing at " << i;
        }
    }
}

// The pointer without a button gets the free Shift constraint and is the tool's hover; while the line is dragged its
// end is constrained against the press: Shift alone snaps it to the horizontal, vertical or diagonal from 16 pixels
// on; with Ctrl or Alt too, or nearer than 16 pixels, it stays where it is.
TEST_F(ShapeTest, ShiftSnapsTheLinesEndToTheNearestOfEightDirections) {
    const struct {
        const char* name;
        double x, y;
        uint32_t modifiers;
        double wantX, wantY;
    } cases[] = {
        {"no Shift", 60, 27, 0, 60, 27},
        {"horizontal", 60, 27, kShift, 60, 20},
        {"vertical", 23, 70, kShift, 20, 70},
        {"vertical upwards", 14, -40, kShift, 20, -40},
        {"diagonal", 50, 45, kShift, 50, 50},
        {"anti-diagonal", -5, 40, kShift, -5, 45},
        {"within 16 pixels", 30, 26, kShift, 30, 26},
        {"Shift and Ctrl", 60, 27, kShift | kCtrl, 60, 27},
        {"Shift and Alt", 60, 27, kShift | 4, 60, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(SelectLineShape());
        Send(Sample(20, 20, 0, c.modifiers));
        EXPECT_EQ(Kinds("H"), "H");
        Send(Sample(20, 20, kLeft, c.modifiers));
        Send(Sample(c.x, c.y, kLeft, c.modifiers));
        Send(Sample(c.x, c.y, 0, c.modifiers));
        ASSERT_NE(First('S'), nullptr);
        EXPECT_EQ(First('S')->b.x, c.wantX);
        EXPECT_EQ(First('S')->b.y, c.wantY);
        EXPECT_EQ(First('E')->a.x, c.wantX);
        // The free constraint sees the hover and the press, constrained only with Shift alone.
        ASSERT_EQ(mClip.constraints.size(), 2u);
        EXPECT_EQ(mClip.constraints[0], c.modifiers == kShift);
    }
}

// While dragging, a tool with a live preview previews the segment (fade 1 to 0, both preview flags); one without
// it, or with the brush shape display on, shows its hover at the line's end. Nothing is painted before the release.
TEST_F(ShapeTest, TheDragPreviewsTheLineWithTheToolsLivePreview) {
    Use(SelectLineShape());
    mTool.hasLivePreview = 1;
    Send(Sample(10, 10, kLeft));
    Send(Sample(40, 30, kLeft));
    EXPECT_EQ(Kinds(), "PP");
    const cPolygonCall& preview = mTool.calls.back();
    EXPECT_EQ(preview.a.x, 10);
    EXPECT_EQ(preview.b.x, 40);
    EXPECT_EQ(preview.b.y, 30);
    EXPECT_EQ(preview.flags, 3);
    EXPECT_EQ(preview.a.fade.value, 1.0);
    EXPECT_EQ(preview.b.fade.valid, 1);
    EXPECT_EQ(preview.b.fade.value, 0.0);
    EXPECT_EQ(static_cast<cLineShape*>(mShape)->rubberShown, 1);

    mTool.hasLivePreview = 0;
    mTool.calls.clear();
    Send(Sample(50, 35, kLeft));
    EXPECT_EQ(Kinds(), "H");
    EXPECT_EQ(mTool.calls.back().a.x, 50);
    Send(Sample(50, 35, 0));
    EXPECT_EQ(Kinds(), "HBSE");
    EXPECT_EQ(static_cast<cLineShape*>(mShape)->rubberShown, 0);
}

// Abort drops the line being dragged and ignores the pointer until every button is up.
TEST_F(ShapeTest, AnAbortedLinePaintsNothingUntilTheButtonsAreUp) {
    Use(SelectLineShape());
    Send(Sample(10, 10, kLeft));
    Send(Sample(40, 30, kLeft));
    mShape->Abort(mShape, nullptr);
    Send(Sample(60, 30, kLeft));
    Send(Sample(60, 30, 0));
    EXPECT_EQ(Kinds("BSE"), "");
    Send(Sample(20, 20, kLeft));
    Send(Sample(20, 50, 0));
    EXPECT_EQ(Kinds("BSE"), "BSE");
}

// Apply before any press does nothing and answers false; after a line it paints the same line again on every image
// of the layer paint operation, named with the shape's name.
TEST_F(ShapeTest, ApplyRepaintsTheLastLineOnEveryImage) {
    Use(SelectLineShape());
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(Kinds(), "");
    Send(Sample(10, 10, kLeft));
    Send(Sample(40, 10, 0));
    mTool.calls.clear();
    mClip.images = 3;
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Kinds("BSE"), "BSEBSEBSE");
    for (const cPolygonCall& call : mTool.calls) {
        if (call.kind == 'S') {
            EXPECT_EQ(call.a.x, 10);
            EXPECT_EQ(call.b.x, 40);
        }
    }
    EXPECT_EQ(mClip.operationName, GetLocalizedText(9581104));
    cWString title = GetLocalizedText(9581104);
    title += u" ";
    title += GetLocalizedText(23210);
    EXPECT_EQ(mClip.operationTitle, title);
}

// ---- The polygons ----

struct cGestureStep {
    double x, y;
    uint32_t buttons, modifiers;
};

// Polygon gestures in fill mode: the vertices they collect and the pixels the fill covers.
TEST_F(ShapeTest, PolygonGesturesCollectTheirVerticesAndFillThem) {
    const struct {
        const char* name;
        std::vector<cGestureStep> steps;
        tVertexPoints vertices;
    } cases[] = {
        {"closed near the first vertex: the first vertex twice",
         {{10, 10, kLeft, 0},
          {30, 12, kLeft, 0},
          {80, 10, 0, 0},
          {80, 10, kLeft, 0},
          {80, 10, 0, 0},
          {60, 70, kLeft, 0},
          {60, 70, 0, 0},
          {13, 8, kLeft, 0}},
         {{10, 10}, {80, 10}, {60, 70}, {10, 10}}},
        {"ended by the right button at its press",
         {{20.5, 20.5, kLeft, 0},
          {20.5, 20.5, 0, 0},
          {100.5, 20.5, kLeft, 0},
          {100.5, 20.5, 0, 0},
          {100.5, 80.5, kRight, 0}},
         {{20.5, 20.5}, {100.5, 20.5}, {100.5, 80.5}}},
        {"Ctrl on the first press skips the rubber drag, Ctrl never closes",
         {{10, 10, kLeft, kCtrl},
          {10, 10, 0, kCtrl},
          {90, 15, kLeft, kCtrl},
          {90, 15, 0, kCtrl},
          {12, 11, kLeft, kCtrl},
          {12, 11, 0, kCtrl},
          {40, 80, kRight, 0}},
         {{10, 10}, {90, 15}, {12, 11}, {40, 80}}},
        {"Shift puts each vertex on one of eight directions from the one before",
         {{10, 10, kLeft, 0},
          {10, 10, 0, 0},
          {80, 14, kLeft, kShift},
          {80, 14, 0, kShift},
          {84, 70, kLeft, kShift},
          {84, 70, 0, kShift},
          {10, 70, kRight, 0}},
         {{10, 10}, {80, 10}, {80, 70}, {10, 70}}},
        {"a drag with Ctrl held adds every event",
         {{10, 10, kLeft, kCtrl}, {50, 10, kLeft, kCtrl}, {50, 50, kLeft, kCtrl}, {50, 50, 0, 0}, {10, 50, kRight, 0}},
         {{10, 10}, {50, 10}, {50, 50}, {10, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Use(SelectPolygonFillShape());
        for (const cGestureStep& step : c.steps) {
            Send(Sample(step.x, step.y, step.buttons, step.modifiers));
        }
        EXPECT_EQ(Polygon()->state, -1);
        EXPECT_EQ(Vertices(), c.vertices);
        ASSERT_EQ(Kinds("BFE"), "BFE");
        EXPECT_EQ(First('F')->polygon, c.vertices);
        ExpectCoverageOf(c.vertices);
        // The next event without a button makes the shape ready for the next polygon.
        Send(Sample(0, 0, 0));
        EXPECT_EQ(Polygon()->state, 0);
    }
}

// The closing press in fill mode reaches the tool as a continued stroke; in cut and select mode the polygon ends at
// once without the first vertex added again, and the selection ends with a hover at the first press.
TEST_F(ShapeTest, TheClosingPressDependsOnTheMode) {
    const std::vector<cGestureStep> steps = {{10, 10, kLeft, 0}, {10, 10, 0, 0}, {80, 10, kLeft, 0}, {80, 10, 0, 0},
                                             {60, 70, kLeft, 0}, {60, 70, 0, 0}, {14, 6, kLeft, 0}};
    const struct {
        int32_t mode;
        const char* kinds;
        size_t vertices;
    } cases[] = {{kPolygonFill, "CBFE", 4}, {kPolygonSelect, "BFEH", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        Use(SelectPolygonShape(c.mode));
        for (const cGestureStep& step : steps) {
            Send(Sample(step.x, step.y, step.buttons, step.modifiers));
        }
        EXPECT_EQ(Kinds("BCEFH"), c.kinds);
        EXPECT_EQ(Vertices().size(), c.vertices);
    }
}

// With a zoom the closing distance is five screen pixels in canvas pixels: at zoom 4 a press 3 canvas pixels away
// adds a vertex, one a pixel away on both axes closes.
TEST_F(ShapeTest, TheClosingDistanceFollowsTheZoom) {
    SetPolygonShapeHooks({.screenToCanvasLength = [](double length) { return length / 4; }});
    Use(SelectPolygonFillShape());
    for (const cGestureStep& step : std::vector<cGestureStep>{{10, 10, kLeft, 0},
                                                              {10, 10, 0, 0},
                                                              {80, 10, kLeft, 0},
                                                              {80, 10, 0, 0},
                                                              {60, 70, kLeft, 0},
                                                              {60, 70, 0, 0},
                                                              {13, 10, kLeft, 0},
                                                              {13, 10, 0, 0}}) {
        Send(Sample(step.x, step.y, step.buttons, step.modifiers));
    }
    EXPECT_EQ(Polygon()->state, 2);
    EXPECT_EQ(Vertices().size(), 4u);
    Send(Sample(11, 11, kLeft));
    EXPECT_EQ(Polygon()->state, -1);
    EXPECT_EQ(Vertices().back(), std::make_pair(10.0, 10.0));
}

// A polygon with fewer than three distinct vertices covers nothing: the fill, the cut and the selection do nothing,
// and nothing divides by its zero area.
TEST_F(ShapeTest, PolygonsWithFewerThanThreeDistinctPointsDrawNothing) {
    int32_t brushes = 0;
    static int32_t* sBrushes = nullptr;
    sBrushes = &brushes;
    const struct {
        const char* name;
        std::vector<cGestureStep> steps;
    } cases[] = {
        {"a single click ended by the right button", {{30, 30, kLeft, 0}, {30, 30, 0, 0}, {30, 30, kRight, 0}}},
        {"two points", {{30, 30, kLeft, 0}, {30, 30, 0, 0}, {60, 40, kRight, 0}}},
        {"three points, two of them the same",
         {{30, 30, kLeft, 0}, {30, 30, 0, 0}, {60, 40, kLeft, 0}, {60, 40, 0, 0}, {60, 40, kRight, 0}}},
        {"closed at once on the first vertex", {{30, 30, kLeft, 0}, {30, 30, 0, 0}, {31, 31, kLeft, 0}}},
    };
    for (int32_t mode : {kPolygonFill, kPolygonCut, kPolygonSelect}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            SetUp();
            SetPolygonShapeHooks({.makeBrushFromOutline = [](cPaintContext*, cShapePointList*, bool) { ++*sBrushes; }});
            Use(SelectPolygonShape(mode));
            for (const cGestureStep& step : c.steps) {
                Send(Sample(step.x, step.y, step.buttons, step.modifiers));
            }
            EXPECT_EQ(Polygon()->state, -1);
            EXPECT_EQ(Kinds("BFEH"), "");
            EXPECT_TRUE(Covered().empty());
        }
    }
    EXPECT_EQ(brushes, 0);
    EXPECT_FALSE(HasPolygonArea(nullptr));
}

// The cut makes a brush from the outline: the copy variant with the Color drawing mode and the left button alone,
// the cut variant with the Erase mode or any other button; other modes with the left button do nothing.
TEST_F(ShapeTest, TheCutChoosesTheCopyOrTheCutVariant) {
    static std::vector<std::pair<bool, size_t>> sBrushes;
    const struct {
        uint32_t drawingMode;
        uint32_t firstButtons;
        int32_t expected; // -1 nothing, 0 copy, 1 cut
    } cases[] = {
        {0, kLeft, 0}, {6, kLeft, 1}, {0, kRight, 1}, {3, kRight, 1}, {3, kLeft, -1}, {0, kLeft | kRight, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.drawingMode << " buttons " << c.firstButtons);
        SetUp();
        sBrushes.clear();
        SetPolygonShapeHooks({.makeBrushFromOutline = [](cPaintContext*, cShapePointList* outline, bool cut) {
            size_t count = 0;
            for (const cShapePoint* p = outline->First(); p != nullptr; p = p->Next()) {
                ++count;
            }
            sBrushes.push_back({cut, count});
        }});
        mTool.drawingMode = c.drawingMode;
        Use(SelectPolygonCutShape());
        Send(Sample(10, 10, c.firstButtons));
        Send(Sample(10, 10, 0));
        Send(Sample(80, 10, kLeft));
        Send(Sample(80, 10, 0));
        Send(Sample(60, 70, kRight));
        EXPECT_EQ(Polygon()->state, -1);
        if (c.expected < 0) {
            EXPECT_TRUE(sBrushes.empty());
        } else {
            ASSERT_EQ(sBrushes.size(), 1u);
            EXPECT_EQ(sBrushes[0].first, c.expected == 1);
            EXPECT_EQ(sBrushes[0].second, 3u);
        }
        EXPECT_EQ(Kinds("BFE"), "");
    }
}

// A fill that needs a vector waits for the button to come up, then a press and a drag give the vector: the fill
// runs with it, the fill tool keeps it, and the cursor shows the wait meanwhile.
TEST_F(ShapeTest, AFillThatNeedsAVectorTakesItFromOneMoreDrag) {
    static std::vector<std::pair<double, double>> sStored;
    sStored.clear();
    SetFillVectorHooks({.getFillVectorMode = [](cPaintContext*, const cPenEvent*) { return 1; },
                        .storeFillVector =
                            [](const cPenEvent& a, const cPenEvent& b) {
                                sStored = {{a.x, a.y}, {b.x, b.y}};
                            }});
    Use(SelectPolygonFillShape());
    Send(Sample(10, 10, kLeft));
    Send(Sample(10, 10, 0));
    Send(Sample(80, 10, kLeft));
    Send(Sample(80, 10, 0));
    Send(Sample(60, 70, kRight));
    EXPECT_EQ(Polygon()->state, 3);
    EXPECT_EQ(mShape->cursor, 15);
    Send(Sample(60, 70, 0));
    EXPECT_EQ(Polygon()->state, 4);
    Send(Sample(20, 20, kLeft));
    EXPECT_EQ(Polygon()->state, 5);
    Send(Sample(70, 50, kLeft));
    EXPECT_EQ(Kinds("F"), "");
    Send(Sample(90, 60, 0));
    EXPECT_EQ(Polygon()->state, -1);
    EXPECT_EQ(mShape->cursor, 0);
    ASSERT_EQ(Kinds("BFE"), "BFE");
    const cPolygonCall& fill = *First('F');
    EXPECT_EQ(fill.a.x, 20);
    EXPECT_EQ(fill.a.y, 20);
    EXPECT_EQ(fill.b.x, 90);
    EXPECT_EQ(fill.b.y, 60);
    EXPECT_EQ(sStored, (std::vector<std::pair<double, double>>{{20, 20}, {90, 60}}));
}

// Apply closes the polygon being collected and fills it; without a polygon it answers false. EraseLast drops the last
// vertex first.
TEST_F(ShapeTest, ApplyClosesThePolygonAndEraseLastDropsAVertex) {
    Use(SelectPolygonFillShape());
    EXPECT_EQ(mShape->Apply(mShape), 0);
    for (const cGestureStep& step : std::vector<cGestureStep>{{10, 10, kLeft, 0},
                                                              {10, 10, 0, 0},
                                                              {80, 10, kLeft, 0},
                                                              {80, 10, 0, 0},
                                                              {80, 70, kLeft, 0},
                                                              {80, 70, 0, 0},
                                                              {10, 70, kLeft, 0},
                                                              {10, 70, 0, 0}}) {
        Send(Sample(step.x, step.y, step.buttons, step.modifiers));
    }
    mShape->EraseLast(mShape, nullptr);
    EXPECT_EQ(Vertices().size(), 3u);
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Polygon()->state, 0);
    const tVertexPoints closed = {{10, 10}, {80, 10}, {80, 70}, {10, 10}};
    EXPECT_EQ(Vertices(), closed);
    ASSERT_EQ(Kinds("BFE"), "BFE");
    ExpectCoverageOf(closed);
    EXPECT_EQ(mClip.operationName, GetLocalizedText(9581105));
}

// The overlay: red lines between the vertices and on to the pointer while collecting, nothing once finished.
class cOverlayRecorder : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from.x, from.y, to.x, to.y, style.mColor});
    }
    struct cLine {
        double x0, y0, x1, y1;
        uint32_t colour;
    };
    std::vector<cLine> lines;
};

TEST_F(ShapeTest, TheOverlayDrawsTheOutlineAndTheRubberLine) {
    cOverlayRecorder overlay;
    mContext.clipAlias = &overlay;
    Use(SelectPolygonFillShape());
    Send(Sample(10, 10, kLeft));
    Send(Sample(10, 10, 0));
    Send(Sample(80, 10, kLeft));
    Send(Sample(80, 10, 0));
    Send(Sample(50, 60, 0));
    overlay.lines.clear();
    mShape->DrawFeedback(mShape);
    ASSERT_EQ(overlay.lines.size(), 2u);
    EXPECT_EQ(overlay.lines[0].x0, 10);
    EXPECT_EQ(overlay.lines[0].x1, 80);
    EXPECT_EQ(overlay.lines[1].x0, 80);
    EXPECT_EQ(overlay.lines[1].x1, 50);
    EXPECT_EQ(overlay.lines[1].y1, 60);
    EXPECT_EQ(overlay.lines[1].colour, 0xFFFF0000u);
    Send(Sample(60, 70, kRight));
    overlay.lines.clear();
    mShape->DrawFeedback(mShape);
    EXPECT_TRUE(overlay.lines.empty());
}

} // namespace
