// The active animation panel as the program wires it: the effect-stack panel installs the key list of its filter,
// the timeline's key lane draws that list's keys, and a change of the current frame moves the list's time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/effect_stack_link.h"
#include "app/timeline_link.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "mainwindow/display_modes.h"
#include "platform/testing/temp_folder.h"
#include "timeline/internal/timeline_test_support.h"
#include "timeline/timeline_bar_drawing.h"
#include "timeline/timeline_hooks.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_view_state.h"

namespace {

class ActiveAnimPanelLink : public cClipTest {
protected:
    void SetUp() override {
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(8, 8, u"anim");
        InstallTimelineLinks();
        InstallTimelineHooks();
        InstallEffectStackLinks();
        InstallDisplayModeObserver();
        mClip->mCurrentLayer->mFirstFrame = 0;
        mClip->mCurrentLayer->mLastFrame = 14;
        GetTimelineLayers().Attach(nullptr, 700, 200);
    }
    void TearDown() override {
        CloseEffectStackPanel();
        UninstallEffectStackLinks();
        GetTimelineLayers().TakeRedrawRequests();
        GetTimelineLayers().Detach();
        GetTimelineLayers().SetTracks(cTimelineTracks());
        nTimeline::InstallHooks(nullptr);
        SetTimelineDnDImagePopupQuery(nullptr);
        nTimelineMenus::InstallHooks(nullptr);
        nFrameScope::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        InstallKeyListHooks(nullptr);
        nFilterStack::InstallAnimationTimeHook(nullptr);
        ForgetTimelineViewState(mClip);
        cClipTest::TearDown();
        SetUiScale(mScale);
    }

    // Pixels of the key colours in the key lane (below the time bar) of the current layer's row at the frame.
    int32_t KeyMarkPixels(const cRGBABlock& row, int32_t frame) {
        const cTimelineViewState* view = GetTimelineLayers().GetView();
        const double w = nTimelineGeometry::FrameWidth(view->mZoom);
        const int32_t x = int32_t((frame + 0.5) * w) - view->mHorizontalScroll;
        const uint32_t plain = GetSchemeColor(17);
        const uint32_t selected = GetSchemeColor(34);
        int32_t count = 0;
        for (int32_t y = 41 + 19; y < row.Height(); ++y) {
            const uint32_t pixel = nTimelineTest::At(row, x, y);
            count += pixel == plain || pixel == selected ? 1 : 0;
        }
        return count;
    }

    int32_t mScale = 1;
};

TEST_F(ActiveAnimPanelLink, TheKeyLaneShowsTheFilterKeysAndTheListFollowsTheCurrentFrame) {
    cTempFolder folder;
    const std::string stackFile = folder.Path() + "/keys.stack";
    // A stack with one filter whose parameter has keys at frames 1 and 10, stored as the StackSave command stores it.
    nFilterStack::cStackGUI* panel = nFilterStack::cStackGUI::Current();
    ASSERT_NE(panel, nullptr);
    OpenEffectStackPanel();
    nFilterStack::cFilter* made =
        CreateFilter(nFilterStack::cFSFBlender::StaticClassAUID(), cGUID(), panel->Stack(), nullptr);
    ASSERT_NE(made, nullptr);
    panel->Stack()->AddFilter(made);
    ASSERT_GT(made->ParameterCount(), 0);
    nFilterStack::cParameter* parameter = made->Parameter(0);
    for (double time : {1.0, 10.0}) {
        parameter->SetTime(time, false);
        parameter->ToggleKey();
    }
    ASSERT_EQ(made->KeyList()->KeyCount(0), 2);
    // The parameter's time change moved the clip through the active panel.
    EXPECT_EQ(mClip->mCurrentFrame, 10);
    ASSERT_TRUE(panel->SaveStackToFile(cFilePath(Wide(stackFile))));
    panel->ClearAll();
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), panel->Stack()->Keys()); // no filter: the stack's own list (or none)

    // Loading the stack while the panel is open makes the loaded filter's list the active one.
    ASSERT_TRUE(panel->LoadStackFromFile(cFilePath(Wide(stackFile))));
    ASSERT_EQ(panel->Stack()->FilterCount(), 1);
    cKeyList* keys = panel->Stack()->FilterAt(0)->KeyList();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), keys);
    ASSERT_EQ(keys->KeyCount(0), 2);
    EXPECT_TRUE(GetTimelineLayers().GetTracks().mPanelActive);

    // The timeline draws key marks at frames 1 and 10 of the current layer's key lane, and none between.
    cTimelineViewState* view = GetTimelineLayers().GetView();
    ASSERT_NE(view, nullptr);
    cRGBABlock row(700, 79);
    RefreshLayerRowImage(row, mClip, mClip->mCurrentLayer, *view, GetTimelineLayers().GetTracks());
    EXPECT_GT(KeyMarkPixels(row, 1), 0);
    EXPECT_GT(KeyMarkPixels(row, 10), 0);
    EXPECT_EQ(KeyMarkPixels(row, 5), 0);

    // A change of the current frame moves the key list's time.
    ASSERT_EQ(GoToFrame(nullptr, 4, kSelectPlain, false), 1);
    EXPECT_DOUBLE_EQ(keys->currentTime, 4.0);
    ASSERT_EQ(GoToFrame(nullptr, 7, kSelectPlain, false), 1);
    EXPECT_DOUBLE_EQ(keys->currentTime, 7.0);

    // Closing the panel leaves the key lane without a list.
    CloseEffectStackPanel();
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), nullptr);
    EXPECT_FALSE(GetTimelineLayers().GetTracks().mPanelActive);
}

} // namespace
