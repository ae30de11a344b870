#pragma once
// How a job over many rows cuts them into bands for the worker pool: a few bands per participant, handed out one at
// a time from the job's shared counter.
#include <algorithm>
#include <cstdint>

#include "foundation/parallel.h"
#include "foundation/system_info.h"

namespace nRowBands {

// Bands per participant: enough that a participant held up (its processor shared with other work) leaves the rest
// of the rows to the others, few enough that the shared counter (whose cache line moves between processors at each
// take) is touched a few times per participant and that each band's set-up stays small beside its rows.
inline constexpr int64_t kBandsPerParticipant = 4;

// Rows per band when rows (at least 1) are cut into a few bands per participant of the worker pool, each of at
// least minimum rows; the last band may be shorter. With one participant there is nothing to share: one band.
inline int32_t RowsPerBand(int64_t rows, int64_t minimum = 1) {
    const int64_t participants = std::max(nOS::GetProcessorCount(), 1);
    if (rows <= 1 || participants == 1)
        return int32_t(std::max<int64_t>(rows, 1));
    const int64_t bands = participants * kBandsPerParticipant;
    return int32_t(std::clamp<int64_t>(std::max((rows + bands - 1) / bands, minimum), 1, rows));
}

// The number of bands of rowsPerBand rows over rows rows: run the job over items 0 .. BandCount - 1.
inline int32_t BandCount(int64_t rows, int32_t rowsPerBand) {
    return int32_t((rows + rowsPerBand - 1) / rowsPerBand);
}

// From a job's ProcessRange: takes bands from the job's counter until it passes the run's last item, and calls
// rows(top, bottom) for the rows of each, band b covering firstRow + b rowsPerBand onwards, none past lastRow.
template <typename tRows>
void TakeBands(nOS::cParallelProcess& job, int32_t firstRow, int32_t lastRow, int32_t rowsPerBand, tRows&& rows) {
    for (int32_t band = job.NextItem(); band >= job.First() && band <= job.Last(); band = job.NextItem()) {
        const int64_t top = int64_t(firstRow) + int64_t(band) * rowsPerBand;
        rows(int32_t(top), int32_t(std::min<int64_t>(top + rowsPerBand - 1, lastRow)));
    }
}

} // namespace nRowBands
