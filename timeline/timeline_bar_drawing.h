#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"
#include "image/rect_ops.h"

class cLayer;
class cMultiProject;
class cRGBABlock;
struct cTimelineTracks;
struct cTimelineViewState;
namespace nAnimPanels {
class cAnimPanel;
}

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
    // The name of the image shown at the frame (empty: none).
    virtual cWString ImageName(int32_t frame) const {
        (void)frame;
        return cWString();
    }
    // The number of the exposure that starts at the frame, counted from 1 at the layer's first frame (asked once per
    // drawing, for the first unnamed exposure in view).
    virtual int32_t ExposureNumber(int32_t frame) const {
        (void)frame;
        return 1;
    }
    // The image at the frame scaled into the thumbnail's size; false when there is none to show.
    virtual bool Thumbnail(int32_t frame, cRGBABlock& thumbnail) const {
        (void)frame;
        (void)thumbnail;
        return false;
    }
    // The drawing is about to ask about frames first..last (those in view): a source may read them ahead in one go.
    // The answers stay the same as without it.
    virtual void Prepare(int32_t first, int32_t last) const {
        (void)first;
        (void)last;
    }
};

// What the drawing reads of one frame of a layer's list.
struct cFrameFields {
    uint32_t mMark = 0;
    int32_t mRepeats = 0;
    bool mLink = false;
    bool mNamed = false;
};

// The frames of a real layer.
class cLayerBarFrames final : public cBarFrameSource {
public:
    explicit cLayerBarFrames(const cLayer* layer) : mLayer(layer) {}
    bool HoldsPrevious(int32_t frame) const override;
    uint32_t Mark(int32_t frame) const override;
    int32_t RepeatCount(int32_t frame) const override;
    int32_t ExposureStart(int32_t frame) const override;
    cWString ImageName(int32_t frame) const override;
    int32_t ExposureNumber(int32_t frame) const override;
    bool Thumbnail(int32_t frame, cRGBABlock& thumbnail) const override;
    // Reads the link flags, marks and repeat counts of the frames in one walk under one hold of the image store's
    // lock (Sequence and Scribbles layers): a row in view asks about each of them several times.
    void Prepare(int32_t first, int32_t last) const override;

private:
    // The frame's entry in the read-ahead, or null when it was not read.
    const cFrameFields* Prepared(int32_t frame) const;

    const cLayer* mLayer;
    mutable std::vector<cFrameFields> mPrepared;
    mutable int32_t mPreparedFirst = 0;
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
    // Thumbnails: one per exposure (the layer's all-icons switch) or the first and last frames' only; their size
    // fits the clip's frame shape into a square of scaled 40; the clip's background goes behind them.
    bool mAllIcons = false;
    int32_t mThumbnailWidth = 0;
    int32_t mThumbnailHeight = 0;
    cBackgroundSettings mBackground;
    // The insertion preview of images dragged onto this row: first frame, count and mode (0 copy, 1 insert, 2 move);
    // with the popup switch on only a red line marks it.
    bool mInsertHere = false;
    int32_t mInsertFrame = 0;
    int32_t mInsertCount = 0;
    int32_t mInsertMode = 0;
    bool mDnDImagePopup = false;
    // The active animation panel's keys, drawn under the current layer's bar line; the clip's current frame places
    // the key summary when no track is visible.
    nAnimPanels::cAnimPanel* mAnimPanel = nullptr;
    bool mTracksExpanded = false;
    int32_t mCurrentFrame = 0;
};

// The row with the timeline's current animation tracks (cTimelineLayers::GetTracks).
cBarRow MakeBarRow(const cMultiProject* clip, const cLayer* layer, const cTimelineViewState& view);
// The same with the given animation tracks: their panel (when active) and the tracks-expanded switch.
cBarRow MakeBarRow(const cMultiProject* clip, const cLayer* layer, const cTimelineViewState& view,
                   const cTimelineTracks& tracks);

// The thumbnail size for a clip frame of width x height at the pixel aspect: fitted into a square of side (at least
// 1 on each side).
void BarThumbnailSize(int32_t width, int32_t height, double aspect, int32_t side, int32_t& thumbnailWidth,
                      int32_t& thumbnailHeight);

// What a row's drawing leaves for the gestures: the key-summary bar's x range (when the row drew the key tracks).
struct cBarRowOutcome {
    int32_t mVisited = 0;
    bool mKeyBar = false;
    int32_t mKeyBarLeft = 0;
    int32_t mKeyBarRight = 0;
};

// Draws the row into the whole image. Answers the number of layer frames the exposure walk visited.
int32_t DrawLayerRow(cRGBABlock& image, const cBarRow& row, const cBarFrameSource* frames);
// The same, telling the outcome (may be null).
int32_t DrawLayerRow(cRGBABlock& image, const cBarRow& row, const cBarFrameSource* frames, cBarRowOutcome* outcome);
// Gathers the row of the layer and draws it; the key-summary range goes into the view state. Answers the frames
// visited.
int32_t RefreshLayerRowImage(cRGBABlock& image, const cMultiProject* clip, const cLayer* layer,
                             cTimelineViewState& view, const cTimelineTracks& tracks);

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

// One key of the animation tracks as a plus sign on the line centred at y (and on the track's own line centred at
// trackY, with its horizontal bar only when the panel has several tracks): unselected keys in pass 0, selected ones
// in pass 1. Answers false ("stop") when the key lies past the image's right edge (keys come in time order).
bool DrawKeyMarker(cRGBABlock& image, double keyTime, bool selected, int32_t pass, int32_t y, int32_t trackY,
                   bool severalTracks, double frameWidth, int32_t scroll);
