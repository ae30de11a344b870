#include "tools/offset/offset_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/panning_shape.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

constexpr cRGBAPixel kNothing{0, 0, 0, 0};

// Every pixel of the test drawing differs from its neighbours: a shifted copy can be told from the original.
cRGBAPixel DrawingPixel(int32_t x, int32_t y) {
    return cRGBAPixel{uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 3), 255};
}

class OffsetToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        InstallDocumentToolHooks();
        ResetPaintStencil();
        nShapeNeighbours::InstallHooks(&mShapeHooks);
        ResetPanningShape();
        RegisterOffsetTool();
        ActivateToolKind(kToolKindPanning, kActivateForced);
        mOffset = AsOffsetTool(GetCurrentTool());
        ASSERT_NE(mOffset, nullptr);
        Context().tool = mOffset;
        BindPaintContext(&Context());
        LayDrawing();
    }

    void TearDown() override {
        Context().tool = &mTool;
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPanning, nullptr);
        ResetPanningShape();
        nShapeNeighbours::InstallHooks(nullptr);
        ResetPaintStencil();
        RemoveDocumentToolHooks();
        cPaintContextTest::TearDown();
    }

    // The drawing in the current image and its clean copy: the layer's content, the state undo goes back to.
    void LayDrawing() {
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage(), Context().backupImage}) {
            for (int32_t y = 0; y < image->Height(); ++y)
                for (int32_t x = 0; x < image->Width(); ++x)
                    image->Row(y)[x] = DrawingPixel(x, y);
        }
        Context().AddDirtyRect(0, 0, Context().width, Context().height);
        Context().FlushDirtyRect();
        CommitMainDirtyRegion(&Context());
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    }

    // A rectangle selected and the stencil on: the selection restricts painting.
    cSelectionMask* Select(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        cSelectionMask* selection = GetSelectionMask();
        EXPECT_NE(selection, nullptr);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                selection->mask->Row(y)[x] = 255;
        selection->MarkChanged(0, 0, Context().width, Context().height);
        selection->TestEmpty();
        mNeighbours.stencilOn = true;
        SetPaintStencil(true);
        UpdateStencilFromSelection(selection, 0, 0, Context().width, Context().height);
        BindPaintContext(&Context());
        EXPECT_NE(Context().stencilMask, nullptr);
        return selection;
    }

    // The move applied as the panning shape does on release.
    void Apply(int32_t dx, int32_t dy) {
        SelectPanningShape()->paintContext = &Context();
        ApplyPan(static_cast<cPanningShape*>(SelectPanningShape()), dx, dy);
    }

    cRGBAPixel Pixel(int32_t x, int32_t y) { return GetCurrentImage()->Row(y)[x]; }

    bool ShowsDrawing() {
        for (int32_t y = 0; y < Context().height; ++y)
            for (int32_t x = 0; x < Context().width; ++x)
                if (Pixel(x, y) != DrawingPixel(x, y))
                    return false;
        return true;
    }

    nShapeNeighbours::cShapeHooks mShapeHooks;
    cOffsetTool* mOffset = nullptr;
};

// The whole image moved by a pixel count in each drawing mode, against the picture worked out here: in the plain mode
// the source pixel is the one the move came from, or nothing; wrapped, the nine repeats of the unreduced move.
TEST_F(OffsetToolTest, TheImageMovesByWholePixelsPlainOrWrapped) {
    const int32_t w = Context().width;
    const int32_t h = Context().height;
    struct cCase {
        uint32_t mode;
        int32_t dx, dy;
    };
    const cCase cases[] = {
        {kOffsetModePlain, 10, 0},       {kOffsetModeWrapped, 10, 0}, {kOffsetModePlain, -7, 12},
        {kOffsetModeWrapped, -7, 12},    {kOffsetModeWrapped, w + 5, 0}, {kOffsetModePlain, w + 5, 0},
        {kOffsetModeWrapped, 3, -h - 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " move " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        LayDrawing();
        mOffset->drawingMode = c.mode;
        mOffset->image = 1;
        mOffset->selection = 0;
        Apply(c.dx, c.dy);
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                cRGBAPixel expected = kNothing;
                const int32_t reach = c.mode == kOffsetModeWrapped ? 1 : 0;
                for (int32_t j = -reach; j <= reach; ++j)
                    for (int32_t i = -reach; i <= reach; ++i) {
                        const int32_t sx = x - c.dx - i * w;
                        const int32_t sy = y - c.dy - j * h;
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                            expected = DrawingPixel(sx, sy);
                    }
                if (Pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The move is kept in the backup and set back to none.
        EXPECT_EQ(Context().backupImage->Row(h / 2)[w / 2], Pixel(w / 2, h / 2));
        EXPECT_EQ(mOffset->moveX, 0);
        EXPECT_EQ(mOffset->moveY, 0);
    }
    // The cases the text names: the plain band at the left is empty, the wrapped columns come back there, and a
    // move past the width leaves its first five columns empty.
    LayDrawing();
    mOffset->drawingMode = kOffsetModePlain;
    Apply(10, 0);
    EXPECT_EQ(Pixel(9, 4), kNothing);
    EXPECT_EQ(Pixel(10, 4), DrawingPixel(0, 4));
    LayDrawing();
    mOffset->drawingMode = kOffsetModeWrapped;
    Apply(10, 0);
    EXPECT_EQ(Pixel(0, 4), DrawingPixel(w - 10, 4));
    LayDrawing();
    Apply(w + 5, 0);
    EXPECT_EQ(Pixel(4, 4), kNothing);
    EXPECT_EQ(Pixel(5, 4), DrawingPixel(0, 4));
}

// A move is one undo step that brings the drawing back.
TEST_F(OffsetToolTest, AnAppliedMoveUndoesInOneStep) {
    mOffset->drawingMode = kOffsetModeWrapped;
    Apply(10, 5);
    ASSERT_FALSE(ShowsDrawing());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(ShowsDrawing());
}

// With no selection the image-and-selection option moves the whole image.
TEST_F(OffsetToolTest, ImageAndSelectionWithoutASelectionMovesTheWholeImage) {
    ASSERT_EQ(mOffset->image, 1);
    ASSERT_EQ(mOffset->selection, 1);
    Apply(4, 0);
    EXPECT_EQ(Pixel(4, 50), DrawingPixel(0, 50));
    EXPECT_EQ(Pixel(200, 50), DrawingPixel(196, 50));
}

// The targets with a selected rectangle, moved by the nudge of one pixel and by a drag's apply: which pixels move,
// where the hole is left and where the selection ends up.
TEST_F(OffsetToolTest, TheSelectionTargetsMoveTheSelectedPixelsOrTheOutline) {
    struct cCase {
        const char* name;
        int32_t image, selection;
        bool nudge; // else applied as a drag's release
        int32_t dx, dy;
        bool pixelsMove, wholeImageMoves, selectionMoves;
    };
    const cCase cases[] = {
        {"selected pixels, nudged right", 1, 1, true, 1, 0, true, false, true},
        {"selected pixels, dragged", 1, 1, false, 6, 3, true, false, true},
        {"outline only, nudged down", 0, 1, true, 0, 1, false, false, true},
        {"outline only, dragged", 0, 1, false, -5, 4, false, false, true},
        {"image only, dragged", 1, 0, false, 2, 2, false, true, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LayDrawing());
        cSelectionMask* selection = GetSelectionMask();
        selection->Fill(0);
        selection = Select(40, 30, 80, 60);
        mOffset->image = c.image;
        mOffset->selection = c.selection;
        if (c.nudge) {
            mOffset->Nudge(&Context(), c.dx > 0 ? kToolNudgeRight : kToolNudgeDown, 1);
        } else {
            Apply(c.dx, c.dy);
        }
        // Inside the moved rectangle and in the part of the old one it left.
        const int32_t mx = 60 + c.dx, my = 45 + c.dy;
        const bool moved = c.pixelsMove || c.wholeImageMoves;
        EXPECT_EQ(Pixel(mx, my), moved ? DrawingPixel(60, 45) : DrawingPixel(mx, my));
        const int32_t ox = c.dx > 0 ? 40 : 79;
        const int32_t oy = c.dy > 0 ? 30 : 59;
        const cRGBAPixel leftBehind = c.pixelsMove ? kNothing
                                      : c.wholeImageMoves ? DrawingPixel(ox - c.dx, oy - c.dy)
                                                          : DrawingPixel(ox, oy);
        EXPECT_EQ(Pixel(ox, oy), leftBehind);
        // Outside the selection the pixels stay unless the whole image moves.
        EXPECT_EQ(Pixel(200, 200), c.wholeImageMoves ? DrawingPixel(200 - c.dx, 200 - c.dy) : DrawingPixel(200, 200));
        const int32_t sx = c.selectionMoves ? c.dx : 0;
        const int32_t sy = c.selectionMoves ? c.dy : 0;
        EXPECT_EQ(selection->mask->Row(30 + sy)[40 + sx], 255);
        EXPECT_EQ(selection->mask->Row(59 + sy)[79 + sx], 255);
        EXPECT_EQ(selection->mask->Row(sy > 0 ? 30 : 59)[sx > 0 ? 40 : 79], c.selectionMoves ? 0 : 255);
        mNeighbours.stencilOn = false;
        ResetPaintStencil();
        BindPaintContext(&Context());
    }
}

// The camera target moves every key of the clip's camera path; with no keys the step is still recorded. Undo puts
// the keys back.
TEST_F(OffsetToolTest, TheCameraTargetMovesEveryKeyAndUndoes) {
    mOffset->camera = 1;
    mOffset->image = 0;
    mOffset->selection = 0;
    cUndoHistory* history = GetCurrentUndoHistory();
    ASSERT_NE(history, nullptr);
    Apply(3, 4);
    EXPECT_TRUE(mClip->mCameraPath.mPoints.empty());
    ASSERT_EQ(UndoLastChange(), 1) << "the empty path's move is a step";
    mClip->mCameraPath.mPoints.resize(2);
    mClip->mCameraPath.mPoints[0].x = 10;
    mClip->mCameraPath.mPoints[0].y = 20;
    mClip->mCameraPath.mPoints[1].x = -5;
    mClip->mCameraPath.mPoints[1].y = 0;
    Apply(3, 4);
    EXPECT_EQ(mClip->mCameraPath.mPoints[0].x, 13);
    EXPECT_EQ(mClip->mCameraPath.mPoints[0].y, 24);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].x, -2);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].y, 4);
    EXPECT_TRUE(ShowsDrawing()) << "the image target is off";
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mClip->mCameraPath.mPoints[0].x, 10);
    EXPECT_EQ(mClip->mCameraPath.mPoints[1].y, 0);
}

// The nudges and the size steps move by one pixel at once, in their direction, each one undo step.
TEST_F(OffsetToolTest, NudgesAndSizeStepsMoveOnePixel) {
    struct cCase {
        const char* name;
        void (*step)(cPaintContext* ctx);
        int32_t dx, dy;
    };
    const cCase cases[] = {
        {"left", [](cPaintContext* c) { c->tool->Nudge(c, kToolNudgeLeft, 1); }, -1, 0},
        {"right", [](cPaintContext* c) { c->tool->Nudge(c, kToolNudgeRight, 1); }, 1, 0},
        {"up", [](cPaintContext* c) { c->tool->Nudge(c, kToolNudgeUp, 1); }, 0, -1},
        {"down", [](cPaintContext* c) { c->tool->Nudge(c, kToolNudgeDown, 1); }, 0, 1},
        {"increase", [](cPaintContext* c) { c->tool->IncreaseParameter(c, 0); }, -1, 0},
        {"increase with flag", [](cPaintContext* c) { c->tool->IncreaseParameter(c, 1); }, 0, -1},
        {"decrease", [](cPaintContext* c) { c->tool->DecreaseParameter(c, 0); }, 1, 0},
        {"decrease with flag", [](cPaintContext* c) { c->tool->DecreaseParameter(c, 1); }, 0, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.step(&Context());
        EXPECT_EQ(Pixel(100, 100), DrawingPixel(100 - c.dx, 100 - c.dy));
        EXPECT_EQ(mOffset->moveX, c.dx);
        EXPECT_EQ(mOffset->moveY, c.dy);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(ShowsDrawing());
    }
}

// The preview shows the move and leaves the image as it was.
TEST_F(OffsetToolTest, ThePreviewLeavesTheImageUnchanged) {
    mOffset->moveX = 8;
    mOffset->moveY = 2;
    mOffset->Hover(&Context(), cPenEvent(), 0);
    EXPECT_TRUE(ShowsDrawing());
    EXPECT_EQ(mOffset->moveX, 8);
}

// The presets keep the targets and the mode; a stored mode that is not one of the tool's two is not taken.
TEST_F(OffsetToolTest, PresetsKeepTargetsAndMode) {
    const std::string path = ::testing::TempDir() + "offset_preset.ini";
    std::remove(path.c_str());
    tConfigFileHandle file = OpenConfigFile(MultiByteToWString(path.c_str(), 1));
    ASSERT_NE(file, nullptr);
    mOffset->image = 0;
    mOffset->camera = 1;
    mOffset->drawingMode = kOffsetModeWrapped;
    ASSERT_EQ(mOffset->SavePreset(mOffset, file, cWString(u"Offset")), 1);
    cTool* fresh = NewOffsetTool();
    ASSERT_NE(fresh, nullptr);
    auto* loaded = AsOffsetTool(fresh);
    EXPECT_EQ(loaded->image, 1);
    EXPECT_EQ(loaded->drawingMode, kOffsetModePlain);
    ASSERT_EQ(loaded->LoadPreset(loaded, file, cWString(u"Offset")), 1);
    EXPECT_EQ(loaded->image, 0);
    EXPECT_EQ(loaded->selection, 1);
    EXPECT_EQ(loaded->camera, 1);
    EXPECT_EQ(loaded->drawingMode, kOffsetModeWrapped);
    SetConfigFileString(file, cWString(u"Offset"), cWString(u"mode"), cWString(u"3"));
    ASSERT_EQ(loaded->LoadPreset(loaded, file, cWString(u"Offset")), 1);
    EXPECT_EQ(loaded->drawingMode, kOffsetModeWrapped);
    fresh->Free(fresh, 0);
    CloseConfigFile(file);
    std::remove(path.c_str());
}

// The drag of the panning shape: the move grows by the pointer's motion in whole pixels, the release's own motion
// is not applied, a press without motion applies nothing, and Abort hides the frames without ending the drag.
TEST_F(OffsetToolTest, ThePanningDragAppliesTheWholePixelMotionBeforeTheRelease) {
    struct cStep {
        double x, y;
        bool held;
        const char* abort; // "abort" before the event
    };
    struct cCase {
        const char* name;
        std::vector<cStep> steps;
        int32_t dx, dy; // the move applied; 0, 0: none
        int32_t shown;  // the frames' flag after the drag
    };
    const cCase cases[] = {
        {"drag right and down", {{20, 20, true, nullptr}, {30, 25, true, nullptr}, {30, 25, false, nullptr}}, 10, 5, 0},
        {"the release's motion is left out",
         {{20, 20, true, nullptr}, {26, 20, true, nullptr}, {40, 30, false, nullptr}}, 6, 0, 0},
        {"motion below a pixel is lost",
         {{20.2, 20, true, nullptr}, {20.9, 20, true, nullptr}, {21.1, 20, true, nullptr}, {21.1, 20, false, nullptr}},
         1, 0, 0},
        {"a press without motion", {{20, 20, true, nullptr}, {20, 20, false, nullptr}}, 0, 0, 1},
        {"abort does not end the drag",
         {{20, 20, true, nullptr}, {28, 23, true, "abort"}, {28, 23, false, nullptr}}, 8, 3, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LayDrawing());
        ResetPanningShape();
        cShape* pan = SelectPanningShape();
        pan->paintContext = &Context();
        pan->Activate(pan);
        ASSERT_EQ(AsOffsetTool(Context().tool), mOffset);
        mOffset->drawingMode = kOffsetModeWrapped;
        for (const cStep& step : c.steps) {
            if (step.abort != nullptr)
                pan->Abort(pan, nullptr);
            cPenEvent event(step.x, step.y);
            event.buttons = step.held ? 1 : 0;
            pan->PenEvent(pan, event);
        }
        EXPECT_EQ(Pixel(100, 100), DrawingPixel(100 - c.dx, 100 - c.dy));
        EXPECT_EQ(static_cast<cPanningShape*>(pan)->offsetShown, c.shown);
        EXPECT_EQ(mOffset->moveX, 0);
    }
    // Apply repeats the last applied move.
    ASSERT_NO_FATAL_FAILURE(LayDrawing());
    cShape* pan = SelectPanningShape();
    static_cast<cPanningShape*>(pan)->offsetX = 4;
    static_cast<cPanningShape*>(pan)->offsetY = -2;
    EXPECT_EQ(pan->Apply(pan), 1);
    EXPECT_EQ(Pixel(100, 100), DrawingPixel(96, 102));
}

} // namespace
