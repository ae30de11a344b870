/*
 * Three operations change an image in place: a 3x3 or 5x5 convolution, a smear that lengthens
 * along rows or columns, and a combination with a second image of the same size. The first two
 * read neighbouring pixels, so they work from copies of the original, a ring of rows for the
 * convolution and one line with running sums for the smear, and results never feed later pixels.
 * The combination looks at one pixel pair at a time and needs no buffer. When a buffer cannot be
 * allocated the user is warned and the image stays as it was.
 */
#include "effects/engines/image_effects.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/user_interaction.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

// Premultiplies a straight colour by alpha with the rounding of the image commands.
uint8_t EffectPremultiply(int32_t v, int32_t a) {
    // Both factors must lie in 0..255. The shifts stand in for a division by 255: 200 x 100 gives
    // 78, and alpha 255 returns the colour unchanged.
    const int32_t t = v * a;
    return uint8_t((((t + 128) >> 8) + t + 128) >> 8);
}

// v x f / 255 rounded, the scale of the spare combinations.
uint8_t SpareChannelScale(uint32_t v, uint32_t f) {
    const uint32_t t = v * f + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Returns 0 on success and also for a null or empty image, which is simply left alone; -1 means
// that memory ran out.
int32_t ConvolveWithRadius(cRGBABlock* image, const cEffectKernel& kernel, int32_t radius) {
    if (image == nullptr || !image->HasPixels())
        return 0;
    const int32_t w = image->Width(), h = image->Height(), n = 2 * radius + 1, padded = w + 2 * radius;
    // Only the 2 x radius + 1 rows under the kernel are kept, each widened by the radius at both
    // ends so that the inner loops need no border tests.
    const std::unique_ptr<cRGBAPixel[]> ring(new (std::nothrow) cRGBAPixel[size_t(n) * size_t(padded)]);
    if (!ring) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }
    // A 3x3 kernel sits in the middle of the 5x5 grid: radius 1 starts at row and column 1 and
    // uses entries 6-8, 11-13 and 16-18.
    const int32_t first = 2 - radius; // the kernel's first used row and column
    int64_t divisor = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            divisor += kernel.coefficients[(first + r) * 5 + first + c];
    // Dividing by the sum keeps flat areas at their brightness. Kernels that sum to zero, such as
    // 8 surrounded by -1, are used undivided.
    if (divisor == 0)
        divisor = 1;
    // Ring slot of source row v (clamped into the image), filled with its straight colours and repeated ends.
    const auto slot = [&](int32_t v) { return ring.get() + size_t((v % n + n) % n) * size_t(padded); };
    // Rows beyond the image get their own slot with a copy of the nearest row; the double modulo
    // handles negative numbers, so row -1 of a ring of 3 goes to slot 2. Straight colours keep
    // alpha out of the weighting.
    const auto fetch = [&](int32_t v) {
        cRGBAPixel* row = slot(v);
        UnpremultiplySpanPlain(image->Row(std::clamp(v, 0, h - 1)), row + radius, w);
        for (int32_t i = 0; i < radius; ++i) {
            row[i] = row[radius];
            row[radius + w + i] = row[radius + w - 1];
        }
    };
    // All rows the first output row needs, except its lowest, are loaded here; the loop then adds
    // one per row, replacing the one that has just left the kernel.
    for (int32_t v = -radius; v < radius; ++v)
        fetch(v);
    for (int32_t y = 0; y < h; ++y) {
        // Rows below y are still as they were: only rows up to y - 1 have been written back.
        fetch(y + radius);
        cRGBAPixel* out = image->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t alpha = out[x].a;
            // Alpha itself is not convolved, so the shape keeps its outline and empty pixels stay
            // empty.
            if (alpha == 0) {
                out[x] = cRGBAPixel{0, 0, 0, 0};
                continue;
            }
            int64_t b = 0, g = 0, r = 0;
            for (int32_t j = 0; j < n; ++j) {
                // The row is padded on the left, so index x here is image column x - radius, the
                // kernel's left edge.
                const cRGBAPixel* row = slot(y + j - radius) + x;
                const int32_t* weights = kernel.coefficients + (first + j) * 5 + first;
                for (int32_t i = 0; i < n; ++i) {
                    b += int64_t(weights[i]) * row[i].b;
                    g += int64_t(weights[i]) * row[i].g;
                    r += int64_t(weights[i]) * row[i].r;
                }
            }
            const auto channel = [&](int64_t sum) {
                // Sharpening can overshoot either way; the clamp must come before the
                // premultiplication, which expects 0..255.
                return EffectPremultiply(int32_t(std::clamp<int64_t>(sum / divisor, 0, 255)), alpha);
            };
            out[x] = cRGBAPixel{channel(b), channel(g), channel(r), alpha};
        }
    }
    return 0;
}

// The trail along one line (in place); sums holds the running sums of b, g, r and a of the line as it was (entry
// i x 4 covers pixels 0 .. i - 1).
void SpeedLine(cRGBAPixel* line, const int64_t* sums, int32_t length, int64_t k, int32_t percent) {
    // The smear covers the last percent of the line: 25 percent of 200 pixels starts at 150. The
    // upper limit leaves at least one pixel, so the division below cannot be by zero.
    const int32_t start = int32_t(std::clamp<int64_t>((100 - int64_t(percent)) * length / 100, 0, length - 1));
    const int64_t step = 65536 / (length - start);
    int64_t acc = 0;
    for (int32_t i = start; i < length; ++i) {
        acc += step;
        // acc is the position within the smeared part in 1/65536 units, and the window grows with
        // its square: for k = 30, halfway along, it is 7, so 8 pixels are averaged. The window
        // looks backwards only and is cut at the start of the line; a negative k leaves each pixel
        // by itself.
        const int64_t window = (acc * ((k * acc) >> 16)) >> 16;
        const int64_t count = std::max<int64_t>(std::min<int64_t>(i, window), 0) + 1;
        int64_t mean[4];
        for (int32_t c = 0; c < 4; ++c)
            mean[c] = (sums[(i + 1) * 4 + c] - sums[(i + 1 - count) * 4 + c]) / count;
        const int64_t a = std::min<int64_t>(mean[3], 255);
        // Colours are held to the alpha so that the pixel stays validly premultiplied.
        line[i] = cRGBAPixel{uint8_t(std::min(a, mean[0])), uint8_t(std::min(a, mean[1])),
                             uint8_t(std::min(a, mean[2])), uint8_t(a)};
    }
}

} // namespace

cEffectKernel cEffectKernel::From3x3(const int32_t* nine) {
    cEffectKernel kernel;
    // The nine values are read row by row into the middle of the grid: the first lands at entry 6,
    // the centre at 12, the last at 18.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            kernel.coefficients[(r + 1) * 5 + c + 1] = nine[r * 3 + c];
    return kernel;
}

cEffectKernel cEffectKernel::From5x5(const int32_t* twentyFive) {
    cEffectKernel kernel;
    std::copy(twentyFive, twentyFive + 25, kernel.coefficients);
    return kernel;
}

int32_t ConvolveImage3x3(cRGBABlock* image, const cEffectKernel& kernel) {
    return ConvolveWithRadius(image, kernel, 1);
}

int32_t ConvolveImage5x5(cRGBABlock* image, const cEffectKernel& kernel) {
    return ConvolveWithRadius(image, kernel, 2);
}

void SpeedImage(cRGBABlock* image, int32_t type, int32_t strength, int32_t percent) {
    if (image == nullptr || !image->HasPixels() || type < 1 || type > 4)
        return;
    // Types 1 and 2 work along rows, 3 and 4 along columns; 2 and 4 run from the far end.
    const bool rows = type <= 2, reversed = type == 2 || type == 4;
    const int32_t w = image->Width(), h = image->Height();
    const int32_t lines = rows ? h : w, length = rows ? w : h;
    const std::unique_ptr<cRGBAPixel[]> line(new (std::nothrow) cRGBAPixel[size_t(length)]);
    const std::unique_ptr<int64_t[]> sums(new (std::nothrow) int64_t[(size_t(length) + 1) * 4]);
    if (!line || !sums) {
        nBase::nUserInteraction::WarningDefault();
        return;
    }
    // A trail longer than any line is as long as the line.
    const int64_t k = 3 * std::clamp<int64_t>(strength, -1000000, 1000000);
    for (int32_t n = 0; n < lines; ++n) {
        // Maps a position along the line to its pixel, so SpeedLine knows only one direction: for
        // type 2 and width 100, position 0 is column 99.
        const auto at = [&](int32_t i) -> cRGBAPixel& {
            const int32_t along = reversed ? length - 1 - i : i;
            return rows ? image->At(along, n) : image->At(n, along);
        };
        // Entry 0 is the empty sum. With length + 1 entries, any stretch of pixels is the
        // difference of two entries, so a long window costs no more than a short one.
        std::fill(sums.get(), sums.get() + 4, 0);
        for (int32_t i = 0; i < length; ++i) {
            const cRGBAPixel p = line[i] = at(i);
            const int64_t* before = sums.get() + size_t(i) * 4;
            int64_t* after = sums.get() + size_t(i + 1) * 4;
            after[0] = before[0] + p.b;
            after[1] = before[1] + p.g;
            after[2] = before[2] + p.r;
            after[3] = before[3] + p.a;
        }
        SpeedLine(line.get(), sums.get(), length, k, percent);
        for (int32_t i = 0; i < length; ++i)
            at(i) = line[i];
    }
}

void CombineSpare(int32_t mode, const cRGBABlock* spare, cRGBABlock* image) {
    // Images of different size are left untouched, since both are walked with one index.
    if (spare == nullptr || image == nullptr || !spare->HasPixels() || !image->HasPixels() ||
        spare->Width() != image->Width() || spare->Height() != image->Height())
        return;
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* pixels = image->Pixels();
    const cRGBAPixel* sparePixels = spare->Pixels();
    const auto over = [](cRGBAPixel front, cRGBAPixel back) {
        if (front.a == 255)
            return front;
        if (front.a == 0)
            return back;
        const uint32_t rest = 255u - front.a;
        const auto add = [rest](uint8_t f, uint8_t b) { return uint8_t(std::min<uint32_t>(255u, f + SpareChannelScale(b, rest))); };
        return cRGBAPixel{add(front.b, back.b), add(front.g, back.g), add(front.r, back.r), add(front.a, back.a)};
    };
    const auto scaled = [](cRGBAPixel p, uint32_t f) {
        return cRGBAPixel{SpareChannelScale(p.b, f), SpareChannelScale(p.g, f), SpareChannelScale(p.r, f),
                          SpareChannelScale(p.a, f)};
    };
    for (int64_t i = 0; i < count; ++i) {
        const cRGBAPixel s = sparePixels[i];
        cRGBAPixel& p = pixels[i];
        switch (mode) {
        case kSpareToFront:
            p = over(s, p);
            break;
        case kSpareToBack:
            p = over(p, s);
            break;
        case kSpareAddDensity:
            // Only the spare's alpha counts in the density modes. Here the image survives where
            // the spare covers it: alpha 200 under a spare alpha of 128 becomes 100.
            p = p.a != 0 && s.a != 0 ? scaled(p, s.a) : cRGBAPixel{0, 0, 0, 0};
            break;
        case kSpareSubDensity:
            // The opposite mask: an opaque spare pixel clears the image pixel, an empty one keeps
            // it.
            p = scaled(p, 255u - s.a);
            break;
        default:
            // An unknown mode leaves at the first pixel, before anything is written.
            return;
        }
    }
}
