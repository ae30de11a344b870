// The brush grabs on a drawn clip: the cut-brush shapes make the grab tool current and their gestures make a custom
// brush holding the covered pixels (rectangle, outline, flood), a copy leaves the picture while a cut takes the area
// out and undoes in one step; the box rules at the canvas's edges, the partial coverage of a pixel and the flood's
// anti-aliasing and smoothing growth.
#include "tools/custom_brush/brush_grab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "document/custom_brush.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/brush_grab_tool.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/flood_select_shape.h"
#include "tools/shapes/freehand_area.h"
#include "tools/shapes/line_polygon.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr cRGBAPixel kGround{200, 160, 40, 255};
constexpr cRGBAPixel kRed{0, 0, 255, 255};
constexpr cRGBAPixel kClear{0, 0, 0, 0};
constexpr uint32_t kGrabLeft = 1;
constexpr uint32_t kGrabRight = 2;

cPenEvent GrabEvent(double x, double y, uint32_t buttons) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    return event;
}

// The picture: a ground colour, a red square at 40-99 and a 10 x 10 square of a gradient at 150-159 (every pixel
// different, so that a misplaced copy shows).
cRGBAPixel Drawn(int32_t x, int32_t y) {
    if (x >= 40 && x < 100 && y >= 40 && y < 100) {
        return kRed;
    }
    if (x >= 150 && x < 160 && y >= 150 && y < 160) {
        return cRGBAPixel{uint8_t(10 + x - 150), uint8_t(20 + y - 150), 90, 255};
    }
    return kGround;
}

class BrushGrab : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        InstallDocumentToolHooks();
        ResetPaintStencil();
        ResetFreehandAreaShapes();
        ReleaseCustomBrush();
        RegisterCustomBrushTool();
        RegisterBrushGrabTool();
        InstallBrushGrabShapeHooks();
        LayCurrentImage(Context(), kGround);
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            for (int32_t y = 0; y < 256; ++y) {
                for (int32_t x = 0; x < 320; ++x) {
                    image->Row(y)[x] = Drawn(x, y);
                }
            }
        }
        Context().AddDirtyRect(0, 0, 320, 256);
        Context().FlushDirtyRect();
        CommitMainDirtyRegion(&Context());
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
        Context().coverage->Clear();
    }
    void TearDown() override {
        Context().tool = &mTool;
        ReleaseCustomBrush();
        RemoveBrushGrabShapeHooks();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindBrushCut, nullptr);
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        SetCustomBrushStoreHooks(nullptr);
        ResetFreehandAreaShapes();
        ResetPaintStencil();
        RemoveDocumentToolHooks();
        cPaintContextTest::TearDown();
    }
    static cBrushGrabTool* GrabTool() { return AsBrushGrabTool(GetToolOfKind(kToolKindBrushCut)); }
    void Gesture(cShape* shape, const std::vector<std::pair<double, double>>& points, uint32_t button) {
        shape->paintContext = &Context();
        for (const auto& [x, y] : points) {
            cPenEvent event = GrabEvent(x, y, button);
            CallShapePenEvent(shape, event);
        }
        cPenEvent release = GrabEvent(points.back().first, points.back().second, 0);
        CallShapePenEvent(shape, release);
    }
    static cRGBABlock* BrushPixels() { return GetCustomBrushFrame(FindCustomBrushImage(), -1); }
    // The brush against the picture at (x, y): inside(column, row) pixels are copied, the others transparent.
    template <class tInside>
    static void ExpectBrush(int32_t x, int32_t y, int32_t width, int32_t height, tInside inside) {
        cCustomBrushImage* brush = FindCustomBrushImage();
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->Width(), width);
        ASSERT_EQ(brush->Height(), height);
        cRGBABlock* pixels = BrushPixels();
        ASSERT_NE(pixels, nullptr);
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                const cRGBAPixel want = inside(c, r) ? Drawn(x + c, y + r) : kClear;
                ASSERT_EQ(pixels->Row(r)[c], want) << c << "," << r;
            }
        }
        int32_t placeX = 0;
        int32_t placeY = 0;
        int32_t handleX = 0;
        int32_t handleY = 0;
        GetCustomBrushPlacement(placeX, placeY, handleX, handleY);
        EXPECT_EQ(placeX, x);
        EXPECT_EQ(placeY, y);
    }
    static bool PictureIsDrawn() {
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 320; ++x) {
                if (GetCurrentImage()->Row(y)[x] != Drawn(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    static cShapePointList* Outline(const std::vector<std::pair<double, double>>& points) {
        cShapePointList* list = CreatePointList(cWString(u"outline"));
        for (const auto& [x, y] : points) {
            AddPlainPoint(list, x, y);
        }
        return list;
    }
};

// The rectangle cut from its main-panel shape: the grab tool is current in copy mode, a drag over the corner of the
// red square gives a brush of the whole pixels dragged over, and the picture stays.
TEST_F(BrushGrab, ARectangleDragCopiesItsWholePixelsIntoTheBrush) {
    cShape* shape = SelectCutRectShape();
    shape->Activate(shape);
    ASSERT_EQ(GetCurrentTool(), GrabTool());
    EXPECT_EQ(GrabTool()->drawingMode, kBrushGrabModeCopy);
    EXPECT_EQ(GrabTool()->floodVariant, 0);
    Gesture(shape, {{30.0, 30.0}, {45.2, 50.1}, {50.0, 60.0}}, kGrabLeft);
    ExpectBrush(30, 30, 20, 30, [](int32_t, int32_t) { return true; });
    // The custom brush tool is current with the new brush as its source brush.
    const cCustomBrushTool* brushTool = AsCustomBrushTool(GetCurrentTool());
    ASSERT_NE(brushTool, nullptr);
    EXPECT_EQ(brushTool->brush.sourceBrush, FindCustomBrushImage());
    EXPECT_EQ(brushTool->brush.editedBrush, nullptr);
    EXPECT_TRUE(PictureIsDrawn());
    EXPECT_EQ(Context().coverage->Row(40)[40], 0);
}

// A cut (drawing mode 6, or the second button in copy mode) takes the area out of the picture as well; one undo
// gives it back.
TEST_F(BrushGrab, ACutTakesTheAreaOutAndUndoesInOneStep) {
    for (const bool byMode : {true, false}) {
        SCOPED_TRACE(byMode ? "cut mode" : "second button");
        cShape* shape = SelectCutRectShape();
        shape->Activate(shape);
        ASSERT_NE(GrabTool(), nullptr);
        GrabTool()->drawingMode = byMode ? kBrushGrabModeCut : kBrushGrabModeCopy;
        Gesture(shape, {{90.0, 90.0}, {110.0, 95.0}}, byMode ? kGrabLeft : kGrabRight);
        ExpectBrush(90, 90, 20, 5, [](int32_t, int32_t) { return true; });
        for (int32_t y = 85; y < 100; ++y) {
            for (int32_t x = 85; x < 115; ++x) {
                const bool inside = x >= 90 && x < 110 && y >= 90 && y < 95;
                ASSERT_EQ(GetCurrentImage()->Row(y)[x], inside ? kClear : Drawn(x, y)) << x << "," << y;
            }
        }
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(PictureIsDrawn());
        GrabTool()->drawingMode = kBrushGrabModeCopy;
    }
}

// An outline (what the freehand and polygon cuts hand over): the box is the floor of its bounds, pixels outside the
// outline are transparent. Without anti-aliasing every pixel the outline's interior reaches is taken whole.
TEST_F(BrushGrab, AnOutlineGivesItsBoundingBoxWithTheOutsideTransparent) {
    cShape* shape = SelectFreehandCutShape();
    shape->Activate(shape);
    ASSERT_NE(GrabTool(), nullptr);
    GrabTool()->antiAliasing = 0;
    cShapePointList* ell = Outline({{40, 40}, {80, 40}, {80, 60}, {60, 60}, {60, 80}, {40, 80}});
    ASSERT_EQ(GrabBrushByShape(&Context(), ell, 0, 0), 1);
    DeletePointList(ell);
    ExpectBrush(40, 40, 41, 41, [](int32_t c, int32_t r) { return c < 40 && r < 40 && (c < 20 || r < 20); });
    EXPECT_TRUE(PictureIsDrawn());
}

// With the program-wide optimize option the new brush is cropped to its content (and moved with it); keep off
// applies the sub-pixel choice to the custom brush tool.
TEST_F(BrushGrab, TheOptimizeOptionCropsTheNewBrushToItsContent) {
    cShape* shape = SelectFreehandCutShape();
    shape->Activate(shape);
    GrabTool()->antiAliasing = 0;
    cWString answer;
    GrabTool()->ParseScriptArgs(GrabTool(), cWString(u"optimize 1 subpixel 1"), answer);
    // Around the square's top left corner the ground is made transparent: the 20 x 20 box holds 10 x 10 of red.
    for (int32_t y = 30; y < 50; ++y) {
        for (int32_t x = 30; x < 50; ++x) {
            if (Drawn(x, y) == kGround) {
                GetCurrentImage()->Row(y)[x] = kClear;
            }
        }
    }
    cShapePointList* box = Outline({{30, 30}, {50, 30}, {50, 50}, {30, 50}});
    ASSERT_EQ(GrabBrushByShape(&Context(), box, 0, 0), 1);
    DeletePointList(box);
    cCustomBrushImage* brush = FindCustomBrushImage();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->Width(), 10);
    EXPECT_EQ(brush->Height(), 10);
    int32_t x = 0;
    int32_t y = 0;
    int32_t handleX = 0;
    int32_t handleY = 0;
    GetCustomBrushPlacement(x, y, handleX, handleY);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(AsCustomBrushTool(GetCurrentTool())->brush.SubPixel, 1);
    // The program-wide options back to their defaults for the grabs that follow.
    GrabTool()->ParseScriptArgs(GrabTool(), cWString(u"optimize 0 subpixel 3"), answer);
}

// Over a selection of three frames the grab asks whether to animate: yes gives a brush of three frames, the first the
// current frame's pixels, and the live image is as it was; no gives a still brush. An animation choice of 0 never
// asks.
TEST_F(BrushGrab, OverSelectedFramesTheGrabAsksAndAnimates) {
    cLayer* layer = mClip->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, 2));
    ASSERT_GT(SelectImageRange(0, 2), 0);
    static int32_t asked = 0;
    static bool answer = true;
    nBase::nUserInteraction::SetYesNoHook([](const cWString&, const cWString&, const cWString&) {
        ++asked;
        return answer;
    });
    cShape* shape = SelectCutRectShape();
    shape->Activate(shape);
    const double e = 0.00001;
    cShapePointList* box = Outline({{90, 90}, {110 - e, 90}, {110 - e, 100 - e}, {90, 100 - e}});
    const struct {
        bool answer;
        int32_t animation;
        int32_t asks;
        int32_t frames;
    } cases[] = {{true, -1, 1, 3}, {false, -1, 1, 1}, {true, 0, 0, 1}, {true, 1, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.animation);
        asked = 0;
        answer = c.answer;
        shape->Activate(shape);
        ASSERT_EQ(GrabBrushByShape(&Context(), box, c.animation, 0), 1);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(cCustomBrushImage::GetFrameCount(FindCustomBrushImage()), c.frames);
        ExpectBrush(90, 90, 20, 10, [](int32_t, int32_t) { return true; });
        EXPECT_TRUE(PictureIsDrawn());
    }
    DeletePointList(box);
    nBase::nUserInteraction::SetYesNoHook(nullptr);
}

// The box at the canvas's edges: clipped when it reaches in, a failure when it lies wholly outside or the shape is
// empty (the brush stays as it was).
TEST_F(BrushGrab, TheBoxIsClippedToTheCanvasAndAnOutsideShapeFails) {
    cShape* shape = SelectCutRectShape();
    shape->Activate(shape);
    const double e = 0.00001;
    cShapePointList* corner = Outline({{-10, -10}, {6 - e, -10}, {6 - e, 6 - e}, {-10, 6 - e}});
    ASSERT_EQ(GrabBrushByShape(&Context(), corner, 0, 0), 1);
    DeletePointList(corner);
    ExpectBrush(0, 0, 6, 6, [](int32_t, int32_t) { return true; });
    cCustomBrushImage* kept = FindCustomBrushImage();
    const std::vector<std::vector<std::pair<double, double>>> outside = {
        {{-10, -10}, {-1, -10}, {-1, -1}, {-10, -1}},
        {{320, 10}, {330, 10}, {330, 20}},
        {{10, 256}, {20, 256}, {20, 270}},
        {},
    };
    for (const auto& points : outside) {
        cShapePointList* list = Outline(points);
        EXPECT_EQ(GrabBrushByShape(&Context(), list, 0, 0), 0);
        EXPECT_EQ(CutBrushByShape(&Context(), list, 0, 0), 0);
        DeletePointList(list);
        EXPECT_EQ(FindCustomBrushImage(), kept);
    }
    EXPECT_TRUE(PictureIsDrawn());
}

// The brush pixel under partial coverage: each premultiplied channel scaled by the coverage's upper byte, rounded.
TEST_F(BrushGrab, PartialCoverageScalesEveryChannel) {
    const struct {
        cRGBAPixel pixel;
        uint16_t coverage;
        cRGBAPixel want;
    } cases[] = {
        {{50, 100, 200, 255}, 32768, {25, 50, 100, 128}},
        {{50, 100, 200, 255}, 65535, {50, 100, 200, 255}},
        {{50, 100, 200, 255}, 0, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, 65535, {0, 0, 0, 0}},
        {{255, 255, 255, 255}, 65534, {255, 255, 255, 255}},
        {{255, 255, 255, 255}, 255, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CoveredBrushPixel(c.pixel, c.coverage), c.want) << c.coverage;
    }
}

// The flood grab of the 10 x 10 square: its size without anti-aliasing, one pixel more on each side with it, and
// three more with smoothing 2 whose outer pixels are partly transparent; with contiguous off every matching pixel of
// the canvas.
TEST_F(BrushGrab, AFloodTakesTheMatchingRegionGrownByItsEdgeOptions) {
    SelectCutFloodShape();
    cBrushGrabTool* tool = GrabTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->floodVariant, 1);
    tool->tolerance = 12;
    const struct {
        int32_t antiAliasing;
        int32_t smooth;
        int32_t size;
    } cases[] = {{0, 0, 10}, {1, 0, 12}, {1, 2, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aa " << c.antiAliasing << " smooth " << c.smooth);
        // Each grab makes the custom brush tool current; the shape brings the grab tool back.
        SelectCutFloodShape();
        tool->antiAliasing = c.antiAliasing;
        tool->smooth = c.smooth;
        ASSERT_EQ(GrabBrushByFlood(&Context(), GrabEvent(155.5, 155.5, kGrabLeft), 0), 1);
        const int32_t grown = (c.size - 10) / 2;
        if (c.size == 10) {
            ExpectBrush(150, 150, 10, 10, [](int32_t, int32_t) { return true; });
        } else {
            cCustomBrushImage* brush = FindCustomBrushImage();
            ASSERT_EQ(brush->Width(), c.size);
            ASSERT_EQ(brush->Height(), c.size);
            cRGBABlock* pixels = BrushPixels();
            // The middle is copied whole; the outermost ring is partly transparent at most.
            EXPECT_EQ(pixels->Row(grown + 5)[grown + 5], Drawn(155, 155));
            EXPECT_LT(pixels->Row(grown + 5)[0].a, 255);
            EXPECT_LT(pixels->Row(0)[0].a, 255);
        }
        EXPECT_EQ(Context().coverage->Row(155)[155], 0);
    }
    // Every ground pixel of the canvas, the squares left transparent.
    tool->antiAliasing = 0;
    tool->smooth = 0;
    tool->contiguous = 0;
    SelectCutFloodShape();
    ASSERT_EQ(GrabBrushByFlood(&Context(), GrabEvent(5, 5, kGrabLeft), 0), 1);
    ExpectBrush(0, 0, 320, 256, [](int32_t c, int32_t r) { return Drawn(c, r) == kGround; });
    EXPECT_TRUE(PictureIsDrawn());
    // A click outside the canvas takes nothing.
    cCustomBrushImage* kept = FindCustomBrushImage();
    SelectCutFloodShape();
    EXPECT_EQ(GrabBrushByFlood(&Context(), GrabEvent(-3, 5, kGrabLeft), 0), 0);
    EXPECT_EQ(FindCustomBrushImage(), kept);
}

// The flood shape's gestures: a held button previews the region on the screen only, the release grabs it, and a
// second-button click cuts it out of the picture.
TEST_F(BrushGrab, TheFloodShapePreviewsWhileHeldAndGrabsAtTheRelease) {
    cShape* shape = SelectCutFloodShape();
    ASSERT_NE(GrabTool(), nullptr);
    GrabTool()->antiAliasing = 0;
    shape->paintContext = &Context();
    cCustomBrushImage* before = FindCustomBrushImage();
    cPenEvent press = GrabEvent(60.5, 70.5, kGrabLeft);
    CallShapePenEvent(shape, press);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackX, 40);
    EXPECT_EQ(Context().feedbackWidth, 60);
    EXPECT_EQ(FindCustomBrushImage(), before);
    EXPECT_TRUE(PictureIsDrawn());
    cPenEvent release = GrabEvent(60.5, 70.5, 0);
    CallShapePenEvent(shape, release);
    ExpectBrush(40, 40, 60, 60, [](int32_t, int32_t) { return true; });
    EXPECT_TRUE(PictureIsDrawn());

    shape = SelectCutFloodShape();
    shape->paintContext = &Context();
    press = GrabEvent(155.5, 151.5, kGrabRight);
    CallShapePenEvent(shape, press);
    release = GrabEvent(155.5, 151.5, 0);
    CallShapePenEvent(shape, release);
    ExpectBrush(150, 150, 10, 10, [](int32_t, int32_t) { return true; });
    EXPECT_EQ(GetCurrentImage()->Row(155)[155], kClear);
    EXPECT_EQ(GetCurrentImage()->Row(155)[149], kGround);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(PictureIsDrawn());
}

// The preview with the pointer outside the image changes nothing; inside, the marks stay on the screen only.
TEST_F(BrushGrab, ThePreviewOutsideTheImageChangesNothing) {
    SelectCutFloodShape();
    PreviewFloodGrab(&Context(), GrabEvent(-1.5, 10, kGrabLeft));
    PreviewFloodGrab(&Context(), GrabEvent(10, 300, kGrabLeft));
    EXPECT_EQ(Context().feedbackShown, 0);
    PreviewFloodGrab(&Context(), GrabEvent(155, 155, kGrabLeft));
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_TRUE(PictureIsDrawn());
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            ASSERT_EQ(Context().coverage->Row(y)[x], 0);
        }
    }
}

// The selection's grab takes the selected pixels of its box, a partly selected one scaled by its byte; with the grab
// tool's keep option off the custom brush tool's settings are reset and the program-wide sub-pixel choice applies, with
// it on they stay. An empty selection takes nothing. An image made the brush (the clipboard, the plug-ins, the text)
// follows the same options and has its handle on its centre.
TEST_F(BrushGrab, TheSelectionAndAnImageFollowTheKeepAndSubPixelOptions) {
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    selection->Fill(0);
    ASSERT_TRUE(SelectToolKind(kToolKindBrushCut));
    Context().tool = GrabTool();
    EXPECT_EQ(GrabBrushFromSelection(&Context(), selection, 0), 0);
    for (int32_t y = 40; y < 45; ++y) {
        for (int32_t x = 90; x < 100; ++x) {
            selection->mask->Row(y)[x] = 255;
        }
    }
    selection->mask->Row(42)[95] = 128;
    ASSERT_EQ(selection->TestEmpty(), 0);
    cWString answer;
    ParseBrushGrabArgs(GrabTool(), cWString(u"keep 0 subpixel 2"), answer);
    ASSERT_EQ(GrabBrushFromSelection(&Context(), selection, 0), 1);
    ASSERT_NE(FindCustomBrushImage(), nullptr);
    EXPECT_EQ(FindCustomBrushImage()->Width(), 10);
    EXPECT_EQ(FindCustomBrushImage()->Height(), 5);
    EXPECT_EQ(BrushPixels()->Row(0)[0], kRed);
    EXPECT_EQ(BrushPixels()->Row(4)[9], kRed);
    // Half selected: every channel of the red pixel at half.
    EXPECT_EQ(BrushPixels()->Row(2)[5], (cRGBAPixel{0, 0, 128, 128}));
    cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(GetCurrentTool(), tool);
    EXPECT_EQ(tool->brush.OrigineX, 90);
    EXPECT_EQ(tool->brush.OrigineY, 40);
    EXPECT_EQ(tool->brush.SubPixel, 2);
    tool->brush.Size = 50.0;

    ASSERT_TRUE(SelectToolKind(kToolKindBrushCut));
    Context().tool = GrabTool();
    ParseBrushGrabArgs(GrabTool(), cWString(u"keep 1"), answer);
    ASSERT_EQ(GrabBrushFromSelection(&Context(), selection, 0), 1);
    EXPECT_EQ(tool->brush.Size, 50.0);

    // An image: kept settings, the handle on its centre, the place where it was put.
    auto* image = new cRGBABlock(7, 5);
    image->FillRect(0, 0, 6, 4, &kRed);
    ASSERT_TRUE(SetCustomBrushFromImage(image, 4, 6));
    EXPECT_EQ(tool->brush.Size, 50.0);
    EXPECT_EQ(tool->brush.CenterX, 3);
    EXPECT_EQ(tool->brush.CenterY, 2);
    EXPECT_EQ(tool->brush.OrigineX, 4);
    EXPECT_EQ(tool->brush.OrigineY, 6);
    // Without keep the settings start again and the sub-pixel choice comes with them.
    ParseBrushGrabArgs(GrabTool(), cWString(u"keep 0"), answer);
    tool->brush.SubPixel = 0;
    image = new cRGBABlock(7, 5);
    image->FillRect(0, 0, 6, 4, &kRed);
    ASSERT_TRUE(SetCustomBrushFromImage(image, 0, 0));
    EXPECT_EQ(tool->brush.Size, 100.0);
    EXPECT_EQ(tool->brush.SubPixel, 2);
    ParseBrushGrabArgs(GrabTool(), cWString(u"subpixel 3"), answer);
    selection->Fill(0);
}

// While a field is edited the grab takes one field of the box and rebuilds the other from it: the odd rows for
// field 1, the even rows for field 2. An animated grab takes both fields of the frame, the clip's first field first.
TEST_F(BrushGrab, AnEditedFieldGivesItsRowsAndAnAnimationBothFields) {
    constexpr cRGBAPixel kEven{10, 20, 30, 255};
    constexpr cRGBAPixel kOdd{50, 60, 70, 255};
    for (int32_t y = 200; y < 210; ++y) {
        for (int32_t x = 200; x < 210; ++x) {
            GetCurrentImage()->Row(y)[x] = (y % 2 == 0) ? kEven : kOdd;
        }
    }
    // The inner rows of a frame of the brush (the outline covers columns 0 to 8 whole): all of one colour.
    const auto innerRowsAre = [](cRGBABlock* frame, const cRGBAPixel& colour) {
        for (int32_t r = 2; r < 8; ++r) {
            for (int32_t c = 0; c < 9; ++c) {
                if (frame->Row(r)[c] != colour) {
                    return false;
                }
            }
        }
        return true;
    };
    const int32_t order = mClip->mFieldOrder;
    struct cFieldCase {
        uint32_t field;
        int32_t animation;
        int32_t clipOrder;
        std::vector<cRGBAPixel> frames;
    };
    for (const cFieldCase& c : {cFieldCase{1, 0, 0, {kOdd}}, cFieldCase{2, 0, 0, {kEven}},
                                cFieldCase{1, 1, 2, {kEven, kOdd}}, cFieldCase{2, 1, 1, {kOdd, kEven}}}) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " animation " << c.animation);
        Context().otherField = c.field;
        Context().skipField = 3 - c.field;
        mClip->mFieldOrder = c.clipOrder;
        cShapePointList* box = Outline({{200, 200}, {209, 200}, {209, 209}, {200, 209}});
        ASSERT_EQ(GrabBrushByShape(&Context(), box, c.animation, 0), 1);
        DeletePointList(box);
        cCustomBrushImage* brush = FindCustomBrushImage();
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->Width(), 10);
        ASSERT_EQ(cCustomBrushImage::GetFrameCount(brush), int32_t(c.frames.size()));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_TRUE(innerRowsAre(GetCustomBrushFrame(brush, int32_t(i)), c.frames[i])) << "frame " << i;
        }
    }
    Context().otherField = 0;
    Context().skipField = 0;
    mClip->mFieldOrder = order;
}

} // namespace
