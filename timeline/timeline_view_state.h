#pragma once
#include <cstdint>

class cLayer;
class cMultiProject;

// The timeline's view of one clip: zoom, scroll offsets, guide lines and the drag feedback drawn over the rows.
// Switching clips brings back the clip's own view. The layer pointers are feedback only, never owned.
struct cTimelineViewState {
    int32_t mInitialised = 0; // 1 once the whole clip was fitted into view
    double mZoom = 1.0;       // 1.0: 40 interface units per frame
    int32_t mVerticalScroll = 0;
    int32_t mMinimumHorizontalScroll = 0;
    int32_t mHorizontalScroll = 0;
    uint8_t mGuideLineFlags = 0; // bits 1, 2 and 4
    int32_t mGuideLines[3] = {};
    int32_t mAnimPanelPresent = 0;
    int32_t mKeyBarLeft = 0;
    int32_t mKeyBarRight = 0;
    // The exposure handle under the pointer: part 1 the start handle of the exposure starting at the frame, 0 the
    // end handle drawn at the frame after an exposure.
    int32_t mHoverFrame = 0;
    int32_t mHoverPart = 0;
    cLayer* mHoverLayer = nullptr;
    // The insertion preview of images dragged onto a layer.
    cLayer* mInsertLayer = nullptr;
    int32_t mInsertMode = 0;
    int32_t mInsertFrame = 0;
    int32_t mInsertCount = 0;

    // The pixel of the frames' column where a (fractional) frame starts, and the frame at a pixel of that column:
    // a frame is 40 interface units wide at zoom 1.
    double FrameToPixel(double frame) const;
    double PixelToFrame(int32_t pixel) const;
    // Pixels of one frame at the current zoom.
    double PixelsPerFrame() const;
};

// The view state of the clip, made with zoom 1 on first use; kept until the clip is forgotten. Null for a null clip.
cTimelineViewState* GetTimelineViewState(const cMultiProject* clip);
// Drops the view state of a clip that is being closed.
void ForgetTimelineViewState(const cMultiProject* clip);

// Makes a stored view safe to use with the clip: a zoom that is not a number, not above 0 or above 1 becomes 1
// (below 0.001 it becomes 0.001); the scroll offsets stay as they are (the range updates bound them); feedback
// layers that are no longer layers of the clip are dropped, and the frames of the feedback are kept inside the
// layer they name.
void SanitiseTimelineViewState(const cMultiProject* clip, cTimelineViewState& state);
