/*
 * Plays a movie source in a modal window, driven by the toolkit's events. CreatePlayerWindow hangs
 * one cPlayerState on the window as user data, and PlayerEvent finds it there until the deletion
 * event frees it. Playback advances on idle events: IdleStep turns the clock into a due frame and
 * hands it to ShowPlayerFrame, which reads, scales, numbers and draws it. Buttons, slider and
 * window moves change the state, start and current frame that the next idle step works from.
 * Settings, clock and video-output hooks are shared by all player windows.
 */
#include "playback/internal_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "formats/movie_source.h"
#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/image_transforms.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "playback/internal/requester_events.h"

namespace {

constexpr const char16_t* kPlayerSection = u"InternalPlayer";

// Window flags: in front, modal, sizable, no title height.
constexpr uint32_t kPlayerWindowFlags = 0x3000044;
// These match the smallest window CreatePlayerWindow makes, 97 + 12 wide and 51 + 66 high, so
// change both places together.
constexpr int32_t kMinimumWidth = 109;
constexpr int32_t kMinimumHeight = 117;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kPlayerRowGap = 2;
// A button of 17 units and a gap of 3.
constexpr int32_t kButtonStep = 20;

constexpr uint32_t kTextPlayerTitle = 28100;
constexpr uint32_t kTextShowNumbers = 28131;
constexpr uint32_t kTextAllFrames = 28132;
constexpr uint32_t kTipPicture = 28150;
constexpr uint32_t kTipPlay = 28152;
constexpr uint32_t kTipPause = 28153;
constexpr uint32_t kTipStop = 28154;
constexpr uint32_t kTipLoop = 28155;
constexpr uint32_t kTipSlider = 28156;
constexpr uint32_t kTipShowNumbers = 28158;
constexpr uint32_t kTipAllFrames = 28159;

constexpr int32_t kShowNumbersLabel = 18;
constexpr int32_t kAllFramesLabel = 19;

constexpr uint32_t kEventBoundsSet = 105;
constexpr uint32_t kEventSizing = 107;
constexpr uint32_t kEventMoved = 108;
// The same values as kEventPressed and kEventReleased in requester_events.h; a switch that used
// both names of a pair would not compile.
constexpr uint32_t kEventPress = 200;
constexpr uint32_t kEventRelease = 201;
constexpr uint32_t kEventSliderMoving = 213;
constexpr uint32_t kEventSliderSet = 214;

// The playback state of one window. It owns the two images but not the source. The caller must
// keep the source and the integer behind result alive until the window is deleted, because showing
// a frame uses both.
struct cPlayerState {
    cMovieSource* source = nullptr;
    // Counted from 0. It is -1 between the window's creation and the first idle step, so that
    // frame 0 still counts as new.
    int32_t currentFrame = 0;
    cRGBABlock* frameImage = nullptr;
    // Measured in frames, not seconds: the clock reading times the frame rate at the moment frame
    // 0 was due.
    double start = 0.0;
    int32_t state = kPlayerPlaying;
    int32_t* result = nullptr;
    // The size the picture takes inside its area, worked out anew by BuildPlayerGadgets for each
    // layout.
    int32_t fittedWidth = 0;
    int32_t fittedHeight = 0;
    // Stays null until a frame needs scaling, and returns to null when the gadgets are rebuilt.
    cRGBABlock* scaledImage = nullptr;
    // Set when playback was paused by a window action and not by the user; the next idle step then
    // starts it again.
    int32_t resume = 0;
};

double SystemClock() {
    return nOS::GetTime();
}

tPlayerClock gPlayerClock = SystemClock;
cPlayerVideoOutHooks gVideoOut;
bool gRebuilding = false;

double PlayerNow() {
    return gPlayerClock();
}

// A clock position in frames as a whole frame count, truncated toward zero and kept within the 32-bit range.
int32_t WholeFrames(double frames) {
    // Only NaN differs from itself. It must be caught here because converting it to an integer is
    // undefined.
    if (!(frames == frames))
        return 0;
    if (frames >= 2147483647.0)
        return 2147483647;
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus sign applies.
    if (frames <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(frames);
}

cIntRect Units(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

cPlayerState* StateOf(cAIRequester* window) {
    return static_cast<cPlayerState*>(cAIRequester::GetUserData(window));
}

void SetButtons(cAIRequester* window, int32_t selected) {
    // Selecting one button unselects the other two, so the three always show a single state.
    for (int32_t id : {kPlayerPlay, kPlayerPause, kPlayerStop})
        cAIRequester::SelectGadget(window, id, id == selected);
}

void SetTip(cAIRequester* window, int32_t id, uint32_t text) {
    window->SetGadgetHelp(id, GetLocalizedText(text), cWString());
}

void DrawPlayerFrameNumber(cRGBABlock* image, int32_t number, const cMovieSource* record) {
    if (image->Width() < 32 || image->Height() < 32 || record->mFrameCount < 2)
        return;
    const std::string text = FormatFrameNumber(number);
    cRGBABlock* rendered = DrawTimeCode(text.c_str());
    if (rendered == nullptr)
        return;
    // Centred, with the lower edge 30 pixels above the image's: a 60 x 12 number on a 320 x 240
    // image goes to 130, 198.
    rendered->CopyRectClipDst(0, 0, image, (image->Width() - rendered->Width()) / 2,
                              image->Height() - rendered->Height() - 30, rendered->Width(), rendered->Height());
    delete rendered;
}

int32_t ShowPlayerFrame(cAIRequester* window, cPlayerState* st, int32_t index, bool full) {
    // A repeated request for the same frame does nothing unless full is set, which is why callers
    // that changed the layout or the play state pass true.
    if (index == st->currentFrame && !full)
        return 1;
    cMovieSource* source = st->source;
    st->currentFrame = index;
    // A failed read ends playback and clears the caller's result, which OpenPlayer returns once
    // the window has closed.
    if (source->GetFrame == nullptr || source->GetFrame(source, index, st->frameImage) == 0) {
        *st->result = 0;
        st->state = kPlayerStopped;
    }
    const cPlayerSettings& settings = GetPlayerSettings();
    const int32_t number = index + source->mFirstFrame;
    cRGBABlock* shown = st->frameImage;
    // The frame is drawn as it is only with square pixels and when it fits its area; otherwise it
    // is scaled into a second image.
    if (!(source->mPixelAspect == 1.0 && st->fittedWidth >= source->mWidth && st->fittedHeight >= source->mHeight)) {
        // The scaled image is allocated once per layout and reused for later frames, so its size
        // must match the fitted size until BuildPlayerGadgets drops it.
        if (st->scaledImage == nullptr) {
            if (st->fittedWidth <= 0 || st->fittedHeight <= 0)
                return 0;
            auto* scaled = new cRGBABlock(st->fittedWidth, st->fittedHeight);
            if (!scaled->HasPixels()) {
                delete scaled;
                return 0;
            }
            st->scaledImage = scaled;
        }
        shown = st->scaledImage;
        ScaleRectNearest(st->frameImage, 0, 0, source->mWidth, source->mHeight, shown, 0, 0, shown->Width(),
                         shown->Height());
    }
    if (settings.showNumbers != 0)
        DrawPlayerFrameNumber(shown, number, source);

    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    cAIRequester::GetGadgetSize(window, kPlayerPicture, &areaWidth, &areaHeight);
    // Straight onto the screen, centred in the picture area; a full redraw also makes it the area's picture.
    cAIRequester::BlitImageInGadget(window, kPlayerPicture, (areaWidth - shown->Width() + 1) / 2 - 1,
                                    (areaHeight - shown->Height() + 1) / 2 - 1, shown, 0, 0, shown->Width(),
                                    shown->Height());
    if (full) {
        // The gadget gets a clone, because the player's own image is overwritten by the next
        // frame.
        if (cRGBABlock* copy = cRGBABlock::Clone(shown)) {
            copy->SetAlpha(255);
            cAIRequester::SetGadgetImage(window, kPlayerPicture, copy, 0);
        }
    }
    // The frame goes out at the source's size, even when the window shows it scaled.
    if (gVideoOut.sendFrame != nullptr)
        gVideoOut.sendFrame(source->mWidth, source->mHeight, 0, 4, source->mWidth * 4, st->frameImage->Pixels());
    return 1;
}

// Starts or continues playback. After a stop it begins at frame 0; after a pause it goes on from
// the current frame.
void StartPlayer(cAIRequester* window, cPlayerState* st) {
    if (st->state == kPlayerStopped)
        ShowPlayerFrame(window, st, 0, false);
    // Shifts the start so that the current frame is due right now: continuing from frame 12 at 200
    // seconds and 24 frames per second gives 4800 - 12 = 4788, and the time spent paused does not
    // count.
    st->start = PlayerNow() * st->source->mFrameRate - st->currentFrame;
    st->state = kPlayerPlaying;
    SetButtons(window, kPlayerPlay);
}

// The frame to show again when pausing or stopping: frame 0 before the first idle step has shown one.
int32_t ShownFrame(const cPlayerState* st) {
    return std::max(st->currentFrame, 0);
}

void PausePlayer(cAIRequester* window, cPlayerState* st) {
    st->state = kPlayerPaused;
    SetButtons(window, kPlayerPause);
    ShowPlayerFrame(window, st, ShownFrame(st), true);
}

// With looping off the shown frame stays in view; with looping on the picture and slider go back
// to frame 0. StartPlayer begins at frame 0 in both cases.
void StopPlayer(cAIRequester* window, cPlayerState* st) {
    st->state = kPlayerStopped;
    SetButtons(window, kPlayerStop);
    if (GetPlayerSettings().loop == 0) {
        ShowPlayerFrame(window, st, ShownFrame(st), true);
    } else {
        ShowPlayerFrame(window, st, 0, true);
        window->SetScrollerValues(kPlayerSlider, st->source->mFrameCount, 1, 0);
    }
}

void PauseToResume(cAIRequester* window, cPlayerState* st) {
    // A movie the user has paused or stopped must not get the resume mark, or the next idle step
    // would start it.
    if (st->state != kPlayerPlaying)
        return;
    PausePlayer(window, st);
    st->resume = 1;
}

// Lays out all gadgets from the window's present size and then fits the picture to its area. On a
// resize the old gadgets must be removed first, since the same ids are added again.
void BuildPlayerGadgets(cAIRequester* window, cPlayerState* st) {
    const cPlayerSettings& settings = GetPlayerSettings();
    const cIntRect r = window->GetRect(3);
    const int32_t right = r.x + r.width;
    // The rows are stacked from the bottom edge upwards, 19 units apart, and the picture takes
    // what is left above them.
    const int32_t row1 = r.y + r.height - kRowHeight;
    const int32_t row2 = row1 - kPlayerRowGap - kRowHeight;
    const int32_t row3 = row2 - kPlayerRowGap - kRowHeight;
    const int32_t textX = r.x + 21 + 3;

    window->AddToggleGadget(kPlayerAllFrames, Units(r.x, row1, 21, kRowHeight), cWString(), settings.allFrames != 0);
    SetTip(window, kPlayerAllFrames, kTipAllFrames);
    window->AddText(kAllFramesLabel, Units(textX, row1, right - textX, kRowHeight), GetLocalizedText(kTextAllFrames));
    window->AddToggleGadget(kPlayerShowNumbers, Units(r.x, row2, 21, kRowHeight), cWString(),
                            settings.showNumbers != 0);
    SetTip(window, kPlayerShowNumbers, kTipShowNumbers);
    window->AddText(kShowNumbersLabel, Units(textX, row2, right - textX, kRowHeight),
                    GetLocalizedText(kTextShowNumbers));

    struct cButton {
        int32_t id;
        const char16_t* image;
        uint32_t tip;
    };
    const cButton buttons[] = {{kPlayerPlay, u"Remote-Play.dip", kTipPlay},
                               {kPlayerPause, u"Remote-Pause.dip", kTipPause},
                               {kPlayerStop, u"Remote-Stop.dip", kTipStop},
                               {kPlayerLoop, u"Remote-LoopOff.dip", kTipLoop}};
    int32_t x = r.x;
    for (const cButton& button : buttons) {
        window->AddStatButton(button.id, Units(x, row3, kRowHeight, kRowHeight), cWString());
        cAIRequester::SetGadgetImage(window, button.id, LoadIconCopy(cWString(button.image)), 0);
        SetTip(window, button.id, button.tip);
        x += kButtonStep;
    }
    // The loop button is the only one here with a second image, shown while it is selected.
    cAIRequester::SetGadgetImage(window, kPlayerLoop, LoadIconCopy(cWString(u"Remote-LoopOn.dip")), 1);
    cAIRequester::SelectGadget(window, kPlayerLoop, settings.loop != 0);
    // Takes back the last step and adds a button and a gap: four buttons end at r.x + 80, and 80 -
    // 20 + 17 + 3 puts the slider at r.x + 80.
    const int32_t sliderX = x - kButtonStep + kRowHeight + 3;
    window->AddSlider(kPlayerSlider, Units(sliderX, row3, right - sliderX, kRowHeight), false, st->source->mFrameCount,
                      1, 0);
    SetTip(window, kPlayerSlider, kTipSlider);
    window->AddInvertedText(kPlayerPicture, Units(r.x, r.y, r.width, row3 - kPlayerRowGap - r.y), cWString());
    SetTip(window, kPlayerPicture, kTipPicture);

    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    cAIRequester::GetGadgetSize(window, kPlayerPicture, &areaWidth, &areaHeight);
    FitSizeKeepAspect(st->source->mWidth, st->source->mHeight, st->source->mPixelAspect, areaWidth, areaHeight, 1.0,
                      &st->fittedWidth, &st->fittedHeight);
    // The old scaled image has the former layout's size, so it is dropped and ShowPlayerFrame
    // makes a new one when needed.
    delete st->scaledImage;
    st->scaledImage = nullptr;
}

// One step of playback. It compares the clock with the start and shows at most one new frame, then
// moves the slider to it.
void IdleStep(cAIRequester* window, cPlayerState* st) {
    // Idle events come when nothing else is waiting, so a move or resize that paused the movie
    // ends its pause here.
    if (st->resume != 0) {
        StartPlayer(window, st);
        st->resume = 0;
    }
    if (st->state != kPlayerPlaying)
        return;
    const cMovieSource* source = st->source;
    const double rate = source->mFrameRate;
    const double now = PlayerNow();
    const double x = now * rate - st->start;
    // With a rate of 24 and a start of 2400, a clock at 100.5 seconds gives 2412 - 2400, so frame
    // 12 is due. Frames whose time has passed are skipped.
    const int32_t due = WholeFrames(x);
    int32_t n = due;
    if (GetPlayerSettings().allFrames != 0) {
        if (due == st->currentFrame)
            return;
        // In all-frames mode the next frame in order is taken instead of the due one: with frame 2
        // shown and frame 5 due, this step shows 3.
        n = st->currentFrame + 1;
        const double again = PlayerNow();
        if (std::fabs(again * rate - due - st->start) > 3.0 / rate)
            st->start = again * rate - due;
    }
    if (n >= source->mFrameCount) {
        // The last frame is shown before stopping, because a late step may have jumped past it. A
        // single picture stops even with looping on, as there is nothing to repeat.
        if (GetPlayerSettings().loop == 0 || source->mFrameCount == 1) {
            ShowPlayerFrame(window, st, source->mFrameCount - 1, false);
            StopPlayer(window, st);
            return;
        }
        // Makes frame 0 due at this moment, so the next round is timed from here.
        st->start = now * rate;
        n = 0;
    }
    // A clock reading earlier than the start makes the due frame negative.
    n = std::max(n, 0);
    ShowPlayerFrame(window, st, n, false);
    window->SetScrollerValues(kPlayerSlider, source->mFrameCount, 1, n);
}

void FreeState(cPlayerState* st) {
    delete st->frameImage;
    delete st->scaledImage;
    delete st;
}

int32_t ClampFrame(const cPlayerState* st, int32_t frame) {
    // A source without frames gives an upper bound of 0 and not -1, since std::clamp needs the low
    // bound not to exceed the high one.
    return std::clamp(frame, 0, std::max(st->source->mFrameCount - 1, 0));
}

// The fallback is handed over as decimal text and parsed like a stored value; text that does not
// begin with a number reads as 0.
int32_t ReadSetting(const char16_t* key, int32_t fallback) {
    char buffer[256] = {};
    GetConfigStringA(cWString(kPlayerSection), cWString(key), buffer, cWString::Format(u"%d", fallback), 255);
    return int32_t(std::strtol(buffer, nullptr, 10));
}

} // namespace

cPlayerSettings& GetPlayerSettings() {
    // One instance for the whole program, built on the first call, so references to it stay valid.
    static cPlayerSettings settings;
    return settings;
}

void LoadPlayerSettings() {
    cPlayerSettings& settings = GetPlayerSettings();
    // A missing position keeps the present one, while the three switches below fall back to 0.
    // Stored switches are forced to 0 or 1, so a 7 reads as 1.
    settings.reqX = ReadSetting(u"REQX", settings.reqX);
    settings.reqY = ReadSetting(u"REQY", settings.reqY);
    settings.showNumbers = std::clamp(ReadSetting(u"SHOWNUM", 0), 0, 1);
    settings.loop = std::clamp(ReadSetting(u"LOOP", 0), 0, 1);
    settings.allFrames = std::clamp(ReadSetting(u"ALLFRAME", 0), 0, 1);
}

// Writes the values held in memory. A window's position gets there only when it is deleted, so
// save after closing the player.
void SavePlayerSettings() {
    const cPlayerSettings& settings = GetPlayerSettings();
    const cWString section(kPlayerSection);
    SetConfigString(section, u"REQX", cWString::Format(u"%d", settings.reqX));
    SetConfigString(section, u"REQY", cWString::Format(u"%d", settings.reqY));
    SetConfigString(section, u"SHOWNUM", cWString::Format(u"%d", settings.showNumbers));
    SetConfigString(section, u"LOOP", cWString::Format(u"%d", settings.loop));
    SetConfigString(section, u"ALLFRAME", cWString::Format(u"%d", settings.allFrames));
}

void SetPlayerClock(tPlayerClock clock) {
    // Null brings back the system clock. The start of a running movie was taken from the former
    // clock, so a change during playback makes the due frame jump.
    gPlayerClock = clock != nullptr ? clock : SystemClock;
}

void SetPlayerVideoOutHooks(const cPlayerVideoOutHooks& hooks) {
    // The hooks are copied, and each is tested before it is called, so default hooks turn the
    // output off.
    gVideoOut = hooks;
}

// Builds the window and leaves it ready for the first idle event. A null return means that the
// state has been freed again; the record stays the caller's.
cAIRequester* CreatePlayerWindow(cMovieSource* record, int32_t* result) {
    if (record == nullptr || record->mWidth <= 0 || record->mHeight <= 0)
        return nullptr;
    auto* st = new cPlayerState();
    st->source = record;
    st->result = result;
    *result = 1;
    st->frameImage = new cRGBABlock(record->mWidth, record->mHeight);
    if (!st->frameImage->HasPixels()) {
        FreeState(st);
        return nullptr;
    }

    const int32_t s = GetUiScale();
    // The picture's size is rounded up to interface units: 321 pixels at scale 2 need 161 units,
    // and with the 12 for borders the window is 173 wide.
    const int32_t width = std::max((record->mWidth + s - 1) / s, 97) + 12;
    const int32_t height = std::max((record->mHeight + s - 1) / s, 51) + 66;
    cPlayerSettings& settings = GetPlayerSettings();
    int32_t x = settings.reqX * s;
    int32_t y = settings.reqY * s;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // A saved position that would push the window off the screen is replaced by a centred one: 332
    // pixels wide at x 1700 on a 1920 screen moves to 794.
    if (screenWidth < x + width * s)
        x = (screenWidth - width * s) / 2;
    if (screenHeight < y + height * s)
        y = (screenHeight - height * s) / 2;
    settings.reqX = std::max(x, 0) / s;
    settings.reqY = std::max(y, 10) / s;

    cAIRequester* window = CreateRequester(Units(settings.reqX, settings.reqY, width, height), kPlayerWindowFlags,
                                           GetLocalizedText(kTextPlayerTitle), PlayerEvent);
    if (window == nullptr) {
        FreeState(st);
        return nullptr;
    }
    BuildPlayerGadgets(window, st);
    // Until this line PlayerEvent finds no state and ignores events, so none reaches a half-built
    // player.
    cAIRequester::SetUserData(window, st);
    st->start = PlayerNow() * record->mFrameRate;
    cAIRequester::SelectGadget(window, kPlayerPlay, true);
    window->SetSizingFlags(2);
    st->currentFrame = 0;
    StartPlayer(window, st);
    // Set after StartPlayer, which needs 0 to compute the start. With -1 the first idle step does
    // not take frame 0 for one already shown.
    st->currentFrame = -1;
    return window;
}

int32_t OpenPlayer(cMovieSource* record) {
    // The player writes into this local through its state, so the window has to be gone before the
    // function returns.
    int32_t result = 1;
    cAIRequester* window = CreatePlayerWindow(record, &result);
    if (window == nullptr)
        return 0;
    cAIRequester::RunModal(window, 0);
    // A run that ended without the window's deletion (the program quits) still closes the player.
    if (IsRequesterValid(window))
        cAIRequester::Delete(window);
    return result;
}

int32_t PlayInInternalPlayer(cMovieSource* record) {
    return OpenPlayer(record);
}

int32_t GetPlayerState(cAIRequester* window) {
    // The window is checked before its user data is read, so asking about a closed player gives
    // -1.
    const cPlayerState* st = IsRequesterValid(window) ? StateOf(window) : nullptr;
    return st != nullptr ? st->state : -1;
}

int32_t GetPlayerCurrentFrame(cAIRequester* window) {
    const cPlayerState* st = IsRequesterValid(window) ? StateOf(window) : nullptr;
    return st != nullptr ? st->currentFrame : -1;
}

int64_t PlayerEvent(cAIRequester* window, uint32_t code, void* data) {
    cPlayerState* st = StateOf(window);
    // There is no state before CreatePlayerWindow attaches it or after the deletion event has
    // detached it.
    if (st == nullptr)
        return 0;
    cPlayerSettings& settings = GetPlayerSettings();
    switch (code) {
    case kEventDeleted: {
        if (st->state == kPlayerPlaying)
            StopPlayer(window, st);
        int32_t x = 0;
        int32_t y = 0;
        window->GetScreenPosition(&x, &y);
        settings.reqX = UiUnscaleFloor(x);
        settings.reqY = UiUnscaleFloor(y);
        // Detached before it is freed, so a later event cannot reach the freed state.
        cAIRequester::SetUserData(window, nullptr);
        FreeState(st);
        if (gVideoOut.restoreClipImage != nullptr)
            gVideoOut.restoreClipImage();
        break;
    }
    case kEventBoundsSet: {
        const auto* rect = static_cast<const cAILayoutRect*>(data);
        if (rect == nullptr || gRebuilding)
            break;
        // SetBounds can raise this same event again; the flag keeps the nested one from rebuilding
        // the gadgets a second time.
        gRebuilding = true;
        cAIRequester::BeginUpdate(window);
        window->RemoveGadgetRange(0, 19);
        window->SetBounds(rect->x, rect->y, rect->width, rect->height);
        BuildPlayerGadgets(window, st);
        ShowPlayerFrame(window, st, ShownFrame(st), true);
        cAIRequester::EndUpdate(window);
        gRebuilding = false;
        break;
    }
    case kEventSizing: {
        PauseToResume(window, st);
        // The rectangle is changed in place to hold the window at its minimum size, converted from
        // interface units to pixels.
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            if (rect->width < UiScale(kMinimumWidth))
                rect->SetWidth(UiScale(kMinimumWidth));
            if (rect->height < UiScale(kMinimumHeight))
                rect->SetHeight(UiScale(kMinimumHeight));
        }
        break;
    }
    case kEventMoved:
    case kEventPressOutside:
        PauseToResume(window, st);
        break;
    case kEventPress: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event == nullptr)
            break;
        // A press on the picture pauses only until the next idle step, while a press on the slider
        // leaves the movie paused.
        if (event->gadget == kPlayerPicture)
            PauseToResume(window, st);
        else if (event->gadget == kPlayerSlider)
            PausePlayer(window, st);
        break;
    }
    case kEventRelease: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event == nullptr)
            break;
        int32_t* flag = nullptr;
        switch (event->gadget) {
        case kPlayerPlay:
            StartPlayer(window, st);
            break;
        case kPlayerPause:
            PausePlayer(window, st);
            break;
        case kPlayerStop:
            StopPlayer(window, st);
            break;
        case kPlayerLoop:
            flag = &settings.loop;
            break;
        case kPlayerShowNumbers:
            flag = &settings.showNumbers;
            break;
        case kPlayerAllFrames:
            flag = &settings.allFrames;
            break;
        default:
            break;
        }
        // Only the three switches set a flag. It is flipped in the shared settings, where the next
        // step or stop reads it, and the button is then matched to it.
        if (flag != nullptr) {
            *flag = *flag != 0 ? 0 : 1;
            cAIRequester::SelectGadget(window, event->gadget, *flag != 0);
        }
        break;
    }
    case kEventIdle:
        IdleStep(window, st);
        break;
    case kEventSliderMoving:
    case kEventSliderSet: {
        const auto* event = static_cast<const cAIScrollEvent*>(data);
        if (event == nullptr || event->gadget != kPlayerSlider)
            break;
        if (st->state == kPlayerPlaying)
            PausePlayer(window, st);
        // While the slider moves, frames are only drawn on the screen; when it is set, the frame
        // also becomes the area's picture.
        ShowPlayerFrame(window, st, ClampFrame(st, event->valueX), code == kEventSliderSet);
        break;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr)
            break;
        for (int32_t i = 0; i < typed->text.Length(); ++i) {
            // Enter or Escape closes the player. The loop ends at once because the deletion event
            // has freed the state.
            if (typed->text[i] == 13 || typed->text[i] == 27) {
                cAIRequester::Delete(window);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return 1;
}
