// The three-point spline: the curve each gesture paints (the stroke calls and the pixels it covers against the exact
// quadratic curve), the right button, the Shift constraints, Ctrl's second bend, coincident points, Apply, Abort, the
// live preview and the overlay.
#include "tools/shapes/three_point_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "image/mask_block.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_selection.h"

namespace {

using namespace nShapeTest;

using tPixel = std::pair<int32_t, int32_t>;
using tPoint = std::pair<double, double>;

// One slot call of the recording tool.
struct cThreePointCall {
    char kind; // B begin, E end, Q curve, S segment, H hover, P preview segment, R preview curve
    cPenEvent a, b, c;
    int32_t flags;
};

struct cRecordingTool : cTool {
    std::vector<cThreePointCall> calls;
};

std::vector<cThreePointCall>& ThreePointCalls(cPaintContext* ctx) {
    return static_cast<cRecordingTool*>(ctx->tool)->calls;
}

void RecordThreePoint(cPaintContext* ctx, char kind, const cPenEvent& a, const cPenEvent& b, const cPenEvent& c,
                      int32_t flags) {
    ThreePointCalls(ctx).push_back({kind, a, b, c, flags});
}

// A dab covers the pixel under it in the coverage buffer.
void CoverThreePointDab(cPaintContext* ctx, const cPenEvent& s, int32_t) {
    const int32_t x = int32_t(std::floor(s.x));
    const int32_t y = int32_t(std::floor(s.y));
    if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
        ctx->coverage->Row(y)[x] = 65535;
    }
}

// The overlay as the shape draws on it.
class cThreePointOverlay : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        drawn.push_back({'L', {from, to}, style.mColor});
    }
    void DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                            const cHudStyle& style) override {
        drawn.push_back({'Q', {start, control, end}, style.mColor});
    }
    struct cDrawn {
        char kind;
        std::vector<cPoint2D> points;
        uint32_t colour;
    };
    std::vector<cDrawn> drawn;
};

// The main setting that shows the brush shape in place of live previews.
class cBrushShapeShown : public nToolNeighbours::cNeighbourHooks {
public:
    bool IsBrushShapeDisplayed() override { return true; }
};

constexpr int32_t kThreePointWidth = 120;
constexpr int32_t kThreePointHeight = 90;

// One pointer event of a gesture.
struct cThreePointStep {
    double x, y;
    uint32_t buttons, modifiers;
};

class ThreePointSpline : public ::testing::Test {
protected:
    void SetUp() override {
        InitToolBase(&mTool);
        mTool.BeginStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) {
            RecordThreePoint(c, 'B', s, s, s, f);
        };
        mTool.EndStroke = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordThreePoint(c, 'E', s, s, s, f); };
        mTool.Hover = [](cPaintContext* c, const cPenEvent& s, int32_t f) { RecordThreePoint(c, 'H', s, s, s, f); };
        mTool.PreviewSegment = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, int32_t f) {
            RecordThreePoint(c, 'P', a, a, b, f);
        };
        mTool.PreviewCurve = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& k, const cPenEvent& b,
                                int32_t f) { RecordThreePoint(c, 'R', a, k, b, f); };
        // The curve and the segments take the default walks, whose dabs cover the coverage buffer.
        mTool.Curve = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& k, const cPenEvent& b, int32_t f) {
            RecordThreePoint(c, 'Q', a, k, b, f);
            DefaultCurve(c, a, k, b, f);
        };
        mTool.Segment = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& b, int32_t f) {
            RecordThreePoint(c, 'S', a, a, b, f);
            DefaultSegment(c, a, b, f);
        };
        mTool.Dab = CoverThreePointDab;
        mContext = cPaintContext{};
        mContext.pixelAspect = 1.0;
        mContext.width = kThreePointWidth;
        mContext.height = kThreePointHeight;
        mContext.coverage = mCoverage.get();
        mContext.tool = &mTool;
        mCoverage->Clear();
        mTool.calls.clear();
        mClip = cClipRecorder();
        nShapeNeighbours::InstallHooks(&mClip);
        ResetThreePointSplineShape();
        mShape = SelectThreePointSplineShape();
        mShape->paintContext = &mContext;
        mShape->Activate(mShape);
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        nToolNeighbours::InstallHooks(nullptr);
        ResetThreePointSplineShape();
    }

    cThreePointSplineShape* Spline() const { return static_cast<cThreePointSplineShape*>(mShape); }
    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    void Send(const std::vector<cThreePointStep>& steps) {
        for (const cThreePointStep& s : steps) {
            Send(Event(s.x, s.y, s.buttons, s.modifiers));
        }
    }
    // The usual gesture: a drag from a to b, a move to p and a click there.
    void Gesture(tPoint a, tPoint b, tPoint p, uint32_t clickModifiers = 0) {
        Send({{a.first, a.second, 0, 0},
              {a.first, a.second, kLeft, 0},
              {b.first, b.second, kLeft, 0},
              {b.first, b.second, 0, 0},
              {p.first, p.second, 0, 0},
              {p.first, p.second, kLeft, clickModifiers}});
    }

    std::string Kinds(const std::string& kinds = "BEQ") const {
        std::string text;
        for (const cThreePointCall& call : mTool.calls) {
            if (kinds.find(call.kind) != std::string::npos) {
                text += call.kind;
            }
        }
        return text;
    }
    std::vector<const cThreePointCall*> All(char kind) const {
        std::vector<const cThreePointCall*> found;
        for (const cThreePointCall& call : mTool.calls) {
            if (call.kind == kind) {
                found.push_back(&call);
            }
        }
        return found;
    }
    std::set<tPixel> Covered() const {
        std::set<tPixel> pixels;
        for (int32_t y = 0; y < kThreePointHeight; ++y) {
            for (int32_t x = 0; x < kThreePointWidth; ++x) {
                if (mCoverage->Row(y)[x] != 0) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }

    // The reference: the quadratic curve from a to b through p at its middle, sampled finely. Every covered pixel's
    // centre lies within one and a half pixels of it, and every pixel it passes through has a covered pixel at most
    // one pixel away on each axis.
    void ExpectCoverageOfCurve(tPoint a, tPoint b, tPoint p) const {
        const double cx = 2 * p.first - (a.first + b.first) / 2;
        const double cy = 2 * p.second - (a.second + b.second) / 2;
        std::vector<tPoint> curve;
        for (int32_t i = 0; i <= 4000; ++i) {
            const double t = i / 4000.0;
            const double u = 1 - t;
            curve.push_back({u * u * a.first + 2 * u * t * cx + t * t * b.first,
                             u * u * a.second + 2 * u * t * cy + t * t * b.second});
        }
        const std::set<tPixel> covered = Covered();
        ASSERT_FALSE(covered.empty());
        for (const auto& [px, py] : covered) {
            double best = 1e9;
            for (const auto& [x, y] : curve) {
                best = std::min(best, std::hypot(px + 0.5 - x, py + 0.5 - y));
            }
            EXPECT_LE(best, 1.5) << "stray pixel " << px << "," << py;
        }
        std::set<tPixel> onCurve;
        for (const auto& [x, y] : curve) {
            onCurve.insert({int32_t(std::floor(x)), int32_t(std::floor(y))});
        }
        for (const auto& [px, py] : onCurve) {
            bool near = false;
            for (int32_t dy = -1; dy <= 1 && !near; ++dy) {
                for (int32_t dx = -1; dx <= 1 && !near; ++dx) {
                    near = covered.count({px + dx, py + dy}) != 0;
                }
            }
            EXPECT_TRUE(near) << "gap at " << px << "," << py;
        }
    }

    cRecordingTool mTool;
    std::unique_ptr<cMask16Block> mCoverage = std::make_unique<cMask16Block>(kThreePointWidth, kThreePointHeight, 1);
    cPaintContext mContext;
    cShape* mShape = nullptr;
    cClipRecorder mClip;
};

TEST_F(ThreePointSpline, TheKeyFindsTheShapeWithItsDescriptor) {
    cShape* shape = FindShapeByKey("Spline 3 Pts", 0);
    ASSERT_EQ(shape, SelectThreePointSplineShape());
    EXPECT_STREQ(shape->key, "Spline 3 Pts");
    EXPECT_EQ(&GetShapeDisplayName(shape), &GetLocalizedText(9581114));
    EXPECT_EQ(shape->paints, 1);
    EXPECT_EQ(shape->cursor, 0);
    EXPECT_NE(shape->PenEvent, nullptr);
    EXPECT_NE(shape->RefreshArea, nullptr);
    EXPECT_NE(shape->DrawFeedback, nullptr);
    EXPECT_NE(shape->Apply, nullptr);
    EXPECT_EQ(shape->EraseLast, nullptr);
    EXPECT_EQ(shape->Undo, nullptr);
    EXPECT_EQ(shape->Redo, nullptr);
}

// The control point makes the curve pass through the middle point halfway; the control event's channels lie halfway
// between the ends.
TEST_F(ThreePointSpline, TheControlEventPutsTheMiddlePointHalfwayAlongTheCurve) {
    cPenEvent a = Event(10, 20);
    cPenEvent b = Event(50, 60);
    a.pressure = 0.2;
    b.pressure = 0.6;
    const cPenEvent p = Event(40, 10);
    const cPenEvent c = ThreePointSplineControl(a, b, p);
    EXPECT_DOUBLE_EQ(c.x, 50);
    EXPECT_DOUBLE_EQ(c.y, -20);
    EXPECT_DOUBLE_EQ(0.25 * a.x + 0.5 * c.x + 0.25 * b.x, p.x);
    EXPECT_DOUBLE_EQ(0.25 * a.y + 0.5 * c.y + 0.25 * b.y, p.y);
    EXPECT_EQ(c.pressureValid, 1);
    EXPECT_DOUBLE_EQ(c.pressure, 0.4);
}

// Gestures and the curve each paints: the stroke calls, the curve handed to the tool, the redraws, and the pixels the
// dabs of the default walks cover against the exact curve.
TEST_F(ThreePointSpline, EachGesturePaintsTheCurveThroughItsThreePoints) {
    const struct {
        const char* name;
        std::vector<cThreePointStep> steps;
        tPoint a, b, p; // the curve painted
        std::string calls;
    } cases[] = {
        {"an arch",
         {{10, 70, 0, 0},
          {10, 70, kLeft, 0},
          {60, 72, kLeft, 0},
          {100, 70, kLeft, 0},
          {100, 70, 0, 0},
          {70, 30, 0, 0},
          {55, 20, 0, 0},
          {55, 20, kLeft, 0}},
         {10, 70},
         {100, 70},
         {55, 20},
         "BQE"},
        {"the middle point on the chord: a straight line",
         {{10.5, 10.5, kLeft, 0}, {90.5, 50.5, kLeft, 0}, {90.5, 50.5, 0, 0}, {50.5, 30.5, kLeft, 0}},
         {10.5, 10.5},
         {90.5, 50.5},
         {50.5, 30.5},
         "BQE"},
        {"the middle point beyond the end",
         {{20.3, 40.7, kLeft, 0}, {50.2, 40.1, 0, 0}, {80.6, 60.9, kLeft, 0}},
         {20.3, 40.7},
         {50.2, 40.1},
         {80.6, 60.9},
         "BQE"},
        {"the drag ends with the right button held",
         {{30, 10, kLeft, 0}, {60, 20, kLeft | kRight, 0}, {80, 40, kRight, 0}, {80, 40, 0, 0}, {40, 60, kLeft, 0}},
         {30, 10},
         {80, 40},
         {40, 60},
         "BQE"},
        {"a right click while bending moves the middle point only",
         {{10, 80, kLeft, 0}, {110, 80, 0, 0}, {60, 10, kRight, 0}, {60, 10, 0, 0}, {60, 50, 0, 0}, {60, 50, kLeft, 0}},
         {10, 80},
         {110, 80},
         {60, 50},
         "BQE"},
        // A click without motion puts start and end together: the curve goes out to the middle point and comes back,
        // handed to the tool as its two halves.
        {"a click, then a bend",
         {{40, 45, kLeft, 0}, {40, 45, 0, 0}, {90, 20, 0, 0}, {90, 20, kLeft, 0}},
         {40, 45},
         {40, 45},
         {90, 20},
         "BQQE"},
        {"three clicks on one point: one dab",
         {{33.5, 44.5, kLeft, 0}, {33.5, 44.5, 0, 0}, {33.5, 44.5, kLeft, 0}},
         {33.5, 44.5},
         {33.5, 44.5},
         {33.5, 44.5},
         "BQE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Send(c.steps);
        ASSERT_EQ(Kinds(), c.calls);
        const std::vector<const cThreePointCall*> curves = All('Q');
        const cThreePointCall& begin = *All('B')[0];
        const cThreePointCall& end = *All('E')[0];
        EXPECT_EQ(begin.a.x, c.a.first);
        EXPECT_EQ(begin.a.y, c.a.second);
        EXPECT_EQ(end.a.x, c.b.first);
        EXPECT_EQ(end.a.y, c.b.second);
        EXPECT_EQ(curves.front()->a.x, c.a.first);
        EXPECT_EQ(curves.front()->flags, 1);
        EXPECT_EQ(curves.back()->c.x, c.b.first);
        EXPECT_EQ(curves.back()->c.y, c.b.second);
        if (curves.size() == 1) {
            EXPECT_DOUBLE_EQ(curves[0]->b.x, 2 * c.p.first - (c.a.first + c.b.first) / 2);
            EXPECT_DOUBLE_EQ(curves[0]->b.y, 2 * c.p.second - (c.a.second + c.b.second) / 2);
        } else {
            // The halves meet at the middle point, the second continuing the stroke.
            EXPECT_DOUBLE_EQ(curves[0]->c.x, c.p.first);
            EXPECT_DOUBLE_EQ(curves[0]->c.y, c.p.second);
            EXPECT_DOUBLE_EQ(curves[1]->a.x, c.p.first);
            EXPECT_EQ(curves[1]->flags, 0);
        }
        ExpectCoverageOfCurve(c.a, c.b, c.p);
        EXPECT_EQ(Spline()->state, -1);
    }
    // The single point paints the one pixel under it.
    EXPECT_EQ(Covered(), (std::set<tPixel>{{33, 44}}));
}

// The stroke carries positions, buttons and the fade (1 at the start, 0 at the end, halfway on the control event):
// the pressure of the pointer events and every other channel are dropped.
TEST_F(ThreePointSpline, ThePaintedStrokeCarriesOnlyPositionsButtonsAndTheFade) {
    cPenEvent press = Event(10, 10, kLeft);
    press.azimuth = {1, 0.3};
    press.speed = {1, 4.0};
    Send(press);
    cPenEvent release = Event(80, 10, 0);
    release.twist = {1, 0.7};
    Send(release);
    Send(Event(45, 40, kLeft));
    ASSERT_EQ(Kinds(), "BQE");
    const cThreePointCall& curve = *All('Q')[0];
    for (const cPenEvent* e : {&curve.a, &curve.b, &curve.c, &All('B')[0]->a, &All('E')[0]->a}) {
        EXPECT_EQ(e->pressureValid, 0);
        EXPECT_EQ(e->azimuth.valid, 0);
        EXPECT_EQ(e->speed.valid, 0);
        EXPECT_EQ(e->twist.valid, 0);
        EXPECT_EQ(e->fade.valid, 1);
    }
    EXPECT_EQ(curve.a.fade.value, 1.0);
    EXPECT_EQ(curve.b.fade.value, 0.5);
    EXPECT_EQ(curve.c.fade.value, 0.0);
    EXPECT_EQ(curve.a.buttons, kLeft);
    EXPECT_EQ(curve.c.buttons, 0u);
}

// Without buttons and at the press the pointer keeps, with Shift alone, to a direction through the last position
// seen without it; the end and the middle point keep to the horizontal, vertical or diagonal through the start from
// 16 pixels on; with Ctrl or Alt too, or nearer, they stay where they are.
TEST_F(ThreePointSpline, ShiftKeepsTheEndAndTheMiddlePointToADirectionFromTheStart) {
    const struct {
        const char* name;
        double x, y;
        uint32_t modifiers;
        double wantX, wantY;
    } cases[] = {
        {"no Shift", 60, 27, 0, 60, 27},
        {"horizontal", 60, 27, kShift, 60, 20},
        {"vertical", 23, 70, kShift, 20, 70},
        {"diagonal", 50, 45, kShift, 50, 50},
        {"anti-diagonal", -5, 40, kShift, -5, 45},
        {"within 16 pixels", 30, 26, kShift, 30, 26},
        {"Shift and Ctrl", 60, 27, kShift | kCtrl, 60, 27},
        {"Shift and Alt", 60, 27, kShift | 4, 60, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The end.
        SetUp();
        Send(Event(20, 20, kLeft));
        Send(Event(c.x, c.y, kLeft, c.modifiers));
        Send(Event(c.x, c.y, 0, c.modifiers));
        EXPECT_EQ(Spline()->endEvent.x, c.wantX);
        EXPECT_EQ(Spline()->endEvent.y, c.wantY);
        EXPECT_EQ(Spline()->middleEvent.x, c.wantX);
        // The middle point, and the curve painted through it.
        SetUp();
        Send(Event(20, 20, kLeft));
        Send(Event(100, 80, 0));
        Send(Event(c.x, c.y, kLeft, c.modifiers));
        ASSERT_EQ(Kinds(), "BQE");
        EXPECT_EQ(Spline()->middleEvent.x, c.wantX);
        EXPECT_EQ(Spline()->middleEvent.y, c.wantY);
        EXPECT_DOUBLE_EQ(All('Q')[0]->b.x, 2 * c.wantX - 60);
        EXPECT_DOUBLE_EQ(All('Q')[0]->b.y, 2 * c.wantY - 50);
    }
    // The press: the hover keeps to a direction through the position where Shift was first held.
    SetUp();
    Send(Event(10, 10, 0));
    Send(Event(10, 10, 0, kShift));
    Send(Event(50, 14, 0, kShift));
    EXPECT_EQ(Spline()->currentEvent.y, 10);
    Send(Event(52, 13, kLeft, kShift));
    EXPECT_EQ(Spline()->startEvent.x, 52);
    EXPECT_EQ(Spline()->startEvent.y, 10);
}

// A click with Ctrl paints and, once released, bends the same ends again; the next plain click paints once more and
// ends the curve, so that the press after it starts a new one.
TEST_F(ThreePointSpline, CtrlKeepsTheEndsForAnotherBend) {
    Gesture({10, 60}, {100, 60}, {55, 20}, kCtrl);
    EXPECT_EQ(Kinds(), "BQE");
    EXPECT_EQ(Spline()->state, 3);
    Send(Event(55, 20, kLeft, kCtrl)); // still held: nothing
    Send(Event(50, 80, kLeft, kCtrl));
    EXPECT_EQ(Spline()->middleEvent.y, 20);
    Send(Event(55, 85, 0));
    EXPECT_EQ(Spline()->state, 2);
    Send(Event(55, 85, kLeft));
    ASSERT_EQ(Kinds(), "BQEBQE");
    const cThreePointCall& second = *All('Q')[1];
    EXPECT_EQ(second.a.x, 10);
    EXPECT_EQ(second.c.x, 100);
    EXPECT_DOUBLE_EQ(second.b.y, 2 * 85 - 60);
    EXPECT_EQ(Spline()->state, -1);
    // Held: nothing; released: idle; the next press starts a new curve.
    Send(Event(30, 30, kLeft));
    Send(Event(30, 30, 0));
    EXPECT_EQ(Spline()->state, 0);
    Send(Event(30, 30, kLeft));
    EXPECT_EQ(Spline()->state, 1);
    EXPECT_EQ(Spline()->startEvent.x, 30);
}

// The redraws: each constrained step marks the clip; the waits for a release do not.
TEST_F(ThreePointSpline, TheClipIsRedrawnAfterEveryStepThatMovesAPoint) {
    Send(Event(10, 10, 0));
    Send(Event(10, 10, kLeft));
    Send(Event(40, 10, 0));
    Send(Event(40, 40, kLeft));
    EXPECT_EQ(mClip.redraws, 4);
    Send(Event(40, 40, kLeft));
    Send(Event(40, 40, 0));
    EXPECT_EQ(mClip.redraws, 4);
}

// Apply when idle paints nothing, answers false and brings the last curve back for bending: the next click paints it
// through the new middle point. Apply while bending paints the curve on every image of the layer paint operation,
// named with the shape's name, and leaves the shape idle.
TEST_F(ThreePointSpline, ApplyBringsTheLastCurveBackOrPaintsItOnEveryImage) {
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(Kinds(), "");
    mShape->Activate(mShape);
    Gesture({10, 60}, {100, 60}, {55, 20});
    Send(Event(55, 20, 0));
    mShape->Activate(mShape);
    mTool.calls.clear();
    EXPECT_EQ(mShape->Apply(mShape), 0);
    EXPECT_EQ(Kinds(), "");
    EXPECT_EQ(Spline()->state, 2);
    Send(Event(55, 80, kLeft));
    ASSERT_EQ(Kinds(), "BQE");
    EXPECT_EQ(All('Q')[0]->a.x, 10);
    EXPECT_EQ(All('Q')[0]->c.x, 100);
    EXPECT_DOUBLE_EQ(All('Q')[0]->b.y, 100);

    Send(Event(55, 80, 0));
    EXPECT_EQ(mShape->Apply(mShape), 0);
    Send(Event(55, 30, 0));
    mTool.calls.clear();
    mClip.images = 3;
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(Kinds(), "BQEBQEBQE");
    for (const cThreePointCall* curve : All('Q')) {
        EXPECT_DOUBLE_EQ(curve->b.y, 0);
    }
    EXPECT_EQ(Spline()->state, 0);
    EXPECT_EQ(mClip.operationName, GetLocalizedText(9581114));
    cWString title = GetLocalizedText(9581114);
    title += u" ";
    title += GetLocalizedText(23210);
    EXPECT_EQ(mClip.operationTitle, title);
}

// Abort drops the gesture and redraws the clip; the points stay for Apply to bring back.
TEST_F(ThreePointSpline, AbortReturnsToIdleKeepingThePoints) {
    Send(Event(10, 10, kLeft));
    Send(Event(60, 10, 0));
    const int32_t redraws = mClip.redraws;
    mShape->Abort(mShape, nullptr);
    EXPECT_EQ(Spline()->state, 0);
    EXPECT_EQ(mClip.redraws, redraws + 1);
    Send(Event(40, 40, 0));
    EXPECT_EQ(Kinds(), "");
    EXPECT_EQ(mShape->Apply(mShape), 0);
    Send(Event(35, 30, kLeft));
    ASSERT_EQ(Kinds(), "BQE");
    EXPECT_EQ(All('Q')[0]->c.x, 60);
}

// A tool with a live preview previews the dragged segment, then the bent curve (both preview flags); without one,
// with the brush shape shown, or when idle, the tool hovers at the pointer. RefreshArea draws the same.
TEST_F(ThreePointSpline, TheLivePreviewFollowsTheGesture) {
    mTool.hasLivePreview = 1;
    Send(Event(10, 10, 0));
    EXPECT_EQ(Kinds("HPR"), "H");
    Send(Event(10, 10, kLeft));
    Send(Event(50, 10, kLeft));
    EXPECT_EQ(Kinds("HPR"), "HPP");
    const cThreePointCall& segment = mTool.calls.back();
    EXPECT_EQ(segment.a.x, 10);
    EXPECT_EQ(segment.c.x, 50);
    EXPECT_EQ(segment.flags, 3);
    Send(Event(50, 10, 0));
    Send(Event(30, 40, 0));
    EXPECT_EQ(Kinds("HPR"), "HPPRR");
    const cThreePointCall& curve = mTool.calls.back();
    EXPECT_EQ(curve.a.x, 10);
    EXPECT_EQ(curve.c.x, 50);
    EXPECT_DOUBLE_EQ(curve.b.y, 70);
    EXPECT_EQ(curve.flags, 3);
    mTool.calls.clear();
    mShape->RefreshArea(mShape, 0, 0, 1, 1);
    EXPECT_EQ(Kinds("HPR"), "R");

    // A tool without a curve preview, one without live preview and the brush shape shown: the hover at the pointer.
    mTool.calls.clear();
    mTool.PreviewCurve = nullptr;
    mShape->RefreshArea(mShape, 0, 0, 1, 1);
    mTool.PreviewCurve = [](cPaintContext* c, const cPenEvent& a, const cPenEvent& k, const cPenEvent& b, int32_t f) {
        RecordThreePoint(c, 'R', a, k, b, f);
    };
    mTool.hasLivePreview = 0;
    mShape->RefreshArea(mShape, 0, 0, 1, 1);
    mTool.hasLivePreview = 1;
    cBrushShapeShown shown;
    nToolNeighbours::InstallHooks(&shown);
    mShape->RefreshArea(mShape, 0, 0, 1, 1);
    EXPECT_EQ(Kinds("HPR"), "HHH");
    EXPECT_EQ(mTool.calls.back().a.x, 30);
    EXPECT_EQ(mTool.calls.back().a.y, 40);
    nToolNeighbours::InstallHooks(nullptr);

    // Start and end together: the curve preview comes in its two halves, the first starting and the last ending it.
    SetUp();
    mTool.hasLivePreview = 1;
    Send(Event(20, 20, kLeft));
    Send(Event(20, 20, 0));
    mTool.calls.clear();
    Send(Event(60, 20, 0));
    ASSERT_EQ(Kinds("R"), "RR");
    EXPECT_EQ(All('R')[0]->flags, 1);
    EXPECT_EQ(All('R')[0]->c.x, 60);
    EXPECT_EQ(All('R')[1]->flags, 2);
    // Nothing painted before the click.
    EXPECT_TRUE(Covered().empty());
}

// The overlay: the dragged line, then the curve through its control point, in opaque red; nothing when idle.
TEST_F(ThreePointSpline, TheOverlayShowsTheLineThenTheCurve) {
    cThreePointOverlay overlay;
    mContext.clipAlias = &overlay;
    mShape->DrawFeedback(mShape);
    EXPECT_TRUE(overlay.drawn.empty());
    Send(Event(10, 10, kLeft));
    Send(Event(50, 30, kLeft));
    mShape->DrawFeedback(mShape);
    ASSERT_EQ(overlay.drawn.size(), 1u);
    EXPECT_EQ(overlay.drawn[0].kind, 'L');
    EXPECT_EQ(overlay.drawn[0].colour, 0xFFFF0000u);
    EXPECT_EQ(overlay.drawn[0].points[0].x, 10);
    EXPECT_EQ(overlay.drawn[0].points[1].x, 50);
    EXPECT_EQ(overlay.drawn[0].points[1].y, 30);
    Send(Event(50, 30, 0));
    Send(Event(40, 0, 0));
    overlay.drawn.clear();
    mShape->DrawFeedback(mShape);
    ASSERT_EQ(overlay.drawn.size(), 1u);
    EXPECT_EQ(overlay.drawn[0].kind, 'Q');
    EXPECT_EQ(overlay.drawn[0].colour, 0xFFFF0000u);
    EXPECT_EQ(overlay.drawn[0].points[1].x, 50);
    EXPECT_EQ(overlay.drawn[0].points[1].y, -20);
    EXPECT_EQ(overlay.drawn[0].points[2].x, 50);
    Send(Event(40, 0, kLeft));
    overlay.drawn.clear();
    mShape->DrawFeedback(mShape);
    EXPECT_TRUE(overlay.drawn.empty());
    mContext.clipAlias = nullptr;
}

} // namespace
