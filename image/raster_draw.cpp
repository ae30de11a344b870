// Anti-aliased lines and arcs, per-pixel over, and the textured triangle rasteriser.
#include "image/raster_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/internal/blend_arithmetic.h"
#include "image/pixel_source.h"

namespace {

using nBlendArithmetic::IsZero;
using nBlendArithmetic::Mul255;

// Truncates each byte, so the two shares of a split pixel can add up to one less than the colour.
// White at weights 171 and 85 gives 170 and 84. Weight 256 keeps every byte exactly (255 * 256 >>
// 8 = 255). Alpha is scaled with the colour bytes, so a premultiplied pixel stays premultiplied.
cRGBAPixel ScaleByWeight(const cRGBAPixel& colour, int32_t weight) {
    return cRGBAPixel{uint8_t((colour.b * weight) >> 8), uint8_t((colour.g * weight) >> 8),
                      uint8_t((colour.r * weight) >> 8), uint8_t((colour.a * weight) >> 8)};
}

// Does no bounds check of its own: callers test both coordinates in 64 bits first, and only then
// is the narrowing to 32 bits lossless.
void ComposeAt(cRGBABlock& image, int64_t x, int64_t y, const cRGBAPixel& colour) {
    cRGBAPixel& pixel = image.At(int32_t(x), int32_t(y));
    pixel = ComposePixelOver(colour, pixel);
}

// A double brought to the nearest 32-bit value (NaN gives 0), so that far-off arc points stay drawable lines.
int32_t ClampToInt32(double v) {
    // NaN is the one value unequal to itself. std::clamp would pass it through, and converting it
    // to an integer is undefined.
    if (!(v == v))
        return 0;
    // The clamp has to come before the cast, because converting an out-of-range double is
    // undefined. Both limits are exact in a double.
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

// Expects premultiplied input: with no source byte above source.a, each sum stays within 255 and
// the casts cannot wrap. For example {10, 20, 30, 128} over {100, 100, 100, 200} has keep 127,
// which leaves 50 of each colour byte and 100 of the alpha, giving {60, 70, 80, 228}.
cRGBAPixel ComposePixelOver(cRGBAPixel source, cRGBAPixel destination) {
    // The early returns are shortcuts that agree with the formula below: a zero destination adds
    // nothing, and an opaque source makes keep 0.
    if (IsZero(destination) || source.a == 255)
        return source;
    if (IsZero(source))
        return destination;
    const int32_t keep = 255 - source.a;
    return cRGBAPixel{uint8_t(source.b + Mul255(destination.b, keep)), uint8_t(source.g + Mul255(destination.g, keep)),
                      uint8_t(source.r + Mul255(destination.r, keep)), uint8_t(source.a + Mul255(destination.a, keep))};
}

void cRGBABlock::DrawSmoothLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& colour) {
    if (mPixels == nullptr)
        return;
    // Copied because the reference may point at a pixel of this very image, which the drawing
    // would change midway.
    const cRGBAPixel c = colour;
    auto insideX = [this](int64_t x) { return x >= 0 && x < mWidth; };
    auto insideY = [this](int64_t y) { return y >= 0 && y < mHeight; };
    if (x0 == x1 && y0 == y1) {
        if (insideX(x0) && insideY(y0))
            ComposeAt(*this, x0, y0, c);
        return;
    }
    // 64-bit differences: the end points may be anywhere in the 32-bit range.
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int64_t sx = dx > 0 ? 1 : -1;
    const int64_t sy = dy > 0 ? 1 : -1;
    // The loop moves before it draws, so the start pixel is composed here, at full colour. The end
    // pixel also gets full colour, since err is back at 0 on the last step.
    if (insideX(x0) && insideY(y0))
        ComposeAt(*this, x0, y0, c);
    // Steps along the major axis; err is the distance of the true line from the main pixel in units of 1 / major,
    // kept within (-major / 2, major / 2] so the main pixel is the nearer of the two.
    const bool horizontal = adx >= ady;
    const int64_t major = horizontal ? adx : ady;
    const int64_t minor = horizontal ? ady : adx;
    const int64_t majorStep = horizontal ? sx : sy;
    const int64_t minorStep = horizontal ? sy : sx;
    // From here on the code works in along/across terms; horizontal only decides which of the two
    // is x when a pixel is composed.
    int64_t along = horizontal ? x0 : y0;
    int64_t across = horizontal ? y0 : x0;
    const int64_t alongLimit = horizontal ? mWidth : mHeight;
    const int64_t acrossLimit = horizontal ? mHeight : mWidth;
    int64_t err = 0;
    // Walks the whole line, including parts outside the image, so that across and err are already
    // right where the line enters it. A clipped line therefore matches the same window of an
    // unclipped one.
    for (int64_t n = 0; n < major; ++n) {
        along += majorStep;
        err += minor;
        // One correction per step is enough because minor never exceeds major. For (0,0)-(5,2),
        // err goes 2, then 4 which becomes -1 with a move across, then 1, then 3 which becomes -2
        // with a second move, then 0.
        if (2 * err > major) {
            across += minorStep;
            err -= major;
        }
        // At most 128, since err stays within half of major. With err 2 and major 5 this is 102,
        // so the main pixel gets weight 154 and its neighbour 102. The product fits easily in 64
        // bits even for the longest line.
        const int32_t cov = int32_t(std::llabs((err * 256) / major));
        // The neighbour lies on the side where the true line runs: ahead for a positive err,
        // behind for a negative one. At err 0 the choice does not matter, as a side colour of
        // weight 0 leaves the destination unchanged.
        const int64_t second = err > 0 ? across + minorStep : across - minorStep;
        if (along < 0 || along >= alongLimit)
            continue;
        const cRGBAPixel mainColour = ScaleByWeight(c, 256 - cov);
        const cRGBAPixel sideColour = ScaleByWeight(c, cov);
        // The two pixels are tested separately, so a line running along the border still shows the
        // half that falls inside.
        if (across >= 0 && across < acrossLimit) {
            if (horizontal)
                ComposeAt(*this, along, across, mainColour);
            else
                ComposeAt(*this, across, along, mainColour);
        }
        if (second >= 0 && second < acrossLimit) {
            if (horizontal)
                ComposeAt(*this, along, second, sideColour);
            else
                ComposeAt(*this, second, along, sideColour);
        }
    }
}

void cRGBABlock::DrawArc(int32_t cx, int32_t cy, int32_t radius, double startAngle, double endAngle,
                         const cRGBAPixel& colour) {
    const cRGBAPixel c = colour;
    // Truncation toward zero keeps the offsets symmetric about the centre. With centre (10, 10),
    // radius 6 and angle 1, the offsets 3.24 and 5.05 become 3 and 5, giving the point (7, 5).
    auto pointX = [&](double t) { return ClampToInt32(double(cx) - std::trunc(radius * std::cos(t))); };
    auto pointY = [&](double t) { return ClampToInt32(double(cy) - std::trunc(radius * std::sin(t))); };
    const double step = (endAngle - startAngle) * 0.05;
    int32_t px = pointX(startAngle);
    int32_t py = pointY(startAngle);
    // Equal, NaN or infinite angles skip the loop and leave only the closing call, which for equal
    // angles draws a single pixel.
    if (startAngle != endAngle && std::isfinite(step)) {
        double t = startAngle;
        const bool rising = startAngle < endAngle;
        do {
            const int32_t nx = pointX(t);
            const int32_t ny = pointY(t);
            // The first pass joins the start point to itself; each later pass continues from the
            // previous point, so the segments form a connected chain.
            DrawSmoothLine(px, py, nx, ny, c);
            px = nx;
            py = ny;
            t += step;
        } while (rising ? t < endAngle : t > endAngle);
    }
    // The loop stops before drawing a point at or past endAngle, so this segment makes the arc
    // finish on the exact end point, whatever rounding t has gathered.
    DrawSmoothLine(px, py, pointX(endAngle), pointY(endAngle), c);
}

cTexturedTriangle::cTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2,
                                     const cVector3& pos0, const cVector3& pos1, const cVector3& pos2,
                                     nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t firstRow,
                                     int32_t lastRow, int32_t fieldSelect, int32_t mode)
    : mSource(source), mTarget(target), mFieldSelect(fieldSelect), mMode(mode) {
    DrawTriangle(tex0, tex1, tex2, pos0, pos1, pos2, firstRow, lastRow);
}

cTexturedTriangle::cTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2,
                                     const cVector3& tex3, const cVector3& pos0, const cVector3& pos1,
                                     const cVector3& pos2, const cVector3& pos3,
                                     nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t firstRow,
                                     int32_t lastRow, int32_t fieldSelect, int32_t mode)
    : mSource(source), mTarget(target), mFieldSelect(fieldSelect), mMode(mode) {
    // Texture and screen corners are averaged alike, so the shared centre vertex maps to the
    // middle of the texture corners.
    auto average = [](const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& d) {
        return cVector3{(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4, (a.z + b.z + c.z + d.z) / 4};
    };
    const cVector3 texCentre = average(tex0, tex1, tex2, tex3);
    const cVector3 posCentre = average(pos0, pos1, pos2, pos3);
    // The vertex order matters. Each spoke to the centre lies opposite vertex 0 in one triangle
    // and opposite vertex 1 in the next, and FillTriangle accepts only the former, so a pixel
    // centre on a spoke is not composed twice.
    DrawTriangle(tex0, tex1, texCentre, pos0, pos1, posCentre, firstRow, lastRow);
    DrawTriangle(tex1, tex2, texCentre, pos1, pos2, posCentre, firstRow, lastRow);
    DrawTriangle(tex2, tex3, texCentre, pos2, pos3, posCentre, firstRow, lastRow);
    DrawTriangle(tex3, tex0, texCentre, pos3, pos0, posCentre, firstRow, lastRow);
}

cTexturedTriangle::~cTexturedTriangle() {
    mSource = nullptr;
    mTarget = nullptr;
}

void cTexturedTriangle::DrawTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2,
                                     const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, int32_t firstRow,
                                     int32_t lastRow) {
    // FillTriangle reads its vertices from these members, so they must be loaded before it runs.
    // After a quadrilateral they hold its last triangle.
    mScreen[0] = pos0;
    mScreen[1] = pos1;
    mScreen[2] = pos2;
    mTexture[0] = tex0;
    mTexture[1] = tex1;
    mTexture[2] = tex2;
    if (mSource == nullptr || mTarget == nullptr || mTarget->mPixels == nullptr)
        return;
    const double width = mTarget->mWidth;
    const double height = mTarget->mHeight;
    // Bounds in doubles, so that vertices far outside (or not numbers) cannot overflow a conversion.
    const double fx[3] = {std::floor(pos0.x), std::floor(pos1.x), std::floor(pos2.x)};
    const double fy[3] = {std::floor(pos0.y), std::floor(pos1.y), std::floor(pos2.y)};
    // Must come before the min and max below, whose results with a NaN would depend on argument
    // order.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(fx[i]) || !std::isfinite(fy[i]))
            return;
    // The image edge takes part in each bound. On a target 10 wide, a triangle spanning x 20 to 30
    // gets minX 9 and maxX 30, so column 9 is still walked and the per-pixel inside test rejects
    // it.
    const double minX = std::min({fx[0], fx[1], fx[2], width - 1});
    const double maxX = std::max({fx[0], fx[1], fx[2], 0.0});
    const double minY = std::min({fy[0], fy[1], fy[2], height - 1});
    const double maxY = std::max({fy[0], fy[1], fy[2], 0.0});
    if (maxX < 0 || minX >= width || maxY < 0 || minY >= height)
        return;
    // Intersects the triangle, the image and the caller's band, so a band such as -5..50 is
    // acceptable. The results are small enough to convert to integers.
    const double rowLow = std::max({minY, 0.0, double(firstRow)});
    const double rowHigh = std::min({maxY, height - 1, double(lastRow)});
    if (rowLow > rowHigh)
        return;
    // FillTriangle writes row[c] unchecked and relies on this clamping to the image.
    const int32_t columnLow = int32_t(std::max(minX, 0.0));
    const int32_t columnHigh = int32_t(std::min(maxX, width - 1));
    FillTriangle(int32_t(rowLow), int32_t(rowHigh), columnLow, columnHigh);
}

void cTexturedTriangle::FillTriangle(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn) {
    const double x0 = mScreen[0].x;
    const double y0 = mScreen[0].y;
    const double x1 = mScreen[1].x;
    const double y1 = mScreen[1].y;
    const double x2 = mScreen[2].x;
    const double y2 = mScreen[2].y;
    // Twice the signed area. Either winding works, because the weights' numerators change sign
    // along with it. Zero means collinear or coincident vertices, which have no inverse and draw
    // nothing.
    const float det = float(x0 * y1 + x1 * y2 + x2 * y0 - x1 * y0 - x2 * y1 - x0 * y2);
    if (det == 0)
        return;
    mInverseDoubledArea = 1.0f / det;
    mEdgeConstant0 = float(x1 * y2 - x2 * y1);
    mEdgeConstant1 = float(x2 * y0 - x0 * y2);
    const float inv = mInverseDoubledArea;
    const double k0 = mEdgeConstant0;
    const double k1 = mEdgeConstant1;
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mMode);
    const cVector3& t0 = mTexture[0];
    const cVector3& t1 = mTexture[1];
    const cVector3& t2 = mTexture[2];

    // The texture coordinate at pixel centre (c, r), and whether that centre lies inside the triangle.
    auto evaluate = [&](int32_t c, double py, double* s, double* t) {
        // Slightly less than half a pixel: column 3 samples near 3.4999, so an edge at exactly x =
        // 3.5 has this point on its left.
        const double px = float(c) + 0.4999f;
        // For (0,0), (8,0), (4,4) the doubled area is 32 and the constants are 32 and 0. Pixel (4,
        // 1), sampled near (4.5, 1.5), gets about 8/32 = 0.25 here, 12/32 = 0.375 for l1 and the
        // remaining 0.375 for l2.
        const float l0 = float(px * y1 + k0 + py * x2 - py * x1 - px * y2) * inv;
        const float l1 = float(py * x0 + px * y2 + k1 - px * y0 - py * x2) * inv;
        const float l2 = 1 - l1 - l0;
        *s = double(l1) * t1.x + double(l0) * t0.x + double(l2) * t2.x;
        *t = double(l1) * t1.y + double(l0) * t0.y + double(l2) * t2.y;
        // The strict l1 > 0 against l0 >= 0 is what gives a shared edge to one side only;
        // loosening it would compose edge pixels twice.
        return l0 >= 0 && l0 < 1 && l1 > 0 && l1 <= 1 && l2 >= 0 && l2 <= 1;
    };

    for (int32_t r = firstRow; r <= lastRow; ++r) {
        // Parity is that of the target row, not counted from firstRow, so separate bands of one
        // picture select the same rows.
        if ((mFieldSelect == 1 && (r & 1) == 0) || (mFieldSelect == 2 && (r & 1) != 0))
            continue;
        const double py = float(r) + 0.4999f;
        double sPrev;
        double tPrev;
        // Gives the first column a left neighbour to measure its step from. This column may be -1,
        // which is harmless as only coordinates are computed, and the inside result is ignored.
        evaluate(firstColumn - 1, py, &sPrev, &tPrev);
        cRGBAPixel* row = mTarget->Row(r);
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            double s;
            double t;
            if (evaluate(c, py, &s, &t)) {
                // The larger texture move since the previous column serves as the footprint in
                // both directions. A texture 24 wide across 8 columns gives 3. Change from row to
                // row is not measured.
                const double f = std::max(std::fabs(s - sPrev), std::fabs(t - tPrev));
                const cRGBAPixel sample = mSource->SampleFiltered(s, t, f, f);
                kernel(&sample, &row[c], 1, 255);
            }
            // Updated for pixels outside the triangle too, so the first one inside still sees a
            // step of exactly one column.
            sPrev = s;
            tPrev = t;
        }
    }
}

void DrawTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                          const cVector3& pos1, const cVector3& pos2, nImage8::cPixelSource<cRGBAPixel>* source,
                          cRGBABlock* target, int32_t firstRow, int32_t lastRow, int32_t fieldSelect, int32_t mode) {
    const cTexturedTriangle drawer(tex0, tex1, tex2, pos0, pos1, pos2, source, target, firstRow, lastRow, fieldSelect,
                                   mode);
}

void DrawTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                          const cVector3& pos1, const cVector3& pos2, nImage8::cPixelSource<cRGBAPixel>* source,
                          cRGBABlock* target, int32_t fieldSelect, int32_t mode) {
    // A null target gives an empty band instead of a dereference; DrawTriangle then returns
    // without drawing.
    const int32_t lastRow = target != nullptr ? target->mHeight - 1 : -1;
    const cTexturedTriangle drawer(tex0, tex1, tex2, pos0, pos1, pos2, source, target, 0, lastRow, fieldSelect, mode);
}

// Corners must go round the outline, since the triangles use the sides 0-1, 1-2, 2-3 and 3-0.
// Texture and screen corners are paired by index.
void DrawTexturedQuad(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& tex3,
                      const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, const cVector3& pos3,
                      nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t firstRow, int32_t lastRow,
                      int32_t fieldSelect, int32_t mode) {
    const cTexturedTriangle drawer(tex0, tex1, tex2, tex3, pos0, pos1, pos2, pos3, source, target, firstRow, lastRow,
                                   fieldSelect, mode);
}

void DrawTexturedQuad(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& tex3,
                      const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, const cVector3& pos3,
                      nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t fieldSelect,
                      int32_t mode) {
    const int32_t lastRow = target != nullptr ? target->mHeight - 1 : -1;
    const cTexturedTriangle drawer(tex0, tex1, tex2, tex3, pos0, pos1, pos2, pos3, source, target, 0, lastRow,
                                   fieldSelect, mode);
}
