// The rectangle shapes on a real clip: the tool calls a drag produces, the pixels the outline and the filled cells
// cover against a reference, the Shift square, degenerate rectangles, the selection click, the fill vector, the live
// preview, Abort and Apply.
#include "tools/shapes/rectangle_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeTest::cClipRecorder;
using nShapeTest::Event;
using nShapeTest::kLeft;
using nShapeTest::kShift;

using tCells = std::set<std::pair<int32_t, int32_t>>;

// What the shape hands the tool, in order: B begin, E end, R outline, F polygon fill, H hover, P preview segment.
struct cRectangleCall {
    char kind;
    double x, y, x2, y2;
    int32_t flags;
    double fade, fade2;
};
std::vector<cRectangleCall>& RectangleCalls() {
    static std::vector<cRectangleCall> calls;
    return calls;
}
std::vector<std::pair<double, double>>& FilledOutline() {
    static std::vector<std::pair<double, double>> points;
    return points;
}

// A dab covers its pixel fully.
void CoverPixel(cPaintContext* ctx, const cPenEvent& s, int32_t flags) {
    (void)flags;
    const int32_t x = int32_t(std::floor(s.x));
    const int32_t y = int32_t(std::floor(s.y));
    if (x >= 0 && y >= 0 && x < ctx->width && y < ctx->height) {
        ctx->coverage->Row(y)[x] = 65535;
    }
}

void RecordOutline(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& b) {
    RectangleCalls().push_back({'R', a.x, a.y, b.x, b.y, 0, a.fade.valid ? 1.0 : 0.0, b.pressureValid ? 1.0 : 0.0});
    DefaultRectangleOutline(ctx, a, b);
}

// The fill of the flood-fill and selection tools as far as the shape sees it: the outline rasterised into the
// coverage buffer.
void RecordFill(cPaintContext* ctx, cShapePointList* list, double x0, double y0, double x1, double y1, int32_t flags) {
    RectangleCalls().push_back({'F', x0, y0, x1, y1, flags, 0, 0});
    FilledOutline().clear();
    for (const cShapePoint* p = list->First(); p != nullptr; p = p->Next()) {
        FilledOutline().push_back({p->x, p->y});
    }
    RasterizePointList(ctx, list, 1);
}

// The tools that the fill and select variants make current.
cTool* MakeRectangleFillTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = [](cTool* t, int32_t) { delete t; };
    return tool;
}

// The fill vector of the flood-fill tool: the mode it answers and the vectors stored and loaded.
int32_t gRectangleVectorMode = 0;
std::vector<std::pair<cPenEvent, cPenEvent>> gStoredVectors;

class RectangleShapeTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        mTool.BeginStroke = [](cPaintContext*, const cPenEvent& s, int32_t f) {
            RectangleCalls().push_back({'B', s.x, s.y, 0, 0, f, 0, 0});
        };
        mTool.EndStroke = [](cPaintContext*, const cPenEvent& s, int32_t f) {
            RectangleCalls().push_back({'E', s.x, s.y, 0, 0, f, 0, 0});
        };
        mTool.Hover = [](cPaintContext*, const cPenEvent& s, int32_t f) {
            RectangleCalls().push_back({'H', s.x, s.y, 0, 0, f, 0, 0});
        };
        mTool.PreviewSegment = [](cPaintContext*, const cPenEvent& a, const cPenEvent& b, int32_t f) {
            RectangleCalls().push_back({'P', a.x, a.y, b.x, b.y, f, a.fade.value, b.fade.value});
        };
        mTool.Dab = CoverPixel;
        mTool.RectangleOutline = RecordOutline;
        mTool.FillPolygon = RecordFill;
        RectangleCalls().clear();
        FilledOutline().clear();
        gRectangleVectorMode = 0;
        gStoredVectors.clear();
        Context().coverage->Clear();
        ResetRectangleShape();
        nShapeNeighbours::InstallHooks(&mClipHooks);
        SetFillVectorHooks({[](cPaintContext*, const cPenEvent*) { return gRectangleVectorMode; },
                            [](const cPenEvent& a, const cPenEvent& b) {
                                gStoredVectors.push_back({a, b});
                            },
                            [](cPenEvent& a, cPenEvent& b) {
                                a = cPenEvent(7, 8);
                                b = cPenEvent(70, 80);
                            }});
    }
    void TearDown() override {
        SetFillVectorHooks({});
        nShapeNeighbours::InstallHooks(nullptr);
        ResetRectangleShape();
        FreeToolKindTools();
        DestroyToolKinds();
        cPaintContextTest::TearDown();
    }

    cShape* Use(cShape* shape) {
        shape->paintContext = &Context();
        Context().tool = &mTool;
        return shape;
    }
    void Send(cShape* shape, cPenEvent event) { shape->PenEvent(shape, event); }
    // Press at a, a move to b, release at b.
    void Drag(cShape* shape, double ax, double ay, double bx, double by, uint32_t modifiers = 0) {
        Send(shape, Event(ax, ay, 0));
        Send(shape, Event(ax, ay, kLeft, modifiers));
        Send(shape, Event(bx, by, kLeft, modifiers));
        Send(shape, Event(bx, by, 0, modifiers));
    }
    std::string Kinds(const std::string& kinds = "BERF") const {
        std::string text;
        for (const cRectangleCall& call : RectangleCalls()) {
            if (kinds.find(call.kind) != std::string::npos) {
                text += call.kind;
            }
        }
        return text;
    }
    const cRectangleCall* First(char kind) const {
        for (const cRectangleCall& call : RectangleCalls()) {
            if (call.kind == kind) {
                return &call;
            }
        }
        return nullptr;
    }
    tCells Covered(bool fullOnly = false) {
        tCells cells;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const uint16_t c = Context().coverage->Row(y)[x];
                if (c != 0 && (!fullOnly || c >= 65534)) {
                    cells.insert({x, y});
                }
            }
        }
        return cells;
    }

    cClipRecorder mClipHooks;
};

tCells Block(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    tCells cells;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            cells.insert({x, y});
        }
    }
    return cells;
}

// The pixels on the outline of the rectangle between two corners.
tCells Perimeter(double ax, double ay, double bx, double by) {
    const int32_t x0 = int32_t(std::floor(std::fmin(ax, bx)));
    const int32_t x1 = int32_t(std::floor(std::fmax(ax, bx)));
    const int32_t y0 = int32_t(std::floor(std::fmin(ay, by)));
    const int32_t y1 = int32_t(std::floor(std::fmax(ay, by)));
    tCells cells;
    for (int32_t x = x0; x <= x1; ++x) {
        cells.insert({x, y0});
        cells.insert({x, y1});
    }
    for (int32_t y = y0; y <= y1; ++y) {
        cells.insert({x0, y});
        cells.insert({x1, y});
    }
    return cells;
}

bool Near(const tCells& cells, std::pair<int32_t, int32_t> cell) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (cells.count({cell.first + dx, cell.second + dy}) != 0) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RectangleShapeTest, TheThreeKeysAreOneRecordInThreeModes) {
    RegisterToolFactory(kToolKindFloodFill, MakeRectangleFillTool);
    RegisterToolFactory(kToolKindSelection, MakeRectangleFillTool);
    const struct {
        const char* key;
        uint32_t text;
        int32_t mode;
        uint8_t paints;
        int32_t kind; // the tool kind made current, -1 none
    } cases[] = {
        {"rect", 9581106, kRectangleOutline, 1, -1},
        {"rectfill", 9581107, kRectangleFill, 1, kToolKindFloodFill},
        {"selectrect", 24582, kRectangleSelect, 0, kToolKindSelection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        cShape* shape = FindShapeByKey(c.key, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->key, c.key);
        EXPECT_EQ(&GetShapeDisplayName(shape), &GetLocalizedText(c.text));
        EXPECT_EQ(static_cast<cRectangleShape*>(shape)->mode, c.mode);
        EXPECT_EQ(shape->paints, c.paints);
        EXPECT_EQ(shape->Activate, nullptr);
        EXPECT_NE(shape->Idle, nullptr);
        EXPECT_EQ(shape->EraseLast, nullptr);
        EXPECT_NE(shape->DrawFeedback, nullptr);
        if (c.kind >= 0) {
            ASSERT_NE(GetCurrentTool(), nullptr);
            EXPECT_EQ(GetCurrentTool()->kind->number, c.kind);
        }
    }
    FreeToolKindTools();
    DestroyToolKinds();
    RegisterToolFactory(kToolKindFloodFill, nullptr);
    RegisterToolFactory(kToolKindSelection, nullptr);
}

// The outline: one stroke from corner A with the tool's outline walk between the corners, which lose their optional
// channels; the pixels the dabs cover lie on the rectangle's perimeter within a pixel, and cover all of it.
TEST_F(RectangleShapeTest, TheOutlineCoversThePerimeterOfTheDraggedRectangle) {
    const struct {
        const char* name;
        double ax, ay, bx, by;
        uint32_t modifiers;
        double ex, ey; // corner B after the constraint
    } cases[] = {
        {"down and right", 20.5, 30.5, 120.5, 90.5, 0, 120.5, 90.5},
        {"up and left", 120.5, 90.5, 20.5, 30.5, 0, 20.5, 30.5},
        {"Shift: a square", 50.5, 50.5, 110.5, 90.5, kShift, 110.5, 110.5},
        {"Shift: flat drag stays on the row", 50.5, 50.5, 150.5, 60.5, kShift, 150.5, 50.5},
        {"Shift up and left: a square", 150.5, 150.5, 100.5, 120.5, kShift, 100.5, 100.5},
        {"a click", 40.5, 40.5, 40.5, 40.5, 0, 40.5, 40.5},
        {"a line", 10.5, 10.5, 60.5, 10.5, 0, 60.5, 10.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectangleCalls().clear();
        Context().coverage->Clear();
        cShape* shape = Use(SelectRectangleShape());
        Drag(shape, c.ax, c.ay, c.bx, c.by, c.modifiers);
        EXPECT_EQ(Kinds(), "BRE");
        const cRectangleCall* begin = First('B');
        const cRectangleCall* outline = First('R');
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(begin->x, c.ax);
        EXPECT_EQ(outline->x, c.ax);
        EXPECT_EQ(outline->y, c.ay);
        EXPECT_EQ(outline->x2, c.ex);
        EXPECT_EQ(outline->y2, c.ey);
        EXPECT_EQ(outline->fade + outline->fade2, 0.0); // no channels left on the corners
        EXPECT_EQ(static_cast<cRectangleShape*>(shape)->state, kRectangleIdle);

        const tCells reference = Perimeter(c.ax, c.ay, c.ex, c.ey);
        const tCells covered = Covered();
        for (const auto& cell : covered) {
            EXPECT_TRUE(Near(reference, cell)) << cell.first << "," << cell.second;
        }
        for (const auto& cell : reference) {
            EXPECT_TRUE(Near(covered, cell)) << cell.first << "," << cell.second;
        }
    }
}

// The filled form hands the tool the pixel cells the rectangle touches, whichever way it was dragged; the fill covers
// exactly those cells. A rectangle of no size on a pixel border covers nothing.
TEST_F(RectangleShapeTest, TheFillCoversTheCellsTheRectangleTouches) {
    const struct {
        const char* name;
        double ax, ay, bx, by;
        tCells cells;
    } cases[] = {
        {"down and right", 20.5, 30.5, 40.5, 35.5, Block(20, 30, 40, 35)},
        {"up and left", 40.5, 35.5, 20.5, 30.5, Block(20, 30, 40, 35)},
        {"fractional corners", 20.2, 30.9, 40.1, 35.0, Block(20, 30, 40, 34)},
        {"a click", 60.5, 70.5, 60.5, 70.5, Block(60, 70, 60, 70)},
        {"no size on a pixel border", 60.0, 70.0, 60.0, 70.0, {}},
        {"no height on a pixel border", 60.0, 70.0, 90.0, 70.0, {}},
        {"off the clip's corner", -10.5, -5.5, 3.5, 2.5, Block(0, 0, 3, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectangleCalls().clear();
        Context().coverage->Clear();
        cShape* shape = Use(SelectRectangleFillShape());
        Drag(shape, c.ax, c.ay, c.bx, c.by);
        EXPECT_EQ(Kinds(), "BFE");
        // Every cell is covered fully (the last row and column to within the step inside them) or not at all; a
        // rectangle of no size leaves at most the rasteriser's faint sampling of the crossing rows at its edge.
        EXPECT_EQ(Covered(true), c.cells);
        for (const auto& cell : Covered()) {
            if (c.cells.count(cell) == 0) {
                EXPECT_TRUE(c.cells.empty());
                EXPECT_LE(Context().coverage->Row(cell.second)[cell.first], 4096) << cell.first << "," << cell.second;
                EXPECT_LE(std::abs(cell.second - 70), 1);
            }
        }
        ASSERT_EQ(FilledOutline().size(), 4u);
        for (const auto& [x, y] : FilledOutline()) {
            EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        }
        ASSERT_EQ(gStoredVectors.size(), 1u);
        gStoredVectors.clear();
    }
}

// A selection rectangle: a drag selects the cells through the selection tool's fill; a click without moving clears
// the selection and fills nothing.
TEST_F(RectangleShapeTest, ASelectionClickClearsTheSelection) {
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    mTool.FillPolygon = [](cPaintContext* ctx, cShapePointList* list, double, double, double, double, int32_t) {
        RectangleCalls().push_back({'F', 0, 0, 0, 0, 0, 0, 0});
        RasterizePointList(ctx, list, 1);
        GetSelectionMask()->ApplyCoverage(ctx->coverage, 0, 0, ctx->width, ctx->height);
    };
    cShape* shape = Use(SelectSelectionRectangleShape());
    Drag(shape, 10.5, 10.5, 19.5, 14.5);
    EXPECT_EQ(Kinds(), "BFE");
    int64_t selected = 0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            selected += selection->mask->Row(y)[x] != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(selected, 10 * 5);
    EXPECT_TRUE(gStoredVectors.empty());

    RectangleCalls().clear();
    Drag(shape, 50.5, 50.5, 50.5, 50.5);
    EXPECT_EQ(Kinds(), "");
    EXPECT_EQ(selection->TestEmpty(), 1);

    // A press, a move away and back to the press is a drag, not a click.
    RectangleCalls().clear();
    Send(shape, Event(30.5, 30.5, kLeft));
    Send(shape, Event(31.5, 30.5, kLeft));
    Send(shape, Event(30.5, 30.5, kLeft));
    Send(shape, Event(30.5, 30.5, 0));
    EXPECT_EQ(Kinds(), "BFE");
}

// When the fill asks for a vector, the release waits for it with cursor 15; a second drag gives the vector, Shift
// keeping it to a direction, and the fill then runs with it and stores it in the fill tool.
TEST_F(RectangleShapeTest, AFillThatNeedsAVectorWaitsForIt) {
    gRectangleVectorMode = 2;
    cShape* shape = Use(SelectRectangleFillShape());
    auto* rectangle = static_cast<cRectangleShape*>(shape);
    Drag(shape, 20.5, 20.5, 60.5, 40.5);
    EXPECT_EQ(Kinds(), "");
    EXPECT_EQ(rectangle->state, kRectangleWaitVector);
    EXPECT_EQ(shape->cursor, 15);
    Send(shape, Event(30, 30, 0));
    Send(shape, Event(30, 30, kLeft));
    EXPECT_EQ(rectangle->state, kRectangleDraggingVector);
    Send(shape, Event(90, 36, kLeft, kShift));
    EXPECT_EQ(rectangle->vectorEnd.y, 30.0);
    Send(shape, Event(90, 36, 0, kShift));
    EXPECT_EQ(Kinds(), "BFE");
    const cRectangleCall* fill = First('F');
    EXPECT_EQ(fill->x, 30.0);
    EXPECT_EQ(fill->y, 30.0);
    EXPECT_EQ(fill->x2, 90.0);
    EXPECT_EQ(fill->y2, 30.0);
    ASSERT_EQ(gStoredVectors.size(), 1u);
    EXPECT_EQ(gStoredVectors[0].second.x, 90.0);
    EXPECT_EQ(shape->cursor, 0);
    EXPECT_EQ(rectangle->state, kRectangleIdle);
    EXPECT_EQ(Covered(), Block(20, 20, 60, 40));
}

// Apply paints the last rectangle again through the layer paint operation, with corner B as the stroke's end; a fill
// that needs a vector first waits for it; the selection form paints directly.
TEST_F(RectangleShapeTest, ApplyRepaintsTheLastRectangle) {
    cShape* shape = Use(SelectRectangleShape());
    Drag(shape, 20.5, 20.5, 60.5, 40.5);
    RectangleCalls().clear();
    mClipHooks.operationName = cWString();
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Kinds(), "BRE");
    EXPECT_EQ(RectangleCalls().back().x, 60.5);
    EXPECT_EQ(mClipHooks.operationName, GetLocalizedText(9581106));
    cWString title = GetLocalizedText(9581106);
    title += u" ";
    title += GetLocalizedText(23210);
    EXPECT_EQ(mClipHooks.operationTitle, title);

    // The fill: with a vector wanted, Apply waits for it (cursor 15); after the release and the vector it fills.
    gRectangleVectorMode = 1;
    shape = Use(SelectRectangleFillShape());
    auto* rectangle = static_cast<cRectangleShape*>(shape);
    rectangle->state = kRectangleIdle;
    RectangleCalls().clear();
    EXPECT_EQ(shape->Apply(shape), 0);
    EXPECT_EQ(rectangle->state, kRectangleWaitRelease);
    EXPECT_EQ(shape->cursor, 15);
    EXPECT_EQ(Kinds(), "");
    // A second Apply while it waits takes the vector the fill tool keeps.
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Kinds(), "BFE");
    EXPECT_EQ(First('F')->x, 7.0);
    EXPECT_EQ(First('F')->y2, 80.0);
    EXPECT_EQ(shape->cursor, 0);
    EXPECT_EQ(rectangle->state, kRectangleIdle);

    // The selection form paints directly.
    shape = Use(SelectSelectionRectangleShape());
    RectangleCalls().clear();
    mClipHooks.operationName = cWString();
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Kinds(), "BFE");
    EXPECT_TRUE(mClipHooks.operationName.IsEmpty());
}

// Abort leaves the gesture: nothing is painted and the shape waits until every button is up.
TEST_F(RectangleShapeTest, AbortWaitsForTheButtonsToBeUp) {
    cShape* shape = Use(SelectRectangleShape());
    Send(shape, Event(20.5, 20.5, kLeft));
    Send(shape, Event(40.5, 30.5, kLeft));
    shape->Abort(shape, nullptr);
    EXPECT_EQ(static_cast<cRectangleShape*>(shape)->state, kRectangleAborted);
    Send(shape, Event(50.5, 30.5, kLeft));
    Send(shape, Event(50.5, 30.5, 0));
    EXPECT_EQ(static_cast<cRectangleShape*>(shape)->state, kRectangleIdle);
    EXPECT_EQ(Kinds(), "");
}

// While the outline is dragged a tool with a live preview walks it once round, the fade falling by a quarter at each
// corner; other tools, and the other states, show the hover.
TEST_F(RectangleShapeTest, TheLivePreviewWalksTheOutlineOnceRound) {
    mTool.hasLivePreview = 1;
    cShape* shape = Use(SelectRectangleShape());
    Send(shape, Event(10, 20, kLeft));
    RectangleCalls().clear();
    Send(shape, Event(50, 60, kLeft));
    ASSERT_EQ(Kinds("PH"), "PPPP");
    const double corners[5][2] = {{10, 20}, {50, 20}, {50, 60}, {10, 60}, {10, 20}};
    const int32_t flags[4] = {1, 0, 0, 2};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const cRectangleCall& call = RectangleCalls()[size_t(i)];
        EXPECT_EQ(call.x, corners[i][0]);
        EXPECT_EQ(call.y, corners[i][1]);
        EXPECT_EQ(call.x2, corners[i + 1][0]);
        EXPECT_EQ(call.y2, corners[i + 1][1]);
        EXPECT_EQ(call.flags, flags[i]);
        EXPECT_EQ(call.fade, 1.0 - 0.25 * i);
        EXPECT_EQ(call.fade2, 0.75 - 0.25 * i);
    }
    mTool.hasLivePreview = 0;
    RectangleCalls().clear();
    Send(shape, Event(55, 60, kLeft));
    EXPECT_EQ(Kinds("PH"), "H");
}

// The overlay as the shape draws it: lines and reticules with their colours.
class cRectangleOverlay : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from.x, from.y, to.x, to.y, style.mColor});
    }
    void DrawReticule(const cPoint2D& point, const cHudStyle& style, int32_t size) override {
        (void)size;
        reticules.push_back({point.x, point.y, 0, 0, style.mColor});
    }
    struct cMark {
        double x0, y0, x1, y1;
        uint32_t colour;
    };
    std::vector<cMark> lines;
    std::vector<cMark> reticules;
};

// The overlay: the reticule at the pointer (in the fill and select forms on the corner of the cell the fill reaches
// on the pointer's side), the rectangle in red from the press on (the raw corners of the outline, the cells of the
// fill), and the fill vector in yellow while it is dragged.
TEST_F(RectangleShapeTest, TheOverlayShowsTheReticuleTheRectangleAndTheVector) {
    SetAdjustDisplayHooks({[] { return true; }, [] { return 0xFF00FF00u; }});
    constexpr double kIn = 1e-5;
    const struct {
        const char* name;
        cShape* (*select)();
        double ax, ay, bx, by;
        double reticuleX, reticuleY;
        double x0, y0, x1, y1; // the red rectangle
    } cases[] = {
        {"outline", SelectRectangleShape, 10.5, 20.5, 50.2, 60.7, 50.2, 60.7, 10.5, 20.5, 50.2, 60.7},
        {"fill, down and right", SelectRectangleFillShape, 10.5, 20.5, 50.2, 60.7, 51 - kIn, 61 - kIn, 10 + kIn,
         20 + kIn, 51 - kIn, 61 - kIn},
        {"selection, up and left", SelectSelectionRectangleShape, 50.5, 60.5, 10.2, 20.7, 10, 20, 10 + kIn, 20 + kIn,
         51 - kIn, 61 - kIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cShape* shape = Use(c.select());
        cRectangleOverlay idle;
        Send(shape, Event(c.ax, c.ay, 0));
        DrawShapeFeedback(shape, &idle);
        EXPECT_TRUE(idle.lines.empty());
        ASSERT_EQ(idle.reticules.size(), 1u);
        EXPECT_EQ(idle.reticules[0].x0, c.ax);
        EXPECT_EQ(idle.reticules[0].colour, 0xFF00FF00u);

        Send(shape, Event(c.ax, c.ay, kLeft));
        Send(shape, Event(c.bx, c.by, kLeft));
        cRectangleOverlay overlay;
        DrawShapeFeedback(shape, &overlay);
        ASSERT_EQ(overlay.reticules.size(), 1u);
        EXPECT_NEAR(overlay.reticules[0].x0, c.reticuleX, 1e-9);
        EXPECT_NEAR(overlay.reticules[0].y0, c.reticuleY, 1e-9);
        ASSERT_EQ(overlay.lines.size(), 4u);
        const double corners[5][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}, {c.x0, c.y0}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(overlay.lines[i].x0, corners[i][0], 1e-9);
            EXPECT_NEAR(overlay.lines[i].y0, corners[i][1], 1e-9);
            EXPECT_NEAR(overlay.lines[i].x1, corners[i + 1][0], 1e-9);
            EXPECT_NEAR(overlay.lines[i].y1, corners[i + 1][1], 1e-9);
            EXPECT_EQ(overlay.lines[i].colour, 0xFFFF0000u);
        }
        Send(shape, Event(c.bx, c.by, 0));
    }

    // The vector of a fill that asks for one.
    gRectangleVectorMode = 1;
    cShape* shape = Use(SelectRectangleFillShape());
    Drag(shape, 10.5, 10.5, 30.5, 30.5);
    Send(shape, Event(12, 12, kLeft));
    Send(shape, Event(25, 14, kLeft));
    cRectangleOverlay overlay;
    DrawShapeFeedback(shape, &overlay);
    ASSERT_EQ(overlay.lines.size(), 5u);
    EXPECT_EQ(overlay.lines[4].x0, 12.0);
    EXPECT_EQ(overlay.lines[4].x1, 25.0);
    EXPECT_EQ(overlay.lines[4].colour, 0xFFFFFF00u);
    SetAdjustDisplayHooks({});
}

} // namespace
