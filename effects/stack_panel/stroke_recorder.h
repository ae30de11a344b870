#pragma once
// The stroke recorder: one small floating window for the whole program whose record button turns the next pointer
// stroke on the canvas into a timed path. The recording goes into the point parameter the recorder was opened for
// (its key list and track), or, without a target, becomes a new named saved path. The window's place, the
// preserve-time switch and whether it was open are kept in the settings section "StrokeRecorder".
// User-interface thread only.
#include <cstdint>
#include <string>

class cAIRequester;
class cKeyList;
class cKeyFramerPath;

// The canvas side of a recording: start makes the stroke-recording shape current, recording the next stroke into
// the path (with real timing when preserveTime), and answers false when it cannot; stop ends the recording shape,
// which then reports the recording through RecordingFinished. Installed by the tool framework at start-up.
struct cStrokeRecordingHooks {
    bool (*start)(cKeyFramerPath* path, bool preserveTime) = nullptr;
    void (*stop)() = nullptr;
};
void SetStrokeRecordingHooks(const cStrokeRecordingHooks& hooks);
// Told when the recorder window opens (true) and closes (false): the Window menu's tick and the menu panel's button
// follow it. Installed by the application.
void SetStrokeRecorderListener(void (*listener)(bool shown));

// A receiver of a recording started for it rather than for the recorder window (the auto-paint filter). When the
// stroke ends it is told with the recorded path, which it then owns (null when the recording was stopped without a
// path), and how to apply it: 0 nothing recorded, 1 with the recorded timing, 2 stretched over the selected frames.
class cStrokeResult {
public:
    virtual ~cStrokeResult() = default;
    virtual void OnStrokeResult(cKeyFramerPath* recording, int32_t apply) = 0;
};
// Starts the recording shape for the receiver (the window stays as it is); false when it cannot.
bool StartStrokeRecordingFor(cStrokeResult* receiver, bool preserveTime);
// Ends the receiver's recording when it is the one running; the receiver hears of the end as usual.
void StopStrokeRecordingFor(cStrokeResult* receiver);
// The receiver's recording is running.
bool IsStrokeRecordingFor(const cStrokeResult* receiver);
// The receiver goes away: its running recording is stopped without telling it.
void ForgetStrokeResult(cStrokeResult* receiver);

// Gadgets of the recorder window.
inline constexpr int32_t kRecorderRecordButton = 10;
inline constexpr int32_t kRecorderPreserveTime = 11;
inline constexpr int32_t kRecorderPreserveTimeLabel = 12;

// Opens (or raises) the recorder with the title, its recordings going into the track of the key list.
void OpenStrokeRecorder(const std::string& title, cKeyList* keyList, int32_t track);
// The recorder's menu entry: closes the window when it is shown, else opens it without target.
void ToggleStrokeRecorder();
// Opens the recorder without target.
void OpenStrokeRecorderWindow();
// Closes the window when it exists; a recording in progress is discarded.
void CloseStrokeRecorder();
// A point parameter goes away: when its track is the recorder's target, the window closes.
void StrokeRecorderForget(cKeyList* keyList, int32_t track);
// The settings passes at start-up and exit.
void LoadStrokeRecorderSettings();
void SaveStrokeRecorderSettings();
// The recording shape's stroke ended with the number of samples recorded into the path.
void RecordingFinished(cKeyFramerPath* path, int32_t samples);

// State, for the menu entry's check mark and the tests.
cAIRequester* GetStrokeRecorderWindow();
bool IsStrokeRecorderShown();
bool IsStrokeRecording();
bool GetStrokeRecorderPreserveTime();
cKeyList* GetStrokeRecorderTargetList();
int32_t GetStrokeRecorderTargetTrack();
