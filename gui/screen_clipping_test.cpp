/*
 * Checks the clipping of requester output by comparing reported rectangles, presented rectangles
 * and single screen pixels with values worked out by hand. Most tests open overlapping windows,
 * clear the display's records, draw, and then look at what was presented. A gradient image, whose
 * colours encode their own coordinates, shows whether a piece was read from the right source
 * position. Flags such as iconic, mShown and the screen lock are switched directly to test the
 * cases in which nothing may be drawn.
 */
#include "gui/screen_clipping.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// The tables below also use this type for x, y, width and height; `right` and `bottom` then hold
// the size.
struct cClipRect {
    int32_t left, top, right, bottom; // inclusive
    bool operator==(const cClipRect&) const = default;
};

void CollectRect(int32_t left, int32_t top, int32_t right, int32_t bottom, void* data) {
    static_cast<std::vector<cClipRect>*>(data)->push_back({left, top, right, bottom});
}

class ScreenClippingTest : public cRequesterScreenTest {
protected:
    // A requester that only covers: shown and open without buffers, not in the window list.
    static cAIRequester* Cover(int32_t x, int32_t y, int32_t width, int32_t height, bool shown = true) {
        // The caller owns the result and must link and delete it. Only the fields that the
        // clipping walk needs are set by hand.
        auto* requester = new cAIRequester();
        requester->mX = x;
        requester->mY = y;
        requester->mWidth = width;
        requester->mHeight = height;
        requester->mShown = shown;
        requester->mOpen = true;
        return requester;
    }
    // An opaque image whose pixel (x, y) has red x and green y.
    static std::unique_ptr<cRGBABlock> Gradient(int32_t width, int32_t height) {
        auto image = std::make_unique<cRGBABlock>(width, height);
        // Coordinates go into single bytes, so pixels are distinct only up to 256 x 256. Source
        // pixel (5, 7) reads back from the screen as 0x050700.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->At(x, y) = {0, uint8_t(y), uint8_t(x), 255};
        return image;
    }
    // Converts position and size to inclusive corners, in the order the display recorded them.
    std::vector<cClipRect> Presented() const {
        std::vector<cClipRect> rects;
        for (const nPlatform::cDisplayRect& r : mDisplay->GetPresentedRects())
            rects.push_back({r.left, r.top, r.left + r.width - 1, r.top + r.height - 1});
        return rects;
    }
};

// The parts of the rectangle (20, 20) - (79, 59) left uncovered by a chain of covering requesters, in the order the
// walk reports them (sides before top and bottom).
TEST_F(ScreenClippingTest, UncoveredPartsAroundCoveringRequesters) {
    struct cCase {
        const char* name;
        std::vector<cClipRect> covers; // front to back along the chain, as x, y, width, height
        std::vector<bool> shown;
        std::vector<cClipRect> expected;
    };
    // In "middle covered" the window spans columns 40 to 59 and rows 30 to 39: the sides take the
    // full height of 20 to 59, and the top and bottom pieces are only 20 wide. In "covered
    // exactly" all edges coincide, so no strip may come out, not even an empty one.
    const std::vector<cCase> cases = {
        {"no cover", {}, {}, {{20, 20, 79, 59}}},
        {"cover elsewhere", {{100, 100, 10, 10}}, {true}, {{20, 20, 79, 59}}},
        {"covered fully", {{10, 10, 100, 100}}, {true}, {}},
        {"covered exactly", {{20, 20, 60, 40}}, {true}, {}},
        {"right part covered", {{50, 0, 100, 100}}, {true}, {{20, 20, 49, 59}}},
        {"middle covered",
         {{40, 30, 20, 10}},
         {true},
         {{20, 20, 39, 59}, {60, 20, 79, 59}, {40, 20, 59, 29}, {40, 40, 59, 59}}},
        {"hidden cover ignored", {{10, 10, 100, 100}}, {false}, {{20, 20, 79, 59}}},
        // The right half is covered by the first; the second cuts the left strip it leaves.
        {"two covers", {{50, 0, 100, 100}, {0, 0, 30, 100}}, {true, true}, {{30, 20, 49, 59}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cAIRequester*> chain;
        for (size_t i = 0; i < c.covers.size(); ++i) {
            const cClipRect& r = c.covers[i];
            chain.push_back(Cover(r.left, r.top, r.right, r.bottom, c.shown[i]));
            // Each cover links to the one listed after it, so the walk meets them in the order of
            // the table.
            if (i > 0)
                chain[i - 1]->mFrontLink = chain[i];
        }
        std::vector<cClipRect> parts;
        ForEachUncoveredRect(chain.empty() ? nullptr : chain[0], 20, 20, 60, 40, CollectRect, &parts);
        EXPECT_EQ(parts, c.expected);
        // The links and flags set by hand are taken back first, so that each requester is deleted
        // unlinked, hidden and closed.
        for (cAIRequester* requester : chain) {
            requester->mFrontLink = nullptr;
            requester->mShown = false;
            requester->mOpen = false;
            delete requester;
        }
    }
}

TEST_F(ScreenClippingTest, NothingIsReportedWhileTheWindowIsMinimised) {
    // No window covers the area, so without this flag the callback would receive (0, 0) - (9, 9).
    mRecord->iconic = 1;
    std::vector<cClipRect> parts;
    ForEachUncoveredRect(nullptr, 0, 0, 10, 10, CollectRect, &parts);
    mRecord->iconic = 0;
    EXPECT_TRUE(parts.empty());
}

// A back requester copied to the screen shows only where the requester in front leaves it uncovered, each area
// from its own place in the back buffer.
TEST_F(ScreenClippingTest, CopiesSkipTheRequestersInFront) {
    struct cCase {
        const char* name;
        cClipRect front; // x, y, width, height
        size_t parts;
    };
    // The back window fills columns 20 to 99 and rows 10 to 69. A front window over its top left
    // corner ends at column 49 and row 39, which leaves one piece to the right over the full
    // height and one below: 2 parts.
    const cCase cases[] = {
        {"covered fully", {0, 0, 200, 200}, 0},
        {"right part covered", {60, 0, 100, 200}, 1},
        {"middle covered", {40, 30, 20, 20}, 4},
        {"top left corner covered", {0, 0, 50, 40}, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* back = Window(20, 10, 80, 60, 0xffff0000);
        cAIRequester* front = Window(c.front.left, c.front.top, c.front.right, c.front.bottom, 0xff0000ff);
        auto gradient = Gradient(80, 60);
        cRGBABlock::CopyPixelsTo(gradient.get(), back->mBackBuffer);
        // Opening the windows may have presented areas too; only the flush below is to be counted.
        mDisplay->ClearRecords();
        back->FlushRect(0, 0, 80, 60);
        EXPECT_EQ(Presented().size(), c.parts);
        for (int32_t y = 10; y < 70; ++y) {
            for (int32_t x = 20; x < 100; ++x) {
                const bool covered =
                    x >= front->mX && x < front->mX + front->mWidth && y >= front->mY && y < front->mY + front->mHeight;
                // The window stands at (20, 10), so screen pixel (x, y) must show buffer pixel (x
                // - 20, y - 10), even in pieces that start further right or down.
                const uint32_t expected = covered ? 0x0000ffu : (uint32_t(x - 20) << 16) | (uint32_t(y - 10) << 8);
                ASSERT_EQ(Screen(x, y), expected) << x << "," << y;
            }
        }
        delete front;
        delete back;
    }
}

TEST_F(ScreenClippingTest, CopiesAreCutToTheScreenWithTheSourceShifted) {
    auto image = Gradient(40, 30);
    // Cutting 5 columns and 7 rows leaves 35 x 23 pixels. Screen (0, 0) shows source (5, 7), and
    // (34, 22) shows the image's last pixel (39, 29), which is 0x271d00.
    BlitUncovered(nullptr, image.get(), 0, 0, -5, -7, 40, 30);
    EXPECT_EQ(Screen(0, 0), 0x050700u);
    EXPECT_EQ(Screen(34, 22), 0x271d00u);
    EXPECT_EQ(Presented(), (std::vector<cClipRect>{{0, 0, 34, 22}}));

    mDisplay->ClearRecords();
    // Only 10 x 4 pixels fit here, so the last screen pixel shows source (9, 3).
    BlitUncovered(nullptr, image.get(), 0, 0, mRecord->width - 10, mRecord->height - 4, 40, 30);
    EXPECT_EQ(Presented(), (std::vector<cClipRect>{
                               {mRecord->width - 10, mRecord->height - 4, mRecord->width - 1, mRecord->height - 1}}));
    EXPECT_EQ(Screen(mRecord->width - 1, mRecord->height - 1), 0x090300u);

    mDisplay->ClearRecords();
    // Both copies miss the screen by exactly one image width or start right at its edge, so the
    // clipped width is 0.
    BlitUncovered(nullptr, image.get(), 0, 0, -40, 0, 40, 30);
    BlitUncovered(nullptr, image.get(), 0, 0, mRecord->width, 0, 40, 30);
    EXPECT_TRUE(Presented().empty());
}

TEST_F(ScreenClippingTest, FillLeavesTheCoveredPartAlone) {
    Window(40, 40, 20, 20, 0xff0000ff);
    // The fill covers 30 to 69 both ways and the window 40 to 59. (69, 69) is the last filled
    // pixel, (71, 71) lies outside.
    FillUncovered(GetBackRequester(), 30, 30, 40, 40, 0xff00ff00);
    EXPECT_EQ(Screen(30, 30), 0x00ff00u);
    EXPECT_EQ(Screen(69, 69), 0x00ff00u);
    EXPECT_EQ(Screen(45, 45), 0x0000ffu);
    EXPECT_NE(Screen(71, 71), 0x00ff00u);
}

TEST_F(ScreenClippingTest, LockedScreenTakesNoCopiesOrFillsUntilUnlocked) {
    cAIRequester* requester = Window(10, 10, 30, 30, 0xffff0000);
    const cRGBAPixel green = {0, 255, 0, 255};
    // The buffer turns green while the screen still shows red, so the colour at (20, 20) tells
    // whether a copy took place.
    requester->mBackBuffer->FillRect(0, 0, 29, 29, &green);
    mDisplay->ClearRecords();
    LockScreenQuietly();
    LockScreenQuietly();
    EXPECT_TRUE(IsScreenLocked());
    requester->FlushRect(0, 0, 30, 30);
    FillUncovered(nullptr, 50, 50, 10, 10, 0xff0000ff);
    DrawDragFrame(50, 50, 10, 10);
    EXPECT_TRUE(Presented().empty());
    EXPECT_EQ(Screen(20, 20), 0xff0000u);

    UnlockScreen(); // the lock is a flag, not a count: one unlock repaints the requesters and the desktop
    EXPECT_FALSE(IsScreenLocked());
    EXPECT_EQ(Screen(20, 20), 0x00ff00u);
    EXPECT_EQ(Screen(100, 100), Rgb(kDesktop));
    mDisplay->ClearRecords();
    UnlockScreen(); // not locked: nothing happens
    EXPECT_TRUE(Presented().empty());
}

TEST_F(ScreenClippingTest, UpdateLockDefersTheCopyToTheRelease) {
    cAIRequester* requester = Window(10, 10, 40, 40, 0xffff0000);
    const cRGBAPixel green = {0, 255, 0, 255};
    requester->mBackBuffer->FillRect(0, 0, 39, 39, &green);
    cAIRequester::BeginUpdate(requester);
    // The noted areas are 5 to 14 both ways, and 20 to 24 by 25 to 29. They are kept as one
    // enclosing rectangle, (5, 5) - (24, 29), which also takes in pixels that neither call named.
    requester->BlitToScreen(5, 5, 10, 10);
    requester->BlitToScreen(20, 25, 5, 5);
    EXPECT_EQ(Screen(20, 20), 0xff0000u);
    EXPECT_TRUE(requester->mFlushPending);
    EXPECT_EQ(std::tie(requester->mDirtyLeft, requester->mDirtyTop, requester->mDirtyRight, requester->mDirtyBottom),
              std::make_tuple(5, 5, 24, 29));
    mDisplay->ClearRecords();
    cAIRequester::EndUpdate(requester);
    // The window's position (10, 10) is added to the dirty rectangle. (14, 14) lies just outside
    // it and stays red although the buffer is green there.
    EXPECT_EQ(Presented(), (std::vector<cClipRect>{{15, 15, 34, 39}}));
    EXPECT_EQ(Screen(20, 20), 0x00ff00u);
    EXPECT_EQ(Screen(14, 14), 0xff0000u);
}

TEST_F(ScreenClippingTest, BlitToScreenCopiesOnlyTheWindowsOwnPixels) {
    cAIRequester* requester = Window(10, 10, 20, 20, 0xffff0000);
    mDisplay->ClearRecords();
    // Cut to the window this is columns 0 to 19 and rows 10 to 19, which is (10, 20) - (29, 29) on
    // the screen.
    requester->BlitToScreen(-5, 10, 100, 100);
    EXPECT_EQ(Presented(), (std::vector<cClipRect>{{10, 20, 29, 29}}));
    mDisplay->ClearRecords();
    requester->mShown = false;
    requester->BlitToScreen(0, 0, 20, 20);
    EXPECT_TRUE(Presented().empty());
}

TEST_F(ScreenClippingTest, ErasingADragFrameRestoresTheScreen) {
    Window(30, 30, 60, 50, 0xffff0000);
    Window(70, 60, 50, 40, 0xff0000ff);
    FillUncovered(GetBackRequester(), 0, 0, mRecord->width, mRecord->height, kDesktop);
    // Row after row, 140 pixels each, so pixel (x, y) is at y * 140 + x. The square is large
    // enough for the frame and its erasing bands.
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < 140; ++y)
        for (int32_t x = 0; x < 140; ++x)
            before.push_back(Screen(x, y));

    // The frame spans columns 20 to 109 and rows 25 to 94. It runs over the desktop and, at its
    // lower right, over the second window, so the erasing has to restore both.
    DrawDragFrame(20, 25, 90, 70);
    int32_t changed = 0;
    for (int32_t x = 20; x < 110; ++x)
        changed += Screen(x, 25) != before[25 * 140 + x] ? 1 : 0;
    // The outline is dotted, so not all 90 pixels of the top row change; more than 20 show that it
    // was drawn, without which the comparison below would prove nothing.
    EXPECT_GT(changed, 20);
    EraseDragFrame(20, 25, 90, 70);
    size_t i = 0;
    for (int32_t y = 0; y < 140; ++y)
        for (int32_t x = 0; x < 140; ++x, ++i)
            ASSERT_EQ(Screen(x, y), before[i]) << x << "," << y;
}

} // namespace

// A gadget blit: the image goes straight onto the screen, offset (0, 0) one pixel inside the gadget's left and top
// edges, skipping what windows in front cover; the window's back buffer keeps its content. An unknown gadget and a
// locked screen draw nothing; a source rectangle reaching past the image is cut.
TEST_F(ScreenClippingTest, GadgetBlitDrawsStraightOntoTheScreen) {
    const auto gradient = Gradient(30, 20);
    const auto shows = [](int32_t x, int32_t y) { return (uint32_t(x) << 16) | (uint32_t(y) << 8); };
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t offsetX, offsetY, sourceX, sourceY, width, height;
        bool cover;
        bool locked;
        // Screen points and the gradient pixel each shows (-1: the window's own colour, -2: the cover's).
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> probes;
    };
    // The origin is (100 + 10 + 1, 50 + 20 + 1) = (111, 71), so the whole 30 x 20 image ends at
    // (140, 90). Offset (2, 1) moves the start to (113, 72). A source start of (25, 15) leaves 5 x
    // 5 pixels, ending at (115, 75). The covering window takes 125 to 134 by 75 to 84, and (135,
    // 85) just past it shows gradient pixel (24, 14).
    const std::vector<cCase> cases = {
        {"at the gadget's corner",
         7,
         0,
         0,
         0,
         0,
         30,
         20,
         false,
         false,
         {{111, 71, 0, 0}, {116, 74, 5, 3}, {140, 90, 29, 19}, {110, 71, -1, 0}, {111, 70, -1, 0}, {141, 90, -1, 0}}},
        {"offset and source position",
         7,
         2,
         1,
         4,
         6,
         10,
         5,
         false,
         false,
         {{113, 72, 4, 6}, {122, 76, 13, 10}, {123, 76, -1, 0}, {112, 72, -1, 0}}},
        {"past the image's edge",
         7,
         0,
         0,
         25,
         15,
         30,
         20,
         false,
         false,
         {{111, 71, 25, 15}, {115, 75, 29, 19}, {116, 71, -1, 0}, {111, 76, -1, 0}}},
        {"no such gadget", 8, 0, 0, 0, 0, 30, 20, false, false, {{111, 71, -1, 0}, {120, 80, -1, 0}}},
        {"a window in front",
         7,
         0,
         0,
         0,
         0,
         30,
         20,
         true,
         false,
         {{111, 71, 0, 0}, {125, 75, -2, 0}, {134, 84, -2, 0}, {135, 85, 24, 14}}},
        {"the screen locked", 7, 0, 0, 0, 0, 30, 20, false, true, {{111, 71, -1, 0}, {120, 80, -1, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* window = Window(100, 50, 120, 90, 0xffff0000);
        ASSERT_EQ(window->AddPlainGadgetPx(7, 10, 20, 60, 40, cWString()), 1);
        cAIButton* gadget = cAIRequester::FindGadget(window, 7);
        ASSERT_NE(gadget, nullptr);
        // Set by hand so that the expected positions do not depend on how the gadget was laid out
        // when added.
        gadget->mX1 = 10;
        gadget->mY1 = 20;
        gadget->mX2 = 69;
        gadget->mY2 = 59;
        window->FlushRect(0, 0, 120, 90);
        cAIRequester* front = c.cover ? Window(125, 75, 10, 10, 0xff0000ff) : nullptr;
        // Read from the screen before the blit. It must differ from gradient pixel (0, 0), or the
        // probe at the origin could not tell whether the image was drawn.
        const uint32_t ownColour = Screen(111, 71);
        ASSERT_NE(ownColour, shows(0, 0));
        // Window pixel (15, 25) is screen (115, 75), which the image reaches in every case that
        // draws.
        const cRGBAPixel buffered = window->mBackBuffer->At(15, 25);
        if (c.locked)
            LockScreenQuietly();
        cAIRequester::BlitImageInGadget(window, c.gadget, c.offsetX, c.offsetY, gradient.get(), c.sourceX, c.sourceY,
                                        c.width, c.height);
        if (c.locked)
            UnlockScreen();
        for (const auto& [x, y, gx, gy] : c.probes) {
            const uint32_t expected = gx == -1 ? ownColour : gx == -2 ? 0x0000ffu : shows(gx, gy);
            EXPECT_EQ(Screen(x, y), expected) << x << "," << y;
        }
        // The back buffer keeps what it held where the image went.
        EXPECT_EQ(window->mBackBuffer->At(15, 25), buffered);
        delete front;
        delete window;
    }
}

// The piece list grows by 17 when full, keeping its pieces in order; each piece's source position moves with its
// distance from the rectangle's corner.
TEST_F(ScreenClippingTest, VisiblePiecesGoIntoAGrowingList) {
    cFlushRectList list;
    InitVisibleRectList(list);
    ASSERT_EQ(list.capacity, 16);
    cVisibleRectCollection collection{5, 7, 100, 50, 40, 40, &list};
    for (int32_t i = 0; i < 17; ++i) {
        // Piece i is one pixel wide and i + 1 high, so no two are alike and a lost or swapped one
        // shows up. The 17th finds the list full at 16 and makes it 16 + 17 = 33.
        AppendVisibleRect(100 + i, 50 + i, 100 + i, 50 + 2 * i, &collection);
        EXPECT_EQ(list.capacity, i < 16 ? 16 : 33) << i;
    }
    ASSERT_EQ(list.count, 17);
    for (int32_t i = 0; i < 17; ++i) {
        const cFlushRect& piece = list.items[i];
        EXPECT_EQ(piece.sourceX, 5 + i);
        EXPECT_EQ(piece.sourceY, 7 + i);
        EXPECT_EQ(piece.destX, 100 + i);
        EXPECT_EQ(piece.destY, 50 + i);
        EXPECT_EQ(piece.width, 1);
        EXPECT_EQ(piece.height, i + 1);
    }
    FreeVisibleRectList(list);
    EXPECT_EQ(list.items, nullptr);
}

// The visible pieces of a window's rectangle with a window in front over part of it, with their source positions;
// nothing for a hidden window or a minimised main window.
TEST_F(ScreenClippingTest, VisiblePiecesOfAWindowRectangle) {
    cAIRequester* back = Window(20, 10, 80, 60, 0xffff0000);
    cAIRequester* front = Window(30, 0, 10, 200, 0xff0000ff);
    const auto collect = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
        cFlushRectList list;
        InitVisibleRectList(list);
        // The source start (3, 4) differs from each tested position, so the expected values show
        // that it comes from the arguments and not from the window.
        CollectVisibleRects(back, x, y, width, height, 3, 4, list);
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>> pieces;
        for (int32_t i = 0; i < list.count; ++i) {
            const cFlushRect& p = list.items[i];
            pieces.emplace_back(p.sourceX, p.sourceY, p.destX, p.destY, p.width, p.height);
        }
        FreeVisibleRectList(list);
        return pieces;
    };
    using tPieces = std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>>;
    // The front window takes columns 30 to 39. The right piece starts at 40, which is 20 past the
    // rectangle's corner at 20, so its source is 3 + 20 = 23. In the smaller rectangle the corner
    // is at 25 and the source 3 + 15 = 18.
    EXPECT_EQ(collect(0, 0, 80, 60), (tPieces{{3, 4, 20, 10, 10, 60}, {23, 4, 40, 10, 60, 60}}));
    EXPECT_EQ(collect(5, 5, 20, 10), (tPieces{{3, 4, 25, 15, 5, 10}, {18, 4, 40, 15, 5, 10}}));
    // Hidden through its flag alone, with nothing done here to its place in the chain, so the walk
    // itself has to pass over it.
    front->mShown = false;
    EXPECT_EQ(collect(0, 0, 80, 60), (tPieces{{3, 4, 20, 10, 80, 60}}));
    mRecord->iconic = 1;
    EXPECT_EQ(collect(0, 0, 80, 60), tPieces{});
    // Set back first, so that the empty result below comes from the hidden window alone.
    mRecord->iconic = 0;
    back->mShown = false;
    EXPECT_EQ(collect(0, 0, 80, 60), tPieces{});
    delete front;
    delete back;
}
