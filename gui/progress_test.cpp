#include "gui/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/test_helpers.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/program_settings.h"

namespace {

std::vector<std::string> gStatusTexts;
std::vector<double> gStatusProgress;

std::string LastStatusText() {
    return gStatusTexts.empty() ? "(none)" : gStatusTexts.back();
}
double LastStatusProgress() {
    return gStatusProgress.empty() ? -1 : gStatusProgress.back();
}

// The label of a static text, or "(none)".
std::string Label(const cAIRequester* window, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, id);
    return gadget == nullptr ? "(none)" : CutToChars(gadget->mLabel);
}

class ProgressTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->SetFocus(true);
        ResetProgress();
        gStatusTexts.clear();
        gStatusProgress.clear();
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gStatusTexts.push_back(CutToChars(text));
        };
        hooks.setInfoBarProgress = [](double fraction) { gStatusProgress.push_back(fraction); };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
    }
    void TearDown() override {
        ResetProgress();
        CloseLockMessage();
        SetProgressWindowEnabled(true);
        nBase::nUserInteraction::SetMainWindowHooks({});
        cRequesterScreenTest::TearDown();
    }
    // Moves the clock past the poll interval of the pending key scan.
    void PassPollInterval() {
        sClock += 200;
        mDisplay->AdvanceClock(200);
    }

    static inline int64_t sClock = 1000000;
};

TEST_F(ProgressTest, UpdatesRedrawOnlyPerHalfPercent) {
    OpenProgress(cWString(u"Saving"));
    ASSERT_TRUE(IsProgressWindowOpen());
    struct cCase {
        int32_t position;
        int32_t total;
        bool draws;
    };
    const cCase cases[] = {
        {1, 1000, true},  // the first update after opening always draws
        {2, 1000, false}, // 0.001 from the last drawn fraction
        {7, 1000, true},  // 0.006
        {9, 1000, false}, // 0.002 from 0.007
        {500, 0, false},  // no total
        {500, -3, false}, // no total
        {1000, 1000, true},
    };
    for (const cCase& c : cases) {
        gStatusProgress.clear();
        EXPECT_EQ(UpdateProgress(c.position, c.total), 0);
        EXPECT_EQ(gStatusProgress.size(), c.draws ? 1u : 0u) << c.position << "/" << c.total;
    }
    EXPECT_EQ(LastStatusText(), " (100%)");
    CloseProgress();
    EXPECT_FALSE(IsProgressWindowOpen());
    EXPECT_EQ(LastStatusProgress(), 0.0);
}

TEST_F(ProgressTest, WindowSizeFollowsTheLines) {
    struct cCase {
        const char16_t* text;
        int32_t lines;
        int32_t height;
    };
    const cCase cases[] = {
        {u"One", 1, 45},
        {u"One\nTwo\nThree", 3, 83},
        {u"", 1, 45},
    };
    for (const cCase& c : cases) {
        OpenProgress(cWString(c.text));
        cAIRequester* window = GetProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->mInnerHeight, c.height) << CutToChars(cWString(c.text));
        EXPECT_EQ(window->mInnerWidth, 191); // short lines keep the smallest width
        EXPECT_EQ(window->mLevel, -1);
        EXPECT_TRUE(window->mOpen && window->mShown);
        for (int32_t i = 0; i < c.lines; ++i)
            EXPECT_TRUE(window->HasGadget(10000 + i));
        EXPECT_FALSE(window->HasGadget(10000 + c.lines));
        EXPECT_TRUE(window->HasGadget(10));
    }
    // Each OpenProgress replaces the window before it.
    EXPECT_EQ(GetRequesterRegistry().Count(), 1);
}

TEST_F(ProgressTest, NestedGaugesShowTheCombinedFraction) {
    cAIGauge outer(cWString(u"Export"), true, false);
    outer.SetTotal(4);
    ASSERT_TRUE(IsProgressWindowOpen());
    EXPECT_FALSE(outer.SetPosition(1));
    {
        cAIGauge inner(cWString(u"Frame"), false, false);
        inner.SetTotal(2);
        EXPECT_EQ(GetProgressSuppression(), 2);
        EXPECT_FALSE(inner.SetPosition(1));
        EXPECT_EQ(GetProgressSuppression(), 2);
        EXPECT_EQ(LastStatusText(), "Frame (37%)");
        EXPECT_DOUBLE_EQ(LastStatusProgress(), 0.375);

        // The bar's done part ends at 37.5 % of its width.
        cRGBABlock* bar = cAIRequester::GetGadgetImage(GetProgressWindow(), 10, false);
        ASSERT_NE(bar, nullptr);
        const int32_t done = bar->Width() * 3 / 8;
        const cRGBAPixel fill = ArgbPixel(GetSchemeColor(34));
        EXPECT_EQ(bar->Pixels()[done - 1], fill);
        EXPECT_EQ(bar->Pixels()[done + 1].a, 0);
    }
    // The outer gauge is alone again: its own fraction.
    EXPECT_EQ(GetProgressSuppression(), 1);
    EXPECT_FALSE(outer.SetPosition(3));
    EXPECT_EQ(LastStatusText(), "Export (75%)");
    EXPECT_TRUE(IsProgressWindowOpen());
}

TEST_F(ProgressTest, TotalsBelowOneCountAsOne) {
    for (int32_t total : {0, -5, 1}) {
        cAIGauge outer(cWString(u"Outer"), true, false);
        outer.SetTotal(2);
        outer.SetPosition(1);
        cAIGauge inner(cWString(u"Inner"), false, false);
        inner.SetTotal(total);
        EXPECT_EQ(inner.GetTotal(), 1);
        // A whole step of the outer gauge: (1 + 1/1) / 2.
        inner.SetPosition(1);
        EXPECT_EQ(LastStatusText(), "Inner (100%)") << total;
    }
}

TEST_F(ProgressTest, StatusBarOnlyGaugeOpensNoWindow) {
    {
        cAIGauge gauge(cWString(u"Scan"), false, true);
        gauge.SetTotal(4);
        EXPECT_FALSE(gauge.SetPosition(2));
        EXPECT_FALSE(IsProgressWindowOpen());
        EXPECT_EQ(LastStatusText(), "Scan (50%)");
        EXPECT_DOUBLE_EQ(LastStatusProgress(), 0.5);
    }
    EXPECT_EQ(GetProgressSuppression(), 0);
    EXPECT_FALSE(IsProgressReporting());
    EXPECT_EQ(LastStatusProgress(), 0.0);
}

TEST_F(ProgressTest, GaugeOptionOffKeepsProgressInTheStatusBar) {
    SetProgressWindowEnabled(false);
    cAIGauge gauge(cWString(u"Load"), true, false);
    gauge.SetPosition(1);
    EXPECT_FALSE(IsProgressWindowOpen());
    EXPECT_EQ(LastStatusText(), "Load");
}

TEST_F(ProgressTest, StopKeysEndTheWork) {
    struct cCase {
        const char* name;
        uint32_t keySym;
        const char* text;
        bool stops;
    };
    const cCase cases[] = {
        {"space", 0x20, " ", true},
        {"delete", 0xffff, "", true},
        {"escape", 0xff1b, "\x1b", true},
        {"letter", 'x', "x", false},
    };
    for (const cCase& c : cases) {
        {
            cAIGauge gauge(cWString(u"Render"), true, false);
            gauge.SetTotal(100);
            EXPECT_FALSE(gauge.SetPosition(1)) << c.name;
            mDisplay->PushKey(c.keySym, true, c.text);
            mDisplay->PushKey(c.keySym, false);
            PassPollInterval();
            EXPECT_EQ(gauge.SetPosition(10), c.stops) << c.name;
            EXPECT_EQ(IsProgressStopped(), c.stops) << c.name;
            // The flag stays until the progress closes.
            PassPollInterval();
            EXPECT_EQ(gauge.SetPosition(20), c.stops) << c.name;
        }
        // The last gauge's end clears it.
        EXPECT_FALSE(IsProgressStopped()) << c.name;
        EXPECT_FALSE(IsProgressWindowOpen()) << c.name;
    }
}

TEST_F(ProgressTest, SuspendedProgressDrawsNothingButKeepsTheStopFlag) {
    OpenProgress(cWString(u"Copy"));
    UpdateProgress(1, 10);
    mDisplay->PushKey(0x20, true, " ");
    PassPollInterval();
    EXPECT_EQ(UpdateProgress(5, 10), 1);

    SuspendProgress();
    gStatusTexts.clear();
    gStatusProgress.clear();
    OpenProgress(cWString(u"Other"));
    EXPECT_EQ(UpdateProgress(9, 10), 1);
    CloseProgress();
    EXPECT_TRUE(gStatusTexts.empty());
    EXPECT_TRUE(gStatusProgress.empty());
    EXPECT_TRUE(IsProgressWindowOpen());
    EXPECT_TRUE(IsProgressStopped());

    ResumeProgress();
    ResumeProgress(); // never below 0
    EXPECT_EQ(GetProgressSuppression(), 0);
    CloseProgress();
    EXPECT_FALSE(IsProgressStopped());
    EXPECT_FALSE(IsProgressWindowOpen());
}

TEST_F(ProgressTest, ResetRecoversFromUnbalancedSuspensions) {
    SuspendProgress();
    SuspendProgress();
    ResetProgress();
    EXPECT_EQ(GetProgressSuppression(), 0);
    OpenProgress(cWString(u"Again"));
    EXPECT_TRUE(IsProgressWindowOpen());
}

TEST_F(ProgressTest, GaugeShowHideAndRetitle) {
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(CreateProgressGauge());
    EXPECT_FALSE(IsProgressWindowOpen());
    gauge->SetTitle(cWString(u"First"));
    gauge->Show();
    ASSERT_TRUE(IsProgressWindowOpen());
    EXPECT_EQ(Label(GetProgressWindow(), 10000), "First");
    gauge->SetTitle(cWString(u"Second"));
    ASSERT_TRUE(IsProgressWindowOpen());
    EXPECT_EQ(Label(GetProgressWindow(), 10000), "Second");
    EXPECT_EQ(GetProgressSuppression(), 1);
    gauge->Hide();
    EXPECT_FALSE(IsProgressWindowOpen());
    EXPECT_EQ(GetProgressSuppression(), 1);
    gauge.reset();
    EXPECT_EQ(GetProgressSuppression(), 0);
}

TEST_F(ProgressTest, LockMessageWindowFollowsTheScreenLock) {
    cInputStateSeams seams;
    seams.showLockMessage = ShowLockMessage;
    seams.closeLockMessage = CloseLockMessage;
    SetInputStateSeams(seams);
    LockScreen(cWString(u"Working\nPlease wait"));
    cAIRequester* window = GetLockMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->mOpen && window->mShown);
    EXPECT_EQ(Label(window, 10000), "Working");
    EXPECT_EQ(Label(window, 10001), "Please wait");
    EXPECT_EQ(cAIRequester::FindGadget(window, cAIRequester::kTitleGadget), nullptr);
    // Progress calls never touch it.
    OpenProgress(cWString(u"Busy"));
    CloseProgress();
    EXPECT_EQ(GetLockMessageWindow(), window);
    // A second message replaces the first.
    ShowLockMessage(cWString(u"Still"));
    EXPECT_EQ(GetRequesterRegistry().Count(), 1);
    UnlockScreen();
    EXPECT_EQ(GetLockMessageWindow(), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    SetInputStateSeams({});
}

} // namespace
