// The freehand area shapes and the rectangle cut: the outline a gesture builds, degenerate gestures, the fill vector,
// the brush cuts by drawing mode, and a fill, a selection and an erasing cut on a real clip with undo.
#include "tools/shapes/freehand_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/neighbours.h"
#include "document/undo.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/selection/selection_tool.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeTest::kLeft;
using nShapeTest::kRight;
constexpr cRGBAPixel kAreaPaper{200, 180, 160, 255};

using tAreaPoints = std::vector<std::pair<double, double>>;

tAreaPoints PointsOf(const cShapePointList* list) {
    tAreaPoints points;
    for (const cShapePoint* p = list != nullptr ? list->First() : nullptr; p != nullptr; p = p->Next()) {
        points.emplace_back(p->x, p->y);
    }
    return points;
}

// What the tool was asked to do: the slot, the polygon's points and the fill vector.
struct cToolCall {
    char slot; // B begin, E end, F fill polygon, H hover, C continue
    tAreaPoints polygon;
    double x0, y0, x1, y1;
};

struct cAreaRecordingTool : cTool {
    std::vector<cToolCall> calls;
};

std::vector<cToolCall>& ToolCalls(cPaintContext* ctx) {
    return static_cast<cAreaRecordingTool*>(ctx->tool)->calls;
}

// The shapes' neighbours: the redraws counted, the rest as the program does it on the current clip.
class cCountingShapeHooks : public nShapeNeighbours::cShapeHooks {
public:
    void RequestClipRedraw() override { ++redraws; }
    // The Shift constraint as a horizontal line through the last unconstrained event.
    void ConstrainFreehandPointer(cPenEvent& event, bool constrain) override {
        if (constrain) {
            event.y = anchorY;
        } else {
            anchorY = event.y;
        }
    }
    int32_t redraws = 0;
    double anchorY = 0.0;
};

// The brush cuts handed to the brush-cut tool.
struct cCut {
    bool erase;
    tAreaPoints polygon;
};
std::vector<cCut>& Cuts() {
    static std::vector<cCut> cuts;
    return cuts;
}

class FreehandArea : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        InstallDocumentToolHooks();
        ResetPaintStencil();
        nShapeNeighbours::InstallHooks(&mShapeHooks);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        ResetFreehandAreaShapes();
        SetFreehandAreaHooks({});
        SetFillVectorHooks({});
        Cuts().clear();
        InitToolBase(&mRecorder);
        mRecorder.BeginStroke = [](cPaintContext* c, const cPenEvent& e, int32_t) {
            ToolCalls(c).push_back({'B', {{e.x, e.y}}, 0, 0, 0, 0});
        };
        mRecorder.ContinueStroke = [](cPaintContext* c, const cPenEvent& e, int32_t) {
            ToolCalls(c).push_back({'C', {{e.x, e.y}}, 0, 0, 0, 0});
        };
        mRecorder.EndStroke = [](cPaintContext* c, const cPenEvent& e, int32_t) {
            ToolCalls(c).push_back({'E', {{e.x, e.y}}, 0, 0, 0, 0});
        };
        mRecorder.Hover = [](cPaintContext* c, const cPenEvent& e, int32_t) {
            ToolCalls(c).push_back({'H', {{e.x, e.y}}, 0, 0, 0, 0});
        };
        mRecorder.FillPolygon = [](cPaintContext* c, cShapePointList* list, double x0, double y0, double x1, double y1,
                                   int32_t) {
            ToolCalls(c).push_back({'F', PointsOf(list), x0, y0, x1, y1});
        };
        UseTool(&mRecorder);
        // The paper is the layer's content from here on, the state an undo goes back to.
        LayCurrentImage(Context(), kAreaPaper);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    }
    void TearDown() override {
        Context().tool = &mTool;
        for (cTool* tool : mMade) {
            tool->Free(tool, 0);
        }
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        ResetFreehandAreaShapes();
        SetFreehandAreaHooks({});
        SetFillVectorHooks({});
        SetAdjustDisplayHooks({});
        nShapeNeighbours::InstallHooks(nullptr);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        ResetPaintStencil();
        RemoveDocumentToolHooks();
        cPaintContextTest::TearDown();
    }

    void UseTool(cTool* tool) {
        Context().tool = tool;
        BindPaintContext(&Context());
    }
    cTool* Made(cTool* tool) {
        mMade.push_back(tool);
        return tool;
    }

    static cPenEvent Event(double x, double y, uint32_t buttons) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        return event;
    }
    // A press at the first point, a move through each further point and a release at the last.
    void Gesture(cShape* shape, const tAreaPoints& points, uint32_t button = kLeft) {
        shape->paintContext = &Context();
        for (size_t i = 0; i < points.size(); ++i) {
            cPenEvent event = Event(points[i].first, points[i].second, button);
            CallShapePenEvent(shape, event);
        }
        cPenEvent release = Event(points.back().first, points.back().second, 0);
        CallShapePenEvent(shape, release);
    }
    static cFreehandAreaShape* Area(cShape* shape) { return static_cast<cFreehandAreaShape*>(shape); }

    cCountingShapeHooks mShapeHooks;
    cAreaRecordingTool mRecorder;
    std::vector<cTool*> mMade;
};

bool Contains(const tAreaPoints& points, size_t from, const std::pair<double, double>& p, size_t& at) {
    for (size_t i = from; i < points.size(); ++i) {
        if (std::fabs(points[i].first - p.first) < 1e-9 && std::fabs(points[i].second - p.second) < 1e-9) {
            at = i;
            return true;
        }
    }
    return false;
}

// The closed outline of a gesture: it begins at the press, passes in order through the midpoints of the samples
// after the first move (which is not added), reaches the midpoint before the release and comes back to the press;
// every point lies within the sample polygon's box; the fill gets that outline once, inside one stroke.
TEST_F(FreehandArea, AGestureBuildsTheClosedMidpointOutlineAndFillsItOnce) {
    const struct {
        const char* name;
        tAreaPoints samples; // press, the first move, further moves; the release comes at the last
    } cases[] = {
        {"square", {{20, 20}, {21, 20}, {40, 20}, {60, 20}, {60, 40}, {60, 60}, {40, 60}, {20, 60}, {20, 40}}},
        {"triangle", {{100, 30}, {101, 31}, {140, 90}, {60, 90}, {100, 31.5}}},
        {"concave", {{150, 150}, {150, 151}, {200, 150}, {175, 175}, {200, 200}, {150, 200}}},
        {"running off the clip", {{300, 10}, {301, 10}, {360, 10}, {360, -40}, {290, -40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mRecorder.calls.clear();
        cShape* shape = SelectFreehandFillShape();
        Gesture(shape, c.samples);
        EXPECT_EQ(Area(shape)->state, kAreaIdle);
        // The reference piece ends: the press, the midpoints of the added samples (the release, at the last
        // position, adds nothing), the press.
        std::vector<std::pair<double, double>> ends = {c.samples[0]};
        std::pair<double, double> previous = c.samples[0];
        const std::vector<std::pair<double, double>> added(c.samples.begin() + 2, c.samples.end());
        for (const auto& s : added) {
            const std::pair<double, double> middle{(previous.first + s.first) / 2, (previous.second + s.second) / 2};
            if (middle != ends.back()) {
                ends.push_back(middle);
            }
            previous = s;
        }
        ends.push_back(c.samples[0]);
        const tAreaPoints outline = PointsOf(Area(shape)->outline);
        ASSERT_GE(outline.size(), ends.size());
        EXPECT_EQ(outline.front(), c.samples[0]);
        EXPECT_EQ(outline.back(), c.samples[0]);
        size_t at = 0;
        for (const auto& end : ends) {
            EXPECT_TRUE(Contains(outline, at, end, at)) << "end " << end.first << "," << end.second;
        }
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const auto& [x, y] : c.samples) {
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        for (const auto& [x, y] : outline) {
            EXPECT_TRUE(x >= minX && x <= maxX && y >= minY && y <= maxY) << x << "," << y;
        }
        std::string slots;
        for (const cToolCall& call : mRecorder.calls) {
            slots += call.slot;
        }
        EXPECT_EQ(slots, "CBFE");
        const auto fill = std::find_if(mRecorder.calls.begin(), mRecorder.calls.end(),
                                       [](const cToolCall& call) { return call.slot == 'F'; });
        ASSERT_NE(fill, mRecorder.calls.end());
        EXPECT_EQ(fill->polygon, outline);
    }
}

// Gestures without an area: a click, a pen resting at the press, a single move back to the press, and a stroke
// along one line. None fills a pixel of the clip (a line encloses nothing); the click and the resting pen leave fewer
// than two outline points and the fill is not even asked.
TEST_F(FreehandArea, DegenerateGesturesFillNothing) {
    RegisterFloodFillTool();
    cTool* fill = Made(CreateToolOfKind(kToolKindFloodFill));
    ASSERT_NE(fill, nullptr);
    const struct {
        const char* name;
        tAreaPoints samples;
        bool fillAsked;
    } cases[] = {
        {"click", {{50, 50}}, false},
        {"resting pen", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, false},
        {"one move back to the press", {{50, 50}, {60, 60}, {50, 50}}, false},
        {"along one line", {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {30, 30}, {20, 20}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseTool(&mRecorder);
        mRecorder.calls.clear();
        Gesture(SelectFreehandFillShape(), c.samples);
        const bool asked = std::any_of(mRecorder.calls.begin(), mRecorder.calls.end(),
                                       [](const cToolCall& call) { return call.slot == 'F'; });
        EXPECT_EQ(asked, c.fillAsked);
        UseTool(fill);
        Gesture(SelectFreehandFillShape(), c.samples);
        int64_t changed = 0;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 320; ++x)
                changed += GetCurrentImage()->Row(y)[x] == kAreaPaper ? 0 : 1;
        EXPECT_EQ(changed, 0);
    }
}

// A fill whose tool asks for a vector waits for it: the cursor changes, a drag gives the vector, the release fills
// along it and stores it; Apply fills the kept outline again with the stored vector.
TEST_F(FreehandArea, AFillThatNeedsAVectorWaitsForTheDragAndApplyRepeatsIt) {
    static cPenEvent stored[2];
    cFillVectorHooks hooks;
    hooks.getFillVectorMode = [](cPaintContext*, const cPenEvent*) { return 1; };
    hooks.storeFillVector = [](const cPenEvent& a, const cPenEvent& b) { stored[0] = a, stored[1] = b; };
    hooks.loadFillVector = [](cPenEvent& a, cPenEvent& b) { a = stored[0], b = stored[1]; };
    SetFillVectorHooks(hooks);
    cShape* shape = SelectFreehandFillShape();
    Gesture(shape, {{20, 20}, {21, 20}, {60, 20}, {60, 60}, {20, 60}});
    EXPECT_EQ(Area(shape)->state, kAreaAwaitingVector);
    EXPECT_EQ(shape->cursor, 15);
    EXPECT_TRUE(mRecorder.calls.size() == 1 && mRecorder.calls[0].slot == 'C');
    Gesture(shape, {{5, 5}, {30, 5}, {50, 8}});
    EXPECT_EQ(Area(shape)->state, kAreaIdle);
    EXPECT_EQ(shape->cursor, 0);
    ASSERT_EQ(mRecorder.calls.back().slot, 'E');
    const cToolCall fill = mRecorder.calls[mRecorder.calls.size() - 2];
    ASSERT_EQ(fill.slot, 'F');
    EXPECT_EQ(std::vector<double>({fill.x0, fill.y0, fill.x1, fill.y1}), std::vector<double>({5, 5, 50, 8}));
    EXPECT_EQ(stored[1].x, 50);

    // Apply asks for the vector again, and then fills with the stored one.
    mRecorder.calls.clear();
    EXPECT_EQ(shape->Apply(shape), 0);
    EXPECT_EQ(Area(shape)->state, kAreaAwaitingVector);
    EXPECT_EQ(shape->Apply(shape), 1);
    ASSERT_EQ(mRecorder.calls.size(), 3u);
    EXPECT_EQ(mRecorder.calls[1].slot, 'F');
    EXPECT_EQ(mRecorder.calls[1].x1, 50);
    EXPECT_EQ(mRecorder.calls[1].polygon, fill.polygon);
}

// The brush cuts by drawing mode and button, for the freehand cut and the rectangle cut: Color cuts, Erase or the
// second button cuts and erases, other modes do nothing; a click cuts nothing.
TEST_F(FreehandArea, BrushCutsFollowTheDrawingModeAndTheSecondButton) {
    cFreehandAreaHooks hooks;
    hooks.cutCustomBrush = [](cPaintContext*, cShapePointList* list, int32_t x, int32_t y) {
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        Cuts().push_back({false, PointsOf(list)});
    };
    hooks.cutCustomBrushAndErase = [](cPaintContext*, cShapePointList* list, int32_t, int32_t) {
        Cuts().push_back({true, PointsOf(list)});
    };
    SetFreehandAreaHooks(hooks);
    const tAreaPoints area = {{20, 20}, {21, 20}, {60, 20}, {60, 60}, {20, 60}};
    const struct {
        const char* name;
        uint32_t mode;
        uint32_t button;
        tAreaPoints samples;
        int32_t cuts; // -1 none, 0 cut, 1 cut and erase
    } cases[] = {
        {"colour", 0, kLeft, area, 0},
        {"erase", 6, kLeft, area, 1},
        {"colour with the second button", 0, kRight, area, 1},
        {"another mode", 3, kLeft, area, -1},
        {"another mode with the second button", 3, kRight, area, 1},
        {"click", 0, kLeft, {{30, 30}}, -1},
    };
    for (const auto& c : cases) {
        for (cShape* shape : {SelectFreehandCutShape(), SelectCutRectShape()}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << shape->key);
            Cuts().clear();
            mRecorder.drawingMode = c.mode;
            Gesture(shape, c.samples, c.button);
            const bool rectClick = shape == SelectCutRectShape() && c.samples.size() == 1;
            if (c.cuts < 0 && !rectClick) {
                EXPECT_TRUE(Cuts().empty());
                continue;
            }
            ASSERT_EQ(Cuts().size(), 1u);
            EXPECT_EQ(Cuts()[0].erase, c.cuts == 1 || (rectClick && c.button == kRight));
        }
    }
    mRecorder.drawingMode = 0;
}

// The rectangle cut covers whole pixels from the press to the last held position (rounded down while dragged); the
// release position is not used. Apply cuts the same rectangle again.
TEST_F(FreehandArea, TheRectangleCutCoversWholePixelsUpToTheLastHeldPosition) {
    cFreehandAreaHooks hooks;
    hooks.cutCustomBrush = [](cPaintContext*, cShapePointList* list, int32_t, int32_t) {
        Cuts().push_back({false, PointsOf(list)});
    };
    SetFreehandAreaHooks(hooks);
    cShape* shape = SelectCutRectShape();
    EXPECT_EQ(shape->Apply(shape), 0);
    shape->paintContext = &Context();
    for (cPenEvent event :
         {Event(10.6, 4.2, kLeft), Event(7.5, 6.5, kLeft), Event(3.3, 8.9, kLeft), Event(1.2, 20.7, 0)}) {
        CallShapePenEvent(shape, event);
    }
    const double e = 0.00001;
    const tAreaPoints want = {{3, 4}, {11 - e, 4}, {11 - e, 8 - e}, {3, 8 - e}};
    ASSERT_EQ(Cuts().size(), 1u);
    EXPECT_EQ(Cuts()[0].polygon, want);
    EXPECT_EQ(shape->Apply(shape), 1);
    ASSERT_EQ(Cuts().size(), 2u);
    EXPECT_EQ(Cuts()[1].polygon, want);
    EXPECT_EQ(mShapeHooks.redraws, 6);
}

// The exact area of a circle inside the unit square at (px, py), by fine sampling: enough to tell full, empty and
// edge pixels apart.
double CircleCover(double cx, double cy, double r, int32_t px, int32_t py) {
    int32_t inside = 0;
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t j = 0; j < 16; ++j) {
            const double x = px + (i + 0.5) / 16 - cx, y = py + (j + 0.5) / 16 - cy;
            inside += x * x + y * y <= r * r ? 1 : 0;
        }
    return inside / 256.0;
}

// A freehand circle filled on the clip: pixels wholly inside the circle take the A pen colour, pixels wholly outside
// stay paper, edge pixels lie between within one step of their share; one undo gives the image back.
TEST_F(FreehandArea, AFreehandCircleFillsTheClipAndUndoesInOneStep) {
    RegisterFloodFillTool();
    cTool* fill = Made(CreateToolOfKind(kToolKindFloodFill));
    ASSERT_NE(fill, nullptr);
    UseTool(fill);
    const double cx = 160, cy = 120, r = 50;
    tAreaPoints samples;
    for (int32_t i = 0; i <= 200; ++i) {
        const double a = 2 * M_PI * i / 200;
        samples.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    samples.insert(samples.begin() + 1, samples[0]); // the first move is not added
    Gesture(SelectFreehandFillShape(), samples);
    mShapeHooks.SaveImageForUndo();
    const cRGBAPixel ink = mNeighbours.aPen;
    int32_t wrong = 0;
    int64_t full = 0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const double share = CircleCover(cx, cy, r, x, y);
            const cRGBAPixel got = GetCurrentImage()->Row(y)[x];
            // The outline's quadratics lie within a fraction of a pixel of the circle: every pixel may differ from
            // its exact share by one pixel's area along the edge.
            const double low = std::max(0.0, CircleCover(cx, cy, r - 1, x, y));
            const double high = CircleCover(cx, cy, r + 1, x, y);
            const double shown = (int32_t(got.b) - kAreaPaper.b) / double(int32_t(ink.b) - kAreaPaper.b);
            if ((shown < low - 0.02 || shown > high + 0.02) && ++wrong <= 5) {
                ADD_FAILURE() << x << "," << y << " share " << share << " shown " << shown;
            }
            full += share == 1.0 && got == ink ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(full, int64_t(M_PI * (r - 2) * (r - 2)));
    ASSERT_EQ(UndoLastChange(), 1);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 320; ++x)
            ASSERT_EQ(GetCurrentImage()->Row(y)[x], kAreaPaper) << x << "," << y;
}

int64_t Selected(const cSelectionMask* selection, int32_t value) {
    int64_t n = 0;
    for (int32_t y = 0; y < selection->mask->mHeight; ++y)
        for (int32_t x = 0; x < selection->mask->mWidth; ++x)
            n += selection->mask->Row(y)[x] == value ? 1 : 0;
    return n;
}

// A freehand square made the selection: the pixels inside are selected fully, those outside not at all; the stencil
// switches on; a click clears the selection; each step undoes exactly.
TEST_F(FreehandArea, AFreehandSelectionSelectsItsAreaAndAClickClearsIt) {
    cTool* select = Made(CreateSelectionTool());
    ASSERT_NE(select, nullptr);
    UseTool(select);
    tAreaPoints square;
    for (int32_t x = 40; x <= 100; x += 2)
        square.emplace_back(x, 30);
    for (int32_t y = 30; y <= 90; y += 2)
        square.emplace_back(100, y);
    for (int32_t x = 100; x >= 40; x -= 2)
        square.emplace_back(x, 90);
    for (int32_t y = 90; y >= 30; y -= 2)
        square.emplace_back(40, y);
    square.insert(square.begin() + 1, square[0]);
    Gesture(SelectFreehandSelectShape(), square);
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const uint8_t v = selection->mask->Row(y)[x];
            if (x >= 41 && x < 99 && y >= 31 && y < 89) {
                ASSERT_EQ(v, 255) << x << "," << y;
            } else if (x < 39 || x > 100 || y < 29 || y > 90) {
                ASSERT_EQ(v, 0) << x << "," << y;
            }
        }
    }
    // The corners are rounded by at most the sample step; the rest of the square is selected.
    EXPECT_NEAR(double(Selected(selection, 255)), 60.0 * 60.0, 60.0);
    EXPECT_TRUE(IsPaintStencilOn());

    Gesture(SelectFreehandSelectShape(), {{10, 10}});
    EXPECT_EQ(Selected(selection, 0), 320 * 256);
    EXPECT_FALSE(IsPaintStencilOn());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_NEAR(double(Selected(selection, 255)), 60.0 * 60.0, 60.0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Selected(selection, 0), 320 * 256);
}

// Without a brush-cut tool to take the brush, a cut with the second button still erases the rectangle's whole pixels
// from the image, with undo.
TEST_F(FreehandArea, AnErasingRectangleCutClearsItsPixelsAndUndoes) {
    cShape* shape = SelectCutRectShape();
    shape->paintContext = &Context();
    for (cPenEvent event : {Event(10.6, 4.2, kRight), Event(3.3, 8.9, kRight), Event(3.3, 8.9, 0)}) {
        CallShapePenEvent(shape, event);
    }
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= 3 && x <= 10 && y >= 4 && y <= 7;
            const cRGBAPixel got = GetCurrentImage()->Row(y)[x];
            ASSERT_EQ(got.a, inside ? 0 : 255) << x << "," << y;
        }
    }
    ASSERT_EQ(UndoLastChange(), 1);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 320; ++x)
            ASSERT_EQ(GetCurrentImage()->Row(y)[x], kAreaPaper) << x << "," << y;
}

// With smoothing on and not in real time, the outline drawn while the pen moves is the raw one; the fill gets the
// outline rebuilt from the smoothed stroke at the release.
TEST_F(FreehandArea, WithSmoothingTheFillUsesTheSmoothedOutlineRebuiltAtTheRelease) {
    tAreaPoints zigzag = {{20, 20}, {21, 20}};
    for (int32_t i = 1; i <= 30; ++i) {
        zigzag.emplace_back(20 + 4 * i, i % 2 == 0 ? 20 : 28);
    }
    zigzag.emplace_back(140, 100);
    zigzag.emplace_back(20, 100);
    auto drawn = [&](bool smoothing) {
        GetDrawSmoothing().IsActive = smoothing ? 1 : 0;
        GetDrawSmoothing().Value = 12.0;
        mRecorder.calls.clear();
        cShape* shape = SelectFreehandFillShape();
        shape->paintContext = &Context();
        tAreaPoints live;
        for (const auto& [x, y] : zigzag) {
            cPenEvent event = Event(x, y, kLeft);
            CallShapePenEvent(shape, event);
        }
        live = PointsOf(Area(shape)->outline);
        cPenEvent release = Event(zigzag.back().first, zigzag.back().second, 0);
        CallShapePenEvent(shape, release);
        const auto fill = std::find_if(mRecorder.calls.begin(), mRecorder.calls.end(),
                                       [](const cToolCall& call) { return call.slot == 'F'; });
        EXPECT_NE(fill, mRecorder.calls.end());
        return std::make_pair(live, fill != mRecorder.calls.end() ? fill->polygon : tAreaPoints());
    };
    const auto [rawLive, rawFill] = drawn(false);
    const auto [smoothLive, smoothFill] = drawn(true);
    EXPECT_EQ(smoothLive, rawLive);
    EXPECT_NE(smoothFill, rawFill);
    // The smoothed outline leaves the zigzag's teeth: its points stay clear of the tips at y 20 and 28.
    int32_t tips = 0;
    for (const auto& [x, y] : smoothFill) {
        tips += x > 30 && x < 130 && (y <= 20.5 || (y >= 27.5 && y <= 28.5)) ? 1 : 0;
    }
    EXPECT_EQ(tips, 0);
}

// The overlay while drawing: the outline's consecutive points joined in dark red; while the fill vector is dragged,
// the vector in opaque yellow. The rectangle cut shows its whole-pixel rectangle in yellow while dragged.
TEST_F(FreehandArea, TheOverlayShowsTheOutlineTheVectorAndTheCutRectangle) {
    class cLines : public cHudContext {
    public:
        void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
            lines.push_back({from.x, from.y, to.x, to.y, style.mColor});
        }
        void DrawReticule(const cPoint2D& point, const cHudStyle& style, int32_t) override {
            reticules.push_back({point.x, point.y, point.x, point.y, style.mColor});
        }
        struct cLine {
            double x0, y0, x1, y1;
            uint32_t colour;
        };
        std::vector<cLine> lines;
        std::vector<cLine> reticules;
    } overlay;
    SetFillVectorHooks({.getFillVectorMode = [](cPaintContext*, const cPenEvent*) { return 2; }});
    SetAdjustDisplayHooks({[] { return true; }, [] { return 0xFF123456u; }});
    cShape* shape = SelectFreehandFillShape();
    shape->paintContext = &Context();
    DrawShapeFeedback(shape, &overlay);
    EXPECT_TRUE(overlay.lines.empty());
    for (cPenEvent event : {Event(20, 20, kLeft), Event(21, 20, kLeft), Event(60, 20, kLeft), Event(60, 60, kLeft)}) {
        CallShapePenEvent(shape, event);
    }
    DrawShapeFeedback(shape, &overlay);
    const tAreaPoints outline = PointsOf(Area(shape)->outline);
    ASSERT_EQ(overlay.lines.size(), outline.size() - 1);
    for (size_t i = 0; i < overlay.lines.size(); ++i) {
        EXPECT_EQ(overlay.lines[i].colour, 0xC0AA0000u);
        EXPECT_EQ(std::make_pair(overlay.lines[i].x0, overlay.lines[i].y0), outline[i]);
        EXPECT_EQ(std::make_pair(overlay.lines[i].x1, overlay.lines[i].y1), outline[i + 1]);
    }
    for (cPenEvent event : {Event(60, 60, 0), Event(5, 5, kLeft), Event(30, 9, kLeft)}) {
        CallShapePenEvent(shape, event);
    }
    ASSERT_EQ(Area(shape)->state, kAreaDraggingVector);
    overlay.lines.clear();
    DrawShapeFeedback(shape, &overlay);
    ASSERT_FALSE(overlay.lines.empty());
    const auto vector = overlay.lines.back();
    EXPECT_EQ(vector.colour, 0xFFFFFF00u);
    EXPECT_EQ(std::vector<double>({vector.x0, vector.y0, vector.x1, vector.y1}), std::vector<double>({5, 5, 30, 9}));
    // The reticule appears once the vector is awaited, at the pointer.
    ASSERT_EQ(overlay.reticules.size(), 1u);
    EXPECT_EQ(overlay.reticules[0].x0, 30);
    EXPECT_EQ(overlay.reticules[0].y0, 9);
    EXPECT_EQ(overlay.reticules[0].colour, 0xFF123456u);
    overlay.reticules.clear();

    cShape* cut = SelectCutRectShape();
    cut->paintContext = &Context();
    for (cPenEvent event : {Event(10.6, 4.2, kLeft), Event(3.3, 8.9, kLeft)}) {
        CallShapePenEvent(cut, event);
    }
    overlay.lines.clear();
    DrawShapeFeedback(cut, &overlay);
    ASSERT_EQ(overlay.lines.size(), 4u);
    // The reticule on the rectangle's far corner: x rounded down (left of the press), y up less a hair (below it).
    ASSERT_EQ(overlay.reticules.size(), 1u);
    EXPECT_EQ(overlay.reticules[0].x0, 3);
    EXPECT_EQ(overlay.reticules[0].y0, 8 - 0.00001);
    for (const auto& line : overlay.lines) {
        EXPECT_EQ(line.colour, 0xFFFFFF00u);
        EXPECT_TRUE(line.x0 == 3 || std::fabs(line.x0 - 11) < 1e-4);
        EXPECT_TRUE(line.y0 == 4 || std::fabs(line.y0 - 8) < 1e-4);
    }
}

// Shift held puts every event of the stroke and of the rectangle's press on the constrained line.
TEST_F(FreehandArea, ShiftConstrainsTheStrokeAndTheRectanglesPress) {
    constexpr uint32_t kShift = 1;
    mShapeHooks.anchorY = 33.0;
    cShape* shape = SelectFreehandSelectShape();
    shape->paintContext = &Context();
    for (cPenEvent event : {Event(20, 20, kLeft), Event(21, 25, kLeft), Event(60, 40, kLeft), Event(90, 70, kLeft)}) {
        event.modifiers = kShift;
        CallShapePenEvent(shape, event);
    }
    for (const auto& point : PointsOf(Area(shape)->outline)) {
        EXPECT_EQ(point.second, 33.0);
    }
    cShape* cut = SelectCutRectShape();
    cut->paintContext = &Context();
    cPenEvent press = Event(10.5, 4.5, kLeft);
    press.modifiers = kShift;
    CallShapePenEvent(cut, press);
    EXPECT_EQ(static_cast<cCutRectShape*>(cut)->pressEvent.y, 33.0);
}

// The four shapes are found by their keys with their display texts, paint flags and area modes.
TEST_F(FreehandArea, TheShapesAreFoundByTheirKeys) {
    const struct {
        const char* key;
        uint8_t paints;
        int32_t areaMode; // -1 the rectangle cut
    } cases[] = {
        {"freehandfill", 1, kAreaModeFill},
        {"cutfreehand", 0, kAreaModeCut},
        {"selectfreehand", 0, kAreaModeSelect},
        {"cutrect", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        cShape* shape = FindShapeByKey(c.key, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(shape->paints, c.paints);
        if (c.areaMode >= 0) {
            EXPECT_EQ(Area(shape)->areaMode, c.areaMode);
            EXPECT_EQ(shape->Suspend != nullptr, c.areaMode == kAreaModeSelect);
        }
    }
}

} // namespace
