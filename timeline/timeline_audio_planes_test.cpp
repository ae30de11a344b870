#include "timeline/timeline_audio_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/internal/xsheet_test_support.h"

namespace {

constexpr uint32_t kPlanesWave = 0xFF3050A0;   // scheme colour 34
constexpr uint32_t kPlanesGround = 0xFFD0D0D0; // scheme colour 45
constexpr uint32_t kPlanesBlue = 0xFF0000FF;
constexpr uint32_t kPlanesPress = 200;
constexpr uint32_t kPlanesHeld = 209;
constexpr uint32_t kPlanesRelease = 201;

class cPlanesScreen : public cRequesterScreenTest {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    static int64_t Accepting(cAIRequester* window, uint32_t code, void* event) { return Accept(window, code, event); }
};

// The answer the next text prompt gets from the idle steps of its modal loop, through its field and OK button.
const char16_t* gPlanesAnswer = nullptr;

void AnswerPlanesPrompt(void*) {
    cAIRequester* prompt = FindModalRequester();
    if (prompt == nullptr || gPlanesAnswer == nullptr) {
        return;
    }
    constexpr int32_t kField = 100;
    constexpr int32_t kOk = 102;
    cAIRequester::SetStringGadgetText(prompt, kField, cWString(gPlanesAnswer));
    gPlanesAnswer = nullptr;
    cAIPointerEvent ok;
    ok.gadget = kOk;
    prompt->SendEvent(201, &ok);
}

// The program's sound strip over the current clip, 10 pixels a frame, with one sound row: a mono sound of 1 s at
// 8000 frames a second, loud in its first half and quiet in its second, that starts at 0.2 s.
class TimelineAudioPlanes : public cXSheetTest {
protected:
    void SetUp() override {
        mScreen.Up();
        cXSheetTest::SetUp();
        SetUiScale(1);
        GetColorScheme().SetColor(34, kPlanesWave);
        GetColorScheme().SetColor(45, kPlanesGround);
        mWindow = CreateRequesterXY(50, 50, 600, 120, 0, cWString(u"Sound"), cPlanesScreen::Accepting);
        ASSERT_NE(mWindow, nullptr);
        ASSERT_NE(mClip->mAudioMixer, nullptr);
        const int32_t rate = 8000;
        std::vector<int16_t> samples;
        for (int32_t f = 0; f < rate; ++f) {
            const int16_t level = f < rate / 2 ? 20000 : 1500;
            samples.push_back(f % 40 < 20 ? level : int16_t(-level));
        }
        mTrack = new nSound::cTrackSimple(new nSound::cDataCache(
            cFilePath(u"/sounds/loud_then_quiet.wav"), samples.data(), nSound::kChannelLayoutMono, 1, 16, rate, rate));
        mTrack->SetEnvelope(new nSound::cEnvelopeSimple(0.0, 0.0, 1.0, 1.0));
        mTrack->SetStartTime(0.2);
        mTrack->SetDisclosed(true);
        mClip->mAudioMixer->AddTrack(mTrack);
        GetTimelineAudio().Attach(mClip, mWindow, 120, 0.0, 10.0);
        ASSERT_EQ(GetTimelineAudio().CountRows(), 2);
        ASSERT_NE(Row()->GetImage(), nullptr);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{AnswerPlanesPrompt, nullptr, nullptr});
        GetTimelineAudio().Detach();
        GetTimelineAudio().mOwner = nullptr;
        cXSheetTest::TearDown();
        mScreen.Down();
    }

    cTimelineAudioTrack* Row() const { return GetTimelineAudio().GetRow(1); }
    const cRGBABlock& Image() const { return *Row()->GetImage(); }
    static uint32_t ArgbOf(const cRGBAPixel& p) {
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }
    uint32_t At(int32_t x, int32_t y) const { return ArgbOf(Image().mPixels[int64_t(y) * Image().mWidth + x]); }
    // The image's x of a time of the sound file.
    int32_t X(double soundTime) const { return int32_t(std::trunc(Row()->TimeToPixel(0.2 + soundTime))); }
    int32_t CountInColumn(int32_t x, uint32_t argb) const {
        int32_t count = 0;
        for (int32_t y = 0; y < Image().mHeight; ++y) {
            count += At(x, y) == argb ? 1 : 0;
        }
        return count;
    }
    // Pixels of the column within a few levels of the colour a channel: the waveform's light outline is blended in
    // with what it covers of each pixel.
    int32_t CountNearInColumn(int32_t x, uint32_t argb, int32_t tolerance) const {
        int32_t count = 0;
        for (int32_t y = 0; y < Image().mHeight; ++y) {
            count += Near(At(x, y), argb, tolerance) ? 1 : 0;
        }
        return count;
    }
    static bool Near(uint32_t a, uint32_t b, int32_t tolerance) {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > tolerance) {
                return false;
            }
        }
        return true;
    }
    const nSound::cEnvelopeSimple& Envelope() const {
        return *dynamic_cast<const nSound::cEnvelopeSimple*>(mTrack->GetEnvelope());
    }
    int32_t Changes() const { return GetCurrentUndoHistory()->GetChangeCounter(); }

    // A press of the button at an image point, moved through the points and released at the last, through the
    // row's own event handler.
    void Gesture(int32_t button, int32_t x, int32_t y, const std::vector<int32_t>& moves, bool doubleClick = false) {
        cAIPointerEvent event;
        event.gadget = cTimelineAudioTrack::kImageGadget;
        event.buttons = button;
        event.x = x + 0.25;
        event.y = y;
        event.doubleClick = doubleClick;
        cTimelineAudioTrack* row = Row();
        row->HandleEvent(row->GetTimeWindow(), kPlanesPress, &event);
        for (const int32_t mx : moves) {
            event.x = mx + 0.25;
            Row()->HandleEvent(Row()->GetTimeWindow(), kPlanesHeld, &event);
        }
        Row()->HandleEvent(Row()->GetTimeWindow(), kPlanesRelease, &event);
    }

    // The loudest sample the clip's mix gives over 10 ms from a clip time.
    int32_t MixLevel(double seconds) const {
        nSound::cTrackMixer* mixer = mClip->mAudioMixer;
        const int32_t channels = std::max(mixer->GetChannelCount(), 1);
        const int32_t frames = mixer->SecondsToFrames(0.01);
        std::vector<int16_t> buffer(size_t(frames) * size_t(channels) + 16, 0);
        int32_t delivered = 0;
        mixer->ReadFrames(buffer.data(), frames, delivered, mixer->SecondsToFrames(seconds));
        int32_t loudest = 0;
        for (const int16_t sample : buffer) {
            loudest = std::max(loudest, std::abs(int32_t(sample)));
        }
        return loudest;
    }

    cPlanesScreen mScreen;
    cAIRequester* mWindow = nullptr;
    nSound::cTrackSimple* mTrack = nullptr;
};

TEST_F(TimelineAudioPlanes, RowsGetThePlanesOfTheirKind) {
    cTimelineAudioTrack* master = GetTimelineAudio().GetRow(0);
    ASSERT_EQ(master->CountPlanes(), 2);
    EXPECT_NE(dynamic_cast<cPlaneAnnotations*>(master->GetPlane(0)), nullptr);
    EXPECT_NE(dynamic_cast<cPlaneSoundWaveMaster*>(master->GetPlane(1)), nullptr);
    ASSERT_EQ(Row()->CountPlanes(), 4);
    EXPECT_NE(dynamic_cast<cPlaneEnvelope*>(Row()->GetPlane(0)), nullptr);
    EXPECT_NE(dynamic_cast<cPlaneAnnotations*>(Row()->GetPlane(1)), nullptr);
    EXPECT_NE(dynamic_cast<cPlaneSoundWave*>(Row()->GetPlane(2)), nullptr);
    EXPECT_NE(dynamic_cast<cPlaneBackground*>(Row()->GetPlane(3)), nullptr);
    EXPECT_TRUE(Row()->GetPlane(2)->IsSoundWave());
    cTimelineAudioTrackSimple hidden(&GetTimelineAudio(), mTrack, false);
    ASSERT_EQ(hidden.CountPlanes(), 1);
    EXPECT_NE(dynamic_cast<cPlaneInvisbleBackground*>(hidden.GetPlane(0)), nullptr);
}

// The loud half of the sound reaches near the row's edges, the quiet half stays near the middle, and nothing is drawn
// before the sound starts; the waveform has a white outline and the envelope's lines are blue. The master row shows
// the mix the same way once its peaks are built.
TEST_F(TimelineAudioPlanes, TheWaveformShowsLoudAndQuietPartsOfTheSound) {
    Row()->Redraw();
    const int32_t h = Image().mHeight;
    const int32_t loud = CountNearInColumn(X(0.25), kPlanesWave, 40);
    const int32_t quiet = CountNearInColumn(X(0.75), kPlanesWave, 40);
    EXPECT_GE(loud, h - 8) << "height " << h;
    EXPECT_GE(quiet, 1);
    EXPECT_LE(quiet, 5);
    EXPECT_EQ(CountNearInColumn(X(0.0) - 5, kPlanesWave, 40), 0) << "before the sound";
    EXPECT_EQ(CountNearInColumn(X(1.0) + 5, kPlanesWave, 40), 0) << "after the sound";
    // The outline: half of each edge pixel, the points being the columns' middles.
    int32_t light = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t p = At(X(0.25), y);
        light += ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) > 0xC0 && !Near(p, kPlanesGround, 8) ? 1 : 0;
    }
    EXPECT_GE(light, 1) << "the outline";
    // The envelope's top line runs over the sound, its bottom line outside it.
    EXPECT_EQ(At(X(0.5), UiScale(3)), kPlanesBlue);
    EXPECT_EQ(At(X(1.0) + 20, h - UiScale(3) - 1), kPlanesBlue);

    cTimelineAudioTrack* master = GetTimelineAudio().GetRow(0);
    for (int32_t step = 0; step < 10 && BuildTimelineAudioPeaksStep(); ++step) {
    }
    master->Redraw();
    const cRGBABlock& mix = *master->GetImage();
    auto mixColumn = [&](double soundTime) {
        const int32_t x = X(soundTime);
        int32_t count = 0;
        for (int32_t y = 0; y < mix.mHeight; ++y) {
            count += mix.mPixels[int64_t(y) * mix.mWidth + x] == ArgbPixel(kPlanesWave) ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(mixColumn(0.25), mix.mHeight / 2);
    EXPECT_LT(mixColumn(0.75), mixColumn(0.25) / 3);
}

// The loudest magnitude of a range, by the vector code and by the plain loop alike, at any length and alignment.
TEST_F(TimelineAudioPlanes, TheLoudestPeakOfARangeIsFoundAtAnyLengthAndAlignment) {
    std::vector<int8_t> peaks(200);
    for (size_t i = 0; i < peaks.size(); ++i) {
        peaks[i] = int8_t((i * 37 + 11) % 90 - 45);
    }
    struct cCase {
        int64_t first;
        int64_t last;
        int64_t loudAt;
        int8_t loud;
    };
    const cCase cases[] = {{0, 0, 0, 100},     {3, 18, 18, -128}, {5, 60, 21, 127},
                           {1, 199, 150, -90}, {7, 22, 7, -100},  {16, 47, 40, 0}};
    for (const bool vector : {true, false}) {
        nOS::SetUseSSE(vector);
        for (const cCase& c : cases) {
            std::vector<int8_t> data = peaks;
            if (c.loud != 0) {
                data[size_t(c.loudAt)] = c.loud;
            }
            int32_t expected = 0;
            for (int64_t i = c.first; i <= c.last; ++i) {
                expected = std::max(expected, std::abs(int32_t(data[size_t(i)])));
            }
            EXPECT_EQ(LoudestPeak(data.data(), c.first, c.last), expected)
                << c.first << ".." << c.last << (vector ? " vector" : " plain");
        }
    }
    nOS::SetUseSSE(true);
}

// Zoomed out a column shows the loudest entry it covers; zoomed in, neighbouring columns repeat one entry; columns
// before the sound are skipped and drawing stops at its end.
TEST_F(TimelineAudioPlanes, WaveColumnsFollowTheZoom) {
    std::vector<int8_t> peaks(2048, 8);
    peaks[1000] = 120;
    cRGBABlock image(40, 65);
    // The rows of the column the waveform's line covers (the outline blends over some of them).
    auto height = [&](int32_t x) {
        int32_t count = 0;
        for (int32_t y = 0; y < image.mHeight; ++y) {
            const cRGBAPixel p = image.mPixels[int64_t(y) * image.mWidth + x];
            count += p.a == 255 && std::abs(int32_t(p.b) - 0xA0) < 40 ? 1 : 0;
        }
        return count;
    };
    // 100 entries a column, both ends included: columns 9 and 10 hold entry 1000.
    DrawWaveColumns(image, 0.0, 100.0 / 2048.0, peaks.data(), nullptr, int32_t(peaks.size()), kPlanesWave);
    EXPECT_GT(height(10), 40);
    EXPECT_GT(height(9), 20);
    EXPECT_LT(height(8), 12);
    EXPECT_LT(height(11), 12);
    EXPECT_EQ(height(25), 0) << "past the end of the peaks";
    // A quarter of an entry a column, starting 2 columns before the sound: those two are skipped.
    image.Clear();
    DrawWaveColumns(image, -2.0 / (4.0 * 2048.0), 1.0 / (4.0 * 2048.0), peaks.data(), nullptr, int32_t(peaks.size()),
                    kPlanesWave);
    EXPECT_EQ(height(0), 0);
    EXPECT_EQ(height(1), 0);
    EXPECT_GT(height(2), 0);
    image.Clear();
    DrawWaveColumns(image, 999.0 / 2048.0, 1.0 / (4.0 * 2048.0), peaks.data(), nullptr, int32_t(peaks.size()),
                    kPlanesWave);
    // Columns 0..2 lie on entry 999 alone, 4..7 on entry 1000 (column 3 ends on it).
    EXPECT_EQ(height(5), height(6));
    EXPECT_GT(height(5), 40);
    EXPECT_LT(height(1), 12);
    EXPECT_EQ(height(1), height(2));
}

// Which handle a left press takes: the nearer of the lower candidates (fade-in start, then fade-out end) or of the
// upper ones (fade-out start, then fade-in end), the first on a tie, and none from 2 * UiScale(3) pixels away.
TEST_F(TimelineAudioPlanes, APressTakesTheNearestHandleOfItsHalf) {
    auto* plane = dynamic_cast<cPlaneEnvelope*>(Row()->GetPlane(0));
    ASSERT_NE(plane, nullptr);
    const double pixel = Row()->PixelToTime(1.0) - Row()->PixelToTime(0.0);
    const int32_t h = Image().mHeight;
    struct cCase {
        double times[4];
        int32_t x; // pixels from the fade-in start's x
        bool lower;
        int32_t handle;
    };
    const cCase cases[] = {
        {{0.1, 0.3, 0.6, 0.8}, 2, true, 1},
        {{0.1, 0.3, 0.6, 0.8}, -5, true, 1},
        {{0.1, 0.3, 0.6, 0.8}, -6, true, 0},
        {{0.1, 0.3, 0.6, 0.8}, int32_t(std::lround(0.7 / pixel)), true, 4},
        {{0.1, 0.3, 0.6, 0.8}, int32_t(std::lround(0.2 / pixel)) + 3, false, 2},
        {{0.1, 0.3, 0.6, 0.8}, int32_t(std::lround(0.5 / pixel)) - 3, false, 3},
        {{0.1, 0.3, 0.6, 0.8}, 2, false, 0},
        // The fade-in start and the fade-out end 8 pixels apart, the press half-way: the first candidate.
        {{0.1, 0.1 + 2 * pixel, 0.1 + 6 * pixel, 0.1 + 8 * pixel}, 4, true, 1},
        {{0.1, 0.1 + 2 * pixel, 0.1 + 6 * pixel, 0.1 + 8 * pixel}, 5, true, 4},
    };
    for (const cCase& c : cases) {
        const_cast<nSound::cEnvelopeSimple&>(Envelope()).Set(c.times[0], c.times[1], c.times[2], c.times[3]);
        cAIPointerEvent event;
        event.buttons = 1;
        event.x = Row()->TimeToPixel(0.2 + c.times[0]) + c.x;
        event.y = c.lower ? h - 4 : 3;
        const int32_t answer = plane->HitTest(event);
        EXPECT_EQ(plane->GetGrabbed(), c.handle) << c.x << (c.lower ? " lower" : " upper");
        EXPECT_EQ(answer, c.handle != 0 ? kPlaneHitEnvelope : 0) << c.x;
    }
    {
        cAIPointerEvent right;
        right.buttons = 2;
        right.x = Row()->TimeToPixel(0.3);
        right.y = h - 4;
        EXPECT_EQ(plane->HitTest(right), 0) << "the right button";
    }
}

// Dragging the fade-in end to the right lowers the mix where the fade now lies; the release is one undo step, and
// undo brings the envelope and the level back. A handle dragged away and put back still records a step.
TEST_F(TimelineAudioPlanes, DraggingTheFadeInHandleChangesTheMixUndoably) {
    const double pixel = Row()->PixelToTime(1.0) - Row()->PixelToTime(0.0);
    const double probe = 0.2 + 0.1; // 0.1 s into the sound
    const int32_t before = MixLevel(probe);
    ASSERT_GT(before, 15000);
    const int32_t changes = Changes();
    // The fade-in end's handle sits on the top line at the sound's start.
    Gesture(1, X(0.0), 3, {X(0.0) + 10, X(0.0) + 30, X(0.0) + 48});
    EXPECT_NEAR(Envelope().GetFadeInEnd(), 48 * pixel, pixel);
    EXPECT_DOUBLE_EQ(Envelope().GetFadeInStart(), 0.0);
    EXPECT_EQ(Changes(), changes + 1);
    const int32_t faded = MixLevel(probe);
    EXPECT_LT(faded, before * 3 / 4);
    EXPECT_GT(faded, 0);
    // The faded start is shaded above the envelope's slope: half the column of its middle is under the tint.
    Row()->Redraw();
    EXPECT_LT(CountInColumn(X(0.1), kPlanesWave), CountInColumn(X(0.3), kPlanesWave) * 3 / 4);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(Envelope().GetFadeInEnd(), 0.0);
    EXPECT_EQ(MixLevel(probe), before);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_NEAR(Envelope().GetFadeInEnd(), 48 * pixel, pixel);
    ASSERT_EQ(UndoLastChange(), 1);

    // Away and back: one step all the same. The fade-out end (lower half, at the sound's end) moves its whole fade.
    Gesture(1, X(1.0), Image().mHeight - 4, {X(1.0) - 20, X(1.0)});
    EXPECT_EQ(Changes(), changes + 1);
    EXPECT_NEAR(Envelope().GetFadeOutEnd(), 1.0, 1.5 * pixel);
    Gesture(1, X(1.0), Image().mHeight - 4, {X(1.0) - 24});
    EXPECT_NEAR(Envelope().GetFadeOutEnd(), 1.0 - 24 * pixel, 1.5 * pixel);
    EXPECT_NEAR(Envelope().GetFadeOutStart(), 1.0 - 24 * pixel, 1.5 * pixel) << "the whole fade moves";
}

// A left drag on the waveform moves the sound by what the pointer moved, one undo step; a drag that comes back to
// where it started moves nothing and records nothing.
TEST_F(TimelineAudioPlanes, DraggingTheWaveMovesTheSound) {
    const double pixel = Row()->PixelToTime(1.0) - Row()->PixelToTime(0.0);
    const int32_t middle = Image().mHeight / 2 + 6;
    const int32_t changes = Changes();
    Gesture(1, X(0.5), middle, {X(0.5)});
    EXPECT_DOUBLE_EQ(mTrack->GetStartTime(), 0.2);
    EXPECT_EQ(Changes(), changes);
    const int32_t from = X(0.5);
    Gesture(1, from, middle, {from + 5, from + 24});
    EXPECT_NEAR(mTrack->GetStartTime(), 0.2 + 24 * pixel, 1e-9);
    EXPECT_EQ(Changes(), changes + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(mTrack->GetStartTime(), 0.2);
}

// A locked track: no handles drawn, the envelope refuses a press with the warning sound and the wave does not move.
TEST_F(TimelineAudioPlanes, ALockedTrackRefusesPressesAndShowsNoHandles) {
    Row()->Redraw();
    const int32_t h = Image().mHeight;
    // The fade-out end's square reaches above the bottom line.
    EXPECT_EQ(At(X(1.0), h - 4 - 2), kPlanesBlue);
    mTrack->SetLocked(true);
    Row()->Redraw();
    EXPECT_NE(At(X(1.0), h - 4 - 2), kPlanesBlue);
    const int32_t beeps = mBeeping.beeps;
    const int32_t changes = Changes();
    Gesture(1, X(0.0), 3, {X(0.0) + 30});
    Gesture(1, X(0.5), h / 2 + 6, {X(0.5) + 30});
    EXPECT_DOUBLE_EQ(Envelope().GetFadeInEnd(), 0.0);
    EXPECT_DOUBLE_EQ(mTrack->GetStartTime(), 0.2);
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(mBeeping.beeps, beeps + 2);
}

// The background: the ground in the scheme's colour and the envelope's trapezoid in the track's group colour, shifted
// when that colour is the ground's own.
TEST_F(TimelineAudioPlanes, TheBackgroundShowsTheTrapezoidInTheGroupColour) {
    ASSERT_NE(mClip->mColorGroups, nullptr);
    mClip->mColorGroups->SetColor(3, 0xFF20C040);
    mTrack->SetColorIndex(3);
    // Heard only in the quiet half, whose wave keeps to the middle of the row.
    const_cast<nSound::cEnvelopeSimple&>(Envelope()).Set(0.55, 0.55, 0.9, 0.9);
    Row()->Redraw();
    const int32_t h = Image().mHeight;
    const int32_t upper = UiScale(3) + 2;
    EXPECT_EQ(At(X(0.7), upper), 0xFF20C040) << "inside the trapezoid";
    EXPECT_TRUE(Near(At(X(1.0) + 20, upper), kPlanesGround, 2)) << std::hex << At(X(1.0) + 20, upper);
    EXPECT_TRUE(Near(At(X(0.7), h - 2), kPlanesGround, 2)) << "below the bottom line";
    // The ground's own colour comes out 32 darker (the grey is brighter than the middle).
    mClip->mColorGroups->SetColor(3, kPlanesGround);
    Row()->Redraw();
    EXPECT_EQ(At(X(0.7), upper), 0xFFB0B0B0);
}

// A double-click on the middle line asks for a text: an empty one adds nothing, a text is added at the time under
// the pointer and drawn in black; a double-click on it edits it and emptying it deletes it. None is an undo step.
TEST_F(TimelineAudioPlanes, ADoubleClickAddsEditsAndDeletesAnnotations) {
    ASSERT_TRUE(InitTextRenderer());
    AddIdleCallback(cCallbackFunctor{AnswerPlanesPrompt, nullptr, nullptr}, true);
    const int32_t middle = Image().mHeight / 2;
    const int32_t changes = Changes();
    auto doubleClick = [&](int32_t x, const char16_t* answer) {
        gPlanesAnswer = answer;
        Gesture(1, x, middle, {}, true);
        EXPECT_EQ(gPlanesAnswer, nullptr) << "a prompt was answered";
    };
    doubleClick(X(0.5), u"");
    EXPECT_EQ(mTrack->GetAnnotations().Count(), 0);
    doubleClick(X(0.5), u"Bang");
    ASSERT_EQ(mTrack->GetAnnotations().Count(), 1);
    double time = -1;
    mTrack->GetAnnotations().ForEach(
        [&](const nSound::cTrackAnnotationsMixin::cTable::cEntry& entry) { time = entry.Key(); });
    const double pixel = Row()->PixelToTime(1.0) - Row()->PixelToTime(0.0);
    EXPECT_NEAR(time, 0.5, 1.5 * pixel);
    Row()->Redraw();
    int32_t black = 0;
    for (int32_t x = X(time); x < X(time) + MeasureText(u"Bang", 4); ++x) {
        black += CountNearInColumn(x, 0xFF000000, 40);
    }
    EXPECT_GT(black, 4);
    doubleClick(X(time) + 3, u"Boom");
    ASSERT_EQ(mTrack->GetAnnotations().Count(), 1);
    ASSERT_NE(mTrack->GetAnnotations().Find(time), nullptr);
    EXPECT_EQ(mTrack->GetAnnotations().Find(time)->Value(), cWString(u"Boom"));
    doubleClick(X(time) + 3, u"");
    EXPECT_EQ(mTrack->GetAnnotations().Count(), 0);
    EXPECT_EQ(Changes(), changes);
}

} // namespace

namespace {

// The playback option that makes a clip play the whole project's mix.
class cProjectSoundInClip : public nPlayback::cPlaybackHooks {
public:
    bool PlaysProjectSoundInClip() override { return on; }
    bool on = true;
};

// With the project's sound playing in clips, the master row shows the document's mix (from the clip's place in it),
// not the clip's own; a hidden clip shows its own mix all the same.
TEST_F(TimelineAudioPlanes, TheMasterRowShowsTheProjectsMixWhenItPlaysInTheClip) {
    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GetMixer(), nullptr);
    const int32_t rate = 8000;
    std::vector<int16_t> samples;
    for (int32_t f = 0; f < rate / 4; ++f) {
        samples.push_back(f % 40 < 20 ? 20000 : -20000);
    }
    auto* track = new nSound::cTrackSimple(new nSound::cDataCache(cFilePath(u"/sounds/project.wav"), samples.data(),
                                                                  nSound::kChannelLayoutMono, 1, 16, rate, rate / 4));
    track->SetEnvelope(new nSound::cEnvelopeSimple(0.0, 0.0, 0.25, 0.25));
    track->SetStartTime(1.25);
    document->GetMixer()->AddTrack(track);
    cTimelineAudioTrack* master = GetTimelineAudio().GetRow(0);
    const cRGBABlock& mix = *master->GetImage();
    // The wave's columns at a clip time, once the peaks of the mix shown are built by the drawings.
    auto waveAt = [&](double seconds) {
        for (int32_t step = 0; step < 8; ++step) {
            master->Redraw();
        }
        const int32_t x = int32_t(master->TimeToPixel(seconds));
        int32_t count = 0;
        for (int32_t y = 0; y < mix.mHeight; ++y) {
            count += Near(ArgbOf(mix.mPixels[int64_t(y) * mix.mWidth + x]), kPlanesWave, 40) ? 1 : 0;
        }
        return count;
    };
    cProjectSoundInClip option;
    nPlayback::InstallHooks(&option);
    ASSERT_NE(mClip->mDrawing, nullptr);
    ASSERT_EQ(mClip->mDrawing->GetStoryboardPosition() - mClip->mDrawing->GetMarkInFrame(), 0);
    EXPECT_GT(waveAt(1.4), mix.mHeight / 2) << "the project's sound";
    mClip->mDrawing->SetHidden(true);
    EXPECT_EQ(waveAt(1.4), 0) << "a hidden clip: its own sound, which has ended";
    mClip->mDrawing->SetHidden(false);
    option.on = false;
    EXPECT_EQ(waveAt(1.4), 0) << "the clip's own sound";
    EXPECT_GT(waveAt(0.4), mix.mHeight / 2);
    nPlayback::InstallHooks(nullptr);
}

} // namespace

namespace {

// Only a number conversion of the prompt's text takes the seconds; anything else in a (translated) text stays as it
// is and reads no argument.
TEST(SoundPromptText, OnlyTheFirstNumberConversionTakesTheSeconds) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Annotation at %.2f s", u"Annotation at 1.25 s"},
        {u"%g s, then %f", u"1.25 s, then %f"},
        {u"At %s and %d", u"At %s and %d"},
        {u"100% sure at %.1f", u"100% sure at 1.2"},
        {u"Ends with %", u"Ends with %"},
        {u"%123456.2f", u"%123456.2f"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(FormatSecondsPrompt(cWString(text), 1.25), cWString(expected)) << cNarrowText(cWString(text)).Data();
    }
}

} // namespace
