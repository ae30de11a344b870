// The layer pick on a real clip of several layers: the layer under the pointer becomes current while the button is
// held, off the clip the starting layer comes back, a blank spot keeps the last pick, the release gives the canvas back
// and the right button cancels.
#include "tools/shapes/layer_pick_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeTest::kLeft;
using nShapeTest::kRight;
constexpr cRGBAPixel kPickInk{30, 60, 90, 255};

// The menu of several layers under the pointer: the entry the user takes.
class cMenuChoice : public nToolkit::cToolkitHooks {
public:
    int32_t ShowPopupMenu(const cWStringList& names, const cPointerArray& icons, int32_t checked) override {
        (void)icons;
        (void)checked;
        shown = names.Count();
        return choice;
    }
    int32_t shown = 0;
    int32_t choice = 0;
};

cPenEvent PickSample(double x, double y, uint32_t buttons) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    return event;
}

// A clip of 32 x 32 with three layers: the top one current and blank, the second inked at (5, 5) and (10, 10), the
// third at (20, 20) and (10, 10). The canvas belongs to a plain shape before the pick.
class LayerPickTest : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(32, 32, u"clip"));
        mLayers.push_back(mClip->mCurrentLayer);
        for (int32_t i = 0; i < 2; ++i) {
            auto* layer = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
            mLayers.push_back(layer);
        }
        Ink(mLayers[1], {{5, 5}, {10, 10}});
        Ink(mLayers[2], {{20, 20}, {10, 10}});
        nToolkit::InstallHooks(&mMenu);
        mCanvasShape = cShape{};
        mCanvasShape.PenEvent = [](cShape*, cPenEvent&) {};
        mCanvasShape.HideFeedback = ShapeNoOp;
        mCanvasShape.Deactivate = ShapeNoOp;
        mCanvasShape.Abort = ShapeNoOp;
        mCanvasShape.Apply = [](cShape*) -> uint8_t { return 0; };
        mCanvasShape.cursor = 1;
        SetCurrentShape(&mCanvasShape);
    }
    void TearDown() override {
        if (IsPaintTargetActive()) {
            ActivatePaintTarget(nullptr);
        }
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
        nToolkit::InstallHooks(nullptr);
        cClipTest::TearDown();
    }

    static void Ink(cLayer* layer, const std::vector<std::pair<int32_t, int32_t>>& points) {
        cRGBABlock image(32, 32);
        for (const auto& [x, y] : points) {
            image.At(x, y) = kPickInk;
        }
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    }
    void Send(cPenEvent event) { CallShapePenEvent(GetCurrentShape(), event); }

    std::vector<cLayer*> mLayers;
    cMenuChoice mMenu;
    cShape mCanvasShape;
};

TEST_F(LayerPickTest, ThePickTakesTheCanvasAsATemporaryShape) {
    StartLayerPick();
    cShape* pick = GetCurrentShape();
    ASSERT_NE(pick, &mCanvasShape);
    EXPECT_TRUE(IsPaintTargetActive());
    EXPECT_EQ(GetSavedShape(), &mCanvasShape);
    EXPECT_EQ(pick->key, nullptr);
    EXPECT_EQ(pick->cursor, 4);
    EXPECT_EQ(pick->paints, 0);
    EXPECT_EQ(&GetShapeDisplayName(pick), &GetLocalizedText(60210));
    EXPECT_EQ(pick->Apply(pick), 0);
    auto* record = static_cast<cLayerPickShape*>(pick);
    EXPECT_EQ(record->startingLayer, mLayers[0]);
    EXPECT_EQ(record->savedCursor, 1);
}

// One drag: each position picks as the table says; the release ends the pick on the layer picked last.
TEST_F(LayerPickTest, TheLayerUnderThePointerBecomesCurrentWhileTheButtonIsHeld) {
    const struct {
        const char* name;
        double x, y;
        int32_t choice; // the menu entry taken when several layers are under the pointer
        int32_t current;
        int32_t menus;
    } steps[] = {
        {"the second layer's ink", 5.7, 5.2, 0, 1, 0},
        {"the third layer's ink", 20.5, 20.9, 0, 2, 0},
        {"a blank spot keeps the last pick", 28.5, 2.5, 0, 2, 0},
        {"off the clip: the starting layer", -3.5, 5.5, 0, 0, 0},
        {"past the right edge: the starting layer", 32.0, 5.5, 0, 0, 0},
        {"two layers: the user's choice", 10.5, 10.5, 1, 2, 2},
        {"two layers, the menu left: no change", 10.5, 10.5, -1, 2, 2},
    };
    StartLayerPick();
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        mMenu.shown = 0;
        mMenu.choice = steps[i].choice;
        Send(PickSample(steps[i].x, steps[i].y, kLeft));
        EXPECT_EQ(mClip->mCurrentLayer, mLayers[size_t(steps[i].current)]);
        EXPECT_EQ(mMenu.shown, steps[i].menus);
        EXPECT_EQ(mClip->mCurrentFrame, 0);
    }
    Send(PickSample(10.5, 10.5, 0));
    EXPECT_FALSE(IsPaintTargetActive());
    EXPECT_EQ(GetCurrentShape(), &mCanvasShape);
    EXPECT_EQ(mClip->mCurrentLayer, mLayers[2]);
}

// The right button before any pick cancels: the starting layer stays current and the canvas goes back. Abort during
// a pick brings the starting layer back.
TEST_F(LayerPickTest, TheRightButtonAndAbortRestoreTheStartingLayer) {
    StartLayerPick();
    Send(PickSample(5.5, 5.5, kRight));
    EXPECT_FALSE(IsPaintTargetActive());
    EXPECT_EQ(GetCurrentShape(), &mCanvasShape);
    EXPECT_EQ(mClip->mCurrentLayer, mLayers[0]);

    StartLayerPick();
    Send(PickSample(5.5, 5.5, kLeft));
    EXPECT_EQ(mClip->mCurrentLayer, mLayers[1]);
    cShape* pick = GetCurrentShape();
    pick->Abort(pick, nullptr);
    EXPECT_FALSE(IsPaintTargetActive());
    EXPECT_EQ(GetCurrentShape(), &mCanvasShape);
    EXPECT_EQ(mClip->mCurrentLayer, mLayers[0]);

    // A move without a button before the press does nothing.
    StartLayerPick();
    Send(PickSample(5.5, 5.5, 0));
    EXPECT_TRUE(IsPaintTargetActive());
    EXPECT_EQ(mClip->mCurrentLayer, mLayers[0]);
}

} // namespace
