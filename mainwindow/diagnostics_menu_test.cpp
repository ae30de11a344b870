#include "mainwindow/diagnostics_menu.h"

#include <gtest/gtest.h>

#include "foundation/internal/text_test_support.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "playback/remote_control.h"
#include "projectwindow/canvas_drawing.h"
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
        EXPECT_EQ(FindModalRequester(), nullptr);
        ResetInputQueue();
    }
}

// Selector 57 turns the playback trace on, and nothing but the whole text selects it; running it again leaves it on.
TEST_F(DiagnosticsMenuTest, SelectorFiftySevenTurnsThePlaybackTraceOnForGood) {
    const struct {
        const char16_t* text;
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

} // namespace
