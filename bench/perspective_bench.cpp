// Perspective mapping of a 1920x1080 frame onto a 1920x1080 destination quadrilateral beside OpenCV's
// cv::warpPerspective doing the same map on the same buffers. Ours runs the pixel-source mapper with the bilinear
// source (point samples at pixel centres, transparent outside) or the image mapper with nearest points; OpenCV runs
// INTER_LINEAR or INTER_NEAREST with a transparent border, given our destination-to-source matrix with the half-pixel
// shift of its own pixel centres. Quadrilaterals: a trapezoid (projective, against cv::warpPerspective) and a turned
// parallelogram (affine: ours steps along each row without a division, against cv::warpAffine). Both sides work on
// the quadrilateral's pixels: ours visits only the rows and spans it covers; OpenCV, which warps whole rectangles, is
// called once per band of 16 rows on the rectangle that band of the quadrilateral covers (its left and right ends
// over the band's rows, a pixel around), as a user who wants the quadrilateral alone would call it, so it does not
// walk the corners of the bounding box that lie outside. Pixels outside the quadrilateral map outside the frame, which
// a transparent border leaves alone, so both write the same pixels: the pair is fair. Each iteration times both in
// turns with the same clock; the reported time is ours and "vs_opencv" is OpenCV's total time over ours (above 1: we
// are faster); "quad_pixels" counts the quadrilateral's pixels (the items processed, on both sides), "peer_pixels" the
// pixels of OpenCV's band rectangles. Ours times the mapper's whole construction (matrix, corner test, rows in a few
// bands per participant over the pool), OpenCV its band calls (spread over its own pool with cv::parallel_for_, one
// call a band); the matrices and the bands are made once before the loop. The thread count is an argument given to
// the worker pool and to cv::setNumThreads alike.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

constexpr int32_t kPeerBandRows = 16;

// The leftmost and rightmost x of the quadrilateral between the rows top and bottom: over its corners inside the band
// and the points where its edges cross the band's top and bottom.
void BandSpan(const cPoint2D (&p)[4], double top, double bottom, double& left, double& right) {
    left = 1e30;
    right = -1e30;
    auto take = [&](double x) {
        left = std::min(left, x);
        right = std::max(right, x);
    };
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D& a = p[i];
        const cPoint2D& b = p[(i + 1) % 4];
        if (a.y >= top && a.y <= bottom)
            take(a.x);
        for (const double y : {top, bottom})
            if ((a.y - y) * (b.y - y) < 0)
                take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
}

// The rectangles OpenCV warps: per band of rows of the quadrilateral, the columns the quadrilateral covers there.
std::vector<cv::Rect> PeerBands(const cPoint2D (&p)[4]) {
    double top = p[0].y, bottom = p[0].y;
    for (const cPoint2D& corner : p) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const int32_t y0 = std::max(0, int32_t(std::floor(top))), y1 = std::min(kFrameHeight, int32_t(std::ceil(bottom)));
    std::vector<cv::Rect> bands;
    for (int32_t y = y0; y < y1; y += kPeerBandRows) {
        const int32_t end = std::min(y1, y + kPeerBandRows);
        double left = 0.0, right = 0.0;
        BandSpan(p, std::max(top, double(y)), std::min(bottom, double(end)), left, right);
        const int32_t x0 = std::max(0, int32_t(std::floor(left)) - 1);
        const int32_t x1 = std::min(kFrameWidth, int32_t(std::ceil(right)) + 1);
        if (x1 > x0)
            bands.emplace_back(x0, y, x1 - x0, end - y);
    }
    return bands;
}

// The pixels whose centre lies inside the quadrilateral (convex, corners in either turn).
int64_t QuadPixels(const cPoint2D (&p)[4]) {
    int64_t count = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            int32_t positive = 0, negative = 0;
            for (int32_t i = 0; i < 4; ++i) {
                const cPoint2D& a = p[i];
                const cPoint2D& b = p[(i + 1) % 4];
                const double cross = (b.x - a.x) * (y + 0.5 - a.y) - (b.y - a.y) * (x + 0.5 - a.x);
                positive += cross > 0;
                negative += cross < 0;
            }
            count += positive == 0 || negative == 0;
        }
    return count;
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
    // Each band of OpenCV's: a view of the destination there, with the matrix moved to the view's origin.
    struct cPeerBand {
        cv::Mat destination;
        cv::Mat projective;
        cv::Matx23d affine;
    };
    cv::Mat cvWhole(kFrameHeight, kFrameWidth, CV_8UC4, peerDestination.mPixels);
    std::vector<cPeerBand> bands;
    int64_t peerPixels = 0;
    for (const cv::Rect& band : PeerBands(p)) {
        const cv::Matx33d toView(1, 0, band.x, 0, 1, band.y, 0, 0, 1);
        const cv::Matx33d viewMatrix = OpenCvMatrix(matrix) * toView;
        // The parallelogram's map is affine: OpenCV's affine warp, its matrix the projective one's top rows over m22.
        const double w = viewMatrix(2, 2);
        bands.push_back({cvWhole(band), cv::Mat(viewMatrix),
                         cv::Matx23d(viewMatrix(0, 0) / w, viewMatrix(0, 1) / w, viewMatrix(0, 2) / w,
                                     viewMatrix(1, 0) / w, viewMatrix(1, 1) / w, viewMatrix(1, 2) / w)});
        peerPixels += int64_t(band.area());
    }
    const bool affine = state.range(0) == 1;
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
        cv::parallel_for_(cv::Range(0, int(bands.size())), [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                cPeerBand& band = bands[size_t(i)];
                if (affine)
                    cv::warpAffine(cvSource, band.destination, band.affine, band.destination.size(), flags,
                                   cv::BORDER_TRANSPARENT);
                else
                    cv::warpPerspective(cvSource, band.destination, band.projective, band.destination.size(), flags,
                                        cv::BORDER_TRANSPARENT);
            }
        });
        benchmark::DoNotOptimize(peerDestination.mPixels);
    };

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    // One untimed round of each starts the thread pools.
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    nOS::SetProcessorOverride(0);
    const int64_t quadPixels = QuadPixels(p);
    state.SetItemsProcessed(int64_t(state.iterations()) * quadPixels);
    state.counters["vs_opencv"] = ratio;
    state.counters["quad_pixels"] = double(quadPixels);
    state.counters["peer_pixels"] = double(peerPixels);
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
