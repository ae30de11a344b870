#include "mainwindow/diagnostics_menu.h"

#include <gtest/gtest.h>

#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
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
        RunDiagnosticFunction(cWString(u"12"));
        EXPECT_DOUBLE_EQ(GetSubPixelZoomRatio(), c.expected);
        EXPECT_EQ(FindModalRequester(), nullptr);
        ResetInputQueue();
    }
}

} // namespace
