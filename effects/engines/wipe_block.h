#pragma once
// The block wipe: clears the cells of a grid one after another, in one of eight sweep orders or in a shuffled order,
// so that the layer disappears block by block as the progress goes from 0 to 1.
#include <cstdint>
#include <vector>

class cRGBABlock;
struct cRGBAPixel;

namespace nRender8 {

// A serial engine owned by its filter for the filter's lifetime; the shuffled order persists between renders.
class cWipeBlock {
public:
    // The sweep orders (c column, r row): 0 columns from the left, each from the top; 1 columns from the right, each
    // from the bottom; 2 rows from the top, each from the left; 3 rows from the bottom, each from the right; 4
    // diagonals c + r from the bottom-right corner, top row first; 5 diagonals r - c from the top-right corner,
    // leftmost first; 6 diagonals r - c from the bottom-left corner, bottom row first; 7 diagonals c + r from the
    // top-left corner, top row first; 8 a shuffled order of all cells.
    enum eDirection : int32_t {
        kColumnsFromLeft = 0,
        kColumnsFromRight = 1,
        kRowsFromTop = 2,
        kRowsFromBottom = 3,
        kFromBottomRight = 4,
        kFromTopRight = 5,
        kFromBottomLeft = 6,
        kFromTopLeft = 7,
        kRandom = 8,
    };

    cWipeBlock(int32_t direction, int32_t columns, int32_t rows);
    virtual ~cWipeBlock() = default;
    cWipeBlock(const cWipeBlock&) = delete;
    cWipeBlock& operator=(const cWipeBlock&) = delete;

    // Stores the grid; while the stored direction is 8 the shuffled order is built anew for it (C run-time generator
    // of the calling thread, not seeded here).
    void SetGrid(int32_t columns, int32_t rows);
    // Clears the first (int)(columns x rows x progress + 0.5) cells of the direction's order.
    void Render();

    // The cell indexes (r x columns + c) of the direction's order, for the stored grid.
    std::vector<int32_t> CellOrder() const;

    cRGBABlock* mImage = nullptr;
    cRGBABlock* mSecondImage = nullptr; // stored, not read
    double mProgress = 0.0;
    int32_t mDirection;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    std::vector<int32_t> mRandomOrder; // present only when built while the direction was 8

private:
    void BuildRandomOrder();
};

// Stores the arguments in the engine and renders. Direction 8 with no shuffled order for the current grid (the grid
// changed while another direction was stored) builds one first, so that every cell index is inside the grid.
void RenderWipeBlock(cWipeBlock* engine, cRGBABlock* image, cRGBABlock* secondImage, double progress,
                     int32_t direction);

// Fills the rectangle clipped to the image; nothing when it is empty or entirely outside.
void FillRect(cWipeBlock* engine, cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height,
              const cRGBAPixel* value);

} // namespace nRender8
