/*
 * Drives both tablet modes end to end on a headless display with a clock the tests set by hand. A
 * test builds a pen or pointer event, Deliver puts it on the display at a chosen time and drains
 * the input queue, and the test checks what came out. The modes keep their state between events,
 * so the deliveries within one test form a sequence in which order and times matter. The fixture
 * puts the clock, the queue and the two tablet settings back around each test.
 */
#include "shell/wintab_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"

namespace {

// The input clock in seconds. Only differences between times count, since the modes compare the
// present with the time of the last pen event.
double gNow = 100.0;
double TestClock() {
    return gNow;
}

// A pen report of the display: motion, or a press or release of a pen button (1 tip, 2 and 3 barrel).
nPlatform::cPlatformEvent Pen(int32_t kind, double x, double y, double pressure, uint32_t buttons, int32_t button = 0,
                              bool eraser = false) {
    // The buttons mask is what the hooks read for a pen event, while button only names the one
    // that changed. Pressure is marked valid even at 0, which is how a lifted pen is told from a
    // tool without pressure.
    nPlatform::cPlatformEvent event;
    event.kind = kind;
    event.button = button;
    event.x = int32_t(x);
    event.y = int32_t(y);
    event.tablet.present = true;
    event.tablet.deviceId = eraser ? 12 : 11;
    // The eraser gets another id than the tip, so a test can tell that the id reaches the queued
    // sample unchanged.
    event.tablet.cursorId = eraser ? ~12u : 11u;
    event.tablet.inverted = eraser ? 1 : 0;
    event.tablet.x = x;
    event.tablet.y = y;
    event.tablet.buttons = buttons;
    event.tablet.pressureValid = true;
    event.tablet.pressure = pressure;
    event.tablet.tiltValid = true;
    event.tablet.azimuth = 0.75;
    event.tablet.altitude = 0.5;
    return event;
}

// The tablet part keeps its defaults, so the hooks treat the event as the pointer's and not the
// pen's.
nPlatform::cPlatformEvent Mouse(int32_t kind, int32_t x, int32_t y, int32_t button = 0) {
    nPlatform::cPlatformEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

// What one queued event says.
struct cQueued {
    // Values copied out of a queued event, because Deliver deletes the event itself. A tabletMark
    // of 1 means that a tablet mode queued it, 0 that it came by the window's own pointer path.
    uint32_t kind;
    int32_t code;
    double x, y;
    uint32_t buttons;
    bool pressureValid;
    double pressure;
    int32_t tabletMark;
};

class WintabInputTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        gNow = 100.0;
        SetInputClock(TestClock);
        ResetInputQueue();
        InstallHeadlessDisplay();
        // A mode opens only if the display reports at least one tool, so the count is set before
        // the window exists.
        mDisplay->SetTabletCount(1);
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        // Tablet-position mode drops its samples while the window lacks the focus.
        mDisplay->SetFocus(true);
    }
    void TearDown() override {
        CloseHeadlessWindow();
        // The settings are globals that outlive the window, so they return to their defaults here
        // for the next test.
        SetSubTabletMode(false);
        SetWintabPreferred(true);
        SetInputClock(nullptr);
        ResetInputQueue();
    }
    // Delivers the event at a time on the input clock and answers what the queue holds afterwards.
    std::vector<cQueued> Deliver(const nPlatform::cPlatformEvent& event, double time) {
        // The clock moves first because the hooks read it while the event is being pumped.
        gNow = time;
        mDisplay->PushEvent(event);
        std::vector<cQueued> queued;
        while (cInputEvent* input = PumpAndPopInputEvent(1)) {
            queued.push_back({input->kind, input->code, input->pen.x, input->pen.y, input->pen.buttons,
                              input->pen.pressureValid != 0, input->pen.pressure, input->tabletMark});
            // Keeps the whole sample for checks on fields cQueued lacks. When nothing is queued it
            // still holds the sample of an earlier delivery.
            mLast = input->pen;
            DeleteInputEvent(input);
        }
        return queued;
    }
    cPenEvent mLast;
};

TEST_F(WintabInputTest, AModeOpensOnlyWhileTheDisplayHasTabletTools) {
    struct cCase {
        int32_t tools;
        bool subTablet, wintabPreferred, tabletOpen, mouseOpen;
    } cases[] = {
        {1, true, true, true, false},  {1, false, true, false, true},   {1, true, false, true, false},
        {0, true, true, false, false}, {0, false, false, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tools << c.subTablet << c.wintabPreferred);
        mDisplay->SetTabletCount(c.tools);
        // Each setter closes both contexts and starts again, so nothing carries over from the
        // previous case, and the state checked is the one after the second setter. With the driver
        // interface not preferred, a mode still opens by the fallback from the stylus service.
        SetWintabPreferred(c.wintabPreferred);
        SetSubTabletMode(c.subTablet);
        EXPECT_EQ(IsWintabTabletOpen(), c.tabletOpen);
        EXPECT_EQ(IsWintabMouseOpen(), c.mouseOpen);
    }
}

TEST_F(WintabInputTest, TabletPositionModeQueuesPenSamplesAndShutsTheMouseForASecond) {
    SetSubTabletMode(true);
    ASSERT_TRUE(IsWintabTabletOpen());
    using nPlatform::kEventButtonDown;
    using nPlatform::kEventButtonUp;
    using nPlatform::kEventMotion;
    // Each step builds on the ones before it. The mouse at 100.9 is 0.9 s after the pen and is
    // swallowed; at 102.5 it is 1.1 s after the pen event of 101.4 and passes.
    struct cStep {
        const char* what;
        nPlatform::cPlatformEvent event;
        double time;
        std::vector<cQueued> expected;
    } steps[] = {
        {"hovering: a move at the pen's sub-pixel position",
         Pen(kEventMotion, 10.25, 20.75, 0.0, 0),
         100.0,
         {{kInputPointerMove, 0, 10.25, 20.75, 0, true, 0.0, 1}}},
        {"the mouse within a second of the pen is swallowed", Mouse(kEventMotion, 300, 300), 100.9, {}},
        {"the tip touches: button 1 with the pressure",
         Pen(kEventButtonDown, 11.5, 21.125, 0.4, 1, 1),
         101.0,
         {{kInputButton, kButton1Pressed, 11.5, 21.125, 1, true, 0.4, 1}}},
        {"the mouse's own press of the same touch is swallowed", Mouse(kEventButtonDown, 11, 21, 1), 101.0, {}},
        {"lifted to pressure 0 with the tip still reported: button 1 released",
         Pen(kEventMotion, 12, 22, 0.0, 1),
         101.2,
         {{kInputButton, kButton1Released, 12, 22, 0, true, 0.0, 1}}},
        {"the barrel button with the tip down is button 2, not button 1",
         Pen(kEventButtonDown, 13, 23, 0.6, 3, 2),
         101.3,
         {{kInputButton, kButton2Pressed, 13, 23, 2, true, 0.6, 1}}},
        {"released",
         Pen(kEventMotion, 13, 23, 0.0, 0),
         101.4,
         {{kInputButton, kButton2Released, 13, 23, 0, true, 0, 1}}},
        {"a second after the last pen event the mouse is let through again",
         Mouse(kEventMotion, 40, 50),
         102.5,
         {{kInputPointerMove, 0, 40.5, 50.5, 0, false, 0.0, 0}}},
        {"and its buttons too",
         Mouse(kEventButtonDown, 40, 50, 1),
         102.6,
         {{kInputButton, kButton1Pressed, 40.5, 50.5, 1, false, 0.0, 0}}},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<cQueued> queued = Deliver(step.event, step.time);
        // Fatal on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(queued.size(), step.expected.size());
        for (size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i].kind, step.expected[i].kind);
            EXPECT_EQ(queued[i].code, step.expected[i].code);
            EXPECT_DOUBLE_EQ(queued[i].x, step.expected[i].x);
            EXPECT_DOUBLE_EQ(queued[i].y, step.expected[i].y);
            // Only the low three bits are compared, because the sample also carries the raw pen
            // bits. Tip and barrel together report 3, which becomes 0x30 and then 0x32, so the
            // masked value is 2.
            EXPECT_EQ(queued[i].buttons & 7, step.expected[i].buttons);
            EXPECT_EQ(queued[i].pressureValid, step.expected[i].pressureValid);
            EXPECT_DOUBLE_EQ(queued[i].pressure, step.expected[i].pressure);
            EXPECT_EQ(queued[i].tabletMark, step.expected[i].tabletMark);
        }
    }
}

TEST_F(WintabInputTest, TabletPositionModeCarriesTiltAndTheEraser) {
    SetSubTabletMode(true);
    std::vector<cQueued> queued = Deliver(Pen(nPlatform::kEventMotion, 5.5, 6.5, 0.25, 1, 0, true), 100.0);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(mLast.inverted, 1);
    EXPECT_EQ(mLast.cursorId, ~12u);
    EXPECT_EQ(mLast.azimuth.valid, 1);
    EXPECT_DOUBLE_EQ(mLast.azimuth.value, 0.75);
    EXPECT_DOUBLE_EQ(mLast.altitude.value, 0.5);
    EXPECT_EQ(mLast.buttons & 1, 1u); // the eraser touching is button 1 too
    // Without the keyboard focus pen samples are not queued.
    mDisplay->SetFocus(false);
    // The hook still takes this event, so it does not reach the queue as a pointer move either.
    queued = Deliver(Pen(nPlatform::kEventMotion, 7, 8, 0.25, 1), 100.1);
    EXPECT_TRUE(queued.empty());
}

TEST_F(WintabInputTest, MousePositionModeQueuesTheSharedSampleAtThePointer) {
    SetSubTabletMode(false);
    ASSERT_TRUE(IsWintabMouseOpen());
    // A pen report only refreshes the shared sample.
    EXPECT_TRUE(Deliver(Pen(nPlatform::kEventMotion, 30.25, 40.75, 0.7, 1), 100.0).empty());
    // The pointer event of the same movement queues it, at the pen's finer position when they agree.
    std::vector<cQueued> queued = Deliver(Mouse(nPlatform::kEventMotion, 30, 40), 100.0);
    // The hook lets the pointer event go on to the window after queuing the sample, so a single
    // entry also shows that the window's own path stayed shut.
    ASSERT_EQ(queued.size(), 1u);
    // 30.25 and 40.75 truncate to the pointer's 30 and 40, so the pen's position is used.
    EXPECT_DOUBLE_EQ(queued[0].x, 30.25);
    EXPECT_DOUBLE_EQ(queued[0].y, 40.75);
    EXPECT_TRUE(queued[0].pressureValid);
    EXPECT_DOUBLE_EQ(queued[0].pressure, 0.7);
    EXPECT_EQ(queued[0].tabletMark, 1);
    EXPECT_DOUBLE_EQ(mLast.azimuth.value, 0.75);
    // The pointer's press is button 1 of the shared sample.
    queued = Deliver(Mouse(nPlatform::kEventButtonDown, 31, 41, 1), 100.2);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].code, kButton1Pressed);
    // The pen was last at pixel 30, not 31, so the position falls back to the pixel's centre, 31 +
    // 0.5. The pressure is still the pen's, only 0.2 s old.
    EXPECT_DOUBLE_EQ(queued[0].x, 31.5);
    EXPECT_DOUBLE_EQ(queued[0].pressure, 0.7);
    queued = Deliver(Mouse(nPlatform::kEventButtonUp, 31, 41, 1), 100.3);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].code, kButton1Released);
    // More than a second without the pen: the shared sample is cleared before the pointer queues it.
    queued = Deliver(Mouse(nPlatform::kEventMotion, 50, 60), 101.5);
    ASSERT_EQ(queued.size(), 1u);
    // The last pen event was at 100.0, 1.5 s earlier; the pointer events in between do not renew
    // that time.
    EXPECT_FALSE(queued[0].pressureValid);
    EXPECT_EQ(mLast.azimuth.valid, 0);
    EXPECT_DOUBLE_EQ(queued[0].x, 50.5);
}

} // namespace
