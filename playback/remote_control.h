#pragma once
// The transport of a project document: what is played (the current clip or the whole storyboard), the range, the
// marks, the rate and the sound, loop and camera switches; the playback run itself (a modal loop of a tiny
// invisible window whose idle events show each frame when it is due); stepping, scrubbing and the flips; and the
// list of transport panels that show its state. Everything but the reader thread runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "document/proxy_file.h"
#include "foundation/pointer_array.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"

class cStoryboard;
class cMultiProject;
class cAIRequester;
class cWin32Sound;
class cRemoteControl;
class cRGBABlock;

// The notification interface of a transport panel. Every notice is empty here; a panel overrides what it shows.
class cRemoteUI {
public:
    explicit cRemoteUI(cRemoteControl* remote);
    virtual ~cRemoteUI();
    cRemoteUI(const cRemoteUI&) = delete;
    cRemoteUI& operator=(const cRemoteUI&) = delete;

    virtual void OnSpeedChanged() {}
    virtual void OnPositionChanged() {}
    virtual void OnStateRefresh() {}
    virtual void OnLoopChanged() {}
    virtual void OnAudioChanged() {}
    virtual void OnMarksChanged() {}
    virtual void OnCameraChanged() {}
    virtual void OnPlaybackStarted() {}
    virtual void OnPaused() {}
    virtual void OnPlaybackStopped() {}
    virtual void OnTransportChanged() {}
    virtual void OnWentToPosition(int32_t position) { (void)position; }
    virtual void OnFrameShown(int32_t position) { (void)position; }
    // True when a press given during playback lies on this panel (playback then goes on).
    virtual bool ClaimsEvent(const void* event) {
        (void)event;
        return false;
    }

    // Moves the panel to another controller (null: to none).
    void Rebind(cRemoteControl* remote);
    cRemoteControl* remoteControl = nullptr;
};

// One frame buffer of buffered playback: the frame the document's proxies gave (owned), and when it is due.
struct cPlaybackFrame {
    cPlaybackFrame() = default;
    ~cPlaybackFrame() { delete frame; }
    cPlaybackFrame(const cPlaybackFrame&) = delete;
    cPlaybackFrame& operator=(const cPlaybackFrame&) = delete;

    cProxyFile::cProxyImage* frame = nullptr;
    // Empty, or the reader's diagnostic line while the diagnostics switch is on.
    cWString label;
    int32_t frameNumber = 0;
    uint8_t filled = 0;
    double dueTime = 0.0;
    // How many times the reader had gone round the range when it read the frame (0 in the first round).
    int32_t round = 0;
};

class cRemoteControl : public nOS::cThread {
public:
    explicit cRemoteControl(cStoryboard* document);
    ~cRemoteControl() override;

    // The document's destructor: the controller goes now, or with its last panel.
    void ReleaseByDocument();
    static void LoadRemoteOptions();
    static void SaveRemoteOptions();

    // Panels.
    void RegisterRemoteUI(cRemoteUI* ui);
    void UnregisterRemoteUI(cRemoteUI* ui);
    void RefreshRemoteUIs();
    void RefreshPosition();
    void OnScopeChanged(int32_t scope);
    int32_t CountRemoteUIs() const { return remoteUIs.Count(); }

    // Queries. Frames count the scope's frames; positions count fields in field mode.
    int32_t GetPlayScope() const;
    int32_t GetPlayStart() const;
    int32_t GetPlayEnd() const;
    int32_t GetRangeFirst() const;
    int32_t GetRangeLast() const;
    int32_t GetCurrentFrame() const;
    int32_t GetCurrentPosition() const;
    int32_t ClipToScopeFrame(int32_t frame) const;
    int32_t ScopeToClipFrame(int32_t frame) const;
    double GetEffectiveRate() const;
    double GetDocumentRate() const;
    int32_t GetFieldDisplay() const;
    int32_t GetFirstFrameNumber() const;
    cMultiProject* GetClipContent() const;
    bool IsPlaying() const { return playing != 0; }
    bool IsPaused() const { return paused != 0; }
    int32_t GetPosition() const { return position; }
    cStoryboard* GetDocument() const { return document; }

    // Switches and rate.
    void SetAudio(bool on);
    void SetLoop(bool on);
    void SetCamera(bool on);
    static void SetPlayProjectSoundInClip(bool on);
    static bool GetPlayProjectSoundInClip();
    void SetSpeed(double rate);
    void ResetSpeed();
    static void SetDirectMode(bool on);
    static void SetDiagnostics(bool on);
    static bool GetDiagnostics();
    static bool IsScrubSoundOn();
    bool IsAudioOn() const { return audioOn != 0; }
    bool IsLoopOn() const { return loopOn != 0; }
    bool IsCameraOn() const { return cameraOn != 0; }
    double GetPlaybackRate() const { return playbackRate; }

    // Marks.
    void SetMarkInAtCurrent();
    void SetMarkOutAtCurrent();
    void SetMarkIn(int32_t frame);
    void SetMarkOut(int32_t frame);
    void SetMarkInEnabled(bool on);
    void SetMarkOutEnabled(bool on);
    bool IsMarkInEnabled() const;
    bool IsMarkOutEnabled() const;
    int32_t GetMarkIn() const;
    int32_t GetMarkOut() const;

    // Single frames, stepping, scrubbing and flips.
    void BeginScrub();
    void ShowFrame(int32_t position, bool hideOnionSkins);
    // ShowFrame with the current layer's image as place makes it (a flip shows a drawing off its pegs).
    void ShowFrameWithPlacement(int32_t position, const std::function<void(const cRGBABlock&, cRGBABlock&)>& place);
    void GotoPosition(int32_t position);
    void GotoFirstImage();
    void GotoLastImage();
    void GotoPrevImage();
    void GotoNextImage();
    void GotoMarkIn();
    void GotoMarkOut();
    void PlayFlip();
    void PlayPrevious();
    void ImageMarkFlip(int32_t mark);

    // The playback run.
    void PlayFrom(int32_t frame);
    void PlayPreview();
    void PlayPreviewCurrentFrame();
    void PlayPreviewReturnHome();
    void PlayPreviewCurrentFrameReturnHome();
    void Pause();
    void Resume();
    void Seek(int32_t frame);
    void Stop(bool stay);
    void StartAudioAt(int32_t position, bool scrub);
    void ResetAudioStart();
    void StopAudio();
    // PlayFrom's steps before the modal run: false when there is nothing to play (or playback was only stopped or
    // resumed). The run's body, one idle event of the playback window.
    bool BeginPlayback(int32_t frame);
    void DisplayTick();
    // Buffered playback: the frame buffers (under the lock), and the showing of one buffered frame.
    void PreparePlayback();
    void FlushReadyFrames();
    cPlaybackFrame* TakeFreeFrame();
    void RecycleFrame(cPlaybackFrame* buffer);
    void ShowBufferedFrame(cPlaybackFrame* buffer);
    bool IsBuffered() const { return directMode == 0; }
    // The status bar's drop indicator at `now` (step 4 of showing a buffered frame): 0 when no drop was recorded or
    // the last one is a second old or more; else, once the last user action is more than a second old, fading from
    // 1 at the drop to 0 a second later; else the `shown` value stays.
    static double DropIndicatorLevel(double now, double lastDrop, double lastUserAction, double shown);
    // The playback window's event callback.
    static int64_t HandlePlaybackEvent(cAIRequester* window, uint32_t code, void* data);

    // The reader thread of buffered playback: fetches the frames of the range from the document's proxies ahead of
    // their time and queues them.
    void Run() override;

    // The fields, public as the panels read them.
    uint8_t deletePending = 0;
    cStoryboard* document = nullptr;
    cPointerArray remoteUIs;
    double playbackRate = 0.0;
    uint8_t audioOn = 0;
    uint8_t loopOn = 0;
    uint8_t holdRefresh = 0;
    uint8_t playing = 0;
    cPointerArray readyFrames;
    cPointerArray freeFrames;
    uint8_t seekRequested = 0;
    int32_t seekTarget = 0;
    int32_t position = 0;
    uint8_t paused = 0;
    double audioStartTime = 0.0;
    int32_t pausedPosition = 0;
    cAIRequester* playbackWindow = nullptr;
    uint8_t directMode = 0;
    int32_t playStart = 0;
    int32_t playEnd = 0;
    double clockOrigin = 0.0;
    double lastShowTime = 0.0;
    double audioClockOrigin = 0.0;
    uint8_t cameraOn = 0;
    double lastDropTime = 0.0;
    double lastUserActionTime = 0.0;
    uint8_t stayAtStop = 1;
    // The position current when playback started: where a return-home stop and Escape go back to. Frames shown while
    // playing move the clip's current frame, so it is kept here rather than read back from the clip.
    int32_t homePosition = 0;

private:
    void DisplayTickDirect();
    void DisplayTickBuffered();
    // Playback stops once the end of a range that does not loop was shown.
    void EndCheck();
    // The reader's frame of the range: from the proxies of the clip it plays, or of the storyboard.
    cProxyFile::cProxyImage* ReadFrame(int32_t frame);
    // Sends the clip's views a playback record of the code (0 starts, 3 ends; 1 goes with a frame).
    void SendPlaybackRecord(int32_t code);

    // What the reader reads, fixed at each start: the clip (clip scope) and the scope.
    cMultiProject* readerClip = nullptr;
    int32_t readerScope = 2;
    // The camera flag of the previous frame shown.
    uint8_t lastCameraOn = 0;

    cWin32Sound* GetScopeSoundPlayer(bool* usesDocumentPlayer) const;
    cMultiProject* Clip() const;
    bool FieldMode() const { return GetFieldDisplay() != 0; }
    template <typename tCall>
    void Notify(tCall call);
};

namespace nPlayback {

// The clock playback is paced by, seconds (default: the monotonic clock), and its sleep (default: a real sleep).
// Tests install a clock that a sleep advances.
using tRemoteClock = double (*)();
using tRemoteSleep = void (*)(double seconds);
void SetRemoteClock(tRemoteClock clock, tRemoteSleep sleep);
double RemoteNow();
// Sleeps on that clock.
void RemoteSleep(double seconds);

// Called with every frame playback or a scrub presents (the frame and the clock's time); null by default.
using tFramePresented = void (*)(int32_t frame, double time);
void SetFramePresentedHook(tFramePresented hook);

// Whether the layer panel shows a view of the clip (2) or the storyboard (0); the application installs it. Default 2.
using tPlayScopeQuery = int32_t (*)();
void SetPlayScopeQuery(tPlayScopeQuery query);

// What the display of buffered playback tells the rest of the program; the application installs them, a null member
// does nothing. The timeline's cursor follows each frame shown (a frame of the current clip); the status bar shows
// the drop indicator (0 to 1); "ShowTC" of the preview settings draws each frame's time code into the picture; the
// video-out feed hears that buffered playback starts and stops.
struct cPlaybackDisplayHooks {
    void (*moveTimelineCursor)(int32_t clipFrame) = nullptr;
    void (*setDropIndicator)(double level) = nullptr;
    bool (*showTimeCode)() = nullptr;
    void (*videoOutPlayStart)() = nullptr;
    void (*videoOutPlayStop)() = nullptr;
};
void SetPlaybackDisplayHooks(const cPlaybackDisplayHooks& hooks);
const cPlaybackDisplayHooks& PlaybackDisplayHooks();
// Draws the time code of a frame number into the bottom of the picture, centred, scaled by the whole factor
// (picture height / 15 / time-code height), its bottom 30 pixels above the picture's bottom; nothing for a picture
// smaller than 32 x 32, a factor of 0 or when the digits cannot be drawn. `timeCode` chooses a time code at the rate
// over the plain number.
void DrawFrameTimeCode(cRGBABlock* picture, int32_t number, bool timeCode, double rate);
// The reader's diagnostic line drawn into the picture's top left (x 4, y 20 plus 8 interface units), white on a black
// box of the text's size.
void DrawFrameLabel(cRGBABlock* picture, const cWString& label);
// The timeline notes of the clip around its frame for the playback preview: rendered width / k columns wide and 200
// rows high (k the notes' display scale), then scaled to width x 200 k. Null for no clip width, a scale that gives no
// pixels or too many.
std::unique_ptr<cRGBABlock> MakePreviewStrip(const cMultiProject* clip, int32_t clipFrame, int32_t width);

// The user-interface polls of the flips: the input is taken once without waiting and the answer says whether it
// ends the flip (a released button, Escape or Space). The default takes the toolkit's input.
using tFlipInputPoll = bool (*)();
void SetFlipInputPoll(tFlipInputPoll poll);
// Takes the input once through the installed poll: true when it ends a flip.
bool PollFlipInput();

// The scrub settings the transport reads: whether scrubbing plays sound (the timeline's audio setting) and the
// length of the sound a scrubbed frame plays, in seconds (the layer panel's; at least 0.02 s is played). Defaults:
// no sound, 0.1 s. The application installs them; null restores a default.
using tScrubSoundQuery = bool (*)();
using tScrubLengthQuery = double (*)();
void SetScrubSettingsHooks(tScrubSoundQuery sound, tScrubLengthQuery length);
// The length a scrubbed frame's sound plays: the installed length, at least 0.02 s.
double GetScrubLength();

// The program-wide settings the transport reads: "PlayAllFrame" of the preview settings and the length of the
// flip. Defaults off and 1.0 s.
void SetPlayAllFrames(bool on);
bool GetPlayAllFrames();
void SetFlipDuration(double seconds);
double GetFlipDuration();

// The controller of the current clip's document, or null.
cRemoteControl* CurrentRemoteControl();

// Connects the document's creation and release of its controller; the application calls it at start.
void InstallRemoteControlHooks();

} // namespace nPlayback
