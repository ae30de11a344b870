#pragma once
// Test support for run-length coded blocks: the same block with filler bytes (header -128) added, as data written
// elsewhere may hold them.
#include <cstdint>
#include <vector>

#include "image/rle_block.h"

// Where InsertRLEFillers places its fillers.
enum : uint32_t {
    kFillerRowStart = 1,    // before the first run of every row
    kFillerBetweenRuns = 2, // between every two runs of a row
    kFillerRowEnd = 4,      // after the last run of every row (after the last row, too)
};

// The coded block of height rows of width pixels with `count` fillers at each chosen place. The block must hold
// whole runs per row (as EncodeRLEBlock32 writes them row by row).
inline std::vector<uint8_t> InsertRLEFillers(const std::vector<uint8_t>& coded, int32_t width, int32_t height,
                                             uint32_t places, int32_t count = 1) {
    std::vector<uint8_t> out;
    auto fillers = [&](uint32_t place) {
        if (places & place)
            out.insert(out.end(), size_t(count), kRLEFiller);
    };
    size_t at = 0;
    for (int32_t y = 0; y < height; ++y) {
        fillers(kFillerRowStart);
        for (int32_t done = 0; done < width && at < coded.size();) {
            if (done > 0)
                fillers(kFillerBetweenRuns);
            const int32_t header = static_cast<int8_t>(coded[at]);
            const size_t bytes = header < 0 ? 5 : 1 + 4 * size_t(header + 1);
            out.insert(out.end(), coded.data() + at, coded.data() + at + bytes);
            at += bytes;
            done += header < 0 ? 1 - header : header + 1;
        }
        fillers(kFillerRowEnd);
    }
    return out;
}
