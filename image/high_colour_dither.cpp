/*
 * Turns rows of 32-bit pixels into 16-bit words by table lookup, after adding to each channel a
 * small offset that depends on the pixel's place on the screen. BuildDitherTables fills one
 * process-wide set of tables, and ConvertRowDithered then needs one addition and one lookup per
 * channel. A non-empty offset table is the sign that the whole set is built, so it is stored only
 * after the level tables have succeeded.
 */
#include "image/high_colour_dither.h"

#include <algorithm>
#include <new>
#include <vector>

#include "image/rgba_block.h"

namespace nHighColour {

namespace {

// Each bit pair of row and column, finest first, adds the 2 x 2 pattern 0 3 / 2 1 at a weight of 64, 16, 4 and 1.
struct cMatrix {
    uint8_t value[16][16];
    constexpr cMatrix() : value() {
        constexpr int32_t pattern[2][2] = {{0, 3}, {2, 1}};
        for (int32_t r = 0; r < 16; ++r)
            for (int32_t c = 0; c < 16; ++c) {
                // Row 0, column 1 differs from 0 only in bit 0 of the column and gets 3 << 6 =
                // 192. The largest sum, 3 x (64 + 16 + 4 + 1) = 255, just fits the byte.
                int32_t sum = 0;
                for (int32_t bit = 0; bit < 4; ++bit)
                    sum += pattern[(r >> bit) & 1][(c >> bit) & 1] << (2 * (3 - bit));
                value[r][c] = uint8_t(sum);
            }
    }
};
constexpr cMatrix kMatrix;

struct cOffsets {
    uint8_t red, green, blue;
};

// The level tables of the three channels (k + 256 entries each, k = 256 / levels) and the offset rows: 16 rows of
// the table width plus 16 spare entries.
struct cTables {
    std::vector<uint16_t> red, green, blue;
    std::vector<cOffsets> offsets;
    int32_t rowLength = 0;
};

cTables& Tables() {
    // Never deleted, so the reference stays usable while other statics are being destroyed.
    static cTables* tables = new cTables;
    return *tables;
}

// T[v] = (min(v x step, L x 65536) / 65536) << shift for v = 0 .. k + 255, step = L x 65536 / (k + 255).
bool BuildLevels(std::vector<uint16_t>& table, int32_t levels, int32_t shift) {
    // Zero levels must be refused before the division; at most 256 levels keep k at 1 or more.
    if (levels < 1 || levels > 256 || shift < 0 || shift > 15)
        return false;
    const int32_t k = 256 / levels;
    // For 32 levels k is 8 and step is 2097152 / 263, cut to 7973. White gives 255 x 7973 / 65536
    // = 31.02 without an offset and 262 x 7973 / 65536 = 31.87 with the largest, so it is level 31
    // at every position.
    const int64_t step = (int64_t(levels) * 65536) / (k + 255);
    table.assign(size_t(k + 256), 0);
    for (int32_t v = 0; v <= k + 255; ++v)
        table[size_t(v)] = uint16_t((std::min<int64_t>(v * step, int64_t(levels) * 65536) / 65536) << shift);
    return true;
}

} // namespace

uint8_t DitherMatrix(int32_t row, int32_t column) {
    return kMatrix.value[row & 15][column & 15];
}

int32_t BuildDitherTables(int32_t width, int32_t redLevels, int32_t greenLevels, int32_t blueLevels, int32_t redShift,
                          int32_t greenShift, int32_t blueShift) {
    FreeDitherTables();
    cTables& t = Tables();
    if (width < 0 || !BuildLevels(t.red, redLevels, redShift) || !BuildLevels(t.green, greenLevels, greenShift) ||
        !BuildLevels(t.blue, blueLevels, blueShift)) {
        FreeDitherTables();
        return 0;
    }
    const int32_t k[3] = {256 / redLevels, 256 / greenLevels, 256 / blueLevels};
    const int32_t rowLength = width + 16;
    std::vector<cOffsets> offsets;
    try {
        offsets.resize(size_t(16) * size_t(rowLength));
    } catch (const std::bad_alloc&) {
        FreeDitherTables();
        return 0;
    }
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t j = 0; j < rowLength; ++j) {
            // An offset is at most k - 1, so a channel of 255 reads entry k + 254 at most, inside
            // the table.
            const int32_t d = kMatrix.value[r][j & 15];
            offsets[size_t(r) * size_t(rowLength) + size_t(j)] = {uint8_t(k[0] * d / 256), uint8_t(k[1] * d / 256),
                                                                  uint8_t(k[2] * d / 256)};
        }
    t.offsets = std::move(offsets);
    t.rowLength = rowLength;
    return 1;
}

void ConvertRowDithered(const cRGBAPixel* source, uint16_t* destination, int32_t count, int32_t x, int32_t y) {
    const cTables& t = Tables();
    if (t.offsets.empty() || source == nullptr || destination == nullptr || count <= 0)
        return;
    const cOffsets* row = t.offsets.data() + size_t(y & 15) * size_t(t.rowLength);
    // Columns past the spare entries repeat the row's 16-column pattern.
    int32_t j = x >= 0 && x < t.rowLength ? x : (x & 15);
    for (int32_t i = 0; i < count; ++i, ++j) {
        // With width 10 a row has 26 entries: column 26 goes on at entry 10, the same phase of the
        // pattern.
        if (j >= t.rowLength)
            j &= 15;
        const cOffsets& o = row[j];
        const cRGBAPixel& p = source[i];
        destination[i] =
            uint16_t(t.red[size_t(p.r + o.red)] | t.green[size_t(p.g + o.green)] | t.blue[size_t(p.b + o.blue)]);
    }
}

void FreeDitherTables() {
    cTables& t = Tables();
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<cOffsets>().swap(t.offsets);
    std::vector<uint16_t>().swap(t.red);
    std::vector<uint16_t>().swap(t.green);
    std::vector<uint16_t>().swap(t.blue);
    t.rowLength = 0;
}

bool AreDitherTablesBuilt() {
    return !Tables().offsets.empty();
}

} // namespace nHighColour
