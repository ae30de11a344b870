#include "tools/shapes/stroke_record_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/undo.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/pencil.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nFilterStack::cParameterPoint2;
using nFilterStack::cPathPoint2D;

struct cRecordedKey {
    double time;
    double x;
    double y;
    friend bool operator==(const cRecordedKey&, const cRecordedKey&) = default;
};

void PrintTo(const cRecordedKey& key, std::ostream* out) {
    *out << key.time << ":" << key.x << "," << key.y;
}

// A stroke recorded with the pencil on the canvas of a real clip into the point of a real filter: the recorder window
// is opened for the point's track, its record button starts the recording shape, the stroke goes through the shape's
// pointer entry and the pencil paints it.
class StrokeRecording : public nBrushTest::cBrushTest<cBrushTool, NewPencil> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        InstallStrokeRecordingHooks();
        mPoint = new cParameterPoint2(&mFilter, cWString(u"centre"), cPathPoint2D{}, false, 0, 0, cWString());
        mFilter.AddParameter(mPoint);
        mTrack = mPoint->KeyTrackIds()[0];
    }
    void TearDown() override {
        CloseStrokeRecorder();
        if (GetCurrentShape() != nullptr && IsPaintTargetActive())
            ActivatePaintTarget(nullptr);
        SetCurrentShapeRecord(nullptr);
        DeleteAllKeyFramerPaths();
        SetStrokeRecordingHooks({});
        cBrushTest::TearDown();
    }

    // The recorder's record button, released as the toolkit delivers it.
    void PressRecord() {
        cAIRequester* window = GetStrokeRecorderWindow();
        ASSERT_NE(window, nullptr);
        cAIButton* button = cAIRequester::FindGadget(window, kRecorderRecordButton);
        ASSERT_NE(button, nullptr);
        cAIRequester::DispatchInput(window, button, kAIInputLeftRelease);
    }
    // Recording one frame per sample.
    void OneFramePerSample() {
        if (GetStrokeRecorderPreserveTime()) {
            cAIRequester* window = GetStrokeRecorderWindow();
            cAIRequester::DispatchInput(window, cAIRequester::FindGadget(window, kRecorderPreserveTime),
                                        kAIInputLeftRelease);
        }
        ASSERT_FALSE(GetStrokeRecorderPreserveTime());
    }

    // A stroke through the points; a pressure above 0 comes with each sample.
    void Draw(const std::vector<std::pair<double, double>>& points, double pressure = 0.0, uint32_t modifiers = 0) {
        Context().tool = mBrush;
        for (const auto& [x, y] : points) {
            cPenEvent event(x, y);
            event.buttons = 1;
            event.modifiers = modifiers;
            event.pressureValid = pressure > 0.0 ? 1 : 0;
            event.pressure = pressure;
            CallShapePenEvent(GetCurrentShape(), event);
        }
        cPenEvent release(points.back().first, points.back().second);
        CallShapePenEvent(GetCurrentShape(), release);
    }

    std::vector<cRecordedKey> TrackKeys(cKeyList* keys, int32_t track) {
        std::vector<cRecordedKey> out;
        for (int32_t i = 0; i < keys->KeyCount(track); ++i) {
            const double time = keys->KeyTime(track, i);
            cKeyArgs value;
            keys->EvaluateTrack(track, time, &value);
            out.push_back({time, value.d[0], value.d[1]});
        }
        return out;
    }

    nParameterTest::cTestFilter mFilter;
    cParameterPoint2* mPoint = nullptr;
    int32_t mTrack = 0;
};

// The stroke is painted and its samples (press, the midpoints of the moves, release) become the point's keys, one
// frame apart from the current frame, when the record button is pressed again.
TEST_F(StrokeRecording, AStrokeDrawnOnTheCanvasBecomesThePointsPath) {
    OpenStrokeRecorder("Blur - centre", mFilter.KeyList(), mTrack);
    OneFramePerSample();
    PressRecord();
    ASSERT_TRUE(IsStrokeRecording());
    ASSERT_EQ(GetCurrentShape(), GetStrokeRecordShape());
    EXPECT_TRUE(GetStrokeRecorderWindow()->IsGadgetSelected(kRecorderRecordButton));

    Draw({{10, 20}, {30, 20}, {50, 40}, {70, 40}});
    EXPECT_GT(ChangedPixels(), 0);
    EXPECT_NE(Layer(10, 20), mPaper);
    // Nothing reaches the point before the recording ends.
    EXPECT_EQ(mFilter.KeyList()->KeyCount(mTrack), 0);

    PressRecord();
    EXPECT_FALSE(IsStrokeRecording());
    EXPECT_NE(GetCurrentShape(), GetStrokeRecordShape());
    EXPECT_FALSE(GetStrokeRecorderWindow()->IsGadgetSelected(kRecorderRecordButton));
    const std::vector<cRecordedKey> want = {{0, 10, 20}, {1, 40, 30}, {2, 60, 40}, {3, 70, 40}};
    EXPECT_EQ(TrackKeys(mFilter.KeyList(), mTrack), want);
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
}

// A second stroke continues the path after the first; with real timing the keys follow the clock, samples in the same
// instant still a thousandth of a frame apart.
TEST_F(StrokeRecording, StrokesFollowEachOtherAndRealTimingKeepsKeysApart) {
    OpenStrokeRecorder("Blur - centre", mFilter.KeyList(), mTrack);
    OneFramePerSample();
    PressRecord();
    Draw({{5, 5}, {5, 5}});
    Draw({{50, 50}, {50, 50}});
    PressRecord();
    const std::vector<cRecordedKey> want = {{0, 5, 5}, {1, 5, 5}, {2, 50, 50}, {3, 50, 50}};
    EXPECT_EQ(TrackKeys(mFilter.KeyList(), mTrack), want);

    cAIRequester* window = GetStrokeRecorderWindow();
    cAIRequester::DispatchInput(window, cAIRequester::FindGadget(window, kRecorderPreserveTime), kAIInputLeftRelease);
    ASSERT_TRUE(GetStrokeRecorderPreserveTime());
    PressRecord();
    Draw({{8, 8}, {9, 9}, {10, 10}});
    PressRecord();
    const std::vector<cRecordedKey> keys = TrackKeys(mFilter.KeyList(), mTrack);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_DOUBLE_EQ(keys[0].time, 0.0);
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_GE(keys[i].time - keys[i - 1].time, 0.001 - 1e-9) << i;
    EXPECT_EQ(keys[0].x, 8);
    EXPECT_EQ(keys[2].x, 10);
}

// The receiver of a recording started for it, as the auto-paint filter is one: it takes the path.
class cKeptStroke : public cStrokeResult {
public:
    void OnStrokeResult(cKeyFramerPath* recording, int32_t apply) override {
        path = recording;
        applied = apply;
    }
    cKeyFramerPath* path = nullptr;
    int32_t applied = -1;
};

// Each stroke painted into a path of its own: the position keys (the press, the midpoints of the moves, the release,
// one frame apart), the pen down at the press and up at the release, and the pressure kept for the samples that
// reported one.
TEST_F(StrokeRecording, StrokesArePaintedAndRecordedAsPaths) {
    struct cCase {
        const char* name;
        std::vector<std::pair<double, double>> stroke;
        double pressure;
        std::vector<cRecordedKey> positions;
        std::vector<std::pair<double, int32_t>> pen;
        int32_t pressureKeys;
        uint32_t modifiers = 0;
    };
    const std::vector<cCase> cases = {
        {"tap", {{10, 10}}, 0.0, {{0, 10, 10}, {1, 10, 10}}, {{0, 1}, {1, 0}}, 0},
        {"three samples",
         {{110, 10}, {130, 10}, {150, 30}},
         0.0,
         {{0, 110, 10}, {1, 140, 20}, {2, 150, 30}},
         {{0, 1}, {2, 0}},
         0},
        {"with pressure",
         {{60, 60}, {70, 60}, {80, 60}, {90, 70}},
         0.25,
         {{0, 60, 60}, {1, 75, 60}, {2, 85, 65}, {3, 90, 70}},
         {{0, 1}, {3, 0}},
         3},
        // Shift held: once the pen has gone 16 pixels the stroke keeps to the horizontal through its start; the
        // release comes without Shift.
        {"shift held",
         {{200, 100}, {230, 104}, {260, 108}, {290, 112}},
         0.0,
         {{0, 200, 100}, {1, 245, 100}, {2, 275, 100}, {3, 290, 112}},
         {{0, 1}, {3, 0}},
         0,
         nShapeParts::kShift},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cKeptStroke kept;
        ASSERT_TRUE(StartStrokeRecordingFor(&kept, false));
        ASSERT_EQ(GetCurrentShape(), GetStrokeRecordShape());
        Draw(c.stroke, c.pressure, c.modifiers);
        EXPECT_NE(Layer(int32_t(c.stroke[0].first), int32_t(c.stroke[0].second)), mPaper) << "painted";
        StopStrokeRecordingFor(&kept);
        ASSERT_NE(kept.path, nullptr);
        EXPECT_EQ(kept.applied, 2);
        cKeyList* keys = kept.path->keys;
        EXPECT_EQ(TrackKeys(keys, kPathPositionTrack), c.positions);
        std::vector<std::pair<double, int32_t>> pen;
        for (int32_t i = 0; i < keys->KeyCount(kPathPenTrack); ++i) {
            cKeyArgs value;
            const double time = keys->KeyTime(kPathPenTrack, i);
            keys->EvaluateTrack(kPathPenTrack, time, &value);
            pen.emplace_back(time, value.integer);
        }
        EXPECT_EQ(pen, c.pen);
        EXPECT_EQ(keys->KeyCount(kPathPressureTrack), c.pressureKeys);
        EXPECT_EQ(keys->KeyCount(kPathSpeedTrack), 0) << "no speed was reported";
        DestroyKeyFramerPath(kept.path);
    }
}

// Undoing a stroke rewinds the recording to where the stroke began: the next stroke's keys replace the undone ones from
// there on and the keys before stay. Redo moves it forward again. An undo step of an earlier recording does nothing to
// the one that runs now.
TEST_F(StrokeRecording, UndoRewindsTheRecordingForTheNextStroke) {
    struct cCase {
        const char* name;
        int32_t undos; // after the second stroke
        int32_t redos;
        std::vector<cRecordedKey> keys;
    };
    const std::vector<cCase> cases = {
        {"no undo", 0, 0, {{0, 10, 10}, {1, 20, 20}, {2, 30, 30}, {3, 40, 40}, {4, 50, 50}, {5, 60, 60}}},
        {"one undo", 1, 0, {{0, 10, 10}, {1, 20, 20}, {2, 50, 50}, {3, 60, 60}}},
        {"both undone", 2, 0, {{0, 50, 50}, {1, 60, 60}}},
        {"undone and redone", 2, 2, {{0, 10, 10}, {1, 20, 20}, {2, 30, 30}, {3, 40, 40}, {4, 50, 50}, {5, 60, 60}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mFilter.KeyList()->DeleteAllKeys(mTrack);
        OpenStrokeRecorder("Blur - centre", mFilter.KeyList(), mTrack);
        OneFramePerSample();
        PressRecord();
        Draw({{10, 10}, {20, 20}});
        Draw({{30, 30}, {40, 40}});
        for (int32_t i = 0; i < c.undos; ++i)
            EXPECT_EQ(UndoLastChange(), 1);
        for (int32_t i = 0; i < c.redos; ++i)
            EXPECT_EQ(RedoLastChange(), 1);
        Draw({{50, 50}, {60, 60}});
        PressRecord();
        EXPECT_EQ(TrackKeys(mFilter.KeyList(), mTrack), c.keys);
    }

    // A new recording: undoing past its own stroke reaches the last recording's step, which leaves it alone.
    mFilter.KeyList()->DeleteAllKeys(mTrack);
    PressRecord();
    Draw({{70, 70}, {80, 80}});
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(GetStrokeRecordShape()->samples, 0);
    EXPECT_EQ(GetStrokeRecordShape()->time, 0.0);
    Draw({{90, 90}, {95, 95}});
    PressRecord();
    EXPECT_EQ(TrackKeys(mFilter.KeyList(), mTrack), (std::vector<cRecordedKey>{{0, 90, 90}, {1, 95, 95}}));
}

// Closing the recorder while recording discards the recording: the point keeps its keys and no path is saved;
// the canvas is back to the shape it had.
TEST_F(StrokeRecording, ClosingTheRecorderWhileRecordingDiscardsIt) {
    OpenStrokeRecorder("Blur - centre", mFilter.KeyList(), mTrack);
    OneFramePerSample();
    PressRecord();
    Draw({{10, 20}, {30, 20}, {50, 40}});
    CloseStrokeRecorder();
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_FALSE(IsStrokeRecording());
    EXPECT_NE(GetCurrentShape(), GetStrokeRecordShape());
    EXPECT_EQ(mFilter.KeyList()->KeyCount(mTrack), 0);
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
}

// The point goes away while its recording runs: the window closes, the recording is dropped.
TEST_F(StrokeRecording, ThePointGoingAwayEndsItsRecording) {
    auto* other = new nParameterTest::cTestFilter;
    auto* point = new cParameterPoint2(other, cWString(u"spot"), cPathPoint2D{}, false, 0, 0, cWString());
    other->AddParameter(point);
    OpenStrokeRecorder("Other - spot", other->KeyList(), point->KeyTrackIds()[0]);
    PressRecord();
    Draw({{10, 20}, {30, 20}});
    delete other;
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_FALSE(IsStrokeRecording());
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
}

// Where the keys land: without an image selection the recording starts at the current frame; with one it is stretched
// over the selected frames (either way round), a tap of two samples as well.
TEST_F(StrokeRecording, TheRecordingIsPlacedAtTheFrameOrStretchedOverTheSelection) {
    cLayer* layer = mClip->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, 20));
    struct cCase {
        int32_t frame;
        int32_t from, to; // the image selection; -1: none
        std::vector<std::pair<double, double>> stroke;
        std::vector<double> times;
    };
    const std::vector<cCase> cases = {
        {7, -1, -1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {7, 8, 9, 10}},
        {0, 4, 10, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {4, 6, 8, 10}},
        {0, 10, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {4, 6, 8, 10}},
        {0, 4, 10, {{1, 1}}, {4, 10}},
        {3, -1, -1, {{1, 1}}, {3, 4}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.frame * 100 + c.from);
        mFilter.KeyList()->DeleteAllKeys(mTrack);
        ASSERT_EQ(GoToFrame(nullptr, c.frame, 0, false) != 0 || c.frame == GetCurrentFrame(mClip), true);
        if (c.from >= 0)
            ASSERT_GT(SelectImageRange(c.from, c.to), 0);
        else
            SelectImageRange(-100, -90);
        OpenStrokeRecorder("Blur - centre", mFilter.KeyList(), mTrack);
        OneFramePerSample();
        PressRecord();
        Draw(c.stroke);
        PressRecord();
        std::vector<double> times;
        for (const cRecordedKey& key : TrackKeys(mFilter.KeyList(), mTrack))
            times.push_back(key.time);
        EXPECT_EQ(times, c.times);
    }
}

cRequesterScript gRecordingScript;
int32_t gRecordingLastSerial = -1;
nPlatform::cHeadlessDisplay* gRecordingDisplay = nullptr;

void RunRecordingSteps(void*) {
    gRecordingScript.Run(GetFrontRequester());
}

// Without a target the recording is offered under the next free default name and saved as a path when confirmed;
// cancelling the name drops it. The name request runs on a headless screen.
class StrokeRecordingNamed : public StrokeRecording {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StrokeRecording::SetUp());
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        SetLocalizedText(nullptr, 29236, "Take", 0, cWString(u"Take"));
        gRecordingDisplay = mDisplay;
        BeginScriptedRun(gRecordingScript, mDisplay);
        gRecordingScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gRecordingLastSerial)
                return false;
            gRecordingLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunRecordingSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunRecordingSteps, nullptr, nullptr});
        StrokeRecording::TearDown();
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetInputQueue();
        gRecordingDisplay = nullptr;
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
    }

    // One stroke recorded without target, the name request answered by the step.
    void RecordWith(tRequesterStep answer) {
        OpenStrokeRecorderWindow();
        OneFramePerSample();
        PressRecord();
        Draw({{10, 10}, {20, 20}, {30, 30}}, 0.5);
        gRecordingScript.Start({std::move(answer)});
        PressRecord();
        // The recorder window stays open in front once the request is answered.
        EXPECT_EQ(gRecordingScript.next, gRecordingScript.steps.size());
        EXPECT_EQ(GetFrontRequester(), GetStrokeRecorderWindow());
    }

    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cDisplayRecord* mRecord = nullptr;
};

TEST_F(StrokeRecordingNamed, WithoutTargetTheRecordingBecomesANamedPath) {
    AddKeyFramerPath("Take 1");
    const auto enter = [](cAIRequester*) { QueueKey(*gRecordingDisplay, nPlatform::kKeyReturn, "\r"); };
    RecordWith(enter);
    ASSERT_EQ(GetKeyFramerPathCount(), 2);
    cKeyFramerPath* path = GetKeyFramerPath(1);
    EXPECT_EQ(path->Name(), "Take 2");
    EXPECT_EQ(TrackKeys(path->keys, kPathPositionTrack),
              (std::vector<cRecordedKey>{{0, 10, 10}, {1, 25, 25}, {2, 30, 30}}));
    // The pen went down with the press and up with the release.
    EXPECT_EQ(path->keys->KeyCount(kPathPenTrack), 2);
    // The pressure the pen reported while down is kept; the release and the channels that reported nothing give no
    // keys.
    ASSERT_EQ(path->keys->KeyCount(kPathPressureTrack), 2);
    cKeyArgs pressure;
    path->keys->EvaluateTrack(kPathPressureTrack, 1.0, &pressure);
    EXPECT_DOUBLE_EQ(pressure.d[0], 0.5);
    EXPECT_EQ(path->keys->KeyCount(kPathSpeedTrack), 0);

    RecordWith([](cAIRequester*) { QueueKey(*gRecordingDisplay, nPlatform::kKeyEscape, "\x1b"); });
    EXPECT_EQ(GetKeyFramerPathCount(), 2);
    RecordWith(enter);
    ASSERT_EQ(GetKeyFramerPathCount(), 3);
    EXPECT_EQ(GetKeyFramerPath(2)->Name(), "Take 4");
}

} // namespace
