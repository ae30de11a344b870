// The clip's layer blending stack: ComposeRegion of a 1920 x 1080 clip with 1, 10 and 50 layers (the bottom one
// current, its live image blended by the span kernel, the others run from their stored tiles), over a white
// background, for the whole frame and for one 64 x 64 dirty tile, on one thread and on every worker.
// Beside it, in the same loop, pixman composes the same layers, held as whole premultiplied a8r8g8b8 images, over the
// same white, for the same rectangle, on the same worker pool with one band of 64 rows (one row of tiles) an item:
// pixman_fill, then PIXMAN_OP_OVER for each layer, one call per run of neighbouring painted tiles of the band, as a
// user of pixman who knows which tiles hold pixels would call it (a band wide call where every tile is painted).
// Both give the same bytes (same_as_pixman = 1), so the pair is fair. The stack blends only the painted runs of the
// live current image, but it reads the live image over the whole rectangle to find them (a tool may have painted
// anywhere in it since the last update); pixman, which has no map of the live image's painted tiles either,
// composites the whole band of the bottom layer, and of the other layers only their painted tiles (the stack's stored
// tiles know those too).
// Counters: vs_pixman (pixman's time over ours: above 1 we are faster), same_as_pixman.
// Those layers are sparse (2 to 5 soft blobs each, most tiles empty, which the stored tiles let both sides skip); the
// dense rows (BM_LayerBlendingDense) compose layers painted over the whole frame in colour at partial cover over a
// painted, opaque background, where no side has a tile to skip, and report beside pixman the machine's memory floor
// for the frame (every layer read once, one frame written, on the same threads).
// A second row composes the same layers through the run kernels alone (BM_LayerBlendingKernels), timed in turns with
// the stack, so that the stack's own overhead is measured on the same content.
// A third row (BM_ClipToScreen) follows a changed frame of 10 layers to the screen as the program does: the stack
// composes the whole clip into the display image, the canvas drawing redraws the clip's part of a 1600 x 900 canvas
// from it (at 100 % nearest; at 37 % the reduced copy's region is rebuilt and drawn bilinear), and the screen output
// copies that part of the canvas into the framebuffer (depth 24) of a display back end that, like the X11 one, hands
// presented rectangles on without work of its own. Beside it, pixman composes the same layers as above and then
// composites the frame through the same canvas matrix with the same filter straight into an x8r8g8b8 image of the
// framebuffer's size (PIXMAN_OP_SRC). The two resample differently (pixman scales at 37 % from the whole frame), so
// this pair compares speed only. Every benchmark makes its clip current first, whatever ran before it.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_canvas.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_screen.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/view/project_view.h"
#include "document/tile_run_store.h"
#include "foundation/disk_block_store.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "image/rle_compose.h"
#include "projectwindow/canvas_drawing.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

using namespace nBenchCanvas;
using namespace nBenchScreen;

constexpr int32_t kBlendTile = 64;
constexpr int32_t kBlendTilesAcross = (kFrameWidth + kBlendTile - 1) / kBlendTile;
constexpr int32_t kMaxLayers = 50;
// The tile the tile rows blend, near the frame's middle: (896, 512) in the full HD frame.
constexpr int32_t kMiddleTileX = (kFrameWidth / 2 / kBlendTile - 1) * kBlendTile;
constexpr int32_t kMiddleTileY = kFrameHeight / 2 / kBlendTile * kBlendTile;

// One clip with 50 layers, made once for every benchmark; the bottom layer is current. Sparse: every layer holds 2 to
// 5 soft blobs on transparency. Dense: every layer is painted over the whole frame, the bottom one opaque (the
// painted background), the others in colour at partial cover.
struct cBenchClip {
    explicit cBenchClip(bool dense) {
        ready = MakeBenchClip(
            layers, kFrameWidth, kFrameHeight, cWString(dense ? u"dense" : u"bench"), kMaxLayers, kOpaqueWhite,
            [dense](cRGBABlock& image, int32_t l) {
                if (dense) {
                    PaintDenseLayer(image, 3000 + uint32_t(l), l == 0);
                } else {
                    PaintBlobLayer(image, 1000 + uint32_t(l), false);
                }
            },
            [this](const cRGBABlock& image, int32_t l) {
                pixels.emplace_back(size_t(kFrameWidth) * kFrameHeight);
                std::memcpy(pixels.back().data(), image.Row(0), size_t(kFrameWidth) * kFrameHeight * 4);
                if (l == 0) {
                    std::memcpy(GetCurrentImage()->Row(0), image.Row(0), size_t(kFrameWidth) * kFrameHeight * 4);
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

    // Makes the clip current again (another benchmark may have made its own clip current since).
    bool MakeCurrent() const {
        return ready && MakeProjectCurrent(clip->mId) != 0 && GetCurrentImage() != nullptr &&
               GetCurrentImage()->Width() == kFrameWidth && GetCurrentImage()->Height() == kFrameHeight;
    }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cLayer*> bottomUp;
    std::vector<std::vector<uint32_t>> pixels;
    bool ready = false;
};

cBenchClip& BlendClip() {
    static cBenchClip* clip = new cBenchClip(false);
    return *clip;
}

cBenchClip& DenseClip() {
    static cBenchClip* clip = new cBenchClip(true);
    return *clip;
}

// The same rectangle through pixman, one band of tiles per item.
class cPixmanStack : public nOS::cParallelProcess {
public:
    cPixmanStack(int32_t layers, std::vector<uint32_t>& frame, int32_t x, int32_t y, int32_t width, int32_t height,
                 cBenchClip& clip = BlendClip())
        : mX(x), mY(y), mWidth(width), mHeight(height), mFrame(frame) {
        for (int32_t l = 0; l < layers; ++l) {
            mImages.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                                       clip.pixels[size_t(l)].data(), kFrameWidth * 4));
            // Which tiles hold any pixel, as the stack's stored tiles know. The bottom layer stands for the live
            // image, which a tool may have painted anywhere since the last update: nobody holds a map of its painted
            // tiles (the stack reads them to find out), so pixman composites all of them, its OVER passing over
            // transparent pixels by itself.
            std::vector<uint8_t> painted(size_t(kBlendTilesAcross) * ((kFrameHeight + kBlendTile - 1) / kBlendTile),
                                         l == 0 ? 1 : 0);
            const std::vector<uint32_t>& source = clip.pixels[size_t(l)];
            for (int32_t py = 0; py < kFrameHeight && l != 0; ++py) {
                for (int32_t px = 0; px < kFrameWidth; ++px) {
                    if (source[size_t(py) * kFrameWidth + px] != 0) {
                        painted[size_t(py / kBlendTile) * kBlendTilesAcross + px / kBlendTile] = 1;
                    }
                }
            }
            mPainted.push_back(std::move(painted));
        }
        mDestination =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);
    }
    ~cPixmanStack() override {
        for (pixman_image_t* image : mImages) {
            pixman_image_unref(image);
        }
        pixman_image_unref(mDestination);
    }
    cPixmanStack(const cPixmanStack&) = delete;
    cPixmanStack& operator=(const cPixmanStack&) = delete;

    void Run() override { RunParallel(mY / kBlendTile, (mY + mHeight - 1) / kBlendTile); }

    void ProcessItem(int32_t row) override {
        const int32_t y = row * kBlendTile, h = std::min(kBlendTile, kFrameHeight - y);
        pixman_fill(mFrame.data(), kFrameWidth, 32, mX, y, mWidth, h, kOpaqueWhite);
        const int32_t first = mX / kBlendTile, last = (mX + mWidth - 1) / kBlendTile;
        for (size_t l = 0; l < mImages.size(); ++l) {
            const uint8_t* painted = mPainted[l].data() + size_t(row) * kBlendTilesAcross;
            for (int32_t column = first; column <= last; ++column) {
                if (painted[column] == 0) {
                    continue;
                }
                // One call for the run of painted tiles that starts here.
                int32_t end = column;
                while (end < last && painted[end + 1] != 0) {
                    ++end;
                }
                const int32_t x = std::max(mX, column * kBlendTile);
                const int32_t right = std::min({mX + mWidth, (end + 1) * kBlendTile, kFrameWidth});
                pixman_image_composite32(PIXMAN_OP_OVER, mImages[l], nullptr, mDestination, x, y, 0, 0, x, y,
                                         right - x, h);
                column = end;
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
        cRGBABlock scratch(kFrameWidth, kFrameHeight);
        for (int32_t l = 0; l < layers; ++l) {
            cPointerArray tiles;
            if (!BlendClip().bottomUp[size_t(l)]->GetImageTileData(0, mStore, tiles, &scratch)) {
                continue;
            }
            mTiles.emplace_back();
            for (int32_t i = 0; i < tiles.Count(); ++i) {
                mTiles.back().push_back(static_cast<const uint8_t*>(tiles[i]));
            }
        }
    }

    void Run() override { RunParallel(mY / kBlendTile, (mY + mHeight - 1) / kBlendTile); }

    void ProcessItem(int32_t row) override {
        const int32_t y = row * kBlendTile, h = std::min(kBlendTile, kFrameHeight - y);
        const int32_t first = mX / kBlendTile, last = (mX + mWidth - 1) / kBlendTile;
        const int32_t x0 = first * kBlendTile, w = std::min((last + 1) * kBlendTile, kFrameWidth) - x0;
        const cRGBAPixel white{255, 255, 255, 255};
        for (int32_t i = 0; i < h; ++i) {
            std::fill_n(mFrame.Row(y + i) + x0, w, white);
        }
        for (const std::vector<const uint8_t*>& tiles : mTiles) {
            for (int32_t column = first; column <= last; ++column) {
                const size_t index = size_t(row) * kBlendTilesAcross + size_t(column);
                const uint8_t* data = index < tiles.size() ? tiles[index] : nullptr;
                if (data == nullptr) {
                    continue;
                }
                const int32_t x = column * kBlendTile, tw = std::min(kBlendTile, kFrameWidth - x);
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
    cBenchClip& bench = BlendClip();
    if (!bench.MakeCurrent()) {
        state.SkipWithError("no clip");
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    const bool tile = state.range(1) != 0;
    const int32_t x = tile ? kMiddleTileX : 0, y = tile ? kMiddleTileY : 0;
    const int32_t width = tile ? kBlendTile : kFrameWidth, height = tile ? kBlendTile : kFrameHeight;
    nOS::SetProcessorOverride(int32_t(state.range(2)));
    bench.Show(layers);
    SetLayerBlendingCache(uint8_t(state.range(3)));
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock scratch(kFrameWidth, kFrameHeight);
    stack.Build(0, &scratch);
    cRGBABlock output(kFrameWidth, kFrameHeight);
    std::vector<uint32_t> reference(size_t(kFrameWidth) * kFrameHeight, 0);
    cPixmanStack pixman(layers, reference, x, y, width, height);

    // pixman works out each image's properties on its first use: a first run on one thread.
    const int32_t threads = int32_t(state.range(2));
    nOS::SetProcessorOverride(1);
    pixman.Run();
    nOS::SetProcessorOverride(threads);
    stack.ComposeRegion(&output, GetCurrentImage(), x, y, width, height);
    bool same = true;
    for (int32_t py = y; py < y + height && same; ++py) {
        same = std::memcmp(output.Row(py) + x, reference.data() + size_t(py) * kFrameWidth + x, size_t(width) * 4) == 0;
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
    cBenchClip& bench = BlendClip();
    if (!bench.MakeCurrent()) {
        state.SkipWithError("no clip");
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    const bool tile = state.range(1) != 0;
    const int32_t x = tile ? kMiddleTileX : 0, y = tile ? kMiddleTileY : 0;
    const int32_t width = tile ? kBlendTile : kFrameWidth, height = tile ? kBlendTile : kFrameHeight;
    const int32_t threads = int32_t(state.range(2));
    bench.Show(layers);
    SetLayerBlendingCache(uint8_t(state.range(3)));
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock scratch(kFrameWidth, kFrameHeight);
    stack.Build(0, &scratch);
    cRGBABlock output(kFrameWidth, kFrameHeight);
    cRGBABlock frame(kFrameWidth, kFrameHeight);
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

// The machine's memory floor for a frame of `layers` whole layers: every layer's pixels read once and one frame
// written, nothing else (the bytes of each row of every layer saturating-added into a row that stays in the
// first-level cache, then the row stored), one band of 64 rows an item on the same worker pool as the stack.
class cBandwidthFloor : public nOS::cParallelProcess {
public:
    cBandwidthFloor(int32_t layers, std::vector<uint32_t>& frame, cBenchClip& clip) : mFrame(frame) {
        for (int32_t l = 0; l < layers; ++l) {
            mLayers.push_back(clip.pixels[size_t(l)].data());
        }
    }

    void Run() override { RunParallel(0, (kFrameHeight - 1) / kBlendTile); }

    void ProcessItem(int32_t band) override {
        const int32_t y0 = band * kBlendTile, y1 = std::min(kFrameHeight, y0 + kBlendTile);
        alignas(16) uint32_t row[kFrameWidth];
        constexpr int32_t kVectors = kFrameWidth / 4;
        for (int32_t y = y0; y < y1; ++y) {
            const size_t at = size_t(y) * kFrameWidth;
            std::memcpy(row, mLayers[0] + at, sizeof(row));
            for (size_t l = 1; l < mLayers.size(); ++l) {
                const __m128i* source = reinterpret_cast<const __m128i*>(mLayers[l] + at);
                __m128i* into = reinterpret_cast<__m128i*>(row);
                for (int32_t i = 0; i < kVectors; ++i) {
                    into[i] = _mm_adds_epu8(into[i], _mm_loadu_si128(source + i));
                }
            }
            std::memcpy(mFrame.data() + at, row, sizeof(row));
        }
    }

private:
    std::vector<uint32_t>& mFrame;
    std::vector<const uint32_t*> mLayers;
};

// Dense layers: the whole frame of the dense clip (every layer painted over all of it, the bottom one opaque) with
// 10 or 50 layers, on one thread or every worker, with the steps reading the image store's tiles or the tiles copied
// into the stack at build time (arguments: layers, threads, cache). Ours: ComposeRegion of the whole frame, as for
// the sparse rows. Beside it, in turns, pixman composes the same layers over the same white (one
// band-wide PIXMAN_OP_OVER per layer and band, since every tile of every layer is painted) on the same pool: the
// pair is fair, both give the same bytes (same_as_pixman) and neither side has a tile to skip. Beside both, the
// machine's floor for the same frame (vs_bandwidth_floor, the floor's time over ours: the share of the memory
// bandwidth the stack reaches): every layer's raw pixels read once and one frame written, on the same threads.
void BM_LayerBlendingDense(benchmark::State& state) {
    cBenchClip& bench = DenseClip();
    if (!bench.MakeCurrent()) {
        state.SkipWithError("no clip");
        return;
    }
    const int32_t layers = int32_t(state.range(0));
    const int32_t threads = int32_t(state.range(1));
    bench.Show(layers);
    SetLayerBlendingCache(uint8_t(state.range(2)));
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock scratch(kFrameWidth, kFrameHeight);
    nOS::SetProcessorOverride(threads);
    stack.Build(0, &scratch);
    cRGBABlock output(kFrameWidth, kFrameHeight);
    std::vector<uint32_t> reference(size_t(kFrameWidth) * kFrameHeight, 0);
    std::vector<uint32_t> floorFrame(size_t(kFrameWidth) * kFrameHeight, 0);
    cPixmanStack pixman(layers, reference, 0, 0, kFrameWidth, kFrameHeight, bench);
    cBandwidthFloor floor(layers, floorFrame, bench);
    nOS::SetProcessorOverride(1);
    pixman.Run();
    nOS::SetProcessorOverride(threads);
    floor.Run();
    stack.ComposeRegion(&output, GetCurrentImage(), 0, 0, kFrameWidth, kFrameHeight);
    const bool same =
        std::memcmp(output.Row(0), reference.data(), size_t(kFrameWidth) * kFrameHeight * 4) == 0;
    double totals[3] = {0, 0, 0};
    TimeThreeWaysInTurns(
        state,
        [&] {
            stack.ComposeRegion(&output, GetCurrentImage(), 0, 0, kFrameWidth, kFrameHeight);
            benchmark::DoNotOptimize(output.Row(0));
        },
        [] {},
        [&] {
            pixman.Run();
            benchmark::DoNotOptimize(reference.data());
        },
        [&] {
            floor.Run();
            benchmark::DoNotOptimize(floorFrame.data());
        },
        totals);
    nOS::SetProcessorOverride(0);
    SetLayerBlendingCache(1);
    state.counters["vs_pixman"] = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
    state.counters["vs_bandwidth_floor"] = totals[0] > 0 ? totals[2] / totals[0] : 0.0;
    state.counters["same_as_pixman"] = same ? 1 : 0;
    const double frameBytes = double(kFrameWidth) * kFrameHeight * 4 * (layers + 1);
    state.counters["floor_GBps"] = totals[2] > 0 ? frameBytes * double(state.iterations()) / totals[2] / 1e9 : 0.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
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

// ---- Clip to screen --------------------------------------------------------------------------------------------

// Arguments: zoom in percent (100 or 37), threads (1, or 0: every worker).
void BM_ClipToScreen(benchmark::State& state) {
    cBenchClip& bench = BlendClip();
    cDisplayRecord* record = ScreenRecord();
    if (!bench.MakeCurrent() || record == nullptr) {
        state.SkipWithError("no clip or no screen");
        return;
    }
    constexpr int32_t kLayers = 10;
    const double zoom = double(state.range(0)) / 100.0;
    const int32_t threads = int32_t(state.range(1));
    nOS::SetUseSSE(true);
    bench.Show(kLayers);
    SetLayerBlendingCache(1);
    cLayerBlendingStack stack(bench.clip);
    cRGBABlock display(kFrameWidth, kFrameHeight);
    stack.Build(0, &display);

    cProjectView view;
    view.SetClipSize(kFrameWidth, kFrameHeight);
    view.SetCanvasSize(kCanvasWidth, kCanvasHeight);
    view.SetCentre(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    view.ZoomAtClipPoint(zoom, kFrameWidth / 2.0, kFrameHeight / 2.0);
    view.SetCentre(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    const cCanvasView canvasView = CanvasViewOf(view);
    cRGBABlock canvas(kCanvasWidth, kCanvasHeight);
    cCanvasDrawing drawing;
    drawing.SetClipImage(&display);
    drawing.SetCanvas(&canvas);
    drawing.SetView(canvasView);
    drawing.SetBackground(kCanvasBackground);
    nOS::SetProcessorOverride(threads);
    stack.ComposeRegion(&display, GetCurrentImage(), 0, 0, kFrameWidth, kFrameHeight);
    // The first redraw lays the background and, below half size, makes the reduced copy.
    drawing.RedrawAll(true);
    const bool smooth =
        IsCanvasSmoothed(canvasView.zoom, canvasView.zoomY, canvasView.rotation, GetSubPixelZoomRatio());
    int32_t rect[4];
    // The canvas rectangle the whole clip covers (one pixel around it).
    CanvasBounds(canvasView.clipToCanvas, -1, -1, kFrameWidth + 2, kFrameHeight + 2, kCanvasWidth, kCanvasHeight, rect);

    // pixman: the layers composed into a frame of its own, then scaled into an image of the framebuffer's format.
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight, 0);
    std::vector<uint32_t> screen(size_t(kScreenWidth) * kScreenHeight, 0);
    cPixmanStack pixman(kLayers, frame, 0, 0, kFrameWidth, kFrameHeight);
    pixman_image_t* pixmanFrame =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);
    pixman_image_t* pixmanScreen =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, screen.data(), kScreenWidth * 4);
    SetPixmanCanvasTransform(pixmanFrame, canvasView.canvasToClip, smooth);
    cPixmanCanvasJob scale{pixmanFrame,
                           pixmanScreen,
                           rect[0],
                           rect[1],
                           rect[2],
                           rect[3],
                           std::max(1, std::min(rect[3], nOS::GetProcessorCount() * 8)),
                           kCanvasLeft,
                           kCanvasTop};

    auto runOurs = [&] {
        stack.ComposeRegion(&display, GetCurrentImage(), 0, 0, kFrameWidth, kFrameHeight);
        drawing.RedrawClipRegion(0, 0, kFrameWidth, kFrameHeight, 0);
        BlitImage(&canvas, rect[0], rect[1], record, rect[0] + kCanvasLeft, rect[1] + kCanvasTop, rect[2], rect[3]);
        benchmark::DoNotOptimize(GetMainWindowHandle()->GetFrameBuffer().pixels);
    };
    auto runPixman = [&] {
        pixman.Run();
        nOS::RunParallelCallback(&PixmanCanvasBand, 0, scale.bands - 1, &scale);
        benchmark::DoNotOptimize(screen.data());
    };
    // pixman works out each image's properties on its first use: a first run on one thread.
    nOS::SetProcessorOverride(1);
    runPixman();
    nOS::SetProcessorOverride(threads);
    runOurs();
    const double ratio = TimeInTurns(state, runOurs, runPixman);
    pixman_image_unref(pixmanFrame);
    pixman_image_unref(pixmanScreen);
    nOS::SetProcessorOverride(0);
    state.counters["vs_pixman"] = ratio;
    MarkSpeedOnly(state);
    state.SetLabel(std::string(zoom < 1 ? "37%" : "100%") + (smooth ? " bilinear" : " nearest") +
                   (threads == 1 ? ", one thread" : ""));
}

} // namespace

BENCHMARK(BM_LayerBlendingStack)
    ->Apply(StackArguments)
    ->ArgNames({"layers", "tile", "threads", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_LayerBlendingDense)
    ->ArgsProduct({{10, 50}, {1, 0}, {1, 0}})
    ->ArgNames({"layers", "threads", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LayerBlendingKernels)
    ->Apply(StackArguments)
    ->ArgNames({"layers", "tile", "threads", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ClipToScreen)
    ->ArgsProduct({{100, 37}, {1, 0}})
    ->ArgNames({"zoom", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
