#include "mainwindow/display_demos.h"

#include <gtest/gtest.h>

#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "shell/input_queue.h"

namespace {

class DisplayDemosTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
    }
    void TearDown() override {
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    // A few keys that are no stop key, one a frame, then the stop key.
    void QueueFramesThenStop(const char* stop) {
        QueueKey(*mDisplay, '+', "+");
        for (int32_t i = 0; i < 6; ++i)
            QueueKey(*mDisplay, 'a', "a");
        QueueKey(*mDisplay, stop[0] == 27 ? nPlatform::kKeyEscape : uint32_t(stop[0]), stop);
    }
};

// Every demo runs its frames until Escape or a space is typed, and returns.
TEST_F(DisplayDemosTest, EachDemoEndsOnAStopKey) {
    const struct {
        const char* name;
        void (*run)();
        const char* stop;
    } demos[] = {{"starfield", RunStarfieldDemo, " "},
                 {"fireworks", RunFireworksDemo, "\x1b"},
                 {"bouncing lines", RunBouncingLinesDemo, " "}};
    for (const auto& demo : demos) {
        SCOPED_TRACE(demo.name);
        QueueFramesThenStop(demo.stop);
        demo.run();
        ResetInputQueue();
    }
}

// The bouncing lines' generator keeps its state from one run to the next.
TEST_F(DisplayDemosTest, TheBouncingLinesGeneratorGoesOnFromRunToRun) {
    const uint32_t start = GetBouncingLinesSeed();
    QueueFramesThenStop(" ");
    RunBouncingLinesDemo();
    const uint32_t afterFirst = GetBouncingLinesSeed();
    EXPECT_NE(afterFirst, start) << "1000 lines were born";
    QueueFramesThenStop(" ");
    RunBouncingLinesDemo();
    EXPECT_NE(GetBouncingLinesSeed(), afterFirst);
    SetBouncingLinesSeed(start);
}

} // namespace
