// The pencil and the mechanical pencil through their stroke slots on a 1920 x 1080 clip, beside libmypaint.
//
// BM_PencilStroke: one stroke of 2,000 dabs per iteration: the press, one segment per pen event (an event every 4 px
// along a looping curve, pressure 1), the dirty rectangle flushed after every event (the coverage composed onto the
// current layer by the colour mode's span kernel, the clip's change tiles marked; view updates frozen), the release
// and the context change that commits the stroke. Dab sizes 32 and 128 px (radius 16 and 64), spaced at 12.5 % of the
// radius, laid by the grain kernel (grain 0: a random hit per pixel at whole pixels) or the share kernel (grain 1: a
// random share per pixel at sub-pixel positions). Beside it, in turns, libmypaint draws the same 2,000 dabs (the
// centres our walk placed, recorded once) with mypaint_surface_draw_dab on a 1920 x 1080 MyPaintFixedTiledSurface:
// radius half the dab size, opaque 0.5625 (our mask's peak, power 75 squared), hardness 0.5, inside one begin/end
// atomic pair. libmypaint has no grain: its nearest brush is a plain dab of the same size, peak and hardness; the dab
// profiles differ (ours the straight falloff) and so do the compositions, so the pair compares speed only.
//
// BM_MechanicalPencilLine: one stroke of 2,000 segments (pen events every 4 px), plain pixels (aliasing 0) or
// anti-aliased (1), flushed after every event as above; beside it libmypaint draws hard dabs of 1 px (radius 0.5,
// hardness 1, opaque 1) at every pixel of the same path, 8,000 of them.
//
// One thread on both sides (our worker pool held to one thread and libmypaint's OpenMP to one thread). Counters: ours
// per second (dabs_per_s or segments_per_s), libmypaint's dabs per second, and vs_mypaint (libmypaint's time over
// ours for the same stroke: above 1 we are faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_stroke.h"
#include "document/clip_views.h"
#include "document/multi_project.h"
#include "foundation/random.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/pencil.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

constexpr int32_t kLineSegments = 2000;
// The pencil's mask peak at power 75.
constexpr float kPencilOpaque = 0.5625f;

// The clip and both tools, made once.
struct cPencilBench {
    cPencilBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"pencil"), 1, 3000, &original);
        clip = layers.clip;
        pencil = NewPencil(nullptr);
        mechanical = NewMechanicalPencil(nullptr);
        ready = made && pencil != nullptr && mechanical != nullptr;
    }

    // Makes the clip current with its layer as made and binds the main paint context to the tool.
    cMultiProject* Begin(cTool* tool) {
        cMultiProject* before = MakeCurrentAsMade(clip, original);
        nToolNeighbours::InstallHooks(&neighbours);
        BindMainContext(tool);
        FreezeViewUpdates();
        return before;
    }

    void End(cMultiProject* before) {
        Commit();
        ThawViewUpdates();
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
        MakeCurrentAgain(before, clip);
    }

    // The stroke's coverage cleared and the layer's change committed, as a context change does between strokes.
    void Commit() {
        cPaintContext& context = GetMainPaintContext();
        context.tool->ContextChanged(&context, kContextGeneral);
    }

    // Press, a segment per event with a flush after each, release.
    void Stroke(const std::vector<cPenEvent>& events) { StrokeThroughSlots(events); }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cRGBAPixel> original;
    cBrushTool* pencil = nullptr;
    cMechanicalPencilTool* mechanical = nullptr;
    cBenchNeighbours neighbours;
    bool ready = false;
};

cPencilBench& PencilBench() {
    static cPencilBench* bench = new cPencilBench();
    return *bench;
}

// Args: the dab size in px; grain (0 or 1).
void BM_PencilStroke(benchmark::State& state) {
    cPencilBench& bench = PencilBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    cBrushParams& p = bench.pencil->brush;
    p.Grain = int32_t(state.range(1));
    p.Radius = size / 2.0;
    UpdateSpacing(bench.pencil);
    RebuildDabMask(bench.pencil, 1.0, 1.0, 1.0);
    const cThreadsHeld held(1);
    RuntimeSrand(1);
    cMultiProject* before = bench.Begin(bench.pencil);
    size_t used = 0;
    std::vector<cPenEvent> events = PenPath(size / 2.0 + 4.0, int32_t(kStrokeDabs * p.spacing / kEventStep * 1.5) + 50);
    const std::vector<cPenEvent> dabs = WalkDabs(events, p.spacing, kStrokeDabs, used);
    events.resize(used);

    cMyPaintSurface theirs;
    const auto ours = [&] {
        bench.Stroke(events);
        bench.Commit();
    };
    const auto peer = [&] { theirs.Draw(dabs, float(size) / 2.0f, kPencilOpaque, 0.5f); };
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    bench.End(before);
    const double count = double(dabs.size()) * double(state.iterations());
    state.counters["dabs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["vs_mypaint"] = ratio;
    MarkSpeedOnly(state);
    state.counters["dabs"] = double(dabs.size());
    state.SetLabel(std::to_string(dabs.size()) + " dabs, one thread");
}

// Args: aliasing (0 plain pixels, 1 anti-aliased).
void BM_MechanicalPencilLine(benchmark::State& state) {
    cPencilBench& bench = PencilBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    bench.mechanical->pencil.Aliasing = int32_t(state.range(0));
    const cThreadsHeld held(1);
    cMultiProject* before = bench.Begin(bench.mechanical);
    const std::vector<cPenEvent> events = PenPath(8.0, kLineSegments + 1);
    // libmypaint's hard 1 px dabs at every pixel of the same path.
    size_t used = 0;
    const std::vector<cPenEvent> dots = WalkDabs(events, 1.0, size_t(-1), used);

    cMyPaintSurface theirs;
    const auto ours = [&] {
        bench.Stroke(events);
        bench.Commit();
    };
    const auto peer = [&] { theirs.Draw(dots, 0.5f, 1.0f, 1.0f); };
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    bench.End(before);
    state.counters["segments_per_s"] =
        benchmark::Counter(double(kLineSegments) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vs_mypaint"] = ratio;
    MarkSpeedOnly(state);
    state.counters["mypaint_dabs"] = double(dots.size());
    state.SetLabel(std::to_string(kLineSegments) + " segments, one thread");
}

} // namespace

BENCHMARK(BM_PencilStroke)
    ->ArgsProduct({{32, 128}, {0, 1}})
    ->ArgNames({"size", "grain"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MechanicalPencilLine)->Arg(0)->Arg(1)->ArgName("aliasing")->UseManualTime()->Unit(benchmark::kMillisecond);
