// The camera's render of a 1920x1080 frame along a camera path that turns and zooms (three keys in the local smooth
// spline mode, the placement at a quarter, half and three quarters of the way) beside OpenCV's cv::warpAffine doing
// the same map on the same buffers. The camera frame's corners come from the path's curve, built once per row; both
// sides map the whole output frame from the turned, zoomed camera frame inside the clip: ours runs the camera's
// mapper from the source quadrilateral to the output rectangle (the pixel-source mapper with the bilinear source, or
// the image mapper with nearest points), OpenCV runs INTER_LINEAR or INTER_NEAREST with the same output-to-clip
// affine matrix (moved by half a pixel for its pixel centres) and a transparent border. The camera frame lies inside
// the clip, so both write every output pixel: the pair is fair. Each iteration times both in turns with the same
// clock; the reported time is ours and "vs_opencv" is OpenCV's time over ours (above 1: we are faster). The thread
// count is an argument given to the worker pool and to cv::setNumThreads alike.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "document/camera/camera_path_curve.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

void FillCameraClip(cRGBABlock& image) {
    for (int32_t y = 0; y < image.mHeight; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.mWidth; ++x)
            row[x] = cRGBAPixel{uint8_t(x * 7), uint8_t(y * 5), uint8_t((x ^ y) & 255), 255};
    }
}

// The camera frame (the clip's size, pixel aspects 1) at the path's position s: its four corners in the clip.
void CameraCorners(double s, cPoint2D (&corners)[4]) {
    const std::vector<cPlacement> keys = {{960, 540, 0, 0.9}, {1000, 560, 12, 0.7}, {940, 520, 25, 0.55}};
    cCameraPathCurve curve;
    curve.Build(2, keys);
    const cPlacement key = curve.Evaluate(s);
    const double theta = -0.017453292519943295 * key.rotation;
    const double c = std::cos(theta), n = std::sin(theta);
    const double w = kFrameWidth * 0.5, h = kFrameHeight * 0.5;
    const double frame[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int32_t i = 0; i < 4; ++i) {
        const double u = frame[i][0] * c - frame[i][1] * n;
        const double v = frame[i][0] * n + frame[i][1] * c;
        corners[i] = cPoint2D(key.x + key.zoom * u, key.y + key.zoom * v);
    }
}

// Arguments: position along the path (in hundredths), filter (0 bilinear, 1 nearest), threads.
void BM_CameraRender(benchmark::State& state) {
    cPoint2D a[4];
    CameraCorners(double(state.range(0)) / 100.0, a);
    const bool nearest = state.range(1) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(2)));
    cRGBABlock clip(kFrameWidth, kFrameHeight);
    cRGBABlock output(kFrameWidth, kFrameHeight);
    cRGBABlock peerOutput(kFrameWidth, kFrameHeight);
    FillCameraClip(clip);
    const cPoint2D out[4] = {
        {0, 0}, {double(kFrameWidth), 0}, {double(kFrameWidth), double(kFrameHeight)}, {0, double(kFrameHeight)}};
    // Output pixel centre (u + 0.5, v + 0.5) to clip point a0 + (u + 0.5) / W (a1 - a0) + (v + 0.5) / H (a3 - a0),
    // in OpenCV's centres (half a pixel less on both sides).
    const cPoint2D ex = (a[1] - a[0]) * (1.0 / kFrameWidth);
    const cPoint2D ey = (a[3] - a[0]) * (1.0 / kFrameHeight);
    const cPoint2D origin = a[0] + (ex + ey) * 0.5 - cPoint2D(0.5, 0.5);
    const cv::Matx23d matrix(ex.x, ey.x, origin.x, ex.y, ey.y, origin.y);
    const cv::Mat cvClip(kFrameHeight, kFrameWidth, CV_8UC4, clip.mPixels);
    cv::Mat cvOutput(kFrameHeight, kFrameWidth, CV_8UC4, peerOutput.mPixels);
    nImage8::cPixelSourceRGBABilinear bilinear(&clip);

    auto ours = [&] {
        if (nearest)
            nImage8::cPerspectiveWrappingPixel(&clip, &output, a[0], a[1], a[2], a[3], out[0], out[1], out[2], out[3],
                                               0, 0, kBlendCopy, 256, false);
        else
            nImage8::cPerspectiveWrappingPixelSource(&bilinear, &output, a[0], a[1], a[2], a[3], out[0], out[1],
                                                     out[2], out[3], 0, 0, kBlendCopy, 256, false, false);
        benchmark::DoNotOptimize(output.mPixels);
    };
    const int flags = (nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR) | cv::WARP_INVERSE_MAP;
    auto peer = [&] {
        cv::warpAffine(cvClip, cvOutput, matrix, cvOutput.size(), flags, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(peerOutput.mPixels);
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

void CameraRenderArguments(benchmark::internal::Benchmark* b) {
    for (int64_t position : {25, 50, 75})
        for (int64_t nearest : {0, 1})
            for (int64_t threads : {1, 4})
                b->Args({position, nearest, threads});
}

} // namespace

BENCHMARK(BM_CameraRender)
    ->Apply(CameraRenderArguments)
    ->ArgNames({"position", "nearest", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
