/*
 * Fills a masked area of an image with detail taken from a shifted place in a source image,
 * adapted to the colours around the mask. HealImageArea clips the rectangle, asks before a very
 * large job and runs a cHealingArea, which treats rows as parallel items. For each masked pixel,
 * rays are walked to the edge of the mask, the input and the source are averaged at the ray ends,
 * and the difference of the two means corrects the source pixel. The result is then composed over
 * the input by the mask's coverage. Rows share only data they read, apart from the output, where
 * each writes its own row.
 */
#include "effects/engines/healing_area.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

#include "config/localisation.h"
#include "foundation/parallel.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// One ray for every 7.5 degrees; also the size of the arrays of ray ends.
constexpr int32_t kRayCount = 48;
constexpr int32_t kHealingWaitCursor = 2;

// Each thread draws its own jitter; the sequence need not repeat between runs.
std::atomic<uint32_t> gSeed{1};

// Returns 0 .. 32767, which HealPixel divides by 32767 to get a fraction of a step. The generator
// is per thread, so rows running in parallel need no lock.
int32_t NextJitter() {
    thread_local std::minstd_rand generator(gSeed.fetch_add(7919, std::memory_order_relaxed));
    return int32_t(generator() % 32768u);
}

cRGBAPixel PixelOrZero(const cRGBABlock& image, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    return image.Row(y)[x];
}

bool InsideHealImage(const cRGBABlock& image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
}

// Expects channels no larger than alpha, otherwise the quotient would not fit a byte. It
// truncates: 64 at alpha 128 gives 127.
cRGBAPixel UnpremultipliedPixel(cRGBAPixel p) {
    if (p.a == 0) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    if (p.a == 255) {
        return p;
    }
    return cRGBAPixel{uint8_t(p.b * 255 / p.a), uint8_t(p.g * 255 / p.a), uint8_t(p.r * 255 / p.a), p.a};
}

// c * alpha / 255 rounded to nearest without a division: 100 at alpha 128 gives 50, and an alpha
// of 255 returns c unchanged.
uint8_t Scale255(int32_t c, int32_t alpha) {
    const int32_t t = c * alpha + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Holds references to the images and the mask, so they must outlive Run. The offsets are stored
// negated: the source pixel for column c is c - offsetX.
class cHealingArea final : public nOS::cParallelProcess {
public:
    cHealingArea(int32_t field, const cRGBABlock& input, const cMask16Block& mask, const cRGBABlock& source,
                 cRGBABlock& output, int32_t x, int32_t y, int32_t width, int32_t height, int32_t offsetX,
                 int32_t offsetY, bool halfResolution, const std::atomic<uint8_t>* abort)
        : mField(field), mX(x), mWidth(width), mInput(input), mMask(mask), mSource(source), mOutput(output),
          mA(-offsetX), mB(-offsetY), mHalf(halfResolution), mTop(y), mBottom(y + height - 1), mAbort(abort) {}

    void Run() override { RunParallel(mTop, mBottom); }

    void ProcessItem(int32_t row) override {
        // Field 1 takes the odd rows and field 2 the even ones, counted from the top of the image;
        // other values take all rows. Skipped rows of the output are left as they were.
        if ((mField == 1 && (row & 1) == 0) || (mField == 2 && (row & 1) != 0)) {
            return;
        }
        const uint16_t* coverage = mMask.Row(row);
        const cRGBAPixel* in = mInput.Row(row);
        cRGBAPixel* out = mOutput.Row(row);
        for (int32_t i = 0; i < mWidth; ++i) {
            // Checked at each pixel, so a cancelled run leaves the rest of the row unwritten.
            if (mAbort != nullptr && mAbort->load(std::memory_order_relaxed) != 0) {
                return;
            }
            const int32_t c = mX + i;
            const uint16_t m = coverage[c];
            if (m == 0) {
                out[c] = in[c];
                continue;
            }
            // In half resolution an odd column repeats its left neighbour's finished result,
            // provided that one was masked too. An odd i is at least 1, so the neighbour has
            // already been written in this pass.
            if (mHalf && (i & 1) != 0 && coverage[c - 1] != 0) {
                out[c] = out[c - 1];
                continue;
            }
            const cRGBAPixel h = HealPixel(c, row);
            // 65535 composes fully (256), anything up to 255 not at all.
            const auto u = int32_t(float(m) * 0.0039063096046447754f);
            const uint8_t hb[4] = {uint8_t((h.b * u) >> 8), uint8_t((h.g * u) >> 8), uint8_t((h.r * u) >> 8),
                                   uint8_t((h.a * u) >> 8)};
            // Source-over with premultiplied colours. At coverage 32768 u is 128: an opaque healed
            // 200 over an opaque 100 gives 100 + 50 = 150, and the alphas 127 + 128 add up to 255
            // again.
            const int32_t v = 255 - hb[3];
            const cRGBAPixel p = in[c];
            out[c] = cRGBAPixel{uint8_t(hb[0] + Scale255(p.b, v)), uint8_t(hb[1] + Scale255(p.g, v)),
                                uint8_t(hb[2] + Scale255(p.r, v)), uint8_t(hb[3] + Scale255(p.a, v))};
        }
    }

private:
    // Points outside the mask block count as unmasked, which is what guarantees that a ray ends.
    bool Masked(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < mMask.mWidth && y < mMask.mHeight && mMask.Row(y)[x] != 0;
    }

    // Where a ray from (col, row) in the direction (dx, dy) first leaves the mask.
    void WalkRay(int32_t col, int32_t row, int32_t dx, int32_t dy, int32_t& ex, int32_t& ey) const {
        // An integer line walk: each step moves one pixel along the longer axis, and the error
        // term e decides whether the shorter one moves too. At least one of dx and dy must be
        // non-zero. For (2, 1) e runs 0, -2, 0, so diagonal and straight steps alternate.
        const bool yMajor = std::abs(dy) > std::abs(dx);
        const int32_t sx = dx > 0 ? 1 : -1;
        const int32_t sy = dy > 0 ? 1 : -1;
        const int64_t major = yMajor ? std::abs(int64_t(dy)) : std::abs(int64_t(dx));
        const int64_t minor = yMajor ? std::abs(int64_t(dx)) : std::abs(int64_t(dy));
        int64_t e = 2 * minor - major;
        int32_t x = col;
        int32_t y = row;
        // Steps before testing, so the end is never the starting pixel. BorderMean relies on this,
        // as it divides by the squared distance between them.
        do {
            if (e >= 0) {
                x += sx;
                y += sy;
                e += 2 * minor - 2 * major;
            } else {
                if (yMajor) {
                    y += sy;
                } else {
                    x += sx;
                }
                e += 2 * minor;
            }
        } while (Masked(x, y));
        ex = x;
        ey = y;
    }

    // The weighted mean of the image at the ray ends moved by (a, b), each weighed by the inverse square of its
    // distance; false when no end lies inside the image.
    static bool BorderMean(const cRGBABlock& image, const int32_t (&ex)[kRayCount], const int32_t (&ey)[kRayCount],
                           int32_t col, int32_t row, int32_t a, int32_t b, cRGBAPixel& mean) {
        double weights[kRayCount];
        double total = 0.0;
        for (int32_t w = 0; w < kRayCount; ++w) {
            weights[w] = 0.0;
            // Ends outside the image keep weight 0 and drop out of the mean; the rest are scaled
            // up by dividing by the total.
            if (InsideHealImage(image, ex[w] + a, ey[w] + b)) {
                const double ddx = double(col) - double(ex[w]);
                const double ddy = double(row) - double(ey[w]);
                // The distance is to the unmoved end, so the input and the source are weighed
                // alike. Ends at distances 1 and 2 weigh 1 and 0.25, giving shares of 0.8 and 0.2.
                weights[w] = 1.0 / (ddx * ddx + ddy * ddy);
                total += weights[w];
            }
        }
        if (total == 0.0) {
            return false;
        }
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        for (int32_t w = 0; w < kRayCount; ++w) {
            if (weights[w] == 0.0) {
                continue;
            }
            const cRGBAPixel p = image.Row(ey[w] + b)[ex[w] + a];
            const double share = weights[w] / total;
            sums[0] += share * p.b;
            sums[1] += share * p.g;
            sums[2] += share * p.r;
            sums[3] += share * p.a;
        }
        // Rounded to the nearest level: the shares add up to 1 only within rounding, and a mean of one colour
        // truncated would fall a level below it now and then, so that the same border healed differently each time.
        auto level = [](double sum) { return uint8_t(std::min(255.0, sum + 0.5)); };
        mean = cRGBAPixel{level(sums[0]), level(sums[1]), level(sums[2]), level(sums[3])};
        return true;
    }

    // Returns a premultiplied colour. A fully transparent result means no change: ProcessItem then
    // adds nothing and scales the input pixel by 255, which gives it back as it was.
    cRGBAPixel HealPixel(int32_t col, int32_t row) const {
        const int32_t sc = col + mA;
        const int32_t sr = row + mB;
        if (sc < 0 || sr < 0 || sc >= mInput.Width() || sr >= mInput.Height()) {
            return cRGBAPixel{0, 0, 0, 0};
        }
        if (!Masked(col, row)) {
            return PixelOrZero(mInput, col, row);
        }
        int32_t ex[kRayCount];
        int32_t ey[kRayCount];
        constexpr double kStep = 2.0 * std::numbers::pi / kRayCount;
        for (int32_t w = 0; w < kRayCount; ++w) {
            // The jitter moves each ray by at most one step, so it stays within its own sector and
            // the rays still go all round. Without it every pixel would look in the same 48
            // directions.
            const double theta = w * kStep + NextJitter() * kStep / 32767.0;
            const auto dx = int32_t(std::sin(theta) * 65536.0);
            const auto dy = int32_t(std::cos(theta) * 65536.0);
            WalkRay(col, row, dx, dy, ex[w], ey[w]);
        }
        cRGBAPixel d;
        cRGBAPixel g;
        // The ends are unmasked, so this mean reads only pixels that healing does not alter.
        if (!BorderMean(mInput, ex, ey, col, row, 0, 0, d)) {
            return PixelOrZero(mInput, col, row);
        }
        if (d == cRGBAPixel{0, 0, 0, 0}) {
            return d;
        }
        if (!BorderMean(mSource, ex, ey, col, row, mA, mB, g)) {
            return PixelOrZero(mInput, col, row);
        }
        const cRGBAPixel q = UnpremultipliedPixel(PixelOrZero(mSource, sc, sr));
        d = UnpremultipliedPixel(d);
        // Border mean plus source pixel minus source mean: with opaque pixels, 120 + 90 - 80 gives
        // 130. The clamp is needed because strong detail can leave the byte range, as in 250 + 40
        // - 10.
        auto channel = [](int32_t dk, int32_t qk, int32_t gk) { return std::clamp(dk + qk - gk, 0, 255); };
        // Alpha comes from the border of the input alone; the source's alpha does not enter the
        // result's.
        const int32_t alpha = d.a;
        const int32_t c[3] = {channel(d.b, q.b, g.b), channel(d.g, q.g, g.g), channel(d.r, q.r, g.r)};
        if (alpha == 0) {
            return cRGBAPixel{0, 0, 0, 0};
        }
        if (alpha == 255) {
            return cRGBAPixel{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255};
        }
        // The correction was worked on colours without alpha, so they are multiplied by it again
        // for the composition.
        return cRGBAPixel{Scale255(c[0], alpha), Scale255(c[1], alpha), Scale255(c[2], alpha), uint8_t(alpha)};
    }

    int32_t mField;
    int32_t mX, mWidth;
    const cRGBABlock& mInput;
    const cMask16Block& mMask;
    const cRGBABlock& mSource;
    cRGBABlock& mOutput;
    int32_t mA, mB;
    bool mHalf;
    int32_t mTop, mBottom;
    const std::atomic<uint8_t>* mAbort;
};

} // namespace

void HealImageArea(int32_t field, const cRGBABlock* input, const cMask16Block* mask, const cRGBABlock* source,
                   cRGBABlock* output, int32_t x, int32_t y, int32_t width, int32_t height, int32_t offsetX,
                   int32_t offsetY, bool halfResolution, const std::atomic<uint8_t>* abort) {
    if (input == nullptr || mask == nullptr || source == nullptr || output == nullptr) {
        return;
    }
    // Clipped to the output, and to the input and mask it reads, which are the output's size.
    const int32_t right = std::min({output->Width(), input->Width(), mask->mWidth});
    const int32_t bottom = std::min({output->Height(), input->Height(), mask->mHeight});
    // Summed in 64 bits so that a large x plus width cannot overflow. With an output 100 wide, x =
    // -10 and width 200 become width 110 here, then x = 0 and width 100 below. The source is not
    // part of the clipping, since its reads check their own bounds.
    if (int64_t(x) + width > right) {
        width = right - x;
    }
    if (int64_t(y) + height > bottom) {
        height = bottom - y;
    }
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    int32_t cursor = 0;
    // Each path from here must reach PopCursor at the end, so early returns belong above this
    // line.
    PushCursor(cursor, kHealingWaitCursor);
    bool heal = true;
    // Counts the clipped rectangle, not the masked pixels in it.
    if (int64_t(width) * height > kHealingAskPixels) {
        heal = nBase::nUserInteraction::AskYesNoDefault(GetLocalizedText(kHealingLargeAreaText));
    }
    if (heal) {
        cHealingArea area(field, *input, *mask, *source, *output, x, y, width, height, offsetX, offsetY,
                          halfResolution, abort);
        area.Run();
    } else {
        // A refusal hands the input over unhealed, so the output is still filled.
        cRGBABlock::CopyPixelsTo(input, output);
    }
    PopCursor(cursor);
}

