#include "tools/framework/dab_mask.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "document/multi_project.h"
#include "effects/values/profile.h"
#include "foundation/random.h"
#include "image/mask_block.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kFullScale = 65535.0;

double ClampRadius(double radius) {
    if (!(radius >= kDabMinimumRadius)) {
        return kDabMinimumRadius;
    }
    return std::fmin(radius, kDabMaximumRadius);
}

double ClampAspect(double aspect) {
    return aspect >= kDabMinimumAspect ? aspect : kDabMinimumAspect;
}

// A new mask of the size when both sides are finite and fit a mask; null otherwise or when it cannot be allocated.
cMask16Block* NewMask(double width, double height, bool clear) {
    const double limit = double(std::numeric_limits<int32_t>::max());
    if (!(width >= 1.0 && width <= limit && height >= 1.0 && height <= limit)) {
        return nullptr;
    }
    cMask16Block* mask = new (std::nothrow) cMask16Block(int32_t(width), int32_t(height), clear ? 1 : 0);
    if (mask != nullptr && !mask->HasSamples()) {
        delete mask;
        mask = nullptr;
    }
    return mask;
}

// The profile sampled over 8 x radius entries into a zeroed table of trunc(8 x radius + 1) + spare entries; the
// first count is returned through `count`.
std::vector<uint16_t> ProfileTable(const cProfile& profile, double radius, int64_t spare, int64_t* count) {
    *count = int64_t(8.0 * radius + 1.0);
    std::vector<uint16_t> table(size_t(*count + spare), 0);
    profile.EvaluateTable16(table.data(), 8.0 * radius);
    return table;
}

uint16_t Saturate(double value) {
    return uint16_t(std::fmax(std::fmin(std::trunc(value), kFullScale), 0.0));
}

// Each of the first count entries becomes power times the mean of the eight evaluated entries starting at it.
void SmoothWithPower(std::vector<uint16_t>& table, int64_t count, double power) {
    int64_t sum = 0;
    for (int64_t i = 0; i < 8; ++i) {
        sum += table[size_t(i)];
    }
    for (int64_t i = 0; i < count; ++i) {
        const uint16_t evaluated = table[size_t(i)];
        table[size_t(i)] = Saturate(double(sum) * power * 0.125);
        sum += int64_t(table[size_t(i + 8)]) - evaluated;
    }
}

uint16_t Lookup(const std::vector<uint16_t>& table, double index) {
    const size_t last = table.size() - 1;
    return table[std::min(size_t(index), last)];
}

// Half extents of the ellipse with axes trunc(radius) and trunc(radius x aspect) turned by the angle: columns, and
// rows before the pixel aspect.
void TurnedExtents(double radius, double aspect, double sine, double cosine, double* halfWidth, double* halfHeight) {
    const double major = std::trunc(radius);
    const double minor = std::trunc(radius * aspect);
    *halfWidth = std::fmax(std::fabs(minor * sine - major * cosine), std::fabs(-minor * sine - major * cosine));
    *halfHeight = std::fmax(std::fabs(major * sine + minor * cosine), std::fabs(major * sine - minor * cosine));
}

double CurrentPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mPixelAspect : 1.0;
}

} // namespace

cMask16Block* MakeEllipticDabMask(const cProfile& profile, double power, double radius, double aspect) {
    radius = ClampRadius(radius);
    aspect = ClampAspect(aspect);
    const double width = 2.0 * std::ceil(radius) + 1.0;
    const double height = std::fmax(2.0 * std::ceil(radius * aspect) + 1.0, 1.0);
    cMask16Block* mask = NewMask(width, height, true);
    if (mask == nullptr) {
        return nullptr;
    }
    int64_t count = 0;
    std::vector<uint16_t> table = ProfileTable(profile, radius, 16, &count);
    SmoothWithPower(table, count, power);

    const int32_t halfWidth = mask->mWidth / 2;
    const int32_t halfHeight = mask->mHeight / 2;
    const double limit = std::trunc(radius * radius);
    for (int32_t k = 0; k < mask->mHeight; ++k) {
        uint16_t* row = mask->Row(k);
        const double rowDistance = double(k - halfHeight) / aspect;
        for (int32_t column = 0; column < mask->mWidth; ++column) {
            const double x = double(column - halfWidth);
            const float d2 = float(x * x + rowDistance * rowDistance);
            if (double(d2) <= limit) {
                row[column] = Lookup(table, double(std::sqrt(d2) * 8.0f));
            }
        }
    }
    return mask;
}

cMask16Block* MakeRotatedDabMask(const cProfile& profile, double power, double radius, double aspect, double angle,
                                 double pixelAspect) {
    if (aspect == 1.0 || angle == 0.0 || angle == kTwoPi) {
        return MakeEllipticDabMask(profile, power, radius, aspect / pixelAspect);
    }
    radius = ClampRadius(radius);
    aspect = ClampAspect(aspect);
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    double extentX = 0.0;
    double extentY = 0.0;
    TurnedExtents(radius, aspect, sine, cosine, &extentX, &extentY);
    const double halfWidth = std::ceil(extentX);
    const double halfHeight = std::ceil(extentY / pixelAspect);
    cMask16Block* mask = NewMask(2.0 * halfWidth + 1.0, 2.0 * halfHeight + 1.0, false);
    if (mask == nullptr) {
        return nullptr;
    }
    int64_t count = 0;
    std::vector<uint16_t> table = ProfileTable(profile, radius, 32, &count);
    SmoothWithPower(table, count, power);

    const double limit = std::trunc(64.0 * radius * radius);
    const double stepP = 8.0 * sine / aspect;
    const double stepQ = 8.0 * cosine;
    for (int32_t i = 0; i < mask->mHeight; ++i) {
        uint16_t* row = mask->Row(i);
        const double v = (halfHeight - double(i)) * pixelAspect;
        double p = 8.0 * cosine * v / aspect + halfWidth * 8.0 * sine / aspect;
        double q = 8.0 * sine * v - halfWidth * 8.0 * cosine;
        for (int32_t column = 0; column < mask->mWidth; ++column) {
            const double d2 = p * p + q * q;
            row[column] = d2 > limit ? 0 : Lookup(table, std::sqrt(d2));
            p -= stepP;
            q += stepQ;
        }
    }
    return mask;
}

cMask16Block* MakeRotatedDabMaskForClip(const cProfile& profile, double power, double radius, double aspect,
                                        double angle) {
    return MakeRotatedDabMask(profile, power, radius, aspect, angle, CurrentPixelAspect());
}

cMask16Block* MakeGrainDabMask(const cProfile& profile, double power, double radius, double aspect, double angle,
                               double grainRadius, uint32_t seed, double pixelAspect) {
    // The grains come from the shared generator seeded with the dab's seed; afterwards it is seeded from two of its
    // own draws, so that it runs on independently of the dab.
    const int32_t first = RuntimeRand();
    const int32_t second = RuntimeRand();
    const uint32_t remembered = (uint32_t(first) * 65536u) ^ uint32_t(second);
    RuntimeSrand(seed);

    radius = ClampRadius(radius);
    aspect = ClampAspect(aspect);
    const double h = grainRadius > 0.0 ? grainRadius : 0.0;
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const double grainColumns = std::ceil(h);
    const double grainRows = std::ceil(grainColumns / pixelAspect);
    double extentX = 0.0;
    double extentY = 0.0;
    TurnedExtents(radius, aspect, sine, cosine, &extentX, &extentY);
    const double halfWidth = std::ceil(extentX);
    const double halfHeight = std::ceil(extentY / pixelAspect);
    cMask16Block* mask = nullptr;
    if (std::isfinite(grainRows)) {
        mask = NewMask(2.0 * grainColumns + 2.0 * halfWidth + 2.0,
                       std::fmax(grainRows, 2.0 * grainColumns) + 2.0 * halfHeight + 2.0, true);
    }
    if (mask == nullptr) {
        RuntimeSrand(remembered);
        return nullptr;
    }
    int64_t count = 0;
    std::vector<uint16_t> table = ProfileTable(profile, radius, 2, &count);
    if (power < 1.0) {
        for (uint16_t& entry : table) {
            entry = Saturate(entry * power);
        }
    }

    const int32_t columns = int32_t(grainColumns);
    const int32_t rows = int32_t(grainRows);
    const double centreX = double(mask->mWidth / 2);
    const double centreY = double(mask->mHeight / 2);
    const double scale = std::fmax(std::floor(radius - grainColumns - 1.0), 1.0) / 4095.0;
    const double hSquared = h * h;
    // A grain radius of 0 stamps nothing but must still use up the budget.
    const int64_t drawCost = std::max(int64_t(std::ceil(hSquared)), int64_t(1));
    int64_t budget = int64_t(kPi * radius * radius);
    while (budget > 0) {
        budget -= drawCost;
        const int32_t u = (RuntimeRand() & 0x1fff) - 4095;
        const int32_t v = (RuntimeRand() & 0x1fff) - 4095;
        const int32_t distance2 = u * u + v * v;
        if (distance2 >= 16769025) {
            continue;
        }
        const double peak = double(Lookup(table, std::sqrt(double(distance2)) * scale * 8.0));
        const double offsetX = u * cosine * scale + v * sine * scale * aspect;
        const double offsetY = (v * cosine * scale * aspect - u * sine * scale) / pixelAspect;
        const int32_t grainX = int32_t(std::floor(centreX + offsetX));
        const int32_t grainY = int32_t(std::floor(centreY + offsetY));
        for (int32_t row = -rows; row <= rows; ++row) {
            const int32_t y = grainY + row;
            if (y < 0 || y >= mask->mHeight) {
                continue;
            }
            uint16_t* samples = mask->Row(y);
            for (int32_t column = -columns; column <= columns; ++column) {
                const int32_t x = grainX + column;
                if (x < 0 || x >= mask->mWidth) {
                    continue;
                }
                const double d2 = std::trunc(double(row) * double(row) * pixelAspect) + double(column) * column;
                if (d2 < hSquared) {
                    const uint16_t value = Saturate(peak - std::trunc(std::sqrt(d2) * peak / h));
                    samples[x] = std::max(samples[x], value);
                }
            }
        }
    }
    RuntimeSrand(remembered);
    return mask;
}

cMask16Block* MakeGrainDabMaskForClip(const cProfile& profile, double power, double radius, double aspect, double angle,
                                      double grainRadius, uint32_t seed) {
    return MakeGrainDabMask(profile, power, radius, aspect, angle, grainRadius, seed, CurrentPixelAspect());
}
