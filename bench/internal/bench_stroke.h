#pragma once
// What the brush stroke benchmarks share: the 1920 x 1080 clip of blobs they paint on, the pen colour for the paint
// context, the looping pen path and the spaced walk of dab centres along it, the main paint context bound to the
// tool, the strokes through the freehand line or through the tool's slots, and libmypaint's side (its thread count, a
// fixed tiled surface, and the rates reported).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/smoke_run.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace nBenchStroke {

inline constexpr int32_t kStrokeDabs = int32_t(MeasuredOr(2000, 100));
inline constexpr double kEventStep = 4.0;
// The pen colour: red 160, green 90, blue 40.
inline constexpr cRGBAPixel kPen{40, 90, 160, 255};

// The pen colour for the paint context; everything else keeps its default.
class cBenchNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return &GetMainPaintContext(); }
    const cRGBAPixel* GetAPenColour() override { return &kPen; }
    const cRGBAPixel* GetBPenColour() override { return &kPen; }
};

// The clip of kFrameWidth x kFrameHeight over white with `count` layers, each painted with blobs from seed plus its
// number from the bottom; with `original`, the current layer's pixels as made. False when the clip cannot be made.
inline bool MakeStrokeClip(cBenchClipLayers& layers, const cWString& name, int32_t count, uint32_t seed,
                           std::vector<cRGBAPixel>* original) {
    return MakeBenchClip(
        layers, kFrameWidth, kFrameHeight, name, count, kOpaqueWhite,
        [seed](cRGBABlock& image, int32_t l) { PaintBlobLayer(image, seed + uint32_t(l), true); },
        [original](const cRGBABlock& image, int32_t l) {
            if (original != nullptr && l == 0) {
                original->assign(image.Row(0), image.Row(0) + size_t(kFrameWidth) * kFrameHeight);
            }
        });
}

// The current layer's image and its saved copy put back as made.
inline void RestoreLayer(const std::vector<cRGBAPixel>& original) {
    for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
        std::memcpy(image->Row(0), original.data(), original.size() * 4);
    }
}

// Makes the clip current with its current layer as made; the clip that was current before.
inline cMultiProject* MakeCurrentAsMade(cMultiProject* clip, const std::vector<cRGBAPixel>& original) {
    cMultiProject* before = GetCurrentProject();
    MakeProjectCurrent(clip->mId);
    RestoreLayer(original);
    return before;
}

// The clip that was current before made current again.
inline void MakeCurrentAgain(cMultiProject* before, const cMultiProject* clip) {
    if (before != nullptr && before != clip) {
        MakeProjectCurrent(before->mId);
    }
}

// The main paint context, fresh, bound to the tool.
inline cPaintContext& BindMainContext(cTool* tool) {
    cPaintContext& context = GetMainPaintContext();
    context = cPaintContext{};
    context.tool = tool;
    BindPaintContext(&context);
    return context;
}

// Turns the real-time smoothing on (the average of 2, no display); the smoothing as it was.
inline cDrawSmoothingSettings SmoothInRealTime() {
    cDrawSmoothingSettings& smoothing = GetDrawSmoothing();
    const cDrawSmoothingSettings saved = smoothing;
    smoothing.Type = kSmoothingAverage;
    smoothing.Value = 2.0;
    smoothing.IsActive = 1;
    smoothing.IsRealTime = 1;
    smoothing.IsHudActivated = 0;
    return saved;
}

// Pen samples along a looping curve inside the margin (its parameter advancing by `dt`), one every `spacing` px of
// path, pressure 1, until enough(samples so far, length of the polyline through them) holds.
template <class tEnough>
std::vector<cPenEvent> LoopingPath(double margin, double spacing, double dt, tEnough&& enough) {
    std::vector<cPenEvent> events;
    const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0, ax = kFrameWidth / 2.0 - margin,
                 ay = kFrameHeight / 2.0 - margin;
    auto at = [&](double t, double& x, double& y) {
        x = cx + ax * std::sin(t);
        y = cy + ay * std::sin(1.37 * t + 0.5);
    };
    double t = 0.0, x = 0.0, y = 0.0, travelled = 0.0, total = 0.0;
    at(t, x, y);
    while (events.empty() || !enough(events.size(), total)) {
        double nx = 0.0, ny = 0.0;
        t += dt;
        at(t, nx, ny);
        travelled += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        if (events.empty() || travelled >= spacing) {
            if (!events.empty()) {
                total += std::hypot(x - events.back().x, y - events.back().y);
            }
            cPenEvent event(x, y);
            event.buttons = 1;
            event.pressureValid = 1;
            event.pressure = 1.0;
            events.push_back(event);
            travelled = 0.0;
        }
    }
    return events;
}

// `count` pen events along the looping curve inside the margin, one every kEventStep px of path.
inline std::vector<cPenEvent> PenPath(double margin, int32_t count) {
    return LoopingPath(margin, kEventStep, 0.0005, [count](size_t n, double) { return int32_t(n) >= count; });
}

// The dab centres of the spaced walk along the events (the engine's walk at a constant size, at least 1 px apart), up
// to `limit` dabs; `used` is the number of events the walk needed.
inline std::vector<cPenEvent> WalkDabs(const std::vector<cPenEvent>& events, double spacing, size_t limit,
                                       size_t& used) {
    std::vector<cPenEvent> dabs = {events.front()};
    const double step = std::max(1.0, spacing);
    double carried = step;
    used = events.size();
    for (size_t i = 1; i < events.size() && dabs.size() < limit; ++i) {
        const cPenEvent& a = events[i - 1];
        const cPenEvent& b = events[i];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        double c = carried;
        while (d != 0.0 && c <= d) {
            cPenEvent s;
            cPenEvent::Interpolate(s, a, b, c / d);
            dabs.push_back(s);
            c += step;
        }
        carried = c - d;
        used = i + 1;
    }
    return dabs;
}

// One stroke through the freehand line: the press, the moves, the release. With `times`, each move's duration.
inline void StrokeThroughShape(cShape* shape, const std::vector<cPenEvent>& events,
                               std::vector<double>* times = nullptr) {
    cPenEvent press = events.front();
    shape->PenEvent(shape, press);
    for (size_t i = 1; i < events.size(); ++i) {
        cPenEvent move = events[i];
        const tClock::time_point start = tClock::now();
        shape->PenEvent(shape, move);
        if (times != nullptr) {
            times->push_back(Since(start));
        }
    }
    cPenEvent release = events.back();
    release.buttons = 0;
    shape->PenEvent(shape, release);
}

// One stroke through the slots of the main paint context's tool: the press, a segment per event with the dirty
// rectangle flushed after each, the release.
inline void StrokeThroughSlots(const std::vector<cPenEvent>& events) {
    cPaintContext& context = GetMainPaintContext();
    cTool* tool = context.tool;
    tool->BeginStroke(&context, events.front(), 0);
    for (size_t i = 1; i < events.size(); ++i) {
        tool->Segment(&context, events[i - 1], events[i], i == 1 ? 1 : 0);
        context.FlushDirtyRect();
    }
    tool->EndStroke(&context, events.back(), 0);
}

// libmypaint's OpenMP thread count (0: every core); the entry is looked up so that the benchmarks need not build with
// OpenMP themselves.
inline void SetMyPaintThreads(int32_t threads) {
    using tSetThreads = void (*)(int);
    using tProcessors = int (*)();
    static auto set = reinterpret_cast<tSetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    static auto processors = reinterpret_cast<tProcessors>(dlsym(RTLD_DEFAULT, "omp_get_num_procs"));
    if (set != nullptr) {
        set(threads > 0 ? threads : (processors != nullptr ? processors() : 1));
    }
}

// While it lives: the SSE kernels on, our worker pool and libmypaint's OpenMP held to `threads` (0: every core);
// both let go again at the end.
class cThreadsHeld {
public:
    explicit cThreadsHeld(int32_t threads) {
        nOS::SetUseSSE(true);
        nOS::SetProcessorOverride(threads);
        SetMyPaintThreads(threads);
    }
    ~cThreadsHeld() {
        SetMyPaintThreads(0);
        nOS::SetProcessorOverride(0);
    }
    cThreadsHeld(const cThreadsHeld&) = delete;
    cThreadsHeld& operator=(const cThreadsHeld&) = delete;
};

// libmypaint's side: a fixed tiled surface of the clip's size.
class cMyPaintSurface {
public:
    cMyPaintSurface() : mFixed(mypaint_fixed_tiled_surface_new(kFrameWidth, kFrameHeight)) {
        mSurface = mypaint_fixed_tiled_surface_interface(mFixed);
    }
    ~cMyPaintSurface() { mypaint_surface_unref(mSurface); }
    cMyPaintSurface(const cMyPaintSurface&) = delete;
    cMyPaintSurface& operator=(const cMyPaintSurface&) = delete;

    // dab(surface, centre) for each dab centre, inside one begin/end atomic pair so that the tile work is counted.
    template <class tDab> void Atomic(const std::vector<cPenEvent>& dabs, tDab&& dab) {
        mypaint_surface_begin_atomic(mSurface);
        for (const cPenEvent& centre : dabs) {
            dab(mSurface, centre);
        }
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(mSurface, &roi);
        benchmark::DoNotOptimize(roi);
    }

    // Plain round dabs in the pen colour; with byPressure the opaque scaled by each dab's pressure.
    void Draw(const std::vector<cPenEvent>& dabs, float radius, float opaque, float hardness, bool byPressure = false) {
        const float red = kPen.r / 255.0f, green = kPen.g / 255.0f, blue = kPen.b / 255.0f;
        Atomic(dabs, [&](MyPaintSurface* surface, const cPenEvent& dab) {
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), radius, red, green, blue,
                                     byPressure ? opaque * float(dab.pressure) : opaque, hardness, 1.0f, 1.0f, 0.0f,
                                     0.0f, 0.0f);
        });
    }

    MyPaintSurface* Surface() const { return mSurface; }

private:
    MyPaintFixedTiledSurface* mFixed;
    MyPaintSurface* mSurface = nullptr;
};

// The counters dabs_per_s (ours), mypaint_dabs_per_s and vs_mypaint (our rate over libmypaint's, marked speed only)
// for dabCount dabs an iteration, and the items processed.
inline void ReportDabRates(benchmark::State& state, double dabCount, double oursTotal, double theirsTotal) {
    const double dabs = dabCount * double(state.iterations());
    state.counters["dabs_per_s"] = oursTotal > 0 ? dabs / oursTotal : 0.0;
    state.counters["mypaint_dabs_per_s"] = theirsTotal > 0 ? dabs / theirsTotal : 0.0;
    state.counters["vs_mypaint"] = oursTotal > 0 ? theirsTotal / oursTotal : 0.0;
    // libmypaint's dab profile and composition are its own: every pair with it compares speed only.
    MarkSpeedOnly(state, "mypaint");
    state.SetItemsProcessed(int64_t(dabs));
}

} // namespace nBenchStroke
