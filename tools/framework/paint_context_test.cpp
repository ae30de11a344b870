/*
 * Checks how a paint context is bound to the current clip, how a change notice runs through flush,
 * refreshes and tool, and how row skipping and the healing source behave. The fixture supplies a
 * clip, a tool and neighbour hooks, and the fakes write each call into one log, so comparing
 * CallLog() with a list checks both which calls ran and their order. The display flags come from a
 * fake observer whose value the tests set directly. The last two tests install the document's tool
 * hooks as well and must remove them again.
 */
#include "tools/framework/paint_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/shapes/shape.h"

namespace {

// The main window's display-mode flags, as the context reads them.
class cDisplayFlags : public nMainWindow::cMainWindowObserver {
public:
    // Read afresh at each call, so a test changes the flags simply by assigning the field; the
    // context sees them at its next binding or display-mode notice.
    uint32_t GetDisplayFlags() override { return flags; }
    uint32_t flags = 0;
};

// Adds the fake display flags to the shared fixture. The hooks hold a bare pointer to mDisplay, so
// TearDown uninstalls it before the fixture, and the member with it, goes away.
class PaintContext : public cPaintContextTest {
protected:
    void SetUp() override {
        cPaintContextTest::SetUp();
        nMainWindow::InstallHooks(&mDisplay);
    }
    void TearDown() override {
        nMainWindow::InstallHooks(nullptr);
        cPaintContextTest::TearDown();
    }

    cDisplayFlags mDisplay;
};

TEST_F(PaintContext, BindingTakesTheCurrentClipsImagesAndTheDefaults) {
    const cPaintContext& context = Context();
    EXPECT_EQ(context.clip, mClip);
    // The cast matters: clipAlias has the type of a base of the clip, and the comparison is made
    // on that base pointer.
    EXPECT_EQ(context.clipAlias, static_cast<cHudContext*>(mClip));
    EXPECT_EQ(context.width, 320);
    EXPECT_EQ(context.height, 256);
    EXPECT_EQ(context.currentImage, GetCurrentImage());
    EXPECT_EQ(context.backupImage, GetSavedCurrentImage());
    EXPECT_EQ(context.spareImage, GetSpareImage());
    EXPECT_EQ(context.coverage, GetCoverageBuffer());
    EXPECT_NE(context.currentImage, nullptr);
    EXPECT_NE(context.backupImage, nullptr);
    // Compares addresses, not colours: the context borrows the neighbours' pen colours, so a
    // colour altered in place is seen without a new binding.
    EXPECT_EQ(context.aPenColour, &mNeighbours.aPen);
    EXPECT_EQ(context.bPenColour, &mNeighbours.bPen);
    EXPECT_EQ(context.pixelAspect, 1.0);
    EXPECT_EQ(context.spanKernel, GetToolSpanKernel(0));
    // No gradient while the tool does not paint with it.
    EXPECT_EQ(context.gradientColours, nullptr);
    EXPECT_EQ(context.gradientType, 0);
}

TEST_F(PaintContext, BindingKeepsAKernelTheToolSetAndFillsTheGradientForGradientTools) {
    cPaintContext& context = Context();
    // Any kernel other than the default 0 would do; a binding fills spanKernel only when it is
    // null, so this one has to survive.
    context.spanKernel = GetToolSpanKernel(6);
    mTool.usesGradient = 1;
    BindPaintContext(&context);
    EXPECT_EQ(context.spanKernel, GetToolSpanKernel(6));
    EXPECT_EQ(context.gradientColours, mNeighbours.gradientColours);
    EXPECT_EQ(context.gradientValues, mNeighbours.gradientValues);
    EXPECT_EQ(context.gradientType, 3);
    EXPECT_EQ(context.gradientOption, 7u);
}

// Each row gives the raw display flags and the layer's setting, then the options and selectors a
// binding must derive. In the last row flags 0x4 and the layer's bit 0x1 combine to 0x5, with no
// field bit set, so both selectors stay 0.
TEST_F(PaintContext, StrokeOptionsFollowTheDisplayFlagsAndTheLayer) {
    struct cCase {
        const char* name;
        uint32_t displayFlags;
        bool preserveTransparency;
        uint32_t options;
        uint32_t skipField;
        uint32_t otherField;
    };
    const std::vector<cCase> cases = {
        {"nothing", 0, false, 0, 0, 0},
        {"odd rows: even rows are skipped", 0x10, false, 0x10, 2, 1},
        {"even rows: odd rows are skipped", 0x20, false, 0x20, 1, 2},
        {"odd rows win over even rows", 0x30, false, 0x30, 2, 1},
        {"a channel and preserve transparency", 0x4, true, 0x5, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mDisplay.flags = c.displayFlags;
        // Sets or clears the bit explicitly in every case, so none inherits the layer state of the
        // one before.
        mClip->mCurrentLayer->mFlags = c.preserveTransparency
                                           ? (mClip->mCurrentLayer->mFlags | cLayer::kFlagPreserveTransparency)
                                           : (mClip->mCurrentLayer->mFlags & ~cLayer::kFlagPreserveTransparency);
        BindPaintContext(&Context());
        EXPECT_EQ(Context().strokeOptions, c.options);
        EXPECT_EQ(Context().hasStrokeOptions, c.options != 0 ? 1 : 0);
        EXPECT_EQ(Context().skipField, c.skipField);
        EXPECT_EQ(Context().otherField, c.otherField);
    }
}

// Every reason must end with the tool's notice, while the interface refreshes belong to the plain
// reasons only. The cases with kContextBefore added therefore expect an empty refresh list.
TEST_F(PaintContext, EachReasonRefreshesItsOwnPartsAndTellsTheTool) {
    struct cCase {
        uint32_t reason;
        std::vector<std::string> refreshes;
    };
    const std::vector<std::string> colours = {"colour picker", "colour listeners", "pen gradients", "gradient editors"};
    const std::vector<cCase> cases = {
        {kContextGeneral, {}},
        {kContextBefore + kContextGeneral, {}},
        {kContextAPenColour, colours},
        {kContextBefore + kContextAPenColour, {}},
        {kContextBPenColour, colours},
        {kContextBefore + kContextBPenColour, {}},
        {kContextGradient, {}},
        {kContextLayerOrFrame, {}},
        {kContextPaper, {"paper button"}},
        {kContextBefore + kContextPaper, {}},
        {kContextClip, {}},
        {kContextToolReplaced, {}},
        {kContextDrawingMode, {"mode label"}},
        {kContextBefore + kContextDrawingMode, {}},
        {kContextStencil, {"stencil button"}},
        {kContextBefore + kContextStencil, {}},
        {kContextDisplayMode, {}},
        {kContextUndo, {}},
        {kContextRedo, {}},
        {kContextSmoothing, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // Dropping the entries of the previous case lets the whole log be compared, which also
        // catches refreshes that should not have run.
        CallLog().clear();
        ToolContextChanged(c.reason);
        std::vector<std::string> expected = c.refreshes;
        // The tool logs the reason exactly as sent, so a notice made before the change shows up as
        // 65536 plus the code.
        expected.push_back("tool " + std::to_string(c.reason));
        EXPECT_EQ(CallLog(), expected);
    }
}

TEST_F(PaintContext, AStencilChangeRefreshesTheButtonOnceAndTellsTheToolTwice) {
    ToolContextChanged(kContextBefore + kContextStencil);
    ToolContextChanged(kContextStencil);
    // 65547 is 65536 + 11: the first notice reaches the tool but not the button.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"tool 65547", "stencil button", "tool 11"}));
}

// Paint left pending must be composited while the old binding still stands, so its entry has to be
// first in the log and the tool's last, with the colour refreshes in between.
TEST_F(PaintContext, PendingPaintIsFlushedBeforeTheRefreshesAndTheTool) {
    Context().AddDirtyRect(10, 20, 30, 40);
    CallLog().clear();
    ToolContextChanged(kContextAPenColour);
    ASSERT_GE(CallLog().size(), 3u);
    EXPECT_EQ(CallLog().front(), "composite 10 20 30 40");
    EXPECT_EQ(CallLog().back(), "tool 1");
    EXPECT_EQ(Context().dirtyPending, 0);
}

// With no shape context the notice has nothing to flush or to tell. The main context's rectangle
// is not lost: dirtyPending stays 1.
TEST_F(PaintContext, WithoutAShapeOnlyTheRefreshesRun) {
    mNeighbours.shapeContext = nullptr;
    Context().AddDirtyRect(0, 0, 8, 8);
    CallLog().clear();
    ToolContextChanged(kContextPaper);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"paper button"}));
    EXPECT_EQ(Context().dirtyPending, 1);
}

// Separates the two ways the options get updated. The display-mode case rewrites strokeOptions
// alone; the full binding, which needs a tool, derives the field selectors too.
TEST_F(PaintContext, AShapeContextWithoutAToolIsNotBoundButGetsTheReasonUpdates) {
    cPaintContext& context = Context();
    context.tool = nullptr;
    mDisplay.flags = 0x10;
    ToolContextChanged(kContextDisplayMode);
    EXPECT_EQ(context.strokeOptions, 0x10u);
    EXPECT_EQ(context.hasStrokeOptions, 1);
    // The field selectors come only from a binding.
    EXPECT_EQ(context.skipField, 0u);
    EXPECT_TRUE(CallLog().empty());

    // With the tool back the same notice binds the context, and the odd-rows flag 0x10 now yields
    // skipField 2 and otherField 1.
    context.tool = &mTool;
    ToolContextChanged(kContextDisplayMode);
    EXPECT_EQ(context.skipField, 2u);
    EXPECT_EQ(context.otherField, 1u);
}

TEST_F(PaintContext, TheStencilReasonTakesTheMaskAsItIs) {
    // Without a tool the context is not bound again, so only the reason's own update changes the field.
    cPaintContext& context = Context();
    context.tool = nullptr;
    cMask8Block stencil(320, 256, 1);
    cMask8Block work(320, 256, 1);
    SetStencilMasks(&stencil, &work);
    // The sum 65547 matches no reason case, and without a tool there is no binding, so the new
    // mask has not reached the context yet.
    ToolContextChanged(kContextBefore + kContextStencil);
    EXPECT_EQ(context.stencilMask, nullptr);
    // The mask as it is, even while the stencil is off.
    ToolContextChanged(kContextStencil);
    EXPECT_EQ(context.stencilMask, &stencil);
    // Both masks are locals of this test, so the global pointers to them must be cleared before it
    // returns.
    SetStencilMasks(nullptr, nullptr);
}

TEST_F(PaintContext, SkipsRowFollowsTheFieldSelector) {
    cPaintContext context{};
    for (int32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        context.skipField = 0;
        EXPECT_EQ(SkipsRow(&context, row), 0);
        context.skipField = 1;
        EXPECT_EQ(SkipsRow(&context, row), row % 2);
        context.skipField = 2;
        EXPECT_EQ(SkipsRow(&context, row), 1 - row % 2);
    }
    // The loop leaves skipField at 2, which skips even rows. Row -1 counts as odd: ~(-1) is 0, so
    // it is painted.
    EXPECT_EQ(SkipsRow(&context, -1), 0);
}

// The order of the steps matters, since an image once made is returned whatever the mode says.
// Fallbacks to the backup image are not kept, which is why modes 0, 5 and 4 can be tried one after
// another without a context change between them.
TEST_F(PaintContext, HealingSourceIsChosenByModeAndKeptUntilTheNextChange) {
    cPaintContext& context = Context();
    mNeighbours.healingSource = 0;
    EXPECT_EQ(GetHealingSourceImage(&context), context.backupImage);
    // The spare image only when there is one.
    mNeighbours.healingSource = 5;
    EXPECT_EQ(GetHealingSourceImage(&context), context.backupImage);
    // The paper's values as opaque grey; without a paper, the backup image.
    mNeighbours.healingSource = 4;
    EXPECT_EQ(GetHealingSourceImage(&context), context.backupImage);
    cMask8Block paper(320, 256, 1);
    // One marked pixel, at column 2 of row 3, is enough to show that rows and columns are not
    // swapped.
    paper.Row(3)[2] = 77;
    context.paperMask = &paper;
    cRGBABlock* grey = GetHealingSourceImage(&context);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(grey, context.backupImage);
    EXPECT_EQ(grey->At(2, 3).r, 77);
    EXPECT_EQ(grey->At(2, 3).g, 77);
    EXPECT_EQ(grey->At(2, 3).b, 77);
    EXPECT_EQ(grey->At(2, 3).a, 255);
    // The same pointer again shows that the second call reuses the image rather than building
    // another.
    EXPECT_EQ(GetHealingSourceImage(&context), grey);
    context.paperMask = nullptr;
    // Drops the cached grey image, so grey must not be used from here on. Without this call the
    // next request would return it in spite of mode 1.
    ToolContextChanged(kContextGeneral);
    // The previous frame on the layer's first frame is that frame itself.
    mNeighbours.healingSource = 1;
    cRGBABlock* previous = GetHealingSourceImage(&context);
    ASSERT_NE(previous, nullptr);
    EXPECT_NE(previous, context.backupImage);
    cRGBABlock expected(320, 256);
    mClip->mCurrentLayer->GetEditImage(expected, 0);
    // Compares the whole image from the first row's pointer, 320 * 256 pixels of 4 bytes, and so
    // relies on the rows lying one after another in memory.
    EXPECT_EQ(std::memcmp(previous->Row(0), expected.Row(0), size_t(320) * 256 * 4), 0);
    // An unknown mode gives nothing.
    ToolContextChanged(kContextGeneral);
    mNeighbours.healingSource = 9;
    EXPECT_EQ(GetHealingSourceImage(&context), nullptr);
}

// Follows a clip switch from end to end: the document's hooks send the notices, and the main
// context takes the new clip's size and images without a direct call to BindPaintContext.
TEST_F(PaintContext, MakingAnotherClipCurrentBindsTheMainContextThroughTheDocument) {
    InstallDocumentToolHooks();
    auto* other = new cMultiProject(128, 64, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    CallLog().clear();
    ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
    EXPECT_EQ(Context().clip, other);
    EXPECT_EQ(Context().width, 128);
    EXPECT_EQ(Context().height, 64);
    EXPECT_EQ(Context().currentImage, GetCurrentImage());
    // The clip switch tells the tool (the clip left, then the clip that came).
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "tool 7"), 2);

    // The document's changed area reaches the current shape through the global dirty rectangle.
    CallLog().clear();
    nTools::Hooks().AddChangedArea(4, 5, 6, 7);
    FlushGlobalDirtyRect();
    // The full comparison also shows that the flush composites nothing through the tool: an area
    // changed by the document is only refreshed.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"refresh area 4 5 6 7"}));
    // The first clip is made current again before the other is closed, so the main context is not
    // left bound to a closed clip.
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    cMultiProject::Close(other);
    RemoveDocumentToolHooks();
}

std::vector<const cHudContext*> gFeedbackOverlays;

// Notes the overlay at the moment of drawing, because the redraw puts clipAlias back afterwards
// and a later look would miss it.
void RecordFeedback(cShape* shape) {
    gFeedbackOverlays.push_back(shape->paintContext->clipAlias);
}

// The overlay redraw of the current clip draws the current shape's feedback on the clip; another clip's does not.
TEST_F(PaintContext, TheCurrentClipsOverlayRedrawDrawsTheCurrentShapesFeedback) {
    InstallDocumentToolHooks();
    cShape shape{};
    shape.DrawFeedback = RecordFeedback;
    shape.paintContext = &Context();
    cShape* before = GetCurrentShape();
    SetCurrentShapeRecord(&shape);
    gFeedbackOverlays.clear();
    // Starting from null makes both halves visible: the callback must see the clip, and after the
    // redraw the field must be null again.
    Context().clipAlias = nullptr;
    ASSERT_EQ(GetCurrentProject(), mClip);
    mClip->RedrawOverlays();
    ASSERT_EQ(gFeedbackOverlays.size(), 1u);
    EXPECT_EQ(gFeedbackOverlays[0], static_cast<const cHudContext*>(mClip));
    EXPECT_EQ(Context().clipAlias, nullptr);

    auto* other = new cMultiProject(128, 64, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    other->RedrawOverlays();
    // The count stays at 1 because the other clip was created but never made current.
    EXPECT_EQ(gFeedbackOverlays.size(), 1u);
    cMultiProject::Close(other);
    // The shape is a local of this test, so the earlier current shape is restored before it goes
    // out of scope.
    SetCurrentShapeRecord(before);
    RemoveDocumentToolHooks();
}

} // namespace
