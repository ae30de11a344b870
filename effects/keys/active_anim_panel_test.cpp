#include "effects/keys/active_anim_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/frame_scope.h"
#include "effects/keys/key_list.h"

namespace {

// A list with one real track; its time-change hook counts how often the list was moved while no batch was open.
class ActiveAnimPanel : public ::testing::Test {
protected:
    void SetUp() override {
        mList = CreateKeyList("Anim", nullptr);
        ASSERT_NE(mList, nullptr);
        mList->CreateTrack(7, "Opacity", kKeyTypeReal, cKeyArgs::Real(0));
        mList->timeHook = [](cKeyList*) { ++sTimeCalls; };
        sTimeCalls = 0;
    }
    void TearDown() override {
        nKeyAnim::SetActiveAnimPanel(nullptr);
        while (nKeyAnim::SuspendActiveAnimPanel(false) > 0) {
        }
        cKeyList::Destroy(mList);
    }
    static inline int32_t sTimeCalls = 0;
    cKeyList* mList = nullptr;
};

TEST_F(ActiveAnimPanel, InstallsTheListForTheTimelineAndForgetsADestroyedOne) {
    nKeyAnim::SetActiveAnimPanel(mList);
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), mList);
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    ASSERT_NE(panel, nullptr);
    // Keys at 1 and 10 show as the panel's only track.
    mList->SetTime(1, true);
    mList->AddKey(7);
    mList->SetTime(10, true);
    mList->AddKey(7);
    EXPECT_EQ(panel->GetTrackCount(), 1);
    ASSERT_EQ(panel->GetKeyCount(1), 2);
    EXPECT_DOUBLE_EQ(panel->GetKeyTime(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(panel->GetKeyTime(1, 1), 10.0);
    // Without hooks a notification moves the list itself.
    nKeyAnim::NotifyActiveAnimPanel(4);
    EXPECT_DOUBLE_EQ(mList->currentTime, 4.0);
    EXPECT_DOUBLE_EQ(panel->GetTime(), 4.0);
    // A destroyed list never stays active.
    cKeyList::Destroy(mList);
    mList = nullptr;
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), nullptr);
    EXPECT_EQ(nAnimPanels::GetActiveAnimPanel(), nullptr);
}

TEST_F(ActiveAnimPanel, HooksReplaceTheListsOwnTimeAndSetActiveClearsThem) {
    std::vector<double> notified;
    std::vector<double> after;
    int32_t refreshes = 0;
    mList->SetTime(3, true);
    nKeyAnim::SetActiveAnimPanelWithHooks(
        mList, [&](double t) { notified.push_back(t); }, [&](double t) { after.push_back(t); },
        [](double) { return 9.0; }, [&] { ++refreshes; });
    EXPECT_DOUBLE_EQ(mList->currentTime, 3.0); // installing with hooks leaves the time alone
    nKeyAnim::NotifyActiveAnimPanel(5);
    EXPECT_EQ(notified, std::vector<double>{5.0});
    EXPECT_DOUBLE_EQ(mList->currentTime, 3.0);
    // The mapped time is shown; the after-hook gets the requested one.
    EXPECT_DOUBLE_EQ(nKeyAnim::GoToActiveAnimTime(12.7), 9.0);
    EXPECT_EQ(after, std::vector<double>{12.7});
    // A refresh holds notifications: one arriving from the hook is only counted.
    nKeyAnim::SetActiveAnimPanelWithHooks(
        mList, [&](double t) { notified.push_back(t); }, nullptr, nullptr,
        [&] {
            ++refreshes;
            nKeyAnim::NotifyActiveAnimPanel(6);
        });
    nKeyAnim::RefreshActiveAnimPanel();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(notified, std::vector<double>{5.0});
    EXPECT_DOUBLE_EQ(nKeyAnim::GoToActiveAnimTime(12.7), 12.7); // no mapping now
    // SetActiveAnimPanel drops the hooks; a refresh then does nothing.
    nKeyAnim::SetActiveAnimPanel(mList);
    nKeyAnim::RefreshActiveAnimPanel();
    EXPECT_EQ(refreshes, 1);
    nKeyAnim::NotifyActiveAnimPanel(2);
    EXPECT_EQ(notified, std::vector<double>{5.0});
    EXPECT_DOUBLE_EQ(mList->currentTime, 2.0);
}

TEST_F(ActiveAnimPanel, SuspensionsNestHoldTheListAndDeliverOnceAtTheEnd) {
    std::vector<double> notified;
    nKeyAnim::SetActiveAnimPanelWithHooks(
        mList, [&](double t) { notified.push_back(t); }, nullptr, nullptr, nullptr);
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(true), 1);
    EXPECT_EQ(mList->batchDepth, 1u);
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(true), 2);
    EXPECT_EQ(mList->batchDepth, 1u); // only the outermost begin opens a batch
    nKeyAnim::NotifyActiveAnimPanel(3);
    nKeyAnim::NotifyActiveAnimPanel(4);
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(false), 1);
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(mList->batchDepth, 1u);
    // The last end closes the batch and delivers one notification for the current frame (0 without a clip).
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(false), 0);
    EXPECT_EQ(mList->batchDepth, 0u);
    EXPECT_EQ(notified, std::vector<double>{0.0});
    // An end without a begin stays at depth 0 and delivers nothing when nothing is pending.
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(false), 0);
    EXPECT_EQ(notified.size(), 1u);
    // Without a list a notification only counts, and ending a suspension counts it again.
    nKeyAnim::SetActiveAnimPanel(nullptr);
    nKeyAnim::NotifyActiveAnimPanel(8);
    EXPECT_EQ(nKeyAnim::SuspendActiveAnimPanel(false), 0);
    nKeyAnim::SetActiveAnimPanel(mList);
    nKeyAnim::NotifyActiveAnimPanel(8);
    EXPECT_DOUBLE_EQ(mList->currentTime, 8.0);
    EXPECT_EQ(notified.size(), 1u);
}

} // namespace
