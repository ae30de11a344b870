#pragma once
// The polygon fill engine: fills the anti-aliased coverage of a cPolygonScanConverter either into a colour image, the
// colour composed over the pixels by its coverage (or, inverted, over everything outside the polygon), or into a
// 16-bit coverage mask, each sample keeping the larger of its own value and the polygon's coverage.
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rgba_block.h"

class cMask16Block;
class cPolygonScanConverter;

namespace nRender8 {

// A row-parallel engine: the colour form runs from its constructor, the mask form from FillPolygonMask.
class cPolygon : public nOS::cParallelProcess {
public:
    // Fills the polygon into the image with the premultiplied colour; `field` selects the rows (0 all, 1 odd, 2 even);
    // with `invert` everything outside the polygon is filled instead. Null arguments fill nothing.
    cPolygon(cRGBABlock* target, cPolygonScanConverter* polygon, const cRGBAPixel* colour, int32_t field, bool invert);
    ~cPolygon() override = default;

    // The rectangle (inclusive, clamped to the target) that the run covered; false when nothing ran.
    bool GetDirtyRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

private:
    friend void FillPolygonMask(cMask16Block* target, cPolygonScanConverter* polygon, int32_t field);
    cPolygon(cMask16Block* target, cPolygonScanConverter* polygon, int32_t field);

    // Works out the rectangle and runs when any of it lies on the target.
    void Start();
    void FillMaskRows(int32_t first, int32_t last);
    void FillImageRows();

    cRGBABlock* mImage = nullptr;
    cMask16Block* mMask = nullptr;
    cPolygonScanConverter* mPolygon = nullptr;
    cRGBAPixel mColour = {};
    int32_t mField = 0;
    int32_t mX0 = -1;
    int32_t mY0 = -1;
    int32_t mX1 = -1;
    int32_t mY1 = -1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mDone = false;
    bool mInvert = false;
};

// Raises every sample of the mask to the polygon's coverage (c x 65535, truncated) where that is larger; `field`
// selects the rows. Null arguments fill nothing.
void FillPolygonMask(cMask16Block* target, cPolygonScanConverter* polygon, int32_t field);

} // namespace nRender8
