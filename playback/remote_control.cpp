/*
 * Plays a clip or a whole storyboard in time with a clock and sound, and steps, scrubs and flips
 * through single frames when nothing plays. BeginPlayback sets up a run, and PlayFrom drives it
 * from a modal window whose idle events call DisplayTick. In buffered mode a reader thread (Run)
 * fills frame buffers with due times and queues them for the display; in direct mode the tick
 * works out the frame from the clock and shows it itself. The two threads share the range, the
 * clock origin, the pause and seek fields and the buffer queues under the controller's lock.
 * Stepping brackets its work with BeginScrub and GotoPosition, which hold back and release panel
 * refreshes. Options are shared by all controllers, and panels hear of changes through Notify.
 */
#include "playback/remote_control.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "config/config_access.h"
#include "config/localisation.h"
#include "config/system_message.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/proxy_clip.h"
#include "document/shot.h"
#include "foundation/geometry.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/value_array.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "playback/internal/requester_events.h"
#include "playback/transport_frame.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "sound/win32_sound.h"
#include "timeline/timeline_notes.h"

namespace {

constexpr char16_t kSection[] = u"Remote";
constexpr uint32_t kTextNothingToPlay = 100200200;
// Stands in `position` for "no frame shown yet". It differs from an ordinary frame number, so
// ShowFrame takes the next frame as a change and GotoPosition shows its frame even if the clip is
// already on it.
constexpr int32_t kScrubMarker = 2100000;
// The number of buffers one run circulates between freeFrames and readyFrames, and so how far the
// reader can get ahead of the display.
constexpr int32_t kFrameBuffers = 8;

// Virtual key codes of the keys the playback window handles.
constexpr int32_t kKeyPageUp = 33;
constexpr int32_t kKeyPageDown = 34;
constexpr int32_t kKeyEnd = 35;
constexpr int32_t kKeyHome = 36;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyRight = 39;

// The program-wide options every controller shares.
struct cRemoteOptions {
    int32_t camera = 0;
    int32_t audio = 1;
    int32_t loop = 1;
    // Seconds for the whole flip; PlayFlip puts half of it before the current frame and half
    // after.
    double flipDuration = 1.0;
    int32_t playProjectSoundInClip = 1;
    // Read from the configuration at the start of each run and not written back by
    // SaveRemoteOptions.
    int32_t previewQuality = 0;
    // Copied into the controller when a run begins, so a change during playback counts from the
    // next run on.
    bool directMode = false;
    bool diagnostics = false;
    // Shows each frame in turn and lets the picture lag behind the clock instead of dropping
    // frames.
    bool playAllFrames = false;
};
// One copy for all controllers: the constructor and the setters work on it, while loopOn, audioOn
// and cameraOn are each controller's own copies.
cRemoteOptions gOptions;

double MonotonicNow() {
    return nOS::GetMonotonicTime();
}
// Zero and negative times return at once, so callers may pass a difference that has already run
// out.
void RealSleep(double seconds) {
    if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}
nPlayback::tRemoteClock gClock = MonotonicNow;
nPlayback::tRemoteSleep gSleep = RealSleep;
nPlayback::tFramePresented gPresented = nullptr;

// Used until a query is installed. GetPlayScope turns 0 into project scope and anything else into
// 2, clip scope.
int32_t DefaultScope() {
    return 2;
}
nPlayback::tPlayScopeQuery gScopeQuery = DefaultScope;

// The flip ends on a released button or a typed Escape or Space.
bool ToolkitFlipPoll() {
    const int32_t code = PollInput(0);
    if (code < 0) {
        return true;
    }
    // The typed text is taken as a whole, so other characters typed before an Escape or Space are
    // used up with it.
    const cWString typed = TakeTypedText();
    for (int32_t i = 0; i < typed.Length(); ++i) {
        if (typed[i] == 27 || typed[i] == u' ') {
            return true;
        }
    }
    return false;
}
nPlayback::tFlipInputPoll gFlipPoll = ToolkitFlipPoll;

bool NoScrubSound() {
    return false;
}
double DefaultScrubLength() {
    return 0.1;
}
nPlayback::tScrubSoundQuery gScrubSound = NoScrubSound;
nPlayback::tScrubLengthQuery gScrubLength = DefaultScrubLength;

double Now() {
    return gClock();
}
void SleepFor(double seconds) {
    gSleep(seconds);
}

// The current value goes in as the default text. The text is read as strtol does: "12abc" gives
// 12, and text without leading digits gives 0.
int32_t ReadInt(const char16_t* key, int32_t current) {
    char buffer[64] = {};
    GetConfigStringA(cWString(kSection), cWString(key), buffer, cWString::Format(u"%d", current), 63);
    return int32_t(std::strtol(buffer, nullptr, 10));
}

// Each pointer in it may be null and is tested before the call.
nPlayback::cPlaybackDisplayHooks gDisplayHooks;
// The drop indicator's value as last given to the status bar.
double gDropShown = 0.0;

// Called for each buffered frame shown, so an unchanged level is not passed on. The level is
// remembered even without a hook; one installed later hears of the next change only.
void SetDropIndicator(double level) {
    if (level == gDropShown) {
        return;
    }
    gDropShown = level;
    if (gDisplayHooks.setDropIndicator != nullptr) {
        gDisplayHooks.setDropIndicator(level);
    }
}

// Reports a shown frame with the time of the controller's own clock, which SetRemoteClock may have
// replaced.
void Present(int32_t frame) {
    if (gPresented != nullptr) {
        gPresented(frame, Now());
    }
}

// The bookmarks stay ascending without duplicates.
void InsertBookmark(cValueArray<int32_t>& marks, int32_t frame) {
    // With marks 3 and 8, frame 5 stops the search at index 1 and goes in there, giving 3, 5, 8;
    // frame 8 finds its equal and changes nothing.
    int32_t i = 0;
    while (i < marks.Count() && marks[i] < frame) {
        ++i;
    }
    if (i < marks.Count() && marks[i] == frame) {
        return;
    }
    marks.InsertAt(i, frame);
}

// Holds the lock to the end of the enclosing block, early returns included. The lock has to be one
// its holder can take again: Run calls FlushReadyFrames, which locks too, while already holding
// it.
class cScopedLock {
public:
    explicit cScopedLock(nOS::cProcessLock* lock) : mLock(lock) { mLock->Lock(); }
    ~cScopedLock() { mLock->Unlock(); }
    cScopedLock(const cScopedLock&) = delete;
    cScopedLock& operator=(const cScopedLock&) = delete;

private:
    nOS::cProcessLock* mLock;
};

} // namespace

// ---- cRemoteUI ---------------------------------------------------------------------------------------------------

cRemoteUI::cRemoteUI(cRemoteControl* remote) : remoteControl(remote) {
    if (remoteControl != nullptr) {
        remoteControl->RegisterRemoteUI(this);
    }
}

cRemoteUI::~cRemoteUI() {
    if (remoteControl != nullptr) {
        remoteControl->UnregisterRemoteUI(this);
    }
}

void cRemoteUI::Rebind(cRemoteControl* remote) {
    if (remoteControl != nullptr) {
        // The old controller may delete itself here when its document is gone.
        cRemoteControl* old = remoteControl;
        // Cleared before the call, so this panel no longer points at the old controller if
        // unregistering deletes it.
        remoteControl = nullptr;
        old->UnregisterRemoteUI(this);
    }
    remoteControl = remote;
    if (remoteControl != nullptr) {
        remoteControl->RegisterRemoteUI(this);
    }
}

// ---- lifecycle and options ---------------------------------------------------------------------------------------

cRemoteControl::cRemoteControl(cStoryboard* owner) : nOS::cThread(cWString(u"CRV:Remote")), document(owner) {
    // A playbackRate of 0 means that none is set; GetEffectiveRate then falls back on the
    // document's rate.
    playbackRate = document != nullptr ? document->GetFrameRate() : 0.0;
    audioOn = gOptions.audio != 0;
    loopOn = gOptions.loop != 0;
    cameraOn = gOptions.camera != 0;
    directMode = gOptions.directMode;
    // Playback stays where it stops by default. The "return home" commands clear this for one run,
    // and Stop sets it again.
    stayAtStop = 1;
    LoadRemoteOptions();
}

cRemoteControl::~cRemoteControl() {
    // The reader thread has to end first, because it works on the queues emptied below.
    StopIfRunning();
    if (playbackWindow != nullptr && IsRequesterValid(playbackWindow)) {
        cAIRequester::Delete(playbackWindow);
    }
    playbackWindow = nullptr;
    // A buffer sits in one of the two queues or is held by the thread working on it; with both
    // idle, the queues own them all.
    for (cPointerArray* queue : {&readyFrames, &freeFrames}) {
        while (queue->Count() > 0) {
            delete static_cast<cPlaybackFrame*>(queue->PopLast());
        }
    }
    // Panels still registered lose their controller rather than point at a deleted one.
    for (int32_t i = 0; i < remoteUIs.Count(); ++i) {
        static_cast<cRemoteUI*>(remoteUIs[i])->remoteControl = nullptr;
    }
}

void cRemoteControl::ReleaseByDocument() {
    // The document is going away, but panels may still point here. Without panels the controller
    // is deleted at once; otherwise the last UnregisterRemoteUI does it. The caller must not use
    // the pointer afterwards.
    deletePending = 1;
    document = nullptr;
    if (remoteUIs.Count() == 0) {
        delete this;
    }
}

void cRemoteControl::LoadRemoteOptions() {
    // The comparison brings stored values down to 0 or 1: a stored 5 becomes 1.
    gOptions.camera = ReadInt(u"Camera", gOptions.camera) != 0;
    gOptions.audio = ReadInt(u"Audio", gOptions.audio) != 0;
    gOptions.loop = ReadInt(u"Loop", gOptions.loop) != 0;
    char buffer[64] = {};
    GetConfigStringA(cWString(kSection), cWString(u"FlipDuration"), buffer,
                     cWString::Format(u"%f", gOptions.flipDuration), 63);
    // Text that is no number gives 0, and PlayFlip then shows just the current frame.
    gOptions.flipDuration = std::strtod(buffer, nullptr);
    gOptions.playProjectSoundInClip = ReadInt(u"PlayProjectSoundInClip", gOptions.playProjectSoundInClip) != 0;
}

// Writes five of the options. Diagnostics, direct mode, preview quality and play-all-frames are
// not among them.
void cRemoteControl::SaveRemoteOptions() {
    const cWString section(kSection);
    SetConfigString(section, cWString(u"Camera"), cWString::Format(u"%d", gOptions.camera));
    SetConfigString(section, cWString(u"Audio"), cWString::Format(u"%d", gOptions.audio));
    SetConfigString(section, cWString(u"Loop"), cWString::Format(u"%d", gOptions.loop));
    SetConfigString(section, cWString(u"FlipDuration"), cWString::Format(u"%f", gOptions.flipDuration));
    SetConfigString(section, cWString(u"PlayProjectSoundInClip"),
                    cWString::Format(u"%d", gOptions.playProjectSoundInClip));
}

// ---- panels ------------------------------------------------------------------------------------------------------

template <typename tCall>
void cRemoteControl::Notify(tCall call) {
    // Calls the panels in the order they registered. The count is read anew each turn, so a panel
    // appended by a callback is called too.
    for (int32_t i = 0; i < remoteUIs.Count(); ++i) {
        call(static_cast<cRemoteUI*>(remoteUIs[i]));
    }
}

void cRemoteControl::RegisterRemoteUI(cRemoteUI* ui) {
    remoteUIs.Append(ui);
}

void cRemoteControl::UnregisterRemoteUI(cRemoteUI* ui) {
    SaveRemoteOptions();
    remoteUIs.Remove(ui);
    // With a delete pending, the last panel to leave takes the controller with it. Nothing may
    // touch a member after this, and callers such as Rebind must not use the old pointer again.
    if (deletePending != 0 && remoteUIs.Count() == 0) {
        delete this;
    }
}

void cRemoteControl::RefreshRemoteUIs() {
    // BeginScrub sets the hold and GotoPosition releases it, so panels are not rebuilt for every
    // frame of a scrub.
    if (holdRefresh != 0) {
        return;
    }
    Notify([](cRemoteUI* ui) {
        ui->OnSpeedChanged();
        ui->OnPositionChanged();
        ui->OnLoopChanged();
        ui->OnAudioChanged();
        ui->OnMarksChanged();
        ui->OnStateRefresh();
    });
}

void cRemoteControl::RefreshPosition() {
    if (holdRefresh == 0) {
        Notify([](cRemoteUI* ui) { ui->OnPositionChanged(); });
    }
}

void cRemoteControl::OnScopeChanged(int32_t scope) {
    (void)scope;
    // The document can be null here once ReleaseByDocument has run and panels still keep the
    // controller alive.
    if (document != nullptr) {
        document->RescanProxies();
    }
    RefreshRemoteUIs();
}

// ---- queries -----------------------------------------------------------------------------------------------------

cMultiProject* cRemoteControl::Clip() const {
    cMultiProject* clip = GetCurrentProject();
    // A current clip from another document does not count as this controller's clip. Once the
    // controller has no document, the test is skipped and the current clip is returned as it is.
    if (clip != nullptr && document != nullptr && clip->mDocument != document) {
        return nullptr;
    }
    return clip;
}

cMultiProject* cRemoteControl::GetClipContent() const {
    return Clip();
}

// Narrows the query's answer to the two values the rest of the code compares with: 2 for the clip,
// 0 for the whole project.
int32_t cRemoteControl::GetPlayScope() const {
    return gScopeQuery() != 0 ? 2 : 0;
}

namespace {
// The clip's frame range: mark-in (0 when off) and end (mark-out when on, else the last content frame).
int32_t ClipMarkIn(const cMultiProject* clip) {
    return clip->mDrawing != nullptr ? clip->mDrawing->GetMarkInFrame() : 0;
}
int32_t ClipEnd(const cMultiProject* clip) {
    if (clip->mDrawing != nullptr) {
        return clip->mDrawing->GetEndFrame();
    }
    // A clip without frames may report a negative last frame; the range then ends at 0.
    return std::max(clip->GetLastFrame(), 0);
}
int32_t ClipLength(const cMultiProject* clip) {
    // At least 1, so that GetRangeLast can take one off without going below 0.
    return std::max(clip->GetLastFrame() + 1, 1);
}
} // namespace

int32_t cRemoteControl::GetPlayStart() const {
    if (GetPlayScope() == 0) {
        return document != nullptr && document->IsMarkInEnabled() ? document->GetMarkInFrame() : 0;
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr ? ClipMarkIn(clip) : 0;
}

int32_t cRemoteControl::GetPlayEnd() const {
    if (GetPlayScope() == 0) {
        return document != nullptr ? document->GetMarkOut() : 0;
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr ? ClipEnd(clip) : 0;
}

// The first position that can be gone to, not the first that plays. A clip's mark-in before frame
// 0 extends the range: mark-in -5 gives -5, or -10 in field mode.
int32_t cRemoteControl::GetRangeFirst() const {
    int32_t first = 0;
    if (GetPlayScope() != 0) {
        if (const cMultiProject* clip = Clip()) {
            first = std::min(0, ClipMarkIn(clip));
        }
    }
    return FieldMode() ? 2 * first : first;
}

// The later of the clip's end and its last content frame, so a mark-out inside the clip does not
// shorten the range. In field mode the result is the second field of that frame: frame 9 gives
// position 19.
int32_t cRemoteControl::GetRangeLast() const {
    int32_t last = 0;
    if (GetPlayScope() == 0) {
        last = document != nullptr ? std::max(document->GetTotalDuration() - 1, 0) : 0;
    } else if (const cMultiProject* clip = Clip()) {
        last = std::max(ClipEnd(clip), ClipLength(clip) - 1);
    }
    return FieldMode() ? 2 * last + 1 : last;
}

int32_t cRemoteControl::GetCurrentFrame() const {
    if (playing != 0) {
        return FieldMode() ? position / 2 : position;
    }
    const cMultiProject* clip = Clip();
    // Outside playback the clip's own current frame counts, not `position`, which may hold the
    // scrub marker.
    return clip != nullptr ? ClipToScopeFrame(clip->mCurrentFrame) : 0;
}

int32_t cRemoteControl::GetCurrentPosition() const {
    if (playing != 0) {
        return position;
    }
    const int32_t frame = GetCurrentFrame();
    if (!FieldMode()) {
        return frame;
    }
    // Field positions count two to a frame, even for the first field and odd for the second. Frame
    // 7 is 14, or 15 when field display is 2; ShowFrame splits 15 back into frame 7, field 2.
    return GetFieldDisplay() == 2 ? 2 * frame + 1 : 2 * frame;
}

int32_t cRemoteControl::ClipToScopeFrame(int32_t frame) const {
    if (GetPlayScope() != 0) {
        return frame;
    }
    const cMultiProject* clip = Clip();
    if (clip == nullptr || clip->mDrawing == nullptr) {
        return frame;
    }
    // A clip's mark-in frame lies at its storyboard position. With position 100 and mark-in 10,
    // clip frame 12 is storyboard frame 12 + 100 - 10 = 102.
    return frame + clip->mDrawing->GetStoryboardPosition() - ClipMarkIn(clip);
}

int32_t cRemoteControl::ScopeToClipFrame(int32_t frame) const {
    if (GetPlayScope() != 0) {
        return frame;
    }
    const cMultiProject* clip = Clip();
    if (clip == nullptr || clip->mDrawing == nullptr) {
        return frame;
    }
    // The inverse of ClipToScopeFrame: storyboard frame 102 gives 102 + 10 - 100 = 12. The result
    // is not limited to the clip's length.
    return frame + ClipMarkIn(clip) - clip->mDrawing->GetStoryboardPosition();
}

double cRemoteControl::GetDocumentRate() const {
    return document != nullptr ? document->GetFrameRate() : 24.0;
}

double cRemoteControl::GetEffectiveRate() const {
    return playbackRate != 0.0 ? playbackRate : GetDocumentRate();
}

int32_t cRemoteControl::GetFieldDisplay() const {
    const cMultiProject* clip = Clip();
    return clip != nullptr ? clip->mFieldDisplayMode : 0;
}

int32_t cRemoteControl::GetFirstFrameNumber() const {
    return document != nullptr ? document->GetStartFrame() : 0;
}

// ---- switches and rate -------------------------------------------------------------------------------------------

void cRemoteControl::SetAudio(bool on) {
    gOptions.audio = on ? 1 : 0;
    SaveRemoteOptions();
    audioOn = on ? 1 : 0;
    if (playing != 0) {
        if (on) {
            // Sets audioStartTime to 0 when there are tracks, which the display tick takes as a
            // sign to start the sound with the frame it shows next.
            ResetAudioStart();
        } else {
            StopAudio();
        }
    }
    Notify([](cRemoteUI* ui) { ui->OnAudioChanged(); });
}

void cRemoteControl::SetLoop(bool on) {
    gOptions.loop = on ? 1 : 0;
    SaveRemoteOptions();
    loopOn = on ? 1 : 0;
    Notify([](cRemoteUI* ui) { ui->OnLoopChanged(); });
}

void cRemoteControl::SetCamera(bool on) {
    gOptions.camera = on ? 1 : 0;
    SaveRemoteOptions();
    cameraOn = on ? 1 : 0;
    Notify([](cRemoteUI* ui) { ui->OnCameraChanged(); });
}

void cRemoteControl::SetPlayProjectSoundInClip(bool on) {
    gOptions.playProjectSoundInClip = on ? 1 : 0;
    SaveRemoteOptions();
}

bool cRemoteControl::GetPlayProjectSoundInClip() {
    return gOptions.playProjectSoundInClip != 0;
}

void cRemoteControl::SetSpeed(double rate) {
    // Kept between 0.5 and 200 frames a second. The rate divides in the clock sums, and 0 would
    // stand for "no rate set".
    playbackRate = rate < 0.5 ? 0.5 : (rate >= 200.0 ? 200.0 : rate);
    Notify([](cRemoteUI* ui) { ui->OnSpeedChanged(); });
    if (playing != 0) {
        // The clock origin was worked out with the old rate and must be set anew. At frame 48 and
        // 24 fps it lies 2 seconds back; with 48 fps and the same origin the next frame due would
        // be 96.
        Seek(position);
    }
}

void cRemoteControl::ResetSpeed() {
    SetSpeed(GetDocumentRate());
}

void cRemoteControl::SetDirectMode(bool on) {
    gOptions.directMode = on;
}

void cRemoteControl::SetDiagnostics(bool on) {
    gOptions.diagnostics = on;
}

bool cRemoteControl::GetDiagnostics() {
    return gOptions.diagnostics;
}

bool cRemoteControl::IsScrubSoundOn() {
    return gScrubSound();
}

// ---- marks -------------------------------------------------------------------------------------------------------

bool cRemoteControl::IsMarkInEnabled() const {
    if (GetPlayScope() == 0) {
        return document != nullptr && document->IsMarkInEnabled();
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr && clip->mDrawing != nullptr && clip->mDrawing->IsMarkInEnabled();
}

bool cRemoteControl::IsMarkOutEnabled() const {
    if (GetPlayScope() == 0) {
        return document != nullptr && document->IsMarkOutEnabled();
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr && clip->mDrawing != nullptr && clip->mDrawing->IsMarkOutEnabled();
}

int32_t cRemoteControl::GetMarkIn() const {
    if (GetPlayScope() == 0) {
        return document != nullptr ? document->GetMarkInFrame() : 0;
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr && clip->mDrawing != nullptr ? clip->mDrawing->GetMarkInPosition() : 0;
}

int32_t cRemoteControl::GetMarkOut() const {
    if (GetPlayScope() == 0) {
        return document != nullptr ? document->GetMarkOutFrame() : 0;
    }
    const cMultiProject* clip = Clip();
    return clip != nullptr && clip->mDrawing != nullptr ? clip->mDrawing->GetMarkOutFrame() : 0;
}

void cRemoteControl::SetMarkIn(int32_t frame) {
    {
        // The lock covers the change of marks only. Seek, further down, waits for the reader to
        // take its request, and the reader needs this lock for that: called inside the block, Seek
        // would wait forever.
        cScopedLock lock(GetLock());
        if (GetPlayScope() == 0) {
            if (document != nullptr) {
                document->SetMarkInFrame(frame);
                // Keeps the marks in order by moving the other one: with marks 10 and 20, a
                // mark-in at 30 takes the mark-out to 30 as well.
                document->SetMarkOutFrame(std::max(document->GetMarkOutFrame(), frame));
            }
        } else if (cMultiProject* clip = Clip(); clip != nullptr && clip->mDrawing != nullptr) {
            clip->mDrawing->SetMarkIn(clip->mDrawing->IsMarkInEnabled(), frame);
        }
    }
    Notify([](cRemoteUI* ui) { ui->OnMarksChanged(); });
    if (playing != 0) {
        // Seek reads the play range again, so the new mark counts at once and the position is
        // brought inside it.
        Seek(position);
    }
}

void cRemoteControl::SetMarkOut(int32_t frame) {
    {
        cScopedLock lock(GetLock());
        if (GetPlayScope() == 0) {
            if (document != nullptr) {
                document->SetMarkOutFrame(frame);
                // The same rule from the other side: with marks 10 and 20, a mark-out at 5 takes
                // the mark-in to 5.
                document->SetMarkInFrame(std::min(document->GetMarkInFrame(), frame));
            }
        } else if (cMultiProject* clip = Clip(); clip != nullptr && clip->mDrawing != nullptr) {
            clip->mDrawing->SetMarkOut(clip->mDrawing->IsMarkOutEnabled(), frame);
        }
    }
    Notify([](cRemoteUI* ui) { ui->OnMarksChanged(); });
    if (playing != 0) {
        Seek(position);
    }
}

namespace {
int32_t FrameAtCurrent(const cRemoteControl& remote) {
    // Marks are whole frames. With a field display set and nothing playing, positions 14 and 15
    // both give frame 7.
    const int32_t p = remote.playing != 0 ? remote.position : remote.GetCurrentPosition();
    return remote.GetFieldDisplay() != 0 ? p / 2 : p;
}
} // namespace

void cRemoteControl::SetMarkInAtCurrent() {
    SetMarkIn(FrameAtCurrent(*this));
}

void cRemoteControl::SetMarkOutAtCurrent() {
    SetMarkOut(FrameAtCurrent(*this));
}

void cRemoteControl::SetMarkInEnabled(bool on) {
    {
        cScopedLock lock(GetLock());
        if (GetPlayScope() == 0) {
            if (document != nullptr) {
                document->SetMarkInEnabled(on);
            }
        } else if (cMultiProject* clip = Clip(); clip != nullptr && clip->mDrawing != nullptr) {
            // The position is passed back unchanged, so switching the mark off and on again does
            // not lose it.
            clip->mDrawing->SetMarkIn(on, clip->mDrawing->GetMarkInPosition());
        }
        Notify([](cRemoteUI* ui) { ui->OnMarksChanged(); });
    }
    if (playing != 0) {
        Seek(position);
    }
}

void cRemoteControl::SetMarkOutEnabled(bool on) {
    {
        cScopedLock lock(GetLock());
        if (GetPlayScope() == 0) {
            if (document != nullptr) {
                document->SetMarkOutEnabled(on);
            }
        } else if (cMultiProject* clip = Clip(); clip != nullptr && clip->mDrawing != nullptr) {
            clip->mDrawing->SetMarkOut(on, clip->mDrawing->GetMarkOutFrame());
        }
        Notify([](cRemoteUI* ui) { ui->OnMarksChanged(); });
    }
    if (playing != 0) {
        Seek(position);
    }
}

// ---- single frames, stepping, scrubbing --------------------------------------------------------------------------

void cRemoteControl::BeginScrub() {
    if (playing != 0) {
        // During playback the hold also keeps the reader from reading ahead, unless paused;
        // GotoPosition lifts it.
        holdRefresh = 1;
        if (paused != 0) {
            ResetAudioStart();
        }
        return;
    }
    ResetAudioStart();
    Stop(true);
    holdRefresh = 1;
    Notify([](cRemoteUI* ui) { ui->OnTransportChanged(); });
    StartAudioAt(GetCurrentPosition(), true);
    // Makes the first ShowFrame or GotoPosition of the scrub count as a change even if it asks for
    // the frame the clip is already on.
    position = kScrubMarker;
}

void cRemoteControl::ShowFrame(int32_t p, bool hideOnionSkins) {
    // During playback a frame already on show is not drawn again, and panels are not told twice.
    if (playing != 0 && p == position) {
        return;
    }
    Notify([p](cRemoteUI* ui) { ui->OnFrameShown(p); });
    const bool fieldMode = FieldMode();
    if (playing != 0 && directMode == 0) {
        Seek(fieldMode ? p / 2 : p);
    }
    if (p != position) {
        // Running playback plays its own sound; a scrub piece would cut it into snippets.
        if (playing == 0 || paused != 0) {
            StartAudioAt(p, true);
        }
        position = p;
    }
    cMultiProject* clip = Clip();
    if (clip == nullptr) {
        return;
    }
    // Position 15 becomes field 1 + 1 = 2 of frame 7; outside field mode the position is the frame
    // itself.
    const int32_t field = fieldMode ? 1 + (p % 2) : 0;
    const int32_t frame = fieldMode ? p / 2 : p;
    if (fieldMode && clip->mFieldDisplayMode != field) {
        clip->SetFieldDisplay(field);
    }
    // Project scope shows the storyboard frame through the clip that holds it; the current clip's views show it.
    nPlayback::ShowFrame(ScopeToClipFrame(frame), hideOnionSkins);
    Present(frame);
}

void cRemoteControl::ShowFrameWithPlacement(int32_t p,
                                            const std::function<void(const cRGBABlock&, cRGBABlock&)>& place) {
    // Unlike ShowFrame this does not leave early on an unchanged position and asks for no seek, so
    // the same frame can be drawn again with another placement.
    Notify([p](cRemoteUI* ui) { ui->OnFrameShown(p); });
    if (p != position) {
        if (playing == 0 || paused != 0) {
            StartAudioAt(p, true);
        }
        position = p;
    }
    cMultiProject* clip = Clip();
    if (clip == nullptr) {
        return;
    }
    const bool fieldMode = FieldMode();
    const int32_t field = fieldMode ? 1 + (p % 2) : 0;
    const int32_t frame = fieldMode ? p / 2 : p;
    if (fieldMode && clip->mFieldDisplayMode != field) {
        clip->SetFieldDisplay(field);
    }
    nPlayback::ShowFramePlaced(ScopeToClipFrame(frame), place);
    Present(frame);
}

void cRemoteControl::GotoPosition(int32_t p) {
    // DropIndicatorLevel holds the indicator still for a second after this time.
    lastUserActionTime = Now();
    if (playing != 0) {
        if (paused != 0) {
            // While paused, only the sound piece a scrub has started needs ending; in running
            // playback the sound goes on from the new position.
            StopAudio();
        } else {
            StartAudioAt(p, false);
        }
        holdRefresh = 0;
        return;
    }
    StopAudio();
    const bool fieldMode = FieldMode();
    const int32_t field = fieldMode ? 1 + (p % 2) : 0;
    const int32_t frame = fieldMode ? p / 2 : p;
    if (cMultiProject* clip = Clip()) {
        // Outside field mode `field` is 0, so the clip is put back to showing whole frames here,
        // which ShowFrame does not do.
        if (clip->mFieldDisplayMode != field) {
            clip->SetFieldDisplay(field);
        }
        const int32_t clipFrame = ScopeToClipFrame(frame);
        // The marker means that no frame has been shown since the scrub or the stop, so the frame
        // is drawn even if it is the clip's current one.
        if (clipFrame != clip->mCurrentFrame || position == kScrubMarker) {
            nPlayback::ShowFrame(clipFrame, false);
            Present(frame);
        } else {
            // A scrub has already shown the frame and made it current: it is composed once more for good.
            clip->UpdateAll();
        }
        // The clip's views and the timeline follow the frame for good, also where a scrub has already made it
        // current: the windows' titles take the current frame, and the timeline's lines leave the frame playback or
        // a scrub showed last.
        RefreshLayerPanel(false);
        position = frame;
    }
    const int32_t now = GetCurrentPosition();
    Notify([now](cRemoteUI* ui) { ui->OnWentToPosition(now); });
    // Released last, so a panel that asks for a refresh from the call above is still held back.
    holdRefresh = 0;
}

void cRemoteControl::GotoFirstImage() {
    if (playing != 0) {
        // During playback the first image is where the play range starts, marks included; without
        // playback it is the first position of the whole range.
        Seek(GetPlayStart());
        return;
    }
    BeginScrub();
    GotoPosition(GetRangeFirst());
}

void cRemoteControl::GotoLastImage() {
    if (playing != 0) {
        Seek(GetPlayEnd());
        return;
    }
    BeginScrub();
    GotoPosition(GetRangeLast());
}

void cRemoteControl::GotoPrevImage() {
    // Stop comes before the position is read: it moves the clip to the frame playback ended on,
    // and the step counts from there.
    Stop(true);
    const int32_t p = GetCurrentPosition() - 1;
    BeginScrub();
    GotoPosition(p);
}

void cRemoteControl::GotoNextImage() {
    Stop(true);
    const int32_t p = GetCurrentPosition() + 1;
    BeginScrub();
    GotoPosition(p);
}

void cRemoteControl::GotoMarkIn() {
    const int32_t frame = GetMarkIn();
    BeginScrub();
    // In field mode a mark leads to the first field of its frame: frame 7 is position 14.
    GotoPosition(FieldMode() ? 2 * frame : frame);
}

void cRemoteControl::GotoMarkOut() {
    const int32_t frame = GetMarkOut();
    BeginScrub();
    GotoPosition(FieldMode() ? 2 * frame : frame);
}

void cRemoteControl::PlayFlip() {
    if (playing != 0) {
        // Stopped first, so that `home` below is where the clip came to rest and not a position
        // still moving.
        Stop(true);
    }
    const int32_t home = GetCurrentPosition();
    const int32_t centre = GetCurrentFrame();
    const bool fieldMode = FieldMode();
    // One second at 24 fps gives 12 frames to each side. Around frame 5 in a range from 0 to 99
    // the flip runs from 0 to 17, because the range cuts off the early side.
    const int32_t n = int32_t(std::ceil(gOptions.flipDuration * GetDocumentRate() * 0.5));
    const int32_t rangeFirst = fieldMode ? GetRangeFirst() / 2 : GetRangeFirst();
    const int32_t rangeLast = fieldMode ? GetRangeLast() / 2 : GetRangeLast();
    const int32_t first = std::max(centre - n, rangeFirst);
    const int32_t last = std::min(centre + n, rangeLast);
    const double rate = GetEffectiveRate();
    BeginScrub();
    double t0 = Now();
    // One before the first frame, so the first turn finds a difference and shows it without
    // waiting.
    int32_t i = first - 1;
    while (i < last) {
        const double now = Now();
        // The frame follows from the time passed, so slow drawing skips frames and the flip keeps
        // its length.
        const int32_t f = first + int32_t((now - t0) * rate);
        if (f == i) {
            SleepFor(0.005);
            continue;
        }
        int32_t g = std::min(f, last);
        if (gOptions.playAllFrames) {
            g = i + 1;
            // Moves the start time so that frame g counts as due now; the next one then falls due
            // a full period later however long this one took.
            t0 = now - (g - first) / rate;
        }
        ShowFrame(fieldMode ? 2 * g : g, true);
        i = g;
        if (gFlipPoll()) {
            break;
        }
        RunIdleCallbacks();
    }
    // Also reached after a key has ended the flip: the clip goes back to where it was, and the
    // hold set by BeginScrub is lifted.
    GotoPosition(home);
}

void cRemoteControl::PlayPrevious() {
    const int32_t c = GetCurrentPosition();
    BeginScrub();
    ShowFrame(c - 1, false);
    // The poll takes the input, but its answer is not used here: a key does not cut this short
    // look short.
    gFlipPoll();
    RunIdleCallbacks();
    SleepFor(0.1);
    ShowFrame(c, false);
    gFlipPoll();
    RunIdleCallbacks();
    SleepFor(0.1);
    GotoPosition(c);
}

void cRemoteControl::ImageMarkFlip(int32_t mark) {
    cMultiProject* clip = Clip();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    // Mark 0 looks for the mark of the image on screen.
    const uint32_t wanted = mark == 0 ? clip->mCurrentLayer->GetImageMark(clip->mCurrentFrame) : uint32_t(mark);
    int32_t earlier = 0;
    int32_t later = 0;
    // Both neighbours are needed; if either is missing, nothing moves and no scrub has begun yet.
    if (!clip->FindPreviousImageMark(clip->mCurrentLayer, wanted, earlier) ||
        !clip->FindNextImageMark(clip->mCurrentLayer, wanted, later)) {
        return;
    }
    const int32_t c = GetCurrentPosition();
    const bool fieldMode = FieldMode();
    // The marks are found in clip frames, while ShowFrame takes positions of the play scope and
    // converts them back.
    earlier = ClipToScopeFrame(earlier);
    later = ClipToScopeFrame(later);
    BeginScrub();
    // Earlier, current, later. Only the found frames are doubled in field mode, since `c` is a
    // field position already.
    for (const int32_t p : {fieldMode ? 2 * earlier : earlier, c, fieldMode ? 2 * later : later}) {
        ShowFrame(p, false);
        gFlipPoll();
        RunIdleCallbacks();
        SleepFor(0.2);
    }
    GotoPosition(c);
}

// ---- sound -------------------------------------------------------------------------------------------------------

cWin32Sound* cRemoteControl::GetScopeSoundPlayer(bool* usesDocumentPlayer) const {
    *usesDocumentPlayer = false;
    if (document == nullptr) {
        return nullptr;
    }
    if (GetPlayScope() == 0) {
        // The flag stays false in project scope, because frames there are storyboard frames
        // already and need no shift.
        return document->mSoundPlayer;
    }
    const cMultiProject* clip = Clip();
    const bool hidden = clip != nullptr && clip->mDrawing != nullptr && clip->mDrawing->IsHidden();
    // Inside a clip the project's sound is used if that option is on, except for a hidden clip,
    // which falls back on its own player.
    if (gOptions.playProjectSoundInClip != 0 && document->mSoundPlayer != nullptr && !hidden) {
        *usesDocumentPlayer = true;
        return document->mSoundPlayer;
    }
    return clip != nullptr ? clip->mAudioPlayer : nullptr;
}

void cRemoteControl::StartAudioAt(int32_t p, bool scrub) {
    int32_t frame = FieldMode() ? p / 2 : p;
    int32_t end = playEnd;
    bool viaDocument = false;
    cWin32Sound* player = GetScopeSoundPlayer(&viaDocument);
    if (viaDocument && GetPlayScope() != 0 && Clip() != nullptr && Clip()->mDrawing != nullptr) {
        // The document's sound counts storyboard frames.
        const int32_t offset = Clip()->mDrawing->GetStoryboardPosition() - ClipMarkIn(Clip());
        frame += offset;
        end += offset;
    }
    if (audioOn == 0 || player == nullptr || player->HasTracks() == 0) {
        return;
    }
    // A scrub piece needs the scrub setting to be on and plays even when paused; continuous sound
    // needs playback not to be paused.
    if (scrub ? !IsScrubSoundOn() : paused != 0) {
        return;
    }
    audioStartTime = 0.0;
    const double scrubLength = nPlayback::GetScrubLength();
    const double rate = GetEffectiveRate();
    const double documentRate = GetDocumentRate();
    // The sound runs to the end of the last frame's period, not to its start: the last frame has sound too.
    if (rate == documentRate) {
        const double start = frame / rate;
        // With the end at frame 47 and 24 fps the sound stops at 48 / 24 = 2 seconds.
        player->PlayRange(start, scrub ? start + scrubLength : (end + 1) / rate);
    } else {
        const double start = frame / documentRate;
        const double stop = scrub ? start + scrubLength : (end + 1) / documentRate;
        // Start and stop are places in the sound, counted at the document's rate; the third value
        // is how long the piece should take. Two seconds of a 24 fps document played at 12 fps
        // take 2 * 24 / 12 = 4 seconds.
        player->PlayRangeScaled(start, stop, (stop - start) * documentRate / rate);
    }
    audioStartTime = Now();
    // The time at which frame 0 would have sounded. Play-all-frames playback compares it with the
    // frame shown to notice when sound and picture drift apart.
    audioClockOrigin = audioStartTime - frame / rate;
}

void cRemoteControl::ResetAudioStart() {
    bool viaDocument = false;
    if (cWin32Sound* player = GetScopeSoundPlayer(&viaDocument); player != nullptr && player->HasTracks() != 0) {
        player->Prepare();
        // Zero means "not started": the next display tick then starts the sound together with its
        // frame.
        audioStartTime = 0.0;
    }
}

void cRemoteControl::StopAudio() {
    bool viaDocument = false;
    if (cWin32Sound* player = GetScopeSoundPlayer(&viaDocument); player != nullptr && player->HasTracks() != 0) {
        player->Stop();
        audioStartTime = 0.0;
    }
}

// ---- the playback run --------------------------------------------------------------------------------------------

void cRemoteControl::PlayPreview() {
    PlayFrom(GetPlayStart());
}

void cRemoteControl::PlayPreviewCurrentFrame() {
    PlayFrom(GetCurrentFrame());
}

void cRemoteControl::PlayPreviewReturnHome() {
    // Makes Stop return to the position held when playback began; it lasts for this run only.
    stayAtStop = 0;
    PlayFrom(GetPlayStart());
}

void cRemoteControl::PlayPreviewCurrentFrameReturnHome() {
    stayAtStop = 0;
    PlayFrom(GetCurrentFrame());
}

// True only if a new run has been set up. The play command also works as a switch: it resumes
// paused playback and stops running playback, and both answer false so that PlayFrom opens no
// second window.
bool cRemoteControl::BeginPlayback(int32_t frame) {
    lastUserActionTime = Now();
    // Tested before `playing`, which is also set while paused; the other way round, a paused run
    // would be stopped and never resumed.
    if (paused != 0) {
        Resume();
        return false;
    }
    if (playing != 0) {
        Stop(true);
        return false;
    }
    gOptions.previewQuality = ReadInt(u"PreviewQuality", 0);
    {
        cScopedLock lock(GetLock());
        playStart = frame;
        // Starting beyond the mark-out extends the range to the start frame, so the end never lies
        // before the start.
        playEnd = std::max(GetPlayEnd(), frame);
    }
    audioClockOrigin = 0.0;
    directMode = gOptions.directMode ? 1 : 0;
    if (GetPlayEnd() == GetPlayStart()) {
        // Put back because a "return home" command may have cleared it, and no Stop will follow
        // for a run that has not begun.
        stayAtStop = 1;
        ShowSystemWarning(GetLocalizedText(kTextNothingToPlay));
        return false;
    }
    // Taken before `playing` is set: from then on GetCurrentPosition answers with the playback
    // position.
    homePosition = GetCurrentPosition();
    Notify([](cRemoteUI* ui) { ui->OnPlaybackStarted(); });
    position = frame;
    playing = 1;
    Notify([](cRemoteUI* ui) { ui->OnTransportChanged(); });
    const double rate = GetEffectiveRate();
    const double now = Now();
    if (IsBuffered()) {
        SendPlaybackRecord(0);
        PreparePlayback();
        {
            cScopedLock lock(GetLock());
            // Frame f is due at origin + f / rate. A start at frame 48 with 24 fps puts the origin
            // 2 seconds back, so frame 48 is due now.
            clockOrigin = now - playStart / rate;
            seekRequested = 0;
            // The reader keeps its own note of clip and scope instead of asking for the current
            // ones from its thread.
            readerClip = Clip();
            readerScope = GetPlayScope();
        }
        // One frame period back, so play-all-frames playback does not wait before the first frame.
        lastShowTime = now - 1.0 / rate;
        if (gDisplayHooks.videoOutPlayStart != nullptr) {
            gDisplayHooks.videoOutPlayStart();
        }
        // The thread starts only once the buffers, clock and range are in place, since Run reads
        // them straight away.
        Start();
        // Gives the reader a short lead to fill some buffers before the first tick.
        SleepFor(0.05);
    } else {
        clockOrigin = now - playStart / rate;
        lastShowTime = now - 1.0 / rate;
        // The first tick shows the start frame even though `position` already names it.
        position = frame - 1;
    }
    ResetAudioStart();
    return true;
}

void cRemoteControl::PlayFrom(int32_t frame) {
    if (!BeginPlayback(frame)) {
        return;
    }
    // This tiny window exists for its modal loop: its idle events drive the display, and it
    // receives the keys and presses made during playback.
    playbackWindow = CreateChildRequesterAt(0, 0, 2, 2, 0x1000E, cWString(), HandlePlaybackEvent);
    if (playbackWindow == nullptr) {
        Stop(true);
        StopAudio();
        return;
    }
    cAIRequester::SetUserData(playbackWindow, this);
    playbackWindow->SetSizingFlags(3);
    // Returns when Stop or the event handler ends the loop, so playback is over by the time
    // PlayFrom goes on, apart from the quit case below.
    cAIRequester::RunModal(playbackWindow, 0);
    // The window may have been deleted from within the loop, so it is checked before it is deleted
    // here.
    if (playbackWindow != nullptr && IsRequesterValid(playbackWindow)) {
        cAIRequester::Delete(playbackWindow);
    }
    playbackWindow = nullptr;
    if (playing != 0) {
        // The run ended without a stop (the program quits).
        Stop(true);
    }
}

// ---- buffered playback -------------------------------------------------------------------------------------------

void cRemoteControl::PreparePlayback() {
    if ((IsProxyRenderingEnabled() & 2) != 0 && document != nullptr && document->GetProxyThread() != nullptr) {
        // The range is built before playback starts; a cancel on the builder's progress bar only ends the building.
        cProxyStoryboard* proxies = document->GetProxyThread();
        if (GetPlayScope() == 2) {
            if (cMultiProject* clip = Clip()) {
                // Play ends are inclusive, and the builder is given the frame after the last one.
                proxies->BuildClipRange(clip, GetPlayStart(), GetPlayEnd() + 1);
            }
        } else {
            proxies->BuildStoryboardRange(GetPlayStart(), GetPlayEnd() + 1);
        }
    }
    cScopedLock lock(GetLock());
    for (int32_t i = 0; i < kFrameBuffers; ++i) {
        freeFrames.Append(new cPlaybackFrame);
    }
}

// Hands frames read ahead back for reuse. The buffers keep their old images until Run refills
// them, and their order does not matter.
void cRemoteControl::FlushReadyFrames() {
    cScopedLock lock(GetLock());
    while (readyFrames.Count() > 0) {
        freeFrames.Append(readyFrames[0]);
        readyFrames.RemoveAt(0);
    }
}

// Passes a buffer to the caller, who must queue it in readyFrames or give it to RecycleFrame. An
// empty queue is tried once more after a short sleep outside the lock, so the display can return a
// buffer meanwhile; then null tells the reader to wait.
cPlaybackFrame* cRemoteControl::TakeFreeFrame() {
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        {
            cScopedLock lock(GetLock());
            if (freeFrames.Count() > 0) {
                auto* buffer = static_cast<cPlaybackFrame*>(freeFrames[0]);
                freeFrames.RemoveAt(0);
                return buffer;
            }
        }
        if (attempt == 0) {
            nOS::Sleep(2);
        }
    }
    return nullptr;
}

void cRemoteControl::RecycleFrame(cPlaybackFrame* buffer) {
    cScopedLock lock(GetLock());
    freeFrames.Append(buffer);
}

// The image belongs to the caller, who stores it in a buffer. Null without a proxy thread, without
// a clip in clip scope, or if the proxies have no image.
cProxyFile::cProxyImage* cRemoteControl::ReadFrame(int32_t frame) {
    cProxyStoryboard* proxies = document != nullptr ? document->GetProxyThread() : nullptr;
    if (proxies == nullptr) {
        return nullptr;
    }
    if (readerScope == 2) {
        return readerClip != nullptr ? proxies->GetClipImage(readerClip, frame) : nullptr;
    }
    return proxies->GetStoryboardImage(frame);
}

void cRemoteControl::Run() {
    SetPriority(1);
    if (IsStopRequested()) {
        return;
    }
    // Counts on past the end of the range instead of wrapping, so due times keep growing from
    // round to round.
    int32_t a = 0;
    {
        cScopedLock lock(GetLock());
        a = playStart;
    }
    int32_t reads = 0;
    int32_t resyncs = 0;
    while (!IsStopRequested()) {
        bool afterSeek = false;
        bool isPaused = false;
        int32_t start = 0;
        int32_t end = 0;
        double rate = 1.0;
        double origin = 0.0;
        {
            cScopedLock lock(GetLock());
            isPaused = paused != 0;
            if (seekRequested != 0) {
                a = seekTarget;
                FlushReadyFrames();
                // Clearing the request is what ends the wait in Seek, so it comes after the old
                // frames have been flushed.
                seekRequested = 0;
                afterSeek = true;
            } else if (isPaused) {
                // While paused, the paused frame is read again each turn, so the picture can still
                // follow changes to the frame or the display.
                a = pausedPosition;
                FlushReadyFrames();
            }
            if (!isPaused && holdRefresh != 0) {
                start = -1; // held: no read this turn
            }
            rate = GetEffectiveRate();
            origin = clockOrigin;
            if (start == 0) {
                start = playStart;
                end = playEnd;
            }
        }
        if (start < 0) {
            nOS::Sleep(10);
            continue;
        }
        cPlaybackFrame* buffer = TakeFreeFrame();
        // All buffers are in use, so the display is behind the reader and there is nothing to do
        // but wait.
        if (buffer == nullptr) {
            nOS::Sleep(20);
            continue;
        }
        ++reads;
        // Worked out from the unwrapped count: a frame of the second round is due a whole range
        // later than in the first.
        const double due = a / rate + origin;
        const int32_t length = std::max(end - start + 1, 1);
        // With a range of 10 to 19 and a = 25 the length is 10, so frame 10 + 15 % 10 = 15 is
        // read, in round 1.
        const int32_t f = start + (a - start) % length;
        cProxyFile::cProxyImage* image = ReadFrame(f);
        if (image != nullptr) {
            // The buffer owns its image, so the one from its last use goes before the new one is
            // stored.
            delete buffer->frame;
            buffer->frame = image;
            buffer->filled = 1;
            if (gOptions.diagnostics) {
                buffer->label = cWString::Format(u"Position %05d, Read Frames %5d, Resync %5d", f, reads, resyncs);
            } else {
                buffer->label = cWString();
            }
            buffer->frameNumber = f;
            buffer->dueTime = due;
            buffer->round = (a - start) / length;
            cScopedLock lock(GetLock());
            readyFrames.Append(buffer);
        } else {
            // A frame that cannot be read goes back unfilled, and the count still moves on: one
            // missing frame does not hold up the rest.
            RecycleFrame(buffer);
            nOS::Sleep(1);
        }
        if (IsStopRequested()) {
            break;
        }
        if (isPaused) {
            nOS::Sleep(100);
            continue;
        }
        // The first frame after a seek is exempt from the lateness test, so a slow read does not
        // skip on from the target at once.
        if (!afterSeek && !gOptions.playAllFrames) {
            cScopedLock lock(GetLock());
            const double now = Now();
            if (now - due > 1.0 / rate) {
                // Fallen behind by more than a frame: the reader jumps to the frame due now.
                int32_t w = int32_t((now - clockOrigin) * rate);
                if (loopOn == 0) {
                    // Without a loop the end of the range is always read: the display stops on it.
                    w = std::min(w, std::max(a, end));
                }
                // Adds the frames left out, for the diagnostics label: going from 30 to 35 adds 5.
                resyncs += w - a;
                lastDropTime = now;
                a = w;
            }
        }
        ++a;
    }
}

// Tells the clip's views that buffered playback starts (0) or ends (3); ShowBufferedFrame sends 1
// with each frame. The notice lives on the stack, so a view must not keep the pointer.
void cRemoteControl::SendPlaybackRecord(int32_t code) {
    cMultiProject* clip = Clip();
    if (clip == nullptr) {
        return;
    }
    cPlaybackNotice notice;
    notice.code = code;
    NotifyViews(clip, cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
}

void cRemoteControl::ShowBufferedFrame(cPlaybackFrame* buffer) {
    if (buffer == nullptr || buffer->filled == 0 || buffer->frame == nullptr) {
        return;
    }
    cMultiProject* clip = Clip();
    cRGBABlock* display = clip != nullptr ? clip->GetDisplayBuffer() : nullptr;
    // The image must have exactly the display buffer's size; otherwise this frame is left out and
    // the views keep what they show.
    if (display == nullptr || display->Width() != buffer->frame->mWidth ||
        display->Height() != buffer->frame->mHeight || !buffer->frame->Draw(display)) {
        return;
    }
    if (buffer->label.Length() > 0) {
        nPlayback::DrawFrameLabel(display, buffer->label);
    }
    if (gDisplayHooks.showTimeCode != nullptr && gDisplayHooks.showTimeCode()) {
        // The number drawn is the frame counted from the clip's start frame: frame 12 of a clip
        // starting at 1 reads 13.
        nPlayback::DrawFrameTimeCode(display, buffer->frameNumber + clip->GetStartFrame(), GetFrameDisplayMode() == 1,
                                     GetDocumentRate());
    }
    {
        double lastDrop = 0.0;
        {
            // The reader thread writes the drop time as well, so it is copied under the lock.
            cScopedLock lock(GetLock());
            lastDrop = lastDropTime;
        }
        SetDropIndicator(DropIndicatorLevel(Now(), lastDrop, lastUserActionTime, gDropShown));
    }
    cPlaybackNotice notice;
    notice.code = 1;
    notice.frame = display;
    notice.quality = gOptions.previewQuality;
    // Set only for the first frame after the camera switch has changed, since the remembered state
    // is updated right below.
    notice.clear = cameraOn == lastCameraOn ? 0 : 1;
    lastCameraOn = cameraOn;
    // The clip that holds the frame, and the frame in that clip's own numbering.
    cStoryboard::cDrawing* drawing = nullptr;
    int32_t clipFrame = buffer->frameNumber;
    if (GetPlayScope() == 2) {
        drawing = clip->mDrawing;
    } else if (document != nullptr && (drawing = document->GetDrawingAtFrame(buffer->frameNumber)) != nullptr) {
        // Storyboard frame 102 in a clip at position 100 with mark-in 10 is clip frame 102 - 100 +
        // 10 = 12.
        clipFrame = buffer->frameNumber - drawing->GetStoryboardPosition() + drawing->GetMarkInFrame();
    }
    // In project scope the frame may come from another clip; the frame number is given only when
    // it belongs to the clip whose views are told.
    if (drawing != nullptr && drawing == clip->mDrawing) {
        notice.shownFrame = clipFrame;
    }
    cPlaybackCamera camera;
    if (cameraOn != 0 && document != nullptr) {
        cPoint2D corners[4];
        if (drawing != nullptr && drawing->GetCameraCorners(clipFrame / GetDocumentRate(), corners)) {
            camera.width = document->GetWidth();
            camera.height = document->GetHeight();
            camera.aspect = document->GetPixelAspectRatio();
            notice.camera = &camera;
            for (int32_t i = 0; i < 4; ++i) {
                // Stored as x and y in turn: corner 2 takes places 4 and 5.
                notice.cameraCorners[2 * i] = corners[i].x;
                notice.cameraCorners[2 * i + 1] = corners[i].y;
            }
        }
    }
    // Declared outside the block because the notice holds a bare pointer to the strip, which must
    // last until the views have been told. The camera record above is placed likewise.
    std::unique_ptr<cRGBABlock> strip;
    if (GetTimelineNotes().mDisplayPreview) {
        // Starting sizes for when no view answers; a view can write its overlay size into the
        // array.
        int32_t size[2] = {2, 2};
        NotifyViews(clip, cClipView::kEventOverlaySize, reinterpret_cast<intptr_t>(size));
        const cMultiProject* holder = GetPlayScope() == 2 ? clip : drawing != nullptr ? drawing->GetContent() : nullptr;
        strip = nPlayback::MakePreviewStrip(holder, clipFrame, std::max(size[0], size[1]));
        if (strip != nullptr) {
            notice.waveform = strip.get();
            notice.waveformPlacement = GetTimelineNotes().mPlayerDisplayMode;
        }
    }
    NotifyViews(clip, cClipView::kEventPlayback, reinterpret_cast<intptr_t>(&notice));
    Present(buffer->frameNumber);
}

// ---- the display -------------------------------------------------------------------------------------------------

void cRemoteControl::DisplayTick() {
    if (IsBuffered()) {
        DisplayTickBuffered();
    } else {
        DisplayTickDirect();
    }
}

// Does nothing while paused, so a pause on the last frame lasts until the user acts.
void cRemoteControl::EndCheck() {
    if (paused == 0 && loopOn == 0 && position >= playEnd) {
        Stop(true);
    }
}

void cRemoteControl::DisplayTickBuffered() {
    const double now = Now();
    const double rate = GetEffectiveRate();
    cPlaybackFrame* buffer = nullptr;
    {
        cScopedLock lock(GetLock());
        if (readyFrames.Count() > 0) {
            buffer = static_cast<cPlaybackFrame*>(readyFrames[0]);
            readyFrames.RemoveAt(0);
        }
    }
    if (buffer == nullptr) {
        // Nothing has been read yet: a short sleep keeps the idle loop from spinning until the
        // reader catches up.
        SleepFor(0.01);
        EndCheck();
        return;
    }
    // Frames read before the pause or a step may still be queued; only the one paused on is shown.
    if (paused != 0 && buffer->frameNumber != pausedPosition) {
        RecycleFrame(buffer);
        EndCheck();
        return;
    }
    if (loopOn == 0 && paused == 0 && buffer->round > 0) {
        // The reader went on into a next round: without a loop the range has been played.
        RecycleFrame(buffer);
        Stop(true);
        return;
    }
    // Without a loop the range's last frame is shown even when late: playback ends on it.
    const bool mayDrop = loopOn != 0 || buffer->frameNumber < playEnd;
    if (buffer->dueTime > now) {
        // Capped at half a second so the window's loop keeps turning and input is still taken.
        SleepFor(std::min(buffer->dueTime - now, 0.5));
    } else if (gOptions.playAllFrames) {
        if (lastShowTime + 1.0 / rate > now) {
            // Frames are not dropped in this mode, but they are also not shown closer together
            // than one frame period.
            SleepFor(lastShowTime + 1.0 / rate - now);
        }
    } else if (mayDrop) {
        bool late = false;
        {
            cScopedLock lock(GetLock());
            late = readyFrames.Count() > 0 && now > static_cast<cPlaybackFrame*>(readyFrames[0])->dueTime;
            if (late) {
                lastDropTime = now;
            }
        }
        if (late) {
            // The next frame is due already: this one is dropped.
            RecycleFrame(buffer);
            // Looks at the next buffer in the same way, so a run of late frames is passed over in
            // one tick until one has no due successor.
            DisplayTickBuffered();
            return;
        }
    }
    const int32_t shownFrame = buffer->frameNumber;
    const int32_t soundPosition = FieldMode() ? 2 * shownFrame : shownFrame;
    // The frame number did not grow, as on a new round, a jump back or the first frame of a run,
    // so the sound has to start again here.
    if (position >= shownFrame) {
        StartAudioAt(soundPosition, false);
    } else if (gOptions.playAllFrames) {
        // The picture may lag in play-all-frames mode; once it is more than one frame away from
        // the sound, the sound is started afresh at the frame.
        if (std::fabs((Now() - audioClockOrigin) * rate - shownFrame) > 1.0) {
            StartAudioAt(soundPosition, false);
        }
    } else if (audioOn != 0 && paused == 0 && audioStartTime == 0.0) {
        // Sound switched on or made ready during the run starts with this frame.
        StartAudioAt(soundPosition, false);
    }
    lastShowTime = Now();
    ShowBufferedFrame(buffer);
    position = shownFrame;
    RecycleFrame(buffer);
    if (paused != 0) {
        cScopedLock lock(GetLock());
        // Moves the origin along while paused, so that paused time does not count as frames
        // missed.
        clockOrigin = lastShowTime - position / rate;
    }
    int32_t shown = paused != 0 ? pausedPosition : position;
    if (FieldMode()) {
        shown *= 2;
    }
    Notify([shown](cRemoteUI* ui) { ui->OnFrameShown(shown); });
    if (gDisplayHooks.moveTimelineCursor != nullptr) {
        gDisplayHooks.moveTimelineCursor(ScopeToClipFrame(paused != 0 ? pausedPosition : position));
    }
    EndCheck();
}

// The level falls from 1 to 0 in the second after a drop: a quarter of a second later it is 0.75.
// A drop time of 0 means none. Within a second of a user action the level last shown is kept.
double cRemoteControl::DropIndicatorLevel(double now, double lastDrop, double lastUserAction, double shown) {
    if (lastDrop == 0.0 || now - lastDrop >= 1.0) {
        return 0.0;
    }
    if (now - lastUserAction > 1.0) {
        return std::clamp(1.0 - (now - lastDrop), 0.0, 1.0);
    }
    return shown;
}

void cRemoteControl::DisplayTickDirect() {
    const double now = Now();
    const double rate = GetEffectiveRate();
    // The small addition makes up for rounding: a product of 47.9999999 counts as frame 48 and not
    // 47.
    int32_t d = int32_t((now - clockOrigin) * rate + 0.00001);
    if (d != position) {
        if (gOptions.playAllFrames && d > position) {
            // Moves on by one frame however far the clock has run ahead.
            d = position + 1;
        }
        int32_t start = 0;
        int32_t end = 0;
        {
            cScopedLock lock(GetLock());
            start = playStart;
            end = playEnd;
        }
        if (d > end && loopOn != 0 && paused == 0 && end >= start) {
            // Past the end of a looping range: the clock moves on by whole rounds, so the range's first frame
            // follows the last one a frame period later and every round keeps its timing.
            const int32_t length = end - start + 1;
            const int32_t rounds = (d - start) / length;
            // With a range of 10 to 19 and d = 25, one round of 10 frames is taken off: the origin
            // moves on by 10 / rate and d becomes 15.
            clockOrigin += rounds * length / rate;
            d -= rounds * length;
        }
        d = std::clamp(d, start, end);
        const bool wrapped = d < position;
        if (d != position) {
            ShowFrame(FieldMode() ? 2 * d : d, false);
            position = d;
            if (wrapped || (audioOn != 0 && paused == 0 && audioStartTime == 0.0)) {
                // After a wrap the sound must be started again, because it was only started to
                // play up to the end of the range.
                StartAudioAt(FieldMode() ? 2 * d : d, false);
            }
        }
    }
    SleepFor(0.01);
    lastUserActionTime = Now();
    // Playback ends once the last frame has been shown for its whole period, so that it lasts as long as its frames
    // and its sound.
    if (paused == 0 && loopOn == 0 && position >= playEnd &&
        Now() >= clockOrigin + (playEnd + 1) / GetEffectiveRate()) {
        Stop(true);
    }
}

void cRemoteControl::Pause() {
    if (playing == 0 || paused != 0) {
        return;
    }
    {
        cScopedLock lock(GetLock());
        // The position and the flag are set under one lock, so the reader cannot see the pause
        // with an old position.
        pausedPosition = position;
        paused = 1;
    }
    if (IsBuffered()) {
        // Drops what was read ahead; the buffers are then free to carry the paused frame.
        FlushReadyFrames();
    }
    StopAudio();
    Notify([](cRemoteUI* ui) { ui->OnPaused(); });
}

void cRemoteControl::Resume() {
    if (paused == 0) {
        return;
    }
    if (IsBuffered()) {
        FlushReadyFrames();
    }
    Notify([](cRemoteUI* ui) { ui->OnPlaybackStarted(); });
    ResetAudioStart();
    {
        cScopedLock lock(GetLock());
        paused = 0;
    }
    // Sets the clock anew for the paused frame; otherwise the length of the pause would count as
    // time played and frames would be skipped.
    Seek(pausedPosition);
    // Makes the next tick start the sound, in case the seek has left a start time behind.
    audioStartTime = 0.0;
}

void cRemoteControl::Seek(int32_t frame) {
    {
        cScopedLock lock(GetLock());
        // Read again on each seek, because the marks may have moved since the run began.
        playStart = GetPlayStart();
        playEnd = GetPlayEnd();
        int32_t target = frame;
        if (target > playEnd) {
            // With a range of 10 to 19, a target of 25 becomes 10 when looping and 19 when not.
            target = loopOn != 0 ? playStart : playEnd;
        }
        target = std::max(target, playStart);
        // Set whether paused or not: while paused it is the frame the display waits for.
        pausedPosition = target;
        seekTarget = target;
        if (IsBuffered()) {
            seekRequested = 1;
            // The reader gets a tenth of a second to fill the queue before the target is due.
            clockOrigin = Now() - target / GetEffectiveRate() + 0.1;
        } else {
            // Frames are shown directly: the clock is set so that the target is due now.
            clockOrigin = Now() - target / GetEffectiveRate();
            if (paused != 0) {
                ShowFrame(FieldMode() ? 2 * target : target, false);
                position = target;
            } else {
                // The next tick shows the target even when it is the frame on screen.
                position = target - 1;
            }
        }
    }
    if (!IsBuffered()) {
        return;
    }
    // Waits until the reader has flushed its old frames, so none from before the seek is shown
    // after it. The caller must not hold the lock, which the reader needs for this.
    for (;;) {
        {
            cScopedLock lock(GetLock());
            if (seekRequested == 0) {
                break;
            }
        }
        // A reader that has ended will never clear the request, so the wait is given up.
        if (!IsRunning()) {
            break;
        }
        nOS::Sleep(5);
    }
}

void cRemoteControl::Stop(bool stay) {
    if (playing == 0) {
        return;
    }
    int32_t target = paused != 0 ? pausedPosition : position;
    const bool fieldMode = FieldMode();
    if (fieldMode) {
        // Playback counts frames, while GotoPosition takes field positions in field mode.
        target *= 2;
    }
    if (stayAtStop == 0 || !stay) {
        // Comes after the doubling, because homePosition was stored as a field position already.
        target = homePosition;
    }
    stayAtStop = 1;
    {
        cScopedLock lock(GetLock());
        paused = 0;
    }
    // Cleared before GotoPosition below, which would otherwise take its playback branch and move
    // the sound instead of the clip.
    playing = 0;
    // The reader must be gone before the buffers are deleted further down.
    StopIfRunning();
    if (IsBuffered() && gDisplayHooks.videoOutPlayStop != nullptr) {
        gDisplayHooks.videoOutPlayStop();
    }
    Notify([](cRemoteUI* ui) { ui->OnPlaybackStopped(); });
    // The canvas shows the frame playback stopped on; the clip goes there for good.
    position = kScrubMarker;
    GotoPosition(target);
    {
        cScopedLock lock(GetLock());
        for (cPointerArray* queue : {&freeFrames, &readyFrames}) {
            while (queue->Count() > 0) {
                delete static_cast<cPlaybackFrame*>(queue->PopLast());
            }
        }
        readerClip = nullptr;
    }
    if (IsBuffered()) {
        SendPlaybackRecord(3);
        SetDropIndicator(0.0);
    }
    if (playbackWindow != nullptr && IsRequesterValid(playbackWindow)) {
        // Ends the modal loop in PlayFrom, which then deletes the window.
        cAIRequester::EndModal(playbackWindow);
    }
}

int64_t cRemoteControl::HandlePlaybackEvent(cAIRequester* window, uint32_t code, void* data) {
    // Comes first, so that the user data is not looked up on a window that is being deleted.
    if (code == kEventDeleted) {
        return 1;
    }
    auto* remote = static_cast<cRemoteControl*>(cAIRequester::GetUserData(window));
    // Playback is already over, but the window still gets events: its loop is ended.
    if (remote == nullptr || remote->playing == 0) {
        cAIRequester::EndModal(window);
        return 1;
    }
    switch (code) {
    case kEventIdle:
        // This loop never waits for input, which is where the hand-over and the quit signal are taken: they are
        // taken here. Paused playback looks ended: a script handed over meanwhile ends it, and runs once the loop is
        // left.
        ServeInputSources();
        if (remote->paused != 0 && HasPendingCommand()) {
            remote->Stop(true);
            return 0;
        }
        // Each idle event is one step of playback; the tick does its own short sleeps.
        remote->DisplayTick();
        return 0;
    case kEventPressOutside: {
        // The press goes on to what lies under it without stopping playback on the windows' own frame gadgets
        // (title bar, close, size and collapse boxes), on a window that says it takes presses during playback, and
        // on a transport panel that claims it.
        if (const auto* press = static_cast<const cAIPointerEvent*>(data); press != nullptr) {
            cAIRequester* under = nullptr;
            int32_t gadget = 0;
            if (FindGadgetAtScreen(int32_t(press->x), int32_t(press->y), &under, &gadget) && under != nullptr) {
                if (gadget == -6 || gadget == -5 || gadget == -4 || gadget == -2) {
                    return 42;
                }
                cAIPointerEvent query = *press;
                // The window under the press is asked with a copy, since the press itself is
                // const; the playback window is not asked about itself.
                if (under != window && under->SendEvent(kEventTakesPressDuringPlayback, &query) == 42) {
                    return 42;
                }
            }
        }
        for (int32_t i = 0; i < remote->remoteUIs.Count(); ++i) {
            if (static_cast<cRemoteUI*>(remote->remoteUIs[i])->ClaimsEvent(data)) {
                return 42;
            }
        }
        remote->Stop(true);
        return 0;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr) {
            return 1;
        }
        const int32_t key = typed->keyCode & 0xffff;
        const bool shift = (typed->modifiers & 2) != 0;
        const double rate = remote->GetEffectiveRate();
        auto seekClamped = [remote](int32_t frame) {
            // Clamped here because Seek alone would send a target past the end back to the start
            // when looping: Page Down near the end should stop on the last frame.
            remote->Seek(std::clamp(frame, remote->GetPlayStart(), remote->GetPlayEnd()));
        };
        switch (key) {
        case kKeyPageUp:
            // A second's worth of frames at the present speed, rounded down: 29.97 fps gives 29.
            seekClamped(remote->position - int32_t(rate));
            return 1;
        case kKeyPageDown:
            seekClamped(remote->position + int32_t(rate));
            return 1;
        case kKeyLeft:
        case kKeyRight: {
            // The arrow keys and End pause first, so the frame reached stays on screen; Page Up,
            // Page Down and Home leave playback running.
            remote->Pause();
            const int32_t step = shift ? 10 : 1;
            seekClamped(remote->position + (key == kKeyLeft ? -step : step));
            return 1;
        }
        case kKeyEnd:
            remote->Pause();
            remote->Seek(remote->GetPlayEnd());
            return 1;
        case kKeyHome:
            remote->Seek(remote->GetPlayStart());
            return 1;
        default:
            break;
        }
        if (typed->text.Length() == 0) {
            return 1;
        }
        const char16_t c = typed->text[0];
        if (c == u' ') {
            if (remote->paused != 0) {
                remote->Resume();
            } else {
                remote->Pause();
            }
        } else if (c == u'+' || c == u'-') {
            const double step = shift ? 5.0 : 1.0;
            // SetSpeed keeps the result in range: at 3 fps, minus with shift would give -2 and
            // becomes 0.5.
            remote->SetSpeed(rate + (c == u'+' ? step : -step));
        } else if (c == u'=') {
            remote->SetSpeed(remote->GetDocumentRate());
        } else if (c == 27) {
            remote->Pause();
            const int32_t home = remote->homePosition;
            // homePosition counts fields in field mode, while Seek takes frames: position 14 is
            // frame 7.
            remote->Seek(remote->FieldMode() ? home / 2 : home);
            remote->Stop(true);
        } else if (c == 13) {
            if (cMultiProject* clip = remote->Clip()) {
                // Playback goes on; a frame marked twice is kept once.
                InsertBookmark(clip->mMarks, remote->position);
            }
        } else {
            // Paused playback looks ended: the key that ends it is then also handled as it is without playback.
            const bool paused = remote->paused != 0;
            // The pause state is read before this call, because Stop clears it.
            remote->Stop(true);
            if (paused) {
                HandBackTypedKey(*typed);
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}

// ---- hooks -------------------------------------------------------------------------------------------------------

namespace nPlayback {

void SetRemoteClock(tRemoteClock clock, tRemoteSleep sleep) {
    // Null puts the default back, so the two pointers can be called without a test.
    gClock = clock != nullptr ? clock : MonotonicNow;
    gSleep = sleep != nullptr ? sleep : RealSleep;
}

double RemoteNow() {
    return Now();
}

void RemoteSleep(double seconds) {
    SleepFor(seconds);
}

void SetFramePresentedHook(tFramePresented hook) {
    gPresented = hook;
}

void SetPlaybackDisplayHooks(const cPlaybackDisplayHooks& hooks) {
    // The hooks are copied, so the caller's struct need not outlive the call.
    gDisplayHooks = hooks;
}

const cPlaybackDisplayHooks& PlaybackDisplayHooks() {
    return gDisplayHooks;
}

void DrawFrameTimeCode(cRGBABlock* picture, int32_t number, bool timeCode, double rate) {
    if (picture == nullptr || picture->Width() < 32 || picture->Height() < 32) {
        return;
    }
    char text[256] = {};
    if (timeCode) {
        AppendTimeCode(text, sizeof text, number, rate);
    } else {
        std::snprintf(text, sizeof text, "%d", number);
    }
    cRGBABlock* digits = DrawTimeCode(text);
    if (digits == nullptr) {
        return;
    }
    if (digits->Height() > 0 && digits->Width() > 0) {
        // Digits are enlarged by whole factors to about a fifteenth of the picture's height. For
        // 1080 rows and digits 16 high, 1080 / 15 / 16 = 4.5 gives 4: they are 64 high and start
        // at row 1080 - 30 - 64 = 986. A factor of 0 draws nothing.
        const int32_t k = int32_t(double(picture->Height()) / 15.0 / double(digits->Height()));
        if (k > 0) {
            const int32_t width = digits->Width() * k;
            const int32_t height = digits->Height() * k;
            digits->ScaleBilinearTo(0, picture, 0, (picture->Width() - width) / 2, picture->Height() - 30 - height,
                                    width, height, 0);
        }
    }
    // The digits image belongs to the caller of DrawTimeCode, so it is freed on this path whether
    // it was drawn or not.
    delete digits;
}

void DrawFrameLabel(cRGBABlock* picture, const cWString& label) {
    if (picture == nullptr || label.Length() == 0) {
        return;
    }
    const cRGBAPixel white{255, 255, 255, 255};
    const cRGBAPixel black{0, 0, 0, 255};
    cRGBABlock::DrawTextOnBackground(picture, 4, 20 + UiScale(8), label, &white, &black);
}

std::unique_ptr<cRGBABlock> MakePreviewStrip(const cMultiProject* clip, int32_t clipFrame, int32_t width) {
    const double scale = GetTimelineNotes().GetDisplayScale();
    // Written as a negated comparison so that a scale that is not a number is refused as well.
    if (width <= 0 || !(scale > 0.0) || !std::isfinite(scale)) {
        return nullptr;
    }
    constexpr int32_t kRows = 200;
    // A scale so small that the strip would not fit an image is refused rather than wrapped.
    const double narrow = std::trunc(width / scale);
    // The notes are drawn at 1 / scale of the width and then enlarged: width 800 and scale 2 give
    // 400 x 200 notes and a strip of 800 x 400.
    const double thick = std::trunc(kRows * scale);
    // Tested as doubles before the conversion to int32_t, which is undefined for values that do
    // not fit.
    if (narrow < 1.0 || thick < 1.0 || narrow > 1 << 20 || thick > 1 << 20) {
        return nullptr;
    }
    cRGBABlock notes(int32_t(narrow), kRows);
    auto scaled = std::make_unique<cRGBABlock>(width, int32_t(thick));
    if (!notes.HasPixels() || !scaled->HasPixels()) {
        return nullptr;
    }
    RenderNotesStrip(notes, clipFrame, false, clip);
    notes.ScaleTo(0, scaled.get(), 0);
    return scaled;
}

void SetPlayScopeQuery(tPlayScopeQuery query) {
    gScopeQuery = query != nullptr ? query : DefaultScope;
}

void SetFlipInputPoll(tFlipInputPoll poll) {
    gFlipPoll = poll != nullptr ? poll : ToolkitFlipPoll;
}

bool PollFlipInput() {
    return gFlipPoll();
}

void SetScrubSettingsHooks(tScrubSoundQuery sound, tScrubLengthQuery length) {
    // Each of the two falls back on its own default, so one can be replaced without the other.
    gScrubSound = sound != nullptr ? sound : NoScrubSound;
    gScrubLength = length != nullptr ? length : DefaultScrubLength;
}

double GetScrubLength() {
    const double length = gScrubLength();
    // At least 0.02 seconds, also for an answer that is infinite or not a number, so a scrub piece
    // has a positive length.
    return std::isfinite(length) ? std::max(length, 0.02) : 0.02;
}

void SetPlayAllFrames(bool on) {
    gOptions.playAllFrames = on;
}

bool GetPlayAllFrames() {
    return gOptions.playAllFrames;
}

void SetFlipDuration(double seconds) {
    // Changes the shared option only; it reaches the configuration with the next
    // SaveRemoteOptions.
    gOptions.flipDuration = seconds;
}

double GetFlipDuration() {
    return gOptions.flipDuration;
}

cRemoteControl* CurrentRemoteControl() {
    cMultiProject* clip = GetCurrentProject();
    // The controller comes from the current clip, so without one there is none.
    return clip != nullptr ? clip->GetRemoteControl() : nullptr;
}

namespace {
// Lets code that knows only the hooks interface create, query and release controllers. A null
// controller is accepted: it is not playing, has scope 0, and releasing or refreshing it does
// nothing.
class cControllerHooks : public cRemoteControlHooks {
public:
    cRemoteControl* CreateRemoteControl(cStoryboard* document) override { return new cRemoteControl(document); }
    void ReleaseRemoteControl(cRemoteControl* remote) override {
        if (remote != nullptr) {
            // Not deleted directly, because panels may still be bound to it; the controller
            // decides when it goes.
            remote->ReleaseByDocument();
        }
    }
    bool IsPlaying(const cRemoteControl* remote) override { return remote != nullptr && remote->IsPlaying(); }
    int32_t GetPlayScope(const cRemoteControl* remote) override {
        return remote != nullptr ? remote->GetPlayScope() : 0;
    }
    void RefreshRemoteUIs(cRemoteControl* remote) override {
        if (remote != nullptr) {
            remote->RefreshRemoteUIs();
        }
    }
};
// Lives as long as the program, since its address is handed out for later calls.
cControllerHooks gControllerHooks;
} // namespace

void InstallRemoteControlHooks() {
    // Calls the overload that takes a hooks object, not this function again.
    nPlayback::InstallRemoteControlHooks(&gControllerHooks);
}

} // namespace nPlayback
