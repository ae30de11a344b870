/*
 * Turns the coverage held by a paint context into coloured rows and passes them to a span kernel.
 * Each gradient renderer and the texture fill works out its geometry once, then gives RenderRows a
 * lambda that colours one row; RenderRows does the clipping, weights the colours by the coverage
 * and calls the kernel. The gradient lambdas reduce a pixel to a position t and leave the colour
 * to RampColor or RampColorWrapped, which add noise and dither. The opacity curves are a separate
 * step that rewrites the coverage in place, so they have to run before a renderer reads it, and
 * running them twice applies them twice.
 */
#include "tools/fill/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "document/custom_brush.h"
#include "foundation/user_interaction.h"
#include "image/box_sampling.h"
#include "image/mask_block.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr double kGradientPi = 3.14159265358979323846;
// Noise and dither are percentages; larger settings are held here so that the arithmetic stays in range.
constexpr int32_t kMaxGradientPercent = 1000;

// An aspect that is NaN, infinite, zero or negative counts as square pixels, so the distances
// scaled by it stay usable.
double PixelAspectOf(const cPaintContext* ctx) {
    return std::isfinite(ctx->pixelAspect) && ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
}

// The values are read as 256 pixels, entries 0 to 255. The gradient renderers test the pointer for
// null before they start, but RampColor and RampColorWrapped do not, so a direct caller has to
// make sure that a ramp is there.
const cRGBAPixel* RampOf(const cPaintContext* ctx) {
    return reinterpret_cast<const cRGBAPixel*>(ctx->gradientValues);
}

// v x a / 255 rounded, the weighting of every channel by the coverage.
uint8_t WeightChannel(uint8_t v, int32_t a) {
    // Adding va / 256 to va before the shift by 8 stands in for a division by 255. For v = 200 and
    // a = 128, va is 25600, the inner quotient is 100, and (100 + 25600 + 128) >> 8 gives 100; for
    // 255 and 255 the result is exactly 255.
    const int32_t va = v * a;
    return uint8_t(((va + 128) / 256 + va + 128) >> 8);
}

cRGBAPixel WeightPixel(cRGBAPixel p, int32_t a) {
    if (a >= 255) {
        return p;
    }
    // Alpha is scaled along with the colours, so a premultiplied pixel remains premultiplied.
    return {WeightChannel(p.b, a), WeightChannel(p.g, a), WeightChannel(p.r, a), WeightChannel(p.a, a)};
}

int32_t NoisePercent(const cPaintContext* ctx) {
    return std::clamp(ctx->gradientType, -kMaxGradientPercent, kMaxGradientPercent);
}

// The ramp index of a noisy ramp: the exact index moved by a random amount within s entries around it.
int32_t NoisyIndex(int32_t noise, double t) {
    // A noise of 10 gives s = 25, so the random part runs from 0 to 24 and, less s >> 1 = 12,
    // moves the index by -12 to 12. At t = 0.5 the exact index 127.5 lands between 115 and 139.
    const int32_t s = int32_t(noise * 2.55);
    if (s == 0) {
        return int32_t(std::clamp(255.0 * t, 0.0, 255.0));
    }
    const double index = double(std::rand() % s) + 255.0 * t - double(s >> 1);
    // The wide limits only keep the conversion to an integer defined for a huge t. The result can
    // still lie outside 0..255, and the caller decides whether to clamp it or wrap it.
    return int32_t(std::clamp(index, -1.0e9, 1.0e9));
}

// Clips the area to the image and the coverage, then composes it row by row: colourRow(py, x, width, coverage, out)
// writes the colour of every covered pixel of the row (it may leave the row out by answering false), which is then
// weighted by the coverage and handed to the kernel.
template <typename tColourRow>
void RenderRows(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* table,
                tToolImageSpanKernel kernel, tColourRow colourRow) {
    if (ctx == nullptr || ctx->coverage == nullptr || !ctx->coverage->HasSamples() || kernel == nullptr) {
        return;
    }
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    // The sums are made in 64 bits, so a large x plus width cannot overflow before it is cut to
    // the smaller of image and coverage. The clip also keeps every column and row given to
    // colourRow at zero or above and inside the coverage.
    const int32_t x1 = int32_t(std::min<int64_t>({int64_t(x) + width, ctx->width, ctx->coverage->mWidth}));
    const int32_t y1 = int32_t(std::min<int64_t>({int64_t(y) + height, ctx->height, ctx->coverage->mHeight}));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const int32_t count = x1 - x0;
    // One row buffer serves the whole area; if it cannot be allocated, nothing is drawn.
    std::unique_ptr<cRGBABlock> row(new (std::nothrow) cRGBABlock(count, 1, 1));
    if (!row || !row->HasPixels()) {
        return;
    }
    const cToolSpanContext span = ctx->GetSpanContext();
    for (int32_t py = y0; py < y1; ++py) {
        if (SkipsRow(ctx, py) != 0) {
            continue;
        }
        const uint16_t* coverage = ctx->coverage->Row(py) + x0;
        cRGBAPixel* out = row->Row(0);
        // The buffer still holds the previous row, and colourRow writes only covered pixels, so it
        // is cleared first.
        std::fill(out, out + count, cRGBAPixel{0, 0, 0, 0});
        if (!colourRow(py, x0, count, coverage, out)) {
            continue;
        }
        for (int32_t j = 0; j < count; ++j) {
            const uint16_t c = coverage[j];
            if (c == 0) {
                out[j] = {0, 0, 0, 0};
                continue;
            }
            // The 16-bit sample is cut to its high byte, which is the weight itself or the index
            // into the 256-entry table. A sample of 0x80FF gives 128; one below 256 is not zero
            // but gives 0, so without a table the pixel becomes transparent.
            out[j] = WeightPixel(out[j], table != nullptr ? table[c >> 8] : c >> 8);
        }
        RunToolImageSpanKernel(*row, 0, 0, span, x0, py, count, 1, 1.0, kernel);
    }
}

// An angle in [0, 2 pi) of the direction (dx, dy) in y-up terms; a vertical direction is pi/2 or 3 pi/2.
double FullAngle(double dx, double dy) {
    // The vertical case also takes in a vector of no length, which gets pi/2. Otherwise the
    // negative half of atan2 is lifted by a full turn: (-1, -1) gives -3 pi/4 and so 5 pi/4.
    if (dx == 0.0) {
        return dy >= 0.0 ? kGradientPi / 2.0 : 3.0 * kGradientPi / 2.0;
    }
    const double angle = std::atan2(dy, dx);
    return angle < 0.0 ? angle + 2.0 * kGradientPi : angle;
}

// Where the stretch of a texture axis starts and how many image pixels one canvas pixel spans; tile is set for an
// axis tiled at the image's size (for a column's covered span: set when the column has coverage).
struct cTextureAxis {
    bool tile;
    double origin;
    double scale;
};

// The most entries an opacity table takes: a vector longer than this is sampled at this many places.
constexpr double kMaxOpacityTable = 1 << 20;

int32_t OpacityTableLength(double length) {
    // A length that is not finite becomes 1 before the conversion, and the lower limit guarantees
    // at least one entry, which SampleOpacityTable needs.
    return int32_t(std::clamp(std::isfinite(length) ? length : 1.0, 1.0, kMaxOpacityTable));
}

} // namespace

cRGBAPixel JitterColor(cRGBAPixel colour, uint32_t dither) {
    const int32_t a = colour.a;
    if (a == 0 || dither == 0) {
        return colour;
    }
    const float d = float(std::min<uint32_t>(dither, kMaxGradientPercent));
    // n is the width of the random range. An alpha of 250 with a dither of 15 gives 37.5, cut to
    // 37, and the offset then runs from -18 to 19. Where the product is below 1, as for alpha 5
    // and dither 10, the colour is left as it is.
    const int32_t n = int32_t(d * float(a) * 0.01f);
    if (n == 0) {
        return colour;
    }
    const int32_t offset = std::rand() % (n + 1) - (n >> 1);
    auto move = [&](uint8_t v) { return uint8_t(std::clamp(v + offset, 0, a)); };
    return {move(colour.b), move(colour.g), move(colour.r), colour.a};
}

cRGBAPixel RampColor(const cPaintContext* ctx, double t, double w, int32_t mirror) {
    const cRGBAPixel* ramp = RampOf(ctx);
    // A position that is not finite has to be caught here, because converting it to an index below
    // would be undefined.
    if (!std::isfinite(t)) {
        return JitterColor(ramp[0], ctx->gradientOption);
    }
    if (mirror != 0) {
        // The reflection sends t = 0 and t = 1 both to 1 and t = 0.5 to 0, so the middle shows the
        // first entry and both ends the last. The ramp is passed at twice the speed, hence the
        // doubled footprint.
        t = std::fabs(2.0 * t - 1.0);
        w = 2.0 * w;
    }
    const int32_t noise = NoisePercent(ctx);
    cRGBAPixel colour;
    if (noise != 0) {
        colour = ramp[std::clamp(NoisyIndex(noise, t), 0, 255)];
    } else {
        // Takes the position back by half a footprint. In an unmirrored linear gradient, where w
        // is the step per pixel, this moves from the pixel's centre to its left edge. The noisy
        // branch makes no such shift.
        t -= w / 2.0;
        if (t <= 0.0) {
            // These two cases hold the end colours beyond the ramp, and the second also keeps g +
            // 1 within the table for the blend.
            colour = ramp[0];
        } else if (t * 255.0 >= 255.0) {
            colour = ramp[255];
        } else {
            const int32_t g = int32_t(t * 255.0);
            // k is the share of the lower entry in 256ths. For t = 0.5 the index is 127.5, so g =
            // 127 and k = 128; entries of 10 and 20 then blend to 20 + ((-10 * 128) >> 8) = 15.
            const int32_t k = int32_t((g + 1 - t * 255.0) * 256.0);
            auto blend = [&](uint8_t low, uint8_t high) { return uint8_t(high + (((low - high) * k) >> 8)); };
            const cRGBAPixel a = ramp[g];
            const cRGBAPixel b = ramp[g + 1];
            colour = {blend(a.b, b.b), blend(a.g, b.g), blend(a.r, b.r), blend(a.a, b.a)};
        }
    }
    return JitterColor(colour, ctx->gradientOption);
}

cRGBAPixel RampColorWrapped(const cPaintContext* ctx, double t, double w, int32_t mirror) {
    const cRGBAPixel* ramp = RampOf(ctx);
    if (!std::isfinite(t)) {
        return JitterColor(ramp[0], ctx->gradientOption);
    }
    if (mirror != 0) {
        t = std::fabs(2.0 * t - 1.0);
        w = 2.0 * w;
    }
    const int32_t noise = NoisePercent(ctx);
    cRGBAPixel colour;
    if (noise != 0) {
        // The remainder of a negative number is negative in C++, so 256 is added and the remainder
        // taken again: -3 becomes 253 and 260 becomes 4.
        colour = ramp[((NoisyIndex(noise, t) % 256) + 256) % 256];
    } else {
        t -= w / 2.0;
        if (t >= 1.0) {
            colour = ramp[255];
        } else if (t + w < 0.0) {
            colour = ramp[0];
        } else {
            // floor, unlike a plain conversion, rounds negative positions down, which the seam
            // relies on. With w = 1/255 and t = 0 the shifted index is -0.5, so g = -1 and k =
            // 0.5, and the colour is an even mix of entries 255 and 0.
            const int32_t g = int32_t(std::floor(255.0 * t));
            const float k = float(g + 1 - 255.0 * t);
            const cRGBAPixel a = ramp[((g % 256) + 256) % 256];
            const cRGBAPixel b = ramp[(((g + 1) % 256) + 256) % 256];
            auto blend = [&](uint8_t low, uint8_t high) { return uint8_t(float(low - high) * k + float(high)); };
            colour = {blend(a.b, b.b), blend(a.g, b.g), blend(a.r, b.r), blend(a.a, b.a)};
        }
    }
    return JitterColor(colour, ctx->gradientOption);
}

void RenderLinearGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel) {
    if (ctx == nullptr || ctx->gradientValues == nullptr) {
        return;
    }
    // A vector of no length gets a tiny one in y, so the division by the squared length below is
    // defined.
    if (sx == ex && sy == ey) {
        sy += 0.01;
    }
    const double aspect = PixelAspectOf(ctx);
    const double dx = ex - sx;
    const double dy = ey - sy;
    const double length2 = dy * aspect * dy * aspect + dx * dx;
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(length2 > 0.0) || !std::isfinite(length2)) {
        return;
    }
    // t moves by dx / L^2 from one pixel to the next.
    const double step = dx / length2;
    RenderRows(ctx, x, y, width, height, table, kernel,
               [&](int32_t py, int32_t px, int32_t count, const uint16_t* coverage, cRGBAPixel* out) {
                   // Projects the pixel's centre onto the vector. From x = 10 to x = 110 on a
                   // level line the step is 0.01, and pixel 59 gets (59.5 - 10) * 100 / 10000 =
                   // 0.495. The loop advances t on uncovered pixels too, since skipping them would
                   // shift the rest of the row.
                   double t = ((px + 0.5 - sx) * dx + (py + 0.5 - sy) * dy * aspect * aspect) / length2;
                   for (int32_t j = 0; j < count; ++j, t += step) {
                       if (coverage[j] != 0) {
                           out[j] = RampColor(ctx, t, step, mirror);
                       }
                   }
                   return true;
               });
}

void RenderRadialGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel) {
    if (ctx == nullptr || ctx->gradientValues == nullptr) {
        return;
    }
    const double aspect = PixelAspectOf(ctx);
    // The floor of 0.1 keeps the division defined for a vector of no length, while a NaN passes
    // through max and is caught by the test that follows.
    const double radius = std::max(std::hypot((ey - sy) * aspect, ex - sx), 0.1);
    if (!std::isfinite(radius)) {
        return;
    }
    RenderRows(ctx, x, y, width, height, table, kernel,
               [&](int32_t py, int32_t px, int32_t count, const uint16_t* coverage, cRGBAPixel* out) {
                   const double ry = (py + 0.5 - sy) * aspect;
                   for (int32_t j = 0; j < count; ++j) {
                       if (coverage[j] != 0) {
                           // Pixels farther out than the radius get t above 1, which RampColor
                           // holds at the end of the ramp unless noise is on.
                           const double t = std::hypot(px + j + 0.5 - sx, ry) / radius;
                           out[j] = RampColor(ctx, t, 1.0 / radius, mirror);
                       }
                   }
                   return true;
               });
}

void RenderSquareGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel) {
    if (ctx == nullptr || ctx->gradientValues == nullptr) {
        return;
    }
    // The centre is the vector's middle, taken before a vector of no length is given one.
    const double mx = (sx + ex) / 2.0;
    const double my = (sy + ey) / 2.0;
    if (sx == ex && sy == ey) {
        sy += 0.01;
    }
    const double aspect = PixelAspectOf(ctx);
    const double dx = ex - sx;
    const double dY = (ey - sy) * aspect;
    const double length2 = dx * dx + dY * dY;
    if (!(length2 > 0.0) || !std::isfinite(length2)) {
        return;
    }
    // u along the vector and v across it, both in vector lengths from the centre; u moves by dx / L^2 per pixel
    // and v by -dY / L^2.
    const double stepU = dx / length2;
    const double stepV = -dY / length2;
    RenderRows(ctx, x, y, width, height, table, kernel,
               [&](int32_t py, int32_t px, int32_t count, const uint16_t* coverage, cRGBAPixel* out) {
                   const double ox = px + 0.5 - mx;
                   const double oy = (py + 0.5 - my) * aspect;
                   double u = (ox * dx + oy * dY) / length2;
                   double v = (oy * dx - ox * dY) / length2;
                   for (int32_t j = 0; j < count; ++j, u += stepU, v += stepV) {
                       if (coverage[j] != 0) {
                           // The larger of the two offsets makes the contours square, and the
                           // factor 2 puts t = 1 half a vector length from the centre, so the
                           // vector's two ends lie on opposite sides of that square. With a vector
                           // 100 long, a pixel 25 along and 10 across has u = 0.25 and v = 0.1,
                           // hence t = 0.5.
                           out[j] = RampColor(ctx, 2.0 * std::max(std::fabs(u), std::fabs(v)), stepU, mirror);
                       }
                   }
                   return true;
               });
}

void RenderConicalGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx,
                           double sy, double ex, double ey, const uint8_t* table, int32_t mirror,
                           tToolImageSpanKernel kernel) {
    if (ctx == nullptr || ctx->gradientValues == nullptr) {
        return;
    }
    const double aspect = PixelAspectOf(ctx);
    // This angle is taken with y running down, while the pixel angles below have y running up.
    // Adding the two therefore subtracts the vector's direction. For a vector pointing straight up
    // it is 3 pi/2, a pixel straight above the start has pi/2, and the sum of 2 pi wraps to 0, the
    // start of the ramp.
    const double vectorAngle = FullAngle(ex - sx, (ey - sy) * aspect);
    RenderRows(ctx, x, y, width, height, table, kernel,
               [&](int32_t py, int32_t px, int32_t count, const uint16_t* coverage, cRGBAPixel* out) {
                   const double ry = (sy - (py + 0.5)) * aspect;
                   for (int32_t j = 0; j < count; ++j) {
                       if (coverage[j] != 0) {
                           const double angle =
                               std::fmod(FullAngle(px + j + 0.5 - sx, ry) + vectorAngle, 2.0 * kGradientPi);
                           out[j] = RampColorWrapped(ctx, angle / (2.0 * kGradientPi), 1.0 / 255.0, mirror);
                       }
                   }
                   return true;
               });
}

int32_t GetRowCoverageExtent(const cMask16Block& coverage, int32_t row, double& start, double& end) {
    // On a result of 0, start and end are left untouched.
    if (!coverage.HasSamples() || row < 0 || row >= coverage.mHeight) {
        return 0;
    }
    const uint16_t* samples = coverage.Row(row);
    int32_t first = 0;
    while (first < coverage.mWidth && samples[first] == 0) {
        ++first;
    }
    if (first == coverage.mWidth) {
        return 0;
    }
    int32_t last = coverage.mWidth - 1;
    // Needs no lower bound, as the covered sample found from the left stops it at the latest.
    while (samples[last] == 0) {
        --last;
    }
    // Partial coverage moves the edge into the pixel: if pixel 1 is about half covered and pixel 2
    // fully, the span runs from about 1.5 to 3. A single fully covered pixel 3 gives 3 to 4.01.
    start = first + 1 - samples[first] / 65535.0;
    end = last + samples[last] / 65535.0 + (first == last ? 0.01 : 0.0);
    return 1;
}

int32_t GetColumnCoverageExtent(const cMask16Block& coverage, int32_t column, double& start, double& end) {
    if (!coverage.HasSamples() || column < 0 || column >= coverage.mWidth) {
        return 0;
    }
    // The same measure as for a row, but read down the column, fetching a row for each sample.
    auto at = [&](int32_t row) { return coverage.Row(row)[column]; };
    int32_t first = 0;
    while (first < coverage.mHeight && at(first) == 0) {
        ++first;
    }
    if (first == coverage.mHeight) {
        return 0;
    }
    int32_t last = coverage.mHeight - 1;
    while (at(last) == 0) {
        --last;
    }
    start = first + 1 - at(first) / 65535.0;
    end = last + at(last) / 65535.0 + (first == last ? 0.01 : 0.0);
    return 1;
}

void RenderTextureFill(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double x0, double y0,
                       double x1, double y1, const uint8_t* table, int32_t modes, tToolImageSpanKernel kernel) {
    if (ctx == nullptr || ctx->coverage == nullptr || !ctx->coverage->HasSamples()) {
        return;
    }
    const cRGBABlock* image = GetCustomBrushFrame(FindCustomBrushImage(), -1);
    if (image == nullptr || !image->HasPixels() || image->mWidth <= 0 || image->mHeight <= 0) {
        return;
    }
    // For example, (1 << 16) | 2 tiles across and stretches down each column's covered span.
    const int32_t horizontal = modes >> 16;
    const int32_t vertical = modes & 0xFFFF;
    // A box without width or height gets a small one, because it divides the image size below.
    const double boxWidth = x1 - x0 != 0.0 ? x1 - x0 : 0.001;
    const double boxHeight = y1 - y0 != 0.0 ? y1 - y0 : 0.001;
    const double imageWidth = image->mWidth;
    const double imageHeight = image->mHeight;
    // The columns' covered spans, when the vertical stretch follows them.
    std::vector<cTextureAxis> columns;
    if (vertical == 2) {
        // One entry for each column of the coverage, not just of the area, so the row lambda can
        // index by canvas column. The spans are measured once here instead of again for every row.
        columns.resize(size_t(ctx->coverage->mWidth), cTextureAxis{false, 0.0, 0.0});
        for (int32_t c = 0; c < ctx->coverage->mWidth; ++c) {
            double start = 0.0;
            double end = 0.0;
            if (GetColumnCoverageExtent(*ctx->coverage, c, start, end) != 0) {
                columns[size_t(c)] = {true, start, imageHeight / (end - start)};
            }
        }
    }
    RenderRows(ctx, x, y, width, height, table, kernel,
               [&](int32_t py, int32_t px, int32_t count, const uint16_t* coverage, cRGBAPixel* out) {
                   // Begins as the stretch over the box; the other two modes then change it.
                   // Tiling sets the scale to 1, as one canvas pixel then covers one image pixel.
                   cTextureAxis across{horizontal == 1, x0, imageWidth / boxWidth};
                   if (horizontal == 1) {
                       across.scale = 1.0;
                   } else if (horizontal == 2) {
                       double start = 0.0;
                       double end = 0.0;
                       if (GetRowCoverageExtent(*ctx->coverage, py, start, end) == 0) {
                           return false;
                       }
                       // An image 200 wide over a span from 10 to 110 has a scale of 2, so pixel
                       // 10, with its centre at 10.5, reads the image at 1.0.
                       across = {false, start, imageWidth / (end - start)};
                   }
                   for (int32_t j = 0; j < count; ++j) {
                       if (coverage[j] == 0) {
                           continue;
                       }
                       const int32_t column = px + j;
                       // Tiles count from canvas column 0, not from the area: column 130 of an
                       // image 100 wide reads at 30.5. The remainder cannot be negative, because
                       // RenderRows has cut the area at 0.
                       const double u = across.tile ? double(column % image->mWidth) + 0.5
                                                    : (column + 0.5 - across.origin) * across.scale;
                       double v = 0.0;
                       double scaleY = 1.0;
                       if (vertical == 1) {
                           v = double(py % image->mHeight) + 0.5;
                       } else if (vertical == 2) {
                           const cTextureAxis& down = columns[size_t(column)];
                           if (!down.tile) {
                               continue; // a column without coverage
                           }
                           v = (py + 0.5 - down.origin) * down.scale;
                           scaleY = down.scale;
                       } else {
                           scaleY = imageHeight / boxHeight;
                           v = (py + 0.5 - y0) * scaleY;
                       }
                       // The box grows with the scale when the image is shrunk and stays at one
                       // image pixel when it is enlarged.
                       out[j] = SampleBoxAverage(image, u, v, std::max(across.scale, 1.0), std::max(scaleY, 1.0));
                   }
                   return true;
               });
}

double SampleOpacityTable(const uint16_t* table, int32_t n, double p) {
    // The negated comparison sends NaN to the first entry too. The table must hold at least one
    // entry.
    if (!(p >= 0.0)) {
        return table[0] / 65535.0;
    }
    // Stopping at the last entry keeps the read of table[i + 1] below in range. Between entries of
    // 0 and 65535, p = 0.25 gives 0.25.
    if (p >= n - 1) {
        return table[n - 1] / 65535.0;
    }
    const int32_t i = int32_t(p);
    const double f = p - i;
    return (table[i] + (table[i + 1] - table[i]) * f) / 65535.0;
}

void ApplyOpacityCurves(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double x0, double y0,
                        double x1, double y1, double sx, double sy, double ex, double ey) {
    if (ctx == nullptr || ctx->coverage == nullptr || !ctx->coverage->HasSamples()) {
        return;
    }
    ShapeMaskByOpacityCurves(*ctx->coverage, std::min(ctx->width, ctx->coverage->mWidth),
                             std::min(ctx->height, ctx->coverage->mHeight), PixelAspectOf(ctx), x, y, width, height, x0,
                             y0, x1, y1, sx, sy, ex, ey);
}

void ShapeMaskByOpacityCurves(cMask16Block& mask, int32_t maskWidth, int32_t maskHeight, double aspect, int32_t x,
                              int32_t y, int32_t width, int32_t height, double x0, double y0, double x1, double y1,
                              double sx, double sy, double ex, double ey) {
    if (!mask.HasSamples()) {
        return;
    }
    const int32_t horizontal = cOpacityMapping::GetXMode();
    const int32_t vertical = cOpacityMapping::GetYMode();
    // The length of the vector is a divisor in mode 3 of both axes, so it must not be zero.
    if (sx == ex && sy == ey) {
        ex += 0.001;
    }
    const double boxWidth = x1 - x0 != 0.0 ? x1 - x0 : 0.001;
    const double boxHeight = y1 - y0 != 0.0 ? y1 - y0 : 0.001;
    const double dx = ex - sx;
    const double dY = (ey - sy) * aspect;
    const double length = std::hypot(dx, dY);
    // The box modes take one entry per pixel of the box, rounded up: a width of 99.5 gives 100
    // entries.
    const int32_t nx = horizontal == 3 || horizontal == 4 ? OpacityTableLength(std::floor(length))
                                                          : OpacityTableLength(std::ceil(std::fabs(boxWidth)));
    const int32_t ny =
        vertical == 3 ? OpacityTableLength(std::floor(length)) : OpacityTableLength(std::ceil(std::fabs(boxHeight)));
    std::unique_ptr<uint16_t[]> tableX(new (std::nothrow) uint16_t[size_t(nx)]());
    std::unique_ptr<uint16_t[]> tableY(new (std::nothrow) uint16_t[size_t(ny)]());
    if (!tableX || !tableY) {
        nBase::nUserInteraction::WarningDefault();
        return;
    }
    // Without a current mapping no axis has a factor.
    const int32_t hMode = GetOpacityMapX(tableX.get(), nx) != 0 ? horizontal : 0;
    const int32_t vMode = GetOpacityMapY(tableY.get(), ny) != 0 ? vertical : 0;
    if ((hMode < 1 || hMode > 4) && (vMode < 1 || vMode > 3)) {
        return;
    }
    const int32_t ax0 = std::max(x, 0);
    const int32_t ay0 = std::max(y, 0);
    const int32_t ax1 = int32_t(std::min<int64_t>({int64_t(x) + width, maskWidth, mask.mWidth}));
    const int32_t ay1 = int32_t(std::min<int64_t>({int64_t(y) + height, maskHeight, mask.mHeight}));
    // The columns' covered spans, for the vertical mode that follows them.
    std::vector<double> columnStart;
    std::vector<double> columnEnd;
    // These spans must be taken before the loop below, which rewrites the mask in place; measured
    // later, a column would show samples already shaped in the rows above.
    if (vMode == 2) {
        columnStart.assign(size_t(std::max(ax1 - ax0, 0)), 0.0);
        columnEnd.assign(columnStart.size(), 0.0);
        for (int32_t c = ax0; c < ax1; ++c) {
            GetColumnCoverageExtent(mask, c, columnStart[size_t(c - ax0)], columnEnd[size_t(c - ax0)]);
        }
    }
    // The vertical mode 3 measures across the vector from its middle moved half the vector to the side.
    const double acrossX = (sx + ex) / 2.0 + (ey - sy) / 2.0;
    // For a vector from (0, 0) to (100, 0) with square pixels this point is (50, -50). A place on
    // the vector itself then measures 50, the middle of the 100 entries, with the first entry 50
    // pixels to one side and the last 50 to the other.
    const double acrossY = (sy + ey) / 2.0 - dx / 2.0;
    for (int32_t py = ay0; py < ay1; ++py) {
        uint16_t* coverage = mask.Row(py);
        double rowStart = 0.0;
        double rowEnd = 0.0;
        // Read before any sample of this row is changed, and over the whole row of the mask, even
        // where the area is narrower.
        const bool rowCovered = hMode == 2 && GetRowCoverageExtent(mask, py, rowStart, rowEnd) != 0;
        const double cy = py + 0.5;
        for (int32_t px = ax0; px < ax1; ++px) {
            const uint16_t w = coverage[px];
            if (w == 0) {
                continue;
            }
            const double cx = px + 0.5;
            double fx = 1.0;
            switch (hMode) {
            case 1:
                // Taking off 0.5 puts entry 0 at the centre of the first pixel: with x0 = 10,
                // pixel 10 reads position 0.
                fx = SampleOpacityTable(tableX.get(), nx, cx - x0 - 0.5);
                break;
            case 2:
                if (rowCovered) {
                    // Spreads the whole table over the covered span. With 100 entries and a span
                    // from 20 to 70, pixel 20 reads at 0.5 * 100 / 50 - 0.5 = 0.5 and pixel 69 at
                    // 98.5.
                    fx = SampleOpacityTable(tableX.get(), nx, (cx - rowStart) * nx / (rowEnd - rowStart) - 0.5);
                }
                break;
            case 3:
                // The projection is divided by the length, not its square, so it is a distance in
                // pixels, matching one entry per pixel.
                fx = SampleOpacityTable(tableX.get(), nx, ((cx - sx) * dx + (cy - sy) * aspect * dY) / length - 0.5);
                break;
            case 4:
                fx = SampleOpacityTable(tableX.get(), nx, std::hypot(cx - sx, (cy - sy) * aspect) - 0.5);
                break;
            default:
                break;
            }
            double fy = 1.0;
            switch (vMode) {
            case 1:
                fy = SampleOpacityTable(tableY.get(), ny, cy - y0 - 0.5);
                break;
            case 2: {
                const double start = columnStart[size_t(px - ax0)];
                const double end = columnEnd[size_t(px - ax0)];
                // A column without coverage keeps 0 for both ends and so fails this test, which
                // also guards the division.
                if (end > start) {
                    fy = SampleOpacityTable(tableY.get(), ny, (cy - start) * ny / (end - start) - 0.5);
                }
                break;
            }
            case 3:
                fy = SampleOpacityTable(tableY.get(), ny,
                                        ((cx - acrossX) * -dY + (cy - acrossY) * aspect * dx) / length - 0.5);
                break;
            default:
                break;
            }
            // Both factors lie in 0..1, so a sample is never raised: 40000 with two factors of 0.5
            // becomes 10000. One that falls to 0 counts as uncovered for everything that reads the
            // mask afterwards.
            coverage[px] = uint16_t(std::clamp(double(w) * fx * fy, 0.0, 65535.0));
        }
    }
}
