#pragma once
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "timeline/timeline_strip.h"

class cRGBABlock;
struct cAIPointerEvent;
namespace nSound {
class cTrack;
class cTrackMixer;
} // namespace nSound

class cTimelineAudioMultiTrack;
class cTimelineAudioTrack;

// One layer of a sound row's time image: it draws into the row's image and may claim a mouse gesture on it. A row
// lists its planes with the one that is asked first for a press first; that one is drawn last, on top. The gadget
// events carry the pointer inside the image, the button (1 left, 2 right), the double-click flag and the modifiers.
class cTimelineAudioTrackPlane {
public:
    explicit cTimelineAudioTrackPlane(cTimelineAudioTrack* row) : mRow(row) {}
    virtual ~cTimelineAudioTrackPlane() = default;
    cTimelineAudioTrackPlane(const cTimelineAudioTrackPlane&) = delete;
    cTimelineAudioTrackPlane& operator=(const cTimelineAudioTrackPlane&) = delete;

    virtual void Draw() = 0;
    // 0 when the press is not this plane's, else 1 sound wave, 2 envelope, 4 annotations, 8 background.
    virtual int32_t HitTest(const cAIPointerEvent& event) = 0;
    virtual void Press(const cAIPointerEvent& event) = 0;
    virtual void Drag(const cAIPointerEvent& event) = 0;
    virtual void Release(const cAIPointerEvent& event) = 0;
    // The sound wave plane of a sound row answers true: a Ctrl press on it moves the sounds of a group together.
    virtual bool IsSoundWave() const { return false; }

    cTimelineAudioTrack* GetRow() const { return mRow; }

protected:
    cTimelineAudioTrack* mRow; // not owned
};

// One row of the sound strip: a header child window in the header column and a time child window in the time
// column, whose picture shows the row's waveform. The master row shows the clip's mixer, a sound row one track.
class cTimelineAudioTrack {
public:
    static constexpr int32_t kFrameGadget = 1010;
    static constexpr int32_t kNameGadget = 1014;
    static constexpr int32_t kImageGadget = 1019;
    static constexpr int32_t kHiddenGadget = 1021;

    static constexpr int32_t kColorGadget = 1011;
    static constexpr int32_t kSecondColorGadget = 1012;
    static constexpr int32_t kDisclosureGadget = 1013;
    static constexpr int32_t kMenuGadget = 1015;
    static constexpr int32_t kLockGadget = 1016;
    static constexpr int32_t kMuteGadget = 1017;
    static constexpr int32_t kVolumeGadget = 1018;

    // The ids of the row menu's items.
    static constexpr int32_t kItemLock = 1;
    static constexpr int32_t kItemSetStart = 2;
    static constexpr int32_t kItemDelete = 3;
    static constexpr int32_t kItemDuplicate = 4;
    static constexpr int32_t kItemMoveHere = 6;
    static constexpr int32_t kItemMoveUp = 10;
    static constexpr int32_t kItemMoveDown = 11;
    static constexpr int32_t kItemSplit = 15;

    cTimelineAudioTrack(cTimelineAudioMultiTrack* strip, nSound::cTrack* track, bool shown);
    // Deletes the planes, then the windows.
    virtual ~cTimelineAudioTrack();
    cTimelineAudioTrack(const cTimelineAudioTrack&) = delete;
    cTimelineAudioTrack& operator=(const cTimelineAudioTrack&) = delete;

    virtual int64_t HandleEvent(cAIRequester* window, uint32_t code, void* event);
    virtual void Redraw();
    // Builds the header window at y (interface units) inside the strip window's area; answers the row height.
    virtual int32_t BuildHeader(cAIRequester* stripWindow, int32_t areaId, int32_t y);
    virtual void BuildTimeArea(cAIRequester* stripWindow, int32_t areaId, int32_t y);
    virtual void DestroyHeader();
    virtual void DestroyTimeArea();
    // 7 units for a hidden row, 38 for the master row or a disclosed track (or no track), 19 otherwise.
    virtual int32_t GetHeight() const;
    virtual cWString GetName() const;
    nSound::cTrack* GetTrack() const { return mTrack; }
    // The time window's x of a clip time in seconds, and back.
    double TimeToPixel(double seconds) const;
    double PixelToTime(double x) const;
    virtual bool IsMaster() const { return false; }
    // The row's menu (sound rows): lock, duplicate, split at `time` (seconds of the sound file) when `splitAllowed`,
    // delete, move up and down, set the start time, and when `offerMoveHere` "move sound here" so that the sound
    // begins to be heard at `clickedTime` (clip seconds). Closing it without a choice rebuilds the strip's rows.
    virtual void ShowMenu(bool splitAllowed, double time, bool offerMoveHere, double clickedTime) {
        (void)splitAllowed;
        (void)time;
        (void)offerMoveHere;
        (void)clickedTime;
    }

    // The planes, the first asked first for a press and drawn last; the row owns them.
    void AddPlane(cTimelineAudioTrackPlane* plane);
    int32_t CountPlanes() const { return mPlanes.Count(); }
    cTimelineAudioTrackPlane* GetPlane(int32_t index) const {
        return static_cast<cTimelineAudioTrackPlane*>(mPlanes[index]);
    }
    cTimelineAudioMultiTrack* GetStrip() const { return mStrip; }
    // False when the track's colour group is hidden: the row is a thin band in the group's colour.
    bool IsShown() const { return mShown != 0; }

    cAIRequester* GetHeaderWindow() const { return mHeaderWindow; }
    cAIRequester* GetTimeWindow() const { return mTimeWindow; }
    cRGBABlock* GetImage() const { return mImage; }

protected:
    // A press and a release on a header gadget; false when the row has nothing to do with it.
    virtual bool HandleHeaderPress(int32_t gadget);
    virtual bool HandleHeaderRelease(int32_t gadget);
    // A press, drag or release on the time image: the planes' gesture.
    int64_t HandleGesture(uint32_t code, const cAIPointerEvent& event);
    // The header's buttons that show a state of the track: its lock, its mute and its colour group.
    void RefreshHeaderIcons();
    // The colour of the track's colour group (the scheme's element colour without groups).
    uint32_t GroupColor() const;
    cAIRequester* MakeRowWindow(cAIRequester* stripWindow, int32_t areaId, int32_t y);

    cTimelineAudioMultiTrack* mStrip;
    cAIRequester* mHeaderParent = nullptr;
    cAIRequester* mTimeParent = nullptr;
    cAIRequester* mHeaderWindow = nullptr;
    cAIRequester* mTimeWindow = nullptr;
    cRGBABlock* mImage = nullptr; // owned by the time window's gadget once set
    nSound::cTrack* mTrack;       // not owned
    cPointerArray mPlanes;        // of cTimelineAudioTrackPlane, owned
    int32_t mHeaderAreaId = 2;
    int32_t mTimeAreaId = 4;
    uint8_t mShown;
};

// The first row: the clip's mixer as a whole. The rows' constructors give them their planes.
class cTimelineAudioTrackMaster : public cTimelineAudioTrack {
public:
    cTimelineAudioTrackMaster(cTimelineAudioMultiTrack* strip, nSound::cTrackMixer* mixer);
    cWString GetName() const override;
    bool IsMaster() const override { return true; }
    nSound::cTrackMixer* GetMixer() const { return mMixer; }

protected:
    // The add-sound button: load a sound, reload the clip's sounds, or one of the recent sound files.
    bool HandleHeaderPress(int32_t gadget) override;

private:
    nSound::cTrackMixer* mMixer;
};

// A row over one sound track of the clip; a track whose colour group is hidden shows as a thin band.
class cTimelineAudioTrackSimple : public cTimelineAudioTrack {
public:
    cTimelineAudioTrackSimple(cTimelineAudioMultiTrack* strip, nSound::cTrack* track, bool shown);
    void ShowMenu(bool splitAllowed, double time, bool offerMoveHere, double clickedTime) override;
    // Runs one item of the menu, as when it is chosen: false when it is disabled or unknown.
    bool RunMenuItem(int32_t id, double time, double clickedTime);

protected:
    bool HandleHeaderPress(int32_t gadget) override;
    bool HandleHeaderRelease(int32_t gadget) override;

private:
    // The colour group chooser of the colour buttons (or the unprotect item of a protected group); the strip's rows
    // are rebuilt after it.
    void ChooseColorGroup();
};

// The sound strip of the timeline: the band of the clip panel that shows the sound of the current clip, a master row
// for the clip's mixer followed by one row per sound track. cTimelineAudio lays the rows out, scrolls and redraws
// them; cTimelineAudioMultiTrack fills them from the owner's mixer and edits the tracks.
class cTimelineAudio : public cTimelineStrip {
public:
    cTimelineAudio();
    ~cTimelineAudio() override;

    // The strip can be closed completely.
    int32_t GetMinimumHeight() const override { return 0; }
    int32_t GetMaximumHeight() const override { return 20000; }
    // A new owner rebuilds the rows.
    void SetOwner(cMultiProject* owner) override;
    void Attach(cMultiProject* owner, cAIRequester* window, int32_t splitX, double horizontalScroll,
                double pixelsPerFrame) override;
    void Detach() override;
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* event) override;

    void ScrollRowsTo(int32_t verticalScroll) override;
    int32_t BuildHeaders() override;
    void BuildTimeAreas() override;
    void Redraw() override;

    virtual void BuildRows() {}
    virtual void DestroyRows();
    virtual void RefreshRows();
    // Asks for a sound file and adds it.
    virtual void LoadSound();
    // 0 when the file became a track, else a result code ('!snd' when it cannot be opened).
    virtual int32_t AddSoundFile(const cFilePath& path);
    virtual void DeleteTrack(cTimelineAudioTrack* row) { (void)row; }
    virtual void DuplicateTrack(cTimelineAudioTrack* row) { (void)row; }
    // Time in seconds relative to the track's start.
    virtual void SplitTrackAt(cTimelineAudioTrack* row, double time) {
        (void)row;
        (void)time;
    }
    virtual void MoveTrackUp(cTimelineAudioTrack* row) { (void)row; }
    virtual void MoveTrackDown(cTimelineAudioTrack* row) { (void)row; }
    // Bracket a change that keeps the rows: only the rows' windows are rebuilt, and the window redraws once.
    virtual void BeginTrackChange();
    virtual void EndTrackChange();
    virtual void DestroyHeaders();
    virtual void DestroyTimeAreas();

    // Bounds the vertical scroll to the content and positions the rows.
    void ClampScroll() { UpdateVerticalScroll(); }
    int32_t CountRows() const { return mRows.Count(); }
    cTimelineAudioTrack* GetRow(int32_t index) const { return static_cast<cTimelineAudioTrack*>(mRows[index]); }
    // The row that shows the track, or null.
    cTimelineAudioTrack* FindRow(const nSound::cTrack* track) const;
    // The clip's frame rate (24 without a document).
    double GetFrameRate() const;

    cPointerArray mRows;

private:
    bool mZooming = false;
    double mZoomFrame = 0.0;
    int32_t mZoomX = 0;
};

class cTimelineAudioMultiTrack : public cTimelineAudio {
public:
    cTimelineAudioMultiTrack() = default;

    void BuildRows() override;
    int32_t AddSoundFile(const cFilePath& path) override;
    void DeleteTrack(cTimelineAudioTrack* row) override;
    void DuplicateTrack(cTimelineAudioTrack* row) override;
    void SplitTrackAt(cTimelineAudioTrack* row, double time) override;
    void MoveTrackUp(cTimelineAudioTrack* row) override;
    void MoveTrackDown(cTimelineAudioTrack* row) override;

    // The row kinds the undo records make: a sound row over the track at the end, or right after a row.
    cTimelineAudioTrack* AppendTrackRow(nSound::cTrack* track);
    cTimelineAudioTrack* InsertTrackRowAfter(const nSound::cTrack* after, nSound::cTrack* track);
    // Removes and deletes the row that shows the track; false when there is none.
    bool RemoveTrackRow(const nSound::cTrack* track);
    // The master row's mixer, or null without rows.
    nSound::cTrackMixer* GetMasterMixer() const;
    // Whether a track is shown in full: the display flag of its colour group.
    bool IsTrackShown(const nSound::cTrack* track) const;
};

// The program's one sound strip, attached by the clip panel to its sound area.
cTimelineAudioMultiTrack& GetTimelineAudio();

// The idle step of the sound strip: one more second of the master row's peaks from the mix (the last step
// normalises them), and the row redrawn with what is built. False when there was nothing to build.
bool BuildTimelineAudioPeaksStep();

// A copy of the track that starts `seconds` later joins the current clip's mixer with its undo record; the sound
// strip shows it when it shows that mixer. False without a track, a clip mixer or a finite shift.
bool AddShiftedTrackCopy(const nSound::cTrack* track, double seconds);

// Tells the mixers that the tracks changed: the master row's and the current document's.
void NotifyMixerChanged();

// A new track playing the sound file from time 0 with the envelope (0, 0, duration, duration): full volume, no
// fades, peaks built; null when no opener reads the file or it holds no frame.
nSound::cTrack* MakeSoundFileTrack(const cFilePath& path);
// The file browser for opening a sound, titled with the text of the identifier and started at the most recent sound
// file (or the working folder); false when it was cancelled.
bool ChooseSoundToLoad(uint32_t title, cFilePath& chosen);
// Names a sound file just loaded on the information bar, after the text of the identifier: the sound strip may not
// be shown, and nothing else would say that the sound is there.
void ShowSoundLoaded(uint32_t text, const cFilePath& path);

// The recently used sound files, most recent first, at most kSoundHistoryLimit, kept in the settings section
// "Audio" ("HistoryCount", "History_%d"). Read from the settings the first time it is needed.
constexpr int32_t kSoundHistoryLimit = 10;
const std::vector<cFilePath>& GetSoundHistory();
// Moves or puts the path at the front, drops what passes the limit and writes the whole list back.
void AddToSoundHistory(const cFilePath& path);
// Whether the list was read from the settings since the program started.
bool IsSoundHistoryLoaded();
// Forgets the list so that it is read again (tests).
void ResetSoundHistory();

// The audio settings of the section "Audio": "SamplingRate" (the mixer rate), "ScrubMode", "ScrubDuration".
void LoadAudioSettings();
void SaveAudioSettings();
int32_t GetScrubMode();
void SetScrubMode(int32_t mode);
// The scrub duration in seconds, the one value that the preferences edit and that the scrub's sound plays for; it is
// at least 0.02 s.
double GetAudioScrubDuration();
void SetAudioScrubDuration(double seconds);
// Whether the settings hold "Audio"/"ScrubDuration".
bool HasAudioScrubDurationSetting();

// The clip panel's zoom of the timeline by 1.005 to the power (dx / 2), keeping the frame under the pointer, which
// an Alt+right-button drag in the strip asks for. The clip panel installs it; until then the gesture does nothing.
using tTimelineZoomHook = void (*)(double frame, int32_t dx);
void SetTimelineZoomHook(tTimelineZoomHook hook);
