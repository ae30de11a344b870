#pragma once
#include <cstdint>

class cAIRequester;
class cLayer;
class cRGBABlock;
class cTimelineDrag;
namespace nAnimPanels {
class cAnimPanel;
}

// The row windows of the timeline: every layer row in view has two small frameless child windows, the header in the
// header column (area gadget 1129 of the layer-rows window) and the time bar in the time-bar column (area 1130).
// cTimelineLayers makes and drops them as layers come into view and leave it. A row belongs to its window: when the
// toolkit deletes the window, the row is told (event 101), drops itself from the timeline's slots and is deleted.
// A row never holds its layer; it finds it again by id in the current clip each time.

inline constexpr int32_t kTimelineHeaderArea = 1129;
inline constexpr int32_t kTimelineTimeBarArea = 1130;
// The time bar's one gadget, over the whole row window, holding the row's picture.
inline constexpr int32_t kTimeBarGadget = 10;
// The header's gadgets: the colour group's swatch, the collapse arrow, the layer name, the switches (visibility, lock,
// light table, preserve transparency, stencil, position lock, automatic instance break and automatic layer
// stretch), the opacity, the blending mode's name and its step buttons.
inline constexpr int32_t kHeaderColorGadget = 10;
inline constexpr int32_t kHeaderCollapseGadget = 11;
inline constexpr int32_t kHeaderNameGadget = 12;
inline constexpr int32_t kHeaderVisibleGadget = 13;
inline constexpr int32_t kHeaderLockGadget = 14;
inline constexpr int32_t kHeaderLightTableGadget = 15;
inline constexpr int32_t kHeaderPreserveGadget = 16;
inline constexpr int32_t kHeaderStencilGadget = 17;
inline constexpr int32_t kHeaderLockPositionGadget = 18;
inline constexpr int32_t kHeaderAutoBreakGadget = 19;
inline constexpr int32_t kHeaderAutoStretchGadget = 20;
inline constexpr int32_t kHeaderOpacityGadget = 21;
inline constexpr int32_t kHeaderBlendingModeGadget = 22;
inline constexpr int32_t kHeaderModeStepGadget = 23;
// The thumbnail of the layer's current image (expanded rows).
inline constexpr int32_t kHeaderThumbnailGadget = 24;
// The Scribbles layer's line (expanded rows): the colour rendering menu, the count of its source layers (a press lists
// the clip's layers to tick), the squiggles switch and the apply-changes switch.
inline constexpr int32_t kHeaderColorRenderingGadget = 25;
inline constexpr int32_t kHeaderSourceCountGadget = 26;
inline constexpr int32_t kHeaderSquigglesGadget = 27;
inline constexpr int32_t kHeaderApplyChangesGadget = 28;
// The current layer's lines of the active animation panel: the tracks' disclosure arrow, the panel's name, and one
// line per visible track with a name (1000 + its place among the visible tracks).
inline constexpr int32_t kHeaderTracksArrowGadget = 29;
inline constexpr int32_t kHeaderPanelNameGadget = 30;
inline constexpr int32_t kHeaderFirstTrackGadget = 1000;

// The header's colour swatch press: a protected group offers only its unlocking (with the group's password when it
// has one); otherwise the colour groups to choose from. The chosen group goes to the layer, or to every selected
// layer while the layer is one of a layer selection.
void ShowLayerColorGroupChooser(cLayer* layer);
void SetColorGroupOfLayers(cLayer* layer, int32_t group);
// The header's name edited in place over its name gadget (the double click on the name): a kept, different name
// renames the layer as one undo step.
void EditLayerNameInPlace(cLayer* layer, cAIRequester* header);

class cTimelineLayer {
public:
    explicit cTimelineLayer(int32_t layerId) : mLayerId(layerId) {}
    virtual ~cTimelineLayer();
    cTimelineLayer(const cTimelineLayer&) = delete;
    cTimelineLayer& operator=(const cTimelineLayer&) = delete;

    int32_t GetLayerId() const { return mLayerId; }
    cAIRequester* GetWindow() const { return mWindow; }
    int32_t GetAreaId() const { return mAreaId; }
    // The layer-rows window holding the row's area.
    cAIRequester* GetParent() const { return mParent; }
    // The layer of the current clip the row shows, or null when it is gone.
    cLayer* FindLayer() const;
    // The row window's top in its area.
    int32_t GetTop() const;
    // Deletes the row's window; the window's close deletes the row (do not use the row afterwards).
    void DeleteWindow();
    // Moves the row window to (0, y) of its area and gives it the height.
    void Place(int32_t y, int32_t height);

protected:
    // Makes the row window as a frameless child of the area of the parent, of the area's width, at (0, y).
    bool OpenWindow(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height,
                    int64_t (*callback)(cAIRequester*, uint32_t, void*));
    // The close of the window (101): the row forgets its window, leaves the timeline's slots and deletes itself.
    void WindowClosed();

    int32_t mLayerId;
    cAIRequester* mParent = nullptr;
    int32_t mAreaId = 0;
    cAIRequester* mWindow = nullptr;
};

// The header half of a row (timeline/timeline_header.cpp): the layer's colour group, collapse arrow, name, switches,
// opacity and blending mode, each shown from the layer's state at every refresh; a click on a switch changes what it
// shows. A press on the name or the empty area (the context button opens the header's menu; shift or toggle select
// the layers from the current one to this one) starts the layer drag that reorders the layers: released where it
// was pressed it makes the layer current. A double click on the name renames the layer in place. The colour swatch
// chooses the layer's colour group, the blending mode's name opens the blending-mode menu and its step buttons go to
// the previous or next mode. A row collapsed shows one line (no position lock, automatic switches or blending mode).
class cTimelineLayerOptions : public cTimelineLayer {
public:
    using cTimelineLayer::cTimelineLayer;
    bool Open(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height);
    void Build();
    // Shows the layer's state; the thumbnail from the pending picture when one is set (which is then forgotten),
    // else from the layer's image at the current frame.
    void Refresh();
    // A picture of the layer's current image (not owned; it must live until the next Refresh) that the next refresh
    // shows as the thumbnail instead of decoding the layer's image.
    void SetPendingThumbnail(const cRGBABlock* image) { mPendingThumbnail = image; }
    const cRGBABlock* GetPendingThumbnail() const { return mPendingThumbnail; }
    static int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);

private:
    const cRGBABlock* mPendingThumbnail = nullptr;
};

// The time-bar half of a row: gadget 10 shows the picture the timeline draws for the row; presses on it start the
// gestures (drags, menus, frame changes).
class cTimelineLayerTimeline : public cTimelineLayer {
public:
    using cTimelineLayer::cTimelineLayer;
    bool Open(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height);
    void Build();
    // Shows the row's picture (copied into gadget 10's image) and redraws the gadget.
    void ShowBar(const cRGBABlock& bar);
    // The time bar's event callback: answers 1.
    static int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    // What a press at (x, y) of the row (px, py of the layer-rows area) starts: a drag, or null when it started
    // nothing or did its work at once (a menu, a frame change). Modifier bits: 1 shift, 2 toggle.
    static cTimelineDrag* StartGesture(cTimelineLayerTimeline* row, cLayer* layer, int32_t x, int32_t y, int32_t px,
                                       int32_t py, int32_t button, bool doubleClick, int32_t modifiers);
};

// The pan (button 1) or zoom (button 2) drag of a press with the navigation modifier, over an area of width x height.
cTimelineDrag* StartNavigationDrag(int32_t x, int32_t y, int32_t button, int32_t width, int32_t height);

// The key of the active animation panel under x of the time-bar column and y below the current layer's bar line: its
// index (track stored in track), -1 nothing, -2 the left cap and -3 the right cap of the key-summary bar. A key hit
// in the middle of its line is selected (which makes its frame current).
inline constexpr int32_t kKeyNone = -1;
inline constexpr int32_t kKeyLeftCap = -2;
inline constexpr int32_t kKeyRightCap = -3;
int32_t FindKeyAt(cTimelineLayerTimeline* row, int32_t x, int32_t y, int32_t& track, int32_t modifiers,
                  int32_t& keyTrack);
// The drag that scales the key range of the track (0: every track) by its right or left cap; null when the range is
// a single time.
cTimelineDrag* StartKeyScaleDrag(cTimelineLayerTimeline* row, bool rightCap, int32_t track, int32_t x);

// The running drags: one slot for the time bars, one for the headers, one for the layer-rows window's own areas. A
// slot owns its drag.
enum class eTimelineDragSlot : int32_t { kTimeBars = 0, kHeaders = 1, kRowsWindow = 2 };
cTimelineDrag* GetRunningTimelineDrag(eTimelineDragSlot slot);
// Stores a drag in the slot; a drag still running there is cancelled first (its release was lost).
void SetRunningTimelineDrag(eTimelineDragSlot slot, cTimelineDrag* drag);
// Ends the slot's drag at (x, y) and forgets it; nothing without one.
void EndRunningTimelineDrag(eTimelineDragSlot slot, int32_t x, int32_t y, int32_t button, int32_t modifiers);
// Escape: asks the slot's drag to cancel; true when it ended and was forgotten.
bool CancelRunningTimelineDrag(eTimelineDragSlot slot);
