/*
 * Clears a share of the grid cells proportional to the progress, taken from the front of an
 * ordered list of cell indexes. RenderWipeBlock stores its arguments in the engine and calls
 * Render, which turns the progress into a count, gets the list from CellOrder and passes the pixel
 * rectangle of each cell to FillRect. The sweep orders are computed afresh for each render, while
 * the shuffled one stays in the engine, so that cells cleared at one progress are still cleared at
 * a larger one.
 */
#include "effects/engines/wipe_block.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "image/rgba_block.h"

namespace nRender8 {

cWipeBlock::cWipeBlock(int32_t direction, int32_t columns, int32_t rows) : mDirection(direction) {
    SetGrid(columns, rows);
}

// Negative counts become 0, a grid for which Render does nothing. The stored direction decides
// whether a shuffle is built, so it has to be set before this call.
void cWipeBlock::SetGrid(int32_t columns, int32_t rows) {
    mColumns = std::max(columns, 0);
    mRows = std::max(rows, 0);
    if (mDirection == kRandom)
        BuildRandomOrder();
}

void cWipeBlock::BuildRandomOrder() {
    const uint32_t n = uint32_t(mColumns) * uint32_t(mRows);
    mRandomOrder.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        mRandomOrder[i] = int32_t(i);
    // Swapping entries of the identity list keeps it a permutation: each cell stays in it exactly
    // once, so a full count clears the whole grid.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t d = uint32_t(std::rand());
        const uint32_t e = uint32_t(std::rand());
        // Two draws are joined because rand may return no more than 32767, too small a range for a
        // 300 x 200 grid with its 60000 cells.
        const uint32_t j = (((d % 32767u) * 32768u) | (e % 32767u)) % n;
        std::swap(mRandomOrder[i], mRandomOrder[j]);
    }
}

std::vector<int32_t> cWipeBlock::CellOrder() const {
    const int32_t columns = mColumns;
    const int32_t rows = mRows;
    std::vector<int32_t> order;
    if (mDirection == kRandom) {
        order = mRandomOrder;
        return order;
    }
    order.reserve(size_t(columns) * size_t(rows));
    // Drops positions outside the grid, which lets the diagonal cases below run over a full row or
    // column range without working out where each diagonal starts and ends.
    auto add = [&](int32_t c, int32_t r) {
        if (c >= 0 && c < columns && r >= 0 && r < rows)
            order.push_back(r * columns + c);
    };
    switch (mDirection) {
    case kColumnsFromLeft:
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rows; ++r)
                add(c, r);
        break;
    case kColumnsFromRight:
        for (int32_t c = columns - 1; c >= 0; --c)
            for (int32_t r = rows - 1; r >= 0; --r)
                add(c, r);
        break;
    case kRowsFromTop:
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                add(c, r);
        break;
    case kRowsFromBottom:
        for (int32_t r = rows - 1; r >= 0; --r)
            for (int32_t c = columns - 1; c >= 0; --c)
                add(c, r);
        break;
    case kFromBottomRight: // c + r from the largest down; top row first
        for (int32_t s = columns + rows - 2; s >= 0; --s)
            for (int32_t r = 0; r < rows; ++r)
                add(s - r, r);
        break;
    case kFromTopRight: // r - c from the smallest up; leftmost first
        // On 3 x 2 cells d runs from -2 to 1 and gives the indexes 2, then 1 and 5, then 0 and 4,
        // then 3.
        for (int32_t d = -(columns - 1); d <= rows - 1; ++d)
            for (int32_t c = 0; c < columns; ++c)
                add(c, d + c);
        break;
    case kFromBottomLeft: // r - c from the largest down; bottom row first
        for (int32_t d = rows - 1; d >= -(columns - 1); --d)
            for (int32_t r = rows - 1; r >= 0; --r)
                add(r - d, r);
        break;
    case kFromTopLeft: // c + r from 0 up; top row first
        for (int32_t s = 0; s <= columns + rows - 2; ++s)
            for (int32_t r = 0; r < rows; ++r)
                add(s - r, r);
        break;
    default:
        break;
    }
    return order;
}

void cWipeBlock::Render() {
    if (mImage == nullptr || !mImage->HasPixels() || mColumns <= 0 || mRows <= 0)
        return;
    const int64_t cells = int64_t(mColumns) * mRows;
    // Rounds to the nearest count and clamps it to the grid: 25 cells at 0.5 give int(13.0) = 13,
    // one cell at 0.49 gives int(0.99) = 0.
    const int64_t n = std::min<int64_t>(std::max<int64_t>(int64_t(double(cells) * mProgress + 0.5), 0), cells);
    if (n == 0)
        return;
    const std::vector<int32_t> order = CellOrder();
    const int64_t w = mImage->Width();
    const int64_t h = mImage->Height();
    const cRGBAPixel transparent{};
    for (int64_t i = 0; i < n && i < int64_t(order.size()); ++i) {
        const int64_t c = order[size_t(i)] % mColumns;
        const int64_t r = order[size_t(i)] / mColumns;
        // The right edge of a cell is computed like the left edge of the next, so cells meet
        // without gaps or overlap: 17 pixels in 4 columns have edges at 0, 4, 8, 12 and 17. With
        // more columns than pixels some cells have width 0, and FillRect skips them.
        const int64_t x0 = c * w / mColumns;
        const int64_t x1 = (c + 1) * w / mColumns;
        const int64_t y0 = r * h / mRows;
        const int64_t y1 = (r + 1) * h / mRows;
        FillRect(this, mImage, int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0), &transparent);
    }
}

void RenderWipeBlock(cWipeBlock* engine, cRGBABlock* image, cRGBABlock* secondImage, double progress,
                     int32_t direction) {
    if (engine == nullptr)
        return;
    engine->mImage = image;
    engine->mSecondImage = secondImage;
    engine->mProgress = progress;
    engine->mDirection = direction;
    // The direction is stored first because SetGrid shuffles only when it reads 8. Comparing sizes
    // is enough to keep indexes in range: an order built for 6 x 4 is also a permutation of the
    // cells of 4 x 6.
    if (direction == cWipeBlock::kRandom &&
        engine->mRandomOrder.size() != size_t(engine->mColumns) * size_t(engine->mRows))
        engine->SetGrid(engine->mColumns, engine->mRows);
    engine->Render();
}

void FillRect(cWipeBlock* /*engine*/, cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height,
              const cRGBAPixel* value) {
    if (image == nullptr || !image->HasPixels() || value == nullptr || width <= 0 || height <= 0)
        return;
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, image->Width());
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, image->Height());
    for (int64_t row = y0; row < y1; ++row) {
        cRGBAPixel* p = image->Row(int32_t(row));
        // The max turns a rectangle lying left of the image, where x1 is below x0, into an empty
        // range.
        std::fill(p + x0, p + std::max(x0, x1), *value);
    }
}

} // namespace nRender8
