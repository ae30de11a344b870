#include "app/timeline_link.h"

#include <gtest/gtest.h>

#include "app/color_groups_window.h"
#include "app/main_settings.h"
#include "document/color_groups.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "mainwindow/action_table.h"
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

} // namespace
