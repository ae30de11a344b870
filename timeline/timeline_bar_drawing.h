#pragma once
#include <cstdint>
#include <vector>

class cLayer;
class cMultiProject;
class cRGBABlock;
struct cTimelineViewState;

// The drawing of a layer row's time bar into the row's image: the background, the frame range bar with the fade of
// its loop behaviour before and after, the exposures with their handles, repeat marks and image marks, the image
// selection, the clip's bookmarks and mark-in/out and the guide lines. Frames are laid out on the timeline's time
// axis (frame f starts at int(f x w) - scroll). Only the frames that reach into the image are visited.

// What the drawing asks of a layer's frames (frame numbers of the clip, inside the layer).
class cBarFrameSource {
public:
    virtual ~cBarFrameSource() = default;
    // The frame shows the image of the frame before it (it continues an exposure).
    virtual bool HoldsPrevious(int32_t frame) const = 0;
    // Colour group number 1 to 12 of the image's mark, 0 for none.
    virtual uint32_t Mark(int32_t frame) const = 0;
    virtual int32_t RepeatCount(int32_t frame) const = 0;
    // The first frame of the exposure that holds the frame (asked once, for a run that reaches in from the left).
    virtual int32_t ExposureStart(int32_t frame) const = 0;
};

// The frames of a real layer.
class cLayerBarFrames final : public cBarFrameSource {
public:
    explicit cLayerBarFrames(const cLayer* layer) : mLayer(layer) {}
    bool HoldsPrevious(int32_t frame) const override;
    uint32_t Mark(int32_t frame) const override;
    int32_t RepeatCount(int32_t frame) const override;
    int32_t ExposureStart(int32_t frame) const override;

private:
    const cLayer* mLayer;
};

// Flag word of a row: the base kind in the low nibble (0, 1 Video, 2 Sequence and Scribbles), 0x10 end handles,
// 0x20 a behaviour after the last frame, 0x40 a behaviour before the first, 0x80 thumbnails.
namespace nBarFlags {
inline constexpr int32_t kKindMask = 0x0f;
inline constexpr int32_t kEndHandles = 0x10;
inline constexpr int32_t kAfter = 0x20;
inline constexpr int32_t kBefore = 0x40;
inline constexpr int32_t kThumbnails = 0x80;
} // namespace nBarFlags
int32_t LayerBarFlags(const cLayer* layer);

// Everything one row's drawing reads, gathered from the clip, the layer and the view (MakeBarRow) or made by hand.
struct cBarRow {
    bool mHasLayer = true;
    int32_t mType = 0;
    int32_t mFlags = 0;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mPreBehaviour = 0; // cLayer::kBehaviour*
    int32_t mPostBehaviour = 0;
    uint32_t mGroupColour = 0xffa0a0dc; // the layer's colour group colour (ARGB, opaque)
    uint32_t mMarkColours[13] = {};     // the colour groups' colours by mark number
    bool mCurrent = false;
    bool mCollapsed = false;
    bool mGroupHidden = false;
    bool mLocked = false;
    bool mShown = true;
    bool mSelectionActive = false;
    int32_t mSelectionStart = 0;
    int32_t mSelectionEnd = 0;
    std::vector<int32_t> mBookmarks;
    bool mMarkInEnabled = false;
    int32_t mMarkIn = 0;
    bool mMarkOutEnabled = false;
    int32_t mMarkOut = 0;
    double mZoom = 1.0;
    int32_t mScroll = 0;
    uint8_t mGuideLineFlags = 0;
    int32_t mGuideLines[3] = {};
    // The exposure handle under the pointer, when it is on this row: frame and part (1 start, 0 end).
    bool mHoverHere = false;
    int32_t mHoverFrame = 0;
    int32_t mHoverPart = 0;
};

cBarRow MakeBarRow(const cMultiProject* clip, const cLayer* layer, const cTimelineViewState& view);

// Draws the row into the whole image. Answers the number of layer frames the exposure walk visited.
int32_t DrawLayerRow(cRGBABlock& image, const cBarRow& row, const cBarFrameSource* frames);

// The bar over [left, right] x [top, top + height - 1] with its outline, interior and behaviour fades; with a row
// also the loop icons beside it, the exposures inside it (given the frames) and the trim handles. Answers the
// frames visited.
int32_t DrawLayerBar(cRGBABlock& image, int32_t left, int32_t right, int32_t top, int32_t height, int32_t flags,
                     const cBarRow* row, const cBarFrameSource* frames);

// Rows y1..y2 (either order, y1 gets `from`): row j of n gets from + (to - from) x j / n per channel, in 8-bit fixed
// point, filled from x1 to x2.
void FillVerticalGradient(cRGBABlock& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t from,
                          uint32_t to);

// (frame + 0.5) x w - scroll.
double GetKeyCentreX(int32_t frame, double frameWidth, int32_t scroll);
