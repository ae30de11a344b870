/*
 * Draws whole layer rows into small images and compares single pixels with colours worked out from
 * the row's geometry, the colour scheme and the image's own blending. The drawing tests fill a
 * cBarRow by hand with SequenceRow and answer its frame questions from cFakeFrames, which also
 * counts them to keep the walk within the visible frames. Decorations are checked against a second
 * drawing of the same row with that decoration switched off. The TimelineBarRows tests build real
 * layers in a clip and check what MakeBarRow, RefreshLayerRowImage and cLayerBarFrames gather from
 * them. Interface scale, icon loader, active panel, timeline tracks and text tables are shared by
 * the process, so a test that sets one puts it back.
 */
#include "timeline/timeline_bar_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "image/rgba_block.h"
#include "timeline/internal/timeline_test_support.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_view_state.h"

namespace nG = nTimelineGeometry;

namespace {

using nTimelineTest::At;
using nTimelineTest::cScaleGuard;

// Frames described by hand: exposure starts, marks and repeat counts; every question is recorded.
class cFakeFrames final : public cBarFrameSource {
public:
    // Ordered, because ExposureStart and ExposureNumber search it. A frame missing from the set
    // counts as held, and that includes frames outside the layer, so a test lists each first frame
    // of an exposure and nothing else.
    std::set<int32_t> mStarts;
    // Pairs of frame and mark number. The first pair with the frame wins, and a frame without a
    // pair answers 0, which means no mark.
    std::vector<std::pair<int32_t, uint32_t>> mMarks;
    // Pairs of frame and repeat count. A frame without a pair answers 1, a single showing of the
    // image.
    std::vector<std::pair<int32_t, int32_t>> mRepeats;
    // Mutable because the questions arrive through const methods. The smallest and largest entries
    // tell how far the drawing reached beyond the frames in view.
    mutable std::set<int32_t> mAsked;
    // Counts repeated questions about one frame too, which mAsked cannot show. ExposureStart and
    // ExposureNumber stay out of this total and have counters of their own.
    mutable int64_t mQuestions = 0;

    bool HoldsPrevious(int32_t frame) const override {
        Ask(frame);
        // With starts {0, 4, 5}, frame 3 holds the image of the frame before it and frame 4 does
        // not.
        return mStarts.count(frame) == 0;
    }
    uint32_t Mark(int32_t frame) const override {
        Ask(frame);
        for (const auto& m : mMarks) {
            if (m.first == frame) {
                return m.second;
            }
        }
        return 0;
    }
    int32_t RepeatCount(int32_t frame) const override {
        Ask(frame);
        for (const auto& r : mRepeats) {
            if (r.first == frame) {
                return r.second;
            }
        }
        return 1;
    }

    int32_t ExposureStart(int32_t frame) const override {
        ++mStartQuestions;
        // upper_bound finds the first start after the frame, and the entry before it is the
        // exposure's start: with {2, 5, 6, 9}, frame 7 finds 9 and steps back to 6. A frame ahead
        // of the first start has no entry to step back to and answers itself.
        auto it = mStarts.upper_bound(frame);
        return it == mStarts.begin() ? frame : *--it;
    }
    mutable int32_t mStartQuestions = 0;

    // Names by frame; frames without one answer an empty name.
    std::map<int32_t, std::u16string> mNames;
    cWString ImageName(int32_t frame) const override {
        Ask(frame);
        auto it = mNames.find(frame);
        return it == mNames.end() ? cWString() : cWString(it->second.data(), int32_t(it->second.size()));
    }
    int32_t ExposureNumber(int32_t frame) const override {
        ++mNumberQuestions;
        // Counts the starts up to and including the frame: with {0, 3, 4, 8}, frame 4 has three of
        // them and is in exposure 3. The walk over a set is linear, which is affordable since a
        // drawing asks at most once.
        return int32_t(std::distance(mStarts.begin(), mStarts.upper_bound(frame)));
    }
    mutable int32_t mNumberQuestions = 0;

    // With thumbnails, each frame's thumbnail is one colour (ThumbnailColour), or transparent for the listed frames.
    bool mThumbnails = false;
    // Frames whose thumbnail is filled with zero alpha, so that what is drawn behind a thumbnail
    // can be seen.
    std::set<int32_t> mClearThumbnails;
    mutable int32_t mThumbnailQuestions = 0;
    bool Thumbnail(int32_t frame, cRGBABlock& thumbnail) const override {
        Ask(frame);
        ++mThumbnailQuestions;
        // The question is counted before this answer, and the caller's thumbnail is left untouched
        // when there is none to show.
        if (!mThumbnails) {
            return false;
        }
        const uint32_t colour = mClearThumbnails.count(frame) != 0 ? 0u : ThumbnailColour(frame);
        thumbnail.Fill(&colour);
        return true;
    }
    // The frame number goes into the red channel as 7 + 23 x frame: frame 0 gives 0xff075a11 and
    // frame 4 gives 0xff635a11. Larger values wrap at 256, and since 23 is odd, 256 frames in a
    // row still have different colours. Bits that run over into alpha change nothing there, as
    // alpha is already full.
    static uint32_t ThumbnailColour(int32_t frame) { return 0xff000000u | uint32_t(frame * 23 + 7) << 16 | 0x5a11; }

private:
    void Ask(int32_t frame) const {
        ++mQuestions;
        // The set stops growing at this size, so a walk that runs away costs no endless memory.
        // mQuestions goes on counting past it and still shows the excess.
        if (mAsked.size() < 100000) {
            mAsked.insert(frame);
        }
    }
};

// The colour composed over a pixel by the image's own fill-over.
uint32_t Over(uint32_t below, uint32_t colour) {
    // Blending on a real 1 x 1 image gives the expected value the same rounding as the drawing, so
    // the tests can ask for exact equality. The colour on top has its channels already multiplied
    // by its alpha, as Half and the mark colours below produce them. Rectangle corners are
    // inclusive, so 0, 0, 0, 0 is one pixel.
    cRGBABlock one(1, 1);
    const cRGBAPixel base = ArgbPixel(below);
    one.FillRect(0, 0, 0, 0, &base);
    const cRGBAPixel top = ArgbPixel(colour);
    one.FillRectOver(0, 0, 0, 0, &top);
    return At(one, 0, 0);
}

// Halves all four channels in one shift, alpha included, which is the colour at half strength with
// multiplied channels. The mask clears the bit that each channel receives from its neighbour:
// 0xff3060c0 becomes 0x7f183060.
uint32_t Half(uint32_t c) {
    return (c >> 1) & 0x7f7f7f7f;
}

// Opaque and different in each channel, so swapped channels would show. The literal colours in the
// outline test are worked out from these values, and blue is high enough that adding 128 has to
// stop at 255. A change here means new literals there.
constexpr uint32_t kGroup = 0xff3060c0;

// A Sequence row of frames [first, last] at scale 1, expanded, with a distinctive group colour.
cBarRow SequenceRow(int32_t first, int32_t last, double zoom, int32_t scroll) {
    cBarRow row;
    row.mType = cLayer::kTypeSequence;
    // The flag word that LayerBarFlags gives a Sequence layer without loop behaviours. Tests that
    // want another kind of row overwrite both the type and the flags, since the drawing reads each
    // of them.
    row.mFlags = 2 | nBarFlags::kEndHandles;
    row.mFirstFrame = first;
    row.mLastFrame = last;
    row.mGroupColour = kGroup;
    for (int32_t i = 0; i < 13; ++i) {
        // Gives each mark number its own colour without overflowing a channel: mark 1 is
        // 0xff1400f0, and mark 12 has red 240 and blue 75.
        row.mMarkColours[i] = 0xff000000u | uint32_t(i * 20) << 16 | uint32_t(255 - i * 15);
    }
    row.mZoom = zoom;
    row.mScroll = scroll;
    return row;
}

// Interior geometry at scale 1 for an expanded row: bar top 1, height 40; interior rows 3..38.
constexpr int32_t kInteriorTop = 3;
// Rows 39 and 40 below this one are the bar's two outline rows, as rows 1 and 2 are above the
// interior.
constexpr int32_t kInteriorBottom = 38;
// Lies between the handle squares, which keep to the top and bottom corners of the interior. A
// pixel probed here shows a separator, a mark or the plain interior, but no handle.
constexpr int32_t kMiddle = 20;

int32_t InteriorLeft(const cBarRow& row) {
    // The product is cut to a whole number before the scroll comes off, as in the drawing's own
    // layout. Cutting afterwards would differ left of the image: 26.4 with scroll 30 is 26 - 30 =
    // -4, while -3.6 would be cut to -3. The 2 steps over the outline and the inner outline.
    return int32_t(row.mFirstFrame * nG::FrameWidth(row.mZoom)) - row.mScroll + 2;
}

TEST(TimelineBarDrawing, ExposureEdgesAndHandlesAtZoomsAndScrolls) {
    cScaleGuard scale(1);
    struct cCase {
        double zoom;
        int32_t scroll;
        int32_t hoverFrame; // -1: none
        int32_t hoverPart;
    };
    // At zoom 0.175 a frame is 7 pixels wide, the narrowest here that still has handles; the next
    // test goes below it and expects none. Negative scroll moves the bar to the right. Two cases
    // put the pointer on frame 5, one on the start handle and one on the end handle that meets the
    // same edge.
    const cCase cases[] = {
        {1.0, 0, -1, 0}, {1.0, 70, -1, 0}, {0.5, -13, -1, 0}, {0.33, 5, 5, 1}, {0.175, 0, 5, 0}, {0.6, 200, -1, 0},
    };
    cFakeFrames frames;
    frames.mStarts = {2, 5, 6, 9};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
        cBarRow row = SequenceRow(2, 11, c.zoom, c.scroll);
        row.mHoverHere = c.hoverFrame >= 0;
        row.mHoverFrame = c.hoverFrame;
        row.mHoverPart = c.hoverPart;
        cRGBABlock image(400, 60);
        DrawLayerRow(image, row, &frames);
        const double w = nG::FrameWidth(c.zoom);
        const int32_t x0 = InteriorLeft(row);
        const uint32_t separator = GetSchemeColor(16);
        // Ten frames have eleven edges: i = 10 stands for frame 12, the edge after the last frame
        // 11, which has an end handle but starts nothing.
        for (int32_t i = 0; i <= 10; ++i) {
            const int32_t frame = 2 + i;
            const int32_t x = x0 + int32_t(i * w);
            // Keeps the probes on both sides of the edge inside the image, and away from edges
            // that are cut by its border.
            if (x < 8 || x + 8 >= 400) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "frame " << frame << " x " << x);
            // The test on i keeps the edge after the last frame from being taken for a start,
            // whatever the set holds.
            const bool start = i < 10 && frames.mStarts.count(frame) != 0;
            if (start) {
                EXPECT_EQ(At(image, x, kMiddle), separator);
                const bool hover = c.hoverFrame == frame && c.hoverPart == 1;
                EXPECT_EQ(At(image, x + 1, kInteriorTop + 1), GetSchemeColor(hover ? 34 : 31));
                EXPECT_EQ(At(image, x, kInteriorTop), separator);
            } else if (i < 10) {
                // A held frame draws nothing at its edge: the row's interior colour continues.
                EXPECT_EQ(At(image, x, kMiddle), At(image, x + 1, kMiddle));
                // The comparison above would also pass if both pixels were separators, so the
                // colour itself is ruled out as well.
                EXPECT_NE(At(image, x, kMiddle), separator);
            }
            // An exposure ends where the next one starts, or at the end of the layer, while the
            // first edge has no exposure before it. The hover frame of an end handle is therefore
            // the frame after its exposure: frame 5 with part 0 lights the handle of frames 2 to
            // 4.
            if ((start || i == 10) && i > 0) {
                // The end handle of the exposure before, in the bottom corner left of the edge.
                const bool hover = c.hoverFrame == frame && c.hoverPart == 0;
                EXPECT_EQ(At(image, x - 1, kInteriorBottom - 1), GetSchemeColor(hover ? 34 : 31));
                EXPECT_EQ(At(image, x, kInteriorBottom), separator);
            }
        }
    }
}

TEST(TimelineBarDrawing, CompactSeparatorsFadeWithZoomAndDrawNoHandles) {
    cScaleGuard scale(1);
    struct cCase {
        double zoom;
        bool locked;
        uint32_t strength; // of 256
    };
    // Below the detail zoom of 0.175 the strength falls in proportion to the zoom: 256 x 0.1 /
    // 0.175 is cut to 146, and 0.05 gives 73. A strength of 256 leaves the colour as it is.
    const cCase cases[] = {{0.1, false, 146}, {0.05, false, 73}, {1.0, true, 256}, {0.5, true, 256}};
    cFakeFrames frames;
    frames.mStarts = {0, 40, 41, 90};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " locked " << c.locked);
        cBarRow row = SequenceRow(0, 99, c.zoom, -10);
        row.mLocked = c.locked;
        cRGBABlock image(600, 60);
        DrawLayerRow(image, row, &frames);
        const uint32_t s16 = GetSchemeColor(16);
        // All four channels are scaled, alpha with them, so the result can be blended as a
        // multiplied colour. A full channel at strength 146 becomes 255 x 146 / 256, cut to 145.
        auto scaled = [&](int32_t shift) { return (((s16 >> shift) & 0xff) * c.strength >> 8) << shift; };
        const uint32_t separator = scaled(24) | scaled(16) | scaled(8) | scaled(0);
        const double w = nG::FrameWidth(c.zoom);
        const int32_t x0 = InteriorLeft(row);
        for (int32_t frame : {40, 41, 90}) {
            const int32_t x = x0 + int32_t(frame * w);
            if (x + 2 >= 600) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            // Sampled on the same row as the probe, because the interior's colour changes from row
            // to row but not along a row without marks.
            const uint32_t interior = At(image, x0 + 1, kMiddle);
            EXPECT_EQ(At(image, x, kMiddle), Over(interior, separator));
            // No handle squares: the top corner right of the edge keeps the interior.
            EXPECT_NE(At(image, x + 1, kInteriorTop + 1), GetSchemeColor(31));
        }
        // The first frame has no separator.
        EXPECT_EQ(At(image, x0, kMiddle), At(image, x0 + 1, kMiddle));
    }
}

TEST(TimelineBarDrawing, ImageMarksInTheirGroupsColours) {
    cScaleGuard scale(1);
    cFakeFrames frames;
    frames.mStarts = {0, 1, 2, 3, 4, 5, 6, 7};
    // Number 13 is outside the 1 to 12 of the colour groups and also past the end of the row's 13
    // colours, which are indexed 0 to 12. The drawing has to check the range before the lookup and
    // leave frame 6 plain.
    frames.mMarks = {{1, 1}, {3, 7}, {4, 12}, {6, 13}};
    for (const double zoom : {1.0, 0.1}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        cBarRow row = SequenceRow(0, 7, zoom, 0);
        cRGBABlock image(400, 60);
        DrawLayerRow(image, row, &frames);
        const double w = nG::FrameWidth(zoom);
        const int32_t x0 = InteriorLeft(row);
        // At 40 pixels a frame, 10 is well inside it. At zoom 0.1 a frame has 4 pixels, and 2 is
        // between its own separator and the next one.
        const int32_t probeOffset = zoom >= 0.175 ? 10 : 2;
        const uint32_t plain = At(image, x0 + probeOffset, kMiddle); // frame 0 has no mark
        for (const auto& [frame, mark] :
             std::vector<std::pair<int32_t, uint32_t>>{{1, 1}, {3, 7}, {4, 12}, {2, 0}, {6, 13}}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " mark " << mark);
            const int32_t x = x0 + int32_t(frame * w) + probeOffset;
            if (mark >= 1 && mark <= 12) {
                const uint32_t c = row.mMarkColours[mark];
                // Multiplies a channel by the tint's alpha of 180 (0xb4), rounding to the nearest.
                // Mark 1 has red 20 and blue 240, which become 14 and 169, so 0xb40e00a9 is
                // blended over the plain interior.
                auto mul = [&](int32_t shift) { return ((((c >> shift) & 0xff) * 180 + 127) / 255) << shift; };
                EXPECT_EQ(At(image, x, kMiddle), Over(plain, 0xb4000000u | mul(16) | mul(8) | mul(0)));
            } else {
                EXPECT_EQ(At(image, x, kMiddle), plain);
            }
        }
    }
}

TEST(TimelineBarDrawing, FlagsByTypeAndBehaviours) {
    struct cCase {
        int32_t type;
        int32_t before;
        int32_t after;
        int32_t flags;
    };
    // Video is kind 1, Sequence and Scribbles are kind 2, and XSheet and Image keep kind 0. An
    // XSheet layer has thumbnails instead of end handles. Behaviour 3 before the first frame sets
    // 0x40 for an Image layer, whereas a Scribbles layer with it on both sides gets neither fade
    // bit.
    const cCase cases[] = {
        {cLayer::kTypeVideo, 0, 0, 1},
        {cLayer::kTypeXSheet, 1, 0, 0x80 | 0x40},
        {cLayer::kTypeSequence, 0, 2, 2 | 0x10 | 0x20},
        {cLayer::kTypeScribbles, 3, 3, 2 | 0x10},
        {cLayer::kTypeImage, 3, 1, 0x10 | 0x20 | 0x40},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        cLayer layer(nullptr, 8, 8, c.type);
        layer.mPreBehaviour = c.before;
        layer.mPostBehaviour = c.after;
        EXPECT_EQ(LayerBarFlags(&layer), c.flags);
    }
}

TEST(TimelineBarDrawing, BehaviourFadesBeforeAndAfterTheBar) {
    cScaleGuard scale(1);
    struct cCase {
        int32_t flags;
        bool current;
        int32_t first;
        int32_t last;
        int32_t scroll;
    };
    const cCase cases[] = {
        {0x10 | 0x20, false, 3, 5, 0},   {0x10 | 0x40, true, 3, 5, 0}, {0x10 | 0x20 | 0x40, false, 3, 5, 60},
        {0x10 | 0x20, false, 0, 2, 500}, // the bar lies left of the view; its after fade still shows
        {0x10, false, 3, 5, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " scroll " << c.scroll);
        cBarRow row = SequenceRow(c.first, c.last, 1.0, c.scroll);
        // An Image bar holds no exposures, so the row can be drawn without a frame source and its
        // interior stays free of separators.
        row.mType = cLayer::kTypeImage;
        row.mFlags = c.flags;
        row.mCurrent = c.current;
        cRGBABlock image(400, 60);
        DrawLayerRow(image, row, nullptr);
        const uint32_t background = GetSchemeColor(c.current ? 44 : 45);
        const int32_t left = c.first * 40 - c.scroll;
        // The bar's last column, which belongs to its outline: frames 3 to 5 without scroll end at
        // 6 x 40 = 240. Everything right of it is either the after fade or plain background.
        const int32_t right = (c.last + 1) * 40 + 1 - c.scroll - 1;
        if (right + 5 < 400) {
            // The fade is the group colour at half strength with no falloff, so the pixel beside
            // the bar and the one at the image's edge have the same expected value. On row 20 the
            // slanted trim handles no longer reach 5 pixels out and cannot disturb the probe.
            const uint32_t after = (c.flags & 0x20) != 0 ? Over(background, Half(kGroup)) : background;
            // When the bar lies left of the view the probe would have a negative column: frames 0
            // to 2 with scroll 500 end at -380. Column 0 is then the first one that can show the
            // fade.
            EXPECT_EQ(At(image, std::max(right + 5, 0), 20), after);
            EXPECT_EQ(At(image, 399, 20), after);
            EXPECT_EQ(At(image, std::max(right + 5, 0), 50), background); // below the bar zone
        }
        if (left - 5 >= 0) {
            const uint32_t before = (c.flags & 0x40) != 0 ? Over(background, Half(kGroup)) : background;
            EXPECT_EQ(At(image, left - 5, 20), before);
            EXPECT_EQ(At(image, 0, 20), before);
        }
        EXPECT_EQ(At(image, 10, 59), GetSchemeColor(16)); // the row's bottom line
    }
}

TEST(TimelineBarDrawing, EmptyRectanglesPaintNothingAtTheImageEdges) {
    cScaleGuard scale(1);
    // A bar wholly left of the view (before and after fades), one wholly right of it, and one whose end handle
    // would be upside down: no fade or handle leaks into the first or last column.
    struct cCase {
        int32_t first;
        int32_t last;
        int32_t scroll;
    };
    const cCase cases[] = {{0, 2, 500}, {0, 2, 121}, {20, 22, -10}, {8, 9, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.first << ".." << c.last << " scroll " << c.scroll);
        cBarRow row = SequenceRow(c.first, c.last, 1.0, c.scroll);
        row.mType = cLayer::kTypeImage;
        row.mFlags = 0x10 | 0x20 | 0x40;
        cRGBABlock image(300, 60);
        DrawLayerRow(image, row, nullptr);
        const uint32_t background = GetSchemeColor(45);
        const int32_t left = c.first * 40 - c.scroll;
        const int32_t right = (c.last + 1) * 40 - c.scroll;
        const uint32_t faded = Over(background, Half(kGroup));
        // The trim handles stick out about 10 pixels beyond the bar. With a margin of 12 nothing
        // but the fade can reach the image, so its edge column must have the pure fade colour.
        if (right < -12) {
            EXPECT_EQ(At(image, 0, 20), faded);
            // A rectangle wholly outside that was pulled onto the edge column would blend there a
            // second time. Comparing with a column in the middle of the image brings that out.
            EXPECT_EQ(At(image, 0, 20), At(image, 150, 20));
        }
        if (left > 300 + 12) {
            EXPECT_EQ(At(image, 299, 20), faded);
            EXPECT_EQ(At(image, 299, 20), At(image, 150, 20));
        }
        EXPECT_EQ(At(image, 0, 50), background);
        EXPECT_EQ(At(image, 299, 50), background);
    }
}

TEST(TimelineBarDrawing, OutlineAndInteriorOfTheBar) {
    cScaleGuard scale(1);
    cBarRow row = SequenceRow(1, 3, 1.0, 0);
    row.mType = cLayer::kTypeImage;
    row.mFlags = 0x10;
    cRGBABlock image(300, 60);
    DrawLayerRow(image, row, nullptr);
    // Bar 40..160 over rows 1..40: outline, lightened inner outline, then the interior with its bevel.
    EXPECT_EQ(At(image, 40, 20), GetSchemeColor(16));
    EXPECT_EQ(At(image, 160, 20), GetSchemeColor(16));
    EXPECT_EQ(At(image, 41, 20), 0xffb0e0ffu);  // 0x30 + 128, 0x60 + 128, 0xc0 -> 255
    EXPECT_EQ(At(image, 159, 20), 0xffb0e0ffu); // the inner outline's right column
    EXPECT_EQ(At(image, 100, 3), 0xff4878d8u);  // the top row of the bevel: brightened by 24
    // The 36 interior rows are two gradients of 18, from the bright colour to the group colour and
    // back. The last row has gone 17 of the 18 steps, and 24 x 17 / 18 is cut to 22, which makes
    // 0x30 into 0x46.
    EXPECT_EQ(At(image, 100, 38), 0xff4676d6u); // the bottom row: 17 of 18 steps back to the bright colour
    // Close to the middle the colour is near the group colour again. The bounds let blue be
    // anything from the plain 0xc0 to the brightened 0xd8, so this probe does not fix the exact
    // step of the row.
    const uint32_t nearMiddle = At(image, 100, 20);
    EXPECT_EQ(nearMiddle & 0xff000000u, 0xff000000u);
    EXPECT_LE(nearMiddle & 0xff, 0xd8u);
    EXPECT_GE(nearMiddle & 0xff, 0xc0u);
    EXPECT_EQ(At(image, 161, 20), GetSchemeColor(45));
}

TEST(TimelineBarDrawing, VerticalGradientRows) {
    cRGBABlock image(4, 8);
    // Four rows share the way from 0 to 0x40, so each step is 0x10 and the last row stops at 0x30.
    // The target colour itself is not painted, which lets another gradient that begins with it go
    // on in the next row without doubling a row.
    FillVerticalGradient(image, 0, 3, 0, 3, 0xff000000u, 0xff404040u);
    EXPECT_EQ(At(image, 0, 0), 0xff000000u);
    EXPECT_EQ(At(image, 2, 1), 0xff101010u);
    EXPECT_EQ(At(image, 3, 3), 0xff303030u);
    // Reversed rows: y1 gets the first colour.
    FillVerticalGradient(image, 0, 3, 7, 4, 0xff000000u, 0xff404040u);
    EXPECT_EQ(At(image, 0, 7), 0xff000000u);
    EXPECT_EQ(At(image, 0, 4), 0xff303030u);
}

TEST(TimelineBarDrawing, ImageSelectionOnTheCurrentRow) {
    cScaleGuard scale(1);
    struct cCase {
        bool collapsed;
        bool current;
        int32_t start;
        int32_t end;
        int32_t scroll;
    };
    // The second case gives the selection's ends in reverse order and scrolls the row, and the
    // last two have an active selection on a row that is not current and must show nothing of it.
    const cCase cases[] = {
        {false, true, 2, 4, 0},  {false, true, 4, 2, 30}, {true, true, 1, 1, 0},
        {false, false, 2, 4, 0}, {true, false, 2, 4, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "collapsed " << c.collapsed << " current " << c.current);
        cBarRow row = SequenceRow(0, 9, 1.0, c.scroll);
        row.mCollapsed = c.collapsed;
        row.mCurrent = c.current;
        row.mSelectionActive = true;
        row.mSelectionStart = c.start;
        row.mSelectionEnd = c.end;
        const int32_t height = c.collapsed ? 22 : 60;
        cRGBABlock image(500, height);
        cFakeFrames frames;
        frames.mStarts = {0};
        DrawLayerRow(image, row, &frames);
        const int32_t a = std::min(c.start, c.end);
        const int32_t b = std::max(c.start, c.end);
        const int32_t x0 = a * 40 - c.scroll;
        // The selection reaches one column past the last frame's right edge, and both end columns
        // are painted: frames 2 to 4 cover 80 to 201. The probes take both ends and the middle,
        // and further down the column just outside each end.
        const int32_t x1 = (b + 1) * 40 + 1 - c.scroll;
        // The same row without the selection tells what lies beneath it, so the test needs no
        // knowledge of the gradient, separators and handles that the selection tints.
        cBarRow plainRow = row;
        plainRow.mSelectionActive = false;
        cRGBABlock plain(500, height);
        DrawLayerRow(plain, plainRow, &frames);
        const uint32_t half = Half(GetSchemeColor(34));
        for (const int32_t x : {x0, (x0 + x1) / 2, x1}) {
            SCOPED_TRACE(testing::Message() << "x " << x);
            if (!c.current) {
                EXPECT_EQ(At(image, x, 10), At(plain, x, 10));
                continue;
            }
            // The tint starts at the very top row, above the bar. On a collapsed row it goes down
            // to the last row but one, as the bottom row is the line between rows. On an expanded
            // row the bar line gets the solid colour instead of the tint.
            EXPECT_EQ(At(image, x, 0), Over(At(plain, x, 0), half));
            if (c.collapsed) {
                EXPECT_EQ(At(image, x, height - 2), Over(At(plain, x, height - 2), half));
            } else {
                EXPECT_EQ(At(image, x, 45), GetSchemeColor(34)); // the bar line below the bar zone
                EXPECT_EQ(At(image, x, 39), Over(At(plain, x, 39), half));
                EXPECT_EQ(At(image, x, 59), GetSchemeColor(16));
            }
        }
        if (c.current) {
            EXPECT_EQ(At(image, x1 + 1, 10), At(plain, x1 + 1, 10));
            if (x0 > 0) {
                EXPECT_EQ(At(image, x0 - 1, 10), At(plain, x0 - 1, 10));
            }
        }
    }
}

TEST(TimelineBarDrawing, BookmarksMarkInOutAndGuideLines) {
    cScaleGuard scale(1);
    cBarRow row = SequenceRow(0, 20, 0.5, 10);
    row.mBookmarks = {1, 4, 1000};
    row.mMarkInEnabled = true;
    row.mMarkIn = 6;
    row.mMarkOutEnabled = false;
    row.mMarkOut = 8;
    // Bits 0 and 2 switch on the first and third guide lines, and the second stays off. Their
    // positions are columns of the image and not frames: 300 stays column 300 although the row is
    // scrolled by 10.
    row.mGuideLineFlags = 1 | 4;
    row.mGuideLines[0] = 300;
    row.mGuideLines[2] = 310;
    cFakeFrames frames;
    frames.mStarts = {0};
    cRGBABlock image(400, 60);
    DrawLayerRow(image, row, &frames);
    // Mark-out needs no reset here because it is disabled in both rows. It has a frame number set
    // all the same, so the probe at frame 8 shows that the switch decides and not the number.
    cBarRow plainRow = row;
    plainRow.mBookmarks.clear();
    plainRow.mMarkInEnabled = false;
    plainRow.mGuideLineFlags = 0;
    cRGBABlock plain(400, 60);
    DrawLayerRow(plain, plainRow, &frames);
    struct cProbe {
        int32_t x;
        int32_t y;
        uint32_t over; // 0: unchanged
    };
    // Frames are 20 pixels wide and scrolled by 10, so frame 1 covers 10 to 30 with both end
    // columns, and column 9 is the last one before it. A zero colour stands for a pixel that must
    // equal the plain row.
    const cProbe probes[] = {
        {1 * 20 - 10, 0, 0x40101040},
        {2 * 20 - 10, 30, 0x40101040},     // frame 1: 10..30 inclusive
        {4 * 20 - 10 + 5, 58, 0x40101040}, // up to the bottom line
        {6 * 20 - 10 + 3, 20, 0x40004000}, // mark-in
        {8 * 20 - 10 + 3, 20, 0},          // mark-out disabled
        {9, 20, 0},
    };
    for (const cProbe& p : probes) {
        SCOPED_TRACE(testing::Message() << "x " << p.x << " y " << p.y);
        EXPECT_EQ(At(image, p.x, p.y), p.over != 0 ? Over(At(plain, p.x, p.y), p.over) : At(plain, p.x, p.y));
    }
    EXPECT_EQ(At(image, 300, 59), GetSchemeColor(16));
    EXPECT_EQ(At(image, 300, 0), GetSchemeColor(16));
    EXPECT_EQ(At(image, 310, 30), 0xff00ff00u);
    EXPECT_EQ(At(image, 301, 30), At(plain, 301, 30));
}

TEST(TimelineBarDrawing, HiddenGroupDrawsOnlyTheBarOverTheWholeRow) {
    cScaleGuard scale(1);
    cBarRow row = SequenceRow(0, 5, 1.0, 0);
    row.mGroupHidden = true;
    row.mCurrent = true;
    row.mSelectionActive = true;
    row.mSelectionEnd = 3;
    row.mBookmarks = {2};
    cRGBABlock image(400, 5);
    DrawLayerRow(image, row, nullptr);
    EXPECT_EQ(At(image, 0, 0), GetSchemeColor(16));   // the outline from the row's top
    // Column 100 lies inside the selection (frames 0 to 3) and inside bookmark 2 (80 to 120).
    // Either of them would have tinted the outline colour here.
    EXPECT_EQ(At(image, 100, 0), GetSchemeColor(16)); // no bookmark, no selection
    EXPECT_EQ(At(image, 300, 2), GetSchemeColor(44)); // right of the bar
    EXPECT_EQ(At(image, 300, 4), GetSchemeColor(16)); // bottom line
}

TEST(TimelineBarDrawing, EndHandlesBesideTheBar) {
    cScaleGuard scale(1);
    struct cCase {
        const char* name;
        int32_t flags;
        bool collapsed;
        bool locked;
        bool shown;
        bool handles;
    };
    const cCase cases[] = {
        {"expanded", 2 | 0x10, false, false, true, true}, {"collapsed", 2 | 0x10, true, false, true, true},
        {"locked", 2 | 0x10, false, true, true, false},   {"hidden", 2 | 0x10, false, false, false, false},
        {"xsheet", 0x80, false, false, true, false},      {"image collapsed", 0x10, true, false, true, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cBarRow row = SequenceRow(2, 4, 1.0, 0);
        row.mFlags = c.flags;
        row.mCollapsed = c.collapsed;
        row.mLocked = c.locked;
        row.mShown = c.shown;
        const int32_t height = c.collapsed ? 22 : 60;
        cRGBABlock image(300, height);
        DrawLayerRow(image, row, nullptr);
        const int32_t left = 80; // the bar's left column
        const int32_t end = 199; // one before the bar's right column (200)
        const uint32_t fill = GetSchemeColor(31);
        const uint32_t line = GetSchemeColor(16);
        // A hidden layer's row is turned to its disabled look, so its background is no scheme
        // colour. It is read from the image at column 290, far to the right of the bar and its
        // handles.
        const uint32_t background = c.shown ? GetSchemeColor(45) : At(image, 290, 10);
        // Handles need the end-handles flag on a row that is shown and not locked. The probes
        // below are points that lie inside the handles in the other cases.
        if (!c.handles) {
            EXPECT_EQ(At(image, left - 2, c.collapsed ? 10 : 30), background);
            EXPECT_EQ(At(image, end + 3, c.collapsed ? 10 : 5), background);
            continue;
        }
        if (c.collapsed) {
            // Full-height tabs over rows 1..19: outer side, top and bottom outlined, two grip lines.
            EXPECT_EQ(At(image, left - 2, 10), fill);
            EXPECT_EQ(At(image, left - 10, 10), line);
            EXPECT_EQ(At(image, left - 7, 10), line); // grip
            EXPECT_EQ(At(image, left - 6, 10), fill); // between the grips
            EXPECT_EQ(At(image, left - 5, 10), line); // grip
            EXPECT_EQ(At(image, left - 7, 4), fill);  // the grips start 5 below the top
            EXPECT_EQ(At(image, left - 2, 1), line);
            EXPECT_EQ(At(image, left - 2, 19), line);
            EXPECT_EQ(At(image, end + 2, 10), fill);
            EXPECT_EQ(At(image, end + 10, 10), line);
            EXPECT_EQ(At(image, end + 4, 10), line);
            EXPECT_EQ(At(image, left - 11, 10), background);
            EXPECT_EQ(At(image, end + 11, 10), background);
        } else {
            // Rows 1..40, middle row 20: the start handle hangs below it, the end handle above it.
            EXPECT_EQ(At(image, left - 2, 30), fill);
            EXPECT_EQ(At(image, left - 2, 22), fill);
            EXPECT_EQ(At(image, left - 3, 22), line); // slanted edge
            EXPECT_EQ(At(image, left - 5, 22), background);
            EXPECT_EQ(At(image, left - 2, 10), background);
            EXPECT_EQ(At(image, left - 10, 30), line); // left side
            EXPECT_EQ(At(image, left - 2, 40), line);  // bottom
            EXPECT_EQ(At(image, left - 7, 36), line);  // grip ends 3 above the bottom outline
            EXPECT_EQ(At(image, left - 7, 37), fill);
            EXPECT_EQ(At(image, left - 7, 32), line);
            EXPECT_EQ(At(image, left - 7, 31), fill);
            EXPECT_EQ(At(image, end + 2, 15), fill);
            EXPECT_EQ(At(image, end + 3, 18), line); // slanted edge
            EXPECT_EQ(At(image, end + 6, 18), background);
            EXPECT_EQ(At(image, end + 2, 30), background);
            EXPECT_EQ(At(image, end + 10, 5), line); // right side
            EXPECT_EQ(At(image, end + 2, 1), line);  // top
            EXPECT_EQ(At(image, end + 4, 5), line);  // grip starts 3 below the top outline
            EXPECT_EQ(At(image, end + 4, 4), fill);
        }
    }
}

TEST(TimelineBarDrawing, HiddenLayerTurnsTheRowToItsDisabledLookUnderTheMarks) {
    cScaleGuard scale(1);
    for (const bool groupHidden : {false, true}) {
        SCOPED_TRACE(testing::Message() << "group hidden " << groupHidden);
        cBarRow row = SequenceRow(1, 4, 1.0, 0);
        row.mType = cLayer::kTypeImage;
        row.mFlags = 0x20;
        row.mGroupHidden = groupHidden;
        row.mBookmarks = {6};
        cBarRow shownRow = row;
        shownRow.mShown = true;
        // Bookmarks are drawn after the row has been turned to its disabled look. If the reference
        // kept its bookmark, that would be converted with the rest, and the blend further down
        // would be added on top of it.
        shownRow.mBookmarks.clear();
        row.mShown = false;
        const int32_t height = groupHidden ? 5 : 60;
        cRGBABlock image(400, height);
        DrawLayerRow(image, row, nullptr);
        cRGBABlock expected(400, height);
        DrawLayerRow(expected, shownRow, nullptr);
        MakeDisabledIcon(&expected);
        for (const int32_t x : {10, 40, 100, 200, 239, 280, 399}) {
            for (const int32_t y : {0, 2, height - 1}) {
                SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
                // Frame 6 covers columns 240 to 280 with both ends, so 239 is the column just
                // outside. The bottom line is left free of it, and a hidden group's thin row shows
                // no bookmarks at all.
                const bool bookmark = !groupHidden && x >= 240 && x <= 280 && y < height - 1;
                EXPECT_EQ(At(image, x, y), bookmark ? Over(At(expected, x, y), 0x40101040) : At(expected, x, y));
            }
        }
    }
}

TEST(TimelineBarDrawing, ExposureLengthsAndRepeatCountsOnExpandedRowsOnly) {
    cScaleGuard scale(1);
    if (!InitTextRenderer()) {
        GTEST_SKIP() << "no interface font";
    }
    // Exposures [0, 3], [4, 4], [5, 9]; frame 7 repeats its image 3 times. Frames are 40 pixels wide.
    cFakeFrames frames;
    frames.mStarts = {0, 4, 5};
    frames.mRepeats = {{7, 3}};
    // Tells whether anything is written in a rectangle. Each pixel is compared with column 352 of
    // the same row, the middle of frame 8, which has no text since it neither ends its exposure
    // nor repeats. Pixels in the line colour are passed over, so that a separator does not count
    // as text.
    auto changed = [](const cRGBABlock& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                if (At(image, x, y) != At(image, 12 + 320 + 20, y) && At(image, x, y) != GetSchemeColor(16)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const bool collapsed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "collapsed " << collapsed);
        cBarRow row = SequenceRow(0, 9, 1.0, -10);
        row.mCollapsed = collapsed;
        cRGBABlock image(500, collapsed ? 22 : 60);
        DrawLayerRow(image, row, &frames);
        const int32_t bottom = collapsed ? 17 : 36;
        // x of frame i: 12 + 40 i. The length "4" ends 2 pixels before frame 3's right edge.
        EXPECT_EQ(changed(image, 12 + 120 + 10, 12 + 160 - 8, 6, bottom), !collapsed);
        // Frame 1 and 2 hold the image but do not end the exposure: nothing is written in them.
        EXPECT_FALSE(changed(image, 12 + 40 + 9, 12 + 120 - 9, 10, bottom - 8));
        // The repeat count "3" right of frame 7's repeat mark.
        EXPECT_EQ(changed(image, 12 + 280 + 2, 12 + 280 + 20, kMiddle + 2, bottom), !collapsed);
    }
}

// Stands in for the icon theme: 3 x 5 opaque icons, one colour per loop icon name.
cRGBABlock* LoadLoopIcon(const cWString& name) {
    static const char16_t* const kNames[] = {u"LayerLoopNone.dip",         u"LayerLoopRepeatAfter.dip",
                                             u"LayerLoopPingPong.dip",     u"LayerLoopHoldAfter.dip",
                                             u"LayerLoopRepeatBefore.dip", u"LayerLoopHoldBefore.dip"};
    // An icon is built on its first request and kept for the rest of the run, so each later
    // request for that name gets the same pointer. A name outside the list gets null.
    static cRGBABlock* icons[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        if (name == cWString(kNames[i])) {
            if (icons[i] == nullptr) {
                icons[i] = new cRGBABlock(3, 5);
                // LoopIconColour repeats this formula for the expected values, so the two must
                // change together. Index 0 gives 0xff202020 and index 5 gives 0xffc0c0c0, which
                // stays clear of a carry between channels.
                const uint32_t colour = 0xff000000u | uint32_t(i + 1) * 0x202020u;
                icons[i]->Fill(&colour);
            }
            return icons[i];
        }
    }
    return nullptr;
}

uint32_t LoopIconColour(int32_t index) {
    return 0xff000000u | uint32_t(index + 1) * 0x202020u;
}

TEST(TimelineBarDrawing, LoopIconsBesideTheBarByBehaviour) {
    cScaleGuard scale(1);
    SetThemeIconLoader(&LoadLoopIcon);
    struct cCase {
        int32_t type;
        bool shown;
        int32_t before;
        int32_t after;
        int32_t scroll;
        int32_t beforeIcon; // index in LoadLoopIcon's names, -1 none drawn
        int32_t afterIcon;
    };
    // Behaviours 1 and 3 have one icon for each side of the bar, while 0 and 2 share a single icon
    // between the sides. Scribbles layers and hidden layers expect none, whatever their behaviours
    // are.
    const cCase cases[] = {
        {cLayer::kTypeSequence, true, 0, 0, 0, 0, 0},    {cLayer::kTypeSequence, true, 1, 3, 0, 4, 3},
        {cLayer::kTypeImage, true, 3, 2, 0, 5, 2},       {cLayer::kTypeImage, true, 2, 1, 0, 2, 1},
        {cLayer::kTypeImage, true, 0, 1, 250, -1, 1}, // the bar lies left of the view; its after icon still shows
        {cLayer::kTypeScribbles, true, 1, 1, 0, -1, -1}, {cLayer::kTypeSequence, false, 1, 1, 0, -1, -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " before " << c.before << " after " << c.after);
        cBarRow row = SequenceRow(3, 5, 1.0, c.scroll);
        row.mType = c.type;
        // The fade bits 0x20 and 0x40 stay unset although the cases have behaviours. The icons
        // must follow the row's type and behaviour numbers and not these flags.
        row.mFlags = c.type == cLayer::kTypeImage ? 0x10 : 2 | 0x10;
        row.mShown = c.shown;
        row.mPreBehaviour = c.before;
        row.mPostBehaviour = c.after;
        cRGBABlock image(500, 60);
        DrawLayerRow(image, row, nullptr);
        const int32_t left = 120 - c.scroll;
        const int32_t right = 240 - c.scroll;
        // Bar rows 1..40: a 5-high icon is centred over rows 18..22.
        if (c.afterIcon >= 0) {
            // The after icon begins 15 columns right of the bar's last column and is 3 wide, so 15
            // and 17 are its outer columns and 18 is free. The before icon mirrors this at 15 to
            // 17 columns left of the bar.
            EXPECT_EQ(At(image, right + 15, 18), LoopIconColour(c.afterIcon));
            EXPECT_EQ(At(image, right + 17, 22), LoopIconColour(c.afterIcon));
            EXPECT_NE(At(image, right + 18, 20), LoopIconColour(c.afterIcon));
            EXPECT_NE(At(image, right + 15, 17), LoopIconColour(c.afterIcon));
        } else if (right + 15 >= 0) {
            EXPECT_NE(At(image, right + 15, 20) >> 24, 0u);
            EXPECT_NE(At(image, right + 16, 20) & 0xffffff, 0x202020u * uint32_t(c.after + 1));
        }
        if (c.beforeIcon >= 0) {
            EXPECT_EQ(At(image, left - 15, 20), LoopIconColour(c.beforeIcon));
            EXPECT_EQ(At(image, left - 17, 20), LoopIconColour(c.beforeIcon));
            EXPECT_NE(At(image, left - 14, 20), LoopIconColour(c.beforeIcon));
            EXPECT_NE(At(image, left - 18, 20), LoopIconColour(c.beforeIcon));
        } else if (left - 15 >= 0) {
            EXPECT_NE(At(image, left - 16, 20), LoopIconColour(4));
        }
    }
    SetThemeIconLoader(nullptr);
}

TEST(TimelineBarDrawing, XSheetHandlesCarryRedSquaresAndNoTrimHandles) {
    cScaleGuard scale(1);
    cFakeFrames frames;
    frames.mStarts = {0, 2};
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(testing::Message() << "locked " << locked);
        cBarRow row = SequenceRow(0, 3, 1.0, -20);
        row.mType = cLayer::kTypeXSheet;
        // Thumbnails without end handles, the word LayerBarFlags gives an XSheet layer without
        // behaviours. The exposures keep their own handles, and the lock takes those away too.
        row.mFlags = 0x80;
        row.mLocked = locked;
        cRGBABlock image(300, 60);
        DrawLayerRow(image, row, &frames);
        const int32_t x = InteriorLeft(row) + 80; // frame 2 starts an exposure
        // Start handle inner square (x + 1 .. x + 6, 4 .. 9): the red square sits at its centre.
        EXPECT_EQ(At(image, x + 3, kInteriorTop + 3) == 0xffff0000u, !locked);
        // The inner square spans offsets 1 to 6, so 3 and 4 are its two centre columns. Its corner
        // at offset 1 keeps the ordinary handle colour around the red.
        EXPECT_EQ(At(image, x + 4, kInteriorTop + 4) == 0xffff0000u, !locked);
        EXPECT_EQ(At(image, x + 1, kInteriorTop + 1) == GetSchemeColor(31), !locked);
        // End handle of the exposure before (x - 6 .. x - 1, 32 .. 37).
        EXPECT_EQ(At(image, x - 4, kInteriorBottom - 4) == 0xffff0000u, !locked);
        // No trim handles left of the bar.
        EXPECT_EQ(At(image, 20 - 2, 30), GetSchemeColor(45));
    }
}

TEST(TimelineBarDrawing, HundredThousandFramesVisitOnlyVisibleFrames) {
    cScaleGuard scale(1);
    cFakeFrames frames;
    for (int32_t f = 0; f < 100000; f += 3) {
        frames.mStarts.insert(f);
    }
    struct cCase {
        double zoom;
        int32_t scroll;
    };
    frames.mThumbnails = true;
    // The scrolls put the left edge at the layer's start, at frame 50000 and 200 pixels before the
    // layer's end. Zoom 0.001 makes a frame 0.04 pixels wide, so about 10000 frames share the 400
    // columns, and the walk is bounded by what is visible and not by a fixed number.
    const cCase cases[] = {{1.0, 0}, {1.0, 2000000}, {0.5, 1999000}, {0.1, 300000}, {1.0, 3999800}, {0.001, 0}};
    for (const bool allIcons : {false, true}) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "zoom " << c.zoom << " scroll " << c.scroll << " all icons " << allIcons);
            // One source serves all the cases, so its records are emptied before each drawing and
            // the limits below apply to that drawing alone.
            frames.mAsked.clear();
            frames.mQuestions = 0;
            frames.mStartQuestions = 0;
            frames.mNumberQuestions = 0;
            frames.mThumbnailQuestions = 0;
            cBarRow row = SequenceRow(0, 99999, c.zoom, c.scroll);
            row.mAllIcons = allIcons;
            row.mThumbnailWidth = 20;
            row.mThumbnailHeight = 12;
            cRGBABlock image(400, 60);
            const int32_t visited = DrawLayerRow(image, row, &frames);
            const double w = nG::FrameWidth(c.zoom);
            const int32_t x0 = InteriorLeft(row);
            // The frames whose pixels reach into the image: the exposures are laid out from the interior's left
            // edge, the names from the bar's (two pixels further left).
            int32_t expected = 0;
            int32_t lowest = -1;
            int32_t highest = -1;
            for (int32_t i = 0; i < 100000; ++i) {
                const int32_t x = x0 + int32_t(i * w);
                // A frame counts as soon as any part of it may touch the image: its end is at
                // column 0 or later and its start is before column 400. At zoom 1 without scroll
                // the interior starts at 2, so frames 0 to 9 count and frame 10, at 402, does not.
                if (x + w >= 0 && x < 400) {
                    ++expected;
                    lowest = lowest < 0 ? i : lowest;
                }
                // The names start two pixels further left, so one more frame can come into view at
                // the right edge. The upper limit for the frames asked has to follow them and not
                // the exposures.
                if (x - 2 + w >= 0 && x - 2 < 400) {
                    highest = i;
                }
            }
            EXPECT_EQ(visited, expected);
            // Each visible frame is asked about itself and the next one (where its exposure ends) by the exposures,
            // once more by the names and the thumbnails, and its exposure's name and thumbnail; nothing else.
            EXPECT_LE(frames.mQuestions, int64_t(expected) * (allIcons ? 8 : 6) + 8);
            EXPECT_LE(frames.mStartQuestions, 1);
            EXPECT_LE(frames.mNumberQuestions, 1);
            // Exposures are 3 frames long, so a thumbnail per exposure means a third of the
            // visible frames, plus one that may be cut at each end. Without the all-icons switch
            // it is the layer's first and last frames at most.
            EXPECT_LE(frames.mThumbnailQuestions, allIcons ? expected / 3 + 2 : 2);
            if (!frames.mAsked.empty()) {
                EXPECT_GE(*frames.mAsked.begin(), lowest);
                // One frame past the last visible one may be asked, because the end of an exposure
                // shows only in whether the next frame holds its image.
                EXPECT_LE(*frames.mAsked.rbegin(), highest + 1);
            }
        }
    }
}

TEST(TimelineBarDrawing, ThumbnailsPlacedAtTheEndsOrPerExposure) {
    cScaleGuard scale(1);
    // Bar interior rows 3..38; a 20 x 12 thumbnail is centred over rows 15..26. Row 20 is probed, clear of the
    // exposure handles (top and bottom corners).
    struct cCase {
        const char* name;
        bool allIcons;
        bool collapsed;
        double zoom;
        int32_t scroll;
        std::vector<int32_t> starts;
        // Probes: x relative to the interior's left edge, and the frame whose thumbnail shows there (-1: none).
        std::vector<std::pair<int32_t, int32_t>> probes;
    };
    const cCase cases[] = {
        // Frames 0..9, 40 pixels each: interior 2..398; the last frame's thumbnail ends one pixel inside it.
        {"ends", false, false, 1.0, 0, {0, 4, 5}, {{5, 0}, {19, 0}, {20, -1}, {160 + 5, -1}, {395, 9}, {376, 9}}},
        {"ends scrolled", false, false, 1.0, 100, {0, 4, 5}, {{5, 0}, {395, 9}, {374, -1}}},
        {"each exposure", true, false, 1.0, 0, {0, 4, 5}, {{5, 0}, {85, -1}, {165, 4}, {205, 5}, {395, -1}}},
        // An exposure starting left of the image has none; the next one's is drawn.
        {"first off the left", true, false, 1.0, 10, {0, 4, 5}, {{15, -1}, {165, 4}}},
        // Below the detail zoom (4-pixel frames) a thumbnail starting inside the one before is left out: 0 and 5.
        {"sparse", true, false, 0.1, -50, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, 0}, {13, 0}, {22, 5}, {30, 5}}},
        {"all icons collapsed", true, true, 1.0, 0, {0, 4, 5}, {{5, -1}, {165, -1}}},
    };
    cFakeFrames frames;
    frames.mThumbnails = true;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        frames.mStarts = std::set<int32_t>(c.starts.begin(), c.starts.end());
        cBarRow row = SequenceRow(0, 9, c.zoom, c.scroll);
        row.mAllIcons = c.allIcons;
        row.mCollapsed = c.collapsed;
        row.mThumbnailWidth = 20;
        row.mThumbnailHeight = 12;
        cRGBABlock image(600, c.collapsed ? 22 : 60);
        DrawLayerRow(image, row, &frames);
        const int32_t a = InteriorLeft(row);
        // Row 10 of a collapsed row and row 20 of an expanded one are both about the middle of the
        // bar, where a thumbnail would be.
        const int32_t y = c.collapsed ? 10 : 20;
        for (const auto& [dx, frame] : c.probes) {
            SCOPED_TRACE(testing::Message() << "x " << a + dx);
            if (a + dx < 0 || a + dx >= 600) {
                continue;
            }
            const uint32_t pixel = At(image, a + dx, y);
            if (frame >= 0) {
                EXPECT_EQ(pixel, cFakeFrames::ThumbnailColour(frame));
            } else {
                // A place without a thumbnail may show the interior or a separator, so no single
                // colour is expected. Comparing with the colours of all ten frames also catches a
                // thumbnail drawn at the wrong place.
                for (int32_t f = 0; f <= 9; ++f) {
                    EXPECT_NE(pixel, cFakeFrames::ThumbnailColour(f)) << "frame " << f;
                }
            }
        }
    }
}

TEST(TimelineBarDrawing, ThumbnailsOnlyForThumbnailKindsWithTheBackgroundBehind) {
    cScaleGuard scale(1);
    cFakeFrames frames;
    frames.mThumbnails = true;
    frames.mStarts = {0, 4};
    frames.mClearThumbnails = {4};
    struct cCase {
        int32_t type;
        int32_t flags;
        bool thumbnails;
    };
    // Kind 2 is enough for thumbnails: the Sequence row has them without the 0x80 flag, while the
    // XSheet row gets them through that flag. Image and Video rows stay without although the
    // all-icons switch is on.
    const cCase cases[] = {{cLayer::kTypeSequence, 2 | 0x10, true},
                           {cLayer::kTypeXSheet, 0x80, true},
                           {cLayer::kTypeImage, 0x10, false},
                           {cLayer::kTypeVideo, 1, false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        cBarRow row = SequenceRow(0, 9, 1.0, 0);
        row.mType = c.type;
        row.mFlags = c.flags;
        row.mAllIcons = true;
        row.mThumbnailWidth = 20;
        row.mThumbnailHeight = 12;
        // The two colours differ so that the plain background can be told from a pattern: with
        // this flag the first colour alone must show through.
        row.mBackground = {0xffff0000u, 0xff0000ffu, kBackgroundPlain};
        cRGBABlock image(500, 60);
        DrawLayerRow(image, row, &frames);
        const int32_t a = InteriorLeft(row);
        EXPECT_EQ(At(image, a + 10, 20) == cFakeFrames::ThumbnailColour(0), c.thumbnails);
        // Frame 4's thumbnail is transparent: the clip's plain background shows through it.
        EXPECT_EQ(At(image, a + 170, 20) == 0xffff0000u, c.thumbnails);
    }
}

TEST(TimelineBarDrawing, ThumbnailSizeFitsTheFrameShape) {
    struct cCase {
        int32_t width;
        int32_t height;
        double aspect;
        int32_t side;
        int32_t thumbnailWidth;
        int32_t thumbnailHeight;
    };
    // The pixel aspect stretches the height. For 720 x 576 at 1.0667 the height counts as 614.4,
    // and 80 x 614.4 / 720 is cut to 68. For 640 x 480 at 2.0 the height of 960 is the longer
    // side, which leaves 40 x 640 / 960, cut to 26. A side that would come out as 0, as for 4000 x
    // 1, becomes 1.
    const cCase cases[] = {
        {1920, 1080, 1.0, 40, 40, 22},  {1080, 1920, 1.0, 40, 22, 40}, {100, 100, 1.0, 40, 40, 40},
        {720, 576, 1.0667, 80, 80, 68}, {4000, 1, 1.0, 40, 40, 1},     {1, 4000, 1.0, 40, 1, 40},
        {640, 480, 2.0, 40, 26, 40},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " aspect " << c.aspect);
        int32_t w = 0;
        int32_t h = 0;
        BarThumbnailSize(c.width, c.height, c.aspect, c.side, w, h);
        EXPECT_EQ(w, c.thumbnailWidth);
        EXPECT_EQ(h, c.thumbnailHeight);
    }
}

// Columns of the bar line (rows top..bottom) where the two images differ.
std::vector<int32_t> DifferingColumns(const cRGBABlock& a, const cRGBABlock& b, int32_t top, int32_t bottom) {
    // Columns come out in ascending order and once each, since the search leaves a column at its
    // first difference. A caller can therefore take front and back as the left and right ends of
    // what was drawn. The second image must be at least as wide as the first.
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < a.Width(); ++x) {
        for (int32_t y = top; y <= bottom; ++y) {
            if (At(a, x, y) != At(b, x, y)) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

bool InkBetween(const cRGBABlock& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t background) {
    for (int32_t y = y0; y <= y1; ++y) {
        // Columns are cut to the image, so an exposure may reach past either edge, while the rows
        // must lie inside it. A range that is empty after the cut answers false.
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, image.Width() - 1); ++x) {
            if (At(image, x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

TEST(TimelineBarDrawing, ExposureNamesTickedAndClippedToTheirExposures) {
    cScaleGuard scale(1);
    if (!InitTextRenderer()) {
        GTEST_SKIP() << "no interface font";
    }
    // Exposures [0, 2], [3, 3], [4, 7], [8, 9]; the bar line is rows 40..58 of an expanded row.
    struct cCase {
        double zoom;
        int32_t scroll;
    };
    const cCase cases[] = {{1.0, 0}, {1.0, 130}, {0.5, -20}, {0.3, 0}, {1.0, 260}};
    cFakeFrames frames;
    frames.mStarts = {0, 3, 4, 8};
    frames.mNames = {{0, u"Alpha"}, {8, u"A name far too long for two frames at any of these zooms"}};
    const uint32_t background = GetSchemeColor(45);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
        const cBarRow row = SequenceRow(0, 9, c.zoom, c.scroll);
        cRGBABlock image(700, 60);
        DrawLayerRow(image, row, &frames);
        const double w = nG::FrameWidth(c.zoom);
        const int32_t x0 = -c.scroll;
        // The four starts and the end of the layer, so that each exposure's end is the next entry.
        // The last exposure ends at frame 10, one past the last frame.
        const int32_t bounds[] = {0, 3, 4, 8, 10};
        for (int32_t k = 0; k < 4; ++k) {
            // Measured from the bar's outer left edge without the two outline pixels, unlike the
            // exposures inside the bar.
            const int32_t x = x0 + int32_t(bounds[k] * w);
            const int32_t end = x0 + int32_t(bounds[k + 1] * w);
            SCOPED_TRACE(testing::Message() << "exposure " << bounds[k] << " from " << x << " to " << end);
            // An exposure that starts outside the image has its tick outside too, so there is
            // nothing to look for.
            if (x < 0 || x >= 700) {
                continue;
            }
            // The tick from the bar line's top (the bar's bottom row) to its middle row, then the label inside the
            // exposure.
            EXPECT_EQ(At(image, x, 41), GetSchemeColor(16));
            EXPECT_EQ(At(image, x, 49), GetSchemeColor(16));
            EXPECT_NE(At(image, x, 51), GetSchemeColor(16));
            EXPECT_TRUE(InkBetween(image, x + 2, end - 1, 41, 58, background));
        }
        // Nothing of the last (long) name beyond its exposure's end, nor anywhere right of the bar.
        const int32_t barEnd = x0 + int32_t(10 * w);
        EXPECT_FALSE(InkBetween(image, barEnd + 1, 699, 41, 58, background));
        // An unnamed exposure shows its number with a dot, counted from the layer's first exposure even when the
        // view starts later.
        cFakeFrames numbered = frames;
        // Exposures 3 and 4 are the second and third of the layer, and writing those numbers out
        // as names must give the same pixels. With scroll 130 exposure 3 starts at -10, and
        // exposure 4 still has to be numbered 3.
        numbered.mNames[3] = u"2.";
        numbered.mNames[4] = u"3.";
        cRGBABlock expected(700, 60);
        DrawLayerRow(expected, row, &numbered);
        EXPECT_TRUE(DifferingColumns(image, expected, 40, 58).empty());
        EXPECT_LE(frames.mNumberQuestions, 1);
        // The source is used for the next case as well, where the limit of one question applies
        // afresh.
        frames.mNumberQuestions = 0;
    }
}

TEST(TimelineBarDrawing, NarrowExposuresAndCollapsedRowsShowNoNames) {
    cScaleGuard scale(1);
    cFakeFrames frames;
    frames.mStarts = {0, 3, 4, 8};
    frames.mNames = {{0, u"Alpha"}, {3, u"Beta"}};
    // At zoom 0.08 a frame is 3.2 pixels: exposure [3, 3] spans 3 pixels, too narrow for its name and tick.
    const cBarRow row = SequenceRow(0, 9, 0.08, 0);
    cRGBABlock image(200, 60);
    DrawLayerRow(image, row, &frames);
    EXPECT_EQ(At(image, 0, 44), GetSchemeColor(16));
    EXPECT_NE(At(image, 9, 44), GetSchemeColor(16));
    // The exposure of frames 4 to 7 starts at 4 x 3.2 = 12.8, cut to column 12, and is 13 pixels
    // wide, which is enough for a tick.
    EXPECT_EQ(At(image, 12, 44), GetSchemeColor(16));
    // A collapsed row has no bar line: nothing is drawn below the bar.
    cBarRow collapsed = SequenceRow(0, 9, 1.0, 0);
    collapsed.mCollapsed = true;
    cRGBABlock small(500, 22);
    DrawLayerRow(small, collapsed, &frames);
    EXPECT_EQ(At(small, 0, 20), GetSchemeColor(45));
    EXPECT_EQ(At(small, 120, 20), GetSchemeColor(45));
}

// An animation panel of tracks with keys at frames; every key-time question is counted.
class cFakePanel final : public nAnimPanels::cAnimPanel {
public:
    // The drawing counts tracks from 1 and the vector from 0, hence the track - 1 below. The keys
    // of a track must be listed in time order, because the drawing stops at the first key right of
    // the image.
    std::vector<std::vector<std::pair<double, bool>>> mTracks; // keys (time, selected) of tracks 1, 2, ...
    double mTime = 0.0;
    // Counts the questions about key times alone. Questions about selection or the number of keys
    // are left out of the limit.
    int32_t mKeyQuestions = 0;

    double GetTime() override { return mTime; }
    void SetTime(double time) override { mTime = time; }
    int32_t GetTrackCount() override { return int32_t(mTracks.size()); }
    int32_t GetKeyCount(int32_t track) override {
        // A track number out of range has no keys. The time and selection answers below have no
        // such check and rely on a track from 1 to the track count and a key below that track's
        // count.
        return track >= 1 && track <= GetTrackCount() ? int32_t(mTracks[track - 1].size()) : 0;
    }
    double GetKeyTime(int32_t track, int32_t key) override {
        ++mKeyQuestions;
        return mTracks[track - 1][key].first;
    }
    bool IsKeySelected(int32_t track, int32_t key) override { return mTracks[track - 1][key].second; }
    void SelectKey(int32_t, int32_t, int32_t) override {}
};

TEST(TimelineBarDrawing, KeyMarksAtTheirFramesOnTheCurrentRow) {
    cScaleGuard scale(1);
    // Summary line rows 59..75 (centre 67); with the tracks expanded, track lines at 78 and 97 (centres 86, 105).
    struct cCase {
        double zoom;
        int32_t scroll;
        bool expanded;
    };
    const cCase cases[] = {{1.0, 0, true}, {1.0, 0, false}, {0.5, -30, true}, {0.25, 40, false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll << " expanded " << c.expanded);
        cFakePanel panel;
        panel.mTracks = {{{2, false}, {5, true}, {9, false}}, {{4, false}}};
        panel.mTime = 6;
        cBarRow row = SequenceRow(0, 20, c.zoom, c.scroll);
        row.mCurrent = true;
        row.mAnimPanel = &panel;
        row.mTracksExpanded = c.expanded;
        // The lines repeat every 19 rows from row 59, and one more row is the line at the bottom:
        // 59 + 19 + 1 = 79 with the summary alone, 59 + 3 x 19 + 1 = 117 with two tracks below it.
        cRGBABlock image(600, c.expanded ? 117 : 79);
        cBarRowOutcome outcome;
        DrawLayerRow(image, row, nullptr, &outcome);
        const double w = nG::FrameWidth(c.zoom);
        // The middle of the key's frame, with the scroll taken off after the cut to a whole
        // column: key 2 at zoom 1 is at 2.5 x 40 = 100.
        auto keyX = [&](double k) { return int32_t((k + 0.5) * w) - c.scroll; };
        const uint32_t plain = GetSchemeColor(17);
        const uint32_t selected = GetSchemeColor(34);
        for (const auto& [k, track, isSelected] : std::vector<std::tuple<double, int32_t, bool>>{
                 {2, 1, false}, {5, 1, true}, {9, 1, false}, {4, 2, false}}) {
            SCOPED_TRACE(testing::Message() << "key " << k << " track " << track);
            const int32_t x = keyX(k);
            if (x < 4 || x + 4 >= 600) {
                continue;
            }
            const uint32_t colour = isSelected ? selected : plain;
            // The plus sign has arms of 3 pixels around its centre, so 3 is the last coloured
            // offset and 4 must be free again.
            EXPECT_EQ(At(image, x, 67), colour);
            EXPECT_EQ(At(image, x - 3, 67), colour);
            EXPECT_EQ(At(image, x + 3, 67), colour);
            EXPECT_EQ(At(image, x, 64), colour);
            EXPECT_EQ(At(image, x, 70), colour);
            EXPECT_NE(At(image, x + 4, 67), colour);
            if (c.expanded) {
                const int32_t centre = track == 1 ? 86 : 105;
                EXPECT_EQ(At(image, x + 3, centre), colour);
                EXPECT_EQ(At(image, x, centre - 3), colour);
            }
        }
        // The summary bar spans the keys with 10 pixels to spare, and the gestures learn its range.
        EXPECT_TRUE(outcome.mKeyBar);
        // At zoom 1 the first key is centred at 100 and the last at 380, which gives a range of 90
        // to 391. The scroll and the margin go in before the cut to a whole number, unlike in
        // keyX.
        EXPECT_EQ(outcome.mKeyBarLeft, int32_t(2.5 * w - c.scroll - 10));
        EXPECT_EQ(outcome.mKeyBarRight, int32_t(9.5 * w - c.scroll + 11));
        if (outcome.mKeyBarLeft >= 0) {
            EXPECT_EQ(At(image, outcome.mKeyBarLeft, 67), GetSchemeColor(16));
        }
        // The panel's time cursor is drawn before the lines, which cover it: it shows in the gaps between them,
        // down to the last track's line when expanded, else over one pitch.
        const int32_t cursor = keyX(6);
        if (cursor >= 0 && cursor < 600) {
            EXPECT_NE(At(image, cursor, 60), selected);
            // A line fills 17 of its 19 rows, which leaves two open below it. Rows 76 and 77 are
            // the gap below the summary line, and row 95 is the one below the first track.
            EXPECT_EQ(At(image, cursor, 59 + 17), selected);
            EXPECT_EQ(At(image, cursor, 59 + 18), selected);
            if (c.expanded) {
                EXPECT_EQ(At(image, cursor, 59 + 36), selected);
                // Row 113 is the last row of the second track's line (97 to 113), and there the
                // line's own colour must cover the cursor.
                EXPECT_EQ(At(image, cursor, 59 + 54), GetSchemeColor(24));
            }
        }
    }
}

TEST(TimelineBarDrawing, KeyTracksOnlyOnTheCurrentRowAndOnlyKeysInView) {
    cScaleGuard scale(1);
    cFakePanel panel;
    panel.mTracks.resize(1);
    for (int32_t k = 0; k < 100000; ++k) {
        panel.mTracks[0].push_back({double(k), false});
    }
    for (const bool current : {true, false}) {
        SCOPED_TRACE(testing::Message() << "current " << current);
        cBarRow row = SequenceRow(0, 99999, 1.0, 2000000);
        row.mCurrent = current;
        row.mAnimPanel = &panel;
        row.mCurrentFrame = 50003;
        panel.mKeyQuestions = 0;
        cRGBABlock image(400, 79);
        cBarRowOutcome outcome;
        DrawLayerRow(image, row, nullptr, &outcome);
        EXPECT_EQ(outcome.mKeyBar, current);
        // The visible keys (10 frames of 40 pixels), the halving search and the first and last keys.
        EXPECT_LE(panel.mKeyQuestions, current ? 2 * (12 + 20) + 4 : 0);
        // The scroll puts frame 50000 at the left edge, and its key is centred at 50000.5 x 40 -
        // 2000000 = 20.
        EXPECT_EQ(At(image, 20, 67) == GetSchemeColor(17), current);
    }
    // Without keys the summary range surrounds the current frame.
    cFakePanel empty;
    empty.mTracks.resize(2);
    cBarRow row = SequenceRow(0, 9, 1.0, 0);
    row.mCurrent = true;
    row.mAnimPanel = &empty;
    row.mCurrentFrame = 3;
    cRGBABlock image(400, 79);
    cBarRowOutcome outcome;
    DrawLayerRow(image, row, nullptr, &outcome);
    EXPECT_TRUE(outcome.mKeyBar);
    // Frame 3 is centred at 3.5 x 40 = 140, and the usual margins of 10 and 11 make 130 and 151.
    EXPECT_EQ(outcome.mKeyBarLeft, 130);
    EXPECT_EQ(outcome.mKeyBarRight, 151);
}

// The text kernels behind the processor-feature switch draw every bar bit-exactly as the plain ones: rows of each
// layer kind at zooms 1, 0.25 and 0.05, with names and numbers cut at both image edges, repeats, marks, keys, the
// selection and the insertion preview, on opaque and on see-through pixels (a hidden colour group).
TEST(TimelineBarDrawing, TextKernelsDrawTheSameBarsAsThePlainOnes) {
    cScaleGuard scale(1);
    ASSERT_TRUE(InitTextRenderer());
    // The processor-feature switch is shared by the process. The destructor puts the old value
    // back on every way out of the test, also when an assertion ends it early.
    struct cKernelGuard {
        bool sse = nOS::UseSSE();
        ~cKernelGuard() { nOS::SetUseSSE(sse); }
    } kernels;
    cFakeFrames frames;
    // The step depends on the frame, so exposures of 1, 2 and 4 frames take turns: starts 0, 1, 3,
    // 7, 8, 10, 14 and so on. Wide and narrow exposures thus meet both image edges at the
    // different scrolls.
    for (int32_t f = 0; f < 400; f += (f % 7) + 1) {
        frames.mStarts.insert(f);
    }
    frames.mMarks = {{3, 2}, {12, 7}, {40, 12}, {41, 5}};
    frames.mRepeats = {{10, 3}, {11, 3}, {25, 12}, {26, 12}, {27, 12}};
    frames.mNames = {{0, u"Walk cycle"}, {8, u"Jump"}, {15, u"A much longer name than fits"}, {23, u"x"}};
    cFakePanel panel;
    panel.mTracks = {{{2, false}, {5, true}, {30, false}}, {{4, false}, {60, true}}};
    panel.mTime = 6;
    struct cCase {
        int32_t type;
        double zoom;
        int32_t scroll;
        bool collapsed;
        bool locked;
        bool current; // with the selection, the keys and the insertion preview
        bool groupHidden;
    };
    const cCase cases[] = {
        {cLayer::kTypeSequence, 1.0, 0, false, false, false, false},
        {cLayer::kTypeSequence, 1.0, 37, false, false, true, false},
        {cLayer::kTypeSequence, 0.25, -15, false, false, false, false},
        {cLayer::kTypeSequence, 0.25, 123, false, false, true, false},
        {cLayer::kTypeSequence, 0.05, 3, false, false, false, false},
        {cLayer::kTypeSequence, 1.0, 0, true, false, false, false},
        {cLayer::kTypeSequence, 1.0, 5, false, true, true, false},
        {cLayer::kTypeSequence, 0.25, 11, false, false, false, true},
        {cLayer::kTypeScribbles, 1.0, 19, false, false, false, false},
        {cLayer::kTypeScribbles, 0.25, 0, false, false, true, false},
        {cLayer::kTypeXSheet, 1.0, 29, false, false, false, false},
        {cLayer::kTypeXSheet, 0.25, -7, false, false, true, false},
        {cLayer::kTypeXSheet, 0.05, 0, false, false, false, false},
        {cLayer::kTypeVideo, 1.0, 0, false, false, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " zoom " << c.zoom << " scroll " << c.scroll);
        cBarRow row = SequenceRow(0, 399, c.zoom, c.scroll);
        row.mType = c.type;
        row.mFlags = c.type == cLayer::kTypeXSheet  ? nBarFlags::kThumbnails
                     : c.type == cLayer::kTypeVideo ? 1
                                                    : 2 | nBarFlags::kEndHandles;
        row.mCollapsed = c.collapsed;
        row.mLocked = c.locked;
        row.mGroupHidden = c.groupHidden;
        row.mBookmarks = {6, 30};
        row.mMarkInEnabled = true;
        row.mMarkIn = 2;
        if (c.current) {
            row.mCurrent = true;
            row.mSelectionActive = true;
            row.mSelectionStart = 4;
            row.mSelectionEnd = 9;
            row.mAnimPanel = &panel;
            row.mInsertHere = true;
            row.mInsertFrame = 12;
            row.mInsertCount = 3;
            row.mInsertMode = 1;
        }
        // The current rows need the taller image of 79 rows for the key summary line, since their
        // tracks are not expanded.
        const int32_t height = c.collapsed ? 20 : c.current ? 79 : 60;
        cRGBABlock plain(700, height);
        cRGBABlock fast(700, height);
        nOS::SetUseSSE(false);
        DrawLayerRow(plain, row, &frames);
        nOS::SetUseSSE(true);
        DrawLayerRow(fast, row, &frames);
        // The differences are added up and checked once, so a faulty kernel gives one message for
        // a case and not one for each of its many thousand pixels.
        int32_t differing = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < 700; ++x) {
                differing += At(plain, x, y) != At(fast, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(TimelineBarDrawing, InsertionPreviewByModeLockAndPopupSwitch) {
    cScaleGuard scale(1);
    const bool text = InitTextRenderer();
    // Texts of distinct widths, so that the label drawn tells which text it is.
    const std::pair<uint32_t, const char16_t*> texts[] = {
        {60365, u"W"}, {10086261, u"WWW"}, {10086260, u"WWWWW"}, {10086262, u"WWWWWWW"}};
    // Installs the texts just before the labelled drawing. They are freed right after it, so that
    // the next case's comparison image is again drawn without them. The narrow copy takes one byte
    // per character, which is enough for these plain letters.
    auto setTexts = [&] {
        for (const auto& [id, t] : texts) {
            const std::u16string wide(t);
            const std::string narrow(wide.begin(), wide.end());
            SetLocalizedText(nullptr, id, narrow.c_str(), 0, cWString(t));
        }
    };
    struct cCase {
        const char* name;
        bool locked;
        bool popup;
        int32_t mode;
        bool shade;
        bool redLine;
        int32_t textIndex; // in texts, -1: no label
    };
    // The three known modes shade the target frames and carry a text each, and inserting adds the
    // red line. The popup switch drops the label but keeps shade and line. A locked row shows a
    // text of its own and nothing else, and an unknown mode is left with the shade.
    const cCase cases[] = {
        {"copy", false, false, 0, true, false, 1},   {"insert", false, false, 1, true, true, 2},
        {"move", false, false, 2, true, false, 3},   {"popup", false, true, 1, true, true, -1},
        {"locked", true, false, 1, false, false, 0}, {"other mode", false, false, 7, true, false, -1},
    };
    cFakeFrames frames;
    frames.mStarts = {0};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cBarRow row = SequenceRow(0, 9, 1.0, 0);
        row.mLocked = c.locked;
        cRGBABlock plain(500, 60);
        DrawLayerRow(plain, row, &frames);
        row.mInsertHere = true;
        row.mInsertFrame = 2;
        row.mInsertCount = 3;
        row.mInsertMode = c.mode;
        row.mDnDImagePopup = c.popup;
        cRGBABlock unlabelled(500, 60);
        // Has the preview but no label, so the columns that differ from the labelled image are the
        // label and nothing more.
        DrawLayerRow(unlabelled, row, &frames);
        setTexts();
        cRGBABlock image(500, 60);
        DrawLayerRow(image, row, &frames);
        FreeAllLocalizedTextTables();
        // Frames 2..4: x 80..200 over the bar and its line (rows 0..58).
        for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{150, 20}, {199, 45}, {120, 0}}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            // The tint has alpha 0x80 and channels already multiplied by it. The probes cover the
            // top row, the bar and the bar line, all right of the red line and inside frames 2 to
            // 4.
            EXPECT_EQ(At(unlabelled, x, y), c.shade ? Over(At(plain, x, y), 0x80806060) : At(plain, x, y));
        }
        EXPECT_EQ(At(image, 79, 20), At(plain, 79, 20));
        EXPECT_EQ(At(image, 201, 20), At(plain, 201, 20));
        EXPECT_EQ(At(image, 81, 30) == 0xffff0000u, c.redLine);
        EXPECT_EQ(At(image, 82, 58) == 0xffff0000u, c.redLine);
        // The label starts two pixels right of the preview's edge, its baseline on the row's bottom row.
        const std::vector<int32_t> inked = DifferingColumns(image, unlabelled, 0, 59);
        if (text && c.textIndex >= 0) {
            ASSERT_FALSE(inked.empty());
            const std::u16string label(texts[c.textIndex].second);
            // The four texts have clearly different widths, so the right end of the ink tells them
            // apart. Up to 4 pixels less than the measured width are allowed, as the last letter
            // need not fill its own width.
            const int32_t width = MeasureText(label.data(), int32_t(label.size()));
            EXPECT_GE(inked.front(), 82);
            EXPECT_GE(inked.back(), 82 + width - 4);
            EXPECT_LE(inked.back(), 82 + width);
        } else {
            EXPECT_TRUE(inked.empty());
        }
    }
    FreeAllLocalizedTextTables();
}

class TimelineBarRows : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(8, 8, u"bars");
        RemoveAllLayers(mClip);
    }
    // As a member it holds the interface scale at 1 for the whole test, set-up included, and puts
    // it back when the fixture is destroyed.
    cScaleGuard mScale{1};
};

TEST_F(TimelineBarRows, RowGatheredFromTheClipLayerAndView) {
    cLayer* image = AddSpanLayer(mClip, 8, cLayer::kTypeImage, 2, 6);
    cLayer* other = AddSpanLayer(mClip, 8, cLayer::kTypeImage, 0, 0);
    image->mFlags |= cLayer::kFlagLocked;
    image->mSmall = 1;
    image->mPostBehaviour = cLayer::kBehaviourRepeat;
    image->mColorGroup = 3;
    mClip->mColorGroups->SetColor(3, 0xff102030);
    mClip->mCurrentLayer = image;
    mClip->mMarks.Append(4);
    cTimelineViewState view;
    view.mZoom = 0.5;
    view.mHorizontalScroll = 17;
    // The pointer is on the other layer, so this row must not take the hover over as its own.
    view.mHoverLayer = other;
    const cBarRow row = MakeBarRow(mClip, image, view);
    EXPECT_EQ(row.mFlags, 0x10 | 0x20);
    EXPECT_EQ(row.mFirstFrame, 2);
    EXPECT_EQ(row.mLastFrame, 6);
    EXPECT_EQ(row.mGroupColour, 0xff102030u);
    EXPECT_TRUE(row.mCurrent);
    EXPECT_TRUE(row.mCollapsed);
    EXPECT_TRUE(row.mLocked);
    EXPECT_TRUE(row.mShown);
    EXPECT_FALSE(row.mHoverHere);
    EXPECT_EQ(row.mBookmarks, std::vector<int32_t>{4});
    EXPECT_DOUBLE_EQ(row.mZoom, 0.5);
    EXPECT_EQ(row.mScroll, 17);
    // The real layer's frames answer the drawing: an Image layer is one exposure.
    const cLayerBarFrames frames(image);
    cRGBABlock bar(300, 22);
    EXPECT_EQ(DrawLayerRow(bar, row, &frames), 0); // an Image layer's bar holds no exposures
}

TEST_F(TimelineBarRows, RowCarriesThumbnailsInsertionPreviewAndTracks) {
    cLayer* layer = AddSpanLayer(mClip, 8, cLayer::kTypeSequence, 0, 3);
    cLayer* other = AddSpanLayer(mClip, 8, cLayer::kTypeSequence, 0, 3);
    layer->mAllIcons = 1;
    mClip->mCurrentLayer = layer;
    mClip->mCurrentFrame = 2;
    mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
    mClip->mBackgroundColor1 = 0xff112233;
    cTimelineViewState view;
    view.mInsertLayer = layer;
    view.mInsertFrame = 1;
    view.mInsertCount = 2;
    view.mInsertMode = 2;
    cFakePanel panel;
    panel.mTracks = {{{1, false}, {3, false}}};
    // The active panel is shared by the process and this one lives on the stack, so the pointer
    // has to be cleared again before the test returns.
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineTracks tracks;
    tracks.mPanelActive = true;
    tracks.mExpanded = true;
    const cBarRow row = MakeBarRow(mClip, layer, view, tracks);
    EXPECT_TRUE(row.mAllIcons);
    EXPECT_EQ(row.mThumbnailWidth, 40); // an 8 x 8 clip
    EXPECT_EQ(row.mThumbnailHeight, 40);
    EXPECT_EQ(row.mBackground.mFlags, int32_t(cMultiProject::kBackgroundChecker));
    EXPECT_EQ(row.mBackground.mColor1, 0xff112233u);
    EXPECT_TRUE(row.mInsertHere);
    EXPECT_EQ(row.mInsertFrame, 1);
    EXPECT_EQ(row.mInsertCount, 2);
    EXPECT_EQ(row.mInsertMode, 2);
    EXPECT_EQ(row.mAnimPanel, &panel);
    EXPECT_TRUE(row.mTracksExpanded);
    EXPECT_EQ(row.mCurrentFrame, 2);
    // Another layer's row has neither the preview nor the tracks; without an active panel no row has tracks.
    const cBarRow otherRow = MakeBarRow(mClip, other, view, tracks);
    EXPECT_FALSE(otherRow.mInsertHere);
    EXPECT_EQ(otherRow.mAnimPanel, nullptr);
    // The timeline's own tracks have no active panel at this point. After the call to SetTracks
    // below, the same call must find the panel.
    EXPECT_EQ(MakeBarRow(mClip, layer, view).mAnimPanel, nullptr);
    // Without tracks given, the row takes the timeline's.
    GetTimelineLayers().SetTracks(tracks);
    EXPECT_EQ(MakeBarRow(mClip, layer, view).mAnimPanel, &panel);
    GetTimelineLayers().SetTracks(cTimelineTracks());
    // The row's refresh tells the view where the key summary lies.
    cRGBABlock image(300, 117);
    RefreshLayerRowImage(image, mClip, layer, view, tracks);
    // The keys at frames 1 and 3 are centred at 1.5 x 40 = 60 and 3.5 x 40 = 140.
    EXPECT_EQ(view.mKeyBarLeft, 60 - 10);
    EXPECT_EQ(view.mKeyBarRight, 140 + 11);
    nAnimPanels::SetActiveAnimPanel(nullptr);
}

TEST_F(TimelineBarRows, LayerFramesAnswerNamesNumbersAndThumbnails) {
    auto solid = [](uint32_t colour) {
        auto image = std::make_unique<cRGBABlock>(8, 8);
        image->Fill(&colour);
        return image;
    };
    const uint32_t colours[] = {0xff204080, 0xff802040, 0xff408020, 0xff101010, 0xffe0e0e0};
    cLayer* layer = NewTestLayer(
        mClip, 8, cLayer::kTypeSequence, "seq", 0, 4, [&](int32_t f) { return solid(colours[f]); },
        [&] { return solid(0); });
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
    layer->MakeExposure(1); // exposures [0, 1], [2], [3], [4]
    layer->SetImageName(3, cWString(u"Gamma"));
    const cLayerBarFrames frames(layer);
    EXPECT_EQ(frames.ImageName(3), cWString(u"Gamma"));
    EXPECT_TRUE(frames.ImageName(2).IsEmpty());
    struct cCase {
        int32_t frame;
        int32_t number;
        uint32_t thumbnail;
    };
    // Frame 1 holds the image of frame 0, so it answers that exposure's number and thumbnail, and
    // its own original colour must not appear. Frame 4 is in the fourth exposure because frames 0
    // and 1 count as one.
    const cCase cases[] = {{0, 1, colours[0]}, {1, 1, colours[0]}, {2, 2, colours[2]}, {4, 4, colours[4]}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        EXPECT_EQ(frames.ExposureNumber(c.frame), c.number);
        cRGBABlock thumbnail(4, 3);
        ASSERT_TRUE(frames.Thumbnail(c.frame, thumbnail));
        // The thumbnail is smaller than the layer's image and of another shape. Checking two
        // opposite corners shows that the image was scaled to fill it.
        EXPECT_EQ(At(thumbnail, 0, 0), c.thumbnail);
        EXPECT_EQ(At(thumbnail, 3, 2), c.thumbnail);
    }
}

} // namespace

namespace {

// A layer's frames asked one question at a time: the read-ahead is not passed on.
class cUnpreparedFrames final : public cBarFrameSource {
public:
    // Passes on each question but does not override Prepare, so the drawing's call ends in the
    // empty base method. The inner source's read-ahead stays unfilled, and it has to look each
    // frame up in the layer.
    explicit cUnpreparedFrames(const cLayer* layer) : mFrames(layer) {}
    bool HoldsPrevious(int32_t frame) const override { return mFrames.HoldsPrevious(frame); }
    uint32_t Mark(int32_t frame) const override { return mFrames.Mark(frame); }
    int32_t RepeatCount(int32_t frame) const override { return mFrames.RepeatCount(frame); }
    int32_t ExposureStart(int32_t frame) const override { return mFrames.ExposureStart(frame); }
    cWString ImageName(int32_t frame) const override { return mFrames.ImageName(frame); }
    int32_t ExposureNumber(int32_t frame) const override { return mFrames.ExposureNumber(frame); }
    bool Thumbnail(int32_t frame, cRGBABlock& thumbnail) const override { return mFrames.Thumbnail(frame, thumbnail); }

private:
    cLayerBarFrames mFrames;
};

} // namespace

TEST_F(TimelineBarRows, FramesReadAheadAnswerAndDrawAsFramesAskedOneByOne) {
    ASSERT_TRUE(InitTextRenderer());
    cLayer* layer = NewTestLayer(
        mClip, 8, cLayer::kTypeSequence, "seq", 5, 124,
        [](int32_t f) {
            auto image = std::make_unique<cRGBABlock>(8, 8);
            const uint32_t colour = 0xff000000u | uint32_t(f * 2) << 8;
            image->Fill(&colour);
            return image;
        },
        [] { return std::make_unique<cRGBABlock>(8, 8); });
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
    // Exposures of one to six frames, marks, repeat counts and names scattered over them.
    for (int32_t f = 6; f <= 124; ++f) {
        if (f % 7 != 0 && f % 11 != 3) {
            layer->MakeExposure(f);
        }
    }
    for (int32_t f = 5; f <= 124; f += 9) {
        // The numbers stay within 1 to 12, and some marks fall on frames that hold an image, so
        // the read-ahead is compared for held frames as well.
        layer->SetImageMark(f, uint32_t(f % 12 + 1));
    }
    for (int32_t f = 7; f <= 124; f += 13) {
        layer->SetInstanceCount(f, f % 5 + 2);
    }
    layer->SetImageName(14, cWString(u"Step"));
    layer->SetImageName(56, cWString(u"A name much longer than its exposure"));
    // The answers, inside, across and outside the read frames.
    const cLayerBarFrames prepared(layer);
    const cLayerBarFrames asked(layer);
    // The range begins before the layer's first frame 5 and ends well before its last frame 124.
    // The loop thus compares frames ahead of the layer, frames that were read, frames behind them
    // and frames past the end.
    prepared.Prepare(0, 60);
    for (int32_t f = 0; f <= 130; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        EXPECT_EQ(prepared.HoldsPrevious(f), asked.HoldsPrevious(f));
        EXPECT_EQ(prepared.Mark(f), asked.Mark(f));
        EXPECT_EQ(prepared.RepeatCount(f), asked.RepeatCount(f));
        EXPECT_EQ(prepared.ImageName(f), asked.ImageName(f));
        EXPECT_EQ(prepared.ExposureNumber(f), asked.ExposureNumber(f));
    }
    // Whole rows: the drawing's read-ahead of the frames in view changes no pixel.
    cTimelineViewState view;
    struct cCase {
        double zoom;
        int32_t scroll;
    };
    // Widths go from 2 to 160 pixels a frame. The last case scrolls past the layer's end at 125 x
    // 40 = 5000, so no frame is in view, and both ways must agree on that too.
    const cCase cases[] = {{1.0, 0}, {1.0, 1500}, {0.25, -40}, {0.25, 333}, {0.05, 0}, {4.0, 2000}, {1.0, 9000}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
        view.mZoom = c.zoom;
        view.mHorizontalScroll = c.scroll;
        const cBarRow row = MakeBarRow(mClip, layer, view);
        cRGBABlock fast(640, 60);
        cRGBABlock plain(640, 60);
        // A new source for each case, because the drawing's read-ahead is kept in the source and
        // answers from the case before would hide a missing one.
        const cLayerBarFrames frames(layer);
        const cUnpreparedFrames oneByOne(layer);
        EXPECT_EQ(DrawLayerRow(fast, row, &frames), DrawLayerRow(plain, row, &oneByOne));
        int32_t differing = 0;
        for (int32_t y = 0; y < 60; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                differing += At(fast, x, y) != At(plain, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}
