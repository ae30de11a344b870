/*
 * Checks the arithmetic behind the clip panel without opening a window: pane layout, splitter
 * drags, zoom, and the conversion between frames and pixels. Most tests run a table of named cases
 * through one function and attach the case name to each expectation, so a failure tells which row
 * broke. Sizes in the layout and drag tables are interface units; the zoom and line tests work in
 * pixels.
 */
#include "panels/clip_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/interface_scale.h"
#include "timeline/timeline_view_state.h"

namespace {

// With the origin at 0, a wanted y is simply the sum of the heights above it.
cIntRect Inner(int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(0, 0, width, height);
    return rect;
}

// The wanted top of the rows is notes + sound + 10 for the two splitters. For 150 and 200 in a
// 300-unit window the sound is cut to 300 - 150 - 90 = 60, so the rows begin at 150 + 60 + 10 =
// 220 and have 80 left.
TEST(ClipPanelLayout, PanesStackFromTheTopWithinTheRoomLeftForTheRows) {
    struct cCase {
        const char* name;
        // A maximum of 20000 lies far above the windows used, so the strip's upper limit plays no
        // part in those rows.
        int32_t width, height, notes, audio, audioMin, audioMax;
        int32_t wantNotes, wantAudio, wantRowsTop, wantRowsHeight, wantWidth;
    } const cases[] = {
        {"both panes fit", 800, 500, 120, 80, 0, 20000, 120, 80, 210, 290, 800},
        {"notes 300 shown as 200", 800, 500, 300, 0, 0, 20000, 200, 0, 210, 290, 800},
        {"negative heights are 0", 800, 500, -5, -7, 0, 20000, 0, 0, 10, 490, 800},
        {"notes cut to the room above the rows", 800, 150, 200, 0, 0, 20000, 60, 0, 70, 80, 800},
        {"sound takes what the notes leave", 800, 300, 150, 200, 0, 20000, 150, 60, 220, 80, 800},
        {"60-unit window shows neither pane", 800, 60, 150, 80, 0, 20000, 0, 0, 10, 85, 800},
        {"narrow window laid out 370 wide", 200, 400, 0, 0, 0, 20000, 0, 0, 10, 390, 370},
        {"sound raised to the strip's minimum", 800, 500, 0, 5, 20, 200, 0, 20, 30, 470, 800},
        {"sound lowered to the strip's maximum", 800, 500, 0, 300, 20, 200, 0, 200, 210, 290, 800},
    };
    for (const cCase& c : cases) {
        const nClipPanel::cPaneLayout layout =
            nClipPanel::ComputeLayout(Inner(c.width, c.height), c.notes, c.audio, c.audioMin, c.audioMax);
        EXPECT_EQ(layout.notesHeight, c.wantNotes) << c.name;
        EXPECT_EQ(layout.audioHeight, c.wantAudio) << c.name;
        EXPECT_EQ(layout.notes.height, c.wantNotes) << c.name;
        EXPECT_EQ(layout.notesSplitter.y, layout.notes.y + layout.notes.height) << c.name;
        // The splitter height 5 and the names column 301 are written out as numbers here, so
        // changing either constant means changing these expectations too.
        EXPECT_EQ(layout.notesSplitter.height, 5) << c.name;
        EXPECT_EQ(layout.audio.y, layout.notesSplitter.y + 5) << c.name;
        EXPECT_EQ(layout.audioSplitter.y, layout.audio.y + layout.audio.height) << c.name;
        EXPECT_EQ(layout.rows.y, c.wantRowsTop) << c.name;
        EXPECT_EQ(layout.rows.height, c.wantRowsHeight) << c.name;
        EXPECT_EQ(layout.rows.width, c.wantWidth) << c.name;
        EXPECT_EQ(layout.framesLeft, layout.rows.x + 301) << c.name;
    }
}

// With the origin at 4, 30 the panes must shift as a whole: the rows begin at 130 and end at 430,
// the inner top plus the height of 400.
TEST(ClipPanelLayout, ThePanesFollowTheInnerRectanglesOrigin) {
    cIntRect inner;
    inner.Set(4, 30, 600, 400);
    const nClipPanel::cPaneLayout layout = nClipPanel::ComputeLayout(inner, 50, 40, 0, 20000);
    EXPECT_EQ(layout.notes.x, 4);
    EXPECT_EQ(layout.notes.y, 30);
    EXPECT_EQ(layout.rows.y, 30 + 50 + 5 + 40 + 5);
    EXPECT_EQ(layout.rows.y + layout.rows.height, 430);
    EXPECT_EQ(layout.framesLeft, 305);
}

// The 66 and 68 in the case names are the ids of the notes and sound splitters. In the row with a
// 150-unit window, 10 + 150 is cut to 150 - 90 = 60, and the sound, 10 - 60, is raised to 0. In
// the row with a room limit, 50 + 400 is cut to 400 - 100 - 90 = 210.
TEST(ClipPanelSplitters, DragsMoveTheHeightsWithinTheirLimits) {
    struct cCase {
        const char* name;
        bool notesSplitter;
        int32_t notes, audio, d, windowHeight, audioMin, audioMax;
        int32_t wantNotes, wantAudio;
    } const cases[] = {
        {"66 down gives notes, takes sound", true, 100, 80, 30, 600, 0, 20000, 130, 50},
        {"66 up gives sound", true, 100, 80, -40, 600, 0, 20000, 60, 120},
        {"66 notes never above 200", true, 180, 20, 90, 600, 0, 20000, 200, 0},
        {"66 notes never below 0", true, 30, 20, -90, 600, 0, 20000, 0, 50},
        {"66 notes within the window less 90", true, 10, 0, 150, 150, 0, 20000, 60, 0},
        {"66 sound within the strip's range", true, 100, 80, -90, 600, 0, 120, 10, 120},
        {"68 down gives sound", false, 100, 80, 20, 600, 0, 20000, 100, 100},
        {"68 up within the sound", false, 100, 80, -30, 600, 0, 20000, 100, 50},
        {"68 up past the sound shrinks the notes", false, 100, 50, -80, 600, 0, 20000, 70, 0},
        {"68 up past both", false, 40, 50, -200, 600, 0, 20000, 0, 0},
        {"68 sound within the room left", false, 100, 50, 400, 400, 0, 20000, 100, 210},
        {"68 sound raised to the strip's minimum", false, 100, 50, -80, 600, 20, 200, 70, 20},
    };
    for (const cCase& c : cases) {
        const nClipPanel::cHeights heights =
            c.notesSplitter
                ? nClipPanel::DragNotesSplitter(c.notes, c.audio, c.d, c.windowHeight, c.audioMin, c.audioMax)
                : nClipPanel::DragAudioSplitter(c.notes, c.audio, c.d, c.windowHeight, c.audioMin, c.audioMax);
        EXPECT_EQ(heights.notes, c.wantNotes) << c.name;
        EXPECT_EQ(heights.audio, c.wantAudio) << c.name;
    }
}

// An amount of 200 means the factor 1.005^100, about 1.65, since ZoomView halves the amount.
TEST(ClipPanelZoom, ZoomKeepsTheFrameUnderItsPixelAndStaysWithinLimits) {
    const double frameWidth = UiScale(40);
    struct cCase {
        const char* name;
        double zoom;
        int32_t scroll;
        double frame, amount;
        double wantZoom;
    } const cases[] = {
        {"200 multiplies by 1.005^100", 0.5, 0, 10, 200, 0.5 * std::pow(1.005, 100)},
        {"negative zooms out", 0.5, 120, 30, -200, 0.5 / std::pow(1.005, 100)},
        {"never above 1", 0.9, 0, 12, 400, 1.0},
        {"never below 0.05", 0.06, 0, 12, -2000, 0.05},
        {"0 changes nothing", 0.3, 77, 5, 0, 0.3},
    };
    for (const cCase& c : cases) {
        cTimelineViewState view;
        view.mZoom = c.zoom;
        view.mHorizontalScroll = c.scroll;
        const double before = view.FrameToPixel(c.frame);
        nClipPanel::ZoomView(view, c.frame, c.amount);
        EXPECT_NEAR(view.mZoom, c.wantZoom, 1e-12) << c.name;
        // One pixel of tolerance is needed because the scroll moves by whole pixels.
        EXPECT_NEAR(view.FrameToPixel(c.frame), before, 1.0) << c.name;
        // The same tolerance expressed in frames: one pixel at the new zoom. Rounding to a whole
        // pixel costs at most half of it.
        EXPECT_NEAR(view.PixelToFrame(int32_t(std::lround(view.FrameToPixel(c.frame)))), c.frame,
                    1.0 / (frameWidth * view.mZoom))
            << c.name;
    }
    // Repeated zooming never leaves the limits.
    cTimelineViewState view;
    // An amount of 900 is a factor of about 9.4, so the upper limit is reached within the first
    // few calls and the rest push against it.
    for (int32_t i = 0; i < 50; ++i) {
        nClipPanel::ZoomView(view, 3, 900);
        EXPECT_LE(view.mZoom, 1.0);
    }
    // Continues from the upper limit with the same view and crosses the whole range downward.
    for (int32_t i = 0; i < 50; ++i) {
        nClipPanel::ZoomView(view, 3, -900);
        EXPECT_GE(view.mZoom, 0.05);
    }
    // The clamp returns the limit itself, so no rounding error builds up over the calls.
    EXPECT_DOUBLE_EQ(view.mZoom, 0.05);
}

// Pins the formulas that ZoomView and the lines build on: the scroll is subtracted after scaling
// and added back before dividing. With 40 pixels at full zoom a frame is 20 wide, frame 4 lies at
// 80 - 30 = 50, and pixel 50 leads back to frame 4.
TEST(ClipPanelView, FramesAndPixelsConvertAtTheZoom) {
    cTimelineViewState view;
    view.mZoom = 0.5;
    view.mHorizontalScroll = 30;
    const double frameWidth = UiScale(40) * 0.5;
    EXPECT_DOUBLE_EQ(view.FrameToPixel(4), 4 * frameWidth - 30);
    EXPECT_DOUBLE_EQ(view.PixelToFrame(50), (50 + 30) / frameWidth);
    EXPECT_DOUBLE_EQ(view.PixelsPerFrame(), frameWidth);
}

// The edges are returned as computed, even at 0 or below; hiding them is left to
// SyncToCurrentFrame. At 6.5 pixels, frame 3 starts at 19.5, cut to 19, and ends at exactly 26.
TEST(ClipPanelLines, EdgesOfTheCurrentFramesColumn) {
    struct cCase {
        const char* name;
        int32_t frame;
        double pixelsPerFrame;
        int32_t scroll;
        int32_t wantLeft, wantRight;
    } const cases[] = {
        {"frame 0 unscrolled: left edge hidden", 0, 40, 0, 0, 40},
        {"frame 12 at zoom 1", 12, 40, 0, 480, 520},
        {"fractional width truncated", 3, 6.5, 0, 19, 26},
        {"scrolled", 12, 40, 100, 380, 420},
        {"scrolled off to the left", 2, 40, 100, -20, 20},
        {"both edges off", 1, 40, 200, -160, -120},
    };
    for (const cCase& c : cases) {
        const nClipPanel::cLineEdges edges = nClipPanel::CurrentFrameEdges(c.frame, c.pixelsPerFrame, c.scroll);
        EXPECT_EQ(edges.left, c.wantLeft) << c.name;
        EXPECT_EQ(edges.right, c.wantRight) << c.name;
    }
}

} // namespace
