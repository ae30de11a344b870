// The eraser and the wet brush through their slots on a 1920 x 1080 clip whose current layer holds opaque blobs: each
// event of a looping pen path is walked into dabs at 12.5 % of the radius, the dabs are built up in the coverage
// buffer and every event's dirty rectangle is flushed, which composes the coverage onto the layer (the eraser through
// the erase kernel, the wet brush through the colour kernel and its rising and falling table) and marks the clip's
// change tiles. Dab sizes 32 and 128 px (radius 16 and 64); the path is cut where the stroke holds 2,000 dabs. The
// layer is put back as it was between strokes, untimed, so that every stroke works on the same pixels.
//
// BM_EraserStroke and BM_WetBrushStroke: one whole stroke per iteration. Beside it, in the same loop and in turns,
// libmypaint draws the same 2,000 dabs (the centres our walk places) with mypaint_surface_draw_dab on a 1920 x 1080
// MyPaintFixedTiledSurface covered by opaque paint beforehand, radius half the dab size, hardness 0.5, inside one
// begin/end atomic pair: for the eraser its eraser mode (alpha_eraser 0, opaque 1); for the wet brush its smudge step,
// as its brush engine runs it for each dab: the colour under the dab picked up with mypaint_surface_get_color, mixed
// half and half with the brush colour, and the dab drawn in the mixture at opaque 0.5 (the wet brush's opacity 50).
// The profiles and the compositions differ (libmypaint blends each dab into its tiles, we build coverage up and
// compose once per event): the pair compares speed only. One thread on both sides.
//
// BM_WetBrushPickUpAndMix: the wet brush's work for one dab on its own: the dab built up in the coverage buffer and
// its rectangle composed at once, reading the layer's pixels under it and mixing the pen colour in through the wet
// table; beside it libmypaint's smudge step for one dab (get_color, then draw_dab in the mixture), each timed over the
// 2,000 dabs of the stroke.
//
// Counters: dabs_per_s (ours), mypaint_dabs_per_s, vs_mypaint (our rate over libmypaint's: above 1 we are faster).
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
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/eraser.h"
#include "tools/brushes/wet_brush.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

// The events of a stroke and the dab centres the spacing walk places along them, cut where the dab count is reached.
struct cEraserPlan {
    std::vector<cPenEvent> events;
    std::vector<cPenEvent> dabs;
};

cEraserPlan PlanEraserStroke(double radius) {
    const double spacing = std::max(1.0, radius * 0.125);
    cEraserPlan plan;
    plan.events = PenPath(radius + 4.0, int32_t(kStrokeDabs * spacing / kEventStep * 1.5) + 50);
    size_t used = 0;
    plan.dabs = WalkDabs(plan.events, spacing, kStrokeDabs, used);
    plan.events.resize(used);
    return plan;
}

struct cEraserBench {
    cEraserBench() {
        ready = MakeStrokeClip(layers, cWString(u"eraser and wet brush"), 1, 3600, &original);
        eraser = NewEraser(nullptr);
        wet = NewWetBrush(nullptr);
        ready = ready && eraser != nullptr && wet != nullptr;
    }

    // The layer as made, the brush of the dab size bound to the main paint context.
    void Begin(cBrushTool* tool, int32_t size) {
        brush = tool;
        MakeProjectCurrent(layers.clip->mId);
        Restore();
        nToolNeighbours::InstallHooks(&neighbours);
        brush->brush.Radius = size / 2.0;
        UpdateSpacing(brush);
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
        BindMainContext(brush);
        FreezeViewUpdates();
    }

    void End() {
        Clear();
        ThawViewUpdates();
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
    }

    // The coverage cleared and the change committed, then the layer put back as it was made.
    void Clear() {
        brush->ContextChanged(&GetMainPaintContext(), kContextGeneral);
        Restore();
    }

    void Restore() { RestoreLayer(original); }

    // One stroke through the brush's slots, each event's dirty rectangle flushed.
    void Stroke(const std::vector<cPenEvent>& events) { StrokeThroughSlots(events); }

    cBenchClipLayers layers;
    std::vector<cRGBAPixel> original;
    cBrushTool* eraser = nullptr;
    cBrushTool* wet = nullptr;
    cBrushTool* brush = nullptr;
    cBenchNeighbours neighbours;
    bool ready = false;
};

cEraserBench& EraserBench() {
    static cEraserBench* bench = new cEraserBench();
    return *bench;
}

// A libmypaint surface of the clip's size covered by opaque paint.
struct cMyPaint {
    cMyPaint() {
        std::vector<cPenEvent> grid;
        for (int32_t y = 0; y <= kFrameHeight; y += 64) {
            for (int32_t x = 0; x <= kFrameWidth; x += 64) {
                grid.push_back(cPenEvent(x, y));
            }
        }
        paint.Atomic(grid, [](MyPaintSurface* surface, const cPenEvent& dab) {
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), 64.0f, 0.3f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f,
                                     1.0f, 0.0f, 0.0f, 0.0f);
        });
    }

    // The eraser's dabs: libmypaint's eraser mode.
    void Erase(const std::vector<cPenEvent>& dabs, float radius) {
        paint.Atomic(dabs, [radius](MyPaintSurface* surface, const cPenEvent& dab) {
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), radius, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f,
                                     1.0f, 0.0f, 0.0f, 0.0f);
        });
    }

    // The smudge step of each dab: the colour under it picked up, mixed with the brush colour, the dab drawn in it.
    void Smudge(const std::vector<cPenEvent>& dabs, float radius) {
        const float red = kPen.r / 255.0f, green = kPen.g / 255.0f, blue = kPen.b / 255.0f;
        paint.Atomic(dabs, [&](MyPaintSurface* surface, const cPenEvent& dab) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            mypaint_surface_get_color(surface, float(dab.x), float(dab.y), radius, &r, &g, &b, &a);
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), radius, 0.5f * (r + red), 0.5f * (g + green),
                                     0.5f * (b + blue), 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        });
    }

    cMyPaintSurface paint;
};

// Times `ours` against `theirs` for the tool at the dab size in state.range(0), one thread: a first untimed run of
// each, so that both find their tiles made, then runs in turns with the canvas cleared after each of ours. `ours`
// takes the stroke plan, `theirs` libmypaint's surface, the plan and the dab radius; `label` the plan and gives the
// report's label.
template <class Ours, class Theirs, class Label>
void TimeAgainstMyPaint(benchmark::State& state, cBrushTool* cEraserBench::*tool, Ours ours, Theirs theirs,
                        Label label) {
    cEraserBench& bench = EraserBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const cThreadsHeld held(1);
    bench.Begin(bench.*tool, size);
    const cEraserPlan plan = PlanEraserStroke(size / 2.0);
    cMyPaint mypaint;
    const float radius = float(size) / 2.0f;
    auto oursRun = [&]() { ours(plan); };
    auto reset = [&]() { bench.Clear(); };
    auto theirsRun = [&]() { theirs(mypaint, plan, radius); };
    oursRun();
    reset();
    theirsRun();
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(state, oursRun, reset, theirsRun, oursTotal, theirsTotal);
    bench.End();
    ReportDabRates(state, double(plan.dabs.size()), oursTotal, theirsTotal);
    state.SetLabel(label(plan));
}

// Args: the dab size in px; 0 the eraser, 1 the wet brush.
void BrushStroke(benchmark::State& state, bool wetBrush) {
    TimeAgainstMyPaint(
        state, wetBrush ? &cEraserBench::wet : &cEraserBench::eraser,
        [](const cEraserPlan& plan) { EraserBench().Stroke(plan.events); },
        [wetBrush](cMyPaint& mypaint, const cEraserPlan& plan, float radius) {
            wetBrush ? mypaint.Smudge(plan.dabs, radius) : mypaint.Erase(plan.dabs, radius);
        },
        [](const cEraserPlan& plan) {
            return std::to_string(plan.dabs.size()) + " dabs, " + std::to_string(plan.events.size()) +
                   " events, one thread";
        });
}

void BM_EraserStroke(benchmark::State& state) {
    BrushStroke(state, false);
}

void BM_WetBrushStroke(benchmark::State& state) {
    BrushStroke(state, true);
}

// Args: the dab size in px.
void BM_WetBrushPickUpAndMix(benchmark::State& state) {
    TimeAgainstMyPaint(
        state, &cEraserBench::wet,
        [](const cEraserPlan& plan) {
            cPaintContext& context = GetMainPaintContext();
            for (const cPenEvent& dab : plan.dabs) {
                AirbrushDab(&context, dab);
                context.FlushDirtyRect();
            }
        },
        [](cMyPaint& mypaint, const cEraserPlan& plan, float radius) { mypaint.Smudge(plan.dabs, radius); },
        [](const cEraserPlan&) { return std::string("per dab, one thread"); });
}

} // namespace

BENCHMARK(BM_EraserStroke)->Arg(32)->Arg(128)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WetBrushStroke)->Arg(32)->Arg(128)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WetBrushPickUpAndMix)->Arg(32)->Arg(128)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
