#pragma once
// The displacement grids of the warp engines (vector motion blur, optic flow): a coarse grid of 2D vectors read at
// any position through a three-lobe Blackman-windowed sinc of 6 x 6 taps, mirrored at the grid's borders.
#include <cstdint>
#include <vector>

namespace nRender8 {

struct cGridVector {
    double dx;
    double dy;
};

// 256 phases x 6 taps. Phase p, tap k: t = (k - 3) - p / 256 in single precision; weight 1 at t = 0, else
// (0.42 + 0.5 cos(a / 3) + 0.08 cos(2a / 3)) sin(a) / a with a = pi t; each phase's weights are then divided by their
// single-precision sum.
struct cGridKernel {
    double weights[256][6];

    void Build();
};

// The vector at grid coordinates (gx, gy) of a cols x rows grid (row after row). With the window of nodes
// floor(gx - 3) .. + 5 (and rows likewise) inside the grid: the weighted sum. Else, when mirror is 1 and the window
// starts in -5 .. cols - 1 (rows likewise), the sum with node indices reflected without repeating the edge; otherwise
// (0, 0). Grids of fewer than 2 nodes each way give (0, 0).
cGridVector InterpolateGridVector(const cGridKernel& kernel, const cGridVector* grid, int32_t cols, int32_t rows,
                                  int32_t mirror, double gx, double gy);

// The horizontal taps of a run of grid x coordinates, the same for every row: made once, read by many rows.
struct cGridColumnTaps {
    // Neighbouring positions that read the same six grid columns.
    struct cRun {
        int32_t begin;
        int32_t end;
        int32_t columns[6];
    };
    std::vector<cRun> runs;
    // The kernel weight of tap t at position k, at t x count + k.
    std::vector<double> weights;
    // Per position the window's standing: 0 not usable, 1 usable with mirroring, 2 inside.
    std::vector<uint8_t> standing;
    // The positions of standing 0 and of standing 1.
    std::vector<int32_t> unusable;
    std::vector<int32_t> mirrored;

    // The taps of gx_k = (k + 0.5) / scale for k = 0 .. count - 1.
    void Build(const cGridKernel& kernel, int32_t cols, int32_t mirror, double scale, int32_t count);
    int32_t Count() const { return int32_t(standing.size()); }
};

// The same interpolation along one row of the grid coordinates: the vertical sums of every grid column at gy are
// taken once, so each position of the row costs six multiply-adds per component. Gives the same bits as
// InterpolateGridVector.
class cGridRowInterpolator {
public:
    cGridRowInterpolator(const cGridKernel& kernel, const cGridVector* grid, int32_t cols, int32_t rows,
                         int32_t mirror);
    // Takes the column sums at gy.
    void SetRow(double gy);
    cGridVector At(double gx) const;
    // (dx[k], dy[k]) = At(gx_k) for every position of the taps, the same bits.
    void RowAt(const cGridColumnTaps& taps, double* dx, double* dy) const;

private:
    const cGridKernel& mKernel;
    const cGridVector* mGrid;
    int32_t mCols;
    int32_t mRows;
    int32_t mMirror;
    bool mRowUsable = false;
    bool mRowInside = false;
    std::vector<cGridVector> mColumnSums;
};

} // namespace nRender8
