// Whole-frame composition: a 1920 x 1080 frame from 1, 10 and 50 layers in the normal mode at full opacity. Each
// layer is mostly transparent with soft painted blobs, a stroke of dabs and, on some layers, a flat area; it is held
// as 64 x 64 tiles of run-length rows (a tile with nothing painted has no block and is skipped), and composed row by
// row through the run kernel onto a white frame, on the worker pool with each row of tiles an item (the item lays
// the white under its rows first, with 16-byte stores) and the thread count as an argument (1, 2, 4).
// Beside it, in the same loop, pixman composes the same layers, held as whole premultiplied a8r8g8b8 images, with
// the same empty-tile skip and the same rows of tiles on the same worker pool: per row, pixman_fill lays the white,
// then every painted tile of every layer goes through PIXMAN_OP_OVER. Both give the same bytes (same_as_pixman = 1).
// Counters: fps, kernel_floor_vs_pixman (pixman's frame time over the kernels': above 1 the kernels are faster),
// tiles_per_layer. This composer exists only here: it is the floor of the run kernels, not the program's frame. The
// program's frame composition (the layer blending stack) is measured against pixman in layer_blending_bench.cpp,
// whose vs_pixman counters are the ones in the table of ratios.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rle_block.h"

namespace {

constexpr int32_t kComposeTile = 64;
constexpr int32_t kComposeTilesAcross = (kFrameWidth + kComposeTile - 1) / kComposeTile;
constexpr int32_t kTilesDown = (kFrameHeight + kComposeTile - 1) / kComposeTile;
constexpr cRGBAPixel kPaper{255, 255, 255, 255};
constexpr uint32_t kPaperWord = 0xFFFFFFFFu; // kPaper as a 32-bit word (a8r8g8b8 for pixman)

// The paper under the layers, with 16-byte stores as pixman_fill lays it on pixman's side.
void FillPaper(cRGBAPixel* pixels, size_t count) {
    const __m128i paper = _mm_set1_epi32(int32_t(kPaperWord));
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), paper);
    for (; i < count; ++i)
        pixels[i] = kPaper;
}

// A layer: its whole image (for pixman) and its tiles coded row by row (offset -1: no block).
struct cComposeLayer {
    std::vector<cRGBAPixel> pixels;
    std::vector<uint8_t> coded;
    std::vector<int64_t> tileOffset;
};

// Lays a straight colour with the given coverage (0..1) over one premultiplied pixel.
void Paint(cRGBAPixel& d, double red, double green, double blue, double alpha) {
    const double keep = 1.0 - alpha;
    d.r = uint8_t(std::lround(red * alpha * 255 + d.r * keep));
    d.g = uint8_t(std::lround(green * alpha * 255 + d.g * keep));
    d.b = uint8_t(std::lround(blue * alpha * 255 + d.b * keep));
    d.a = uint8_t(std::lround(alpha * 255 + d.a * keep));
    d.r = std::min(d.r, d.a);
    d.g = std::min(d.g, d.a);
    d.b = std::min(d.b, d.a);
}

// A round dab of radius r at (cx, cy): full coverage inside, a soft ring of `soft` pixels falling to 0 outside.
void PaintDab(std::vector<cRGBAPixel>& image, double cx, double cy, double r, double soft, const double colour[3],
              double opacity) {
    const int32_t x0 = std::max(0, int32_t(cx - r - 1)), x1 = std::min(kFrameWidth - 1, int32_t(cx + r + 1));
    const int32_t y0 = std::max(0, int32_t(cy - r - 1)), y1 = std::min(kFrameHeight - 1, int32_t(cy + r + 1));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double coverage = std::clamp((r - distance) / soft, 0.0, 1.0);
            if (coverage > 0)
                Paint(image[size_t(y) * kFrameWidth + x], colour[0], colour[1], colour[2], coverage * opacity);
        }
}

cComposeLayer MakeLayer(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    cComposeLayer layer;
    layer.pixels.assign(size_t(kFrameWidth) * kFrameHeight, cRGBAPixel{0, 0, 0, 0});
    auto colour = [&](double out[3]) {
        for (int i = 0; i < 3; ++i)
            out[i] = unit(random);
    };
    double c[3];
    // Painted blobs, most opaque, some translucent.
    const int32_t blobs = 2 + random() % 4;
    for (int32_t i = 0; i < blobs; ++i) {
        colour(c);
        const double r = 30 + unit(random) * 120;
        PaintDab(layer.pixels, unit(random) * kFrameWidth, unit(random) * kFrameHeight, r, r * 0.25, c,
                 random() % 3 == 0 ? 0.6 : 1.0);
    }
    // A stroke of overlapping soft dabs along a wave.
    colour(c);
    const double startX = unit(random) * kFrameWidth * 0.5, startY = 100 + unit(random) * (kFrameHeight - 200);
    const double length = 300 + unit(random) * 600, phase = unit(random) * 6.28;
    for (double t = 0; t < length; t += 3)
        PaintDab(layer.pixels, startX + t, startY + 60 * std::sin(phase + t / 80), 10, 3, c, 0.5);
    // A flat area on every third layer (a filled shape of the drawing).
    if (seed % 3 == 0) {
        colour(c);
        const int32_t x0 = random() % (kFrameWidth - 400), y0 = random() % std::max(1, kFrameHeight - 300);
        const int32_t w = 150 + random() % 250, h = 100 + random() % 200;
        // Kept inside the smoke run's smaller frame.
        for (int32_t y = y0; y < std::min(y0 + h, kFrameHeight); ++y)
            for (int32_t x = x0; x < std::min(x0 + w, kFrameWidth); ++x)
                layer.pixels[size_t(y) * kFrameWidth + x] = {uint8_t(c[2] * 255), uint8_t(c[1] * 255),
                                                             uint8_t(c[0] * 255), 255};
    }

    layer.tileOffset.assign(size_t(kComposeTilesAcross) * kTilesDown, -1);
    for (int32_t ty = 0; ty < kTilesDown; ++ty)
        for (int32_t tx = 0; tx < kComposeTilesAcross; ++tx) {
            const int32_t x = tx * kComposeTile, y = ty * kComposeTile;
            const int32_t w = std::min(kComposeTile, kFrameWidth - x), h = std::min(kComposeTile, kFrameHeight - y);
            bool empty = true;
            for (int32_t i = 0; i < h && empty; ++i)
                for (int32_t j = 0; j < w && empty; ++j)
                    empty = layer.pixels[size_t(y + i) * kFrameWidth + x + j].a == 0;
            if (empty)
                continue;
            const size_t start = layer.coded.size();
            for (int32_t i = 0; i < h; ++i)
                EncodeRLEBlock32(layer.pixels.data() + size_t(y + i) * kFrameWidth + x, w, layer.coded);
            // As the tile store does at load time.
            if (!ValidateRLEBlock32(layer.coded.data() + start, layer.coded.size() - start, w, h))
                std::abort();
            layer.tileOffset[size_t(ty) * kComposeTilesAcross + tx] = int64_t(start);
        }
    return layer;
}

// The layers, made once and shared by every benchmark (layer i is the same image in every stack).
const std::vector<cComposeLayer>& Layers(int32_t count) {
    static std::vector<cComposeLayer> layers;
    while (int32_t(layers.size()) < count)
        layers.push_back(MakeLayer(1000 + uint32_t(layers.size())));
    return layers;
}

// One frame composed from the first `layers` layers through the run kernel.
class cFrameComposer : public nOS::cParallelProcess {
public:
    cFrameComposer(int32_t layers, std::vector<cRGBAPixel>& frame)
        : mLayers(Layers(layers)), mCount(layers), mFrame(frame), mKernel(GetBlendingModeRunKernel(kBlendColor)) {}

    void Run() override { RunParallel(0, kTilesDown - 1); }

    // One row of tiles: paper, then every layer bottom up, tile by tile.
    void ProcessItem(int32_t ty) override {
        const int32_t y = ty * kComposeTile, h = std::min(kComposeTile, kFrameHeight - y);
        cRGBAPixel* rows = mFrame.data() + size_t(y) * kFrameWidth;
        FillPaper(rows, size_t(h) * kFrameWidth);
        for (int32_t l = 0; l < mCount; ++l) {
            const cComposeLayer& layer = mLayers[l];
            for (int32_t tx = 0; tx < kComposeTilesAcross; ++tx) {
                const int64_t offset = layer.tileOffset[size_t(ty) * kComposeTilesAcross + tx];
                if (offset < 0)
                    continue;
                const int32_t x = tx * kComposeTile, w = std::min(kComposeTile, kFrameWidth - x);
                const uint8_t* at = layer.coded.data() + offset;
                for (int32_t i = 0; i < h; ++i)
                    at = mKernel(rows + size_t(i) * kFrameWidth + x, at, w, 255);
            }
        }
    }

private:
    const std::vector<cComposeLayer>& mLayers;
    int32_t mCount;
    std::vector<cRGBAPixel>& mFrame;
    tBlendRunKernel mKernel;
};

// The same frame through pixman from the whole layer images, tile by painted tile, one row of tiles per item.
class cPixmanFrame : public nOS::cParallelProcess {
public:
    cPixmanFrame(int32_t layers, std::vector<cRGBAPixel>& frame) : mLayers(Layers(layers)), mFrame(frame) {
        for (int32_t l = 0; l < layers; ++l)
            mImages.push_back(pixman_image_create_bits(
                PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(mLayers[size_t(l)].pixels.data())),
                kFrameWidth * 4));
        mDestination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                                reinterpret_cast<uint32_t*>(frame.data()), kFrameWidth * 4);
    }
    ~cPixmanFrame() override {
        for (pixman_image_t* image : mImages)
            pixman_image_unref(image);
        pixman_image_unref(mDestination);
    }
    cPixmanFrame(const cPixmanFrame&) = delete;
    cPixmanFrame& operator=(const cPixmanFrame&) = delete;

    void Run() override { RunParallel(0, kTilesDown - 1); }

    void ProcessItem(int32_t ty) override {
        const int32_t y = ty * kComposeTile, h = std::min(kComposeTile, kFrameHeight - y);
        pixman_fill(reinterpret_cast<uint32_t*>(mFrame.data()), kFrameWidth, 32, 0, y, kFrameWidth, h, kPaperWord);
        for (size_t l = 0; l < mImages.size(); ++l) {
            const cComposeLayer& layer = mLayers[l];
            for (int32_t tx = 0; tx < kComposeTilesAcross; ++tx) {
                if (layer.tileOffset[size_t(ty) * kComposeTilesAcross + tx] < 0)
                    continue;
                const int32_t x = tx * kComposeTile, w = std::min(kComposeTile, kFrameWidth - x);
                pixman_image_composite32(PIXMAN_OP_OVER, mImages[l], nullptr, mDestination, x, y, 0, 0, x, y, w, h);
            }
        }
    }

private:
    const std::vector<cComposeLayer>& mLayers;
    std::vector<cRGBAPixel>& mFrame;
    std::vector<pixman_image_t*> mImages;
    pixman_image_t* mDestination = nullptr;
};

// Arguments: layers, threads, vector switch. Ours and pixman take turns in the same loop, each timed alone.
void BM_FrameRunKernels(benchmark::State& state) {
    const int32_t layers = int32_t(state.range(0));
    const int32_t threads = int32_t(state.range(1));
    nOS::SetUseSSE(state.range(2) != 0);
    std::vector<cRGBAPixel> frame(size_t(kFrameWidth) * kFrameHeight);
    std::vector<cRGBAPixel> reference(frame.size());
    cFrameComposer composer(layers, frame);
    cPixmanFrame pixman(layers, reference);
    // pixman works out each image's properties on its first use: a first frame on one thread, so that the threads
    // after it only read them. Then the first runs start the workers, and the frames are compared.
    nOS::SetProcessorOverride(1);
    pixman.Run();
    nOS::SetProcessorOverride(threads);
    composer.Run();
    pixman.Run();
    const bool same = frame == reference;
    const double ratio = TimeInTurns(
        state,
        [&] {
            composer.Run();
            benchmark::DoNotOptimize(frame.data());
        },
        [&] {
            pixman.Run();
            benchmark::DoNotOptimize(reference.data());
        });
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(0);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["kernel_floor_vs_pixman"] = ratio;
    state.counters["same_as_pixman"] = same ? 1 : 0;
    int64_t blocks = 0;
    for (int32_t l = 0; l < layers; ++l)
        blocks += std::count_if(Layers(layers)[l].tileOffset.begin(), Layers(layers)[l].tileOffset.end(),
                                [](int64_t offset) { return offset >= 0; });
    state.counters["tiles_per_layer"] = double(blocks) / layers;
}

void FrameArguments(benchmark::internal::Benchmark* b) {
    for (int64_t layers : {1, 10, 50}) {
        for (int64_t threads : {1, 2, 4})
            b->Args({layers, threads, 1});
        b->Args({layers, 1, 0});
    }
}

} // namespace

BENCHMARK(BM_FrameRunKernels)
    ->Apply(FrameArguments)
    ->ArgNames({"layers", "threads", "vector"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
