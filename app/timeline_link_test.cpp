#include "app/timeline_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/color_groups_window.h"
#include "app/main_settings.h"
#include "document/camera/camera_render.h"
#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/layer_panel.h"
#include "panels/clip_panel.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_hooks.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace {

// The program's timeline links and hooks over the current clip with one layer over [0, 9] and the rows' area attached.
class TimelineLink : public cClipTest {
protected:
    void SetUp() override {
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(8, 8, u"link");
        InstallTimelineLinks();
        InstallTimelineHooks();
        mClip->mCurrentLayer->mFirstFrame = 0;
        mClip->mCurrentLayer->mLastFrame = 9;
        GetTimelineLayers().Attach(nullptr, 400, 200);
        RebuildActionTable();
    }
    void TearDown() override {
        GetTimelineLayers().ClearDraggedRange();
        GetTimelineLayers().TakeRedrawRequests();
        GetTimelineLayers().Detach();
        nTimeline::InstallHooks(nullptr);
        SetTimelineDnDImagePopupQuery(nullptr);
        nTimelineMenus::InstallHooks(nullptr);
        nFrameScope::InstallHooks(nullptr);
        nToolkit::InstallHooks(nullptr);
        SetNotesStripRenderer(nullptr);
        SetSelectionKind(kSelectionNone);
        GetTimelineNotes().SetClip(nullptr);
        ForgetTimelineViewState(mClip);
        FreeActionTable();
        cClipTest::TearDown();
        SetUiScale(mScale);
    }
    int32_t mScale = 1;
};

TEST_F(TimelineLink, LayerActionsReachTheRowsThroughTheirSeams) {
    cLayer* layer = mClip->mCurrentLayer;
    nTimeline::Hooks().SetDraggedRange(layer, 2, 5, false);
    EXPECT_EQ(GetTimelineLayers().GetDraggedRange().mLayerId, layer->mId);
    EXPECT_EQ(GetTimelineLayers().GetDraggedRange().mFrameCount, 5);
    nTimeline::Hooks().ClearDraggedRange();
    EXPECT_EQ(GetTimelineLayers().GetDraggedRange().mLayerId, 0);
    GetTimelineLayers().TakeRedrawRequests();
    nTimeline::Hooks().RedrawLayerRow(layer);
    ASSERT_EQ(GetTimelineLayers().GetRowsToRedraw().size(), 1u);
    EXPECT_EQ(GetTimelineLayers().GetRowsToRedraw()[0], layer->mId);
}

TEST_F(TimelineLink, TheDragPreviewSettingIsTheMainSetting) {
    GetMainSettings().timelineDnDImagePopup = true;
    EXPECT_TRUE(IsTimelineDnDImagePopup());
    GetMainSettings().timelineDnDImagePopup = false;
    EXPECT_FALSE(IsTimelineDnDImagePopup());
}

TEST_F(TimelineLink, ZoomFitAndNotesActionsRunFromTheActionTable) {
    cTimelineViewState& view = *GetTimelineViewState(mClip);
    view.mZoom = 0.5;
    RunActionList("ToggleTimeLineRatioIn");
    EXPECT_DOUBLE_EQ(view.mZoom, 0.55);
    RunActionList("ToggleTimeLineRatioOut,ToggleTimeLineRatioOut");
    EXPECT_DOUBLE_EQ(view.mZoom, 0.45);
    RunActionList("LayerFitHandle");
    EXPECT_DOUBLE_EQ(view.mZoom, 0.175);
    RunActionList("LayerFitLayer");
    EXPECT_DOUBLE_EQ(view.mZoom, (400.0 - 68.0) / 401.0);
    RunActionList("LayerFitImage");
    EXPECT_DOUBLE_EQ(view.mZoom, 1.0);
    GetTimelineNotes().SetClip(mClip);
    const bool before = GetTimelineNotes().GetDisplayProject();
    RunActionList("TLNoteToggleHud");
    EXPECT_NE(GetTimelineNotes().GetDisplayProject(), before);
    RunActionList("TLNoteToggleHud");
    EXPECT_EQ(GetTimelineNotes().GetDisplayProject(), before);
    RunActionList("TLNoteShowHud");
    EXPECT_TRUE(GetTimelineNotes().GetDisplayProject());
    RunActionList("TLNoteHideHud");
    EXPECT_FALSE(GetTimelineNotes().GetDisplayProject());
}

// A storyboard frame burns in the notes strip as the canvas shows it: over the image's bottom 200 rows, the frame's
// band tinted over the notes' background, nothing above.
TEST_F(TimelineLink, StoryboardFramesBurnInTheStripWithTheFramesBandAndTheBackground) {
    std::unique_ptr<cStoryboard> document(new cStoryboard(8, 8, 24.0, 1.0, 0, 0, false));
    cStoryboard::cDrawing* drawing = document->GetDrawingAt(0);
    ASSERT_NE(drawing, nullptr);
    cRGBABlock image(8, 300);
    EXPECT_EQ(BurnNotesStrip(drawing, image, 3), 0);
    const cRGBAPixel background = ArgbPixel(GetSchemeColor(2) | 0xff000000u);
    // A strip 8 wide puts the band at (8 - 40) / 10 = -3: the band covers it all, half-transparent light red.
    const cRGBAPixel shown = image.Row(299)[4];
    EXPECT_EQ(shown.a, 255);
    EXPECT_GT(shown.r, background.r / 2);
    EXPECT_NE(shown, background);
    EXPECT_EQ(image.Row(100)[4], image.Row(299)[4]) << "the top of the strip";
    EXPECT_EQ(image.Row(99)[4].a, 0) << "above the strip";
}

TEST_F(TimelineLink, TheMarkMenuShowsTheGroupsWithTheirSwatches) {
    cLayerColorGroups groups;
    cAIMenu menu;
    nTimelineMenus::Hooks().FillColorGroupMenu(groups, menu, 3, 100000);
    ASSERT_EQ(menu.mCount, 15);
    EXPECT_EQ(menu.mItems[3].id, 100003);
    EXPECT_NE(menu.mItems[3].flags & kMenuItemMarked, 0u);
    EXPECT_EQ(menu.mItems[3].icon, GetColorGroupSwatch(3));
    EXPECT_NE(menu.mItems[3].icon, nullptr);
    EXPECT_EQ(menu.mItems[14].id, 100014);
    FreeColorGroupSwatches();
}

// The clip panel is marked for its idle redraw; Refresh takes the mark (the panel is not shown here).
bool TakeClipPanelRedraw() {
    const bool dirty = GetClipPanel().IsDirty();
    GetClipPanel().Refresh();
    return dirty;
}

TEST_F(TimelineLink, NavigationBringsTheFrameIntoViewAndRedrawsTheRows) {
    mClip->mCurrentLayer->mLastFrame = 999;
    cTimelineViewState& view = *GetTimelineViewState(mClip);
    view.mZoom = 1.0;
    view.mHorizontalScroll = 0;
    // Forward far, back to the start, to the last frame and into the middle: each time the frame's column lies
    // inside the 400 pixels of the time bars afterwards.
    for (const int32_t frame : {500, 0, 999, 250, 251}) {
        TakeClipPanelRedraw();
        const int32_t before = view.mHorizontalScroll;
        GoToFrame(nullptr, frame, kSelectPlain, false);
        EXPECT_EQ(mClip->mCurrentFrame, frame);
        const double left = view.FrameToPixel(frame);
        EXPECT_GE(left, 0.0) << frame;
        EXPECT_LE(left + view.PixelsPerFrame(), 400.0) << frame;
        // A scroll redraws every row and marks the panel for its redraw.
        if (view.mHorizontalScroll != before) {
            EXPECT_TRUE(GetTimelineLayers().IsFullRedrawPending()) << frame;
            EXPECT_TRUE(TakeClipPanelRedraw()) << frame;
        }
        GetTimelineLayers().TakeRedrawRequests();
    }
    // A selection of images redraws the current layer's time bar.
    EXPECT_EQ(SelectImageRange(40, 30), 11);
    ASSERT_FALSE(GetTimelineLayers().GetRowsToRedraw().empty());
    EXPECT_EQ(GetTimelineLayers().GetRowsToRedraw()[0], mClip->mCurrentLayer->mId);
    EXPECT_TRUE(TakeClipPanelRedraw());
    // Making the current layer the layer selection redraws the panel's rows.
    RunActionList("LayerSelectCurrentLayer");
    EXPECT_EQ(mClip->mCurrentLayer->mSelected, 1);
    EXPECT_TRUE(TakeClipPanelRedraw());
}

// The layer panel's step value is the scrub duration setting.
TEST_F(TimelineLink, ScrubStepIsThePanelSetting) {
    const double scrub = GetAudioScrubDuration();
    SetAudioScrubDuration(0.25);
    EXPECT_DOUBLE_EQ(nFrameScope::Hooks().GetLayerPanelStepValue(), 0.25);
    SetAudioScrubDuration(scrub);
}

// A clip closed while the notes and sound strips are bound to it leaves them unbound: binding the next clip must
// not write the notes' settings into the closed one (a use after free).
TEST_F(TimelineLink, ClosingAClipUnbindsTheStripsThatShowIt) {
    cMultiProject* other = new cMultiProject(8, 8, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    GetTimelineNotes().SetView(other, 0.0, 40.0);
    GetTimelineAudio().SetOwner(other);
    cMultiProject::Close(other);
    EXPECT_EQ(GetTimelineNotes().GetClip(), nullptr);
    EXPECT_EQ(GetTimelineAudio().GetOwner(), nullptr);
    // Binding the open clip again and redrawing the rows and strips works on live objects only.
    GetTimelineNotes().SetView(mClip, 0.0, 40.0);
    GetTimelineAudio().SetOwner(mClip);
    GetTimelineLayers().Refresh(true);
    GetTimelineLayers().DrawRowBars();
    GetClipPanel().Refresh();
    EXPECT_EQ(GetTimelineNotes().GetClip(), mClip);
    GetTimelineAudio().SetOwner(nullptr);
}

} // namespace
