#pragma once
#include <cstdint>

#include "timeline/timeline_drag.h"

class cLayer;
namespace nAnimPanels {
class cAnimPanel;
}

// The drags that edit the keys of the active animation panel, drawn under the current layer's time bar: moving the
// selected keys, moving every key of the key-summary bar, and scaling a key range by one of its caps. Tracks are
// numbered from 1 (0: every track), keys from 0 within a track. Positions are pixels of the layer-rows window.
//
// Every move shows its result and takes it back before returning, so the panel's keys are as they were between
// moves. The release applies the edit once; the panel's change bracket (BeginUpdate ... EndUpdate, one undo step of
// the panel) encloses it. Cancel takes nothing more back (nothing is left applied), closes the bracket when it was
// opened, and answers true. A drag works on the panel that was active at its press and does nothing once another
// panel (or none) is active.

// Shifts the selected keys of the track (every track for 0, skipping tracks whose flag is false) by delta frames,
// held 0.0001 frame short of the nearest unselected key on the side it moves to; without toggle (modifier bit 2) the
// shift is a whole number of frames. Answers the shift applied.
double MoveSelectedKeys(nAnimPanels::cAnimPanel& panel, double delta, int32_t modifiers, int32_t track);

// Moves the selected keys. keyTrack and keyIndex name the grabbed key; toggle tells whether toggle was held at the
// press (then the shift is not rounded to whole frames until toggle is released). The first move opens the change.
class cTimelineDragKeys : public cTimelineDrag {
public:
    cTimelineDragKeys(int32_t pressX, int32_t pressY, int32_t track, int32_t keyTrack, int32_t keyIndex, bool toggle);
    ~cTimelineDragKeys() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    nAnimPanels::cAnimPanel* Panel() const;
    double GrabbedKeyTime(nAnimPanels::cAnimPanel& panel, double otherwise) const;

    nAnimPanels::cAnimPanel* mPanel;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mTrack;
    int32_t mKeyTrack;
    int32_t mKeyIndex;
    bool mToggle;
    bool mPressToggle;
    int32_t mMoveCount = 0;
    bool mChangeOpen = false;
};

// Moves every key of the key-summary bar of the layer's row (barLeft and barRight are its pixels) of the track (0:
// every track). Without shift the keys stop at time 0 unless the earliest one already lay before it. The change
// opens when the drag is made: the press must not open it again.
class cTimelineDragKeyRange : public cTimelineDrag {
public:
    cTimelineDragKeyRange(cLayer* layer, int32_t pressX, int32_t pressY, int32_t barLeft, int32_t barRight,
                          int32_t track);
    ~cTimelineDragKeyRange() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    nAnimPanels::cAnimPanel* Panel() const;
    double Shift(int32_t x, int32_t modifiers) const;
    void Finish();

    nAnimPanels::cAnimPanel* mPanel;
    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mBarLeft;
    int32_t mBarRight;
    int32_t mTrack;
    bool mChangeOpen = false;
};

// Scales the key range of the track (0: every track) about its fixed end by dragging its moving end (the press sets
// both ends through the accessors); the scaled range never becomes shorter than one frame. The change opens at the
// first move.
class cTimelineDragScaleKeys : public cTimelineDrag {
public:
    cTimelineDragScaleKeys(int32_t track, int32_t pressX, nAnimPanels::cAnimPanel* panel);
    ~cTimelineDragScaleKeys() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

    void SetFixedEnd(double time) { mFixedEnd = time; }
    double GetFixedEnd() const { return mFixedEnd; }
    void SetMovingEnd(double time) { mMovingEnd = time; }
    double GetMovingEnd() const { return mMovingEnd; }
    nAnimPanels::cAnimPanel* GetPanel() const { return mPanel; }

    // The factor that takes the moving end G to frame c with the fixed end F, never below a one-frame range.
    static double Factor(double fixedEnd, double movingEnd, double c);

private:
    nAnimPanels::cAnimPanel* Panel() const;

    int32_t mTrack;
    int32_t mPressX;
    nAnimPanels::cAnimPanel* mPanel;
    double mFixedEnd = 0.0;
    double mMovingEnd = 0.0;
    int32_t mMoveCount = 0;
    double mFactor = 1.0;
    bool mChangeOpen = false;
};

// Fits the frames of the active panel's keys into the timeline's view: from its earliest key to the latest end of
// its tracks that are not hidden. Nothing without a panel, when the panel hides its tracks, or without keys.
void FitKeysIntoView();
