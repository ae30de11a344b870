#pragma once
#include <cstdint>

#include "foundation/matrix.h"
#include "image/rgba_block.h"

namespace nImage8 {
template <typename tPixel> class cPixelSource;
}

// Curved patch mapping: a quadrilateral with curved edges of a source picture drawn onto a curved quadrilateral of
// the target by subdividing both in step and drawing the final small patches as textured quadrilaterals.

// Twelve control points, each (x, y, third component): the corners C0..C3 (absolute, in order around the patch), then
// the handles H0..H7 relative to their corners: H0 at C0 and H1 at C1 shape the edge C0-C1, H2 at C1 and H3 at C2
// the edge C1-C2, H4 at C2 and H5 at C3 the edge C2-C3, H6 at C3 and H7 at C0 the edge C3-C0.
struct cCurvedPatch {
    static constexpr int32_t kCorner = 0;
    static constexpr int32_t kHandle = 4;
    cVector3 mPoints[12];

    cVector3& Corner(int32_t i) { return mPoints[kCorner + i]; }
    const cVector3& Corner(int32_t i) const { return mPoints[kCorner + i]; }
    cVector3& Handle(int32_t j) { return mPoints[kHandle + j]; }
    const cVector3& Handle(int32_t j) const { return mPoints[kHandle + j]; }
};

// Splits the patch into four; sub-patch k keeps corner Ck at position k, its neighbours are the split points of the
// two edges meeting at Ck, and its opposite corner is the common centre.
void SubdividePatch(const cCurvedPatch& patch, cCurvedPatch* out0, cCurvedPatch* out1, cCurvedPatch* out2,
                    cCurvedPatch* out3);
// False when the y of every corner and every corner-plus-handle lies below firstRow - 1, or every one lies above
// lastRow + 1; true otherwise.
bool PatchTouchesRows(const cCurvedPatch& patch, int32_t firstRow, int32_t lastRow);
// Subdivides both patches depth times and draws each final small patch as a textured quadrilateral from its corners
// with paint mode 0 (4^depth quadrilaterals), only within firstRow..lastRow and the field selection.
void DrawPatch(const cCurvedPatch& position, const cCurvedPatch& texture, nImage8::cPixelSource<cRGBAPixel>* source,
               cRGBABlock* target, int32_t firstRow, int32_t lastRow, int32_t depth, int32_t fieldSelect);
