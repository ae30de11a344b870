// Proxy frames of a 1920 x 1080 clip of 20 layers (each a partly transparent drawing across a third of the frame).
// Build: ours composes the frame from the clip's stored layer images onto the clip's background and codes it as JPEG
// strips of 96 rows on the worker pool at the proxy quality (4:2:0, fast DCT); the peer does the same work with public
// libraries on one thread: pixman_fill lays the same background, pixman composes the same 20 layers (held as whole
// premultiplied a8r8g8b8 images in memory, each only over the rows it paints) with PIXMAN_OP_OVER, and libjpeg-turbo
// codes the whole frame as one JPEG of the same quality, subsampling and DCT. Draw: ours decodes the stored strips on
// the worker pool; the peer decodes the frame as one JPEG on one thread. Items are frames, so items per second are
// proxy frames per second. Counter "vs_turbojpeg" (build: "vs_pixman_turbojpeg"): the peer's time over ours (above 1:
// ours is faster). Ours spreads its strips over every worker while the peer codes or decodes one whole frame on one
// thread, so the two sides do not run on the same processors: both pairs compare speed only.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/own_process.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/proxy_clip.h"
#include "document/shot.h"
#include "formats/proxy_jpeg_codec.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kProxyLayers = 20;

// The first row of layer l's band.
int32_t BandTop(int32_t l) {
    return (l * 53) % (kFrameHeight - kFrameHeight / 3);
}

// Layer l holds a band of colour with soft noise across a third of the frame, shifted per layer.
void PaintLayer(cRGBABlock& image, int32_t l) {
    image.Clear();
    uint32_t state = 777u + uint32_t(l);
    const int32_t top = BandTop(l);
    for (int32_t y = top; y < top + kFrameHeight / 3; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            state = state * 214013u + 2531011u;
            const uint8_t alpha = uint8_t(160 + ((state >> 16) & 63));
            image.At(x, y) = cRGBAPixel{uint8_t(alpha * ((x + l * 40) & 255) / 255),
                                        uint8_t(alpha * ((y * 3 + l * 11) & 255) / 255), uint8_t(alpha / 2), alpha};
        }
}

struct cProxyBench {
    cProxyBench() {
        if (!cDiskMap::IsOpen()) {
            SetPreferredTempFolder(cWString());
            cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        }
        InstallProxyJpegCodec();
        document = new cStoryboard(kFrameWidth, kFrameHeight, 24.0, 1.0, 0, 0, false);
        clip = document->GetDrawingAt(0) != nullptr ? document->GetDrawingAt(0)->mContent : nullptr;
        if (clip == nullptr || clip->mCurrentLayer == nullptr)
            return;
        cRGBABlock image(kFrameWidth, kFrameHeight);
        for (int32_t l = 0; l < kProxyLayers; ++l) {
            cLayer* layer =
                l == 0 ? clip->mCurrentLayer : new cLayer(clip, kFrameWidth, kFrameHeight, cLayer::kTypeSequence);
            if (l > 0)
                cMultiProject::InsertLayerAfter(clip, nullptr, layer);
            PaintLayer(image, l);
            if (layer->SetImage(image, 0, nullptr) == 0)
                return;
            layers.push_back(layer);
            pixels.emplace_back(image.Pixels(), image.Pixels() + size_t(kFrameWidth) * kFrameHeight);
        }
        // The peer composes bottom first, as the clip's layer list (top first) is composed.
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer))
            for (int32_t l = 0; l < kProxyLayers; ++l)
                if (layers[size_t(l)] == layer)
                    peerOrder.insert(peerOrder.begin(), l);
        cRGBABlock background(kFrameWidth, kFrameHeight);
        clip->FillBackground(background);
        backgroundWord = *reinterpret_cast<const uint32_t*>(background.Pixels());
        for (int32_t i = 0; i < kFrameWidth * kFrameHeight; ++i)
            plainBackground &= reinterpret_cast<const uint32_t*>(background.Pixels())[i] == backgroundWord;
        peerFrame.assign(size_t(kFrameWidth) * kFrameHeight, 0);
        destination =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, peerFrame.data(), kFrameWidth * 4);
        for (std::vector<cRGBAPixel>& layer : pixels)
            sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                                       reinterpret_cast<uint32_t*>(layer.data()), kFrameWidth * 4));
        proxy = static_cast<cProxyClipRender*>(NewProxyClipRender(clip));
        if (proxy == nullptr || !proxy->Build(0))
            return;
        // The peer's input: the composed frame as one JPEG at the proxy quality.
        cRGBABlock frame(kFrameWidth, kFrameHeight);
        std::unique_ptr<cProxyFile::cProxyImage> stored(proxy->GetImage(0));
        if (!stored || !stored->Draw(&frame))
            return;
        tjhandle handle = tjInitCompress();
        unsigned char* output = nullptr;
        unsigned long size = 0;
        const bool coded = tjCompress2(handle, reinterpret_cast<const unsigned char*>(frame.Pixels()), kFrameWidth,
                                       kFrameWidth * 4, kFrameHeight, TJPF_BGRA, &output, &size, TJSAMP_420,
                                       GetProxyJPEGQuality(), TJFLAG_FASTDCT) == 0;
        if (coded)
            jpeg.assign(output, output + size);
        tjFree(output);
        tjDestroy(handle);
        // The build benchmark starts from a frame not stored yet: each of its builds composes.
        proxy->File()->ClearFrom(0);
        ready = coded;
    }
    // The peer's build: the background, the layers over it (each over its band's rows), the frame coded as one JPEG
    // of the proxy quality. False when libjpeg-turbo failed.
    bool PeerBuild(tjhandle handle) {
        if (plainBackground)
            pixman_fill(peerFrame.data(), kFrameWidth, 32, 0, 0, kFrameWidth, kFrameHeight, backgroundWord);
        else
            std::fill(peerFrame.begin(), peerFrame.end(), backgroundWord);
        for (int32_t l : peerOrder)
            pixman_image_composite32(PIXMAN_OP_OVER, sources[size_t(l)], nullptr, destination, 0, BandTop(l), 0, 0, 0,
                                     BandTop(l), kFrameWidth, kFrameHeight / 3);
        unsigned char* output = nullptr;
        unsigned long size = 0;
        const bool coded = tjCompress2(handle, reinterpret_cast<const unsigned char*>(peerFrame.data()), kFrameWidth,
                                       kFrameWidth * 4, kFrameHeight, TJPF_BGRA, &output, &size, TJSAMP_420,
                                       GetProxyJPEGQuality(), TJFLAG_FASTDCT) == 0;
        benchmark::DoNotOptimize(output);
        tjFree(output);
        return coded;
    }

    cStoryboard* document = nullptr;
    cMultiProject* clip = nullptr;
    cProxyClipRender* proxy = nullptr;
    std::vector<uint8_t> jpeg;
    bool ready = false;
    // The peer's layers (whole premultiplied images, in the order they were made), the order it composes them in,
    // and its frame.
    std::vector<cLayer*> layers;
    std::vector<std::vector<cRGBAPixel>> pixels;
    std::vector<pixman_image_t*> sources;
    std::vector<int32_t> peerOrder;
    std::vector<uint32_t> peerFrame;
    pixman_image_t* destination = nullptr;
    uint32_t backgroundWord = 0;
    bool plainBackground = true;
};

cProxyBench& ProxyBench() {
    static cProxyBench* bench = new cProxyBench();
    return *bench;
}

// Ours composes the 20 layers and codes the frame's strips (the stored frame is cleared, untimed, after each build).
void BM_ProxyFrameBuild(benchmark::State& state) {
    if (!nOwnProcess::InOwnProcess()) {
        nOwnProcess::ReportFromOwnProcess(state, "BM_ProxyFrameBuild/manual_time");
        return;
    }
    cProxyBench& bench = ProxyBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    tjhandle handle = tjInitCompress();
    // pixman works out each image's properties on its first use: one untimed frame first.
    bool failed = !bench.PeerBuild(handle);
    double oursTotal = 0.0, peerTotal = 0.0;
    TimeInTurnsWithReset(
        state, [&] { failed |= !bench.proxy->Build(0); }, [&] { bench.proxy->File()->ClearFrom(0); },
        [&] { failed |= !bench.PeerBuild(handle); }, oursTotal, peerTotal);
    tjDestroy(handle);
    if (failed)
        state.SkipWithError("a frame failed");
    // The composed frames compared: 1 when ours (the work image the last build coded) holds the peer's bytes.
    cRGBABlock* work = bench.proxy->WorkImage();
    state.counters["same_as_pixman"] = work != nullptr && std::equal(bench.peerFrame.begin(), bench.peerFrame.end(),
                                                                     reinterpret_cast<const uint32_t*>(work->Pixels()));
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["vs_pixman_turbojpeg"] = oursTotal > 0.0 ? peerTotal / oursTotal : 0.0;
    MarkSpeedOnly(state);
}
BENCHMARK(BM_ProxyFrameBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(nOwnProcess::OwnProcessRow);

// Ours copies the stored strips out and decodes them on the worker pool, as playback does.
void BM_ProxyFrameDraw(benchmark::State& state) {
    cProxyBench& bench = ProxyBench();
    if (!bench.ready || !(bench.proxy->Build(0) || bench.proxy->File()->GetKey(0) != nullptr)) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    cRGBABlock ours(kFrameWidth, kFrameHeight);
    cRGBABlock theirs(kFrameWidth, kFrameHeight);
    tjhandle handle = tjInitDecompress();
    bool failed = false;
    const double ratio = TimeInTurns(
        state,
        [&] {
            std::unique_ptr<cProxyFile::cProxyImage> image(bench.proxy->GetImage(0));
            failed |= !image || !image->Draw(&ours);
            benchmark::DoNotOptimize(ours.Pixels());
        },
        [&] {
            failed |= tjDecompress2(handle, bench.jpeg.data(), bench.jpeg.size(),
                                    reinterpret_cast<unsigned char*>(theirs.Pixels()), kFrameWidth, kFrameWidth * 4,
                                    kFrameHeight, TJPF_BGRA, TJFLAG_FASTDCT) != 0;
            benchmark::DoNotOptimize(theirs.Pixels());
        });
    tjDestroy(handle);
    if (failed)
        state.SkipWithError("a frame failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["vs_turbojpeg"] = ratio;
    MarkSpeedOnly(state);
}
BENCHMARK(BM_ProxyFrameDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// The wait of playback's reader for a stored frame (GetClipImage: the document's proxy lock, the frame's key and a
// copy of its coded strips) while the interface thread commits 1920 x 1080 images into another clip of the document,
// each commit holding the image store's lock for its whole run. Items are calls. Counters: the 50th and 99th
// percentile of the call in milliseconds with the commits beside it, the 99th percentile of the same call without
// them ("p99_idle_ms"), and the commits made meanwhile. No public library does this work: the call alone is the
// measure (goal: p99 under 1 ms).
void BM_ProxyClipImageWait(benchmark::State& state) {
    cProxyBench& bench = ProxyBench();
    if (!bench.ready || !(bench.proxy->Build(0) || bench.proxy->File()->GetKey(0) != nullptr)) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    // The clip plays through the renderer that holds the frame.
    if (bench.clip->mProxy != bench.proxy)
        bench.clip->SetProxy(bench.proxy);
    cProxyStoryboard* proxies = bench.document->GetProxyThread();
    static cLayer* edited = nullptr;
    static std::vector<std::unique_ptr<cRGBABlock>> pictures;
    if (edited == nullptr) {
        cStoryboard::cShot* shot = bench.document->InsertShot(1, true);
        cStoryboard::cDrawing* drawing = shot != nullptr ? bench.document->GetDrawingAt(1) : nullptr;
        cMultiProject* other = drawing != nullptr ? drawing->mContent : nullptr;
        if (other == nullptr || other->mCurrentLayer == nullptr) {
            state.SkipWithError("the edited clip could not be made");
            return;
        }
        edited = other->mCurrentLayer;
        for (int32_t l : {3, 4}) {
            pictures.push_back(std::make_unique<cRGBABlock>(kFrameWidth, kFrameHeight));
            PaintLayer(*pictures.back(), l);
        }
    }
    auto percentile = [](std::vector<double> samples, double p) {
        if (samples.empty())
            return 0.0;
        std::sort(samples.begin(), samples.end());
        return samples[std::min(samples.size() - 1, size_t(p * double(samples.size())))] * 1000.0;
    };
    auto call = [&]() -> double {
        const tClock::time_point start = tClock::now();
        std::unique_ptr<cProxyFile::cProxyImage> image(proxies->GetClipImage(bench.clip, 0));
        const double seconds = Since(start);
        benchmark::DoNotOptimize(image.get());
        return image != nullptr ? seconds : -1.0;
    };

    std::vector<double> idle;
    for (int32_t i = 0; i < 200; ++i)
        idle.push_back(call());
    std::atomic<bool> stop{false};
    std::atomic<int64_t> commits{0};
    std::thread committer([&] {
        for (int32_t i = 0; !stop.load(); ++i) {
            edited->SetImage(*pictures[size_t(i & 1)], 0, nullptr);
            commits.fetch_add(1);
        }
    });
    std::vector<double> busy;
    bool failed = false;
    for (auto _ : state) {
        const double seconds = call();
        failed |= seconds < 0.0;
        state.SetIterationTime(std::max(seconds, 0.0));
        busy.push_back(seconds);
    }
    stop.store(true);
    committer.join();
    if (failed || std::find_if(idle.begin(), idle.end(), [](double t) { return t < 0.0; }) != idle.end())
        state.SkipWithError("a frame failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["p50_ms"] = percentile(busy, 0.50);
    state.counters["p99_ms"] = percentile(busy, 0.99);
    state.counters["p99_idle_ms"] = percentile(idle, 0.99);
    state.counters["commits"] = double(commits.load());
}
BENCHMARK(BM_ProxyClipImageWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
