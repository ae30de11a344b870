#pragma once
#include <cstdint>
#include <functional>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"

class cAIMenu;
class cAIRequester;
class cRGBABlock;
class cStoryboard;
class cTrackDisplay;
struct cAIPointerEvent;
namespace nSound {
class cEnvelopeSimple;
class cTrack;
class cTrackSimple;
} // namespace nSound

class cPanelStoryboardSound;

// What the view that hosts the storyboard sound panel does for it. The view places the panel's window below its
// clip panes, gives it the time axis (SetTimeScale) and rebuilds it at each of its layouts; the panel asks the view
// to pan the time axis on an Alt-drag in the panel, and tells it when it goes away. Pointer positions are those of
// the panel's window.
class cStoryboardSoundPanelHost {
public:
    virtual ~cStoryboardSoundPanelHost() = default;
    virtual void BeginSoundPanelPan(const cAIPointerEvent& event) { (void)event; }
    virtual void SoundPanelPan(const cAIPointerEvent& event) { (void)event; }
    virtual void EndSoundPanelPan(const cAIPointerEvent& event) { (void)event; }
    // The panel is being destroyed: the host forgets its pointer to it.
    virtual void SoundPanelDestroyed(cPanelStoryboardSound* panel) { (void)panel; }
};

// The storyboard's own sound tracks on the storyboard timeline: one row per track of the document's storyboard mixer
// after its first (the storyboard's clip-sound track, never shown), each with a header (collapse button, colour
// label, mute and lock buttons, volume slider, menu button, name) and a wave area that shows and edits the track's
// waveform, fades and annotations; below the rows an add button that loads sound files. Sound files dropped on the
// panel become tracks too. Adding, deleting, duplicating, moving and splitting tracks and changing their start times
// and fades are undo records of the document; mute, lock, volume, colour and the collapsed state change directly.
//
// Use by the host view:
//   panel = new cPanelStoryboardSound(host, document, rect);   // rect: units, in the host's area
//   cAIRequester::AttachChildRequester(viewWindow, area, panel->GetWindow()); place it; panel->GetWindow()->Open();
//   panel->SetTimeScale(offset, pixelsPerFrame);                  // after every scroll or zoom of the time axis
//   delete panel;                                                 // at the next layout (or the window closes)
// A storyboard frame n lies at window x n x pixelsPerFrame - offset, as in the host's panes.
class cPanelStoryboardSound {
public:
    static constexpr int32_t kAddButton = 1000;
    static constexpr int32_t kScroller = 1000001;
    static constexpr int32_t kFirstRowGadget = 10000;
    static constexpr int32_t kRowGadgetStep = 10;

    // Creates the panel's child window over the rectangle (interface units) with its event callback; the host
    // attaches, places and opens it. The panel starts at the vertical scroll the last panel left.
    cPanelStoryboardSound(cStoryboardSoundPanelHost* host, cStoryboard* document, const cIntRect& rect);
    // Deletes the rows and the window (unless it is already going away), keeps the scroll for the next panel and
    // tells the host.
    virtual ~cPanelStoryboardSound();
    cPanelStoryboardSound(const cPanelStoryboardSound&) = delete;
    cPanelStoryboardSound& operator=(const cPanelStoryboardSound&) = delete;

    // Every event of the panel's window; 42 when it is consumed.
    virtual int64_t HandleEvent(uint32_t code, void* event);

    // Rebuilds every row for the time axis: offset in pixels, pixels per storyboard frame.
    void SetTimeScale(double offset, double pixelsPerFrame);
    // SetTimeScale with the current axis: after a change of the tracks.
    void Refresh();
    // Vertical scroll in pixels, clamped to the content.
    void ScrollTo(int32_t y);

    // The row of a gadget id of a row (10000 + 10 x row + 0..9), or null.
    cTrackDisplay* FindTrackDisplay(int32_t gadget) const;
    int32_t CountTrackDisplays() const { return mDisplays.Count(); }
    cTrackDisplay* GetTrackDisplay(int32_t index) const;

    cAIRequester* GetWindow() const { return mWindow; }
    cStoryboard* GetDocument() const { return mDocument; }
    cStoryboardSoundPanelHost* GetHost() const { return mHost; }
    double GetOffset() const { return mOffset; }
    double GetPixelsPerFrame() const { return mPixelsPerFrame; }
    int32_t GetScroll() const { return mScroll; }
    int32_t GetContentHeight() const { return mContentHeight; }
    int32_t GetVisibleHeight() const { return mVisibleHeight; }
    // The frame rate of the time axis: the current clip's document's, 24 without one.
    double GetFrameRate() const;

    // The window went away (closed by the toolkit): the panel no longer deletes it.
    void ForgetWindow() { mWindow = nullptr; }

    // The add button's menu: loading a sound, reloading the document's sounds and the recent sound files (ids 1, 2,
    // ... in the order of the list), and what a choice of it does.
    void BuildAddMenu(cAIMenu& menu) const;
    void RunAddMenuChoice(int32_t id);

private:
    void DeleteDisplays();
    void ShiftRowGadgets(int32_t dy);

    cStoryboardSoundPanelHost* mHost;
    cStoryboard* mDocument;
    cAIRequester* mWindow = nullptr;
    cPointerArray mDisplays; // cTrackDisplay*, owned
    double mOffset = 0.0;
    double mPixelsPerFrame = 1.0;
    int32_t mScroll = 0;
    int32_t mContentHeight = 0;
    int32_t mVisibleHeight = 0;
    // Alt-drag pan of the time axis and the vertical scroll.
    bool mPanning = false;
    int32_t mPanY = 0;
    int32_t mPanScroll = 0;
};

// The live sound panel (the one made last and not yet destroyed), or null. The undo records and the track operations
// rebuild it after a change.
cPanelStoryboardSound* GetStoryboardSoundPanel();
// Rebuilds the live panel with its current time axis when it has a document and a window.
void RefreshStoryboardSoundPanel();

class cPSSTrackPlane;

// One row of the sound panel: the gadgets of its header and its wave area, drawn and edited by its planes.
class cTrackDisplay {
public:
    // The gadgets of a row relative to its base id.
    static constexpr int32_t kWave = 0;
    static constexpr int32_t kBox = 1;
    static constexpr int32_t kCollapse = 2;
    static constexpr int32_t kMute = 3;
    static constexpr int32_t kLock = 4;
    static constexpr int32_t kVolume = 5;
    static constexpr int32_t kMenu = 6;
    static constexpr int32_t kName = 7;
    static constexpr int32_t kColor = 8;

    // Builds the row's gadgets over the rectangle (units) and its planes, and draws it.
    cTrackDisplay(cPanelStoryboardSound* panel, int32_t row, const cIntRect& rect, nSound::cTrack* track);
    // Deletes the planes and removes the row's gadgets.
    virtual ~cTrackDisplay();
    cTrackDisplay(const cTrackDisplay&) = delete;
    cTrackDisplay& operator=(const cTrackDisplay&) = delete;

    // Events of the row's gadgets (press 200, release 201, move 209, slider 214).
    int64_t HandleEvent(uint32_t code, void* event);
    // Every plane draws into the wave area's image, the last first; the wave area is redrawn on screen.
    void Draw();

    // Storyboard seconds at an x of the wave area's image, and back.
    double XToTime(double x) const;
    double TimeToX(double seconds) const;

    cPanelStoryboardSound* GetPanel() const { return mPanel; }
    cAIRequester* GetWindow() const { return mWindow; }
    int32_t GetBaseId() const { return mBaseId; }
    nSound::cTrack* GetTrack() const { return mTrack; }
    cRGBABlock* GetImage() const { return mImage; }
    int32_t CountPlanes() const { return mPlanes.Count(); }
    cPSSTrackPlane* GetPlane(int32_t index) const;

    // The track menu, opened from the menu button or on the wave area at a storyboard time, and what a choice of it
    // does (ids of the menu; 20 + n a colour group, 34 the colour groups window).
    void BuildTrackMenu(cAIMenu& menu, bool onWave, double time) const;
    void RunTrackMenuChoice(int32_t id, bool onWave, double time);
    // The mute, lock and colour label buttons show the track's state.
    void UpdateButtonImages();

private:
    void BuildGadgets(const cIntRect& rect);
    void BuildPlanes();
    void OpenTrackMenu(const cAIPointerEvent& event, bool onWave);
    void ChooseColor();
    int64_t HandleWaveEvent(uint32_t code, const cAIPointerEvent& event);
    void HandleHeaderRelease(int32_t part, const cAIPointerEvent& event);
    void SetVolume(int32_t value, const cAIPointerEvent& event);
    // Runs 'change' on tracks of the panel's rows; a mixing change marks the project changed (it is no undo step).
    void ChangeTracks(const std::function<void()>& change);

    cPanelStoryboardSound* mPanel;
    cAIRequester* mWindow;
    int32_t mBaseId;
    cIntRect mWaveRect{};
    nSound::cTrack* mTrack;         // not owned
    cRGBABlock* mImage = nullptr;   // owned by the wave gadget
    cPointerArray mPlanes;          // cPSSTrackPlane*, owned
};

// A layer of a row's wave area: draws itself and may take a left press with its drag and release. Positions of the
// events are pixels of the wave area's image.
class cPSSTrackPlane {
public:
    explicit cPSSTrackPlane(cTrackDisplay* display) : mDisplay(display) {}
    virtual ~cPSSTrackPlane() = default;
    cPSSTrackPlane(const cPSSTrackPlane&) = delete;
    cPSSTrackPlane& operator=(const cPSSTrackPlane&) = delete;
    virtual void Draw() = 0;
    // 0 when the press is not for this plane.
    virtual int32_t HitTest(const cAIPointerEvent& event) = 0;
    virtual void Press(const cAIPointerEvent& event) = 0;
    virtual void Drag(const cAIPointerEvent& event) = 0;
    virtual void Release(const cAIPointerEvent& event) = 0;
    cTrackDisplay* GetDisplay() const { return mDisplay; }

protected:
    cTrackDisplay* mDisplay;
};

// The storyboard's sound-track operations, each an undo record of the current document (with the wait cursor where
// the track list changes). The script commands and the panel's menus use them.
void DeleteStoryboardTrack(nSound::cTrack* track);
void SetStoryboardTrackOffset(nSound::cTrackSimple* track, double seconds);
void SetStoryboardTrackOffsetAndEnvelope(nSound::cTrackSimple* track, double seconds,
                                         const nSound::cEnvelopeSimple& envelope);
// Cuts the row's track at a time of its sound (seconds from its offset): the track keeps what lies before, a copy
// right after it plays the rest.
void SplitStoryboardTrack(cPanelStoryboardSound* panel, cTrackDisplay* display, double time);
// Gives every clip the storyboard track overlaps a copy of the part under it in the clip's own mixer, then deletes
// the storyboard track.
void DistributeStoryboardTrackToClips(cPanelStoryboardSound* panel, cTrackDisplay* display);
// Moves the track one place up or down in the storyboard mixer; false when it cannot move (the mixer's first track
// never moves, and nothing goes before it).
bool MoveStoryboardTrackUp(nSound::cTrack* track);
bool MoveStoryboardTrackDown(nSound::cTrack* track);
// A copy of the track right after it (the copy, or null when the track is not one of the storyboard's own).
nSound::cTrack* DuplicateStoryboardTrack(nSound::cTrack* track);
// Records a change of the track's start time and fades already made (by dragging in its row), with the values from
// before it.
void RecordStoryboardSoundMove(nSound::cTrackSimple* track, double oldOffset,
                               const nSound::cEnvelopeSimple& oldEnvelope);
