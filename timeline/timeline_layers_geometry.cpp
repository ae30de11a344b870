/*
 * Converts between timeline content and window pixels, and works out the scroll, zoom and hit
 * tests that follow from it. Horizontally, content x is frame times frame width, and subtracting
 * the scroll gives the column x; vertically, a row's top is the sum of the scaled heights before
 * it. Nothing is stored here: callers pass the view in and take new values back as results or
 * through references. Frame widths are divisors, so they must be above zero.
 */
#include "timeline/timeline_layers_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/color_groups.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"

namespace nTimelineGeometry {

namespace {

cLayer* NextLayer(const cLayer* layer) {
    return static_cast<cLayer*>(layer->next);
}

} // namespace

double FrameWidth(double zoom) {
    return UiScale(40) * zoom;
}

// The product is truncated before the scroll is taken off, so a frame edge keeps its content pixel
// at every scroll position.
int32_t FrameLeft(int32_t frame, double frameWidth, int32_t scroll) {
    return int32_t(frame * frameWidth) - scroll;
}

int32_t FrameRight(int32_t frame, double frameWidth, int32_t scroll) {
    return int32_t((frame + 1.0) * frameWidth) - scroll;
}

double FrameCentre(int32_t frame, double frameWidth, int32_t scroll) {
    return (frame + 0.5) * frameWidth - scroll;
}

int32_t FrameAtX(int32_t x, double frameWidth, int32_t scroll) {
    return int32_t(std::floor((double(x) + scroll) / frameWidth));
}

double FrameAtXReal(int32_t x, double frameWidth, int32_t scroll) {
    return (double(x) + scroll) / frameWidth;
}

// The order of the tests sets precedence: a hidden colour group wins over a small row, and both
// win over the current layer's taller row.
int32_t RowHeightUnits(const cMultiProject* clip, const cLayer* layer, const cTimelineTracks& tracks) {
    if (clip->mColorGroups != nullptr && !clip->mColorGroups->IsVisible(layer->mColorGroup)) {
        return 5;
    }
    if (layer->mSmall != 0) {
        return 22;
    }
    const bool scribbles = layer->mType == cLayer::kTypeScribbles;
    if (layer != clip->mCurrentLayer) {
        return scribbles ? 79 : 60;
    }
    int32_t trackHeight = 0;
    if (tracks.mPanelActive) {
        trackHeight = (!tracks.mExpanded || tracks.mTrackCount < 2) ? 19 : 19 * (tracks.mVisibleTracks + 1);
    }
    // A current, plain layer with the panel active, expanded, with several tracks and two visible
    // takes 41 + 19 + 19 * 3 = 117 units. With the panel inactive it is 60, the same as other
    // rows.
    return 41 + (scribbles ? 38 : 19) + trackHeight;
}

int32_t TotalRowHeight(const cMultiProject* clip, const cTimelineTracks& tracks) {
    int32_t total = 0;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        // Each row is scaled before adding, as in the other row walks, so that rounding cannot
        // make the total disagree with the row positions.
        total += UiScale(RowHeightUnits(clip, layer, tracks));
    }
    return total;
}

cRowHit FindLayerRowAtY(const cMultiProject* clip, int32_t y, int32_t verticalScroll, const cTimelineTracks& tracks) {
    cRowHit hit;
    int32_t top = -verticalScroll;
    int32_t index = 0;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer), ++index) {
        const int32_t height = UiScale(RowHeightUnits(clip, layer, tracks));
        // Half-open test: a pixel on the border of two rows belongs to the lower one. A y outside
        // all rows returns the hit as constructed.
        if (y >= top && y < top + height) {
            hit.mLayer = layer;
            hit.mIndex = index;
            hit.mOffset = y - top;
            hit.mHeight = height;
            hit.mTop = top;
            return hit;
        }
        top += height;
    }
    return hit;
}

// Answers in content pixels, with no scroll taken off; -1 means the layer is not in the clip.
int32_t RowTop(const cMultiProject* clip, const cLayer* layer, const cTimelineTracks& tracks) {
    int32_t top = 0;
    for (const cLayer* each = clip->FirstLayer(); each != nullptr; each = NextLayer(each)) {
        if (each == layer) {
            return top;
        }
        top += UiScale(RowHeightUnits(clip, each, tracks));
    }
    return -1;
}

void VisibleFrameRange(double frameWidth, int32_t scroll, int32_t columnWidth, int32_t& first, int32_t& last) {
    first = FrameAtX(0, frameWidth, scroll);
    // Frames thinner than a pixel share the last pixel: every frame that starts left of the column's end counts.
    last = columnWidth > 0 ? int32_t(std::ceil((double(columnWidth) + scroll) / frameWidth)) - 1 : first - 1;
}

std::vector<cRowHit> VisibleRows(const cMultiProject* clip, int32_t verticalScroll, int32_t visibleHeight,
                                 const cTimelineTracks& tracks) {
    std::vector<cRowHit> rows;
    int32_t top = -verticalScroll;
    int32_t index = 0;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr && top < visibleHeight;
         layer = NextLayer(layer), ++index) {
        const int32_t height = UiScale(RowHeightUnits(clip, layer, tracks));
        // Rows wholly above the view are skipped but still counted, so the index stays the layer's
        // position in the clip.
        if (top + height - 1 >= 0) {
            cRowHit row;
            row.mLayer = layer;
            row.mIndex = index;
            row.mHeight = height;
            row.mTop = top;
            rows.push_back(row);
        }
        top += height;
    }
    return rows;
}

void ClipFrameRange(const cMultiProject* clip, int32_t& first, int32_t& end) {
    first = 0;
    end = 0;
    bool any = false;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        // The first layer seeds both bounds, so a clip starting at frame 5 does not report 0. The
        // end is exclusive; an empty clip gives 0 and 0.
        first = any ? std::min(first, layer->mFirstFrame) : layer->mFirstFrame;
        end = any ? std::max(end, layer->mLastFrame + 1) : layer->mLastFrame + 1;
        any = true;
    }
}

int32_t ClampVerticalScroll(int32_t scroll, int32_t totalRowHeight, int32_t visibleHeight) {
    // Ten spare pixels follow the last row: rows of 300 in a view of 200 scroll to 110 at most.
    const int32_t total = totalRowHeight + 10;
    if (total <= visibleHeight) {
        return 0;
    }
    if (scroll + visibleHeight > total) {
        scroll = total - visibleHeight;
    }
    return std::max(scroll, 0);
}

int32_t UpdateHorizontalRange(int32_t first, int32_t end, double frameWidth, int32_t columnWidth, bool keep,
                              int32_t scroll, int32_t& left, int32_t& right) {
    const int32_t margin = UiScale(34);
    left = int32_t(std::floor(first * frameWidth)) - margin;
    right = int32_t(std::ceil(end * frameWidth)) + margin;
    if (keep) {
        if (scroll + columnWidth > right) {
            scroll = right - columnWidth;
        }
        // Tested after the right bound so that the left one wins when the whole range is narrower
        // than the column.
        if (scroll < left) {
            scroll = left;
        }
    } else {
        // Without keep the scroll stays and the range widens to contain it.
        right = std::max(right, scroll + columnWidth - 1);
        left = std::min(left, scroll);
    }
    return scroll;
}

void FitRange(int32_t a, int32_t b, bool centre, int32_t columnWidth, double& zoom, int32_t& scroll) {
    const double unit = UiScale(40);
    const int32_t margin = UiScale(34);
    double start = a * unit;
    const double span = unit * b - start + 1.0;
    const double fit = (columnWidth - 2.0 * margin) / span;
    if (centre && fit > 1.0) {
        // Half the spare room goes in front of the range. With unit 40, margin 34, column 468 and
        // frames 0 to 5, the span is 201, the start becomes -99.5 and the scroll -134.
        start -= (columnWidth - 2.0 * margin - span) / 2.0;
        scroll = int32_t(std::floor(start)) - margin;
        zoom = 1.0;
        return;
    }
    // A column narrower than its two margins leaves no room: the narrowest zoom the ratio actions reach.
    zoom = std::clamp(fit, 0.001, 1.0);
    scroll = int32_t(std::floor(zoom * start)) - margin;
}

// Both tests use the scroll as it was on entry, so in a narrow column both can apply; the right
// edge then decides and the answer is 2.
int32_t EnsureFrameVisible(int32_t frame, double frameWidth, int32_t columnWidth, int32_t& scroll) {
    const int32_t margin = UiScale(34);
    const int32_t before = scroll;
    int32_t changes = 0;
    if (margin >= int32_t(frame * frameWidth) - before) {
        scroll = int32_t(frame * frameWidth) - margin;
        ++changes;
    }
    if (int32_t((frame + 1.0) * frameWidth) - before >= columnWidth - margin) {
        // With width 40, margin 34, column 300 and scroll 0, frame 20 ends at 840, so the scroll
        // becomes 575 and the end lands at 265, one pixel inside the margin.
        scroll = margin + 1 + int32_t((frame + 1.0) * frameWidth) - columnWidth;
        ++changes;
    }
    return changes;
}

// A row sticking out at both the top and bottom of the view matches neither case and leaves the
// scroll alone.
int32_t EnsureRowVisible(int32_t top, int32_t height, int32_t visibleHeight, int32_t& verticalScroll) {
    if (top >= verticalScroll && verticalScroll + visibleHeight < top + height &&
        verticalScroll + visibleHeight - height > 0) {
        verticalScroll = std::max(0, top + height - visibleHeight - 1);
        return 1;
    }
    if (top < verticalScroll && top + height <= verticalScroll + visibleHeight) {
        verticalScroll = top;
        return 1;
    }
    return 0;
}

// The step grows with the distance outside the column, up to 20 pixels leftwards and 24
// rightwards. The answer is the old scroll minus the new, so scrolling right is negative.
int32_t AutoScroll(int32_t x, int32_t columnWidth, int32_t& scroll) {
    if (x < -20) {
        scroll -= 20;
        return 20;
    }
    x = std::min(x, columnWidth + 20);
    if (x < 0) {
        scroll += x;
        return -x;
    }
    if (x >= columnWidth) {
        scroll += x - columnWidth + 4;
        return columnWidth - x - 4;
    }
    return 0;
}

int32_t AutoScrollBounded(int32_t x, int32_t columnWidth, int32_t low, int32_t high, int32_t& scroll) {
    const int32_t before = scroll;
    int32_t next = scroll;
    AutoScroll(x, columnWidth, next);
    if (next < before) {
        // The bound stops a step but never pulls back a scroll already past it: with low 0, scroll
        // 10 stops at 0, while -50 stays at -50.
        next = std::max(next, std::min(low, before));
    } else if (next > before) {
        next = std::min(next, std::max(high, before));
    }
    scroll = next;
    return before - next;
}

void WheelZoom(int32_t delta, int32_t currentFrame, int32_t anchor, int32_t clipFirst, double& zoom, int32_t& scroll) {
    // Each wheel step changes the zoom by 5 percent of itself. The clamp also catches a delta of
    // -20 or less, where the factor is no longer positive.
    zoom = std::clamp(zoom * (1.0 + 0.05 * delta), 0.005, 1.0);
    const double w = FrameWidth(zoom);
    const int32_t first = std::min(0, clipFirst);
    // Puts the current frame's centre back at the anchor, but goes no further left than the margin
    // before the first frame, or than the old scroll if that was already beyond it.
    scroll = std::max(int32_t((currentFrame + 0.5) * w) - anchor, std::min(scroll, int32_t(first * w - UiScale(34))));
}

int32_t ZoomAnchor(int32_t currentFrame, double frameWidth, int32_t scroll, int32_t columnWidth) {
    const int32_t anchor = int32_t((currentFrame + 0.5) * frameWidth) - scroll;
    const int32_t low = int32_t(frameWidth);
    const int32_t high = columnWidth - int32_t(frameWidth);
    // Keeps the anchor one frame width inside either edge; the left limit wins when the column is
    // narrower than two frames.
    return std::max(low, std::min(anchor, high));
}

double RatioIn(double zoom) {
    return std::clamp(zoom + 0.05, 0.001, 1.0);
}

// The lower clamp makes the steps not reversible there: 0.05 goes out to 0.001, and back in to
// 0.051.
double RatioOut(double zoom) {
    return std::clamp(zoom - 0.05, 0.001, 1.0);
}

cEdgeHit HitExposureEdge(int32_t x, int32_t y, double frameWidth, int32_t scroll, double zoom, bool handlesAllowed,
                         bool repeatsPrevious, bool nextRepeats, bool startsExposure) {
    cEdgeHit hit;
    const int32_t f = FrameAtX(x, frameWidth, scroll);
    hit.mFrame = f;
    const int32_t o = int32_t(x + scroll - f * frameWidth);
    const int32_t u = UiScale(1);
    const int32_t notch = UiScale(7);
    // The grab margin shrinks to zero once a frame is no wider than the notch, which is also the
    // width at zoom 0.175.
    const int32_t margin = std::min(std::max(int32_t(frameWidth) - notch, 0), UiScale(3));
    const int32_t zone = UiScale(40);
    if (handlesAllowed && zoom >= 0.175) {
        // At scale 1 and zoom 1 the lower handles start below y 29: offsets over 30 take this
        // exposure's end, offsets under 3 the previous one's.
        if (y > zone - margin - notch - u) {
            if (o > frameWidth - notch - margin && !nextRepeats) {
                hit.mEdge = eExposureEdge::kEnd;
                return hit;
            }
            if (o < margin && !repeatsPrevious) {
                hit.mEdge = eExposureEdge::kEndOfPrevious;
                return hit;
            }
        }
        if (y < margin + notch + 2 * u && o < margin + notch + u && startsExposure) {
            hit.mEdge = eExposureEdge::kStart;
            return hit;
        }
    }
    // This strip ignores height, zoom and handlesAllowed, but with a zero margin no offset can
    // reach it.
    if (o > frameWidth - margin && !nextRepeats) {
        hit.mEdge = eExposureEdge::kEnd;
        hit.mAnyZoom = true;
    }
    return hit;
}

// Answers 1 for the left handle, 2 for the right, 0 for neither. The handles lie outside the bar,
// left in the lower half and right in the upper, unless collapsed.
int32_t HitTrimHandle(int32_t x, int32_t barLeft, int32_t barRight, bool lowerHalf, bool collapsed) {
    const int32_t e = UiScale(10);
    if (x >= barLeft - e && x < barLeft && (lowerHalf || collapsed)) {
        return 1;
    }
    if (x > barRight && x <= barRight + e && (!lowerHalf || collapsed)) {
        return 2;
    }
    return 0;
}

int32_t HitKey(const std::vector<int32_t>& keyFrames, int32_t x, double frameWidth, int32_t scroll) {
    // The pixel's centre in frames, shifted by half a frame so that a whole number means the
    // middle of that frame.
    const double p = (scroll + x + 0.5 - frameWidth / 2.0) / frameWidth;
    int32_t best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < keyFrames.size(); ++i) {
        const double distance = std::fabs(keyFrames[i] - p);
        if (best < 0 || distance < bestDistance) {
            best = int32_t(i);
            bestDistance = distance;
        }
    }
    // The nearest key counts only within three units of its frame's centre. Testing best first
    // keeps an empty list from being indexed. The answer is an index into keyFrames; on a tie the
    // earlier entry wins.
    if (best < 0 || std::fabs(FrameCentre(keyFrames[size_t(best)], frameWidth, scroll) - x) >= UiScale(3)) {
        return -1;
    }
    return best;
}

} // namespace nTimelineGeometry
