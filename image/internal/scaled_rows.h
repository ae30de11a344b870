#pragma once
// Helpers shared by the scaled blits and the quarter turns: the usable-image test, the destination row selection and
// the per-thread scratch rows of their workers.
#include <cstdint>
#include <vector>

#include "image/internal/sampling_support.h"

#include "image/rgba_block.h"

namespace nScaledRows {

// Spare pixels after every scratch row: the row routines may read one pixel past a row.
constexpr int32_t kPad = 8;

using nSampling::Usable;

// Whether the row selection (0 all, 1 odd, 2 even) writes the absolute destination row.
inline bool RowSelected(int64_t row, int32_t selection) {
    if (selection == 1) {
        return (row & 1) != 0;
    }
    if (selection == 2) {
        return (row & 1) == 0;
    }
    return true;
}

// A scratch row of the calling thread with room for count pixels and the spare ones. The rows of one slot live as
// long as the thread and only grow, so workers allocate once per thread, not per row. tUser keeps the slots of one
// user apart from another's.
template <typename tUser, int32_t tSlots> cRGBAPixel* ThreadScratchRow(int32_t slot, int64_t count) {
    thread_local std::vector<cRGBAPixel> rows[tSlots];
    std::vector<cRGBAPixel>& row = rows[slot];
    const size_t needed = size_t(count + kPad);
    if (row.size() < needed) {
        row.resize(needed);
    }
    return row.data();
}

} // namespace nScaledRows
