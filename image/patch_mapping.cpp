// Curved patch mapping by subdivision in step.
#include "image/patch_mapping.h"

#include <cstdint>

#include "image/raster_draw.h"

namespace {

cVector3 operator+(const cVector3& a, const cVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
cVector3 operator-(const cVector3& a, const cVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
cVector3 operator/(const cVector3& a, double d) {
    return {a.x / d, a.y / d, a.z / d};
}

// Sub-patch k: the formulas of sub-patch 0 with every corner label turned by k and every handle label by 2k, the
// results stored under the turned labels too. The centre is shared by all four.
void SubPatch(const cCurvedPatch& p, int32_t k, const cVector3& centre, cCurvedPatch* out) {
    // The masks wrap the turned labels: with k = 3, C(2) reads corner (2 + 3) & 3 = 1 and H(5)
    // reads handle (5 + 6) & 7 = 3.
    auto C = [&](int32_t i) -> const cVector3& { return p.Corner((i + k) & 3); };
    auto H = [&](int32_t j) -> const cVector3& { return p.Handle((j + 2 * k) & 7); };
    auto outC = [&](int32_t i) -> cVector3& { return out->Corner((i + k) & 3); };
    auto outH = [&](int32_t j) -> cVector3& { return out->Handle((j + 2 * k) & 7); };
    const cVector3 a0 = C(0) + H(0);
    const cVector3 a1 = C(1) + H(1);
    const cVector3 a6 = C(3) + H(6);
    const cVector3 a7 = C(0) + H(7);
    outC(0) = C(0);
    // An edge from 0 to 9 with handles 3 and -3 has a0 = 3 and a1 = 6, so it splits at 4.5.
    outC(1) = (a0 + a1) / 2;
    outC(2) = centre;
    outC(3) = (a6 + a7) / 2;
    outH(0) = H(0) / 2;
    outH(1) = (a0 - a1) / 4;
    outH(2) = (H(2) + H(7)) / 4;
    outH(3) = (C(0) + C(1) - C(2) - C(3) + H(0) + H(1) + H(2) - H(3) - H(4) - H(5) - H(6) + H(7)) / 8;
    outH(4) = (C(0) - C(1) - C(2) + C(3) + H(0) - H(1) - H(2) - H(3) - H(4) + H(5) + H(6) + H(7)) / 8;
    outH(5) = (H(0) + H(5)) / 4;
    outH(6) = (a7 - a6) / 4;
    outH(7) = H(7) / 2;
}

} // namespace

void SubdividePatch(const cCurvedPatch& patch, cCurvedPatch* out0, cCurvedPatch* out1, cCurvedPatch* out2,
                    cCurvedPatch* out3) {
    const cCurvedPatch p = patch; // the outputs may alias the input
    // The handles are offsets, so with zero handles the centre is the average of the corners:
    // (0,0), (8,2), (10,12) and (-2,6) give (4,5).
    cVector3 sum = p.mPoints[0];
    for (int32_t i = 1; i < 12; ++i)
        sum = sum + p.mPoints[i];
    const cVector3 centre = sum / 4;
    SubPatch(p, 0, centre, out0);
    SubPatch(p, 1, centre, out1);
    SubPatch(p, 2, centre, out2);
    SubPatch(p, 3, centre, out3);
}

bool PatchTouchesRows(const cCurvedPatch& patch, int32_t firstRow, int32_t lastRow) {
    // Widened to 64 bits so that the lowest and highest row numbers do not overflow. Rows 10..20
    // give the limits 9 and 21, and a y exactly on a limit still touches.
    const double low = float(int64_t(firstRow) - 1);
    const double high = float(int64_t(lastRow) + 1);
    // The corner each handle hangs from, in handle order.
    static constexpr int32_t kHandleCorner[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    double ys[12];
    for (int32_t i = 0; i < 4; ++i)
        ys[i] = patch.Corner(i).y;
    for (int32_t j = 0; j < 8; ++j)
        ys[4 + j] = patch.Corner(kHandleCorner[j]).y + patch.Handle(j).y;
    bool allBelow = true;
    bool allAbove = true;
    for (double y : ys) {
        allBelow = allBelow && y < low;
        allAbove = allAbove && y > high;
    }
    // Points on both sides of the band clear both flags, so a patch that spans it touches even
    // with no control point inside. A y that is not a number clears both flags too.
    return !allBelow && !allAbove;
}

void DrawPatch(const cCurvedPatch& position, const cCurvedPatch& texture, nImage8::cPixelSource<cRGBAPixel>* source,
               cRGBABlock* target, int32_t firstRow, int32_t lastRow, int32_t depth, int32_t fieldSelect) {
    // Ends the recursion; a negative depth counts as 0. Handles matter only through the corners
    // that earlier subdivisions derived from them.
    if (depth <= 0) {
        DrawTexturedQuad(texture.Corner(0), texture.Corner(1), texture.Corner(2), texture.Corner(3), position.Corner(0),
                         position.Corner(1), position.Corner(2), position.Corner(3), source, target, firstRow, lastRow,
                         fieldSelect, 0);
        return;
    }
    cCurvedPatch positions[4];
    cCurvedPatch textures[4];
    // Both patches must be split the same number of times, because positions[k] is drawn with
    // textures[k].
    SubdividePatch(position, &positions[0], &positions[1], &positions[2], &positions[3]);
    SubdividePatch(texture, &textures[0], &textures[1], &textures[2], &textures[3]);
    for (int32_t k = 0; k < 4; ++k)
        DrawPatch(positions[k], textures[k], source, target, firstRow, lastRow, depth - 1, fieldSelect);
}
