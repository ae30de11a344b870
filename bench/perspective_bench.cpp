// Perspective mapping of a 1920x1080 frame onto a 1920x1080 destination quadrilateral beside OpenCV's
// cv::warpPerspective doing the same map on the same buffers. Ours runs the pixel-source mapper with the bilinear
// source (point samples at pixel centres, transparent outside) or the image mapper with nearest points; OpenCV runs
// INTER_LINEAR or INTER_NEAREST with a transparent border over the quadrilateral's bounding box, given our
// destination-to-source matrix with the half-pixel shift of its own pixel centres. Quadrilaterals: a trapezoid
// (projective, against cv::warpPerspective) and a turned parallelogram (affine: ours steps along each row without a
// division, against cv::warpAffine). Each iteration times both in turns with the same clock;
// the reported time is ours and "vs_opencv" is OpenCV's total time over ours (above 1: we are faster). Ours times
// the mapper's whole construction (matrix, corner test, rows in a few bands per participant over the pool), OpenCV
// the whole warp call (its stripes over its TBB pool); the matrices are made once before the loop. The thread count is
// an argument given to the worker pool and to cv::setNumThreads alike.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/quad_mapping.h"
#include "image/rgba_block.h"

namespace {

const cPoint2D kTrapezoid[4] = {{520, 90}, {1400, 90}, {1880, 1020}, {40, 1020}};
const cPoint2D kParallelogram[4] = {{300, 60}, {1700, 260}, {1600, 1000}, {200, 800}};

void FillPerspectiveFrame(cRGBABlock& image) {
    for (int32_t y = 0; y < image.mHeight; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const uint8_t a = ((x >> 5) + (y >> 5)) % 3 == 0 ? 128 : 255;
            row[x] = cRGBAPixel{uint8_t((x & 255) * a / 255), uint8_t((y & 255) * a / 255), uint8_t(a / 2), a};
        }
    }
}

// Our row-vector destination-to-source matrix as OpenCV's column-vector one, for pixel centres at whole numbers.
cv::Matx33d OpenCvMatrix(const cProjectiveMatrix& m) {
    const cv::Matx33d ours(m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22);
    const cv::Matx33d toHalf(1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Matx33d fromHalf(1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    return fromHalf * ours * toHalf;
}

// Arguments: quadrilateral (0 trapezoid, 1 parallelogram), filter (0 bilinear, 1 nearest), threads.
void BM_PerspectiveMap(benchmark::State& state) {
    const cPoint2D(&p)[4] = state.range(0) == 0 ? kTrapezoid : kParallelogram;
    const bool nearest = state.range(1) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(2)));

    cRGBABlock source(kFrameWidth, kFrameHeight);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cRGBABlock peerDestination(kFrameWidth, kFrameHeight);
    FillPerspectiveFrame(source);
    const cPoint2D whole[4] = {
        {0, 0}, {double(kFrameWidth), 0}, {double(kFrameWidth), double(kFrameHeight)}, {0, double(kFrameHeight)}};
    cProjectiveMatrix matrix;
    QuadToQuad(matrix, p, whole);
    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, source.mPixels);
    // OpenCV maps only the quadrilateral's bounding box (as ours visits only the rows and spans it covers): a view of
    // the destination there, with the matrix moved to the view's origin.
    double left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const cPoint2D& corner : p) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const int32_t x0 = std::max(0, int32_t(std::floor(left))), y0 = std::max(0, int32_t(std::floor(top)));
    const int32_t x1 = std::min(kFrameWidth, int32_t(std::ceil(right))),
                  y1 = std::min(kFrameHeight, int32_t(std::ceil(bottom)));
    cv::Mat cvWhole(kFrameHeight, kFrameWidth, CV_8UC4, peerDestination.mPixels);
    cv::Mat cvDestination = cvWhole(cv::Rect(x0, y0, x1 - x0, y1 - y0));
    const cv::Matx33d toView(1, 0, x0, 0, 1, y0, 0, 0, 1);
    const cv::Matx33d viewMatrix = OpenCvMatrix(matrix) * toView;
    const cv::Mat cvMatrix(viewMatrix);
    // The parallelogram's map is affine: OpenCV's affine warp, its matrix the projective one's top rows over m22.
    const bool affine = state.range(0) == 1;
    const cv::Matx23d affineMatrix(viewMatrix(0, 0) / viewMatrix(2, 2), viewMatrix(0, 1) / viewMatrix(2, 2),
                                   viewMatrix(0, 2) / viewMatrix(2, 2), viewMatrix(1, 0) / viewMatrix(2, 2),
                                   viewMatrix(1, 1) / viewMatrix(2, 2), viewMatrix(1, 2) / viewMatrix(2, 2));
    nImage8::cPixelSourceRGBABilinear bilinear(&source);

    auto ours = [&] {
        if (nearest)
            nImage8::cPerspectiveWrappingPixel(&source, &destination, p[0], p[1], p[2], p[3], 0, 0, kBlendCopy, 256,
                                               false);
        else
            nImage8::cPerspectiveWrappingPixelSource(&bilinear, &destination, p[0], p[1], p[2], p[3], 0, 0, kBlendCopy,
                                                     256, false, false);
        benchmark::DoNotOptimize(destination.mPixels);
    };
    const int flags = (nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR) | cv::WARP_INVERSE_MAP;
    auto peer = [&] {
        if (affine)
            cv::warpAffine(cvSource, cvDestination, affineMatrix, cvDestination.size(), flags, cv::BORDER_TRANSPARENT);
        else
            cv::warpPerspective(cvSource, cvDestination, cvMatrix, cvDestination.size(), flags, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(cvDestination.data);
    };

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    // One untimed round of each starts the thread pools.
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    nOS::SetProcessorOverride(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

void PerspectiveArguments(benchmark::internal::Benchmark* b) {
    for (int64_t quad : {0, 1})
        for (int64_t nearest : {0, 1})
            for (int64_t threads : {1, 4})
                b->Args({quad, nearest, threads});
}

} // namespace

BENCHMARK(BM_PerspectiveMap)
    ->Apply(PerspectiveArguments)
    ->ArgNames({"quad", "nearest", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
