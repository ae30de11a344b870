/*
 * Blends premultiplied pixels over a two-colour checkerboard, and maps an image into a
 * four-cornered area of another one. The board functions share IsSetCell for the pattern and
 * Div255 for the rounding, and differ in cell size, in where the colours come from and in how they
 * treat alpha. MapQuadIntoImage works out the rows to cover, picks a sampler and a row writer, and
 * hands bands of rows to the mapper installed with SetQuadBandMapper. That mapper must be
 * installed first: without one the bands are counted but no pixel is written.
 */
#include "app/transparency_display.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "app/tool_seams.h"
#include "document/multi_project.h"
#include "foundation/parallel.h"

namespace {

// x / 255 rounded, for x up to 255 x 255.
inline uint32_t Div255(uint32_t x) {
    // Avoids a division per byte. For 127 x 255 = 32385, y is 32513, y >> 8 is 127, and 32640 >> 8
    // gives 127 again.
    const uint32_t y = x + 128;
    return (y + (y >> 8)) >> 8;
}

// Copying the bytes avoids aliasing trouble. The order of the bytes in the word must match the one
// cCellTable packs: blue lowest, then green, red and alpha.
inline uint32_t Word(cRGBAPixel pixel) {
    uint32_t word;
    std::memcpy(&word, &pixel, sizeof word);
    return word;
}

inline cRGBAPixel PixelFromWord(uint32_t word) {
    cRGBAPixel pixel;
    std::memcpy(&pixel, &word, sizeof pixel);
    return pixel;
}

// Entry alpha: each byte of the colour scaled by (255 - alpha) / 255, packed as one word. A premultiplied pixel
// plus its entry never carries from one byte into the next.
struct cCellTable {
    uint32_t entries[256];

    explicit cCellTable(cRGBAPixel color) {
        const uint8_t bytes[4] = {color.b, color.g, color.r, color.a};
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            uint32_t word = 0;
            for (int32_t i = 0; i < 4; ++i)
                word |= Div255((255 - alpha) * bytes[i]) << (8 * i);
            entries[alpha] = word;
        }
    }
};

// Whether the cell of row j (already offset) and column k shows the set-cell colour.
inline bool IsSetCell(int32_t columnOffset, int32_t k, int32_t j, int32_t size) {
    // Size must be a power of two, since it serves as a bit mask. Adding j & size moves every
    // other band of rows by one cell. With size 8 and no offset, column 3 gives t = 3 in row 0, a
    // clear cell, and t = 11 in row 8, a set cell. Negative offsets continue the pattern, because
    // -1 has the bit set too.
    const int32_t t = columnOffset + k + (j & size);
    return (t & size) != 0;
}

void ShowOverCheckerboard(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                          int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                          cRGBAPixel clearColor, cRGBAPixel setColor, int32_t size) {
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    // Both tables are built once per call, so the loop needs only a lookup by alpha. Entry 255 is
    // zero and leaves opaque pixels as they are; entry 0 is the full cell colour.
    const cCellTable clearTable(clearColor);
    const cCellTable setTable(setColor);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t j = rowOffset + y;
        for (int32_t k = 0; k < width; ++k) {
            const cRGBAPixel pixel = source[k];
            const uint32_t* table = IsSetCell(columnOffset, k, j, size) ? setTable.entries : clearTable.entries;
            destination[k] = PixelFromWord(Word(pixel) + table[pixel.a]);
        }
        // A gap is the number of pixels between the end of one row and the start of the next, not
        // the full stride. The sum is made in 64 bits so that it cannot overflow.
        source += int64_t(width) + sourceGap;
        destination += int64_t(width) + destinationGap;
    }
}

// The one band mapper of the image library, once installed.
std::atomic<tQuadBandMapper> gBandMapper{nullptr};

// What the bands of one mapping share. It holds pointers to the caller's images and corners, so it
// must not outlive the call of MapQuadIntoImage that builds it. Apart from the counter, the bands
// only read its fields.
struct cQuadJob {
    cRGBABlock* destination;
    const cRGBABlock* source;
    const double (*corners)[8];
    tQuadSampler sampler;
    tQuadRowWriter writer;
    bool wholeImage;
    int32_t extra;
    tQuadBandMapper mapper;
    std::atomic<int32_t> jobs{0};
};

void MapQuadBand(cQuadJob& job, int32_t first, int32_t last) {
    // Counts the band even when no mapper is installed. Relaxed order is enough, as the counter
    // passes no other data between threads.
    job.jobs.fetch_add(1, std::memory_order_relaxed);
    if (job.mapper != nullptr)
        job.mapper(job.destination, job.source, *job.corners, job.sampler, job.writer, job.wholeImage, first, last,
                   job.extra);
}

void MapQuadBandJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    MapQuadBand(*static_cast<cQuadJob*>(user), first, last);
}

} // namespace

void ShowOverCheckerboard8(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                           int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                           cRGBAPixel clearColor, cRGBAPixel setColor) {
    ShowOverCheckerboard(source, destination, width, height, sourceGap, destinationGap, columnOffset, rowOffset,
                         clearColor, setColor, 8);
}

void ShowOverCheckerboard16(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                            int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                            cRGBAPixel clearColor, cRGBAPixel setColor) {
    ShowOverCheckerboard(source, destination, width, height, sourceGap, destinationGap, columnOffset, rowOffset,
                         clearColor, setColor, 16);
}

void ShowOverClipCheckerboard(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                              int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset) {
    // The clip's first background colour fills the cells of a clear bit, its second those of a set bit.
    uint32_t clearColor = 0xffffffff;
    uint32_t setColor = 0xffe9e9e9;
    if (const cMultiProject* clip = GetCurrentProject()) {
        clearColor = clip->mBackgroundColor1;
        setColor = clip->mBackgroundColor2;
    }
    ShowOverCheckerboard16(source, destination, width, height, sourceGap, destinationGap, columnOffset, rowOffset,
                           ArgbPixel(clearColor), ArgbPixel(setColor));
}

// Unlike the functions above, the result is either fully clear or fully opaque, and the alpha of
// the cell colours is ignored.
void FlattenOverCheckerboard16(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                               int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                               const cRGBAPixel* clearColor, const cRGBAPixel* setColor) {
    if (source == nullptr || destination == nullptr || clearColor == nullptr || setColor == nullptr || width <= 0 ||
        height <= 0)
        return;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t j = rowOffset + y;
        for (int32_t k = 0; k < width; ++k) {
            const cRGBAPixel pixel = source[k];
            const uint32_t alpha = pixel.a;
            // Nearly invisible pixels would only show the board: they stay clear.
            if (alpha <= 4) {
                destination[k] = {0, 0, 0, 0};
                continue;
            }
            if (alpha == 255) {
                destination[k] = pixel;
                continue;
            }
            const cRGBAPixel& cell = IsSetCell(columnOffset, k, j, 16) ? *setColor : *clearColor;
            // For alpha 128 over a cell byte of 233 the share is 127, which adds 116; a
            // premultiplied byte of 64 becomes 180.
            const uint32_t share = 255 - alpha;
            destination[k] = {uint8_t(pixel.b + Div255(share * cell.b)), uint8_t(pixel.g + Div255(share * cell.g)),
                              uint8_t(pixel.r + Div255(share * cell.r)), 255};
        }
        source += int64_t(width) + sourceGap;
        destination += int64_t(width) + destinationGap;
    }
}

// The set-cell colour comes first here, the reverse of the other functions. Stride is the full
// distance in pixels between row starts, the cells are 8 pixels wide and the pattern starts at the
// first pixel.
void ShowOverCheckerboardInPlace(cRGBAPixel* pixels, int32_t width, int32_t height, int32_t stride, cRGBAPixel setColor,
                                 cRGBAPixel clearColor) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    for (int32_t j = 0; j < height; ++j) {
        cRGBAPixel* row = pixels + int64_t(j) * stride;
        for (int32_t k = 0; k < width; ++k) {
            const cRGBAPixel cell = IsSetCell(0, k, j, 8) ? setColor : clearColor;
            cRGBAPixel& pixel = row[k];
            // An all-zero cell adds nothing and an opaque pixel hides the cell, so both leave the
            // pixel alone.
            if (Word(cell) == 0 || pixel.a == 255)
                continue;
            // A fully clear pixel takes the cell colour, the same result the blend below gives
            // with a share of 255.
            if (Word(pixel) == 0) {
                pixel = cell;
                continue;
            }
            const uint32_t share = 255 - pixel.a;
            // Alpha is blended as well, so a partly transparent cell colour leaves the result
            // partly transparent.
            pixel = {uint8_t(pixel.b + Div255(share * cell.b)), uint8_t(pixel.g + Div255(share * cell.g)),
                     uint8_t(pixel.r + Div255(share * cell.r)), uint8_t(pixel.a + Div255(share * cell.a))};
        }
    }
}

cRGBAPixel SampleNearestTiled(const cRGBABlock* source, double x, double y) {
    if (source == nullptr || !source->HasPixels() || source->Width() <= 0 || source->Height() <= 0)
        return {0, 0, 0, 0};
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    // Positions far outside any image are still folded into it; the remainder is made non-negative.
    int64_t column = int64_t(std::fmod(fx, double(source->Width())));
    int64_t row = int64_t(std::fmod(fy, double(source->Height())));
    if (column < 0)
        column += source->Width();
    if (row < 0)
        row += source->Height();
    return source->At(int32_t(column), int32_t(row));
}

cRGBAPixel SampleNearestClear(const cRGBABlock* source, double x, double y) {
    if (source == nullptr || !source->HasPixels())
        return {0, 0, 0, 0};
    // Truncation goes towards zero, so positions between -1 and 0 still hit the first column or
    // row. The range is tested on the doubles, before the conversion to int32_t, and an image
    // without width or height fails it as well.
    const double column = std::trunc(x);
    const double row = std::trunc(y);
    // Comparisons that fail for a position that is not a number keep it outside too.
    if (!(column >= 0.0 && column < source->Width() && row >= 0.0 && row < source->Height()))
        return {0, 0, 0, 0};
    return source->At(int32_t(column), int32_t(row));
}

void WriteQuadRow(const cRGBAPixel* span, cRGBABlock* destination, int32_t x, int32_t y, int32_t count) {
    if (span == nullptr || destination == nullptr || !destination->HasPixels() || y < 0 || y >= destination->Height() ||
        count <= 0)
        return;
    // Held in 64 bits so that x + count cannot overflow. With x = -3, count = 10 and width 5, the
    // range 0 to 5 remains and copying starts at span + 3, because span[0] belongs to column x.
    int64_t first = x;
    int64_t last = int64_t(x) + count;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, destination->Width());
    if (first >= last)
        return;
    CopyPixels32(destination->Row(y) + first, span + (first - x), last - first);
}

// Each mapping loads the pointer once at its start, so a replacement takes effect with the next
// mapping and never between two bands of one. Null removes the mapper.
void SetQuadBandMapper(tQuadBandMapper mapper) {
    gBandMapper.store(mapper);
}

// Returns the number of bands run, or 0 when nothing was started. The corners are four x, y pairs;
// unless wholeImage is set, their bounding box limits the rows.
int32_t MapQuadIntoImage(cRGBABlock* destination, const cRGBABlock* source, const double (&corners)[8],
                         tQuadSampler sampler, tQuadRowWriter writer, bool tile, bool wholeImage, int32_t extra) {
    if (destination == nullptr || source == nullptr || !destination->HasPixels() || destination->Width() <= 0 ||
        destination->Height() <= 0)
        return 0;
    int32_t firstRow = 0;
    int32_t lastRow = destination->Height() - 1;
    int32_t firstColumn = 0;
    int32_t lastColumn = destination->Width() - 1;
    if (!wholeImage) {
        double minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
        for (int32_t i = 1; i < 4; ++i) {
            minX = std::min(minX, corners[2 * i]);
            maxX = std::max(maxX, corners[2 * i]);
            minY = std::min(minY, corners[2 * i + 1]);
            maxY = std::max(maxY, corners[2 * i + 1]);
        }
        // Corners that are not numbers map nothing.
        if (!(minX <= maxX) || !(minY <= maxY))
            return 0;
        auto clamp = [](double value, int32_t high) { return int32_t(std::clamp(value, 0.0, double(high))); };
        // Clamping comes before the conversion, so far-off corners cannot overflow. Each first
        // value must be set before its last one, which still holds the image limit. With 100 rows,
        // y from -2.5 to 10.2 gives rows 0 to 11.
        firstRow = clamp(std::floor(minY), lastRow);
        lastRow = clamp(std::ceil(maxY), lastRow);
        firstColumn = clamp(std::floor(minX), lastColumn);
        lastColumn = clamp(std::ceil(maxX), lastColumn);
    }
    // A sampler passed in takes precedence over tile, which only chooses between the two defaults.
    cQuadJob job{destination,
                 source,
                 &corners,
                 sampler != nullptr ? sampler : (tile ? SampleNearestTiled : SampleNearestClear),
                 writer != nullptr ? writer : WriteQuadRow,
                 wholeImage,
                 extra,
                 gBandMapper.load()};
    // These are differences between inclusive ends, one less than the counts. A 10 x 10 area gives
    // 9 x 9 = 81 and runs on the calling thread, while 11 x 11 gives 100 and goes to the parallel
    // runner. The columns serve only this decision; the mapper is not given them.
    const int64_t rows = int64_t(lastRow) - firstRow;
    const int64_t columns = int64_t(lastColumn) - firstColumn;
    if (rows < 5 || rows * columns < 100)
        MapQuadBand(job, firstRow, lastRow);
    else
        nOS::RunParallelCallback(MapQuadBandJob, firstRow, lastRow, &job);
    return job.jobs.load();
}

// Asks the tool framework's hooks on each call and keeps nothing here.
void* GetCallbackToolOwner() {
    return nToolFramework::Hooks().GetCallbackToolOwner();
}
