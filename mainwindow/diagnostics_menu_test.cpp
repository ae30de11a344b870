/*
 * Runs selector texts through RunMagicNumber on a test display and checks their effects in the
 * settings, messages and managers the chosen functions change. Keys for a modal request are queued
 * before the call, because the call returns only once the request has closed. The fixture saves
 * and restores the zoom ratio and resets the menu and the input queue, so these do not carry over
 * into the next test.
 */
#include "mainwindow/diagnostics_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "network/socket_client.h"
#include "playback/remote_control.h"
#include "projectwindow/canvas_drawing.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_user.h"
#include "shell/input_queue.h"

namespace {

class DiagnosticsMenuTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        mSavedRatio = GetSubPixelZoomRatio();
    }
    void TearDown() override {
        // The ratio outlives a test, so the saved value goes back first; the base class, which
        // owns the screen, is torn down last.
        StoreSubPixelZoomRatio(mSavedRatio);
        ResetDiagnostics();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    double mSavedRatio = 1.5;
};

// Selector 12 asks the ratio in percent: OK sets it (clamped to the range), Escape keeps it.
TEST_F(DiagnosticsMenuTest, SelectorTwelveAsksAndSetsTheSubPixelZoomRatio) {
    struct cCase {
        const char* typed;
        bool confirm;
        double expected;
    };
    // The rounds build on each other: 250 percent is 2.5, 20000 is clamped to 100.0, and the last
    // round expects that same 100.0 because Escape must not store the typed 75.
    const cCase cases[] = {
        {"250", true, 2.5},
        {"0", true, 0.0},
        {"20000", true, 100.0},
        {"75", false, 100.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.typed);
        QueueFieldText(*mDisplay, c.typed);
        if (c.confirm) {
            QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
        } else {
            // The first Escape reverts the field, the second cancels.
            QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
            QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
        }
        RunMagicNumber(cWString(u"12"));
        EXPECT_DOUBLE_EQ(GetSubPixelZoomRatio(), c.expected);
        // A request still open here would take the keys meant for the next round.
        EXPECT_EQ(FindModalRequester(), nullptr);
        ResetInputQueue();
    }
}

// Selector 57 turns the playback trace on, and nothing but the whole text selects it; running it again leaves it on.
TEST_F(DiagnosticsMenuTest, SelectorFiftySevenTurnsThePlaybackTraceOnForGood) {
    const struct {
        const char16_t* text;
        // The expected state after the step. Blanks and extra digits must not match, and the
        // closing "19" shows that an unrelated selector leaves the trace on.
        bool on;
    } steps[] = {{u"57 ", false}, {u"577", false}, {u" 57", false}, {u"57", true}, {u"57", true}, {u"19", true}};
    EXPECT_FALSE(cRemoteControl::GetDiagnostics());
    for (const auto& step : steps) {
        RunMagicNumber(cWString(step.text));
        EXPECT_EQ(cRemoteControl::GetDiagnostics(), step.on) << Narrow(cWString(step.text));
    }
    ResetDiagnostics();
    EXPECT_FALSE(cRemoteControl::GetDiagnostics());
}

// The warning hook is a plain function and cannot capture, so it collects its texts in this static
// list. A test clears the list before using it.
std::vector<std::string>& ShownMessages() {
    static std::vector<std::string> shown;
    return shown;
}

void RecordShown(const cWString& text, const cWString&) {
    ShownMessages().push_back(Narrow(text));
}

// The share client's host check: switched by two selectors, each saying so once the switch reads back as written.
TEST_F(DiagnosticsMenuTest, TwoSelectorsSwitchTheHostCheckBeforeConnecting) {
    nBase::nUserInteraction::SetWarningHook(&RecordShown);
    ShownMessages().clear();
    // The check starts out skipped, so the first selector has something to change, and the second
    // brings back the starting state.
    EXPECT_TRUE(nSocket::GetSkipIPCheck());
    RunMagicNumber(cWString(u"checkipfirst on"));
    EXPECT_FALSE(nSocket::GetSkipIPCheck());
    RunMagicNumber(cWString(u"checkipfirst off"));
    EXPECT_TRUE(nSocket::GetSkipIPCheck());
    EXPECT_EQ(ShownMessages(),
              (std::vector<std::string>{"CheckIPFirst is now enabled", "CheckIPFirst is now disabled"}));
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

// The share demonstration lists five users with their past transfers.
TEST_F(DiagnosticsMenuTest, TheShareDemonstrationListsFiveUsersWithTheirTransfers) {
    RunMagicNumber(cWString(u"share demo"));
    cShareManager* manager = cShareManager::Get();
    // Stops the test on a wrong count, since the fifth user is fetched by index below.
    ASSERT_EQ(manager->CountUsers(), 5);
    nBase::cArrayRCA<cShareUser>* users = manager->SnapshotUsers();
    std::vector<std::pair<int32_t, int32_t>> jobs;
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* user = static_cast<cShareUser*>(users->Get(i));
        jobs.emplace_back(user->CountSendServices(), user->CountReceiveServices());
    }
    // Each pair holds one user's sends and receives, in list order.
    EXPECT_EQ(jobs, (std::vector<std::pair<int32_t, int32_t>>{{4, 2}, {2, 2}, {4, 0}, {0, 4}, {4, 0}}));
    auto* fifth = static_cast<cShareUser*>(users->Get(4));
    EXPECT_EQ(fifth->mName, cWString(u"Corvana_User 5"));
    EXPECT_TRUE(fifth->GetSendService(1)->IsFailed());
    EXPECT_TRUE(fifth->GetSendService(3)->IsCompleted());
    for (int32_t i = 0; i < users->Count(); ++i)
        static_cast<cShareUser*>(users->Get(i))->PurgeServices(true);
    // The snapshot is released by its receiver, after the users' services are purged and before
    // the manager goes.
    nBase::cRefCountObject::Release(users);
    cShareManager::Destroy();
}

} // namespace
