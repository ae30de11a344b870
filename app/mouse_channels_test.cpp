/*
 * Feeds hand-made pen events to DeriveMouseChannels and checks the pressure, direction and fade it
 * writes into them. The fixture opens a clip, installs settings with known values and puts in a
 * test clock, so that distances and times are exact. What one event leaves behind is the starting
 * point for the next, so the steps of a table must keep their order, and ResetMouseChannels clears
 * that state between tests. Two tests do without the fixture: one calls Angle directly, the other
 * needs that no clip is open.
 */
#include "app/mouse_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "shell/input_queue.h"

namespace {

// The clock is handed over as a plain function, so the time it returns lives in a global, which
// Event sets before it derives the channels.
double gMouseChannelsNow = 0;
double MouseChannelsTestClock() {
    return gMouseChannelsNow;
}

// Settings with a falling speed curve, so that the entry read can be told from the speed.
class cTestSettings : public nConnectionSettings::cConnectionSettingsHooks {
public:
    cTestSettings() {
        for (int32_t i = 0; i < 256; i++) {
            mCurve[i] = static_cast<uint8_t>(255 - i);
        }
    }
    double GetFadeDistance() override { return 500; }
    double GetOrientation() override { return mOrientation; }
    double GetDirectionOffset() override { return mDirection; }
    const uint8_t* GetSpeedCurve() override { return mCurve; }
    double mOrientation = 45;
    double mDirection = 0;
    uint8_t mCurve[256];
};

class MouseChannelsTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(100, 100, u"Clip");
        nConnectionSettings::InstallHooks(&mSettings);
        SetMouseChannelsClock(MouseChannelsTestClock);
        ResetMouseChannels();
        gMouseChannelsNow = 0;
    }
    // The installed hooks point at a member of the fixture, so they are taken out before the
    // fixture is destroyed.
    void TearDown() override {
        SetMouseChannelsClock(nullptr);
        nConnectionSettings::InstallHooks(nullptr);
        ResetMouseChannels();
        cClipTest::TearDown();
    }

    // One event at the time; the second pair stays at the origin unless given.
    static cPenEvent Event(double time, double x, double y, uint32_t buttons = 0, double secondX = 0,
                           double secondY = 0) {
        gMouseChannelsNow = time;
        cPenEvent event;
        event.x = x;
        event.y = y;
        event.secondX = secondX;
        event.secondY = secondY;
        event.buttons = buttons;
        DeriveMouseChannels(event);
        return event;
    }

    cTestSettings mSettings;
};

constexpr double kCos45 = 0.70710678118654752;

TEST(MouseChannelsAngleTest, Quadrants) {
    const double pi = 3.14159265358979323846;
    struct cCase {
        double dx;
        double dy;
        double angle;
    };
    // No motion at all counts as a quarter turn. Angles run from 0 up to a full turn, so (1, -1)
    // gives 7 pi / 4 and not -pi / 4.
    for (const cCase& c : {cCase{0, 0, pi / 2}, cCase{0, 5, pi / 2}, cCase{0, -5, 3 * pi / 2}, cCase{1, 0, 0},
                           cCase{-1, 0, pi}, cCase{1, -1, 7 * pi / 4}, cCase{-1, -1, 5 * pi / 4}}) {
        EXPECT_NEAR(Angle(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
    }
}

// A move that comes too soon or is too short does not replace the kept sample. The second step
// therefore measures 10 pixels from the origin over 0.2 s, and the fourth 1200.5 pixels from x =
// 10 over the 0.4 s since time 0.2.
TEST_F(MouseChannelsTest, PressureFromSpeed) {
    struct cStep {
        const char* name;
        double time;
        double x;
        double pressure;
    };
    // Curve entry i holds 255 - i; "Speed" 60 makes 6000 pixels per second full speed.
    const std::vector<cStep> steps = {
        {"too soon after the last sample", 0.05, 10, 1.0},   {"50 px/s", 0.2, 10, (255 - 2) / 255.0},
        {"less than a pixel", 0.6, 10.5, (255 - 2) / 255.0}, {"3001 px/s", 0.6, 10 + 1200.5, (255 - 127) / 255.0},
        {"faster than full speed", 0.8, 1210.5 + 2000, 0.0},
    };
    // The entry is the speed's share of full speed times 255, cut to a whole number: 50 / 6000
    // gives 2.125 and reads entry 2, 3001.25 / 6000 gives 127.55 and reads entry 127. 10000 px/s
    // is held at entry 255.
    for (const cStep& s : steps) {
        SCOPED_TRACE(s.name);
        const cPenEvent event = Event(s.time, s.x, 0);
        EXPECT_EQ(event.pressureValid, 1);
        EXPECT_NEAR(event.pressure, s.pressure, 1e-12);
    }
}

TEST_F(MouseChannelsTest, ZeroSpeedScaleIsReplaced) {
    // A scale of 0 would leave no full speed to measure against; the replacement is written back
    // to the settings themselves.
    mSettings.SetSpeedScale(0);
    Event(1.0, 100, 0);
    EXPECT_EQ(mSettings.GetSpeedScale(), 10);
}

TEST_F(MouseChannelsTest, DirectionOfMotion) {
    struct cStep {
        const char* name;
        double directionOffset;
        double x;
        double y;
        double direction;
        double orientation;
    };
    // Screen y grows downwards: moving up is a quarter turn.
    const std::vector<cStep> steps = {
        {"up", 0, 0, -10, 0.25, kCos45},
        {"short move keeps the values", 0, 1, -11, 0.25, kCos45},
        {"right", 0, 11, -10, 0.0, kCos45},
        {"left", 0, 1, -10, 0.5, kCos45},
        {"down", 0, 1, 0, 0.75, kCos45},
        {"right with a quarter-turn offset", 90, 11, 0, 0.25, kCos45},
        {"up with an offset past a turn", 300, 11, -10, 30.0 / 360, kCos45},
    };
    // The short move leaves the reference point at (0, -10) as well: measured from there, the next
    // step to (11, -10) is exactly level.
    for (const cStep& s : steps) {
        SCOPED_TRACE(s.name);
        mSettings.mDirection = s.directionOffset;
        const cPenEvent event = Event(0, s.x, s.y);
        EXPECT_EQ(event.direction.valid, 1);
        EXPECT_NEAR(event.direction.value, s.direction, 1e-12);
        // Moves along an axis lie 45 degrees off the 45 degree reference, so the factor stays the
        // same; the direction offset does not enter it.
        EXPECT_NEAR(event.directionStrength.value, s.orientation, 1e-12);
    }
    // The orientation factor measures against the reference angle: |cos(0 + 0)| moving right.
    mSettings.mDirection = 0;
    mSettings.mOrientation = 0;
    const cPenEvent event = Event(0, 21, -10);
    EXPECT_NEAR(event.directionStrength.value, 1.0, 1e-12);
}

TEST_F(MouseChannelsTest, SecondPairHasItsOwnDirection) {
    const cPenEvent event = Event(0, 10, 0, 0, 0, -10);
    EXPECT_NEAR(event.direction.value, 0.0, 1e-12);
    EXPECT_EQ(event.thirdDirection.valid, 1);
    EXPECT_NEAR(event.thirdDirection.value, 0.25, 1e-12);
    EXPECT_NEAR(event.thirdStrength.value, kCos45, 1e-12);
}

// Fade is 1 - drawn / 500, held at 0 from 500 pixels on. The first event after the release still
// carries the stroke's last value; only the next one returns to 1.
TEST_F(MouseChannelsTest, FadeOverTheDistanceDrawn) {
    struct cStep {
        const char* name;
        double x;
        uint32_t buttons;
        double fade;
    };
    const std::vector<cStep> steps = {
        {"no button", 0, 0, 1.0},
        {"press", 0, 1, 1.0},
        {"150 px drawn", 150, 1, 0.7},
        {"250 px drawn", 250, 1, 0.5},
        {"550 px drawn", 550, 1, 0.0},
        {"further still", 600, 1, 0.0},
        {"first after release", 600, 0, 0.0},
        {"then", 600, 0, 1.0},
        {"middle button press", 600, 4, 1.0},
    };
    for (const cStep& s : steps) {
        SCOPED_TRACE(s.name);
        const cPenEvent event = Event(0, s.x, 0, s.buttons);
        EXPECT_EQ(event.fade.valid, 1);
        EXPECT_NEAR(event.fade.value, s.fade, 1e-12);
    }
}

TEST_F(MouseChannelsTest, DistancesUseThePixelAspect) {
    mClip->mPixelAspect = 2.0;
    Event(0, 0, 0, 1);
    // 125 rows up are 250 pixels.
    const cPenEvent event = Event(0, 0, -125, 1);
    EXPECT_NEAR(event.fade.value, 0.5, 1e-12);
    EXPECT_NEAR(event.direction.value, 0.25, 1e-12);
    // Half a row and half a column come to more than 0.98 only with the aspect: the speed is measured (1.118 pixels
    // in 0.1 s with "Speed" 1 reads entry 28).
    ResetMouseChannels();
    mSettings.SetSpeedScale(1);
    // 1.118 pixels in 0.1 s are 11.18 of 100 pixels per second; times 255 that is 28.5, cut to 28.
    const cPenEvent slow = Event(0.1, 0.5, 0.5);
    EXPECT_NEAR(slow.pressure, (255 - 28) / 255.0, 1e-12);
}

TEST(MouseChannelsNoClipTest, NothingWithoutAClip) {
    // The test means something only if no earlier test left a project open.
    ASSERT_EQ(GetCurrentProject(), nullptr);
    cPenEvent event;
    event.x = 100;
    DeriveMouseChannels(event);
    EXPECT_EQ(event.pressureValid, 0);
    EXPECT_EQ(event.fade.valid, 0);
    EXPECT_EQ(event.direction.valid, 0);
}

} // namespace
