#pragma once
#include <cstdint>

#include "storyboard/storyboard_pane.h"

class cAIRequester;
class cMultiProject;
class cPanelStoryboardViewTimeline;
class cRGBABlock;

// The clip pane of the storyboard's timeline view: a box on the storyboard's time axis as wide as the clip lasts at
// the view's scale. It shows the clip's title, the marks where its shot begins and ends, a small picture of the clip
// and a strip with the peaks of the clip's sound and its duration. Dragging over the picture scrubs the storyboard
// time; dragging the pane's right edge moves the clip's out point. Everything else (title drag and rename, the
// context menu, the selection clicks, the hover preview, the highlight, the thumbnail refresh) is the base pane's.
class cPanelStoryboardDrawingTimeline : public cPanelStoryboardDrawing {
public:
    // Gadget ids added to the base pane's.
    static constexpr int32_t kShotStartMark = 10;
    static constexpr int32_t kShotEndMark = 12;
    static constexpr int32_t kBottomEdgeLine = 17;
    static constexpr int32_t kRightEdgeLine = 18;
    static constexpr int32_t kSoundStrip = 20;
    // The pane's height, units.
    static constexpr int32_t kPaneHeight = 100;
    // The width of the trim band at the pane's right edge, units.
    static constexpr int32_t kTrimBand = 4;

    // framePixels: the view's frames-to-units factor (zoom x 64); width: the pane's width in units (the clip's share
    // of the time axis, at most 131072). Creates the pane's window.
    cPanelStoryboardDrawingTimeline(cPanelStoryboardViewTimeline* view, cStoryboard::cDrawing* drawing,
                                    double framePixels, int32_t width);
    ~cPanelStoryboardDrawingTimeline() override;

    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* event) override;
    void Layout() override;
    // The lines along the bottom and the right edge that separate neighbouring panes.
    virtual void BuildEdgeLines();

    // The peaks of the clip's sound over its frames, and its duration, into the sound strip's image.
    void DrawSoundStrip();

    // The shot mark: on row y of the image the pixels x < y x width / height take the colour, the others are
    // transparent (a triangle whose slanted edge runs from the top-left to the bottom-right corner).
    static void MakeShotMarkImage(cRGBABlock& image, uint32_t colour);
    // The frames a trim moves the out point by for a pointer dx pixels from the press: truncated toward zero.
    static int32_t TrimDelta(double dx, double pixelsPerFrame);
    // The out point a trim by d frames sets: never before the mark-in frame; no upper bound.
    static int32_t TrimmedOutPoint(const cStoryboard::cDrawing* drawing, int32_t delta);

    cPanelStoryboardViewTimeline* GetTimelineView() const { return mTimelineView; }
    // Pixels per storyboard frame at the pane's creation.
    double GetPixelsPerFrame() const { return mPixelsPerFrame; }
    double GetSoundStamp() const { return mSoundStamp; }
    bool IsTrimming() const { return mTrimming; }
    bool IsScrubbing() const { return mScrubbing; }
    // The trim bar while a trim runs, else null.
    cAIRequester* GetTrimBar() const { return mTrimBar; }

private:
    // The trim: within the band at the right edge (pane pixels).
    bool InTrimBand(double x) const;
    int64_t BeginTrim(const cAIPointerEvent& event);
    void MoveTrim(const cAIPointerEvent& event);
    void EndTrim(const cAIPointerEvent& event);
    void DeleteTrimBar();

    cPanelStoryboardViewTimeline* mTimelineView;
    double mPixelsPerFrame;
    double mSoundStamp = -1.0;
    bool mTrimming = false;
    bool mScrubbing = false;
    double mTrimPressX = 0.0;
    cAIRequester* mTrimBar = nullptr;
};

// The information bar's range texts: the clip's name with its first and last frame in storyboard numbering, and the
// current layer's range (null: the current layer of the current clip).
void ShowClipRangeStatus(cMultiProject* clip, int32_t firstFrame, int32_t lastFrame);
class cLayer;
void ShowLayerRangeStatus(cLayer* layer);
