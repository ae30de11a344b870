#pragma once
#include <cstdint>

#include "foundation/parallel.h"

class cRGBABlock;

namespace nImage8 {

// Reduces an image by a whole factor g with a g x g box filter: destination pixel (x, y) is the average of the source
// block at (x g, y g). Rows and columns past the source's last one repeat it, so the partial blocks at the right and
// bottom edges average what they have with copies of the edge. Runs at construction over the destination rectangle
// (x0, y0, n columns, m rows), rows handed out one at a time over the worker pool; the object is destroyed right
// after; rows go out in runs of neighbouring rows, and a small rectangle is built on the calling thread alone. The
// rectangle is clipped to the destination; an empty rectangle, a factor below 1 or an empty source does nothing.
//
// The plain routines truncate the average; the vector twin shifts for g = 2 and 4 (the same bytes) and rounds to
// nearest for every other factor.
class cMipMapBuilder : public nOS::cParallelProcess {
public:
    cMipMapBuilder(const cRGBABlock* source, cRGBABlock* destination, int32_t x0, int32_t y0, int32_t n, int32_t m,
                   int32_t g);
    ~cMipMapBuilder() override;

    void Run() override;
    // Takes runs of destination rows from the shared counter until it passes the last run, whatever band it is given.
    void ProcessRange(int32_t first, int32_t last) override;

private:
    void BuildRow(int32_t y);

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    int32_t mX0;
    int32_t mY0;
    int32_t mN;
    int32_t mM;
    int32_t mG;
    // The leading destination columns of the rectangle whose blocks lie wholly inside the source's rows.
    int32_t mWhole = 0;
    bool mVector;
    // Destination rows per item of the shared counter.
    int32_t mRowsPerItem = 1;
};

} // namespace nImage8
