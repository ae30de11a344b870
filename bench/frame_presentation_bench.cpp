// Frame presentation during playback: a 1920 x 1080 clip of 10 layers (each showing two soft-blob pictures, held
// twelve frames each, so the clip loops over 24 frames) played through the transport at 24 and 60 frames per second,
// with the cache warm (one round played first). Each shown frame is made current and the whole clip composed, as
// direct playback does; the composition runs on one worker (the goal is no dropped frame at 24 fps on one core).
// The clock the transport is paced by runs with the work done, but its sleeps cost no real time: a run of 240 frame
// periods takes as long as its frames' work, and the frames dropped are those a real clock would have dropped.
// Beside it, in the same loop, pixman presents the same frames on the same kind of clock with the same pacing: the
// frame due now, composed from the same pictures held as whole premultiplied a8r8g8b8 images, OVER onto white, one
// thread, and the same 10 ms pause after each look at the clock.
// Counters: dropped_per_1000 (ours), pixman_dropped_per_1000, ms_per_frame (ours, composition of a shown frame),
// pixman_ms_per_frame, and vs_pixman (pixman's time per shown frame over ours: above 1 we are faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/smoke_run.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "playback/remote_control.h"

namespace {

constexpr int32_t kPresentationLayers = 10;
constexpr int32_t kPresentationPictures = 2; // per layer
constexpr int32_t kHold = 12;                // frames each picture is shown
constexpr int32_t kClipFrames = kPresentationPictures * kHold;
// Frame periods per measured run; the smoke run plays the clip once round.
constexpr int32_t kPeriods = int32_t(MeasuredOr(240, kClipFrames));

// The clock of the runs: the monotonic clock plus every sleep asked for.
double gSlept = 0.0;
double RunClock() {
    return std::chrono::duration<double>(tClock::now().time_since_epoch()).count() + gSlept;
}
void RunSleep(double seconds) {
    if (seconds > 0.0) {
        gSlept += seconds;
    }
}

// The frames shown while a run plays.
std::vector<int32_t> gShown;
bool gRecording = false;
void RecordShown(int32_t frame, double time) {
    (void)time;
    if (gRecording) {
        gShown.push_back(frame);
    }
}

// Frames skipped between the shown ones of a looping run (a step back is the loop's wrap).
int64_t CountDropped(const std::vector<int32_t>& shown) {
    int64_t dropped = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        const int32_t step = (shown[i] - shown[i - 1] + kClipFrames) % kClipFrames;
        dropped += step > 1 ? step - 1 : 0;
    }
    return dropped;
}

struct cPresentationClip {
    cPresentationClip() {
        std::vector<std::vector<uint32_t>> firstPictures;
        ready = MakeBenchClip(
            layers, kFrameWidth, kFrameHeight, cWString(u"presentation"), kPresentationLayers, kOpaqueWhite,
            [](cRGBABlock& image, int32_t l) { PaintBlobLayer(image, 7000 + uint32_t(l), false); },
            [this](const cRGBABlock& image, int32_t) { Keep(image); });
        if (!ready) {
            return;
        }
        // Each layer: picture 0 on frames 0-11, picture 1 on frames 12-23. The pictures of the layers are kept in
        // the order layer by layer, picture by picture.
        cRGBABlock image(kFrameWidth, kFrameHeight);
        std::vector<std::vector<uint32_t>> ordered;
        for (int32_t l = 0; l < kPresentationLayers; ++l) {
            cLayer* layer = layers.bottomUp[size_t(l)];
            ordered.push_back(std::move(pixels[size_t(l)]));
            ready = ready && layer->AddExposures(0, kHold - 1);
            for (int32_t p = 1; p < kPresentationPictures; ++p) {
                const int32_t frame = p * kHold;
                PaintBlobLayer(image, 9000 + uint32_t(l * kPresentationPictures + p), false);
                ready = ready && layer->InsertEmptyFrame(frame - 1) && layer->SetImage(image, frame, nullptr) == 1 &&
                        layer->AddExposures(frame, kHold - 1);
                Keep(image);
                ordered.push_back(std::move(pixels.back()));
                pixels.pop_back();
            }
        }
        pixels = std::move(ordered);
        ready = ready && layers.clip->GetLastFrame() == kClipFrames - 1;
        for (std::vector<uint32_t>& picture : pixels) {
            images.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, picture.data(), kFrameWidth * 4));
        }
    }
    ~cPresentationClip() {
        for (pixman_image_t* image : images) {
            pixman_image_unref(image);
        }
    }
    void Keep(const cRGBABlock& image) {
        pixels.emplace_back(size_t(kFrameWidth) * kFrameHeight);
        std::memcpy(pixels.back().data(), image.Row(0), size_t(kFrameWidth) * kFrameHeight * 4);
    }
    bool MakeCurrent() const { return ready && MakeProjectCurrent(layers.clip->mId) != 0; }

    // pixman's frame: white, then every layer's picture of the frame OVER it.
    void ComposeWithPixman(int32_t frame, pixman_image_t* target) const {
        const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
        const pixman_box32_t all{0, 0, kFrameWidth, kFrameHeight};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &white, 1, &all);
        const int32_t picture = (frame % kClipFrames) / kHold;
        for (int32_t l = 0; l < kPresentationLayers; ++l) {
            pixman_image_composite32(PIXMAN_OP_OVER, images[size_t(l * kPresentationPictures + picture)], nullptr,
                                     target, 0, 0, 0, 0, 0, 0, kFrameWidth, kFrameHeight);
        }
    }

    cBenchClipLayers layers;
    std::vector<std::vector<uint32_t>> pixels; // BGRA premultiplied: pixman's a8r8g8b8 on this machine
    std::vector<pixman_image_t*> images;
    bool ready = false;
};

cPresentationClip& PresentationClip() {
    static cPresentationClip clip;
    return clip;
}

// Plays the looping clip for `periods` frame periods through the transport; the frames shown are recorded.
void PlayThroughTransport(cRemoteControl& remote, int32_t periods, double rate) {
    gShown.clear();
    gRecording = true;
    remote.SetSpeed(rate);
    if (!remote.BeginPlayback(0)) {
        gRecording = false;
        return;
    }
    const double start = nPlayback::RemoteNow();
    while (remote.IsPlaying() && nPlayback::RemoteNow() - start < periods / rate) {
        remote.DisplayTick();
    }
    gRecording = false;
    remote.Stop(true);
}

// The same pacing as direct playback (the frame due now, a 10 ms pause after each look at the clock), presenting
// with pixman; the frames shown are recorded.
void PlayThroughPixman(const cPresentationClip& clip, pixman_image_t* target, int32_t periods, double rate) {
    gShown.clear();
    const double start = RunClock();
    int32_t shown = -1;
    for (double now = start; now - start < periods / rate; now = RunClock()) {
        const int32_t due = int32_t((now - start) * rate + 0.00001);
        if (due != shown) {
            clip.ComposeWithPixman(due, target);
            gShown.push_back(due % kClipFrames);
            shown = due;
        }
        RunSleep(0.01);
    }
}

void BM_FramePresentation(benchmark::State& state) {
    cPresentationClip& clip = PresentationClip();
    if (!clip.MakeCurrent()) {
        state.SkipWithError("no clip");
        return;
    }
    const double rate = double(state.range(0));
    nOS::SetProcessorOverride(1);
    SetLayerBlendingCache(1);
    gSlept = 0.0;
    nPlayback::SetRemoteClock(RunClock, RunSleep);
    // Direct playback: every frame composed when due, the path the pixman side copies.
    cRemoteControl::SetDirectMode(true);
    nPlayback::SetFramePresentedHook(RecordShown);
    nPlayback::SetPlayAllFrames(false);
    cRemoteControl remote(clip.layers.document);
    remote.audioOn = 0;
    remote.loopOn = 1;
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight, 0);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);

    // The cache warm: one round of the clip through both.
    PlayThroughTransport(remote, kClipFrames, rate);
    PlayThroughPixman(clip, target, kClipFrames, rate);

    int64_t oursShown = 0, oursDropped = 0, pixmanShown = 0, pixmanDropped = 0;
    double oursSeconds = 0.0, pixmanSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int32_t turn = 0; turn < 2; ++turn) {
            const tClock::time_point begin = tClock::now();
            if ((turn == 0) == oursFirst) {
                PlayThroughTransport(remote, kPeriods, rate);
                oursSeconds += Since(begin);
                oursShown += int64_t(gShown.size());
                oursDropped += CountDropped(gShown);
            } else {
                PlayThroughPixman(clip, target, kPeriods, rate);
                pixmanSeconds += Since(begin);
                pixmanShown += int64_t(gShown.size());
                pixmanDropped += CountDropped(gShown);
            }
        }
        oursFirst = !oursFirst;
    }
    pixman_image_unref(target);
    nPlayback::SetFramePresentedHook(nullptr);
    nPlayback::SetRemoteClock(nullptr, nullptr);
    cRemoteControl::SetDirectMode(false);
    nOS::SetProcessorOverride(0);
    auto perThousand = [](int64_t dropped, int64_t shown) {
        return dropped + shown > 0 ? 1000.0 * double(dropped) / double(dropped + shown) : 0.0;
    };
    state.counters["dropped_per_1000"] = perThousand(oursDropped, oursShown);
    state.counters["pixman_dropped_per_1000"] = perThousand(pixmanDropped, pixmanShown);
    const double oursPerFrame = oursShown > 0 ? 1000.0 * oursSeconds / double(oursShown) : 0.0;
    const double pixmanPerFrame = pixmanShown > 0 ? 1000.0 * pixmanSeconds / double(pixmanShown) : 0.0;
    state.counters["ms_per_frame"] = oursPerFrame;
    state.counters["pixman_ms_per_frame"] = pixmanPerFrame;
    state.counters["vs_pixman"] = oursPerFrame > 0.0 ? pixmanPerFrame / oursPerFrame : 0.0;
}

} // namespace

BENCHMARK(BM_FramePresentation)->Arg(24)->Arg(60)->ArgName("fps")->Unit(benchmark::kMillisecond);
