/*
 * Plays the current clip or the whole project over the entire main display until a key or mouse
 * button ends it. ShowPageView holds back the other views, empties the input queues, has
 * ChoosePageViewSource pick source, sound and start frame, and hands them to a cPageViewPlayer.
 * The player makes its two images first and then loops, each pass reading input, settling which
 * frame is due and drawing it if it changed. While playing, the frame comes from the clock; while
 * paused, it comes from the arrow keys through StepPageFrame.
 */
#include "mainwindow/page_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "document/clip_views.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/movie_source.h"
#include "formats/sequence_saving.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/wide_string.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/layer_panel.h"
#include "playback/remote_control.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "shell/unattended_run.h"
#include "shell/virtual_keys.h"
#include "sound/win32_sound.h"

namespace {

constexpr int32_t kPageViewKeyLeft = 37;
constexpr int32_t kPageViewKeyRight = 39;
constexpr int32_t kPageViewKeyF12 = kVirtualKeyF1 + 11;
// Input waits: one short tick while playing, until input arrives while paused.
constexpr int32_t kPageViewPollPlaying = 10;
constexpr int32_t kPageViewPollPaused = 1;
// The progress bar's rows along the bottom edge.
constexpr int32_t kPageViewBarRows = 3;
constexpr uint8_t kPageViewTimeCodeOpacity = 128;

const cRGBAPixel kPageViewBlack{0, 0, 0, 255};
const cRGBAPixel kPageViewWhite{255, 255, 255, 255};

// Lets the unique_ptr below give the source back through ReleaseMovieSource instead of deleting
// it.
struct cPageViewReleaseSource {
    void operator()(cMovieSource* source) const { ReleaseMovieSource(source); }
};

// What the view plays: the frame source, where it starts, the sound and the number the first frame shows.
struct cPageViewChoice {
    // Owned here; the player keeps a bare pointer to it, so the choice has to outlive the player.
    std::unique_ptr<cMovieSource, cPageViewReleaseSource> source;
    // An index counted from 0 at the source's first frame, not a frame number of the clip.
    int32_t startFrame = 0;
    // Not owned; null plays the picture without sound.
    cWin32Sound* sound = nullptr;
    // Added to the frame index for the time code: with 100 here, index 5 is shown as frame 105.
    int32_t firstNumber = 0;
};

// A sound without tracks becomes null, so the player has a single case to test for silence.
cWin32Sound* PageViewSoundWithData(cWin32Sound* sound) {
    return sound != nullptr && sound->HasTracks() != 0 ? sound : nullptr;
}

// The camera at the project's output format, with the slate of the exports; the view plays the sound itself.
cMovieSource* PageViewCameraSource(cStoryboard* document, int32_t first, int32_t last) {
    return CreateProjectCameraSource(document, first, last, false, 1, true, ReadExportCaptions().slate);
}

// The current clip while the layer panel shows a clip, else the whole project; through the camera with the slate
// when the transport's camera switch is on.
cPageViewChoice ChoosePageViewSource() {
    // Returned with an empty source when there is no document or clip, which ShowPageView takes as
    // nothing to play.
    cPageViewChoice choice;
    cStoryboard* document = GetCurrentStoryboard();
    cMultiProject* clip = GetCurrentProject();
    if (document == nullptr || clip == nullptr)
        return choice;
    const cRemoteControl* remote = nPlayback::CurrentRemoteControl();
    const bool camera = remote != nullptr && remote->IsCameraOn();
    choice.firstNumber = document->GetStartFrame();
    const cStoryboard::cDrawing* drawing = clip->mDrawing;
    const int32_t position = drawing != nullptr ? drawing->GetStoryboardPosition() : 0;
    const int32_t markIn = drawing != nullptr ? drawing->GetMarkInFrame() : 0;
    if (GetLayerPanelTab() != 0) {
        if (camera && drawing != nullptr) {
            // The last frame is inclusive, hence the -1: position 48 with a duration of 24 covers
            // frames 48 to 71.
            choice.source.reset(PageViewCameraSource(document, position, position + drawing->GetDuration() - 1));
            choice.startFrame = clip->mCurrentFrame - markIn;
        } else {
            choice.source.reset(CreateMovieProject(clip, kMovieComposeBackground, 0, false, false, cSlate()));
            if (choice.source)
                choice.startFrame = clip->mCurrentFrame - choice.source->mFirstFrame;
        }
        choice.sound = PageViewSoundWithData(clip->mAudioPlayer);
    } else {
        const int32_t total = document->GetTotalDuration();
        if (camera) {
            choice.source.reset(PageViewCameraSource(document, 0, total - 1));
        } else {
            choice.source.reset(CreateMovieStoryboard(document, 1, false, cSlate()));
        }
        // The clip's place in the project plus the distance past its mark-in: position 100,
        // current frame 15 and mark-in 5 start at 110.
        choice.startFrame = position + clip->mCurrentFrame - markIn;
        choice.sound = PageViewSoundWithData(document->mSoundPlayer);
    }
    // The camera counts frames at its own rate.
    const double documentRate = document->GetFrameRate();
    // Keeps the same moment when the rates differ: start frame 48 at 24 frames a second becomes 60
    // in a source running at 30.
    if (camera && choice.source && documentRate > 0.0 && choice.source->mFrameRate != documentRate)
        choice.startFrame = int32_t(choice.startFrame * choice.source->mFrameRate / documentRate);
    // The inner max keeps the upper bound from falling below 0 for a source without frames, since
    // std::clamp needs its bounds in order.
    if (choice.source)
        choice.startFrame = std::clamp(choice.startFrame, 0, std::max(choice.source->mFrameCount - 1, 0));
    return choice;
}

// Takes every pending event and typed character, so that the key that opened the view does nothing in it.
void DrainPageViewInput() {
    // The limit ends the loop even if events keep arriving as fast as they are taken.
    for (int32_t i = 0; i < 10000 && PollInput(0) != kPollNothing; ++i) {
    }
    TakeTypedText();
    TakeLastKey();
    TakeLastModifiers();
}

// Borrows the display, source and sound. MakeImages has to return true before Run is called,
// because Run draws through the images without testing them and counts on at least one frame.
class cPageViewPlayer {
public:
    cPageViewPlayer(cDisplayRecord* display, cPageViewChoice& choice)
        : mDisplay(display), mSource(choice.source.get()), mSound(choice.sound), mFirstNumber(choice.firstNumber) {
        mScreenWidth = display->width;
        mScreenHeight = display->height;
        mCount = mSource->mFrameCount;
        // The rate divides frame numbers below, so a source without a usable one is played at 24.
        mRate = mSource->mFrameRate > 0.0 ? mSource->mFrameRate : 24.0;
        mFrame = choice.startFrame;
    }

    bool MakeImages() {
        int32_t width = 0;
        int32_t height = 0;
        FitPageToScreen(mSource->mWidth, mSource->mHeight, mScreenWidth, mScreenHeight, &width, &height);
        if (width <= 0 || height <= 0 || mSource->mWidth <= 0 || mSource->mHeight <= 0 || mCount <= 0)
            return false;
        mShown = std::make_unique<cRGBABlock>(width, height);
        mFrameImage = std::make_unique<cRGBABlock>(mSource->mWidth, mSource->mHeight);
        if (!mShown->HasPixels() || !mFrameImage->HasPixels())
            return false;
        mLeft = (mScreenWidth - width) / 2;
        // Centred in the rows above the progress bar: a picture 800 high on a screen of 1080
        // starts at row 138.
        mTop = (mScreenHeight - height - kPageViewBarRows) / 2;
        return true;
    }

    void Run() {
        // Rendered before the screen goes black, so the first picture can follow the black at
        // once. It carries no time code.
        RenderFrame(mFrame, false);
        FillScreenRect(mDisplay, 0, 0, mScreenWidth, mScreenHeight + 5, kPageViewBlack);
        DrawPicture();
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        const int32_t previousCursor = SetCursorShape(0);
        mPlaying = true;
        // The start is set back by the time the earlier frames would have taken, so the clock
        // yields mFrame now: frame 48 at 24 a second puts it 2 seconds ago.
        mStart = nOS::GetTime() - mFrame / mRate;
        StartSound(mFrame);
        mPrevious = mFrame;
        while (Pass()) {
        }
        if (mPlaying)
            StopSound();
        WaitButtonsReleased();
        SetCursorShape(previousCursor);
    }

private:
    // One pass of the loop; false once the view ends.
    bool Pass() {
        const int32_t code = PollInput(mPlaying ? kPageViewPollPlaying : kPageViewPollPaused);
        // Tested right after polling and before any drawing, so nothing is painted on a display
        // that is no longer the main one.
        if (IsQuitRequested() != 0 || GetMainDisplay() != mDisplay)
            return false;
        const int32_t key = TakeLastKey();
        const int32_t modifiers = TakeLastModifiers();
        // A press is only noted here and acted on after the typed text has been taken. Function
        // keys are tested by code because they type no character.
        bool press = code == kPollLeftPressed || code == kPollRightPressed;
        if (key >= kVirtualKeyF1 && key <= kPageViewKeyF12)
            press = true;
        if (key == kPageViewKeyLeft || key == kPageViewKeyRight) {
            // A step to the right may land at or past mCount; the end-of-source test below brings
            // it back.
            mFrame = StepPageFrame(mFrame, key == kPageViewKeyRight, (modifiers & kInputControl) != 0,
                                   (modifiers & kInputShift) != 0, mCount, mRate);
            // Playback has to stop here, or the clock would overwrite the stepped frame further
            // down.
            if (mPlaying) {
                StopSound();
                mPlaying = false;
            }
        }
        const cWString typed = TakeTypedText();
        if (typed.Length() > 0) {
            // Only the first character counts: a space pauses or resumes, anything else ends the
            // view.
            if (typed.Text()[0] != u' ')
                return false;
            TogglePlaying();
        }
        if (press)
            return false;
        PaintMargins();
        // Taken from elapsed time rather than counted up, so slow drawing skips frames instead of
        // falling behind the sound: 2.5 seconds at 24 a second is frame 60.
        if (mPlaying)
            mFrame = int32_t((nOS::GetTime() - mStart) * mRate);
        if (mFrame == mPrevious)
            return true;
        if (mFrame >= mCount) {
            if (LoopOn()) {
                mFrame = 0;
                // Clock and sound restart together to stay in step; a paused step past the end
                // only moves to frame 0.
                if (mPlaying) {
                    mStart = nOS::GetTime();
                    StartSound(0);
                }
            } else {
                // Stepping past the end while paused stays on the last frame, as playing does.
                mFrame = mCount - 1;
                mPlaying = false;
            }
        }
        mPrevious = mFrame;
        DrawProgress();
        RenderFrame(mFrame, true);
        DrawPicture();
        return true;
    }

    static bool LoopOn() {
        const cRemoteControl* remote = nPlayback::CurrentRemoteControl();
        return remote != nullptr && remote->IsLoopOn();
    }

    void TogglePlaying() {
        if (mPlaying) {
            StopSound();
            mPlaying = false;
            return;
        }
        // Resuming on the last frame would end at once, so it starts over from the beginning.
        if (mFrame >= mCount - 1)
            mFrame = 0;
        mPlaying = true;
        mStart = nOS::GetTime() - mFrame / mRate;
        StartSound(mFrame);
        // The frame is drawn again by this pass, also when it did not change.
        mPrevious = -1;
    }

    void StartSound(int32_t frame) {
        // Frames become seconds, from the given frame to the end of the source: frame 48 of 240 at
        // 24 a second plays 2.0 to 10.0.
        if (mSound != nullptr)
            mSound->PlayRange(frame / mRate, mCount / mRate);
    }
    void StopSound() {
        if (mSound != nullptr)
            mSound->Stop();
    }

    // The source frame is fetched at its own size and then scaled into mShown. The number goes on
    // after scaling, so its digits keep their size whatever the source measures.
    void RenderFrame(int32_t frame, bool numbered) {
        GetMovieSourceFrame(mSource, frame, mFrameImage.get());
        if (mSource->mFieldOrder != 0) {
            mFrameImage->CopyScaledTo(2, mShown.get(), 2);
            mFrameImage->CopyScaledTo(1, mShown.get(), 1);
        } else {
            mFrameImage->CopyScaledTo(0, mShown.get(), 0);
        }
        const auto showTimeCode = nPlayback::PlaybackDisplayHooks().showTimeCode;
        if (numbered && showTimeCode != nullptr && showTimeCode())
            DrawNumber(frame + mFirstNumber);
    }

    void DrawNumber(int32_t number) {
        if (mShown->Width() < 32 || mShown->Height() < 32)
            return;
        char text[256] = {};
        FormatFrameNarrow(text, sizeof text, number, mRate, GetFrameDisplayMode());
        std::unique_ptr<cRGBABlock> digits(DrawTimeCode(text));
        if (digits == nullptr || !digits->HasPixels())
            return;
        // Centred across, with 30 rows left free beneath: digits 20 high on a picture of 600 start
        // at row 550.
        digits->BlendOnto(0, 0, mShown.get(), (mShown->Width() - digits->Width()) / 2,
                          mShown->Height() - 30 - digits->Height(), digits->Width(), digits->Height(),
                          kPageViewTimeCodeOpacity);
    }

    void DrawPicture() { BlitImage(mShown.get(), 0, 0, mDisplay, mLeft, mTop, mShown->Width(), mShown->Height()); }

    // Black around the picture, down to the progress bar.
    void PaintMargins() {
        // These are the first column and row beyond the picture, while the rectangles below
        // include their last ones, hence the -1 in each.
        const int32_t right = mLeft + mShown->Width();
        const int32_t bottom = mTop + mShown->Height();
        const int32_t barTop = mScreenHeight - kPageViewBarRows;
        if (mTop > 0)
            FillScreenRect(mDisplay, 0, 0, mScreenWidth - 1, mTop - 1, kPageViewBlack);
        if (mLeft > 0)
            FillScreenRect(mDisplay, 0, mTop, mLeft - 1, bottom - 1, kPageViewBlack);
        if (right < mScreenWidth)
            FillScreenRect(mDisplay, right, mTop, mScreenWidth - 1, bottom - 1, kPageViewBlack);
        if (bottom < barTop)
            FillScreenRect(mDisplay, 0, bottom, mScreenWidth - 1, barTop - 1, kPageViewBlack);
    }

    void DrawProgress() {
        const int32_t top = mScreenHeight - kPageViewBarRows;
        const int32_t bottom = mScreenHeight - 1;
        // The product is formed in 64 bits because a wide screen times a long source can exceed
        // 32. With 1920 columns and 101 frames, frame 50 ends at column 959; the max avoids
        // dividing by zero for a single frame.
        const int32_t end = int32_t(int64_t(mScreenWidth - 1) * mFrame / std::max(mCount - 1, 1));
        if (end > 0)
            FillScreenRect(mDisplay, 0, top, end, bottom, kPageViewWhite);
        if (end + 1 < mScreenWidth)
            FillScreenRect(mDisplay, std::max(end + 1, 0), top, mScreenWidth - 1, bottom, kPageViewBlack);
    }

    cDisplayRecord* mDisplay;
    cMovieSource* mSource;
    cWin32Sound* mSound;
    int32_t mFirstNumber;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    int32_t mCount = 0;
    double mRate = 24.0;
    int32_t mFrame = 0;
    // The frame drawn last; -1 matches no frame and so forces a redraw.
    int32_t mPrevious = -1;
    bool mPlaying = false;
    // The clock time at which frame 0 would have been shown; it has meaning only while playing.
    double mStart = 0.0;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    std::unique_ptr<cRGBABlock> mShown;
    std::unique_ptr<cRGBABlock> mFrameImage;
};

} // namespace

// Shrinks a page to fit the screen in proportion but never enlarges it: 2000x1000 on 1000x1000
// gives 1000x500, while 640x480 stays as it is. Any size that is not positive gives 0 by 0.
void FitPageToScreen(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t* fittedWidth,
                     int32_t* fittedHeight) {
    *fittedWidth = 0;
    *fittedHeight = 0;
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return;
    const double factor = 1.0 / std::max(double(width) / screenWidth, double(height) / screenHeight);
    *fittedWidth = int32_t(std::min(double(width), width * factor));
    *fittedHeight = int32_t(std::min(double(height), height * factor));
}

// Steps one frame, a whole second with shift, or to the first or last frame with ctrl, which wins
// over shift. Steps to the left wrap around within the source; steps to the right are returned
// unlimited, for the caller to loop or hold.
int32_t StepPageFrame(int32_t frame, bool right, bool ctrl, bool shift, int32_t frameCount, double frameRate) {
    // Rounded down, so a rate of 23.976 steps 23 frames.
    const int32_t second = int32_t(std::floor(frameRate));
    if (right) {
        if (ctrl)
            return frameCount - 1;
        return shift ? frame + second : frame + 1;
    }
    int32_t result = ctrl ? 0 : shift ? frame - second : frame - 1;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: frame 5 less 24 of 100 frames is -19 and becomes 81, while -100
    // becomes 0.
    if (result < 0 && frameCount > 0)
        result = (result % frameCount + frameCount) % frameCount;
    return result;
}

// Returns only once the view has ended. Without a main display, or in an unattended run, it does
// nothing.
void ShowPageView() {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || IsUnattendedRun())
        return;
    // No path returns between this and ThawViewUpdates; an early return added there would leave
    // the views frozen.
    FreezeViewUpdates();
    WaitButtonsReleased();
    DrainPageViewInput();
    cPageViewChoice choice = ChoosePageViewSource();
    if (choice.source) {
        cPageViewPlayer player(display, choice);
        if (player.MakeImages())
            player.Run();
    }
    // Released only after the player, which points to it, has gone out of scope.
    choice.source.reset();
    ThawViewUpdates();
    // The display was replaced or closed during the view, so the redraws below are left out.
    if (GetMainDisplay() != display)
        return;
    // The view painted over the whole window, so the clip, the current image and the requesters
    // all have to be drawn again.
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
    RefreshCurrentImage(true);
    RedrawAllRequesters(false);
}
