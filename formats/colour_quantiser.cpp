/*
 * Reduces a true-colour image to a palette of at most 256 colours and one index byte per pixel.
 * The quantiser counts the pixels in a cube of coarse colour bins, then keeps splitting the box
 * with the largest spread until enough boxes exist, and each box's mean becomes a palette entry.
 * Pixels then get their index from an inverse map over the same bins, or from a cached
 * nearest-colour search that can diffuse the error. MapImageToPalette sits on top: it picks the
 * palette source, maps the image, and last overwrites the transparent pixels' indices, because the
 * mapping itself ignores alpha.
 */
#include "formats/colour_quantiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "document/multi_project.h"
#include "formats/palette_reduction.h"
#include "foundation/user_interaction.h"
#include "image/color_cube.h"
#include "image/rgba_block.h"

namespace {

// A box of the histogram cube: the pixels whose bins lie between the lower bounds and the (exclusive) upper bounds.
struct cColourBox {
    // Dividing by the whole image's pixel count, not the box's own, keeps scores of different
    // boxes comparable and additive, so a crowded box outweighs a sparse one of the same spread.
    double score = 0; // the sum over the axes of squared deviations from the axis mean, over the image's pixel count
    // In bins, not in 0 to 255; the palette step scales it up.
    float mean[3] = {0, 0, 0};
    uint32_t count = 0;
    // Pixels per bin for each axis (red, green, blue), indexed by the absolute bin, not relative
    // to the lower bound. 256 entries cover the largest resolution of 8 bits.
    uint32_t histogram[3][256] = {};
    int32_t lower[3] = {0, 0, 0};
    int32_t upper[3] = {0, 0, 0};
};

// The quantiser's state for one run.
struct cQuantiser {
    // Bits kept of each channel, 2 to 8 as QuantizeImage sets it. The cube then has 2 to the power
    // of 3 x bits cells, 262144 for 6 bits.
    int32_t bits = 6;
    int64_t pixelCount = 0;
    std::vector<uint32_t> cells;

    // Blue takes the lowest bits, so a run of blue bins is contiguous in memory, which the row
    // pointer in FillHistograms and the run fill in QuantizeImage rely on. With 6 bits, bin (1, 2,
    // 3) is cell (1 x 64 + 2) x 64 + 3 = 4227. Each argument must be below 1 << bits, or it spills
    // into its neighbour's bits.
    size_t Cell(int32_t r, int32_t g, int32_t b) const {
        return (((size_t(r) << bits) | size_t(g)) << bits) | size_t(b);
    }
    void UpdateStatistics(cColourBox& box) const;
    void FillHistograms(cColourBox& box) const;
    bool FindSplit(const cColourBox& box, int32_t axis, cColourBox& lower, cColourBox& upper) const;
    bool SplitColourBox(cColourBox& box, cColourBox& next) const;
};

// Derives mean and score from the histograms and count, which must be up to date. The squared
// deviations come from the sum of squares less mean x mean x n: two pixels in bins 2 and 4 give 20
// - 9 x 2 = 2, before the division by the image's pixel count.
void cQuantiser::UpdateStatistics(cColourBox& box) const {
    const double n = box.count;
    // An empty box would divide by zero below. Its score of 0 also makes SplitColourBox refuse it.
    if (box.count == 0) {
        box.score = 0;
        return;
    }
    double sum = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        double first = 0, second = 0;
        for (int32_t j = box.lower[axis]; j < box.upper[axis]; ++j) {
            first += double(j) * box.histogram[axis][j];
            second += double(j) * j * box.histogram[axis][j];
        }
        const double mean = first / n;
        box.mean[axis] = float(mean);
        sum += second - mean * mean * n;
    }
    box.score = sum / double(pixelCount);
}

// The box's per-axis histograms and count from the cube's cells inside its bounds.
void cQuantiser::FillHistograms(cColourBox& box) const {
    std::memset(box.histogram, 0, sizeof(box.histogram));
    uint32_t count = 0;
    for (int32_t r = box.lower[0]; r < box.upper[0]; ++r)
        for (int32_t g = box.lower[1]; g < box.upper[1]; ++g) {
            const uint32_t* row = cells.data() + Cell(r, g, 0);
            for (int32_t b = box.lower[2]; b < box.upper[2]; ++b) {
                const uint32_t c = row[b];
                if (c == 0)
                    continue;
                box.histogram[0][r] += c;
                box.histogram[1][g] += c;
                box.histogram[2][b] += c;
                count += c;
            }
        }
    box.count = count;
}

// Cuts the box on one axis where the running between-halves variance is largest; false when the box spans one bin
// on that axis.
bool cQuantiser::FindSplit(const cColourBox& box, int32_t axis, cColourBox& lower, cColourBox& upper) const {
    // The histograms, count and mean of the box must be current, since the search and the upper
    // half's figures are derived from them.
    const int32_t lo = box.lower[axis], hi = box.upper[axis];
    if (hi - lo <= 1)
        return false;
    const uint32_t* h = box.histogram[axis];
    const double n = box.count;
    const double m = box.mean[axis];
    // The candidates run from halfway between the lower bound and the mean to halfway between the
    // mean and the upper bound, which keeps cuts away from the box's edges. For bounds 0 and 64
    // with mean 20 they are bins 10 to 42.
    const int32_t c0 = int32_t(lo / 2.0 + m / 2.0);
    const int32_t last = int32_t(hi / 2.0 + m / 2.0);
    uint64_t s = 0;
    // The pixels below the first candidate belong to the lower half whichever bin is chosen, so
    // they are counted before the search starts.
    for (int32_t i = lo; i < c0; ++i)
        s += h[i];
    double u = 0, best = 0;
    int32_t kept = -1;
    for (int32_t i = c0; i <= last && i < hi; ++i) {
        s += h[i];
        // Once all pixels lie at or below i, the upper half would be empty and n - s below would
        // be zero.
        if (s >= box.count)
            break;
        u += double(h[i]) * i / n;
        const double value = double(s) / (n - double(s)) * (m - u) * (m - u);
        if (value > best) {
            best = value;
            kept = i;
        }
    }
    // Bin kept itself goes to the lower half, and since upper bounds are exclusive the cut is one
    // past it. When no candidate rose above zero, the cut falls right after c0.
    const int32_t cut = std::min(kept >= 0 ? kept + 1 : c0 + 1, hi);
    std::memcpy(lower.lower, box.lower, sizeof(box.lower));
    std::memcpy(lower.upper, box.upper, sizeof(box.upper));
    std::memcpy(upper.lower, box.lower, sizeof(box.lower));
    std::memcpy(upper.upper, box.upper, sizeof(box.upper));
    lower.upper[axis] = cut;
    upper.lower[axis] = cut;
    // The cube's cells are walked for the lower half alone. The two halves share no cell and
    // together make up the box, so the upper half's histograms are the box's less the lower's,
    // without a second walk.
    FillHistograms(lower);
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t j = 0; j < 256; ++j)
            upper.histogram[a][j] = box.histogram[a][j] - lower.histogram[a][j];
    upper.count = box.count - lower.count;
    UpdateStatistics(lower);
    UpdateStatistics(upper);
    return true;
}

// Replaces the box by its lower half and gives next the upper half, on the axis whose halves score least (red, then
// green, on ties). False when the box cannot be split.
bool cQuantiser::SplitColourBox(cColourBox& box, cColourBox& next) const {
    if (box.score == 0 || box.count == 0)
        return false;
    // A box holds over 3 KB of histograms. Keeping the work boxes on the heap lets a better split
    // be kept by swapping pointers, and the displaced pair serves as work space for the next axis.
    auto lower = std::make_unique<cColourBox>();
    auto upper = std::make_unique<cColourBox>();
    auto bestLower = std::make_unique<cColourBox>();
    auto bestUpper = std::make_unique<cColourBox>();
    bool found = false;
    double bestScore = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (!FindSplit(box, axis, *lower, *upper))
            continue;
        // The sum is the spread that would remain after this cut, so the smallest sum marks the
        // axis that gains most.
        const double score = lower->score + upper->score;
        if (!found || score < bestScore) {
            found = true;
            bestScore = score;
            std::swap(lower, bestLower);
            std::swap(upper, bestUpper);
        }
    }
    if (!found)
        return false;
    // The lower half takes over the box's slot, so indices of existing boxes stay valid. The two
    // references must be different boxes, as both are written here.
    box = *bestLower;
    next = *bestUpper;
    return true;
}

void OutOfMemory() {
    nBase::nUserInteraction::WarningDefault();
}

} // namespace

namespace {

// The index image buffer of the image: (height + 1) x width bytes, zeroed; null after the default warning.
tIndexImage NewIndexImage(const cRGBABlock& image) {
    const size_t size = size_t(image.Width()) * (size_t(image.Height()) + 1);
    tIndexImage indices(new (std::nothrow) uint8_t[size]());
    if (!indices)
        OutOfMemory();
    return indices;
}

// The boxes whose means lie inside the box grown on every side by the distance from its mean to its farthest
// corner: the only boxes whose means can be nearest to a cell of the box.
void ListNearbyBoxes(const std::vector<cColourBox>& boxes, int32_t k, const cColourBox& box,
                     std::vector<int32_t>& nearby) {
    // A cell of the box is at most this far from the box's own mean, so a mean that is nearer
    // still cannot lie farther than this from the cell. Per axis the farther bound counts: mean 10
    // in bounds 8 to 16 adds 6 x 6 = 36. The exclusive upper bound makes the reach slightly too
    // long, which can add candidates but not lose one.
    double reach = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        const double toLower = box.mean[axis] - box.lower[axis];
        const double toUpper = box.upper[axis] - box.mean[axis];
        reach += std::max(toLower * toLower, toUpper * toUpper);
    }
    reach = std::sqrt(reach);
    nearby.clear();
    for (int32_t i = 0; i < k; ++i) {
        const cColourBox& other = boxes[size_t(i)];
        bool inside = true;
        for (int32_t axis = 0; axis < 3 && inside; ++axis)
            inside = other.mean[axis] >= box.lower[axis] - reach && other.mean[axis] <= box.upper[axis] + reach;
        if (inside)
            nearby.push_back(i);
    }
}

// Gives every populated cell of the box the candidate whose mean is nearest to the cell (the first on ties).
void FillInverseMapCells(const cQuantiser& q, const std::vector<cColourBox>& boxes, const cColourBox& box,
                         const std::vector<int32_t>& nearby, std::vector<uint16_t>& inverse) {
    for (int32_t r = box.lower[0]; r < box.upper[0]; ++r)
        for (int32_t g = box.lower[1]; g < box.upper[1]; ++g)
            for (int32_t b = box.lower[2]; b < box.upper[2]; ++b) {
                const size_t cell = q.Cell(r, g, b);
                // Cells without pixels keep the map's initial 0. The final pass looks up bins of
                // the image's own pixels, so it does not read them.
                if (q.cells[cell] == 0)
                    continue;
                const int32_t at[3] = {r, g, b};
                double bestDistance = 0;
                // A populated box has its mean inside its own bounds and is therefore in its own
                // candidate list, so best does not stay -1 for a populated cell.
                int32_t best = -1;
                for (const int32_t i : nearby) {
                    double distance = 0;
                    for (int32_t axis = 0; axis < 3; ++axis) {
                        const double d = double(at[axis]) - boxes[size_t(i)].mean[axis];
                        distance += d * d;
                    }
                    if (best < 0 || distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                inverse[cell] = uint16_t(best);
            }
}

} // namespace

// Returns the number of palette entries written, which may be less than n, or 0 on failure. The
// palette needs room for n entries. The map is emptied first and filled last, so after a failure
// it is empty, although the palette may already have been written. With dither set, refine has no
// effect.
int32_t QuantizeImage(const cRGBABlock& image, int32_t n, int32_t histogramBits, bool dither, bool refine,
                      cRGBAPixel* palette, tIndexImage* map) {
    if (map != nullptr)
        map->reset();
    // The palette buffers hold 256 entries: more boxes could not be written.
    n = std::clamp(n, 1, 256);
    if (palette == nullptr || !image.HasPixels() || image.Width() <= 0 || image.Height() <= 0)
        return 0;
    cQuantiser q;
    // Less than 2 bits selects the default of 6, more than 8 is cut to 8. At 8 bits the cube has
    // 16777216 cells, or 64 MB.
    q.bits = histogramBits >= 2 ? std::min(histogramBits, 8) : 6;
    q.pixelCount = int64_t(image.Width()) * image.Height();
    std::vector<cColourBox> boxes;
    try {
        q.cells.assign(size_t(1) << (3 * q.bits), 0);
        // Sized once for the final count, so the references into the vector that the split loop
        // passes on stay valid.
        boxes.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        OutOfMemory();
        return 0;
    }
    // Turns a channel value into its bin: with 6 bits the shift is 2 and 200 falls into bin 50.
    // The final lookup must use the same shift.
    const int32_t shift = 8 - q.bits;
    // The first box spans the whole cube, so its histograms are collected along with the cells in
    // one pass over the image.
    cColourBox& first = boxes[0];
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int32_t r = row[x].r >> shift, g = row[x].g >> shift, b = row[x].b >> shift;
            ++q.cells[q.Cell(r, g, b)];
            ++first.histogram[0][r];
            ++first.histogram[1][g];
            ++first.histogram[2][b];
        }
    }
    first.count = uint32_t(q.pixelCount);
    for (int32_t axis = 0; axis < 3; ++axis)
        first.upper[axis] = 1 << q.bits;
    q.UpdateStatistics(first);

    int32_t k = 1;
    for (; k < n; ++k) {
        // The box with the largest score is split next, the earliest one on ties.
        int32_t pick = 0;
        for (int32_t i = 1; i < k; ++i)
            if (boxes[size_t(i)].score > boxes[size_t(pick)].score)
                pick = i;
        // If the box with the largest score cannot be split, no other box has more spread to
        // remove, so the loop ends with fewer colours than asked for. A plain image stops at one.
        if (!q.SplitColourBox(boxes[size_t(pick)], boxes[size_t(k)]))
            break;
    }
    // Stretches bins over the full range, so that the top bin gives 255 and not 252 at 6 bits. The
    // scale is then 255 / 63, and a mean of bin 50 becomes 202 after rounding.
    const double e = 255.0 / double((1 << q.bits) - 1);
    for (int32_t i = 0; i < k; ++i) {
        const cColourBox& box = boxes[size_t(i)];
        // The pixel's fields are in the order blue, green, red, alpha, while the box's axes run
        // red, green, blue.
        palette[i] = {uint8_t(int32_t(box.mean[2] * e + 0.5)), uint8_t(int32_t(box.mean[1] * e + 0.5)),
                      uint8_t(int32_t(box.mean[0] * e + 0.5)), 255};
    }
    if (map == nullptr)
        return k;

    tIndexImage indices = NewIndexImage(image);
    if (!indices)
        return 0;
    if (dither) {
        // Swapping with an empty vector gives the cube's memory back before MapImage allocates its
        // own tables; clear() would keep it.
        std::vector<uint32_t>().swap(q.cells);
        if (!MapImage(image, indices.get(), palette, k, true))
            return 0;
        *map = std::move(indices);
        return k;
    }
    std::vector<uint16_t> inverse;
    std::vector<int32_t> nearby;
    try {
        inverse.assign(size_t(1) << (3 * q.bits), 0);
        nearby.reserve(size_t(k));
    } catch (const std::bad_alloc&) {
        OutOfMemory();
        return 0;
    }
    // The boxes divide the cube without overlap, so each populated cell is set exactly once.
    // Refining gives a cell the nearest mean, which may belong to a neighbouring box; otherwise
    // all cells of a box take the box's own index.
    for (int32_t i = 0; i < k; ++i) {
        const cColourBox& box = boxes[size_t(i)];
        if (refine) {
            ListNearbyBoxes(boxes, k, box, nearby);
            FillInverseMapCells(q, boxes, box, nearby, inverse);
            continue;
        }
        for (int32_t r = box.lower[0]; r < box.upper[0]; ++r)
            for (int32_t g = box.lower[1]; g < box.upper[1]; ++g)
                std::fill_n(inverse.begin() + ptrdiff_t(q.Cell(r, g, box.lower[2])), box.upper[2] - box.lower[2],
                            uint16_t(i));
    }
    // Writes width x height bytes; the extra row at the end of the buffer stays zero.
    uint8_t* out = indices.get();
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x)
            *out++ = uint8_t(inverse[q.Cell(row[x].r >> shift, row[x].g >> shift, row[x].b >> shift)]);
    }
    *map = std::move(indices);
    return k;
}

// Palette only: without a map the dither and refine arguments are not reached.
int32_t QuantizeImage(const cRGBABlock& image, int32_t n, int32_t histogramBits, cRGBAPixel* palette) {
    return QuantizeImage(image, n, histogramBits, false, true, palette, nullptr);
}

int32_t BuildPaletteFromImage(const cRGBABlock& image, int32_t n, cRGBAPixel* palette) {
    return QuantizeImage(image, n, 6, palette);
}

// The caller owns the returned array and frees it with delete[]. It has 256 entries whatever n is,
// and those past the colours found stay zero; the number found is not passed on.
cRGBAPixel* BuildOptimalPalette(const cRGBABlock& image, int32_t n) {
    cRGBAPixel* palette = new (std::nothrow) cRGBAPixel[256]();
    if (palette == nullptr) {
        OutOfMemory();
        return nullptr;
    }
    if (QuantizeImage(image, std::clamp(n, 2, 256), 6, palette) == 0) {
        delete[] palette;
        return nullptr;
    }
    return palette;
}

// Compares squared distances and ignores alpha. The first entry wins ties, and an exact match ends
// the search. With channels of 0 to 255 the distance is at most 3 x 255 x 255 = 195075, well
// within 32 bits. Without entries the result is 0.
int32_t FindNearestPaletteColour(const cRGBAPixel* palette, int32_t n, int32_t red, int32_t green, int32_t blue) {
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t dr = palette[i].r - red, dg = palette[i].g - green, db = palette[i].b - blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

namespace {

// One entry for each combination of 6 bits per channel, matching CacheKey.
constexpr size_t kCacheSize = size_t(1) << 18;

// Drops the low two bits of each channel, so 200 and 203 both become 50 and up to 64 colours share
// a key. Channels must be 0 to 255 for the key to stay inside the cache.
size_t CacheKey(int32_t r, int32_t g, int32_t b) {
    return (size_t(r >> 2) << 12) | (size_t(g >> 2) << 6) | size_t(b >> 2);
}

void MapNearest(const cRGBABlock& image, uint8_t* indices, const cRGBAPixel* palette, int32_t n,
                std::vector<int16_t>& cache) {
    uint8_t* out = indices;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            // A negative entry has not been searched yet. The first colour met with a key decides
            // the index for all colours sharing it, so the result can depend on pixel order. The
            // 16-bit type leaves room for -1 beside indices up to 255.
            int16_t& entry = cache[CacheKey(row[x].r, row[x].g, row[x].b)];
            if (entry < 0)
                entry = int16_t(FindNearestPaletteColour(palette, n, row[x].r, row[x].g, row[x].b));
            *out++ = uint8_t(entry);
        }
    }
}

// Values are 14-bit fixed point; each row buffer has a guard entry at both ends.
void MapWithErrorDiffusion(const cRGBABlock& image, uint8_t* indices, const cRGBAPixel* palette, int32_t n,
                           std::vector<int16_t>& cache, std::vector<int32_t>& rows) {
    const int32_t width = image.Width(), height = image.Height();
    // Column x lives at entry x + 1. The guard entries take the error pushed past the left and
    // right edges, so the inner loop needs no edge tests.
    const size_t stride = size_t(width + 2) * 3;
    int32_t* buffers[2] = {rows.data(), rows.data() + stride};
    auto load = [&](int32_t y, int32_t* buffer) {
        std::fill(buffer, buffer + stride, 0);
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            int32_t* v = buffer + size_t(x + 1) * 3;
            v[0] = int32_t(row[x].r) << 14;
            v[1] = int32_t(row[x].g) << 14;
            v[2] = int32_t(row[x].b) << 14;
        }
    };
    load(0, buffers[0]);
    for (int32_t y = 0; y < height; ++y) {
        int32_t* current = buffers[y & 1];
        int32_t* next = buffers[(y + 1) & 1];
        // The next row must be loaded before this one is processed, because errors are added on
        // top of its colours. Loading also clears what the buffer held two rows earlier, guards
        // included. Below the last row a zeroed buffer absorbs the errors.
        if (y + 1 < height)
            load(y + 1, next);
        else
            std::fill(next, next + stride, 0);
        // Even rows run left to right and odd rows right to left, which keeps the error from
        // drifting to one side. The neighbours ahead and behind are mirrored with it.
        const int32_t direction = (y & 1) == 0 ? 1 : -1;
        uint8_t* out = indices + int64_t(y) * width;
        for (int32_t step = 0; step < width; ++step) {
            const int32_t x = direction > 0 ? step : width - 1 - step;
            int32_t* v = current + size_t(x + 1) * 3;
            int32_t value[3], rounded[3];
            for (int32_t c = 0; c < 3; ++c) {
                // Added errors can push a channel out of range. Clamping keeps the cache key
                // inside the table and stops the excess from being carried on.
                value[c] = std::clamp(v[c], 0, 255 << 14);
                // Rounds to the nearest whole value, an exact half downwards. The largest input,
                // 255 << 14, still gives 255.
                rounded[c] = (value[c] + 8191) >> 14;
            }
            int16_t& entry = cache[CacheKey(rounded[0], rounded[1], rounded[2])];
            if (entry < 0)
                entry = int16_t(FindNearestPaletteColour(palette, n, rounded[0], rounded[1], rounded[2]));
            out[x] = uint8_t(entry);
            const cRGBAPixel p = palette[entry];
            const int32_t chosen[3] = {p.r, p.g, p.b};
            int32_t* ahead = current + size_t(x + 1 + direction) * 3;
            int32_t* behindBelow = next + size_t(x + 1 - direction) * 3;
            int32_t* below = next + size_t(x + 1) * 3;
            int32_t* aheadBelow = next + size_t(x + 1 + direction) * 3;
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t error = value[c] - (chosen[c] << 14);
                // Floyd-Steinberg weights: 7/16 ahead, 3/16 below behind, 5/16 below and the rest
                // below ahead. An error of 100 is passed on as 43, 18, 31 and 100 - 93 = 7. The
                // largest error is 255 << 14, and 15 times that still fits 32 bits.
                ahead[c] += (error * 7) >> 4;
                behindBelow[c] += (error * 3) >> 4;
                below[c] += (error * 5) >> 4;
                aheadBelow[c] += error - ((error * 15) >> 4);
            }
        }
    }
}

} // namespace

// False means that memory ran out and the user was warned; with nothing to map it returns true and
// writes nothing. The index buffer must hold width x height bytes, and n must not exceed 256,
// since indices are stored as bytes.
bool MapImage(const cRGBABlock& image, uint8_t* indices, const cRGBAPixel* palette, int32_t n, bool dither) {
    if (indices == nullptr || palette == nullptr || n <= 0 || !image.HasPixels() || image.Width() <= 0 ||
        image.Height() <= 0)
        return true;
    std::vector<int16_t> cache;
    std::vector<int32_t> rows;
    try {
        cache.assign(kCacheSize, -1);
        if (dither)
            rows.resize(size_t(image.Width() + 2) * 3 * 2);
    } catch (const std::bad_alloc&) {
        OutOfMemory();
        return false;
    }
    if (dither)
        MapWithErrorDiffusion(image, indices, palette, n, cache, rows);
    else
        MapNearest(image, indices, palette, n, cache);
    return true;
}

// Pixels with alpha 0 to 4 count as transparent. This has to run after the mapping, which writes
// an index for each pixel whatever its alpha.
void MarkTransparentPixels(const cRGBABlock& image, uint8_t* indices, uint8_t t) {
    uint8_t* out = indices;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x, ++out)
            if (row[x].a < 5)
                *out = t;
    }
}

// On success the caller owns both results, and the palette is to be freed with delete[]; on
// failure both are null. The limit of 255 colours leaves the last of the 256 entries unused. The
// finer cube of 7 bits has 2097152 cells.
tIndexImage BuildOptimalPaletteAndMap(const cRGBABlock& image, int32_t n, cRGBAPixel** palette, bool dither) {
    *palette = nullptr;
    std::unique_ptr<cRGBAPixel[]> table(new (std::nothrow) cRGBAPixel[256]());
    if (!table) {
        OutOfMemory();
        return nullptr;
    }
    tIndexImage indices;
    if (QuantizeImage(image, std::clamp(n, 2, 255), 7, dither, true, table.get(), &indices) == 0 || !indices)
        return nullptr;
    *palette = table.release();
    return indices;
}

// Null when there is nothing to map or memory runs out. The palette must have at least as many
// entries as n after clamping.
tIndexImage MapImageToGivenPalette(const cRGBABlock& image, int32_t n, const cRGBAPixel* palette, bool dither) {
    if (!image.HasPixels() || image.Width() <= 0 || image.Height() <= 0 || palette == nullptr)
        return nullptr;
    tIndexImage indices = NewIndexImage(image);
    if (!indices || !MapImage(image, indices.get(), palette, std::clamp(n, 1, 256), dither))
        return nullptr;
    return indices;
}

namespace {

// The transparent entry's colour: the current clip's first background colour when it shows a plain or checkerboard
// background, else 0.
cRGBAPixel TransparentEntryColour() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || (clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask) == 0)
        return {};
    const uint32_t colour = clip->mBackgroundColor1;
    // The lowest byte goes to blue, then green, red and alpha: 0x00112233 gives blue 0x33, green
    // 0x22, red 0x11, alpha 0.
    return {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
}

// The table must already hold 256 entries and is filled with the cube's colours. An unknown dither
// kind gives null.
tIndexImage MapToUniformCube(const cRGBABlock& image, int32_t n, int32_t ditherKind,
                             std::unique_ptr<cRGBAPixel[]>& table) {
    std::unique_ptr<uint8_t[]> bytes;
    tIndexImage indices;
    if (ditherKind == kDitherNone || ditherKind == kDitherOrdered) {
        std::unique_ptr<uint8_t[]> mapped =
            ditherKind == kDitherNone ? ToPaletteUndithered(image, n, &bytes) : ToPaletteDithered(image, n, &bytes);
        if (!mapped || !bytes)
            return nullptr;
        // The cube's mapping gives width x height bytes; the index image keeps its guard row.
        indices = NewIndexImage(image);
        if (!indices)
            return nullptr;
        std::memcpy(indices.get(), mapped.get(), size_t(image.Width()) * size_t(image.Height()));
    } else if (ditherKind == kDitherDiffusion) {
        // Error diffusion maps against a finished palette, so the cube's colours are made and
        // copied to the table before mapping. The other two kinds get palette and indices from a
        // single call.
        bytes = MakeColorCubePalette(n);
        if (!bytes)
            return nullptr;
        std::memcpy(table.get(), bytes.get(), sizeof(cRGBAPixel) * 256);
        return MapImageToGivenPalette(image, n, table.get(), true);
    } else {
        return nullptr;
    }
    std::memcpy(table.get(), bytes.get(), sizeof(cRGBAPixel) * 256);
    return indices;
}

} // namespace

// On success the caller owns the index image and the palette of 256 entries, to be freed with
// delete[]; on failure the palette pointer is null. For the user, given and optimal kinds, a
// dither kind other than none means error diffusion; the uniform kind tells ordered dithering
// apart.
tIndexImage MapImageToPalette(const cRGBABlock& image, cRGBAPixel** palette, uint8_t t, const cRGBAPixel* given,
                              int32_t colourCount, int32_t paletteKind, int32_t ditherKind) {
    *palette = nullptr;
    // The colours and the transparent entry after them must fit the 256 entries.
    const int32_t n = colourCount == 0 ? 255 : std::clamp(colourCount - 1, 1, 255);
    std::unique_ptr<cRGBAPixel[]> table;
    tIndexImage indices;
    switch (paletteKind) {
    case kPaletteKindUniform:
        table.reset(new (std::nothrow) cRGBAPixel[256]());
        if (!table) {
            OutOfMemory();
            return nullptr;
        }
        indices = MapToUniformCube(image, n, ditherKind, table);
        break;
    case kPaletteKindUser:
    case kPaletteKindGiven: {
        const cRGBAPixel* source = paletteKind == kPaletteKindUser ? GetCurrentPalette() : given;
        // The given kind without a palette falls back to one built from the image.
        if (source == nullptr && paletteKind == kPaletteKindGiven) {
            cRGBAPixel* built = nullptr;
            indices = BuildOptimalPaletteAndMap(image, n, &built, ditherKind != kDitherNone);
            table.reset(built);
            break;
        }
        table.reset(new (std::nothrow) cRGBAPixel[256]());
        if (!table) {
            OutOfMemory();
            return nullptr;
        }
        // Without an installed colour panel palette the user kind maps onto an all-black table.
        if (source != nullptr)
            std::copy(source, source + n, table.get());
        indices = MapImageToGivenPalette(image, n, table.get(), ditherKind != kDitherNone);
        break;
    }
    case kPaletteKindOptimal: {
        cRGBAPixel* built = nullptr;
        indices = BuildOptimalPaletteAndMap(image, n, &built, ditherKind != kDitherNone);
        table.reset(built);
        break;
    }
    default:
        return nullptr;
    }
    if (!indices || !table)
        return nullptr;
    MarkTransparentPixels(image, indices.get(), t);
    // The colour goes to entry n while the transparent pixels received index t, so the two meet
    // when the caller passes t equal to n, such as 15 for a count of 16. As n is at most 255, the
    // entry is inside the table.
    table[size_t(n)] = TransparentEntryColour();
    *palette = table.release();
    return indices;
}
