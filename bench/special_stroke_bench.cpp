// The special brush's smear on a 1920 x 1080 clip: 2,000 dabs along a looping curve, spaced at 12.5 % of the radius,
// each averaging the layer's pixels under its mask (power 50, the straight profile) and painting that colour back
// through the mask into the current layer, then the flush and the commit of the changed area. Dab sizes 32 and 128 px
// (radius 16 and 64). The view updates are frozen, so the path ends at the layer's pixels and the clip's change tiles.
//
// Beside it, in the same loop and in turns, libmypaint smudges the same 2,000 dab centres on a 1920 x 1080
// MyPaintFixedTiledSurface filled with an opaque colour: for each dab mypaint_surface_get_color under the dab (the
// colour its smudge setting picks up) and mypaint_surface_draw_dab with that colour, radius half the dab size,
// opaque 1, hardness 0.5, inside one begin/end atomic pair so that its tile work is counted. One thread on both sides.
// The dab profiles differ (libmypaint's 1 - (r/R)^2 falloff at hardness 0.5, ours the straight falloff squared by the
// power), so the pair compares speed only. Counters: dabs_per_s (ours), mypaint_dabs_per_s, vs_mypaint (our rate
// over libmypaint's: above 1 we are faster).
#include <benchmark/benchmark.h>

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
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/special_brush.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

// The dab centres: a looping curve inside the margin, one centre every `spacing` px of path.
std::vector<cPenEvent> DabCentres(double margin, double spacing) {
    return LoopingPath(margin, spacing, 0.0002, [](size_t n, double) { return int32_t(n) >= kStrokeDabs; });
}

// The clip and the special brush, made once; the clip is made current while a benchmark runs.
struct cSpecialBench {
    cSpecialBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"special"), 1, 3000, &original);
        clip = layers.clip;
        brush = made ? NewSpecialBrush(nullptr) : nullptr;
        ready = brush != nullptr;
    }

    // Makes the clip current with its layer as made and binds the main paint context to the brush of the dab size.
    cMultiProject* Begin(int32_t size) {
        cMultiProject* before = MakeCurrentAsMade(clip, original);
        nToolNeighbours::InstallHooks(&neighbours);
        cWString answer;
        brush->ParseScriptArgs(brush, cWString::Format(u"size %f power 50 step 12.5 mode smear", size / 2.0), answer);
        BindMainContext(brush);
        return before;
    }

    void End(cMultiProject* before) {
        Commit();
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
        MakeCurrentAgain(before, clip);
    }

    // The layer's change committed, as a context change does between strokes.
    void Commit() { brush->ContextChanged(&GetMainPaintContext(), kContextGeneral); }

    // One stroke of the dabs: the press, every dab, the flush and the release.
    void Stroke(const std::vector<cPenEvent>& dabs) {
        cPaintContext* context = &GetMainPaintContext();
        brush->BeginStroke(context, dabs.front(), 0);
        for (size_t i = 0; i < dabs.size(); ++i) {
            SpecialBrushDab(context, dabs[i], i == 0 ? kToolDabFirst : 0);
        }
        context->FlushDirtyRect();
        brush->EndStroke(context, dabs.back(), 0);
    }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cRGBAPixel> original;
    cSpecialBrushTool* brush = nullptr;
    cBenchNeighbours neighbours;
    bool ready = false;
};

cSpecialBench& SpecialBench() {
    static cSpecialBench* bench = new cSpecialBench();
    return *bench;
}

// Args: the dab size in px.
void BM_SpecialSmearStroke(benchmark::State& state) {
    cSpecialBench& bench = SpecialBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const float radius = float(size) / 2.0f;
    const cThreadsHeld held(1);
    cMultiProject* before = bench.Begin(size);
    const std::vector<cPenEvent> dabs = DabCentres(radius + 4.0, radius * 0.125);
    FreezeViewUpdates();

    cMyPaintSurface mypaint;
    // An opaque surface to smudge on.
    mypaint.Atomic({cPenEvent(kFrameWidth / 2.0f, kFrameHeight / 2.0f)},
                   [](MyPaintSurface* surface, const cPenEvent& centre) {
                       mypaint_surface_draw_dab(surface, float(centre.x), float(centre.y), float(kFrameWidth), 0.3f,
                                                0.5f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
                   });
    auto theirs = [&]() {
        mypaint.Atomic(dabs, [radius](MyPaintSurface* surface, const cPenEvent& dab) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            mypaint_surface_get_color(surface, float(dab.x), float(dab.y), radius, &r, &g, &b, &a);
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), radius, r, g, b, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f,
                                     0.0f, 0.0f);
        });
    };
    auto ours = [&]() {
        bench.Stroke(dabs);
        bench.Commit();
    };
    // A first untimed stroke each, so that both find their tiles made.
    ours();
    theirs();
    const double ratio = TimeInTurns(state, ours, theirs);
    ThawViewUpdates();
    bench.End(before);
    const double count = double(dabs.size()) * double(state.iterations());
    // The rates divide by our time; libmypaint's time is ours times the ratio.
    state.counters["dabs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["mypaint_dabs_per_s"] =
        benchmark::Counter(ratio > 0.0 ? count / ratio : 0.0, benchmark::Counter::kIsRate);
    state.counters["vs_mypaint"] = ratio;
    MarkSpeedOnly(state);
    state.SetItemsProcessed(int64_t(count));
    state.SetLabel(std::to_string(dabs.size()) + " dabs, one thread, to the layer's tiles");
}

} // namespace

BENCHMARK(BM_SpecialSmearStroke)->Arg(32)->Arg(128)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
