#pragma once
// The stopwatch: a floating panel for timing animation. The artist starts it, acts out a movement and presses the mark
// button at the moments that matter; the marks are listed as time codes of the current frame rate (that of the current
// clip's document, 24 without one), and the mark commands turn them into a timed layer, clips, bookmarks, image marks,
// metronome sound tracks or a metronome tempo. The panel shows an analogue face with a time code, has a metronome that
// clicks every given number of frames, and can follow the playback of the clip instead of its own clock. It is a
// transport panel of the current clip's playback controller. One panel at most; start-up makes it closed.
// User-interface thread, except the metronome's click (the timer's thread).
#include <cstdint>
#include <memory>
#include <vector>

#include "playback/remote_control.h"

class cAIRequester;
class cRGBABlock;
namespace nOS {
class cTimer;
}

class cChronoPanel : public cRemoteUI {
public:
    explicit cChronoPanel(cRemoteControl* remote);
    ~cChronoPanel() override;

    // The playback controller's notices, acted on in follow mode only.
    void OnPlaybackStarted() override;
    void OnPaused() override;
    void OnPlaybackStopped() override;

    // Start and pause of the own clock (gadget 2), reset (gadget 5), a mark (gadget 3 and StopwatchMarkTime).
    void StartOrPause();
    void Reset();
    void TakeMark();
    void SetFollowPlayback(bool on);
    void SetMetronome(bool on);
    void SetFramesPerBeat(double frames);
    // Starts, stops or re-times the metronome's timer by the switches.
    void UpdateMetronome();
    // One tick of the display (the idle callback): the time moves on at most 30 times a second.
    void Tick();
    void DrawClock();
    void DrawMarkList();
    void BuildGadgets();
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    void ShowMarkMenu();

    // The mark commands.
    void MakeLayerFromMarks();
    void MakeClipsFromMarks();
    void SetBookmarksFromMarks();
    void SetImageMarksFromMarks();
    void MakeMetronomeTrack();
    void MakeMetronomeTrackFromMarks();
    void TempoFromMarks();
    void ClearMarks();
    // Runs the command of a menu id of the mark menu (1 to 8); false for another id.
    bool RunMarkCommand(int32_t id);

    // The marks' frames at the current rate, each once, ascending.
    std::vector<int32_t> MarkFrames() const;

    cAIRequester* window = nullptr;
    cAIRequester* markList = nullptr;
    std::unique_ptr<nOS::cTimer> metronome;
    uint8_t running = 0;
    double origin = 0;
    double lastTick = 0;
    double elapsed = 0;
    uint8_t metronomeOn = 0;
    double framesPerBeat = 24;
    int32_t listScroll = 0;
    double split = 0.6;
    double dragStart = 0;
    int32_t tickSlot = -1;
    std::vector<double> marks;
    uint8_t followPlayback = 0;
    int32_t beatOrigin = 0;
    cRGBABlock* face = nullptr; // the face gadget's picture, which the gadget owns
};

namespace nChronoPanel {
// The clock the stopwatch reads (seconds since 1970); null puts the system's back.
void SetClock(double (*now)());
// The metronome's click; null puts the feedback sound back.
void SetClickSound(void (*click)());
// The mark menu's choice, for tests; null pops it up at its field.
void SetMarkMenuChooser(int32_t (*choose)());
} // namespace nChronoPanel

// The frame rate the stopwatch counts in: the current clip's document's, else 24.
double ChronoFrameRate();
cChronoPanel* GetChronoPanel();

// The actions. Open answers 1 when it made a new panel.
int32_t OpenChronoPanel();
int32_t CloseChronoPanel();
int32_t ToggleChronoPanel();
bool IsChronoPanelOpen();
void StopwatchMarkTime();
// Start-up makes the panel closed; the end of the run deletes its window.
void LoadChronoSettings();
void SaveChronoSettings();
