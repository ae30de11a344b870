/*
 * Applies a colour matrix to the area two images share by handing row ranges to parallel workers,
 * which all read one cMatrixRun that is not changed while they run.
 */
#include "image/pixel_matrix.h"

#include <algorithm>

#include "foundation/parallel.h"
#include "image/filter_modes.h"
#include "image/rgba_block.h"

namespace {

struct cMatrixRun {
    const cRGBABlock* source;
    cRGBABlock* destination;
    const float* matrix;
    int32_t flag;
    int32_t width;
};

void MatrixRows(nOS::cParallelProcess* /*process*/, int32_t first, int32_t last, void* user) {
    const auto* run = static_cast<const cMatrixRun*>(user);
    for (int32_t y = first; y <= last; ++y) {
        ApplyPixelMatrixRow(run->source->Row(y), run->destination->Row(y), run->width, run->flag, run->matrix);
    }
}

} // namespace

void ApplyPixelMatrix(const cRGBABlock& source, cRGBABlock& destination, const float* matrix, int32_t flag) {
    if (!source.HasPixels() || !destination.HasPixels() || matrix == nullptr) {
        return;
    }
    const int32_t width = std::min(source.Width(), destination.Width());
    const int32_t height = std::min(source.Height(), destination.Height());
    if (width <= 0 || height <= 0) {
        return;
    }
    cMatrixRun run{&source, &destination, matrix, flag, width};
    // The range is inclusive, hence height - 1: three shared rows run as 0 to 2. run lives on this
    // stack frame, so it must outlast every callback.
    nOS::RunParallelCallback(MatrixRows, 0, height - 1, &run);
}
