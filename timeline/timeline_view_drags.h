#pragma once
#include <cstdint>

#include "timeline/timeline_drag.h"

// The drags that change only the timeline's view or the transport: pan, zoom and scrubbing the current frame along
// the ruler. Positions are pixels of the layer-rows window. Pan and zoom act alike on a move and on the release;
// Cancel answers true and leaves the view as the last move set it. They read and write the view of the current clip
// through the timeline's layer rows (GetTimelineLayers) and do nothing without a clip or an attached area.

// Pans the rows by dragging: the horizontal scroll follows the pointer within [lowestScroll, highestScroll], the
// vertical one within [0, totalHeight - areaHeight]. Each switch turns its direction on.
class cTimelineDragPan : public cTimelineDrag {
public:
    cTimelineDragPan(bool horizontal, bool vertical, int32_t pressX, int32_t pressY, int32_t horizontalScroll,
                     int32_t verticalScroll, int32_t areaWidth, int32_t areaHeight, int32_t totalHeight,
                     int32_t lowestScroll, int32_t highestScroll);
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    void Apply(int32_t x, int32_t y);

    bool mHorizontal;
    bool mVertical;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mHorizontalScroll;
    int32_t mVerticalScroll;
    int32_t mAreaWidth;
    int32_t mAreaHeight;
    int32_t mTotalHeight;
    int32_t mLowestScroll;
    int32_t mHighestScroll;
};

// Zooms the time axis by dragging horizontally: the zoom grows by 1.005 per pixel right of the press (within
// [0.005, 1]) and anchorFrame (the unrounded frame under the press) stays under the press x.
class cTimelineDragZoom : public cTimelineDrag {
public:
    cTimelineDragZoom(int32_t pressX, double anchorFrame, double zoom);
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

    // The zoom and horizontal scroll for the pointer at x, the current scroll and the smallest first frame of the
    // clip's layers; toggle leaves the scroll free to open left of what the layers need.
    static void Compute(int32_t pressX, double anchorFrame, double pressZoom, int32_t x, bool toggle,
                        int32_t currentScroll, int32_t firstFrame, double& zoom, int32_t& scroll);

private:
    void Apply(int32_t x, int32_t modifiers);

    int32_t mPressX;
    double mAnchorFrame;
    double mZoom;
};

// The transport the scrub drag drives. Frames of the transport ("play frames") count fields while the clip is shown
// in fields. The default shows a play frame by making its frame current on the current layer (the clip's field
// follows), and has no players to stop or reset; the playback controller installs its own.
class cTimelineTransport {
public:
    virtual ~cTimelineTransport() = default;
    virtual void StopPlayers() {}
    // 2 when playback is limited to the clip, else 0.
    virtual int32_t GetPlayScope() { return 0; }
    virtual int32_t ToPlayFrame(int32_t frame) { return frame; }
    // Shows the play frame while scrubbing.
    virtual void SetFrame(int32_t playFrame);
    // Goes to the play frame for good.
    virtual void Seek(int32_t playFrame);
    virtual void ResetPlayers(int32_t playScope) { (void)playScope; }
};
cTimelineTransport& GetTimelineTransport();
// Null restores the default.
void SetTimelineTransport(cTimelineTransport* transport);

// Scrubs the current frame along the ruler. pressPlayFrame is the transport's frame at the press (doubled while the
// clip is shown in fields), playScope the transport's play scope at the press. Frames from the pointer are held to
// the clip's frames. End goes to the frame under the release (button 2: back to the press frame); Cancel goes back to
// the press frame; both reset the players with the press's play scope.
class cTimelineDragScrub : public cTimelineDrag {
public:
    cTimelineDragScrub(int32_t pressPlayFrame, int32_t playScope);
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

    // The transport frame for the pointer at x (frame width and scroll of the current view).
    static int32_t PlayFrameAtX(int32_t x);

private:
    int32_t mPressPlayFrame;
    int32_t mPlayScope;
};

// The press on the ruler: stops the players, makes a scrub drag from the current frame and the play scope and moves
// it once to the press position. Null without a current clip.
cTimelineDragScrub* StartScrubDrag(int32_t x, int32_t y);
