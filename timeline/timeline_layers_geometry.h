#pragma once
#include <cstdint>
#include <vector>

class cLayer;
class cMultiProject;
struct cTimelineViewState;

// The timeline's one time axis and the layout of its layer rows. Every length is in pixels unless named units;
// lengths in interface units are scaled (UiScale) before use. Frame f of the time-bar column starts at
// int(f x w) - horizontal scroll, where the frame width w = scaled 40 x zoom.

// What the current layer's row shows of the active animation panel: nothing without a panel.
struct cTimelineTracks {
    bool mPanelActive = false;
    bool mExpanded = false;  // the program-wide tracks-expanded switch
    int32_t mTrackCount = 0; // tracks of the panel
    int32_t mVisibleTracks = 0;
};

namespace nTimelineGeometry {

double FrameWidth(double zoom);
int32_t FrameLeft(int32_t frame, double frameWidth, int32_t scroll);
int32_t FrameRight(int32_t frame, double frameWidth, int32_t scroll);
double FrameCentre(int32_t frame, double frameWidth, int32_t scroll);
// floor((x + scroll) / w): the frame under the pixel.
int32_t FrameAtX(int32_t x, double frameWidth, int32_t scroll);
// The unrounded frame under the pixel, for zoom anchors.
double FrameAtXReal(int32_t x, double frameWidth, int32_t scroll);

// Height of a layer's row in interface units (not scaled).
int32_t RowHeightUnits(const cMultiProject* clip, const cLayer* layer, const cTimelineTracks& tracks);
// Sum of the scaled heights of every row.
int32_t TotalRowHeight(const cMultiProject* clip, const cTimelineTracks& tracks);

struct cRowHit {
    cLayer* mLayer = nullptr; // null: below the last row (or above the first)
    int32_t mIndex = -1;      // position in the clip's layer order
    int32_t mOffset = 0;      // y inside the row
    int32_t mHeight = 0;      // scaled row height
    int32_t mTop = 0;         // row top in the view
};
// The row under y of the rows stacked from -vertical scroll in layer order.
cRowHit FindLayerRowAtY(const cMultiProject* clip, int32_t y, int32_t verticalScroll, const cTimelineTracks& tracks);
// Top of the layer's row counted from the first row (no scroll); -1 when the layer is not in the clip.
int32_t RowTop(const cMultiProject* clip, const cLayer* layer, const cTimelineTracks& tracks);

// The frames with at least one pixel in a column of width W: [first, last]; last < first for an empty column.
void VisibleFrameRange(double frameWidth, int32_t scroll, int32_t columnWidth, int32_t& first, int32_t& last);
// The rows with at least one pixel in a view of height H, top to bottom.
std::vector<cRowHit> VisibleRows(const cMultiProject* clip, int32_t verticalScroll, int32_t visibleHeight,
                                 const cTimelineTracks& tracks);

// Smallest first frame and largest last frame + 1 over the layers; 0 and 0 without layers.
void ClipFrameRange(const cMultiProject* clip, int32_t& first, int32_t& end);

// The vertical scroll bounded to the rows: 0 when total <= visible height, else at most total - visible.
// total = TotalRowHeight + 10.
int32_t ClampVerticalScroll(int32_t scroll, int32_t totalRowHeight, int32_t visibleHeight);

// The horizontal scroll range of the clip's frames [first, end) at frame width w in a column of width W. With keep
// set, scroll is moved inside the range; without, the range widens to hold the scroll. Answers the scroll and sets
// left (the minimum scroll) and right.
int32_t UpdateHorizontalRange(int32_t first, int32_t end, double frameWidth, int32_t columnWidth, bool keep,
                              int32_t scroll, int32_t& left, int32_t& right);

// Fits the frames [a, b) into a column of width W: sets zoom and scroll (with centre and room to spare: zoom 1 and
// the range in the middle). A column too narrow for its margins gives zoom 0.001.
void FitRange(int32_t a, int32_t b, bool centre, int32_t columnWidth, double& zoom, int32_t& scroll);

// The scroll that keeps the frame visible (returns the number of adjustments made to the horizontal scroll).
int32_t EnsureFrameVisible(int32_t frame, double frameWidth, int32_t columnWidth, int32_t& scroll);
// The vertical scroll that shows a row of top t and height h in a view of height H; 1 when it changed.
int32_t EnsureRowVisible(int32_t top, int32_t height, int32_t visibleHeight, int32_t& verticalScroll);

// Automatic scrolling while dragging at x of a column of width W; answers the pixel shift applied.
int32_t AutoScroll(int32_t x, int32_t columnWidth, int32_t& scroll);
int32_t AutoScrollBounded(int32_t x, int32_t columnWidth, int32_t low, int32_t high, int32_t& scroll);

// The wheel over the zoom button: zoom x (1 + 0.05 d) within [0.005, 1], keeping the current frame's centre under
// the anchor pixel without scrolling further left than the clip's start needs.
void WheelZoom(int32_t delta, int32_t currentFrame, int32_t anchor, int32_t clipFirst, double& zoom, int32_t& scroll);
// The anchor the zoom button remembers when pressed.
int32_t ZoomAnchor(int32_t currentFrame, double frameWidth, int32_t scroll, int32_t columnWidth);
// The ratio actions: zoom +- 0.05 within [0.001, 1].
double RatioIn(double zoom);
double RatioOut(double zoom);

// Exposure handles of a press inside a bar, x relative to the time-bar column, y inside the bar zone. Handles
// exist only at zoom >= 0.175 and on layers that allow them; repeatsPrevious/nextRepeats say whether the frame under
// x repeats the previous image and whether the next frame repeats it.
enum class eExposureEdge : int32_t { kNone = 0, kEnd = 1, kEndOfPrevious = 2, kStart = 3 };
struct cEdgeHit {
    eExposureEdge mEdge = eExposureEdge::kNone;
    int32_t mFrame = 0; // the frame under x
    // The end found by the right-edge test that holds at every zoom and layer kind (its drag keeps the frames
    // after the exposure in place).
    bool mAnyZoom = false;
};
cEdgeHit HitExposureEdge(int32_t x, int32_t y, double frameWidth, int32_t scroll, double zoom, bool handlesAllowed,
                         bool repeatsPrevious, bool nextRepeats, bool startsExposure);

// The trim handles beside a bar [xL, xR]: 1 start, 2 end, 0 none. lowerHalf: y in the lower half of the bar zone.
int32_t HitTrimHandle(int32_t x, int32_t barLeft, int32_t barRight, bool lowerHalf, bool collapsed);

// The key nearest to x among key frames (ascending or not): its index, or -1 when none lies within scaled 3 pixels
// of x's frame centre.
int32_t HitKey(const std::vector<int32_t>& keyFrames, int32_t x, double frameWidth, int32_t scroll);

} // namespace nTimelineGeometry
