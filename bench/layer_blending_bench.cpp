// The clip's layer blending stack: ComposeRegion of a 1920 x 1080 clip with 1, 10 and 50 layers (the bottom one
// current, its live image blended by the span kernel, the others run from their stored tiles), over a white
// background, for the whole frame and for one 64 x 64 dirty tile, on one thread and on every worker.
// Beside it, in the same loop, pixman composes the same layers, held as whole premultiplied a8r8g8b8 images, over the
// same white, for the same rectangle, on the same worker pool with one row of tiles an item: pixman_fill, then
// PIXMAN_OP_OVER for each layer's painted tiles. Both give the same bytes (same_as_pixman = 1). The stack also
// blends the live current image over every pixel of the rectangle, where pixman skips its empty tiles.
// Counters: vs_pixman (pixman's time over ours: above 1 we are faster), same_as_pixman.
// A second row composes the same layers through the run kernels alone (BM_LayerBlendingKernels), timed in turns with
// the stack, so that the stack's own overhead is measured on the same content.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/tile_run_store.h"
#include "foundation/disk_block_store.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "image/rle_compose.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kTile = 64;
constexpr int32_t kTilesAcross = (kWidth + kTile - 1) / kTile;
constexpr int32_t kMaxLayers = 50;
constexpr uint32_t kWhite = 0xffffffffu;

// One clip with 50 layers, made once for every benchmark; the bottom layer is current.
struct cBenchClip {
    cBenchClip() {
        ready = MakeBenchClip(
            layers, kWidth, kHeight, cWString(u"bench"), kMaxLayers, kWhite,
            [](cRGBABlock& image, int32_t l) { PaintBlobLayer(image, 1000 + uint32_t(l), false); },
            [this](const cRGBABlock& image, int32_t l) {
                pixels.emplace_back(size_t(kWidth) * kHeight);
                std::memcpy(pixels.back().data(), image.Row(0), size_t(kWidth) * kHeight * 4);
                if (l == 0) {
                    std::memcpy(GetCurrentImage()->Row(0), image.Row(0), size_t(kWidth) * kHeight * 4);
                }
            });
        clip = layers.clip;
        bottomUp = layers.bottomUp;
    }
    // The first `count` layers from the bottom are shown.
    void Show(int32_t count) {
        for (int32_t l = 0; l < kMaxLayers; ++l) {
            bottomUp[size_t(l)]->mFlags = l < count ? 0 : cLayer::kFlagHidden;
        }
    }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cLayer*> bottomUp;
    std::vector<std::vector<uint32_t>> pixels;
    bool ready = false;
};

cBenchClip& Clip() {
    static cBenchClip* clip = new cBenchClip();
    return *clip;
}

// The same rectangle through pixman, one row of tiles per item.
class cPixmanStack : public nOS::cParallelProcess {
public:
    cPixmanStack(int32_t layers, std::vector<uint32_t>& frame, int32_t x, int32_t y, int32_t width, int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height), mFrame(frame) {
        for (int32_t l = 0; l < layers; ++l) {
            mImages.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                       Clip().pixels[size_t(l)].data(), kWidth * 4));
            // Which tiles hold any pixel, as the stack's tiles know.
            std::vector<uint8_t> painted(size_t(kTilesAcross) * ((kHeight + kTile - 1) / kTile), 0);
            const std::vector<uint32_t>& source = Clip().pixels[size_t(l)];
            for (int32_t py = 0; py < kHeight; ++py) {
                for (int32_t px = 0; px < kWidth; ++px) {
                    if (source[size_t(py) * kWidth + px] != 0) {
                        painted[size_t(py / kTile) * kTilesAcross + px / kTile] = 1;
                    }
                }
            }
            mPainted.push_back(std::move(painted));
        }
        mDestination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
    }
    ~cPixmanStack() override {
        for (pixman_image_t* image : mImages) {
            pixman_image_unref(image);
        }
        pixman_image_unref(mDestination);
    }
    cPixmanStack(const cPixmanStack&) = delete;
    cPixmanStack& operator=(const cPixmanStack&) = delete;

    void Run() override { RunParallel(mY / kTile, (mY + mHeight - 1) / kTile); }

    void ProcessItem(int32_t row) override {
        const int32_t y = row * kTile, h = std::min(kTile, kHeight - y);
        pixman_fill(mFrame.data(), kWidth, 32, mX, y, mWidth, h, kWhite);
        for (size_t l = 0; l < mImages.size(); ++l) {
            for (int32_t column = mX / kTile; column <= (mX + mWidth - 1) / kTile; ++column) {
                if (mPainted[l][size_t(row) * kTilesAcross + column] == 0) {
                    continue;
                }
                const int32_t x = column * kTile, w = std::min(kTile, kWidth - x);
                pixman_image_composite32(PIXMAN_OP_OVER, mImages[l], nullptr, mDestination, x, y, 0, 0, x, y, w, h);
            }
        }
    }

private:
    int32_t mX, mY, mWidth, mHeight;
    std::vector<uint32_t>& mFrame;
    std::vector<pixman_image_t*> mImages;
    std::vector<std::vector<uint8_t>> mPainted;
    pixman_image_t* mDestination = nullptr;
};

// The same layers through the run kernels alone: each layer's tiles as the stack copies them at build time (the
// bottom layer's too, where the stack blends the live image instead), white filled, then every layer's tiles of the
// rectangle run with the stack's Color run kernel at full opacity, one row of tiles per item. No background step, no
// live span, no step list: what the stack adds on top of this is its own cost.
class cKernelStack : public nOS::cParallelProcess {
public:
    cKernelStack(int32_t layers, cRGBABlock& frame, int32_t x, int32_t y, int32_t width, int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height), mFrame(frame) {
        cRGBABlock scratch(kWidth, kHeight);
        for (int32_t l = 0; l < layers; ++l) {
            cPointerArray tiles;
            if (!Clip().bottomUp[size_t(l)]->GetImageTileData(0, mStore, tiles, &scratch)) {
                continue;
            }
            mTiles.emplace_back();
            for (int32_t i = 0; i < tiles.Count(); ++i) {
                mTiles.back().push_back(static_cast<const uint8_t*>(tiles[i]));
            }
        }
    }

    void Run() override { RunParallel(mY / kTile, (mY + mHeight - 1) / kTile); }

    void ProcessItem(int32_t row) override {
        const int32_t y = row * kTile, h = std::min(kTile, kHeight - y);
        const int32_t first = mX / kTile, last = (mX + mWidth - 1) / kTile;
        const int32_t x0 = first * kTile, w = std::min((last + 1) * kTile, kWidth) - x0;
        const cRGBAPixel white{255, 255, 255, 255};
        for (int32_t i = 0; i < h; ++i) {
            std::fill_n(mFrame.Row(y + i) + x0, w, white);
        }
        for (const std::vector<const uint8_t*>& tiles : mTiles) {
            for (int32_t column = first; column <= last; ++column) {
                const size_t index = size_t(row) * kTilesAcross + size_t(column);
                const uint8_t* data = index < tiles.size() ? tiles[index] : nullptr;
                if (data == nullptr) {
                    continue;
                }
                const int32_t x = column * kTile, tw = std::min(kTile, kWidth - x);
                for (int32_t i = 0; i < h; ++i) {
                    data = mKernel(mFrame.Row(y + i) + x, data, tw, 255);
                }
            }
        }
    }

private:
    int32_t mX, mY, mWidth, mHeight;
    cRGBABlock& mFrame;
    // The kernel the stack's steps take for the mode (the vector one where the processor has it).
    const tBlendRunKernel mKernel = GetBlendingModeRunKernel(kBlendColor);
    cTileRunStore mStore;
    std::vector<std::vector<const uint8_t*>> mTiles;
};

// Arguments: layers, region (0 the whole frame, 1 one dirty tile), threads (0: every worker), cache flag (1: the
// steps read the image store's tiles, 0: the tiles were copied into the stack at build time).
void BM_LayerBlendingStack(benchmark::State& state) {
    cBenchClip& bench = Clip();
    if (!bench.ready) {
        state.SkipWithError("no clip");
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    const bool tile = state.range(1) != 0;
    const int32_t x = tile ? 896 : 0, y = tile ? 512 : 0;
    const int32_t width = tile ? kTile : kWidth, height = tile ? kTile : kHeight;
    nOS::SetProcessorOverride(int32_t(state.range(2)));
    bench.Show(layers);
    SetLayerBlendingCache(uint8_t(state.range(3)));
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock scratch(kWidth, kHeight);
    stack.Build(0, &scratch);
    cRGBABlock output(kWidth, kHeight);
    std::vector<uint32_t> reference(size_t(kWidth) * kHeight, 0);
    cPixmanStack pixman(layers, reference, x, y, width, height);

    // pixman works out each image's properties on its first use: a first run on one thread.
    const int32_t threads = int32_t(state.range(2));
    nOS::SetProcessorOverride(1);
    pixman.Run();
    nOS::SetProcessorOverride(threads);
    stack.ComposeRegion(&output, GetCurrentImage(), x, y, width, height);
    bool same = true;
    for (int32_t py = y; py < y + height && same; ++py) {
        same = std::memcmp(output.Row(py) + x, reference.data() + size_t(py) * kWidth + x, size_t(width) * 4) == 0;
    }
    const double ratio = TimeInTurns(
        state,
        [&] {
            stack.ComposeRegion(&output, GetCurrentImage(), x, y, width, height);
            benchmark::DoNotOptimize(output.Row(0));
        },
        [&] {
            pixman.Run();
            benchmark::DoNotOptimize(reference.data());
        });
    nOS::SetProcessorOverride(0);
    SetLayerBlendingCache(1);
    state.counters["vs_pixman"] = ratio;
    state.counters["same_as_pixman"] = same ? 1 : 0;
}

// The kernels alone, timed in turns with the stack (same layers, rectangle, threads and cache flag).
// Counters: stack_over_kernels (the stack's time over the kernels': the stack's own overhead), same_as_stack.
void BM_LayerBlendingKernels(benchmark::State& state) {
    cBenchClip& bench = Clip();
    if (!bench.ready) {
        state.SkipWithError("no clip");
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    const bool tile = state.range(1) != 0;
    const int32_t x = tile ? 896 : 0, y = tile ? 512 : 0;
    const int32_t width = tile ? kTile : kWidth, height = tile ? kTile : kHeight;
    const int32_t threads = int32_t(state.range(2));
    bench.Show(layers);
    SetLayerBlendingCache(uint8_t(state.range(3)));
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock scratch(kWidth, kHeight);
    stack.Build(0, &scratch);
    cRGBABlock output(kWidth, kHeight);
    cRGBABlock frame(kWidth, kHeight);
    cKernelStack kernels(layers, frame, x, y, width, height);
    nOS::SetProcessorOverride(threads);
    kernels.Run();
    stack.ComposeRegion(&output, GetCurrentImage(), x, y, width, height);
    bool same = true;
    for (int32_t py = y; py < y + height && same; ++py) {
        same = std::memcmp(output.Row(py) + x, frame.Row(py) + x, size_t(width) * 4) == 0;
    }
    const double ratio = TimeInTurns(
        state,
        [&] {
            kernels.Run();
            benchmark::DoNotOptimize(frame.Row(0));
        },
        [&] {
            stack.ComposeRegion(&output, GetCurrentImage(), x, y, width, height);
            benchmark::DoNotOptimize(output.Row(0));
        });
    nOS::SetProcessorOverride(0);
    SetLayerBlendingCache(1);
    state.counters["stack_over_kernels"] = ratio;
    state.counters["same_as_stack"] = same ? 1 : 0;
}

void StackArguments(benchmark::internal::Benchmark* b) {
    for (int64_t layers : {1, 10, 50}) {
        for (int64_t region : {0, 1}) {
            for (int64_t threads : {1, 0}) {
                for (int64_t cache : {1, 0}) {
                    b->Args({layers, region, threads, cache});
                }
            }
        }
    }
}

} // namespace

BENCHMARK(BM_LayerBlendingStack)
    ->Apply(StackArguments)
    ->ArgNames({"layers", "tile", "threads", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_LayerBlendingKernels)
    ->Apply(StackArguments)
    ->ArgNames({"layers", "tile", "threads", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
