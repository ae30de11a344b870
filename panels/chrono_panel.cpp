/*
 * Runs a stopwatch window that draws a clock face, collects time marks and turns them into layers,
 * clips, bookmarks, image marks, click tracks or a tempo. The time comes from its own clock,
 * advanced by an idle callback through Tick, or from the remote control's current frame when it
 * follows the playback. Input reaches HandleEvent, which changes the panel's fields and then
 * redraws the face or the list or resets the metronome. Marks are kept in seconds in the order
 * taken and become frames only when used, at the document's rate of that moment. gChrono holds the
 * panel that the open, toggle and close functions share.
 */
#include "panels/chrono_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "config/config_manager.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "foundation/time_code.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/capsule_scan.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"
#include "shell/desktop_services.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/sound_files.h"
#include "sound/track_simple.h"
#include "timeline/timeline_audio_undo.h"

namespace {

constexpr uint32_t kChTitle = 10086000;
constexpr uint32_t kChMetronome = 10086001;
constexpr uint32_t kChFrames = 10086002;
constexpr uint32_t kChFollow = 10086006;
constexpr uint32_t kChMarks = 10086007;
constexpr uint32_t kChBeatEvery = 11086031;
constexpr uint32_t kChHelpMetronome = 10086020;
constexpr uint32_t kChHelpTempo = 10086021;
constexpr uint32_t kChHelpStart = 10086022;
constexpr uint32_t kChHelpReset = 10086023;
constexpr uint32_t kChHelpMark = 10086024;
constexpr uint32_t kChHelpList = 10086025;
constexpr uint32_t kChHelpFollow = 10086026;
constexpr uint32_t kChClipsUndo = 10085026;
constexpr uint32_t kChTrackName = 10586029;

// Menu ids and texts of the mark commands, in menu order (0: a separator).
constexpr struct {
    // Must match a case of RunMarkCommand. The ids do not follow the menu's order: 2 stands before
    // 1.
    int32_t id;
    uint32_t text;
} kChMenu[] = {{2, 10086013}, {1, 10086008}, {3, 10086009}, {4, 10086010}, {5, 10586027},
               {6, 10586028}, {0, 0},        {7, 10086011}, {0, 0},        {8, 10086012}};

// Gadget ids of the window; BuildGadgets creates the gadgets with them and HandleEvent tells its
// events apart by them.
enum : int32_t {
    kChFace = 1,
    kChStart = 2,
    kChMark = 3,
    kChScroller = 4,
    kChReset = 5,
    kChMetronomeToggle = 6,
    kChMetronomeLabel = 7,
    kChTempoEntry = 8,
    kChTempoLabel = 9,
    kChTempoDrag = 10,
    kChList = 11,
    kChBar = 12,
    kChMarkMenu = 13,
    kChFollowToggle = 14,
    kChFollowLabel = 15,
};

constexpr uint32_t kChEventRelayout = 123;
constexpr uint32_t kChEventReattach = 110;
constexpr uint32_t kChEventSizeLimits = 107;
constexpr uint32_t kChEventWheel = 260;
constexpr uint32_t kChEventPointQuery = 510;
constexpr uint32_t kChEventRefresh = 100;
// The colour scheme's window background.
constexpr int32_t kChWindowBackground = 10;

// Null until the panel is first opened or its settings are loaded. It may also point to a panel
// whose window is already gone, so callers test the window too.
cChronoPanel* gChrono = nullptr;
// Replacements for the system time, the click sound and the popup menu; while one is null the real
// thing is used.
double (*gChronoClock)() = nullptr;
void (*gChronoClick)() = nullptr;
int32_t (*gChronoChooser)() = nullptr;

double ChNow() {
    return gChronoClock != nullptr ? gChronoClock() : nOS::GetTime();
}

void ChClick() {
    if (gChronoClick != nullptr)
        gChronoClick();
    else
        PlayFeedbackSound(3);
}

// Adapter to the timer's callback form; the object passed along is not needed, as the click
// depends on no panel.
void ChTimerClick(void*) {
    ChClick();
}

// Holds both sides to at least 1, so a narrow window cannot give a gadget an empty or negative
// box.
cIntRect ChBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

cRemoteControl* ChCurrentRemote() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->GetRemoteControl() : nullptr;
}

cStoryboard* ChDocument() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->GetStoryboard() : nullptr;
}

void ChIdle(void* object) {
    // The pointer is compared with the present panel before use, so a callback registered for
    // another one does nothing.
    if (gChrono != nullptr && object == gChrono)
        gChrono->Tick();
}

int64_t ChWindowEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cChronoPanel*>(cAIRequester::GetUserData(window));
    // The user data is set only after the window was created and cleared before the destructor
    // deletes it; events without a panel are answered with 1.
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

int64_t ChListEvent(cAIRequester* window, uint32_t code, void* data) {
    (void)data;
    auto* panel = static_cast<cChronoPanel*>(cAIRequester::GetUserData(window));
    if (panel != nullptr && code == kChEventRefresh)
        panel->DrawMarkList();
    return 1;
}

// The sound of the metronome: the installation's "audio/Metronome.wav"; null when it is missing.
nSound::cDataCache* ChClickData() {
    if (cConfigManager::Get() == nullptr)
        return nullptr;
    cFilePath path = cConfigManager::Get()->GetInstallFolder();
    path.AppendComponent(cWString(u"audio"));
    path.AppendComponent(cWString(u"Metronome.wav"));
    if (!path.Exists())
        return nullptr;
    // Both callers call Release on the result once the track is built.
    return nSound::GetSoundDataCache(path, false);
}

// A track of `seconds` seconds with the click copied in at each of the sample frames, added to the current clip as one
// undo step.
void ChAddClickTrack(nSound::cDataCache* click, double seconds, const std::vector<int64_t>& at) {
    const int32_t rate = click->GetSamplingRate();
    const int32_t frameBytes = click->GetBytesPerFrame();
    const int32_t clickFrames = click->GetSampleCount();
    // The length in sample frames: 2.5 seconds at 44100 give 110250. The check below refuses an
    // empty track or click and a buffer beyond 2^31 bytes, before anything is allocated.
    const int64_t total = int64_t(seconds * rate);
    if (total <= 0 || frameBytes <= 0 || clickFrames <= 0 || total > (int64_t(1) << 31) / frameBytes)
        return;
    std::vector<uint8_t> buffer(size_t(total) * size_t(frameBytes), 0);
    // Zeroed first, so a read that delivers fewer frames than asked leaves zeros and not stray
    // memory.
    std::vector<uint8_t> sound(size_t(clickFrames) * size_t(frameBytes), 0);
    int32_t delivered = 0;
    click->ReadFrames(sound.data(), clickFrames, delivered, 0);
    for (const int64_t start : at) {
        // A click that would run past the end of the track is cut there.
        if (start < 0 || start >= total)
            continue;
        const int64_t frames = std::min<int64_t>(clickFrames, total - start);
        // Copies and does not mix: where two clicks overlap, the later one in the list replaces
        // the tail of the earlier one.
        std::memcpy(buffer.data() + start * frameBytes, sound.data(), size_t(frames) * size_t(frameBytes));
    }
    // The buffer is laid out as two channels, so frameBytes * 4 is the number of bits in one
    // sample: 4 bytes a frame give 16.
    auto* data = new nSound::cDataCache(cFilePath(GetLocalizedText(kChTrackName)), buffer.data(),
                                        nSound::kChannelLayoutStereo, 2, frameBytes * 4, rate, int32_t(total));
    auto* track = new nSound::cTrackSimple(data);
    // The envelope spans the full length, the same seconds the buffer was sized from.
    track->SetEnvelope(new nSound::cEnvelopeSimple(0, 0, seconds, seconds));
    AddTrackWithUndo(track);
}

} // namespace

namespace nChronoPanel {
void SetClock(double (*now)()) {
    gChronoClock = now;
}
void SetClickSound(void (*click)()) {
    gChronoClick = click;
}
void SetMarkMenuChooser(int32_t (*choose)()) {
    gChronoChooser = choose;
}
} // namespace nChronoPanel

// Falls back to 24 without a document or with a rate of zero or less, so the result is above zero
// and callers can divide by it.
double ChronoFrameRate() {
    const cStoryboard* document = ChDocument();
    return document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
}

cChronoPanel::cChronoPanel(cRemoteControl* remote) : cRemoteUI(remote) {
    // As many frames per beat as frames per second, which makes the first tempo one beat a second.
    framesPerBeat = ChronoFrameRate();
    window = CreateChildRequesterAt(160, 120, 191, 503, 0x900000, Text(kChTitle), ChWindowEvent);
    if (window != nullptr) {
        // Must come before BuildGadgets: the event functions find the panel through this pointer.
        cAIRequester::SetUserData(window, this);
        BuildGadgets();
    }
}

cChronoPanel::~cChronoPanel() {
    if (window != nullptr) {
        // The callback holds this pointer, so it goes first. Clearing the user data next keeps the
        // events sent during the deletion from reaching an object that is being destroyed.
        RemoveIdleCallback(cCallbackFunctor{ChIdle, this, nullptr});
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    // A running timer would go on clicking without its panel.
    if (metronome)
        metronome->StopIfRunning();
}

// The marks as whole frames, rising and without duplicates. The fraction is cut off: 1.99 s at 24
// is 47.76 and gives frame 47. Two marks inside one frame therefore appear once, while the list in
// seconds keeps both.
std::vector<int32_t> cChronoPanel::MarkFrames() const {
    const double rate = ChronoFrameRate();
    std::vector<int32_t> frames;
    for (const double mark : marks)
        frames.push_back(int32_t(rate * mark));
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

void cChronoPanel::StartOrPause() {
    const double now = ChNow();
    // When following, the button drives the remote control, and the time comes from its frame.
    if (followPlayback) {
        running = running ? 0 : 1;
        cRemoteControl* remote = remoteControl;
        if (remote != nullptr) {
            if (!running)
                remote->Pause();
            else {
                // Playback may fail to start; the state set above is then taken back, so the
                // button does not show a pause.
                remote->PlayPreview();
                if (!remote->IsPlaying())
                    OnPlaybackStopped();
            }
        }
    } else if (!running) {
        running = 1;
        // Moves the origin on by the length of the pause, so the pause does not count. With origin
        // 10 and last tick 13, resuming at 20 makes the origin 17, and the watch goes on from 3
        // seconds.
        origin += now - lastTick;
        lastTick = now;
    } else {
        running = 0;
    }
    if (window != nullptr)
        cAIRequester::SetGadgetImage(window, kChStart,
                                     LoadIconCopy(cWString(running ? u"Chrono-Pause.dip" : u"Chrono-Play.dip")), 0);
    UpdateMetronome();
}

void cChronoPanel::Reset() {
    // When following, the playback is stopped and the panel's own fields are left alone here.
    if (followPlayback) {
        if (remoteControl != nullptr)
            remoteControl->Stop(true);
        return;
    }
    listScroll = 0;
    elapsed = 0;
    // Both must be equal, as the hands are drawn from their difference. A running watch keeps
    // running and counts on from zero; the marks stay.
    origin = lastTick = ChNow();
    UpdateMetronome();
    DrawClock();
}

void cChronoPanel::TakeMark() {
    // Stores the time of the last tick or drawing, the one the digits show, without reading the
    // clock anew. Marks go in as taken, so after a reset a later entry can hold an earlier time.
    marks.push_back(elapsed);
    DrawMarkList();
}

void cChronoPanel::SetFollowPlayback(bool on) {
    // Set before the calls below: the playback notifications return at once while it is off, and
    // Reset would stop the playback while it is on.
    followPlayback = on ? 1 : 0;
    if (on) {
        if (remoteControl != nullptr && remoteControl->IsPlaying() && !remoteControl->IsPaused())
            OnPlaybackStarted();
        else {
            OnPlaybackStopped();
            DrawClock();
        }
    } else {
        Reset();
    }
    UpdateMetronome();
}

void cChronoPanel::SetMetronome(bool on) {
    metronomeOn = on ? 1 : 0;
    // Beats are counted from the frame at which the metronome is switched on, not from frame 0.
    if (on && remoteControl != nullptr)
        beatOrigin = remoteControl->GetCurrentFrame();
    UpdateMetronome();
}

void cChronoPanel::SetFramesPerBeat(double frames) {
    // Stored without limits; UpdateMetronome and DrawClock make no beat from a value of zero or
    // less.
    framesPerBeat = frames;
    if (window != nullptr)
        cAIRequester::SetStringGadgetText(window, kChTempoEntry, cWString::Format(u"%0.2f ", framesPerBeat));
    UpdateMetronome();
}

void cChronoPanel::OnPlaybackStarted() {
    if (!followPlayback)
        return;
    // Makes the first beat fall one interval after the frame where playback begins.
    beatOrigin = remoteControl != nullptr ? remoteControl->GetCurrentFrame() : 0;
    running = 1;
}

void cChronoPanel::OnPaused() {
    if (!followPlayback)
        return;
    running = 0;
    // Brings the face and elapsed to the frame of the pause, so a mark taken now gets that time.
    DrawClock();
}

void cChronoPanel::OnPlaybackStopped() {
    if (!followPlayback)
        return;
    // Drawn before the reset because DrawClock writes elapsed from the current frame when
    // following; the other way round the zero would be overwritten.
    DrawClock();
    running = 0;
    elapsed = 0;
    origin = lastTick = ChNow();
    UpdateMetronome();
}

// Brings the timer in line with the tempo, the metronome switch and the running state; called
// after each of them changes.
void cChronoPanel::UpdateMetronome() {
    // When following, DrawClock makes the clicks from the frames passed, and a running timer would
    // add a second set.
    if (followPlayback) {
        if (metronome)
            metronome->StopIfRunning();
        return;
    }
    // Seconds between beats: 12 frames at 24 frames per second are 0.5.
    const double period = framesPerBeat / ChronoFrameRate();
    if (!metronome) {
        // The timer is made on first use and not started. It needs a period above zero, so 1
        // second stands in for a tempo of zero or less.
        metronome = std::make_unique<nOS::cTimer>(period > 0 ? period : 1.0, period > 0 ? period : 1.0, false);
        metronome->AddCallback(ChTimerClick, this);
    }
    // Stopped even when the period is the same, so each call begins the beat afresh from now.
    metronome->StopIfRunning();
    if (period > 0 && period != metronome->GetPeriod())
        metronome->SetInterval(period);
    if (running && metronomeOn && framesPerBeat > 0)
        metronome->StartIfStopped();
}

void cChronoPanel::Tick() {
    // Skipped ticks lose no time, because elapsed is measured from the origin and not added up.
    if (!running || window == nullptr || !window->mOpen || window->mCollapsed || nMainWindow::Hooks().IsMinimised())
        return;
    const double now = ChNow();
    // Thirtieths of a second within the minute, to limit the redraws to 30 a second however often
    // the idle callback runs: 12.34 s is slot 370, and nothing happens until slot 371.
    const int32_t slot = int32_t(std::fmod(now, 60.0) * 30);
    if (slot == tickSlot)
        return;
    tickSlot = slot;
    lastTick = now;
    // When following, DrawClock replaces this with the time of the current frame.
    elapsed = now - origin;
    DrawClock();
}

// Paints the whole face into the gadget's picture. When following, it also sets elapsed and makes
// the metronome's clicks, so it does more than draw.
void cChronoPanel::DrawClock() {
    if (window == nullptr || !face || !face->HasPixels())
        return;
    const double rate = ChronoFrameRate();
    double seconds = lastTick - origin;
    cWString code;
    if (followPlayback && remoteControl != nullptr) {
        const int32_t frame = remoteControl->GetCurrentFrame();
        if (metronomeOn && framesPerBeat > 0) {
            // Playback has jumped back, as at the start of a loop; the beat is counted again from
            // there.
            if (frame < beatOrigin)
                beatOrigin = frame;
            // The beat cut to whole frames: from origin 0, a tempo of 12.5 gives 12. A tempo below
            // one frame gives 0 and is skipped by the next test, which also guards the division.
            const int32_t step = int32_t(beatOrigin + framesPerBeat) - beatOrigin;
            if (step > 0 && frame >= beatOrigin + step) {
                // Moves the origin past the beats gone by since the last drawing, so a late redraw
                // clicks once and not once for each beat missed.
                beatOrigin += step * ((frame - beatOrigin) / step);
                ChClick();
            }
        }
        seconds = frame / rate;
        elapsed = seconds;
        code = FormatTimeCode(frame, rate);
    } else {
        code = FormatTimeCode(int32_t(rate * elapsed), rate);
    }
    cRGBABlock& image = *face;
    const int32_t w = image.Width(), h = image.Height();
    const int32_t m = std::min(w, h);
    const double r = m / 2;
    const double cx = w / 2.0, cy = h / 2.0;
    // All sizes on the face derive from the radius, here 2 per cent of it, so the drawing scales
    // with the window.
    const double u = r * 0.02;
    const double s = u * 2 / 13;
    // Forces full alpha on the scheme's colour, which leaves no transparent pixels around the
    // dial.
    const uint32_t background = 0xFF000000u | (GetColorScheme().GetColor(kChWindowBackground) & 0xFFFFFFu);
    image.Fill(&background);
    for (int32_t k = 0; k < 60; ++k) {
        const double angle = k * 2 * std::numbers::pi / 60;
        // Each fifth mark is longer and thicker: it starts at 0.90 of the radius, the others at
        // 0.93, and all end at 0.95.
        const double t = k % 5 == 0 ? 0.5 : 0.2;
        const double c = std::cos(angle), sn = std::sin(angle);
        const double r0 = (0.95 - 0.1 * t) * r, r1 = 0.95 * r;
        const cRGBAPixel colours[3] = {{34, 34, 34, 255},
                                       {0, 0, 0, 255},
                                       k % 5 == 0 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{255, 0, 0, 255}};
        // Three passes make a relief: a dark copy shifted up and left, a black one shifted down
        // and right, and the coloured mark on top, so the order matters.
        const double offsets[3] = {-s, s, 0};
        for (int32_t pass = 0; pass < 3; ++pass)
            FillCapsule(&image, cx + r0 * c + offsets[pass], cy + r0 * sn + offsets[pass], t * u / 2,
                        cx + r1 * c + offsets[pass], cy + r1 * sn + offsets[pass], t * u, colours[pass]);
    }
    const cNarrowText narrow(code);
    if (cRGBABlock* digits = DrawTimeCode(narrow.Data())) {
        // The digits take at most half of the dial's shorter side across and a tenth of it in
        // height; larger ones are shrunk, smaller ones stay.
        const int32_t bw = std::min(digits->Width(), m / 2), bh = std::min(digits->Height(), m / 10);
        if (bw > 0 && bh > 0) {
            const int32_t left = (w - bw) / 2, top = m / 8 + h / 2;
            for (int32_t y = 0; y < bh && top + y < h; ++y)
                for (int32_t x = 0; x < bw; ++x) {
                    // Picks the nearest source pixel for each target pixel; fully transparent ones
                    // are skipped to keep the face visible behind the digits.
                    const cRGBAPixel p = digits->Row(y * digits->Height() / bh)[x * digits->Width() / bw];
                    if (p.a != 0 && left + x >= 0 && left + x < w && top + y >= 0)
                        image.Row(top + y)[left + x] = p;
                }
        }
        // The picture from DrawTimeCode belongs to the caller.
        delete digits;
    }
    // This hand turns once a second. A quarter turn is taken off because angle 0 points right and
    // the dial starts at the top: at 0.25 s the hand points right.
    const double fraction = seconds * 2 * std::numbers::pi - std::numbers::pi / 2;
    FillCapsule(&image, cx, cy, u / 3, int32_t(cx + 0.95 * r * std::cos(fraction)),
                int32_t(cy + 0.95 * r * std::sin(fraction)), u / 3, cRGBAPixel{0, 0, 220, 255});
    // This hand turns once a minute: after 15 s it points right.
    const double minute = seconds * 2 * std::numbers::pi / 60 - std::numbers::pi / 2;
    const double px = int32_t(cx + 0.95 * r * std::cos(minute)), py = int32_t(cy + 0.95 * r * std::sin(minute));
    // The widest point, at nine tenths of the hand's length. The two capsules below meet here, one
    // narrowing to nothing at the tip and one to a quarter of the width at the centre.
    const double qx = cx + 0.9 * (px - cx), qy = cy + 0.9 * (py - cy);
    FillCapsule(&image, px, py, 0, qx, qy, u, cRGBAPixel{255, 220, 220, 255});
    FillCapsule(&image, cx, cy, u / 4, qx, qy, u, cRGBAPixel{255, 220, 220, 255});
    // The hub is drawn last so that it covers the inner ends of both hands.
    FillCapsule(&image, cx, cy, 3 * u, cx, cy, 3 * u, cRGBAPixel{255, 225, 225, 255});
    FillCapsule(&image, cx, cy, u / 2, cx, cy, u / 2, cRGBAPixel{255, 255, 255, 255});
    window->RedrawGadget(kChFace);
}

void cChronoPanel::DrawMarkList() {
    if (window == nullptr || markList == nullptr)
        return;
    const std::vector<int32_t> frames = MarkFrames();
    const double rate = ChronoFrameRate();
    const int32_t n = int32_t(frames.size());
    // Rows are 18 units high with one unit on top, converted to pixels because listScroll is in
    // pixels.
    const int32_t content = UiScale(n * 18 + (n > 0 ? 1 : 0));
    const cIntRect inner = markList->GetRect(3);
    const int32_t visible = UiScale(inner.height);
    // Callers may set any scroll value; it is brought into range here. If the rows fit, the upper
    // bound is 0 and the list returns to its top.
    listScroll = std::clamp(listScroll, 0, std::max(0, content - visible));
    window->SetScrollerPositions(kChScroller, 0, listScroll);
    cAIRequester::BeginUpdate(markList);
    // The rows are rebuilt on each call, which also serves scrolling, as their positions are fixed
    // when they are added.
    cAIRequester::RemoveAllGadgets(markList);
    // Back from pixels to layout units, in which the boxes below are given.
    const int32_t scrollUnits = listScroll / std::max(1, UiScale(1));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t top = inner.y + 1 + i * 18 - scrollUnits;
        const cWString code = FormatTimeCode(frames[size_t(i)], rate);
        const std::u16string_view text = code.View();
        // Splits the frame number from the rest at the last colon: 00:01:02:03 at 24 becomes
        // 00:01:02 and 03/24. A code without a colon goes whole into the right column.
        const size_t colon = text.rfind(u':');
        const cWString head = colon != text.npos ? cWString(text.data(), int32_t(colon)) : cWString();
        const cWString tail =
            colon != text.npos ? cWString(text.data() + colon + 1, int32_t(text.size() - colon - 1)) : code;
        markList->AddText(1000 + i, ChBox(inner.x, top, 34, 17), Integer(i));
        markList->AddText(2000 + i, ChBox(inner.x + 34, top, inner.width - 34 - 68, 17), head);
        markList->AddText(3000 + i, ChBox(inner.x + inner.width - 68, top, 68, 17),
                          tail + cWString::Format(u"/%g", rate));
    }
    cAIRequester::EndUpdate(markList);
    markList->Redraw();
}

// Rebuilds the window's content from the panel's fields. It runs at construction, on a relayout
// and at each step of dragging the bar, so whatever must survive has to live in a field and not in
// a gadget.
void cChronoPanel::BuildGadgets() {
    if (window == nullptr)
        return;
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    // Both belonged to the gadgets just removed; they are cleared so that nothing draws through
    // them before they are made again.
    markList = nullptr;
    face = nullptr;
    const cIntRect R = window->GetRect(3);
    const int32_t bar = R.y + int32_t(R.height * split);
    window->AddDragButton(kChBar, ChBox(R.x, bar, R.width, 5), cWString());
    window->SetGadgetHighlight(kChBar, true);
    // The upper part, from the bar upwards.
    const int32_t tempoRow = bar - 19;
    // A label from R's left edge to 4 units left of its gadget.
    auto labelled = [&](int32_t label, uint32_t text, int32_t y, int32_t gadgetLeft) {
        window->AddTextAligned(label, ChBox(R.x, y, gadgetLeft - 4 - R.x, 17), Text(text), kAlignRight);
    };
    const int32_t dragLeft = R.x + R.width - 21;
    // The window's width does not hold the tempo's label, its value and the unit after it side by side: the label
    // stands on the row above the entry, at its right.
    const int32_t entryLeft = R.x + R.width / 4;
    window->AddGadgetKind14(kChTempoDrag, ChBox(dragLeft, tempoRow, 21, 17), cWString());
    window->AddStringGadget(kChTempoEntry, ChBox(entryLeft, tempoRow, dragLeft - 4 - entryLeft, 17),
                            cWString::Format(u"%0.2f ", framesPerBeat));
    window->SetStringGadgetSuffix(kChTempoEntry, Text(kChFrames));
    window->SetGadgetHelp(kChTempoEntry, Text(kChHelpTempo), cWString());
    const int32_t tempoLabelRow = tempoRow - 19;
    labelled(kChTempoLabel, kChBeatEvery, tempoLabelRow, dragLeft);
    const int32_t metronomeRow = tempoLabelRow - 19;
    window->AddToggleGadget(kChMetronomeToggle, ChBox(R.x + R.width - 17, metronomeRow, 17, 17), cWString(),
                            metronomeOn != 0);
    window->SetGadgetHelp(kChMetronomeToggle, Text(kChHelpMetronome), cWString());
    labelled(kChMetronomeLabel, kChMetronome, metronomeRow, R.x + R.width - 17);
    const int32_t followRow = metronomeRow - 19;
    window->AddToggleGadget(kChFollowToggle, ChBox(R.x + R.width - 17, followRow, 17, 17), cWString(),
                            followPlayback != 0);
    window->SetGadgetHelp(kChFollowToggle, Text(kChHelpFollow), cWString());
    labelled(kChFollowLabel, kChFollow, followRow, R.x + R.width - 17);
    window->AddButton(kChMark, ChBox(R.x, R.y, 50, 25), cWString(), 0);
    cAIRequester::SetGadgetImage(window, kChMark, LoadIconCopy(cWString(u"Chrono.dip")), 0);
    window->SetGadgetHelp(kChMark, Text(kChHelpMark), cWString());
    const int32_t rest = R.width - 62;
    const int32_t first = SpreadRemainder(rest, 2, 0);
    window->AddButton(kChStart, ChBox(R.x + 62, R.y, first, 25), cWString(), 0);
    // The icon is chosen from the running state again, as a rebuild can happen while the watch
    // runs.
    cAIRequester::SetGadgetImage(window, kChStart,
                                 LoadIconCopy(cWString(running ? u"Chrono-Pause.dip" : u"Chrono-Play.dip")), 0);
    window->SetGadgetHelp(kChStart, Text(kChHelpStart), cWString());
    window->AddButton(kChReset, ChBox(R.x + 62 + first, R.y, rest - first, 25), cWString(), 0);
    cAIRequester::SetGadgetImage(window, kChReset, LoadIconCopy(cWString(u"Chrono-Reset.dip")), 0);
    window->SetGadgetHelp(kChReset, Text(kChHelpReset), cWString());
    const int32_t faceTop = R.y + 27;
    // Never below 10 units, even when the bar leaves no room, so the picture has a size.
    const int32_t faceHeight = std::max(followRow - 2 - faceTop, 10);
    window->AddText(kChFace, ChBox(R.x, faceTop, R.width, faceHeight), cWString());
    // The gadget owns the face's picture.
    face = new cRGBABlock(UiScale(R.width), UiScale(faceHeight));
    cAIRequester::SetGadgetImage(window, kChFace, face, 0);
    // The lower part.
    window->AddValueField(kChMarkMenu, ChBox(R.x, bar + 7, R.width, 17), Text(kChMarks));
    const int32_t listTop = bar + 7 + 19;
    const int32_t listHeight = std::max(R.y + R.height - listTop, 10);
    markList = window->AddAreaWithCallbacks(kChList, ChBox(R.x, listTop, R.width - 17, listHeight), ChListEvent, this);
    if (markList != nullptr)
        window->SetGadgetHelp(kChList, Text(kChHelpList), cWString());
    window->AddScroller(kChScroller, ChBox(R.x + R.width - 17, listTop, 17, listHeight), true, 1, 1, 0);
    cAIRequester::EndUpdate(window);
    // The new picture and the new list are empty, so both are filled before the window is redrawn.
    DrawClock();
    DrawMarkList();
    window->Redraw();
}

int64_t cChronoPanel::HandleEvent(cAIRequester* w, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        window = w;
        return 1;
    case kEventDeleted:
        // The window can go while the panel stays. With these pointers cleared, the drawing
        // functions and Tick return early, and ChOpen builds a new panel the next time.
        RemoveIdleCallback(cCallbackFunctor{ChIdle, this, nullptr});
        window = nullptr;
        markList = nullptr;
        face = nullptr;
        return 1;
    case kEventCloseAsked:
        // Closes the window without deleting it, so the marks and the tempo are there when it
        // opens again.
        w->Close();
        return 0;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            w->SetBounds(rect->x, rect->y, rect->width, rect->height);
        return 1;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr && change->gadget == kChTempoEntry) {
            KeepSignedReal(change->text);
            // Typed values are not held to the 1 to 60 of the drag gadget; 0 or a negative number
            // keeps the timer from starting.
            framesPerBeat = change->text.ToDouble();
            UpdateMetronome();
        }
        return 1;
    case kChEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // These minimum sizes also keep the limits used for the bar in kEventHeld in their
            // proper order.
            rect->width = std::max(rect->width, UiScale(191));
            rect->height = std::max(rect->height, UiScale(503));
        }
        return 1;
    case kChEventReattach:
        // The current clip may have changed; the panel must follow the remote control of the new
        // one.
        Rebind(ChCurrentRemote());
        return 1;
    case kChEventRelayout:
        if (!w->mCollapsed)
            BuildGadgets();
        return 1;
    case kEventOpened:
        // The watch ticks only while the window is open; closing takes the callback away again.
        AddIdleCallback(cCallbackFunctor{ChIdle, this, nullptr}, true);
        return 1;
    case kEventClosed:
        RemoveIdleCallback(cCallbackFunctor{ChIdle, this, nullptr});
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            // The bar's position is stored as a fraction of the height, so it fits a window of
            // another size.
            layout->file->SetString(layout->section, cWString(u"Chrono-DragPosition"), cWString::Format(u"%g", split));
            w->SaveLayout(*layout->file, layout->section, cWString(u"Chrono-"));
        }
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            // The present value is the default, so a file without this entry leaves the bar where
            // it is.
            split = layout->file->GetDouble(layout->section, cWString(u"Chrono-DragPosition"), split);
            w->LoadLayout(*layout->file, layout->section, cWString(u"Chrono-"), false, 0);
        }
        return 1;
    case kEventPressed:
        if (pointer == nullptr)
            return 1;
        // A mark is taken when the button goes down, not on release as the other commands, so
        // holding the button does not delay its time.
        if (pointer->gadget == kChMark)
            TakeMark();
        else if (pointer->gadget == kChBar)
            dragStart = pointer->y;
        return 1;
    case kEventReleased:
        if (pointer == nullptr)
            return 1;
        switch (pointer->gadget) {
        case kChStart:
            StartOrPause();
            break;
        case kChReset:
            Reset();
            // Reset moved the list to its top; the marks themselves remain.
            DrawMarkList();
            break;
        case kChMetronomeToggle:
            SetMetronome(!metronomeOn);
            // The gadget is set from the field after the change, so it shows the panel's own
            // state.
            cAIRequester::SelectGadget(w, kChMetronomeToggle, metronomeOn != 0);
            break;
        case kChFollowToggle:
            SetFollowPlayback(!followPlayback);
            cAIRequester::SelectGadget(w, kChFollowToggle, followPlayback != 0);
            break;
        case kChMarkMenu:
            ShowMarkMenu();
            break;
        default:
            break;
        }
        return 1;
    case kEventHeld:
        if (pointer != nullptr && pointer->gadget == kChBar) {
            const double height = std::max(1, UiScale(w->GetRect(3).height));
            // Leaves at least 120 units above the bar and 50 below: in an area 500 high the
            // fraction stays between 0.24 and 0.9. The clamp needs its lower limit under the upper
            // one, which holds from a height of 170 units.
            split = std::clamp(split + (pointer->y - dragStart) / height, UiScale(120) / height,
                               (height - UiScale(50)) / height);
            BuildGadgets();
        }
        return 1;
    case kEventDragStep:
        if (pointer != nullptr && pointer->gadget == kChTempoDrag) {
            framesPerBeat = std::clamp(framesPerBeat + pointer->value, 1.0, 60.0);
            cAIRequester::SetStringGadgetText(w, kChTempoEntry, cWString::Format(u"%0.2f ", framesPerBeat));
        }
        return 1;
    case kEventSliderMoving:
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kChScroller) {
            listScroll = scroll->valueY;
            DrawMarkList();
        }
        return 1;
    case kChEventWheel:
        if (pointer != nullptr) {
            // No limit is needed here, as DrawMarkList brings the value into range.
            listScroll -= 12 * pointer->value;
            DrawMarkList();
        }
        return 42;
    case kChEventPointQuery: {
        // During playback the stopwatch takes presses (a mark while the clip plays), but for the mark command
        // menu, whose commands change the clip.
        cAIRequester* under = nullptr;
        int32_t gadget = 0;
        if (pointer != nullptr && FindGadgetAtScreen(int32_t(pointer->x), int32_t(pointer->y), &under, &gadget) &&
            under == w && gadget == kChMarkMenu)
            return 0;
        return 42;
    }
    default:
        return 1;
    }
}

void cChronoPanel::ShowMarkMenu() {
    // Matches no command, so without a chooser and without a window nothing runs.
    int32_t chosen = -1;
    if (gChronoChooser != nullptr) {
        chosen = gChronoChooser();
    } else if (window != nullptr) {
        cAIMenu menu;
        for (const auto& item : kChMenu) {
            if (item.id == 0)
                menu.AddSeparator();
            else
                menu.AddItem(Text(item.text), item.id, 0, nullptr, nullptr);
        }
        chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kChMarkMenu);
    }
    RunMarkCommand(chosen);
}

// Returns whether the id named a command, not whether that command changed anything: most of them
// return early without a clip or marks.
bool cChronoPanel::RunMarkCommand(int32_t id) {
    switch (id) {
    case 1:
        MakeLayerFromMarks();
        return true;
    case 2:
        MakeClipsFromMarks();
        return true;
    case 3:
        SetBookmarksFromMarks();
        return true;
    case 4:
        SetImageMarksFromMarks();
        return true;
    case 5:
        MakeMetronomeTrack();
        return true;
    case 6:
        MakeMetronomeTrackFromMarks();
        return true;
    case 7:
        TempoFromMarks();
        return true;
    case 8:
        ClearMarks();
        return true;
    default:
        return false;
    }
}

namespace {

// The frames of the walk of the bookmark and image-mark commands: the first mark off frame 0 starts it, every later
// mark beyond the last one taken adds its frame; frame 0 alone when every mark lies on it.
std::vector<int32_t> ChWalk(const std::vector<double>& marks, double rate) {
    // With marks on frames 0, 12, 8 and 20 the result is 12 and 20: the 0 cannot start the walk,
    // and the 8 lies before the last one taken.
    std::vector<int32_t> frames;
    for (const double mark : marks) {
        const int32_t frame = int32_t(rate * mark);
        if (frames.empty() ? frame != 0 : frame > frames.back())
            frames.push_back(frame);
    }
    if (frames.empty() && !marks.empty())
        frames.push_back(0);
    return frames;
}

} // namespace

// Makes a new layer in which each mark ends one held image and begins the next. Marks on frames 10
// and 25 give an image for frames 0 to 9 and an empty one for 10 to 24; nothing is added after the
// last mark.
void cChronoPanel::MakeLayerFromMarks() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || marks.empty())
        return;
    const double rate = ChronoFrameRate();
    auto* layer = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(clip, nullptr, layer);
    int32_t i = 0;
    for (const double mark : marks) {
        const int32_t b = int32_t(rate * mark);
        // A mark on or before the last boundary has no length to offer, so duplicates and marks
        // out of order are passed over.
        if (b - i <= 0)
            continue;
        int32_t holdFrom = i;
        if (i > 0) {
            layer->InsertEmptyFrame(i);
            holdFrom = i;
        }
        // The image itself takes one frame, so 10 frames need 9 further exposures.
        if (b - i - 1 > 0)
            layer->AddExposures(holdFrom, b - i - 1);
        i = b;
    }
    SelectLayerAndFrame(layer, clip->mCurrentFrame);
    RefreshLayerPanel(true);
}

// Makes a new shot at the end of the document with one clip for each stretch between marks. Marks
// on frames 10 and 25 give clips of 10 and 15 frames.
void cChronoPanel::MakeClipsFromMarks() {
    cStoryboard* document = ChDocument();
    if (document == nullptr || marks.empty())
        return;
    const double rate = ChronoFrameRate();
    // Gathers the new shot and its clips into one undo step; no return may come between here and
    // EndUndoGroup.
    BeginUndoGroup();
    int32_t a = 0;
    for (const double mark : marks) {
        const int32_t b = int32_t(rate * mark);
        if (b - a <= 0)
            continue;
        // The start is still 0 only for the first stretch, which opens the shot; the later ones
        // add their drawing to the shot of the current drawing.
        if (a == 0)
            document->NewShot(document->CountShots(), true);
        else if (cStoryboard::cDrawing* current = document->GetCurrentDrawing(); current != nullptr && current->mShot)
            document->NewDrawing(current->mShot, current->mShot->CountDrawings(), true);
        // Works on the clip that is now current, so it relies on the calls above having made the
        // new one current. A clip of one frame needs no further exposure.
        if (cMultiProject* clip = GetCurrentProject();
            clip != nullptr && clip->FirstLayer() != nullptr && b - a - 1 > 0)
            clip->FirstLayer()->AddExposures(0, b - a - 1);
        a = b;
    }
    EndUndoGroup(GetLocalizedText(kChClipsUndo));
    // Leaves the user on the first clip of the last shot and not on the last one made.
    if (document->CountShots() > 0)
        if (cStoryboard::cShot* last = document->GetShot(document->CountShots() - 1);
            last != nullptr && last->CountDrawings() > 0)
            last->GetDrawing(0)->Activate();
}

void cChronoPanel::SetBookmarksFromMarks() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    for (const int32_t frame : ChWalk(marks, ChronoFrameRate())) {
        int32_t at = 0;
        // Finds the place that keeps the clip's bookmarks in rising order; a frame that already
        // has one is not added again.
        while (at < clip->mMarks.Count() && clip->mMarks[at] < frame)
            ++at;
        if (at == clip->mMarks.Count() || clip->mMarks[at] != frame)
            clip->mMarks.InsertAt(at, frame);
    }
    nMainWindow::Hooks().RefreshLayerPanelContent();
    RefreshCurrentImage(true);
}

void cChronoPanel::SetImageMarksFromMarks() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return;
    for (const int32_t frame : ChWalk(marks, ChronoFrameRate()))
        clip->mCurrentLayer->SetImageMark(frame, 1);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void cChronoPanel::MakeMetronomeTrack() {
    cMultiProject* clip = GetCurrentProject();
    cStoryboard* document = ChDocument();
    if (clip == nullptr || document == nullptr)
        return;
    nSound::cDataCache* click = ChClickData();
    if (click == nullptr)
        return;
    const double rate = document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
    const cStoryboard::cDrawing* drawing = document->GetCurrentDrawing();
    const int32_t length = drawing != nullptr ? drawing->GetClipLength() : clip->GetLastFrame() + 1;
    // One second is added after the clip's length, so a click near its end still has room.
    const double seconds = length / rate + 1;
    // Sample frames between clicks: 12 frames at 24 per second and 44100 samples give 22050.
    const int64_t step = int64_t(framesPerBeat / rate * click->GetSamplingRate());
    std::vector<int64_t> at;
    const int64_t total = int64_t(seconds * click->GetSamplingRate());
    // Only clicks that fit whole are placed. A step of 0 or less, from a tempo that is tiny or not
    // above zero, places none and would otherwise never end the loop.
    for (int64_t k = 0; step > 0 && k * step + click->GetSampleCount() <= total; ++k)
        at.push_back(k * step);
    ChAddClickTrack(click, seconds, at);
    click->Release();
}

void cChronoPanel::MakeMetronomeTrackFromMarks() {
    if (marks.empty())
        return;
    nSound::cDataCache* click = ChClickData();
    if (click == nullptr)
        return;
    const double rate = ChronoFrameRate();
    const std::vector<int32_t> frames = MarkFrames();
    // The marks may be out of order, so the latest is searched for; the extra second leaves room
    // for its click.
    const double seconds = *std::max_element(marks.begin(), marks.end()) + 1;
    std::vector<int64_t> at;
    // Uses the marks cut to frames, so each click lies on a frame boundary and marks within one
    // frame give one click.
    for (const int32_t f : frames)
        at.push_back(int64_t(f / rate * click->GetSamplingRate()));
    ChAddClickTrack(click, seconds, at);
    click->Release();
}

// Takes the mean distance between marks as the tempo. Marks at 12, 24, 36 and 48 frames give a
// distance of 36 over 3 steps, so 12 frames per beat.
void cChronoPanel::TempoFromMarks() {
    const double rate = ChronoFrameRate();
    bool started = false;
    double a = 0, d = 0;
    int32_t c = 0;
    for (const double mark : marks) {
        if (!started) {
            // A mark at time zero cannot be the start; the first other one is.
            if (rate * mark != 0) {
                started = true;
                a = rate * mark;
            }
            continue;
        }
        // Overwritten on each pass, so in the end it is the distance from the start to the last
        // mark taken. The frames are not cut to whole numbers here, which allows a tempo such as
        // 12.5.
        d = rate * mark - a;
        if (d > 0)
            ++c;
    }
    // With fewer than two usable marks, or a last mark that does not lie after the start, the
    // tempo stays as it is.
    if (c > 0 && d / c > 0)
        SetFramesPerBeat(d / c);
}

void cChronoPanel::ClearMarks() {
    // Swapping with an empty vector also gives the memory back, which clear need not do.
    std::vector<double>().swap(marks);
    DrawMarkList();
}

cChronoPanel* GetChronoPanel() {
    return gChrono;
}

namespace {

// Returns 1 when a new panel had to be made and 0 when an existing window was shown, raised or
// closed.
int32_t ChOpen(bool toggle) {
    if (gChrono != nullptr && gChrono->window != nullptr) {
        cAIRequester* window = gChrono->window;
        if (window->mOpen) {
            if (toggle)
                window->Close();
            else
                window->ShowOrRaise();
        } else {
            window->OpenOrShowBin();
        }
        return 0;
    }
    // Reached without a panel or with one whose window is gone. That panel is discarded with its
    // marks and tempo; deleting null does nothing.
    delete gChrono;
    gChrono = new cChronoPanel(ChCurrentRemote());
    if (gChrono->window != nullptr)
        gChrono->window->Open();
    return 1;
}

} // namespace

int32_t OpenChronoPanel() {
    return ChOpen(false);
}

int32_t ToggleChronoPanel() {
    return ChOpen(true);
}

// The panel and its marks stay; the result is 1 whether or not there was a window.
int32_t CloseChronoPanel() {
    if (gChrono != nullptr && gChrono->window != nullptr)
        gChrono->window->Close();
    return 1;
}

bool IsChronoPanelOpen() {
    return gChrono != nullptr && gChrono->window != nullptr && gChrono->window->mOpen;
}

// Takes marks only while the watch runs, unlike the panel's own button, which also does so while
// it stands still.
void StopwatchMarkTime() {
    if (gChrono != nullptr && gChrono->running)
        gChrono->TakeMark();
}

void LoadChronoSettings() {
    // Makes the panel and its window without opening it.
    if (gChrono == nullptr)
        gChrono = new cChronoPanel(ChCurrentRemote());
}

void SaveChronoSettings() {
    if (gChrono != nullptr && gChrono->window != nullptr) {
        // Deletes the window but keeps the panel object. The idle callback is removed first, and
        // the pointers into the window are cleared because their targets go with it; opening the
        // panel later replaces the object.
        RemoveIdleCallback(cCallbackFunctor{ChIdle, gChrono, nullptr});
        cAIRequester::Delete(gChrono->window);
        gChrono->window = nullptr;
        gChrono->markList = nullptr;
        gChrono->face = nullptr;
    }
}
