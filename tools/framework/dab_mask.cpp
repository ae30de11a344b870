#include "tools/framework/dab_mask.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "document/multi_project.h"
#include "effects/values/profile.h"
#include "foundation/random.h"
#include "image/mask_block.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDabTwoPi = 2.0 * kPi;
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

std::atomic<bool> gShortcuts{true};

// The smoothed profile tables of recent masks, per thread. A table depends only on the profile's mode and points, the
// power, the spare entries and two whole numbers of the radius (the entries the table holds and the last one the
// profile is sampled into), so masks of radii that share those numbers share the table. A different profile or
// power empties the cache, and so does growing past its budget.
class cSmoothedTables {
public:
    const std::vector<uint16_t>& Get(const cProfile& profile, double radius, int64_t spare, double power,
                                     int64_t* count) {
        *count = int64_t(8.0 * radius + 1.0);
        const double last = std::ceil(8.0 * radius);
        if (!SameCurve(profile, power)) {
            Adopt(profile, power);
        }
        const uint64_t key = (uint64_t(*count) << 30) ^ (uint64_t(int64_t(last)) << 6) ^ uint64_t(spare);
        auto found = mTables.find(key);
        if (found != mTables.end() && found->second.count == *count && found->second.last == last &&
            found->second.spare == spare) {
            return found->second.table;
        }
        if (mEntries > kBudget) {
            mTables.clear();
            mEntries = 0;
        }
        cEntry& entry = mTables[key];
        entry = {*count, last, spare, ProfileTable(profile, radius, spare, count)};
        SmoothWithPower(entry.table, *count, power);
        mEntries += entry.table.size();
        return entry.table;
    }

private:
    static constexpr size_t kBudget = size_t(1) << 20;

    struct cEntry {
        int64_t count = 0;
        double last = 0.0;
        int64_t spare = 0;
        std::vector<uint16_t> table;
    };

    bool SameCurve(const cProfile& profile, double power) const {
        if (!mValid || profile.GetMode() != mMode || !(power == mPower) ||
            profile.PointCount() != int32_t(mPoints.size())) {
            return false;
        }
        for (int32_t i = 0; i < profile.PointCount(); ++i) {
            const cProfilePoint& point = profile.GetPoint(i);
            // Compared as stored, so that any change of a point, even to a value equal as a number, counts.
            if (std::memcmp(&point, &mPoints[size_t(i)], sizeof point) != 0) {
                return false;
            }
        }
        return true;
    }

    void Adopt(const cProfile& profile, double power) {
        mTables.clear();
        mEntries = 0;
        mMode = profile.GetMode();
        mPower = power;
        mPoints.resize(size_t(profile.PointCount()));
        for (int32_t i = 0; i < profile.PointCount(); ++i) {
            mPoints[size_t(i)] = profile.GetPoint(i);
        }
        mValid = true;
    }

    bool mValid = false;
    int32_t mMode = 0;
    double mPower = 0.0;
    std::vector<cProfilePoint> mPoints;
    std::unordered_map<uint64_t, cEntry> mTables;
    size_t mEntries = 0;
};

// The smoothed table of the profile for the radius: from the thread's cache, or computed afresh while the shortcuts
// are off (then held in `scratch`).
const std::vector<uint16_t>& SmoothedTable(const cProfile& profile, double radius, int64_t spare, double power,
                                           int64_t* count, std::vector<uint16_t>& scratch) {
    if (gShortcuts.load(std::memory_order_relaxed)) {
        thread_local cSmoothedTables tables;
        return tables.Get(profile, radius, spare, power, count);
    }
    scratch = ProfileTable(profile, radius, spare, count);
    SmoothWithPower(scratch, *count, power);
    return scratch;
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

double ClipPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mPixelAspect : 1.0;
}

} // namespace

void SetDabMaskShortcuts(bool on) {
    gShortcuts.store(on, std::memory_order_relaxed);
}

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
    std::vector<uint16_t> scratch;
    const std::vector<uint16_t>& table = SmoothedTable(profile, radius, 16, power, &count, scratch);

    // The sides are odd and the centre sample sits at (halfWidth, halfHeight). A sample's value depends only on the
    // squares of its distances from the centre row and column, which are exact negations of each other on either
    // side: with the shortcuts on, the upper left quarter is computed and mirrored into the others.
    const bool mirror = gShortcuts.load(std::memory_order_relaxed);
    const int32_t halfWidth = mask->mWidth / 2;
    const int32_t halfHeight = mask->mHeight / 2;
    const int32_t lastRow = mirror ? halfHeight : mask->mHeight - 1;
    const int32_t lastColumn = mirror ? halfWidth : mask->mWidth - 1;
    const double limit = std::trunc(radius * radius);
    for (int32_t k = 0; k <= lastRow; ++k) {
        uint16_t* row = mask->Row(k);
        const double rowDistance = double(k - halfHeight) / aspect;
        for (int32_t column = 0; column <= lastColumn; ++column) {
            const double x = double(column - halfWidth);
            const float d2 = float(x * x + rowDistance * rowDistance);
            if (double(d2) <= limit) {
                row[column] = Lookup(table, double(std::sqrt(d2) * 8.0f));
            }
        }
        if (mirror) {
            for (int32_t column = 0; column < halfWidth; ++column) {
                row[mask->mWidth - 1 - column] = row[column];
            }
            if (k != halfHeight) {
                std::copy(row, row + mask->mWidth, mask->Row(mask->mHeight - 1 - k));
            }
        }
    }
    return mask;
}

cMask16Block* MakeRotatedDabMask(const cProfile& profile, double power, double radius, double aspect, double angle,
                                 double pixelAspect) {
    if (aspect == 1.0 || angle == 0.0 || angle == kDabTwoPi) {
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
    std::vector<uint16_t> scratch;
    const std::vector<uint16_t>& table = SmoothedTable(profile, radius, 32, power, &count, scratch);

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
    return MakeRotatedDabMask(profile, power, radius, aspect, angle, ClipPixelAspect());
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
    return MakeGrainDabMask(profile, power, radius, aspect, angle, grainRadius, seed, ClipPixelAspect());
}
