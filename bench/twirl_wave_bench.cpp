// The twirl and wave engines over a 1920 x 1080 frame beside OpenCV's remap doing the same work. A twirl or a wave
// is a backward map followed by a bilinear read: OpenCV's side builds the same map (the source position of every
// pixel in the circle's bounding box, computed as the engine defines it, on OpenCV's threads) and remaps the box with
// bilinear reads and transparent pixels outside the image, then the box is copied into the frame. The map is built in
// each turn because the filters' parameters change from frame to frame, so a map cannot be kept. Both sides use every
// core. OpenCV reads with 5-bit fixed-point weights (steps of 1/32 pixel), the engine in double; on a frame of
// random pixels, where neighbours differ by up to 255, the results are checked once to lie within 8 units.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <random>

#include "bench/bench_support.h"
#include "effects/engines/twirl_wave.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// A circle of 500 pixels about the middle of the full HD frame, the same share of the smoke run's smaller one.
constexpr double kTwirlBenchRadius = 500.0 * kFrameHeight / 1080;
constexpr double kTwirlBenchCx = kFrameWidth / 2.0;
constexpr double kTwirlBenchCy = kFrameHeight / 2.0;
constexpr double kTwirlBenchAngle = 200.0; // degrees
constexpr double kWaveBenchPhase = 30.0;
constexpr double kWaveBenchFrequency = 6.0;
constexpr double kWaveBenchAmplitude = 0.4;

// The map of the box of the circle: map(x, y) = where destination pixel (left + x, top + y) reads the source, in
// OpenCV's pixel-centre coordinates (the engine's minus one half); pixels outside the twirl's circle read themselves.
void TwirlBenchMap(cv::Mat& mapX, cv::Mat& mapY, int32_t left, int32_t top, bool wave) {
    cv::parallel_for_(cv::Range(0, mapX.rows), [&](const cv::Range& rows) {
        const double r = kTwirlBenchRadius;
        const double angle = kTwirlBenchAngle * 0.017453292519943295;
        const double phase = kWaveBenchPhase * 0.017453292519943295;
        for (int32_t j = rows.start; j < rows.end; ++j) {
            float* mx = mapX.ptr<float>(j);
            float* my = mapY.ptr<float>(j);
            const double Y = top + j - kTwirlBenchCy + 0.5;
            for (int32_t i = 0; i < mapX.cols; ++i) {
                const double X = left + i - kTwirlBenchCx + 0.5;
                const double d = std::sqrt(X * X + Y * Y);
                double sx = left + i + 0.5, sy = top + j + 0.5;
                if (!wave && d < r) {
                    const double t = (1.0 - d / r) * angle;
                    sx = std::cos(t) * X - std::sin(t) * Y + kTwirlBenchCx;
                    sy = std::sin(t) * X + std::cos(t) * Y + kTwirlBenchCy;
                } else if (wave && d / r - 1.0 < 0.0) {
                    const double k = d / r - 1.0;
                    const double o =
                        std::cos(k * kWaveBenchFrequency * 6.283185307179586 + phase) * k * kWaveBenchAmplitude + 1.0;
                    sx = o * X + kTwirlBenchCx;
                    sy = o * Y + kTwirlBenchCy;
                }
                mx[i] = float(sx - 0.5);
                my[i] = float(sy - 0.5);
            }
        }
    });
}

// Args: 0 twirl, 1 wave.
void BM_TwirlWaveEngine(benchmark::State& state) {
    const bool wave = state.range(0) == 1;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
    std::mt19937 random(138);
    cRGBABlock source(kFrameWidth, kFrameHeight);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
        const uint32_t v = random();
        source.Pixels()[i] = cRGBAPixel{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
    }
    // The filters copy the source into the destination first; both sides start from that copy.
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cRGBABlock::CopyPixelsTo(&source, &destination);
    cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat peer = peerSource.clone();
    const int32_t left = int32_t(std::floor(kTwirlBenchCx - kTwirlBenchRadius));
    const int32_t top = std::max(0, int32_t(std::floor(kTwirlBenchCy - kTwirlBenchRadius)));
    const int32_t right = int32_t(std::ceil(kTwirlBenchCx + kTwirlBenchRadius));
    const int32_t bottom = std::min(kFrameHeight, int32_t(std::ceil(kTwirlBenchCy + kTwirlBenchRadius)) + 1);
    cv::Mat mapX(bottom - top, right - left, CV_32FC1);
    cv::Mat mapY(bottom - top, right - left, CV_32FC1);
    cv::Mat box;

    auto ours = [&] {
        if (wave)
            nRender8::RenderWave(&source, &destination, kTwirlBenchRadius, kTwirlBenchCx, kTwirlBenchCy,
                                 kWaveBenchPhase, kWaveBenchFrequency, kWaveBenchAmplitude, 0, 1.0);
        else
            nRender8::RenderTwirl(&source, &destination, kTwirlBenchRadius, kTwirlBenchCx, kTwirlBenchCy,
                                  kTwirlBenchAngle, 0, 1.0);
    };
    auto theirs = [&] {
        TwirlBenchMap(mapX, mapY, left, top, wave);
        cv::remap(peerSource, box, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        box.copyTo(peer(cv::Rect(left, top, right - left, bottom - top)));
    };
    ours();
    theirs();
    int32_t worst = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* a = reinterpret_cast<const uint8_t*>(&destination.At(x, y));
            const uint8_t* b = peer.ptr<uint8_t>(y) + x * 4;
            for (int32_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int32_t(a[c]) - int32_t(b[c])));
        }
    if (worst > 8)
        state.SkipWithError("OpenCV's remap differs from the engine's");

    const double ratio = TimeInTurns(
        state,
        [&] {
            ours();
            benchmark::ClobberMemory();
        },
        [&] {
            theirs();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * (right - left) * (bottom - top));
    state.counters["vs_opencv"] = ratio;
}

} // namespace

BENCHMARK(BM_TwirlWaveEngine)->Arg(0)->Arg(1)->ArgName("wave")->UseManualTime()->Unit(benchmark::kMillisecond);
