#pragma once
// The mosaic engine: turns an image into rectangular blocks of uniform colour. The precise mode lays a grid of cells
// centred on the image (an odd number of whole cells each way and two equal partial cells at the edges) and fills
// each cell with the coverage-weighted average of the source under it; the fast mode shrinks the image and enlarges
// it again. The Mosaic filter and the script command cv_mosaic use it.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once on the calling thread and destroyed by RenderMosaic.
class cMosaic {
public:
    cMosaic(const cRGBABlock* source, cRGBABlock* destination, double cellWidth, double cellHeight, bool fast)
        : mSource(source), mDestination(destination), mCellWidth(cellWidth), mCellHeight(cellHeight), mFast(fast) {}
    virtual ~cMosaic() = default;
    cMosaic(const cMosaic&) = delete;
    cMosaic& operator=(const cMosaic&) = delete;

    void Render();

    // The precise mode over the area (x, y, width, height) of the destination; nothing for a cell size of 0 or less.
    // Along an axis whose area holds less than one cell the area is one cell of its own size.
    static void RenderCells(const cRGBABlock* source, cRGBABlock* destination, int32_t x, int32_t y, int32_t width,
                            int32_t height, double cellWidth, double cellHeight);

    // The fast mode in place: nothing unless both sizes are above 0 and one above 1; the work image has
    // (trunc(width / cell width) + 1) x (trunc(height / cell height) + 1) pixels.
    static void RenderFast(cRGBABlock* destination, double cellWidth, double cellHeight);

private:
    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    double mCellWidth;
    double mCellHeight;
    bool mFast;
};

// The fast mode works on the destination alone (the source may be null there); the precise mode needs a source of
// the destination's size and leaves the destination alone without one.
void RenderMosaic(const cRGBABlock* source, cRGBABlock* destination, double cellWidth, double cellHeight, bool fast);

} // namespace nRender8
