#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

// The current position of the current clip (layer and frame), the two selections kept consistent with it (the image
// selection: a range of frames of the current layer; the layer selection: layers whose selected byte is set), and
// the frames and layers an operation works on. Everything here acts on the current clip and runs on the
// user-interface thread.

class cKeyList;
class cLayer;
class cMultiProject;

// ---- Selection state --------------------------------------------------------------------------------------------

// Selection kinds; the kind of the clip's input mode is the same number.
constexpr int32_t kSelectionNone = 0;
constexpr int32_t kSelectionImages = 1;
constexpr int32_t kSelectionLayers = 2;
constexpr int32_t kSelectionKeys = 4;

// Selection flags of the navigation operations: 0 a plain move, 1 extend a range, 2 toggle the target layer into
// the layer selection. Only the low 16 bits count.
constexpr uint32_t kSelectPlain = 0;
constexpr uint32_t kSelectRange = 1;
constexpr uint32_t kSelectToggle = 2;

// Clears the previous selection (image range, layer selected bytes and user-made flag), begins the toolkit's input
// mode of the kind (0 ends it) and makes the kind current.
void SetSelectionKind(int32_t kind);
int32_t GetSelectionKind();
// Called when the toolkit ends the selection's input mode from outside (another mode began): the selection is
// cleared without touching the toolkit again.
void LeaveSelectionMode();

bool IsImageSelectionActive();
bool IsLayerSelectionActive();
// The image selection's ends; the start may be above the end when the range was made backwards.
int32_t GetImageSelectionStart();
int32_t GetImageSelectionEnd();
void SetImageSelectionStart(int32_t frame);
void SetImageSelectionEnd(int32_t frame);
// Whether the user made the layer / key selection (rather than a navigation step).
void SetLayerSelectionUserFlag(bool on);
bool GetLayerSelectionUserFlag();
void SetKeySelectionUserFlag(bool on);
bool GetKeySelectionUserFlag();

// ---- Navigation -------------------------------------------------------------------------------------------------

// Makes the layer (null: the current one) and frame current (one undo record), keeping the selections consistent
// with the flags, plays a scrub piece of sound when asked and allowed, and brings the place into view. A non-plain
// move to the current layer and frame does nothing. 1, or 0 without a current clip or for a layer of another clip.
int32_t GoToFrame(cLayer* layer, int32_t frame, uint32_t flags, bool withSound);
// Plays `seconds` of the clip's sound from the clip frame `frame` (fractions count), stopping what played before: the
// clip's own player at the clip's frame rate (24 without a document), or the document's player at the clip's place
// in the storyboard when the transport plays the storyboard. StopClipSound stops that player.
void PlayClipSoundAt(cMultiProject* clip, double frame, double seconds);
void StopClipSound(cMultiProject* clip);
// Flags 0 or no layer: no selection. Bit 0: the layers from the given one to the current one (inclusive) become the
// layer selection. Bit 1: the given layer's selected byte toggles, the current layer's is set.
void UpdateLayerSelection(cLayer* layer, uint32_t flags);
// Selects the frames a..b (either order) of the current layer, clamped into it: the count selected, or 0 (and no
// selection) when the range misses the layer.
int32_t SelectImageRange(int32_t a, int32_t b);
// One frame forward / back (by fields on an interlaced clip showing fields); 0 when only the field changed or the
// lower limit is reached, else 1.
int32_t StepToNextImage(uint32_t flags);
int32_t StepToPreviousImage(uint32_t flags);
// The first layer below (FindNextLayer) or above (FindPreviousLayer) the current one that is visible / unlocked /
// in the current layer's colour group as required, made current at the current frame (a set flag toggles it into the
// layer selection). 0 when none qualifies.
int32_t FindNextLayer(uint32_t flags, bool visible, bool unlocked, bool sameGroup);
int32_t FindPreviousLayer(uint32_t flags, bool visible, bool unlocked, bool sameGroup);

// ---- Operation scopes -------------------------------------------------------------------------------------------

// Scopes of GetFrameRangeForScope.
constexpr int32_t kScopeCurrentFrame = 0; // the current frame, or the selection / whole layer on Sequence and Scribbles
constexpr int32_t kScopeLayer = 1;        // the selection, else the whole current layer
constexpr int32_t kScopeSelection = 2;    // the selection only
constexpr int32_t kScopeSelectedImages = 3; // a selection of more than one frame on Sequence and Scribbles layers

// The frames an operation works on. The image selection is first fitted to the current layer (cleared when it lies
// wholly outside). Scope 2: false without a selection, the outputs untouched. The others write both outputs; scopes
// 0 and 1 answer whether a selection exists, scope 3 whether the selection spans more than one frame.
bool GetFrameRangeForScope(int32_t scope, int32_t& first, int32_t& last);
// The layers an operation on `layer` (null: the current layer) applies to: every selected layer of the current
// clip, top first, when the layer selection is current and the layer is selected; else the layer alone. Empty
// without a layer.
void GetLayersForScope(cLayer* layer, std::vector<cLayer*>& layers);

// ---- Keys of the active animation panel -------------------------------------------------------------------------

// Goes to a key time and updates the key selection by the flags (all bits: none; 0: the key at the time alone;
// bit 0: the keys between the panel's previous time and this one; bit 1: add the keys at the time). 0 without an
// active animation panel.
int32_t GoToKeyTime(double time, uint32_t flags, int32_t track);
// Marks the keys of a track (0: every track) with times in [time - 0.001, time + span + 0.001] with the value;
// without `several` only the first. The number marked.
int32_t SelectKeysAt(double time, int32_t track, double span, bool several, int32_t value);
// The image selection from the animation panel's selected keys (or all its keys, or the whole layer): the count
// selected.
int32_t SelectImagesFromKeys();

// ---- Actions ----------------------------------------------------------------------------------------------------

// Runs the navigation or selection action (or script command) of that name: true when the name is one of them.
bool RunFrameScopeAction(const char* name);

// The instance steps of "NextInstance", "PrevInstance" and their Loop variants, "HeadInstance", "TailInstance".
int32_t GoToNextInstance(bool loop);
int32_t GoToPreviousInstance(bool loop);
int32_t GoToInstanceHead();
int32_t GoToInstanceTail();

// ---- Neighbours -------------------------------------------------------------------------------------------------

// The key-framing panel that follows the current image, as the selection operations see it. Tracks are numbered
// from 1; keys of a track from 0 in time order.
namespace nAnimPanels {
class cAnimPanel {
public:
    virtual ~cAnimPanel() = default;
    virtual double GetTime() = 0;
    virtual void SetTime(double time) = 0;
    // The panel's conversion of an animation time into clip frames.
    virtual double ConvertTime(double time) { return time; }
    virtual int32_t GetTrackCount() = 0;
    // The panel's name and a track's name, as the timeline's header lists them (empty: none).
    virtual cWString GetName() { return cWString(); }
    virtual cWString GetTrackName(int32_t track) {
        (void)track;
        return cWString();
    }
    virtual int32_t GetKeyCount(int32_t track) = 0;
    virtual double GetKeyTime(int32_t track, int32_t key) = 0;
    virtual bool IsKeySelected(int32_t track, int32_t key) = 0;
    virtual void SelectKey(int32_t track, int32_t key, int32_t value) = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Key editing for the copy, paste and key actions. GetKeyCount(0) answers for the whole panel.
    virtual void CreateKey() {}
    virtual int32_t DeleteSelectedKeys() { return 0; }
    // A new list of the selected keys (the caller owns it), or null.
    virtual cKeyList* CopySelectedKeys() { return nullptr; }
    virtual void PasteKeys(const cKeyList* keys) { (void)keys; }
    virtual void RunKeyCommand() {}
    // The keys changed: the panel redraws and tells its listeners.
    virtual void NotifyKeysChanged() {}
    // Tracks and key edits for the timeline's key drags. A track 0 stands for every track. GetTrackAt answers the
    // track shown at a position of the panel's list (from 0), 0 past the end; tracks whose flag is false are left
    // out when the drags look for room between keys.
    virtual int32_t GetTrackAt(int32_t index) { return index >= 0 && index < GetTrackCount() ? index + 1 : 0; }
    virtual bool IsTrackHidden(int32_t track) {
        (void)track;
        return false;
    }
    virtual bool GetTrackFlag(int32_t track) {
        (void)track;
        return true;
    }
    virtual double GetTrackEnd(int32_t track) {
        const int32_t count = GetKeyCount(track);
        return count > 0 ? GetKeyTime(track, count - 1) : 0.0;
    }
    // Moves every key (ShiftKeys) or the selected keys of the track by delta frames; scales the key times of the
    // track about the fixed time.
    virtual void ShiftKeys(int32_t track, double delta) {
        (void)track;
        (void)delta;
    }
    virtual void ShiftSelectedKeys(int32_t track, double delta) {
        (void)track;
        (void)delta;
    }
    virtual void ScaleKeys(int32_t track, double fixedTime, double factor) {
        (void)track;
        (void)fixedTime;
        (void)factor;
    }
    // Puts the keys back exactly as they were when the open change began; the change stays open. The key drags
    // call it after taking a preview back by the inverse edit, which floating-point times do not always undo bit
    // for bit. Without it the inverse edit is all there is.
    virtual void RevertUpdate() {}
};
// The active panel (default: none); the animation panels install theirs.
cAnimPanel* GetActiveAnimPanel();
void SetActiveAnimPanel(cAnimPanel* panel);
} // namespace nAnimPanels

// What the navigation needs of the timeline, the layer panel, the action table and playback. The defaults do
// nothing and give the plainest answers; the subsystems install theirs.
namespace nFrameScope {
class cFrameScopeHooks {
public:
    virtual ~cFrameScopeHooks() = default;
    // Timeline: bring the layer and frame into view; show the image selection; refresh the layer rows.
    virtual void ShowLayerAndFrame(cLayer* layer, int32_t frame) {
        (void)layer;
        (void)frame;
    }
    virtual void ShowImageSelection() {}
    virtual void RefreshLayerRows() {}
    // Layer panel: its step value in seconds (the length of a scrub piece of sound).
    virtual double GetLayerPanelStepValue() { return 0.02; }
    // The frame requester (text id as title, default value): false when cancelled.
    virtual bool AskFrameNumber(uint32_t titleText, int32_t& frame) {
        (void)titleText;
        (void)frame;
        return false;
    }
    // Runs the action "SelectAll" of the action table.
    virtual void RunSelectAllAction() {}
    // Playback: whether a frame change plays a scrub piece of sound for the clip (the scrub setting is 2 and the
    // clip's playback control has sound on).
    virtual bool IsScrubSoundOn(cMultiProject* clip) {
        (void)clip;
        return false;
    }
    // Whether the clip's own sound player plays (playback limited to the clip, and its own sound when the clip-only
    // sound switch is on) rather than the document's.
    virtual bool IsClipSoundPlayer(cMultiProject* clip) {
        (void)clip;
        return false;
    }
    // Stops the chosen player and plays from..to seconds.
    virtual void PlaySoundPiece(cMultiProject* clip, bool clipPlayer, double from, double to) {
        (void)clip;
        (void)clipPlayer;
        (void)from;
        (void)to;
    }
    // Stops the chosen player.
    virtual void StopSoundPiece(cMultiProject* clip, bool clipPlayer) {
        (void)clip;
        (void)clipPlayer;
    }
};
cFrameScopeHooks& Hooks();
void InstallHooks(cFrameScopeHooks* hooks);
} // namespace nFrameScope
