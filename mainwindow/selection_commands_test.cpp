// The selection's entry points: cv_selectionmask's pairs of words and its answer, the actions SelectClear and
// SelectInvert (with undo), and the image clears of the action Clear and of cv_clear.
#include "mainwindow/selection_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/custom_brush.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/display_commands.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/selection/selection_mask_actions.h"

namespace {

// Opens a 64 x 48 clip with the tool hooks and the commands installed, and offers a selection of
// known size: SelectRectangle makes it and Selected counts it, so that the tests can compare plain
// numbers.
class SelectionCommands : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 48, u"clip"));
        // The hooks and the stencil come before the commands: a selection that changes has to
        // switch the stencil, which several tests check.
        InstallDocumentToolHooks();
        ResetPaintStencil();
        InstallSelectionCommands();
        InstallDisplayCommands();
        InstallSelectionLayerHooks();
    }
    void TearDown() override {
        // A null handler empties the row again, so that the commands of this fixture do not stay
        // in the shared table for later tests.
        SetCommandHandler("cv_selectionmask", nullptr);
        SetCommandHandler("cv_display", nullptr);
        SetCommandHandler("cv_clear", nullptr);
        // The image clear test points bPenColour at a local of its own. Resetting the context
        // drops that address before anything later could read through it.
        GetMainPaintContext() = cPaintContext{};
        RemoveDocumentToolHooks();
        ResetPaintStencil();
        nLayerCreation::InstallHooks(nullptr);
        ReleaseCustomBrush();
        // The brush grabs make the brush cut and selection kinds current.
        FreeToolKindTools();
        // The tools are freed before the kinds they belong to are destroyed.
        DestroyToolKinds();
        cClipTest::TearDown();
    }

    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }

    // Selects the rectangle x 10 .. 19, y 5 .. 9.
    static cSelectionMask* SelectRectangle() {
        cSelectionMask* selection = GetSelectionMask();
        cMask16Block coverage(64, 48, 1);
        // Both corners are inclusive: 10 columns by 5 rows give the 50 selected pixels the tests
        // count on. Full coverage, 65535, arrives in the 8-bit mask as 255.
        coverage.FillRect(10, 5, 19, 9, 65535);
        selection->ApplyCoverage(&coverage, 0, 0, 64, 48);
        return selection;
    }

    // Any value but 0 counts, so a partly selected pixel would be counted like a full one.
    static int32_t Selected() {
        const cMask8Block* mask = GetSelectionMask()->mask;
        int32_t n = 0;
        for (int32_t y = 0; y < mask->mHeight; ++y)
            n += int32_t(std::count_if(mask->Row(y), mask->Row(y) + mask->mWidth, [](uint8_t b) { return b != 0; }));
        return n;
    }
};

// Each case starts from an empty mask and optionally the 50 pixel rectangle, then compares the
// answer, the pixel count and the stencil. Inverting an empty selection leaves it empty and does
// not select the whole clip.
TEST_F(SelectionCommands, TheCommandRunsItsActionsAndAnswersWhetherTheSelectionIsEmpty) {
    const struct {
        const char* name;
        bool select;
        const char16_t* command;
        const char16_t* answer;
        int32_t selected;
    } cases[] = {
        {"no arguments, nothing selected", false, u"cv_selectionmask", u"empty", 0},
        {"inverting nothing selects nothing", false, u"cv_selectionmask action invert", u"empty", 0},
        {"no arguments", true, u"cv_selectionmask", u"", 50},
        {"invert", true, u"cv_selectionmask action invert", u"", 64 * 48 - 50},
        {"clear, any case", true, u"cv_selectionmask ACTION Clear", u"empty", 0},
        {"words go in pairs", true, u"cv_selectionmask size action action clear", u"empty", 0},
        {"a key without its value", true, u"cv_selectionmask clear action", u"", 50},
        {"an operation not known", true, u"cv_selectionmask action copy2nothing", u"", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetSelectionMask()->Fill(0);
        if (c.select) {
            SelectRectangle();
        }
        EXPECT_EQ(Run(c.command), std::u16string(c.answer));
        EXPECT_EQ(Selected(), c.selected);
        // The stencil is expected on exactly when something is selected, also where the command
        // ran no operation.
        EXPECT_EQ(IsPaintStencilOn(), c.selected != 0);
    }
}

// Both actions are separate undo steps and are taken back in reverse: the count goes 50, 3022, 0
// on the way forward and 3022, 50 on the way back.
TEST_F(SelectionCommands, TheActionsClearAndInvertWithUndo) {
    SelectRectangle();
    RunActionList("SelectInvert");
    EXPECT_EQ(Selected(), 64 * 48 - 50);
    // Pixel (10, 5) is the rectangle's first corner, so the inversion must have emptied it.
    EXPECT_EQ(GetSelectionMask()->mask->Row(5)[10], 0);
    RunActionList("SelectClear");
    EXPECT_EQ(Selected(), 0);
    EXPECT_FALSE(IsPaintStencilOn());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Selected(), 64 * 48 - 50);
    // Undo has to bring back the stencil along with the mask, or painting would ignore the
    // restored selection.
    EXPECT_TRUE(IsPaintStencilOn());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Selected(), 50);
    EXPECT_EQ(GetSelectionMask()->mask->Row(5)[10], 255);
}

TEST_F(SelectionCommands, TheImageClearsToTransparencyOrToTheBPen) {
    const cRGBAPixel paper{200, 200, 200, 255};
    const cRGBAPixel bPen{10, 20, 30, 255};
    BindPaintContext(&GetMainPaintContext());
    // The context keeps the address and not the colour, so bPen must live as long as the commands
    // below run.
    GetMainPaintContext().bPenColour = &bPen;
    const struct {
        const char* name;
        const char16_t* command; // null: the action Clear
        cRGBAPixel want;
    } cases[] = {
        {"the action", nullptr, {}},
        {"cv_clear", u"cv_clear", {}},
        {"cv_clear 0", u"cv_clear 0", {}},
        {"cv_clear 1", u"cv_clear 1", bPen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The paper is laid as a change of its own, so that undo has it to go back to.
        ClearCurrentImage(paper);
        cRGBABlock* image = GetCurrentImage();
        ASSERT_EQ(image->Row(0)[0], paper);
        if (c.command == nullptr) {
            RunActionList("Clear");
        } else {
            Run(c.command);
        }
        // The first and the last pixel, (0, 0) and (63, 47), stand for the whole image.
        EXPECT_EQ(image->Row(0)[0], c.want);
        EXPECT_EQ(image->Row(47)[63], c.want);
        // One undo gives the paper back.
        ASSERT_EQ(UndoLastChange(), 1);
        // The image is fetched again here, so the check does not rely on undo keeping the same
        // pixel block.
        EXPECT_EQ(GetCurrentImage()->Row(0)[0], paper);
        EXPECT_EQ(GetCurrentImage()->Row(47)[63], paper);
    }
}

// copy2layer and cut2layer put the selected pixels of the current image into a new layer above the current one,
// which becomes current; the cut also clears them from the source. Pixels outside the selection stay where they
// were, and one undo brings everything back.
TEST_F(SelectionCommands, SelectedPixelsGoToANewLayer) {
    const cRGBAPixel paper{200, 200, 200, 255};
    const cRGBAPixel none{};
    BindPaintContext(&GetMainPaintContext());
    const struct {
        const char* name;
        const char16_t* command;
        cRGBAPixel sourceInside;
    } cases[] = {
        {"copy", u"cv_selectionmask action copy2layer", paper},
        {"cut, any case", u"cv_selectionmask ACTION Cut2Layer", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The undo at the end of each case makes this layer current again, so both cases start
        // from the same one.
        cLayer* source = mClip->mCurrentLayer;
        ClearCurrentImage(paper);
        GetSelectionMask()->Fill(0);
        SelectRectangle();
        // Making the layer, filling it and, for the cut, clearing the source must count as one
        // change together; otherwise a single undo would leave part of it behind.
        const int32_t counter = History().GetChangeCounter();
        EXPECT_EQ(Run(c.command), u"");
        cLayer* made = mClip->mCurrentLayer;
        ASSERT_NE(made, source);
        EXPECT_EQ(static_cast<cLayer*>(made->next), source); // directly above the source
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        cRGBABlock image(64, 48);
        ASSERT_EQ(made->GetImage(image, mClip->mCurrentFrame), 1);
        EXPECT_EQ(image.Row(5)[10], paper);
        EXPECT_EQ(image.Row(9)[19], paper);
        // (10, 4) lies one row above the rectangle and (40, 20) far outside it; both must be
        // transparent in the new layer.
        EXPECT_EQ(image.Row(4)[10], none);
        EXPECT_EQ(image.Row(20)[40], none);
        ASSERT_EQ(source->GetImage(image, mClip->mCurrentFrame), 1);
        EXPECT_EQ(image.Row(5)[10], c.sourceInside);
        EXPECT_EQ(image.Row(20)[40], paper);

        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(mClip->mCurrentLayer, source);
        // The source being the first layer again shows that undo removed the new layer and did not
        // merely make another one current.
        EXPECT_EQ(mClip->FirstLayer(), source);
        ASSERT_EQ(source->GetImage(image, mClip->mCurrentFrame), 1);
        EXPECT_EQ(image.Row(5)[10], paper);
    }
    // A clear of the image keeps what the selection protects, as the cut does.
    Run(u"cv_clear");
    // The rectangle of the last case is still selected: the clear empties (10, 5) inside it and
    // leaves the paper at (40, 20).
    EXPECT_EQ(GetCurrentImage()->Row(5)[10], none);
    EXPECT_EQ(GetCurrentImage()->Row(20)[40], paper);
}

// copy2brush and cut2brush make a still custom brush of the selection's bounding box from the selected pixels, placed
// where they were taken; the cut also clears them from the image. An empty selection makes no brush.
TEST_F(SelectionCommands, SelectedPixelsBecomeTheCustomBrush) {
    const cRGBAPixel paper{200, 200, 200, 255};
    const cRGBAPixel none{};
    BindPaintContext(&GetMainPaintContext());
    const struct {
        const char* name;
        bool select;
        const char16_t* command;
        bool made;
        cRGBAPixel sourceInside;
    } cases[] = {
        {"copy", true, u"cv_selectionmask action copy2brush", true, paper},
        {"cut, any case", true, u"cv_selectionmask action CUT2BRUSH", true, none},
        {"nothing selected", false, u"cv_selectionmask action copy2brush", false, paper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The brush of the case before is released first, so that a brush found afterwards was
        // made by this command.
        ReleaseCustomBrush();
        // Emptied before the paper is laid, since a clear with a selection reaches the selected
        // pixels alone.
        GetSelectionMask()->Fill(0);
        ClearCurrentImage(paper);
        if (c.select) {
            SelectRectangle();
        }
        Run(c.command);
        cCustomBrushImage* brush = FindCustomBrushImage();
        ASSERT_EQ(brush != nullptr, c.made);
        if (c.made) {
            // The bounding box has inclusive ends: 19 - 10 + 1 = 10 wide and 9 - 5 + 1 = 5 high.
            EXPECT_EQ(brush->Width(), 10);
            EXPECT_EQ(brush->Height(), 5);
            int32_t x = 0, y = 0, handleX = 0, handleY = 0;
            GetCustomBrushPlacement(x, y, handleX, handleY);
            EXPECT_EQ(x, 10);
            EXPECT_EQ(y, 5);
            const cRGBABlock* picture = GetCustomBrushFrame(brush, -1);
            ASSERT_NE(picture, nullptr);
            // The picture has its own origin: its (0, 0) is (10, 5) of the image and its (9, 4) is
            // (19, 9).
            EXPECT_EQ(picture->Row(0)[0], paper);
            EXPECT_EQ(picture->Row(4)[9], paper);
        }
        EXPECT_EQ(GetCurrentImage()->Row(5)[10], c.sourceInside);
        EXPECT_EQ(GetCurrentImage()->Row(20)[40], paper);
    }
}

} // namespace
