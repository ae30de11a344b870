/*
 * Drives the player window through its events and checks its state, settings, slider, screen
 * pixels and the frames handed to the video output. The player's clock moves only when a test
 * advances gNow through Idle, so the frame due at each step can be worked out beforehand. Frames
 * are flat colours, so a single pixel on the screen or in gSent tells which one was shown. Some
 * tests play a real four-frame clip built in SetUp, others a flat record with a chosen size,
 * length or failure point. A window has to be gone before the record it plays, which sets the
 * order in TearDown.
 */
#include "playback/internal_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/deep_file.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "image/time_code_image.h"
#include "platform/display.h"
#include "platform/testing/temp_folder.h"
#include "playback/internal/playback_test_support.h"
#include "shell/input_queue.h"

namespace {

using nPlaybackTest::gNow;
using nPlaybackTest::kRate;
using nPlaybackTest::TestClock;

constexpr int32_t kClipSize = 64;
// The clip's frames 0 to 3, one flat opaque colour each (0xRRGGBB).
constexpr uint32_t kFrameColors[] = {0xc02010, 0x20c010, 0x1020c0, 0xc0c020};
// Has to match the number of entries in kFrameColors, which is indexed by frame number: directly
// for the clip, modulo this count for flat records.
constexpr int32_t kPlayerFrames = 4;

// The colour of every frame the player handed to the video output, in order; the restores after closing.
std::vector<uint32_t> gSent;
int32_t gRestores = 0;
// Pixels of the last frame handed over that are none of the frame colours (a drawn frame number).
int32_t gForeignPixels = 0;
// The sendFrame hook. The middle pixel identifies a flat frame; its alpha byte is masked off so
// that it compares with kFrameColors.
void RecordFrame(int32_t width, int32_t height, int32_t fieldMode, int32_t bytesPerPixel, int32_t stride,
                 const void* pixels) {
    EXPECT_EQ(fieldMode, 0);
    EXPECT_EQ(bytesPerPixel, 4);
    // Rows without padding are what lets the code below index pixels as row * width + column. In a
    // 64 x 64 frame the middle is word 32 * 64 + 32 = 2080.
    EXPECT_EQ(stride, width * 4);
    const auto* words = static_cast<const uint32_t*>(pixels);
    gSent.push_back(words[(height / 2) * width + width / 2] & 0xffffff);
    // Counted anew for each frame, so the value is not a sum over the frames of a run.
    gForeignPixels = 0;
    for (int32_t i = 0; i < width * height; ++i)
        if (std::find(std::begin(kFrameColors), std::end(kFrameColors), words[i] & 0xffffff) == std::end(kFrameColors))
            ++gForeignPixels;
}
void RecordRestore() {
    ++gRestores;
}

// A record of flat frames of any size that never reads a file; frames from `failFrom` on cannot be fetched.
struct cFlatSource {
    // Above any index the tests ask for, so by default no fetch fails; 0 makes the very first one
    // fail.
    int32_t failFrom = 1 << 30;
};
// A refused index returns 0 and leaves the image untouched, which is how the player learns of a
// failed fetch. Otherwise colours repeat every four frames: index 5 gets kFrameColors[1].
int32_t GetFlatFrame(cMovieSource* record, int32_t index, cRGBABlock* image) {
    if (index < 0 || index >= static_cast<cFlatSource*>(record->mOwner)->failFrom)
        return 0;
    const uint32_t value = 0xff000000 | kFrameColors[index % kPlayerFrames];
    image->Fill(&value);
    return 1;
}
// The record only borrows `source`, so a test keeps both alive until the window playing them is
// deleted.
cMovieSource FlatRecord(int32_t width, int32_t height, int32_t frames, cFlatSource* source) {
    cMovieSource record;
    record.mWidth = width;
    record.mHeight = height;
    record.mFrameCount = frames;
    record.mFrameRate = kRate;
    record.GetFrame = GetFlatFrame;
    record.mOwner = source;
    return record;
}

class InternalPlayerTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // Opening a window reads these settings and writes the placed position back, so values
        // left by one test would otherwise move the window of the next.
        GetPlayerSettings() = cPlayerSettings{};
        gNow = 1000.0;
        gSent.clear();
        gRestores = 0;
        SetPlayerClock(TestClock);
        cPlayerVideoOutHooks hooks;
        hooks.sendFrame = RecordFrame;
        hooks.restoreClipImage = RecordRestore;
        SetPlayerVideoOutHooks(hooks);

        // A real clip of four frames: one Sequence layer whose frames are the flat colours.
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kClipSize, kClipSize, kRate, 1.0, 0, 0);
        mClip = new cMultiProject(kClipSize, kClipSize, cWString(u"clip"), kRate, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        // Cleared before the layers go, so that it does not point at a removed layer; it is set
        // again once the test's own layer is in the clip.
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        cLayer* layer = NewTestLayer(
            mClip, kClipSize, cLayer::kTypeSequence, "frames", 0, kPlayerFrames - 1,
            [](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(kClipSize, kClipSize);
                const uint32_t value = 0xff000000 | kFrameColors[f];
                image->Fill(&value);
                return image;
            },
            [] { return std::make_unique<cRGBABlock>(kClipSize, kClipSize); });
        layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        mClip->mCurrentLayer = layer;
        mRecord = CreateMovieProject(mClip, kMovieComposeBackground, 0, false, false, cSlate());
        ASSERT_NE(mRecord, nullptr);
    }
    // Takes things down from user to used: the window plays the record, the record composes from
    // the clip, and the clip belongs to the document. The hooks and the clock stay installed until
    // the window is gone, because closing a player calls restoreClipImage.
    void TearDown() override {
        // False when no window was opened or the test has already closed it, so tests may delete
        // their windows themselves.
        if (IsRequesterValid(mWindow))
            cAIRequester::Delete(mWindow);
        ReleaseMovieSource(mRecord);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        SetPlayerVideoOutHooks(cPlayerVideoOutHooks{});
        SetPlayerClock(nullptr);
        GetPlayerSettings() = cPlayerSettings{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Only the latest window is remembered for TearDown, so a test that opens several has to close
    // each one before the next.
    cAIRequester* Open(cMovieSource* record) {
        mWindow = CreatePlayerWindow(record, &mResult);
        return mWindow;
    }
    // One idle step after the clock moved on by `frames` frame durations.
    void Idle(double frames) {
        // The clock counts seconds, and steps add up: after Idle(0.0), the steps 0.5 and 0.6 put
        // playback at 1.1 frame durations, which is inside frame 1. Fractions like these keep the
        // clock off the exact frame boundary, where rounding could pick either neighbour.
        gNow += frames / kRate;
        mWindow->SendEvent(211, nullptr);
    }
    // Hands the button's event straight to the window, so no pointer position or display input is
    // involved and the effect is there when the call returns.
    void Release(int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        mWindow->SendEvent(201, &event);
    }
    // The colour on the screen at the middle of the picture area.
    uint32_t PictureColor() {
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSize(mWindow, kPlayerPicture, &width, &height);
        int32_t x = 0;
        int32_t y = 0;
        // The gadget's own coordinates are turned into screen coordinates, so the result holds
        // wherever the window was placed.
        mWindow->GadgetToScreen(kPlayerPicture, width / 2, height / 2, &x, &y);
        return Screen(x, y);
    }
    int32_t SliderValue() {
        int32_t total = 0;
        int32_t visible = 0;
        // Not a valid frame number, so a call that fills in nothing cannot pass for a slider at
        // frame 0.
        int32_t value = -1;
        mWindow->GetScrollerValues(kPlayerSlider, &total, &visible, &value);
        return value;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cMovieSource* mRecord = nullptr;
    cAIRequester* mWindow = nullptr;
    // The player keeps this address and may write 0 to it at a later fetch, so it has to outlive
    // the window. Starting at -1 tells an untouched value from both answers.
    int32_t mResult = -1;
};

TEST_F(InternalPlayerTest, TheClipRecordCarriesTheClipsFormat) {
    EXPECT_EQ(mRecord->mWidth, kClipSize);
    EXPECT_EQ(mRecord->mHeight, kClipSize);
    EXPECT_EQ(mRecord->mFrameCount, kPlayerFrames);
    EXPECT_EQ(mRecord->mFirstFrame, 0);
    EXPECT_DOUBLE_EQ(mRecord->mFrameRate, kRate);
    // Without a clip there is nothing to describe, so the answer is null and not an empty record.
    EXPECT_EQ(CreateMovieProject(nullptr, 0, 0, false, false, cSlate()), nullptr);
    EXPECT_EQ(LoadImageRecord("/nonexistent/movie.dip"), nullptr);
}

TEST_F(InternalPlayerTest, ADeepAnimationLoadsAsARecordOfItsFrames) {
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path() + "/movie.dip";
    cRGBABlock frame(8, 6);
    cDeepWriter* writer = OpenDeepWriter32(path.c_str(), &frame, 12.0);
    ASSERT_NE(writer, nullptr);
    // One buffer serves for all frames: it is refilled before each write, so the file must hold
    // what the buffer contained at the time of the call.
    for (uint32_t color : {kFrameColors[0], kFrameColors[1], kFrameColors[2]}) {
        const uint32_t value = 0xff000000 | color;
        frame.Fill(&value);
        ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
    }
    // The file is complete only after the writer is closed, so this has to come before loading.
    ASSERT_EQ(CloseDeepWriter(writer), 1);

    cMovieSource* record = LoadImageRecord(path.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mWidth, 8);
    EXPECT_EQ(record->mHeight, 6);
    EXPECT_EQ(record->mFrameCount, 3);
    EXPECT_DOUBLE_EQ(record->mFrameRate, 12.0);
    cRGBABlock image(8, 6);
    // Out of order on purpose: going from frame 2 back to 0 shows that a fetch does not depend on
    // the one before it.
    for (int32_t i : {2, 0, 1}) {
        ASSERT_NE(record->GetFrame(record, i, &image), 0);
        EXPECT_EQ(image.Row(3)[4], ArgbPixel(0xff000000 | kFrameColors[i])) << i;
    }
    ReleaseMovieSource(record);
}

TEST_F(InternalPlayerTest, TheWindowIsSizedForTheFramesAndKeptOnTheScreen) {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // The headless screen is smaller than the large frames' window.
    ASSERT_LT(screenWidth, 652);
    ASSERT_LT(screenHeight, 546);
    struct cCase {
        const char* name;
        int32_t width, height, reqX, reqY;
        int32_t innerWidth, innerHeight, endX, endY;
    };
    // The window adds 12 to the frame's width and 66 to its height: 640 x 480 gives 652 x 546. A
    // 64 x 48 frame would need 76 x 114, below the minimum, and gets 109 x 117. Each axis is
    // placed on its own: x = 5000 is centred while y = 30 stays. Centring a window wider than the
    // screen gives a negative x, which becomes 0.
    const cCase cases[] = {
        {"small frames get the smallest window", 64, 48, 200, 200, 109, 117, 200, 200},
        {"larger than the screen: centred, then kept at the left and 10 pixels down", 640, 480, 10, 20, 652, 546, 0,
         10},
        {"past the right edge: centred", 64, 48, 5000, 30, 109, 117, (screenWidth - 109) / 2, 30},
        {"never above 10 pixels", 64, 48, 40, -50, 109, 117, 40, 10},
    };
    cFlatSource source;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetPlayerSettings().reqX = c.reqX;
        GetPlayerSettings().reqY = c.reqY;
        cMovieSource record = FlatRecord(c.width, c.height, 2, &source);
        ASSERT_NE(Open(&record), nullptr);
        EXPECT_EQ(mWindow->mInnerWidth, c.innerWidth);
        EXPECT_EQ(mWindow->mInnerHeight, c.innerHeight);
        // Opening stores the corrected position in the settings, not just the one asked for.
        EXPECT_EQ(GetPlayerSettings().reqX, c.endX);
        EXPECT_EQ(GetPlayerSettings().reqY, c.endY);
        EXPECT_EQ(GetPlayerState(mWindow), kPlayerPlaying);
        // Opening fetches no frame yet; -1 stands until the first idle step.
        EXPECT_EQ(GetPlayerCurrentFrame(mWindow), -1);
        // The record lives only for this round of the loop, so its window has to go first.
        cAIRequester::Delete(mWindow);
    }
}

TEST_F(InternalPlayerTest, PlaysTheClipOnTheClockAndStopsOnTheLastFrame) {
    ASSERT_NE(Open(mRecord), nullptr);
    // The first idle step shows frame 0 on the screen.
    Idle(0.0);
    EXPECT_EQ(GetPlayerCurrentFrame(mWindow), 0);
    EXPECT_EQ(PictureColor(), kFrameColors[0]);
    // The clock decides the frame: the same frame is not fetched again, frames due later are skipped to.
    Idle(0.5);
    Idle(0.6);
    EXPECT_EQ(PictureColor(), kFrameColors[1]);
    // Playback is now at 0.5 + 0.6 + 2.0 = 3.1 frame durations, so frame 3 is due and frame 2 is
    // never fetched. That is why gSent holds three colours and not four.
    Idle(2.0);
    EXPECT_EQ(PictureColor(), kFrameColors[3]);
    EXPECT_EQ(SliderValue(), 3);
    EXPECT_EQ(gSent, (std::vector<uint32_t>{kFrameColors[0], kFrameColors[1], kFrameColors[3]}));
    // Past the end without LOOP: the last frame stays and the player stops.
    Idle(1.0);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerStopped);
    EXPECT_EQ(PictureColor(), kFrameColors[3]);
    EXPECT_TRUE(mWindow->IsGadgetSelected(kPlayerStop));
    EXPECT_FALSE(mWindow->IsGadgetSelected(kPlayerPlay));
    // Once stopped, the passing of time no longer changes the frame.
    Idle(5.0);
    EXPECT_EQ(GetPlayerCurrentFrame(mWindow), 3);
    // Play starts again at frame 0.
    Release(kPlayerPlay);
    // Play shows frame 0 at once, without waiting for an idle step, and timing starts from that
    // moment: 1.2 durations later frame 1 is due.
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPlaying);
    EXPECT_EQ(PictureColor(), kFrameColors[0]);
    Idle(1.2);
    EXPECT_EQ(PictureColor(), kFrameColors[1]);
    EXPECT_EQ(mResult, 1);
}

TEST_F(InternalPlayerTest, LoopStartsAgainAtFrameZeroExceptForASingleFrame) {
    GetPlayerSettings().loop = 1;
    ASSERT_NE(Open(mRecord), nullptr);
    Idle(0.0);
    // Frame 3 lasts from 3.0 to 4.0 durations. The next step reaches 4.5, past the end, and
    // playback begins again at frame 0.
    Idle(3.5);
    EXPECT_EQ(GetPlayerCurrentFrame(mWindow), 3);
    Idle(1.0);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPlaying);
    EXPECT_EQ(PictureColor(), kFrameColors[0]);
    EXPECT_EQ(SliderValue(), 0);
    Idle(1.1);
    EXPECT_EQ(PictureColor(), kFrameColors[1]);
    cAIRequester::Delete(mWindow);

    cFlatSource source;
    cMovieSource single = FlatRecord(kClipSize, kClipSize, 1, &source);
    // The loop setting is still 1 here, yet a record of one frame stops at its end, since there is
    // nothing to repeat.
    ASSERT_NE(Open(&single), nullptr);
    Idle(0.0);
    Idle(1.5);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerStopped);
    EXPECT_EQ(PictureColor(), kFrameColors[0]);
}

TEST_F(InternalPlayerTest, AllFramesShowsEachFrameInTurnWhenTheClockRunsAhead) {
    struct cCase {
        const char* name;
        int32_t allFrames;
        std::vector<uint32_t> shown;
    };
    // The clock stands at 0, 2, 4 and 6 durations. With every frame shown, each step moves on by
    // just one: 0, 1, 2, 3. Otherwise frame 2 is due at 2, and at 4 the end has passed, so the
    // last frame is shown and the player stops.
    const cCase cases[] = {
        {"every frame", 1, {kFrameColors[0], kFrameColors[1], kFrameColors[2], kFrameColors[3]}},
        {"the frame due, then the last one", 0, {kFrameColors[0], kFrameColors[2], kFrameColors[3]}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetPlayerSettings().allFrames = c.allFrames;
        gSent.clear();
        ASSERT_NE(Open(mRecord), nullptr);
        Idle(0.0);
        // Each step the clock has gone on by two frames, as if every fetch took that long.
        for (int32_t i = 0; i < 3 && GetPlayerState(mWindow) == kPlayerPlaying; ++i)
            Idle(2.0);
        // Repeats (the full repaint of a stop) count once.
        std::vector<uint32_t> shown;
        for (uint32_t color : gSent)
            if (shown.empty() || shown.back() != color)
                shown.push_back(color);
        EXPECT_EQ(shown, c.shown);
        cAIRequester::Delete(mWindow);
    }
}

TEST_F(InternalPlayerTest, PauseStopAndTheSliderMoveThePicture) {
    ASSERT_NE(Open(mRecord), nullptr);
    Idle(0.0);
    Idle(1.5);
    Release(kPlayerPause);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPaused);
    EXPECT_TRUE(mWindow->IsGadgetSelected(kPlayerPause));
    // Time that passes during a pause does not count. Play restarts timing at frame 1, so 1.1
    // durations later frame 2 is due; counting the pause would have put playback past the end.
    Idle(2.0);
    EXPECT_EQ(GetPlayerCurrentFrame(mWindow), 1);

    // Paused, Play goes on from the current frame.
    Release(kPlayerPlay);
    Idle(1.1);
    EXPECT_EQ(PictureColor(), kFrameColors[2]);

    // The slider pauses and shows its frame.
    cAIScrollEvent slide;
    slide.gadget = kPlayerSlider;
    slide.valueX = 3;
    // The picture changes within the event itself, with no idle step between.
    mWindow->SendEvent(213, &slide);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPaused);
    EXPECT_EQ(PictureColor(), kFrameColors[3]);

    // Stop keeps the current frame with LOOP off, rewinds to frame 0 and the slider with LOOP on.
    Release(kPlayerStop);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerStopped);
    EXPECT_EQ(PictureColor(), kFrameColors[3]);
    Release(kPlayerLoop);
    EXPECT_EQ(GetPlayerSettings().loop, 1);
    EXPECT_TRUE(mWindow->IsGadgetSelected(kPlayerLoop));
    // A second Stop on a player already stopped still acts, and now follows the LOOP setting just
    // switched on.
    Release(kPlayerStop);
    EXPECT_EQ(PictureColor(), kFrameColors[0]);
    EXPECT_EQ(SliderValue(), 0);

    // Moving the window pauses and play resumes at the next idle step.
    Release(kPlayerPlay);
    // This pause differs from the Pause button's: the next idle step ends it, with no press of
    // Play.
    mWindow->SendEvent(108, nullptr);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPaused);
    Idle(0.0);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPlaying);
}

TEST_F(InternalPlayerTest, ReturnOrEscapeClosesThePlayerAndStoresItsPosition) {
    for (const char16_t* key : {u"\r", u"\x1b"}) {
        ASSERT_NE(Open(mRecord), nullptr);
        Idle(0.0);
        ASSERT_TRUE(mWindow->MoveToScreen(150, 120, false) >= 0);
        // Read back instead of assuming 150, 120, because the settings must match where the window
        // really ended up.
        int32_t x = 0;
        int32_t y = 0;
        mWindow->GetScreenPosition(&x, &y);
        // Each round must count the restore of its own closing only.
        gRestores = 0;
        cAITypedText typed;
        // The key comes second, after an ordinary character, so the handler has to look through
        // the whole text and not just its start.
        typed.text = cWString(u"a") + cWString(key);
        mWindow->SendEvent(230, &typed);
        EXPECT_FALSE(IsRequesterValid(mWindow));
        EXPECT_EQ(GetPlayerSettings().reqX, x);
        EXPECT_EQ(GetPlayerSettings().reqY, y);
        EXPECT_EQ(gRestores, 1);
    }
}

TEST_F(InternalPlayerTest, TheModalRunPlaysUntilEscapeAndAnswersWhetherEveryFetchWorked) {
    struct cCase {
        const char* name;
        int32_t failFrom;
        int32_t answer;
    };
    const cCase cases[] = {{"every frame fetched", 1 << 30, 1}, {"a fetch failed", 0, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFlatSource source{c.failFrom};
        cMovieSource record = FlatRecord(kClipSize, kClipSize, kPlayerFrames, &source);
        // Queued before the call because OpenPlayer returns only after its window has closed; the
        // run then finds the key waiting.
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        EXPECT_EQ(OpenPlayer(&record), c.answer);
        // Whichever way the run ended, no window may be left registered.
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
}

TEST_F(InternalPlayerTest, FrameNumbersAreDrawnOnlyIntoLargeEnoughFramesOfSeveralFrames) {
    InstallTimeCodeImageHook();
    GetPlayerSettings().showNumbers = 1;
    struct cCase {
        const char* name;
        int32_t size;
        int32_t frames;
        bool drawn;
    };
    // 31 is the largest size still under the limit.
    const cCase cases[] = {
        {"64 x 64, four frames", 64, 4, true},
        {"under 32 x 32", 31, 4, false},
        {"one frame", 64, 1, false},
    };
    cFlatSource source;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMovieSource record = FlatRecord(c.size, c.size, c.frames, &source);
        ASSERT_NE(Open(&record), nullptr);
        // RecordFrame replaces this with a count from 0 upwards; a -1 in the failure message means
        // that no frame was handed over.
        gForeignPixels = -1;
        Idle(0.0);
        EXPECT_EQ(gForeignPixels > 0, c.drawn) << gForeignPixels;
        cAIRequester::Delete(mWindow);
    }
}

TEST_F(InternalPlayerTest, NonSquarePixelsAreScaledToTheirShapeAndCentred) {
    cFlatSource source;
    cMovieSource record = FlatRecord(kClipSize, kClipSize, kPlayerFrames, &source);
    record.mPixelAspect = 2.0; // pixels twice as high as wide: shown 32 x 64 in a 97 x 64 picture area
    // The window is at its smallest width, 109, so the picture area is 109 - 12 = 97 wide. The
    // image is 64 / 2.0 = 32 wide, and (97 - 32) / 2 rounds down to 32, its first column.
    ASSERT_NE(Open(&record), nullptr);
    Idle(0.0);
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(mWindow, kPlayerPicture, &width, &height);
    ASSERT_EQ(width, 97);
    ASSERT_EQ(height, 64);
    int32_t x = 0;
    int32_t y = 0;
    mWindow->GadgetToScreen(kPlayerPicture, 0, 0, &x, &y);
    // The image covers columns 32 to 63 of the area (inside its border), nothing else.
    EXPECT_EQ(Screen(x + 1 + 32, y + 10), kFrameColors[0]);
    EXPECT_EQ(Screen(x + 1 + 63, y + 10), kFrameColors[0]);
    EXPECT_NE(Screen(x + 1 + 31, y + 10), kFrameColors[0]);
    EXPECT_NE(Screen(x + 1 + 64, y + 10), kFrameColors[0]);
    // The frame handed to the video output stays at its own size.
    EXPECT_EQ(gSent, std::vector<uint32_t>{kFrameColors[0]});
    cAIRequester::Delete(mWindow); // before the record goes
}

TEST_F(InternalPlayerTest, SizingPausesKeepsTheSmallestSizeAndTheNewBoundsRebuildThePicture) {
    ASSERT_NE(Open(mRecord), nullptr);
    Idle(0.0);
    Idle(1.5);
    // An interactive sizing step pauses until the next idle step and never goes below the smallest window.
    cAILayoutRect proposal(mWindow->mX, mWindow->mY, 40, 300, 0x4);
    // The handler corrects the proposal in place: width 40 is raised to 109, while height 300 is
    // above the minimum and stays.
    mWindow->SendEvent(107, &proposal);
    EXPECT_EQ(proposal.width, 109);
    EXPECT_EQ(proposal.height, 300);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPaused);

    // The final bounds: the gadgets are made again for the new size and the current frame fills the picture anew.
    int32_t x = 0;
    int32_t y = 0;
    mWindow->GetScreenPosition(&x, &y);
    // The position is the current one, so only the size changes.
    cAILayoutRect bounds(x, y, 200, 180, 0);
    mWindow->SendEvent(105, &bounds);
    EXPECT_EQ(mWindow->mInnerWidth, 200);
    EXPECT_EQ(mWindow->mInnerHeight, 180);
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(mWindow, kPlayerPicture, &width, &height);
    // The same 12 and 66 that the window adds around a frame when it opens: 188 x 114 is left for
    // the picture.
    EXPECT_EQ(width, 200 - 12);
    EXPECT_EQ(height, 180 - 66);
    EXPECT_EQ(PictureColor(), kFrameColors[1]);
    ASSERT_NE(cAIRequester::GetGadgetImage(mWindow, kPlayerPicture, false), nullptr);
    // Play resumes from the shown frame, however long the pause lasted.
    Idle(5.0);
    EXPECT_EQ(GetPlayerState(mWindow), kPlayerPlaying);
    EXPECT_EQ(GetPlayerCurrentFrame(mWindow), 1);
    Idle(1.1);
    EXPECT_EQ(PictureColor(), kFrameColors[2]);
}

} // namespace
