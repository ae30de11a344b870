// The ellipse shapes: the circle geometry, the gestures of the three constructions as the outline each hands to the
// current tool, the Shift constraint, degenerate input, the fill vector, Apply, the fill and selection handovers and
// the pixels they cover against the exact ellipse.
#include "tools/shapes/ellipse_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeTest::Event;
using nShapeTest::kCtrl;
using nShapeTest::kLeft;
using nShapeTest::kRight;
using nShapeTest::kShift;

std::vector<std::string> gCalls;

std::string FormatEllipse(const char* kind, std::initializer_list<double> values) {
    std::string text = kind;
    for (double value : values) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %.6g", value);
        text += buffer;
    }
    return text;
}

// The stroke slots a shape calls, and the outline it hands over.
void InitRecordingTool(cTool* tool) {
    InitLoggingTool(tool);
    tool->BeginStroke = [](cPaintContext*, const cPenEvent& e, int32_t) {
        gCalls.push_back(FormatEllipse("B", {e.x, e.y}));
    };
    tool->EndStroke = [](cPaintContext*, const cPenEvent& e, int32_t) {
        gCalls.push_back(FormatEllipse("E", {e.x, e.y}));
    };
    tool->EllipseOutline = [](cPaintContext*, double cx, double cy, double rx, double ry, double angle,
                              const cPenEvent& e) {
        gCalls.push_back(FormatEllipse("O", {cx, cy, rx, ry, angle, e.x, e.y}));
        EXPECT_EQ(e.pressureValid, 0); // drawn without pressure or tilt
    };
}

// The flood-fill and selection tools as far as the shapes need them: the outline becomes a polygon rasterised into
// the coverage buffer; the selection tool adds it to the clip's selection.
void RasterizeOutline(cPaintContext* ctx, double cx, double cy, double rx, double ry, double angle) {
    cShapePointList* list = CreatePointList(cWString(u"ellipse"));
    AddEllipseToPointList(list, cx, cy, rx, ry, angle);
    RasterizePointList(ctx, list, 0);
    DeletePointList(list);
}

struct cStandInFillTool : cTool {};

cTool* MakeEllipseFillTool() {
    auto* tool = new cStandInFillTool;
    InitRecordingTool(tool);
    tool->Free = [](cTool* t, int32_t) { delete static_cast<cStandInFillTool*>(t); };
    tool->EllipseOutline = [](cPaintContext* ctx, double cx, double cy, double rx, double ry, double angle,
                              const cPenEvent&) {
        gCalls.push_back(FormatEllipse("fill", {cx, cy, rx, ry}));
        RasterizeOutline(ctx, cx, cy, rx, ry, angle);
    };
    return tool;
}

cTool* MakeSelectionTool() {
    auto* tool = new cStandInFillTool;
    InitRecordingTool(tool);
    tool->Free = [](cTool* t, int32_t) { delete static_cast<cStandInFillTool*>(t); };
    tool->EllipseOutline = [](cPaintContext* ctx, double cx, double cy, double rx, double ry, double angle,
                              const cPenEvent&) {
        gCalls.push_back(FormatEllipse("select", {cx, cy, rx, ry}));
        RasterizeOutline(ctx, cx, cy, rx, ry, angle);
        cSelectionMask* selection = GetSelectionMask();
        selection->ApplyCoverage(ctx->coverage, 0, 0, ctx->width, ctx->height);
    };
    return tool;
}

// Records the layer paint operations that Apply runs (and runs each once).
class cApplyHooks : public nShapeNeighbours::cShapeHooks {
public:
    void RequestClipRedraw() override {}
    void RunLayerPaintOperation(const cWString& name, const cWString& title,
                                const std::function<void()>& paintImage) override {
        (void)title;
        gCalls.push_back("apply " + std::string(cNarrowText(name, true).View()));
        paintImage();
    }
};

// The fill vector services of a flood fill that wants a vector.
int32_t gVectorMode = 0;
std::vector<std::string> gVectors;

cFillVectorHooks VectorHooks() {
    cFillVectorHooks hooks;
    hooks.getFillVectorMode = [](cPaintContext*, const cPenEvent*) { return gVectorMode; };
    hooks.storeFillVector = [](const cPenEvent& s, const cPenEvent& e) {
        gVectors.push_back(FormatEllipse("store", {s.x, s.y, e.x, e.y}));
    };
    hooks.loadFillVector = [](cPenEvent& s, cPenEvent& e) {
        s.x = 1;
        s.y = 2;
        e.x = 3;
        e.y = 4;
        gVectors.push_back("load");
    };
    return hooks;
}

class EllipseShapes : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetEllipseShapes();
        InitRecordingTool(&mTool);
        Context().tool = &mTool;
        Context().pixelAspect = 1.0;
        gCalls.clear();
        gVectors.clear();
        gVectorMode = 0;
        SetFillVectorHooks(VectorHooks());
        nShapeNeighbours::InstallHooks(&mApplyHooks);
        RegisterToolFactory(kToolKindFloodFill, MakeEllipseFillTool);
        RegisterToolFactory(kToolKindSelection, MakeSelectionTool);
    }
    void TearDown() override {
        SetCurrentShapeRecord(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        RegisterToolFactory(kToolKindSelection, nullptr);
        nShapeNeighbours::InstallHooks(nullptr);
        SetFillVectorHooks({});
        SetAdjustDisplayHooks({});
        ResetEllipseShapes();
        cPaintContextTest::TearDown();
    }

    // The shape made current (its Activate run) and bound to the main paint context.
    cShape* Use(cShape* shape) {
        SetCurrentShape(shape);
        return shape;
    }

    void Send(cShape* shape, const std::vector<cPenEvent>& events) {
        for (cPenEvent event : events) {
            CallShapePenEvent(shape, event);
        }
    }

    // The number of coverage samples set, and the pixels whose centre lies more than one pixel inside or outside the
    // ellipse and whose coverage says the opposite.
    void CompareCoverage(double cx, double cy, double rx, double ry, int32_t& covered, int32_t& wrong) {
        covered = 0;
        wrong = 0;
        const cMask16Block* coverage = Context().coverage;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const bool set = coverage->Row(y)[x] != 0;
                covered += set ? 1 : 0;
                const double px = x + 0.5 - cx;
                const double py = y + 0.5 - cy;
                const double inner = (px * px) / ((rx - 1) * (rx - 1)) + (py * py) / ((ry - 1) * (ry - 1));
                const double outer = (px * px) / ((rx + 1) * (rx + 1)) + (py * py) / ((ry + 1) * (ry + 1));
                if ((inner <= 1.0 && !set) || (outer > 1.0 && set)) {
                    ++wrong;
                }
            }
        }
    }

    cTool mTool;
    cApplyHooks mApplyHooks;
};

// Two points span a diameter, three points a circle through them; y distances are scaled by the pixel aspect
// ratio, degenerate input takes the diameter rule or answers 0, and the results stay within their limits.
TEST(CircleGeometry, CirclesFromTwoAndThreePoints) {
    double cx = 0, cy = 0, r = 0;
    EXPECT_EQ(CircleFromTwoPoints(100, 100, 140, 130, 1.0, &cx, &cy, &r), 1);
    EXPECT_EQ(FormatEllipse("c", {cx, cy, r}), "c 120 115 25");
    EXPECT_EQ(CircleFromTwoPoints(100, 100, 100, 110, 2.0, &cx, &cy, &r), 1);
    EXPECT_EQ(FormatEllipse("c", {cx, cy, r}), "c 100 105 10");       // the vertical 10 pixels are 20 wide on screen
    EXPECT_EQ(CircleFromTwoPoints(7, 8, 7, 8, 0.0, &cx, &cy, &r), 1); // a point, and no usable aspect
    EXPECT_EQ(FormatEllipse("c", {cx, cy, r}), "c 7 8 0");

    struct cCase {
        const char* name;
        double x1, y1, x2, y2, x3, y3, aspect;
        int32_t answer;
        const char* circle; // centre and radius; the centre before the call is (-1, -1)
    };
    const cCase cases[] = {
        {"three points", 100, 120, 120, 100, 140, 120, 1.0, 1, "c 120 120 20"},
        {"aspect 2", 100, 60, 120, 50, 140, 60, 2.0, 1, "c 120 60 20"},
        {"first equals second: diameter 1-3", 10, 10, 10, 10, 30, 10, 1.0, 1, "c 20 10 10"},
        {"second equals third: diameter 1-3", 10, 10, 10, 30, 10, 30, 1.0, 1, "c 10 20 10"},
        {"first equals third: diameter 1-2", 10, 10, 50, 10, 10, 10, 1.0, 1, "c 30 10 20"},
        {"all three equal", 5, 6, 5, 6, 5, 6, 1.0, 1, "c 5 6 0"},
        {"one horizontal line", 0, 10, 20, 10, 50, 10, 1.0, 0, "c -1 -1 20000"},
        {"one sloping line", 0, 0, 10, 10, 30, 30, 1.0, 0, "c -1 -1 20000"},
        {"one vertical line", 5, 0, 5, 10, 5, 30, 1.0, 0, "c -1 -1 20000"},
        {"nearly one line: clamped", 0, 0, 100, 1e-7, 200, 0, 1.0, 1, "c 100 -40000 20000"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cx = -1;
        cy = -1;
        r = -1;
        EXPECT_EQ(CircleFromThreePoints(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.aspect, &cx, &cy, &r), c.answer);
        EXPECT_EQ(FormatEllipse("c", {cx, cy, r}), c.circle);
    }
}

// Each construction's gesture hands one outline to the current tool: a stroke begun at the press (the first point),
// the ellipse, and ended at the event that ended the gesture. The Shift constraint keeps the centre ellipse's pointer
// on the horizontal, vertical or diagonal through the centre once it is 16 pixels away; Ctrl with Shift does not.
TEST_F(EllipseShapes, GesturesHandTheirOutlineToTheTool) {
    struct cCase {
        const char* name;
        cShape* (*select)();
        double aspect;
        std::vector<cPenEvent> events;
        std::vector<std::string> calls;
    };
    const cCase cases[] = {
        {"centre",
         SelectEllipseShape,
         1.0,
         {Event(100, 100), Event(100, 100, kLeft), Event(115, 110, kLeft), Event(130, 120, kLeft), Event(130, 120)},
         {"B 100 100", "O 100 100 30 20 0 130 120", "E 130 120"}},
        {"centre: any button starts it",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kRight), Event(90, 95, kRight), Event(90, 95)},
         {"B 100 100", "O 100 100 10 5 0 90 95", "E 90 95"}},
        {"centre, Shift: the diagonal makes a circle",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kLeft), Event(140, 125, kLeft, kShift), Event(140, 125, 0, kShift)},
         {"B 100 100", "O 100 100 40 40 0 140 140", "E 140 140"}},
        {"centre, Shift on a clip of pixel aspect 2: the diagonal's height is halved",
         SelectEllipseShape,
         2.0,
         {Event(100, 100, kLeft), Event(60, 75, kLeft, kShift), Event(60, 75, 0, kShift)},
         {"B 100 100", "O 100 100 40 20 0 60 80", "E 60 80"}},
        {"centre, Shift: nearly flat becomes a flat ellipse",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kLeft), Event(140, 105, kLeft, kShift), Event(140, 105, 0, kShift)},
         {"B 100 100", "O 100 100 40 0 0 140 100", "E 140 100"}},
        {"centre, Shift: nearly upright becomes vertical",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kLeft), Event(103, 150, kLeft, kShift), Event(103, 150, 0, kShift)},
         {"B 100 100", "O 100 100 0 50 0 100 150", "E 100 150"}},
        {"centre, Shift: under 16 pixels it is free",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kLeft), Event(110, 106, kLeft, kShift), Event(110, 106, 0, kShift)},
         {"B 100 100", "O 100 100 10 6 0 110 106", "E 110 106"}},
        {"centre, Ctrl and Shift: no constraint",
         SelectEllipseShape,
         1.0,
         {Event(100, 100, kLeft), Event(140, 125, kLeft, kShift | kCtrl), Event(140, 125, 0, kShift | kCtrl)},
         {"B 100 100", "O 100 100 40 25 0 140 125", "E 140 125"}},
        {"centre, a click: a zero-sized ellipse at the point",
         SelectEllipseShape,
         1.0,
         {Event(50, 60, kLeft), Event(50, 60)},
         {"B 50 60", "O 50 60 0 0 0 50 60", "E 50 60"}},
        {"centre: the ellipse is not corrected by the pixel aspect",
         SelectEllipseShape,
         2.0,
         {Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)},
         {"B 100 100", "O 100 100 30 20 0 130 120", "E 130 120"}},
        {"two points",
         SelectCircle2PtsShape,
         1.0,
         {Event(100, 100, kLeft), Event(120, 110, kLeft), Event(140, 130, kLeft), Event(140, 130)},
         {"B 100 100", "O 120 115 25 25 0 140 130", "E 140 130"}},
        {"two points on a clip of pixel aspect 2",
         SelectCircle2PtsShape,
         2.0,
         {Event(100, 100, kLeft), Event(100, 110, kLeft), Event(100, 110)},
         {"B 100 100", "O 100 105 10 5 0 100 110", "E 100 110"}},
        {"two points, Shift: the circle stays, the release is constrained",
         SelectCircle2PtsShape,
         1.0,
         {Event(100, 100, kLeft), Event(140, 110, kLeft, kShift), Event(140, 110, 0, kShift)},
         {"B 100 100", "O 120 105 20.6155 20.6155 0 140 110", "E 140 100"}},
        {"two points: the second and third buttons do not start it",
         SelectCircle2PtsShape,
         1.0,
         {Event(100, 100, kRight), Event(140, 130, kRight), Event(140, 130), Event(140, 130, 4), Event(150, 130)},
         {}},
        {"two points, a click: a zero-sized circle",
         SelectCircle2PtsShape,
         1.0,
         {Event(70, 80, kLeft), Event(70, 80)},
         {"B 70 80", "O 70 80 0 0 0 70 80", "E 70 80"}},
        {"three points",
         SelectCircle3PtsShape,
         1.0,
         {Event(100, 120, kLeft), Event(100, 120), Event(110, 105), Event(120, 100), Event(120, 100, kLeft),
          Event(120, 100), Event(130, 110), Event(140, 120), Event(140, 120, kLeft), Event(140, 120)},
         {"B 100 120", "O 120 120 20 20 0 120 100", "E 140 120"}},
        {"three points on a clip of pixel aspect 2",
         SelectCircle3PtsShape,
         2.0,
         {Event(100, 60, kLeft), Event(100, 60), Event(120, 50), Event(120, 50, kLeft), Event(120, 50), Event(140, 60),
          Event(140, 60, kLeft), Event(140, 60)},
         {"B 100 60", "O 120 60 20 10 0 120 50", "E 140 60"}},
        {"three points, the third on the line of the others: the last circle stays",
         SelectCircle3PtsShape,
         1.0,
         {Event(100, 120, kLeft), Event(100, 120), Event(120, 100), Event(120, 100, kLeft), Event(120, 100),
          Event(140, 120), Event(140, 80), Event(140, 80, kLeft), Event(140, 80)},
         {"B 100 120", "O 120 120 20 20 0 120 100", "E 140 80"}},
        {"three points, all at one place",
         SelectCircle3PtsShape,
         1.0,
         {Event(30, 40, kLeft), Event(30, 40), Event(30, 40, kLeft), Event(30, 40), Event(30, 40, kLeft),
          Event(30, 40)},
         {"B 30 40", "O 30 40 0 0 0 30 40", "E 30 40"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEllipseShapes();
        gCalls.clear();
        Context().pixelAspect = c.aspect;
        // The Shift constraint follows the clip's own pixel aspect.
        mClip->mPixelAspect = c.aspect;
        cShape* shape = Use(c.select());
        Send(shape, c.events);
        EXPECT_EQ(gCalls, c.calls);
    }
    mClip->mPixelAspect = 1.0;
}

// The centre ellipse's outline drawn by the default walk puts its dabs on the ellipse (within a pixel), all the way
// round; a zero-sized one draws nothing, one smaller than a pixel a dab, and a flat one dabs along its line only.
TEST_F(EllipseShapes, TheDrawnOutlineCoversTheEllipse) {
    static std::vector<std::pair<double, double>> dabs;
    mTool.EllipseOutline = DefaultEllipseOutline;
    mTool.Segment = DefaultSegment;
    mTool.Dab = [](cPaintContext*, const cPenEvent& e, int32_t) { dabs.push_back({e.x, e.y}); };
    struct cCase {
        double x, y; // the pointer at the release; the centre is (160, 128)
        size_t minimumDabs;
    };
    const cCase cases[] = {{220, 168, 250}, {160, 128, 0}, {160.2, 128, 1}, {200, 128, 150}, {160, 100, 100}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ResetEllipseShapes();
        dabs.clear();
        cShape* shape = Use(SelectEllipseShape());
        Send(shape, {Event(160, 128, kLeft), Event(c.x, c.y, kLeft), Event(c.x, c.y)});
        const double rx = std::fabs(c.x - 160);
        const double ry = std::fabs(c.y - 128);
        EXPECT_GE(dabs.size(), c.minimumDabs);
        if (rx == 0 && ry == 0) {
            EXPECT_TRUE(dabs.empty());
        }
        std::vector<bool> quadrants(4, false);
        for (const auto& [x, y] : dabs) {
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
            if (rx == 0 || ry == 0) {
                // A flat ellipse is the line between its ends.
                EXPECT_LE(std::fabs(x - 160), rx + 1.0);
                EXPECT_LE(std::fabs(y - 128), ry + 1.0);
                continue;
            }
            // The distance to the ellipse along the ray from the centre.
            const double dx = x - 160;
            const double dy = y - 128;
            const double length = std::hypot(dx, dy);
            const double onEllipse = 1.0 / std::sqrt((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry));
            EXPECT_NEAR(length * onEllipse, length, 1.0) << x << "," << y;
            quadrants[(dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2)] = true;
        }
        if (rx > 0 && ry > 0) {
            EXPECT_EQ(quadrants, std::vector<bool>(4, true));
        }
    }
}

// The fill variants make the flood-fill tool current and hand it the outline; the select variants do the same with
// the selection tool. The pixels covered match the exact ellipse within a pixel on its edge: the circles corrected by
// the pixel aspect ratio, the centre ellipse not.
TEST_F(EllipseShapes, FillAndSelectionCoverTheEllipse) {
    struct cCase {
        const char* name;
        cShape* (*select)();
        int32_t kind;
        double aspect;
        std::vector<cPenEvent> events;
        double cx, cy, rx, ry;
    };
    const cCase cases[] = {
        {"centre fill",
         SelectEllipseFillShape,
         kToolKindFloodFill,
         1.0,
         {Event(160, 128, kLeft), Event(220, 168, kLeft), Event(220, 168)},
         160,
         128,
         60,
         40},
        {"two-point fill, aspect 2",
         SelectCircle2PtsFillShape,
         kToolKindFloodFill,
         2.0,
         {Event(100, 128, kLeft), Event(220, 128, kLeft), Event(220, 128)},
         160,
         128,
         60,
         30},
        {"three-point selection",
         SelectCircle3PtsSelectShape,
         kToolKindSelection,
         1.0,
         {Event(110, 128, kLeft), Event(110, 128), Event(160, 78), Event(160, 78, kLeft), Event(160, 78),
          Event(210, 128), Event(210, 128, kLeft), Event(210, 128)},
         160,
         128,
         50,
         50},
        {"centre selection, larger than the clip",
         SelectEllipseSelectShape,
         kToolKindSelection,
         1.0,
         {Event(160, 128, kLeft), Event(380, 348, kLeft), Event(380, 348)},
         160,
         128,
         220,
         220},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEllipseShapes();
        gCalls.clear();
        Context().coverage->Clear();
        GetSelectionMask()->Fill(0);
        cShape* shape = Use(c.select());
        Context().pixelAspect = c.aspect; // the tool change took the clip's
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.kind);
        EXPECT_EQ(shape->paints, c.kind == kToolKindFloodFill ? 1 : 0);
        Send(shape, c.events);
        ASSERT_EQ(gCalls.size(), 3u);
        EXPECT_EQ(gCalls[1], FormatEllipse(c.kind == kToolKindFloodFill ? "fill" : "select", {c.cx, c.cy, c.rx, c.ry}));
        int32_t covered = 0;
        int32_t wrong = 0;
        CompareCoverage(c.cx, c.cy, c.rx, c.ry, covered, wrong);
        EXPECT_EQ(wrong, 0);
        EXPECT_NEAR(covered, std::min(M_PI * c.rx * c.ry, 320.0 * 256.0), 0.03 * M_PI * c.rx * c.ry);
        if (c.kind == kToolKindSelection) {
            const cMask8Block* mask = GetSelectionMask()->mask;
            EXPECT_NE(mask->Row(int32_t(c.cy))[int32_t(c.cx)], 0);
            EXPECT_EQ(mask->Row(0)[0], c.rx > 180 ? 255 : 0);
        }
    }
}

// A click in a select variant clears the clip's selection and hands no outline over; a drawn variant's brush is
// never handed a fill or a selection.
TEST_F(EllipseShapes, ASelectClickClearsTheSelection) {
    for (cShape* (*select)() : {SelectEllipseSelectShape, SelectCircle2PtsSelectShape, SelectCircle3PtsSelectShape}) {
        ResetEllipseShapes();
        gCalls.clear();
        cSelectionMask* selection = GetSelectionMask();
        selection->Fill(0);
        selection->mask->Row(10)[10] = 255;
        selection->trivial = 0;
        cShape* shape = Use(select());
        Send(shape, {Event(10, 10, kLeft), Event(10, 10), Event(10, 10, kLeft), Event(10, 10), Event(10, 10, kLeft),
                     Event(10, 10)});
        EXPECT_EQ(selection->mask->Row(10)[10], 0);
        EXPECT_EQ(selection->trivial, 1u);
        EXPECT_EQ(gCalls, std::vector<std::string>{});
    }
}

// A fill that wants a vector: the release shows the vector cursor, a second drag gives the vector, which is stored
// before the fill runs; Shift keeps the vector horizontal. The other constructions await it the same way.
TEST_F(EllipseShapes, TheFillVectorIsDraggedAfterTheOutline) {
    gVectorMode = 1;
    struct cCase {
        cShape* (*select)();
        std::vector<cPenEvent> outline;
    };
    const cCase cases[] = {
        {SelectEllipseFillShape, {Event(160, 128, kLeft), Event(200, 148, kLeft), Event(200, 148)}},
        {SelectCircle2PtsFillShape, {Event(120, 128, kLeft), Event(200, 128, kLeft), Event(200, 128)}},
        {SelectCircle3PtsFillShape,
         {Event(110, 128, kLeft), Event(110, 128), Event(160, 78), Event(160, 78, kLeft), Event(160, 78),
          Event(210, 128), Event(210, 128, kLeft), Event(210, 128)}},
    };
    for (const cCase& c : cases) {
        ResetEllipseShapes();
        gCalls.clear();
        gVectors.clear();
        cShape* shape = Use(c.select());
        Send(shape, c.outline);
        EXPECT_EQ(shape->cursor, kEllipseVectorCursor);
        EXPECT_TRUE(gCalls.empty());
        Send(shape, {Event(20, 30), Event(20, 30, kLeft), Event(60, 35, kLeft, kShift), Event(60, 35, 0, kShift)});
        EXPECT_EQ(gVectors, std::vector<std::string>{"store 20 30 60 30"});
        EXPECT_EQ(shape->cursor, 0);
        ASSERT_EQ(gCalls.size(), 3u);
        EXPECT_EQ(gCalls[2], "E 60 30");
    }
}

// Apply repaints the last gesture as a layer paint operation named after the shape, in every construction, also
// after switching away and back; the fill with a vector-hungry fill steps through its states first.
TEST_F(EllipseShapes, ApplyRepaintsTheLastGesture) {
    cShape* centre = Use(SelectEllipseShape());
    Send(centre, {Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)});
    cShape* two = Use(SelectCircle2PtsShape());
    Send(two, {Event(100, 100, kLeft), Event(140, 130, kLeft), Event(140, 130)});
    gCalls.clear();
    Use(SelectEllipseShape());
    EXPECT_EQ(centre->Apply(centre), 1);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"apply " + std::string(cNarrowText(GetShapeDisplayName(centre), true).View()),
                                        "B 100 100", "O 100 100 30 20 0 130 120", "E 130 120"}));
    gCalls.clear();
    Use(SelectCircle2PtsShape());
    EXPECT_EQ(two->Apply(two), 1);
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[2], "O 120 115 25 25 0 140 130");

    // The two-point fill with a fill that wants a vector: Apply waits (pointer events do nothing), a second Apply
    // awaits the vector drag, a third takes the vector kept last and fills.
    gVectorMode = 2;
    cShape* fill = Use(SelectCircle2PtsFillShape());
    gCalls.clear();
    EXPECT_EQ(fill->Apply(fill), 0);
    Send(fill, {Event(10, 10, kLeft), Event(50, 50, kLeft), Event(50, 50)});
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(fill->Apply(fill), 0);
    EXPECT_EQ(fill->cursor, kEllipseVectorCursor);
    EXPECT_EQ(fill->Apply(fill), 1);
    EXPECT_EQ(gVectors, std::vector<std::string>{"load"});
    EXPECT_EQ(fill->cursor, 0);
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[2], "fill 120 115 25 25");
}

// Abort ends the gesture without painting; the shape waits until every button is up.
TEST_F(EllipseShapes, AbortDropsTheGestureUntilTheButtonsAreUp) {
    for (cShape* (*select)() : {SelectEllipseShape, SelectCircle2PtsShape, SelectCircle3PtsShape}) {
        ResetEllipseShapes();
        gCalls.clear();
        cShape* shape = Use(select());
        Send(shape, {Event(100, 100, kLeft), Event(130, 120, kLeft)});
        shape->Abort(shape, nullptr);
        Send(shape, {Event(140, 120, kLeft), Event(140, 120), Event(150, 150, kLeft), Event(160, 150, kLeft),
                     Event(160, 150)});
        EXPECT_EQ(gCalls.size(), select == SelectCircle3PtsShape ? 0u : 3u);
        if (select == SelectEllipseShape) {
            EXPECT_EQ(gCalls[1], "O 150 150 10 0 0 160 150");
        }
    }
}

// The keys and forms of the main panel's entries find the constructions, each in the variant the key names.
TEST_F(EllipseShapes, TheKeysAndFormsFindTheVariants) {
    struct cCase {
        const char* key;
        int32_t form;
        cShape* record; // the construction
        int32_t mode;   // the variant, as its Activate sets it
    };
    cShape* centre = SelectEllipseShape();
    cShape* two = SelectCircle2PtsShape();
    cShape* three = SelectCircle3PtsShape();
    const cCase cases[] = {
        {"ellipse", 1, centre, kEllipseModeDraw},         {"ellipse", 2, two, kEllipseModeDraw},
        {"ellipse", 3, three, kEllipseModeDraw},          {"ellipsefill", 1, centre, kEllipseModeFill},
        {"ellipsefill", 2, two, kEllipseModeFill},        {"ellipsefill", 3, three, kEllipseModeFill},
        {"selectellipse", 1, centre, kEllipseModeSelect}, {"selectellipse", 2, two, kEllipseModeSelect},
        {"selectellipse", 3, three, kEllipseModeSelect},  {"selectellipse", 0, centre, kEllipseModeSelect},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.form);
        cShape* shape = FindShapeByKey(c.key, c.form);
        ASSERT_EQ(shape, c.record);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(shape->paints, c.mode == kEllipseModeSelect ? 0 : 1);
        shape->Activate(shape);
        const int32_t mode = shape == centre ? static_cast<cEllipseShape*>(shape)->mode
                             : shape == two  ? static_cast<cCircle2PtsShape*>(shape)->mode
                                             : static_cast<cCircle3PtsShape*>(shape)->mode;
        EXPECT_EQ(mode, c.mode);
    }
}

class cFeedbackOverlay : public cHudContext {
public:
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                     uint8_t screenUnits) override {
        drawn.push_back(FormatEllipse(
            "ellipse", {centre.x, centre.y, radiusX, radiusY, rotation, double(style.mColor), double(screenUnits)}));
    }
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        drawn.push_back(FormatEllipse("line", {from.x, from.y, to.x, to.y, double(style.mColor)}));
    }
    void DrawReticule(const cPoint2D& point, const cHudStyle& style, int32_t size) override {
        drawn.push_back(FormatEllipse("reticule", {point.x, point.y, double(style.mColor), double(size)}));
    }
    std::vector<std::string> drawn;
};

// The overlay: the ellipse in red while the gesture runs (the circles' height by the pixel aspect), the reticule
// where the pointer is when the display shows it (before the ellipse from the centre, after the circles'), and the
// fill vector in yellow while it is dragged.
TEST_F(EllipseShapes, TheOverlayShowsTheEllipseTheReticuleAndTheVector) {
    SetAdjustDisplayHooks({[] { return true; }, []() -> uint32_t { return 0xFF00FF00; }});
    const double red = double(0xFFFF0000u);
    const double yellow = double(0xFFFFFF00u);
    const double green = double(0xFF00FF00u);
    cFeedbackOverlay overlay;

    cShape* centre = Use(SelectEllipseShape());
    Send(centre, {Event(100, 100, kLeft), Event(130, 80, kLeft)});
    DrawShapeFeedback(centre, &overlay);
    EXPECT_EQ(overlay.drawn, (std::vector<std::string>{FormatEllipse("reticule", {130, 80, green, 0}),
                                                       FormatEllipse("ellipse", {100, 100, 30, 20, 0, red, 0})}));
    Send(centre, {Event(130, 80)});
    overlay.drawn.clear();
    DrawShapeFeedback(centre, &overlay);
    EXPECT_EQ(overlay.drawn, std::vector<std::string>{FormatEllipse("reticule", {130, 80, green, 0})});

    cShape* two = Use(SelectCircle2PtsFillShape());
    Context().pixelAspect = 2.0;
    gVectorMode = 1;
    Send(two,
         {Event(100, 100, kLeft), Event(140, 100, kLeft), Event(140, 100), Event(10, 20, kLeft), Event(30, 40, kLeft)});
    overlay.drawn.clear();
    DrawShapeFeedback(two, &overlay);
    EXPECT_EQ(overlay.drawn, (std::vector<std::string>{FormatEllipse("ellipse", {120, 100, 20, 10, 0, red, 0}),
                                                       FormatEllipse("reticule", {30, 40, green, 0}),
                                                       FormatEllipse("line", {10, 20, 30, 40, yellow})}));
}

// While the gesture runs, a tool with a live preview shows the outline through its preview walk (nothing while it
// has no size); before and after it the tool's hover follows the pointer. The fill variants show neither.
TEST_F(EllipseShapes, TheLivePreviewFollowsTheGesture) {
    static std::string seen;
    mTool.hasLivePreview = 1;
    mTool.PreviewSegment = [](cPaintContext*, const cPenEvent&, const cPenEvent&, int32_t flags) {
        if ((flags & kToolPreviewLast) != 0) {
            seen += "P";
        }
    };
    mTool.Hover = [](cPaintContext*, const cPenEvent& e, int32_t) { seen += FormatEllipse("H", {e.x, e.y}); };
    struct cCase {
        cShape* (*select)();
        std::vector<cPenEvent> events;
        const char* seen;
    };
    const cCase cases[] = {
        {SelectEllipseShape,
         {Event(100, 100), Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)},
         "H 100 100PH 130 120"},
        {SelectCircle2PtsShape, {Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)}, "PH 130 120"},
        {SelectCircle3PtsShape, {Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)}, "PP"},
        {SelectEllipseFillShape, {Event(100, 100, kLeft), Event(130, 120, kLeft), Event(130, 120)}, ""},
    };
    for (const cCase& c : cases) {
        ResetEllipseShapes();
        seen.clear();
        cShape* shape = Use(c.select());
        Context().tool = &mTool;
        for (cPenEvent event : c.events) {
            shape->PenEvent(shape, event);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

} // namespace
