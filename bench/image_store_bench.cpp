// The image store on full 1920 x 1080 frames of drawings (soft discs and a noisy patch on transparency): decoding a
// stored frame, and blending 20 stored layers onto a frame tile by tile: serially, on the worker pool layer by layer,
// and on the worker pool a row of tiles across all layers at a time, on 1, 2 and 4 threads. Beside
// each, in the same run, pixman on the same frames held as plain a8r8g8b8 pixels: a SRC blit of the whole frame for
// the decode (a floor, not a peer: a copy of pixels already decoded), and 20 OVER composites for the blend; and for
// the decode also zlib inflating the frame that was deflated at level 1.
// The thumbnail made on every store (96 x 54, area-averaged) runs beside OpenCV's area resize, which averages every
// pixel of the frame as ours does, in turns. (libyuv's box filter is no peer here: at this whole-number reduction it
// averages only 2 x 2 pixels for each thumbnail pixel.) Counters vs_* are the other side's time over ours (above 1:
// ours is faster).
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <pixman.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "document/image_data_blender.h"
#include "document/image_list.h"
#include "document/image_tiles.h"
#include "foundation/disk_block_store.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kStoreLayers = 20;

// A drawing: a few soft-edged discs and one noisy patch on a transparent frame.
void Draw(cRGBABlock& image, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    for (int32_t disc = 0; disc < 4; ++disc) {
        const double cx = next() % kFrameWidth;
        const double cy = next() % kFrameHeight;
        const double radius = 80 + next() % 200;
        const uint8_t r = uint8_t(next() % 256), g = uint8_t(next() % 256), b = uint8_t(next() % 256);
        const int32_t y0 = std::max(0, int32_t(cy - radius)), y1 = std::min(kFrameHeight - 1, int32_t(cy + radius));
        const int32_t x0 = std::max(0, int32_t(cx - radius)), x1 = std::min(kFrameWidth - 1, int32_t(cx + radius));
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                const int32_t a = d < radius - 6 ? 255 : d > radius ? 0 : int32_t((radius - d) * 42.5);
                if (a > image.At(x, y).a) {
                    image.At(x, y) =
                        cRGBAPixel{uint8_t(b * a / 255), uint8_t(g * a / 255), uint8_t(r * a / 255), uint8_t(a)};
                }
            }
        }
    }
    const int32_t px = next() % (kFrameWidth - 200), py = next() % (kFrameHeight - 120);
    for (int32_t y = py; y < py + 120; ++y) {
        for (int32_t x = px; x < px + 200; ++x) {
            const uint8_t a = uint8_t(next() % 256);
            image.At(x, y) = cRGBAPixel{uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a};
        }
    }
}

// The store with one list of kStoreLayers drawings, and the same drawings as plain frames for pixman.
struct cFrames {
    std::unique_ptr<cImageList> list;
    std::vector<std::unique_ptr<cRGBABlock>> plain;

    cFrames() {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        list = std::make_unique<cImageList>("bench", kFrameWidth, kFrameHeight, 1.0);
        for (int32_t i = 0; i < kStoreLayers; ++i) {
            plain.push_back(std::make_unique<cRGBABlock>(kFrameWidth, kFrameHeight));
            Draw(*plain.back(), uint32_t(i + 1));
            list->InsertImage(plain.back().get(), i);
        }
    }
};

cFrames& Frames() {
    static cFrames* frames = new cFrames;
    return *frames;
}

pixman_image_t* WrapForPixman(cRGBABlock& image) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, image.Width(), image.Height(),
                                    reinterpret_cast<uint32_t*>(image.Pixels()), image.Width() * 4);
}

template <typename tCall> double StoreSecondsPerCall(tCall call) {
    double best = 1e30;
    for (int batch = 0; batch < 3; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5);
    }
    return best;
}

void BM_ImageStoreDecodeFrame(benchmark::State& state) {
    cFrames& frames = Frames();
    cRGBABlock target(kFrameWidth, kFrameHeight);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frames.list->GetImage(&target, 0);
        benchmark::DoNotOptimize(target.Pixels());
    }
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFrameWidth * kFrameHeight);
    pixman_image_t* source = WrapForPixman(*frames.plain[0]);
    pixman_image_t* destination = WrapForPixman(target);
    state.counters["vs_pixman_copy_floor"] = StoreSecondsPerCall([&] {
                                                 pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination,
                                                                          0, 0, 0, 0, 0, 0, kFrameWidth, kFrameHeight);
                                                 benchmark::DoNotOptimize(target.Pixels());
                                             }) /
                                             ours;
    pixman_image_unref(destination);
    pixman_image_unref(source);
    const uLong frameBytes = uLong(kFrameWidth) * kFrameHeight * 4;
    std::vector<Bytef> deflated(compressBound(frameBytes));
    uLongf deflatedSize = uLongf(deflated.size());
    compress2(deflated.data(), &deflatedSize, reinterpret_cast<const Bytef*>(frames.plain[0]->Pixels()), frameBytes, 1);
    state.counters["vs_zlib_inflate"] =
        StoreSecondsPerCall([&] {
            uLongf size = frameBytes;
            uncompress(reinterpret_cast<Bytef*>(target.Pixels()), &size, deflated.data(), deflatedSize);
            benchmark::DoNotOptimize(target.Pixels());
        }) /
        ours;
    state.counters["stored_bytes"] = double(frames.list->MemorySize(0));
    state.counters["zlib_bytes"] = double(deflatedSize);
}

// Arguments: how (0 serially on this thread, the blender without the pool; 1 BlendImage layer by layer on the pool,
// a parallel run per layer; 2 BlendImageLayers, one parallel run of rows of tiles across the layers) and the number
// of threads of the pool. pixman composites the same 20 frames the same number of times after our loop, each frame
// timed alike. The pair compares speed only: pixman runs 20 whole-frame OVERs on one thread, while ours skips the
// tiles the store holds as empty and, from one thread up, spreads the rows over the pool.
void BM_ImageStoreBlend20Layers(benchmark::State& state) {
    cFrames& frames = Frames();
    const int how = int(state.range(0));
    nOS::SetProcessorOverride(int32_t(state.range(1)));
    cRGBABlock target(kFrameWidth, kFrameHeight);
    std::vector<cImageBlendLayer> layers;
    for (int32_t i = 0; i < kStoreLayers; ++i) {
        layers.push_back(cImageBlendLayer{frames.list.get(), i, 255, kBlendColor});
    }
    auto blendAll = [&] {
        if (how == 2) {
            BlendImageLayers(&target, layers.data(), kStoreLayers);
        }
        for (int32_t i = 0; how != 2 && i < kStoreLayers; ++i) {
            if (how == 1) {
                frames.list->BlendImage(&target, i, 255, kBlendColor);
            } else {
                nOS::cProcessLockGuard hold(GetImageStoreLock());
                const cImageTiles* tiles = frames.list->GetEntry(i)->mTiles;
                cImageDataBlender blender(&target, tiles, GetBlendingModeRunKernel(kBlendColor), 255);
                blender.ProcessRange(0, tiles->TileCount() - 1);
            }
        }
        benchmark::DoNotOptimize(target.Pixels());
    };
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        target.Clear();
        blendAll();
        const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(pass);
        ours += pass;
    }
    nOS::SetProcessorOverride(0);
    state.SetItemsProcessed(state.iterations() * kStoreLayers * kFrameWidth * kFrameHeight);
    std::vector<pixman_image_t*> sources;
    for (auto& image : frames.plain) {
        sources.push_back(WrapForPixman(*image));
    }
    pixman_image_t* destination = WrapForPixman(target);
    // At most ten frames on pixman's side: its time per frame hardly varies.
    const int64_t passes = std::min<int64_t>(int64_t(state.iterations()), 10);
    double theirs = 0;
    for (int64_t pass = 0; pass < passes; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        target.Clear();
        for (pixman_image_t* source : sources) {
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kFrameWidth,
                                     kFrameHeight);
        }
        benchmark::DoNotOptimize(target.Pixels());
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_pixman_over"] = (theirs / double(passes)) / (ours / double(state.iterations()));
    MarkSpeedOnly(state, "pixman_over");
    pixman_image_unref(destination);
    for (pixman_image_t* source : sources) {
        pixman_image_unref(source);
    }
}

// The store's thumbnail of one frame, on the given number of threads of the pool, beside OpenCV's area resize from the
// same pixels to the same size on as many threads, the two taking turns at going first.
void BM_ImageStoreThumbnail(benchmark::State& state) {
    cFrames& frames = Frames();
    const cRGBABlock& frame = *frames.plain[0];
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(threads);
    std::unique_ptr<cRGBABlock> probe(MakeThumbnail(frame, kThumbnailSize));
    const int32_t width = probe->Width(), height = probe->Height();
    cRGBABlock theirs(width, height);
    const cv::Mat sourceMat(kFrameHeight, kFrameWidth, CV_8UC4, frame.Pixels());
    cv::Mat targetMat(height, width, CV_8UC4, theirs.Pixels());
    const double ratio = TimeInTurns(
        state, [&] { delete MakeThumbnail(frame, kThumbnailSize); },
        [&] {
            cv::resize(sourceMat, targetMat, targetMat.size(), 0, 0, cv::INTER_AREA);
            benchmark::DoNotOptimize(theirs.Pixels());
        });
    cv::setNumThreads(previousThreads);
    nOS::SetProcessorOverride(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv_area"] = ratio;
}

} // namespace

BENCHMARK(BM_ImageStoreThumbnail)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("threads")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_ImageStoreDecodeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageStoreBlend20Layers)
    ->Args({0, 1})
    ->ArgsProduct({{1, 2}, {1, 2, 4}})
    ->ArgNames({"how", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
