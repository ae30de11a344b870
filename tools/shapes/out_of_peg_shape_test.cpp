// The out-of-peg shape on a 200 x 100 paint context without a clip: it comes as a temporary paint target over the
// current shape and gives it back at Apply or a double click; its presses pick the gesture by the handles of the
// drawing's frame (Ctrl turns anywhere, Ctrl with the second button scales), its drags change the placement of the
// key being edited through the light table, and a release stores the placement. The store is the program's, emptied
// around each test; the default light table works on the store alone.
#include "tools/shapes/out_of_peg_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr int32_t kPegWidth = 200;
constexpr int32_t kPegHeight = 100;

void PegShapeNoEvent(cShape*, cPenEvent&) {}

class OutOfPegShape : public ::testing::Test {
protected:
    void SetUp() override {
        GetOutOfPegs().RemoveAll();
        mBase = cShape{};
        mBase.PenEvent = PegShapeNoEvent;
        mBase.HideFeedback = ShapeNoOp;
        mBase.Deactivate = ShapeNoOp;
        mBase.Abort = ShapeNoOp;
        mBase.Apply = [](cShape*) -> uint8_t { return 1; };
        SetCurrentShape(&mBase);
        cPaintContext& ctx = GetMainPaintContext();
        mWidth = ctx.width;
        mHeight = ctx.height;
        ctx.width = kPegWidth;
        ctx.height = kPegHeight;
    }
    void TearDown() override {
        EndOutOfPegShape();
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext().width = mWidth;
        GetMainPaintContext().height = mHeight;
        GetOutOfPegs().RemoveAll();
    }
    static cPenEvent At(double x, double y, uint32_t buttons, uint32_t modifiers = 0) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        event.modifiers = modifiers;
        return event;
    }
    // A press, the moves through the points and the release at the last one.
    static void DragThrough(cShape* shape, const std::vector<cPoint2D>& points, uint32_t buttons = 1,
                            uint32_t modifiers = 0) {
        for (const cPoint2D& p : points) {
            cPenEvent event = At(p.x, p.y, buttons, modifiers);
            CallShapePenEvent(shape, event);
        }
        cPenEvent release = At(points.back().x, points.back().y, 0, modifiers);
        CallShapePenEvent(shape, release);
    }
    static cOutOfPegs::cValue Value(int32_t key) { return GetOutOfPegs().GetValue(key, nullptr); }

    cShape mBase{};
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// The shape takes over from the current shape, makes its key the light table's current key and gives both back at
// Apply, its placement stored; a second shape replaces the first and the shape set aside stays.
TEST_F(OutOfPegShape, ComesOverTheCurrentShapeAndGivesItBackAtApply) {
    cShapeOutOfPeg* first = CreateOutOfPegShape(-1);
    EXPECT_EQ(GetCurrentShape(), first);
    EXPECT_EQ(GetCurrentOutOfPegShape(), first);
    EXPECT_EQ(GetSavedShape(), &mBase);
    EXPECT_EQ(nOutOfPegShape::Hooks().GetCurrentOutOfPegKey(), -1);
    cShapeOutOfPeg* second = CreateOutOfPegShape(2);
    EXPECT_EQ(GetCurrentShape(), second);
    EXPECT_EQ(GetSavedShape(), &mBase);
    EXPECT_EQ(nOutOfPegShape::Hooks().GetCurrentOutOfPegKey(), 2);
    DragThrough(second, {{100, 50}, {110, 57}});
    EXPECT_EQ(second->Apply(second), 0);
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_EQ(GetCurrentOutOfPegShape(), nullptr);
    EXPECT_EQ(nOutOfPegShape::Hooks().GetCurrentOutOfPegKey(), 0);
    bool found = false;
    const cOutOfPegs::cValue kept = GetOutOfPegs().GetValue(2, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(kept.x, 10.0);
    EXPECT_EQ(kept.y, 7.0);
}

// The gestures: a drag inside the frame moves by whole pixels, from a corner scales about the centre, from the
// handle on the right edge (or anywhere with Ctrl) turns, with Ctrl and the second button scales; away from the frame
// and its handles it changes nothing.
TEST_F(OutOfPegShape, PressesPickTheGestureByTheFramesHandles) {
    const double quarter = std::numbers::pi / 2;
    const struct {
        const char* what;
        std::vector<cPoint2D> points;
        uint32_t buttons;
        uint32_t modifiers;
        cOutOfPegs::cValue want;
    } cases[] = {
        {"move inside", {{60, 40}, {70.9, 45.2}, {85.5, 60.7}}, 1, 0, {25, 20, 0, 1}},
        {"corner scales", {{200, 100}, {300, 150}}, 1, 0, {0, 0, 0, 2}},
        {"right edge turns", {{200, 50}, {100, -50}}, 1, 0, {0, 0, quarter, 1}},
        {"Ctrl turns outside", {{400, 50}, {100, -250}}, 1, 2, {0, 0, quarter, 1}},
        {"Ctrl second button scales", {{150, 50}, {200, 50}}, 2, 2, {0, 0, 0, 2}},
        {"centre with Ctrl second button: the distance taken as 1", {{100, 50}, {103, 54}}, 2, 2, {0, 0, 0, 5}},
        {"outside: nothing", {{300, 300}, {350, 320}}, 1, 0, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GetOutOfPegs().RemoveAll();
        cShapeOutOfPeg* shape = CreateOutOfPegShape(1);
        DragThrough(shape, c.points, c.buttons, c.modifiers);
        const cOutOfPegs::cValue v = Value(1);
        EXPECT_NEAR(v.x, c.want.x, 1e-9);
        EXPECT_NEAR(v.y, c.want.y, 1e-9);
        EXPECT_NEAR(v.angle, c.want.angle, 1e-9);
        EXPECT_NEAR(v.zoom, c.want.zoom, 1e-9);
        EXPECT_EQ(shape->state, 0);
        EndOutOfPegShape();
    }
}

// A second press at the same place within the double-click time ends the shape: the first press already started a
// drag, which stored its placement.
TEST_F(OutOfPegShape, ADoubleClickEndsTheShape) {
    cShapeOutOfPeg* shape = CreateOutOfPegShape(-3);
    DragThrough(shape, {{50, 50}, {55, 50}});
    cPenEvent again = At(52, 50, 1);
    CallShapePenEvent(shape, again);
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_EQ(GetCurrentOutOfPegShape(), nullptr);
    EXPECT_EQ(Value(-3).x, 5.0);
}

// A change made outside the shape reaches its copy; without a shape the reload does nothing.
TEST_F(OutOfPegShape, TheReloadReadsTheKeysPlacement) {
    ReloadOutOfPegShape(true);
    cShapeOutOfPeg* shape = CreateOutOfPegShape(4);
    cOutOfPegs::cValue moved;
    moved.SetPosition(3, -2);
    moved.SetZoom(0.5);
    GetOutOfPegs().SetValue(4, moved);
    ReloadOutOfPegShape(true);
    ReloadOutOfPegShape(false);
    EXPECT_EQ(shape->placement.x, 3.0);
    EXPECT_EQ(shape->placement.zoom, 0.5);
    EXPECT_EQ(shape->job, nullptr);
}

} // namespace
