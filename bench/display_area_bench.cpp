// Repainting a 1920 x 1080 window area from a 1920 x 1080 picture through the view transform, as the project window
// does: at zoom 1 (nearest sampling is then a block copy per row), zoomed out to 0.37 (the picture centred in the
// window) and turned by 30 degrees about the window's centre, each with nearest and bilinear sampling, on 1 and 4
// threads. Beside ours, from the same picture and in the same loop, each timed alike and each into a destination of
// its own: OpenCV's warpAffine with the same matrix as an inverse map (INTER_NEAREST / INTER_LINEAR, transparent
// border, cv::setNumThreads to our count) and pixman compositing the picture with the same transform (PIXMAN_OP_SRC,
// PIXMAN_FILTER_NEAREST / BILINEAR), split into 8 bands of rows per thread over the same worker pool (which hands
// them out as one contiguous run of bands per participant). Ours times the whole draw (its column tables, then runs
// of rows, a few per participant), OpenCV the whole warp call (its stripes over its TBB pool), pixman the banded
// composite only: its images and transform are made once before the loop. The time reported is ours
// (manual time); "vs_opencv" and "vs_pixman" are the peer's total time over ours (above 1: we are faster). The three
// differ in pixel-centre conventions and in what they do outside the picture, so the pairs compare speed only.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "foundation/matrix.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "image/display_area.h"
#include "image/rgba_block.h"

namespace {

// A picture of valid premultiplied pixels from a seeded generator: smooth colour with translucent patches.
const cRGBABlock& DisplayPicture() {
    static cRGBABlock picture(kFrameWidth, kFrameHeight);
    static const bool filled = [] {
        uint32_t state = 4242;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                state = state * 214013u + 2531011u;
                const uint8_t a = ((x / 64 + y / 64) & 3) == 0 ? uint8_t(128 + ((state >> 16) & 63)) : 255;
                auto colour = [&](int32_t v) { return uint8_t((v & 255) * a / 255); };
                picture.At(x, y) = cRGBAPixel{colour(x), colour(y), colour(x + y), a};
            }
        }
        return true;
    }();
    (void)filled;
    return picture;
}

enum eView : int32_t { kZoom1, kZoom037, kTurned30 };
constexpr const char* kViewNames[] = {"zoom1", "zoom0.37", "turn30"};

// The window-to-picture transform of a view.
cTransform2D ViewTransform(eView view) {
    cTransform2D t;
    if (view == kZoom1)
        return t;
    const double zoom = view == kZoom037 ? 0.37 : 1.0;
    const double angle = view == kTurned30 ? 30.0 * 3.14159265358979323846 / 180.0 : 0.0;
    const double a = std::cos(angle) / zoom, b = -std::sin(angle) / zoom;
    const double d = std::sin(angle) / zoom, e = std::cos(angle) / zoom;
    // The window's centre shows the picture's centre.
    const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0;
    t.current.Set(a, b, kFrameWidth / 2.0 - (a * cx + b * cy), d, e, kFrameHeight / 2.0 - (d * cx + e * cy), 0, 0, 1);
    return t;
}

struct cPixmanBands {
    pixman_image_t* source;
    pixman_image_t* destination;
    int32_t bands;
};

void PixmanBand(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cPixmanBands& job = *static_cast<const cPixmanBands*>(user);
    for (int32_t band = first; band <= last; ++band) {
        const int32_t top = kFrameHeight * band / job.bands;
        const int32_t bottom = kFrameHeight * (band + 1) / job.bands;
        pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.destination, 0, top, 0, 0, 0, top, kFrameWidth,
                                 bottom - top);
    }
}

// Args: view, bilinear (0/1), threads.
void BM_DisplayArea(benchmark::State& state) {
    const eView view = eView(state.range(0));
    const bool bilinear = state.range(1) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(2)));
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);

    const cRGBABlock& picture = DisplayPicture();
    // A destination of its own for each side: each was last written one iteration before, so none finds its
    // destination freshly in the cache because another side has just written it.
    cRGBABlock ours(kFrameWidth, kFrameHeight), openCVOutput(kFrameWidth, kFrameHeight),
        pixmanOutput(kFrameWidth, kFrameHeight);
    const cTransform2D transform = ViewTransform(view);
    const double* m = transform.current.m;

    cv::Mat sourceMat(kFrameHeight, kFrameWidth, CV_8UC4, picture.Pixels());
    cv::Mat destinationMat(kFrameHeight, kFrameWidth, CV_8UC4, openCVOutput.Pixels());
    const cv::Mat matrix = (cv::Mat_<double>(2, 3) << m[0], m[1], m[2], m[3], m[4], m[5]);
    const int flags = (bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST) | cv::WARP_INVERSE_MAP;

    pixman_image_t* pixmanSource = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, reinterpret_cast<uint32_t*>(picture.Pixels()), kFrameWidth * 4);
    pixman_image_t* pixmanDestination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                 reinterpret_cast<uint32_t*>(pixmanOutput.Pixels()), kFrameWidth * 4);
    pixman_transform_t pixmanTransform;
    pixman_transform_init_identity(&pixmanTransform);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            pixmanTransform.matrix[row][column] = pixman_double_to_fixed(m[row * 3 + column]);
    pixman_image_set_transform(pixmanSource, &pixmanTransform);
    pixman_image_set_filter(pixmanSource, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    cPixmanBands bands{pixmanSource, pixmanDestination, threads * 8};

    auto runOurs = [&] {
        nImage8::cDisplayAreaFLOAT::Draw(transform, &picture, &ours, 0, 0, kFrameWidth, kFrameHeight, bilinear ? 1 : 0,
                                         256);
    };
    auto runOpenCV = [&] {
        cv::warpAffine(sourceMat, destinationMat, matrix, destinationMat.size(), flags, cv::BORDER_TRANSPARENT);
    };
    auto runPixman = [&] { nOS::RunParallelCallback(&PixmanBand, 0, bands.bands - 1, &bands); };
    // Warm-up: workers started and caches filled on every side.
    runOurs();
    runOpenCV();
    runPixman();

    // The three sides in turns, the one that goes first rotating: none always runs right after another, so none
    // always finds the pool's workers (or OpenCV's) awake, or the caches as another left them.
    double totals[3] = {0.0, 0.0, 0.0};
    TimeThreeWaysInTurns(
        state, [&] { runOurs(); benchmark::ClobberMemory(); }, [] {},
        [&] { runOpenCV(); benchmark::ClobberMemory(); }, [&] { runPixman(); benchmark::ClobberMemory(); }, totals);
    const double oursTotal = totals[0], openCVTotal = totals[1], pixmanTotal = totals[2];
    pixman_image_unref(pixmanSource);
    pixman_image_unref(pixmanDestination);
    nOS::SetProcessorOverride(0);
    state.counters["vs_opencv"] = oursTotal > 0 ? openCVTotal / oursTotal : 0.0;
    state.counters["vs_pixman"] = oursTotal > 0 ? pixmanTotal / oursTotal : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.SetLabel(kViewNames[view]);
}

} // namespace

BENCHMARK(BM_DisplayArea)
    ->ArgsProduct({{kZoom1, kZoom037, kTurned30}, {0, 1}, {1, 4}})
    ->ArgNames({"view", "bilinear", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
