// The block wipe against a reference that ranks every cell by its place in the sweep and clears, pixel by pixel,
// those whose rank is below the count.
#include "effects/engines/wipe_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// The sort key of cell (c, r) in a sweep: smaller keys are cleared first.
std::tuple<int, int> BlockSweepKey(int direction, int c, int r, int columns, int rows) {
    switch (direction) {
    case 0:
        return {c, r};
    case 1:
        return {columns - 1 - c, rows - 1 - r};
    case 2:
        return {r, c};
    case 3:
        return {rows - 1 - r, columns - 1 - c};
    case 4:
        return {-(c + r), r};
    case 5:
        return {r - c, c};
    case 6:
        return {-(r - c), -r};
    default:
        return {c + r, r};
    }
}

// The column (or row) of a pixel: the cell whose [k x size / count, (k + 1) x size / count) holds it.
int BlockCellOf(int position, int size, int count) {
    for (int k = 0; k < count; ++k)
        if (position >= k * size / count && position < (k + 1) * size / count)
            return k;
    return -1;
}

void BlockReference(const cRGBABlock& before, int columns, int rows, double progress, int direction,
                    cRGBABlock& expected) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.push_back({c, r});
    std::stable_sort(cells.begin(), cells.end(), [&](auto a, auto b) {
        return BlockSweepKey(direction, a.first, a.second, columns, rows) <
               BlockSweepKey(direction, b.first, b.second, columns, rows);
    });
    const int n = std::min(int(std::floor(columns * rows * progress + 0.5)), columns * rows);
    std::set<std::pair<int, int>> cleared(cells.begin(), cells.begin() + std::max(n, 0));
    expected.Assign(before);
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x)
            if (cleared.count({BlockCellOf(x, before.Width(), columns), BlockCellOf(y, before.Height(), rows)}))
                expected.At(x, y) = cRGBAPixel{};
}

int CountClearedCells(const cRGBABlock& image, int columns, int rows) {
    int count = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (image.At(c * image.Width() / columns, r * image.Height() / rows) == cRGBAPixel{})
                ++count;
    return count;
}

TEST(WipeBlock, EdgeCasesOfTheSweep) {
    // Progress 0.5 on a 5 x 5 grid: (int)(12.5 + 0.5) = 13 cells.
    cRGBABlock image(20, 15);
    nEngineTest::FillRandom(image, 3, true);
    nRender8::cWipeBlock engine(8, 0, 0);
    engine.SetGrid(5, 5);
    nRender8::RenderWipeBlock(&engine, &image, nullptr, 0.5, 0);
    EXPECT_EQ(CountClearedCells(image, 5, 5), 13);

    // Order 0 on 3 x 2: (0,0), (0,1), (1,0), (1,1), (2,0), (2,1), one more cell for each sixth of the progress.
    const std::pair<int, int> order[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    nRender8::cWipeBlock columns(0, 3, 2);
    for (int n = 0; n <= 6; ++n) {
        cRGBABlock picture(9, 4);
        nEngineTest::FillRandom(picture, 5, true);
        nRender8::RenderWipeBlock(&columns, &picture, nullptr, n / 6.0, 0);
        for (int i = 0; i < 6; ++i) {
            const bool clear = picture.At(order[i].first * 3 + 1, order[i].second * 2 + 1) == cRGBAPixel{};
            EXPECT_EQ(clear, i < n) << "after " << n << " cells, cell " << i;
        }
    }
}

TEST(WipeBlock, EveryDirectionAgainstTheRankedCells) {
    struct {
        int width, height, columns, rows;
        double progress;
    } cases[] = {
        {20, 15, 5, 5, 0.5},  {9, 4, 3, 2, 0.34}, {17, 11, 4, 3, 0.75}, {13, 7, 6, 5, 0.2},
        {7, 9, 7, 9, 0.61},   {5, 5, 8, 8, 0.4}, // more cells than pixels: empty cells clear nothing
        {30, 20, 1, 1, 0.49},                    // (int)(0.49 + 0.5) = 0: nothing
        {30, 20, 3, 4, 1.0},  {11, 3, 2, 3, 0.0},
    };
    for (const auto& c : cases)
        for (int direction = 0; direction < 8; ++direction) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " grid " << c.columns << "x" << c.rows
                                            << " progress " << c.progress << " direction " << direction);
            cRGBABlock image(c.width, c.height);
            nEngineTest::FillRandom(image, uint32_t(direction * 31 + c.columns));
            cRGBABlock expected(1, 1);
            BlockReference(image, c.columns, c.rows, c.progress, direction, expected);
            nRender8::cWipeBlock engine(direction, c.columns, c.rows);
            nRender8::RenderWipeBlock(&engine, &image, nullptr, c.progress, direction);
            EXPECT_TRUE(nEngineTest::ImagesWithin(image, expected, 0));
        }
}

TEST(WipeBlock, ShuffledOrderRepeatsWithTheSeedAndFollowsTheGrid) {
    auto render = [](nRender8::cWipeBlock& engine, double progress, cRGBABlock& image) {
        image.Resize(24, 12);
        nEngineTest::FillRandom(image, 9, true);
        nRender8::RenderWipeBlock(&engine, &image, nullptr, progress, 8);
    };
    std::srand(17);
    nRender8::cWipeBlock first(8, 6, 4);
    std::srand(17);
    nRender8::cWipeBlock second(8, 6, 4);
    ASSERT_EQ(first.mRandomOrder, second.mRandomOrder);
    std::vector<int32_t> sorted = first.mRandomOrder;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(sorted[size_t(i)], i);
    cRGBABlock half(1, 1);
    render(first, 0.5, half);
    EXPECT_EQ(CountClearedCells(half, 6, 4), 12);
    // The order persists between renders: a larger progress clears a superset.
    cRGBABlock more(1, 1);
    render(first, 0.75, more);
    EXPECT_EQ(CountClearedCells(more, 6, 4), 18);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            if (half.At(x, y) == cRGBAPixel{}) {
                EXPECT_EQ(more.At(x, y), cRGBAPixel{}) << x << "," << y;
            }

    // The grid changed while another direction was stored: the shuffled order is rebuilt for the new grid, so every
    // cell index stays inside it and the whole image clears at progress 1.
    nRender8::cWipeBlock engine(0, 2, 2);
    nRender8::RenderWipeBlock(&engine, nullptr, nullptr, 0.5, 8);
    nRender8::RenderWipeBlock(&engine, nullptr, nullptr, 0.5, 0);
    engine.SetGrid(6, 4);
    cRGBABlock all(1, 1);
    render(engine, 1.0, all);
    EXPECT_TRUE(all.IsEmpty());
    EXPECT_EQ(engine.mRandomOrder.size(), 24u);
}

TEST(WipeBlock, FillRectClipsToTheImage) {
    const cRGBAPixel value{1, 2, 3, 4};
    struct {
        int x, y, width, height, filled;
    } cases[] = {{-2, -2, 4, 4, 4}, {3, 1, 10, 1, 2}, {5, 0, 2, 2, 0},
                 {0, 0, 0, 3, 0},   {1, 1, -1, 2, 0}, {0, 0, 5, 4, 20}};
    for (const auto& c : cases) {
        cRGBABlock image(5, 4);
        nRender8::FillRect(nullptr, &image, c.x, c.y, c.width, c.height, &value);
        int filled = 0;
        for (int i = 0; i < 20; ++i)
            filled += image.Pixels()[i] == value;
        EXPECT_EQ(filled, c.filled) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}

} // namespace
