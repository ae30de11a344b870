/*
 * Checks the seed fill and the rectangle operations of the 16-bit mask against expected pictures
 * written as text. Masks are loaded from rows of characters and results are turned back into such
 * rows, so a failure prints as a readable picture. The fill is compared with a plain breadth-first
 * search on random masks, then with hand-made cases for corners, edges and refused input. The
 * rectangle tests run tables of cases through clipping, and the last test follows one mask through
 * several resizes.
 */
#include "image/mask_fill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "foundation/result_code.h"
#include "image/internal/mask_text_test_support.h"
#include "image/mask_block.h"

namespace {

// A mask from text rows: '.' is 0, a digit d is d * 1000, '#' is 65535.
void Load(cMask16Block& mask, const std::vector<std::string>& rows) {
    // Callers pass in 1 x 1 masks and then use them at the size of the text, so loading has to
    // resize the mask.
    LoadMaskText(mask, rows, 1000);
}

// The marked samples as text rows ('#' set, '.' clear).
std::vector<std::string> Marks(const cMask16Block& mask) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        std::string row;
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            // A sample that is neither clear nor fully set becomes '?', which no expected picture
            // contains, so a stray value fails the comparison.
            row += mask.Row(y)[x] == 65535 ? '#' : mask.Row(y)[x] == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Breadth-first reference: marks the connected samples equal to the seed's in source that are still clear in target.
cIntRect ReferenceFill(const cMask16Block& source, cMask16Block& target, int32_t sx, int32_t sy, bool eight) {
    cIntRect box;
    box.Set(sx, sy, 1, 1);
    // A set target sample counts as visited, so a preset seed ends the search with the 1 x 1 box
    // and no marks.
    if (target.Row(sy)[sx] != 0) {
        return box;
    }
    const uint16_t seed = source.Row(sy)[sx];
    int32_t x0 = sx, y0 = sy, x1 = sx, y1 = sy;
    std::deque<std::pair<int32_t, int32_t>> queue = {{sx, sy}};
    // Samples are marked when they are queued, not when they are taken out. The target thus serves
    // as the visited set and no sample enters the queue twice.
    target.Row(sy)[sx] = 65535;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                // The range checks come before the samples are read below, since a neighbour of an
                // edge sample may lie outside the mask. With 4-connectivity the steps where both
                // dx and dy are nonzero are skipped.
                if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0) || nx < 0 || ny < 0 || nx >= source.mWidth ||
                    ny >= source.mHeight) {
                    continue;
                }
                if (source.Row(ny)[nx] == seed && target.Row(ny)[nx] == 0) {
                    target.Row(ny)[nx] = 65535;
                    queue.push_back({nx, ny});
                }
            }
        }
    }
    // The extremes are inclusive, hence the + 1: columns 2 to 4 give a width of 3.
    box.Set(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return box;
}

// Random masks of two or three values, and the stack of seeds in pages of every size from tiny to the default.
TEST(MaskSeedFill, MatchesBreadthFirstReferenceOnRandomMasks) {
    // The constant seed gives the same masks in every run, so a failing round can be reproduced
    // from its number in the trace.
    std::mt19937 random(7);
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t width = 1 + int32_t(random() % 23);
        const int32_t height = 1 + int32_t(random() % 19);
        // So few distinct values make equal neighbours common, which gives regions with branches
        // and holes instead of single samples.
        const int32_t values = 2 + int32_t(random() % 2);
        cMask16Block source(width, height, 1);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                source.Row(y)[x] = uint16_t(random() % values);
            }
        }
        const int32_t sx = int32_t(random() % width), sy = int32_t(random() % height);
        for (const bool eight : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << (eight ? " 8" : " 4") << "-connected");
            cMask16Block expected(width, height, 1);
            cMask16Block target(width, height, 1);
            const cIntRect want = ReferenceFill(source, expected, sx, sy, eight);
            const cIntRect got =
                eight ? MaskSeedFillBounds8(&source, &target, sx, sy) : MaskSeedFillBounds4(&source, &target, sx, sy);
            // A wrong picture ends the test at once, while the box checks below let it go on and
            // report every differing side.
            ASSERT_EQ(Marks(target), Marks(expected));
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            // Stacks of tiny pages cross from page to page on almost every push and pop.
            for (const int32_t pageSize : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << "pages of " << pageSize);
                cMask16Block paged(width, height, 1);
                cMaskSeedFillState state;
                // The page size is set on the fresh state, before the fill pushes its first entry.
                state.stack.mPageSize = pageSize;
                ASSERT_EQ(MaskSeedFill(&source, &paged, sx, sy, eight, &state), 0);
                ASSERT_EQ(Marks(paged), Marks(expected));
                // A fill that ran to its end has taken out everything it pushed.
                EXPECT_EQ(state.stack.mCount, 0);
            }
        }
    }
}

TEST(MaskSeedFill, CornersEdgesAndSeedsThatFillNothing) {
    struct tCase {
        const char* name;
        int32_t x, y;
        bool eight;
        bool preset; // the seed's target sample is already set
        int32_t boxX, boxY, boxWidth, boxHeight;
        const char* marks; // rows separated by '/'
    };
    // The source has two 2 x 2 blocks that touch only diagonally, at (1, 1) and (2, 2). From (0,
    // 0) the box is therefore 2 x 2 with 4-connectivity and 4 x 4 with 8-connectivity.
    const std::vector<tCase> cases = {
        {"4-connected stops at the corner", 0, 0, false, false, 0, 0, 2, 2, "##..../##..../....../....../......"},
        {"8-connected crosses the corner", 0, 0, true, false, 0, 0, 4, 4, "##..../##..../..##../..##../......"},
        {"background reaches every edge", 5, 4, false, false, 0, 0, 6, 5, "..####/..####/##..##/##..##/######"},
        {"preset seed fills nothing", 3, 3, false, true, 3, 3, 1, 1, "....../....../....../...#../......"},
        {"seed right of the mask", 6, 0, false, false, 0, 0, 0, 0, "....../....../....../....../......"},
        {"seed above the mask", 0, -1, true, false, 0, 0, 0, 0, "....../....../....../....../......"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask16Block mask(1, 1, 1), target(6, 5, 1);
        Load(mask, Rows("##..../##..../..##../..##../......"));
        // Only a case with its seed inside the target may set preset, because this write is not
        // range checked.
        if (c.preset) {
            target.Row(c.y)[c.x] = 65535;
        }
        const cIntRect box =
            c.eight ? MaskSeedFillBounds8(&mask, &target, c.x, c.y) : MaskSeedFillBounds4(&mask, &target, c.x, c.y);
        EXPECT_EQ(Marks(target), Rows(c.marks));
        EXPECT_EQ(box.x, c.boxX);
        EXPECT_EQ(box.y, c.boxY);
        EXPECT_EQ(box.width, c.boxWidth);
        EXPECT_EQ(box.height, c.boxHeight);
    }
}

TEST(MaskSeedFill, RefusesMasksOfDifferentSizes) {
    // The seed (1, 1) used below lies inside both masks, so the differing widths are the only
    // reason to refuse.
    cMask16Block source(4, 4, 1), target(3, 4, 1);
    cMaskSeedFillState state;
    EXPECT_EQ(MaskSeedFill(&source, &target, 1, 1, false, &state), FourCC("null"));
    EXPECT_EQ(Marks(target), (std::vector<std::string>{"...", "...", "...", "..."}));
}

TEST(MaskRectangles, FillRectTakesCornersInAnyOrderAndClips) {
    struct tCase {
        int32_t x1, y1, x2, y2;
        const char* marks;
    };
    // Both corners belong to the rectangle: 5,5 to 2,3 sets columns 2 to 5 of rows 3 to 5. A
    // rectangle wholly outside must set nothing, not be pulled onto the nearest edge.
    const std::vector<tCase> cases = {
        {5, 5, 2, 3, "....../....../....../..####/..####/..####"},
        {-3, 1, 1, -9, "##..../##..../....../....../....../......"},
        {4, 5, 40, 5, "....../....../....../....../....../....##"},
        {6, 0, 9, 9, "....../....../....../....../....../......"},
        {0, -2, 5, -1, "....../....../....../....../....../......"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        cMask16Block mask(6, 6, 1);
        mask.FillRect(c.x1, c.y1, c.x2, c.y2, 65535);
        EXPECT_EQ(Marks(mask), Rows(c.marks));
    }
}

TEST(MaskRectangles, CopyRectToClipsAndMovesTheRightSamples) {
    cMask16Block source(1, 1, 1);
    Load(source, Rows("1234/5678/9123"));
    struct tCase {
        int32_t sx, sy, dx, dy, width, height;
        const char* result; // destination 5 x 3, '.' untouched
    };
    // For the destination (-2, -1) the copy starts at source sample (2, 1), so 7 lands at (0, 0).
    const std::vector<tCase> cases = {
        {0, 0, 0, 0, 4, 3, "1234./5678./9123."},   {1, 1, 3, 0, 3, 2, "...67/...12/....."}, // cut at the right edge
        {0, 0, -2, -1, 4, 3, "78.../23.../....."}, // negative destination moves the source
        {2, 0, 0, 2, 9, 9, "...../...../34..."},   // cut by the source as well
        {0, 0, 5, 0, 2, 2, "...../...../....."},   // at the right edge: nothing
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy);
        cMask16Block destination(5, 3, 1);
        cMask16Block::CopyRectTo(&source, c.sx, c.sy, &destination, c.dx, c.dy, c.width, c.height);
        cMask16Block expected(1, 1, 1);
        // No source digit is 0, so a 0 in the expected mask can only stand for a sample the copy
        // left alone.
        Load(expected, Rows(c.result));
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                EXPECT_EQ(destination.Row(y)[x], expected.Row(y)[x]) << x << "," << y;
            }
        }
    }
    // A null source must leave the destination as it was; its first sample is still the 1000
    // loaded from '1'.
    cMask16Block::CopyRectTo(nullptr, 0, 0, &source, 0, 0, 2, 2);
    EXPECT_EQ(source.Row(0)[0], 1000);
}

TEST(MaskRectangles, FillAndResize) {
    cMask16Block mask(3, 2, 1);
    mask.Fill(4242);
    // Reading all 3 * 2 samples by one index relies on the rows following each other without gaps.
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mask.mSamples[i], 4242);
    }
    // The same size keeps the content.
    uint16_t* before = mask.mSamples;
    EXPECT_TRUE(mask.Resize(3, 2));
    EXPECT_EQ(mask.mSamples, before);
    EXPECT_EQ(mask.Row(1)[2], 4242);
    // Another size gives a usable mask with its own row table and spare samples (ASan checks the reach).
    EXPECT_TRUE(mask.Resize(7, 5));
    ASSERT_TRUE(mask.HasSamples());
    EXPECT_EQ(mask.mWidth, 7);
    EXPECT_EQ(mask.mHeight, 5);
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(mask.mRows[y], mask.mSamples + y * 7);
    }
    // The 7 x 5 mask uses indices 0 to 34, while this write goes to index 80, so the allocation
    // must hold at least 81 samples.
    mask.mSamples[7 * 7 + 31] = 1;
    mask.Fill(9);
    EXPECT_EQ(mask.Row(4)[6], 9);
    // A refused size does not keep the old content: the mask ends up without samples and with
    // width 0.
    EXPECT_FALSE(mask.Resize(-1, 4));
    EXPECT_FALSE(mask.HasSamples());
    EXPECT_EQ(mask.mWidth, 0);
    // A height of 0 is accepted, unlike a negative width, and the mask can be resized again after
    // the failure.
    EXPECT_TRUE(mask.Resize(2, 0));
}

} // namespace
