#include "tools/shapes/line_smoothing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "gui/modal_loop.h"

namespace {

constexpr double kSmoothingTolerance = 1e-6;

struct cExpected {
    double x, y;
    double fade; // -1: no fade channel
};

struct cSmoothingCase {
    const char* name;
    int32_t type;
    double value;
    uint8_t active;
    bool realTime;
    std::vector<cPoint2D> samples;
    std::vector<cExpected> smoothed;
};

// A sample whose canvas and window positions are the point.
cPenEvent SmoothingSample(const cPoint2D& point) {
    return cPenEvent(point.x, point.y);
}

class LineSmoothingTest : public ::testing::Test {
protected:
    void SetUp() override { GetDrawSmoothing() = cDrawSmoothingSettings{}; }
    void TearDown() override { GetDrawSmoothing() = cDrawSmoothingSettings{}; }

    // One whole stroke; what the output got while the samples came, and in all.
    void Run(cStrokeSmoother& smoother, const std::vector<cPoint2D>& samples) {
        mOut.clear();
        smoother.Begin([this](const cPenEvent& sample) { mOut.push_back(sample); }, false);
        for (const cPoint2D& point : samples) {
            smoother.AddSample(SmoothingSample(point));
        }
        mBeforeFinish = mOut.size();
        smoother.Finish();
    }

    std::vector<cPenEvent> mOut;
    size_t mBeforeFinish = 0;
};

void ExpectSamples(const std::vector<cPenEvent>& got, const std::vector<cExpected>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_NEAR(got[i].x, expected[i].x, kSmoothingTolerance);
        EXPECT_NEAR(got[i].y, expected[i].y, kSmoothingTolerance);
        if (expected[i].fade < 0) {
            EXPECT_EQ(got[i].fade.valid, 0);
        } else {
            EXPECT_EQ(got[i].fade.valid, 1);
            EXPECT_NEAR(got[i].fade.value, expected[i].fade, kSmoothingTolerance);
        }
    }
}

// A corner: right two units, then down two.
const std::vector<cPoint2D> kCorner = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
// The same with the pen resting at some samples.
const std::vector<cPoint2D> kCornerWithRests = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 2}};
const std::vector<cPoint2D> kLine = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};

TEST_F(LineSmoothingTest, MethodsInRealTimeAndAfterTheStroke) {
    const std::vector<cSmoothingCase> cases = {
        {"off: every sample passes unchanged",
         kSmoothingAverage,
         2.0,
         0,
         false,
         kCorner,
         {{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {2, 1, -1}, {2, 2, -1}}},
        {"off in real time",
         kSmoothingPulledString,
         2.0,
         0,
         true,
         kCorner,
         {{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {2, 1, -1}, {2, 2, -1}}},
        {"strength 0", kSmoothingAverage, 0.0, 1, false, {{0, 0}, {3, 4}}, {{0, 0, -1}, {3, 4, -1}}},
        // After the stroke the averages see the whole stroke and carry the fade; the clamped first sample counts
        // again on every step while it is within the radius. The last radius of the stroke gives no sample.
        {"average after the stroke",
         kSmoothingAverage,
         1.5,
         1,
         false,
         kCorner,
         {{0.0492958, 0, 1.0}, {0.7454545, 0, 0.75}, {1.8292683, 0.1707317, 0.5}}},
        // In real time each average is made as soon as one radius of stroke follows it, from the samples so far.
        {"average in real time",
         kSmoothingAverage,
         1.5,
         1,
         true,
         kCorner,
         {{0.0795455, 0, -1}, {0.8541667, 0, -1}, {1.8292683, 0.1707317, -1}}},
        {"resting pen",
         kSmoothingAverage,
         1.5,
         1,
         false,
         kCornerWithRests,
         {{0.0492958, 0, 1.0}, {0.7454545, 0, 0.75}, {1.8292683, 0.1707317, 0.5}}},
        {"stroke shorter than the radius", kSmoothingAverage, 5.0, 1, false, kCorner, {}},
        {"stroke shorter than the radius, real time", kSmoothingAverage, 5.0, 1, true, kCorner, {}},
        // The bead starts at the first sample and follows one string length behind the pen.
        {"pulled string",
         kSmoothingPulledString,
         2.0,
         1,
         false,
         kLine,
         {{0, 0, -1}, {0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}}},
        {"pulled string in real time",
         kSmoothingPulledString,
         2.0,
         1,
         true,
         kLine,
         {{0, 0, -1}, {0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}}},
        {"pulled string round a corner",
         kSmoothingPulledString,
         1.0,
         1,
         true,
         kCorner,
         {{0, 0, -1}, {0, 0, -1}, {1, 0, -1}, {1.2928932, 0.2928932, -1}, {1.6173166, 1.0761205, -1}}},
    };
    for (const cSmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetDrawSmoothing().Type = c.type;
        GetDrawSmoothing().Value = c.value;
        GetDrawSmoothing().IsActive = c.active;
        GetDrawSmoothing().IsRealTime = c.realTime ? 1 : 0;
        cStrokeSmoother smoother;
        Run(smoother, c.samples);
        ExpectSamples(mOut, c.smoothed);
        const bool passesThrough = c.active == 0 || c.value == 0.0;
        // Smoothed samples come while the pen moves only in real time (or when nothing is smoothed).
        EXPECT_EQ(mBeforeFinish, c.realTime || passesThrough ? c.smoothed.size() : 0u);
    }
}

TEST_F(LineSmoothingTest, ReplaySmoothsTheLastStrokeAgainWithTheSettingsOfNow) {
    cStrokeSmoother smoother;
    Run(smoother, kCornerWithRests);
    EXPECT_EQ(mOut.size(), 5u);
    GetDrawSmoothing().IsActive = 1;
    GetDrawSmoothing().Value = 1.5;
    std::vector<cPenEvent> replayed;
    smoother.Replay([&replayed](const cPenEvent& sample) { replayed.push_back(sample); }, false);
    ExpectSamples(replayed, {{0.0492958, 0, 1.0}, {0.7454545, 0, 0.75}, {1.8292683, 0.1707317, 0.5}});
    // Forced real time: the averages of the samples so far.
    replayed.clear();
    smoother.Replay([&replayed](const cPenEvent& sample) { replayed.push_back(sample); }, true);
    ExpectSamples(replayed, {{0.0795455, 0, -1}, {0.8541667, 0, -1}, {1.8292683, 0.1707317, -1}});
}

TEST_F(LineSmoothingTest, SettingsAsTextAndFromText) {
    struct cTextCase {
        const char* arguments;
        int32_t type;
        double value;
        uint8_t active, realTime, hud, catchUp;
    };
    const std::vector<cTextCase> cases = {
        {"", 1, 2.0, 0, 0, 0, 0},
        {"Type AVERAGEPOINTS", 3, 2.0, 0, 0, 0, 0},
        {"type pulledstring value 4.5 isactive 1 IsRealTime 7", 2, 4.5, 1, 1, 0, 0},
        {"Type wobbly", 1, 2.0, 0, 0, 0, 0},
        {"Value -3", 1, 0.0, 0, 0, 0, 0},
        {"IsHudActivated 1 CatchUp 1 Colour 3", 1, 2.0, 0, 0, 1, 1},
        // A key without a value is ignored.
        {"IsActive", 1, 2.0, 0, 0, 0, 0},
    };
    for (const cTextCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        cWString out;
        cWString arguments;
        for (const char* p = c.arguments; *p != 0; ++p) {
            arguments += char16_t(*p);
        }
        EXPECT_EQ(DrawSmoothingText(arguments, out), 0);
        // The text tells the settings as they were before.
        EXPECT_EQ(out, cWString(u"Type average Value 2.000000 IsActive 0 IsRealTime 0 IsHudActivated 0 CatchUp 0 "));
        const cDrawSmoothingSettings& settings = GetDrawSmoothing();
        EXPECT_EQ(settings.Type, c.type);
        EXPECT_DOUBLE_EQ(settings.Value, c.value);
        EXPECT_EQ(settings.IsActive, c.active);
        EXPECT_EQ(settings.IsRealTime, c.realTime);
        EXPECT_EQ(settings.IsHudActivated, c.hud);
        EXPECT_EQ(settings.CatchUp, c.catchUp);
    }
    GetDrawSmoothing().Type = kSmoothingPulledString;
    GetDrawSmoothing().Value = 1.25;
    GetDrawSmoothing().IsRealTime = 1;
    cWString out;
    DrawSmoothingText(cWString(), out);
    EXPECT_EQ(out, cWString(u"Type pulledstring Value 1.250000 IsActive 0 IsRealTime 1 IsHudActivated 0 CatchUp 0 "));
    cDrawSmoothingSettings::SetValue(-1.0);
    EXPECT_EQ(GetDrawSmoothing().Value, 0.0);
    EXPECT_EQ(GetDrawSmoothingTypeName(4).Length(), 0);
}

// The sample-count average takes the pen's latest sample from the toolkit's idle callbacks, at most once in 5 ms.
TEST_F(LineSmoothingTest, AveragePointsTakesThePenAtASteadyPaceAndAverages) {
    constexpr double kRest = -1.0; // a tick while the pen rests: nothing new is fed
    struct cPointsCase {
        const char* name;
        double amount;
        uint8_t active;
        bool realTime;
        bool catchUp;
        std::vector<double> steps; // pen positions along x, each fed and followed by one tick, or kRest
        size_t beforeFinish;       // samples at the output before the stroke ends
        std::vector<double> x;     // the output, in order
        std::vector<double> fade;  // -1: no fade channel
        double lastPressure;       // of the last output sample; -1: not checked
    };
    const std::vector<cPointsCase> cases = {
        // Every fed sample goes out at once, a repeat too, and no tick takes anything.
        {"off", 4.0, 0, false, false, {0, 1, 1, 2}, 4, {0, 1, 1, 2}, {-1, -1, -1, -1}, -1},
        // The first average is the first sample; the fifth averages samples 1 to 5 at weights 1, 0.84375, 0.5,
        // 0.15625 and 0 (sum 2.5).
        {"real time", 4.0, 1, true, false, {0, 1, 2, 3, 4}, 5, {0, 0, 0.0625, 0.325, 0.925}, {-1, -1, -1, -1, -1}, -1},
        // After the stroke: the same averages, fading from 1 to 0 along the smoothed stroke.
        {"after the stroke",
         4.0,
         1,
         false,
         false,
         {0, 1, 2, 3, 4},
         0,
         {0, 0, 0.0625, 0.325, 0.925},
         {1, 1, 0.9324324, 0.6486486, 0},
         -1},
        // A resting pen is not taken again: two samples, two averages.
        {"resting pen", 2.0, 1, true, false, {0, 4, kRest, kRest}, 2, {0, 0}, {-1, -1}, -1},
        // With catch-up the resting pen is taken on every tick and the end adds two averages; the stroke reaches the
        // pen.
        {"resting pen with catch-up",
         2.0,
         1,
         true,
         true,
         {0, 4, kRest, kRest},
         4,
         {0, 0, 1.3333333, 4, 4, 4},
         {-1, -1, -1, -1, -1, -1},
         -1},
        // A fractional amount: the end adds three averages and lifts the pen (pressure 0) at the last sample first.
        {"catch-up tail",
         2.5,
         1,
         true,
         true,
         {0, 1, 2},
         3,
         {0, 0, 0.0593607, 0.4885845, 1.4292237, 2},
         {-1, -1, -1, -1, -1, -1},
         0.0},
    };
    for (const cPointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetDrawSmoothing().Type = kSmoothingAveragePoints;
        GetDrawSmoothing().Value = c.amount;
        GetDrawSmoothing().IsActive = c.active;
        GetDrawSmoothing().IsRealTime = c.realTime ? 1 : 0;
        GetDrawSmoothing().CatchUp = c.catchUp ? 1 : 0;
        auto tick = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
            RunIdleCallbacks();
        };
        cStrokeSmoother smoother;
        mOut.clear();
        smoother.Begin([this](const cPenEvent& sample) { mOut.push_back(sample); }, false);
        for (double x : c.steps) {
            if (x != kRest) {
                cPenEvent sample = SmoothingSample({x, 0});
                sample.pressureValid = 1;
                sample.pressure = 1.0;
                smoother.AddSample(sample);
            }
            tick();
        }
        EXPECT_EQ(mOut.size(), c.beforeFinish);
        smoother.Finish();
        // Once the stroke has ended no tick takes the pen.
        tick();
        ASSERT_EQ(mOut.size(), c.x.size());
        for (size_t i = 0; i < c.x.size(); ++i) {
            SCOPED_TRACE("sample " + std::to_string(i));
            EXPECT_NEAR(mOut[i].x, c.x[i], kSmoothingTolerance);
            EXPECT_NEAR(mOut[i].thirdX, c.x[i], kSmoothingTolerance);
            EXPECT_EQ(mOut[i].fade.valid, c.fade[i] < 0 ? 0 : 1);
            if (c.fade[i] >= 0) {
                EXPECT_NEAR(mOut[i].fade.value, c.fade[i], kSmoothingTolerance);
            }
        }
        if (c.lastPressure >= 0) {
            EXPECT_NEAR(mOut.back().pressure, c.lastPressure, kSmoothingTolerance);
        }
    }
}

TEST_F(LineSmoothingTest, AveragePointsReplaysTheTakenSamplesAndLeavesNoTickBehind) {
    GetDrawSmoothing().Type = kSmoothingAveragePoints;
    GetDrawSmoothing().Value = 4.0;
    GetDrawSmoothing().IsActive = 1;
    auto smoother = std::make_unique<cStrokeSmoother>();
    smoother->Begin([](const cPenEvent&) {}, true);
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) {
        smoother->AddSample(SmoothingSample({x, 0}));
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        RunIdleCallbacks();
    }
    smoother->Finish();
    ASSERT_EQ(smoother->RawSamples().size(), 5u);
    // Again in real time, with no tick needed; then with smoothing off every taken sample passes.
    std::vector<double> replayed;
    auto keep = [&replayed](const cPenEvent& sample) { replayed.push_back(sample.x); };
    smoother->Replay(keep, true);
    EXPECT_EQ(replayed.size(), 5u);
    EXPECT_NEAR(replayed.back(), 0.925, kSmoothingTolerance);
    replayed.clear();
    GetDrawSmoothing().IsActive = 0;
    smoother->Replay(keep, true);
    EXPECT_EQ(replayed, (std::vector<double>{0, 1, 2, 3, 4}));

    // A smoother that goes away during a stroke takes its tick with it.
    GetDrawSmoothing().IsActive = 1;
    smoother->Begin([](const cPenEvent&) {}, true);
    smoother->AddSample(SmoothingSample({1, 1}));
    smoother.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    RunIdleCallbacks();
}

// The overlay while drawing: a straight line, or a curve through the control point, from the smoothed end of the stroke
// to the pen.
TEST_F(LineSmoothingTest, TheOverlayShowsTheStringOrTheStretchStillToAverage) {
    class cOverlay : public cHudContext {
    public:
        void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override {
            text += "line " + Pair(from) + Pair(to);
        }
        void DrawQuadraticCurve(const cPoint2D& from, const cPoint2D& control, const cPoint2D& to,
                                const cHudStyle&) override {
            text += "curve " + Pair(from) + Pair(control) + Pair(to);
        }
        void DrawPointHandle(const cPoint2D&, int32_t, const cHudStyle&, uint8_t) override { text += "handle "; }
        static std::string Pair(const cPoint2D& p) {
            return std::to_string(int32_t(std::lround(p.x * 10))) + "," +
                   std::to_string(int32_t(std::lround(p.y * 10))) + " ";
        }
        std::string text;
    };
    struct cHudCase {
        const char* name;
        int32_t type;
        double value;
        bool realTime;
        std::vector<cPoint2D> samples;
        const char* drawn; // positions in tenths
    };
    const std::vector<cHudCase> cases = {
        {"slack string sags by the slack",
         kSmoothingPulledString,
         2.0,
         true,
         {{0, 0}, {1, 0}},
         "curve 0,0 5,10 10,0 handle handle "},
        {"taut string",
         kSmoothingPulledString,
         2.0,
         true,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
         "line 10,0 30,0 handle handle "},
        {"nothing averaged yet", kSmoothingAverage, 10.0, false, kCorner, "curve 0,0 20,0 20,20 handle handle "},
        {"averaged up to the last stretch", kSmoothingAverage, 1.5, true, kCorner, "line 18,2 20,20 handle handle "},
    };
    for (const cHudCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetDrawSmoothing().Type = c.type;
        GetDrawSmoothing().Value = c.value;
        GetDrawSmoothing().IsActive = 1;
        GetDrawSmoothing().IsRealTime = c.realTime ? 1 : 0;
        cStrokeSmoother smoother;
        smoother.Begin([](const cPenEvent&) {}, false);
        for (const cPoint2D& point : c.samples) {
            smoother.AddSample(SmoothingSample(point));
        }
        cOverlay overlay;
        smoother.DrawHud(&overlay, 1.0);
        EXPECT_EQ(overlay.text, c.drawn);
        smoother.Finish();
    }
}

} // namespace
