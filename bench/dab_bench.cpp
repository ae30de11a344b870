// Brush dabs of a whole stroke, each of its own size, at sub-pixel places, on a 1920 x 1080 clip.
//
// BM_DabStroke: the airbrush as the program paints with it when its size is tied to the pen's pressure: a stroke of
// pen events goes through the tool's slots (BeginStroke, a Segment per event with the dirty rectangle flushed after
// each, EndStroke), as the freehand line hands them over. The segment walk places a dab every 12.5 % of the radius
// times the dab's size factor; each dab's mask is rebuilt for its size (the size factor is the pressure, cached by
// 1/256), stamped into the coverage buffer at its sub-pixel place by the build-up kernel (bilinear between mask
// samples), with its strength from the pressure too; each flush composes the changed rectangle onto the current
// layer's 8-bit image through the colour mode's span kernel and marks the clip's change tiles (view updates frozen:
// the path ends at the layer's pixels, as libmypaint's ends at its tiles). Maximum dab sizes 32, 128 and 512 px; the
// pressure swings between 0.3 and 1 along the stroke, so the dab sizes range over 30 % to 100 % of the maximum. The
// stroke holds 2,000 dabs.
//
// Beside it, in the same loop and in turns, libmypaint draws the same 2,000 dabs (the centres, sizes and strengths
// our walk produced, recorded once) with mypaint_surface_draw_dab on a 1920 x 1080 MyPaintFixedTiledSurface, inside
// one begin/end atomic pair so that its tile work is counted: radius the dab's radius, the same colour, opaque the
// airbrush's mask peak (power 30 squared, 0.09) times the pressure, hardness 0.5, sub-pixel centres, its own
// anti-aliasing of the dab's rim. One thread on both sides (our worker pool held to one thread and libmypaint's
// OpenMP to one thread). What differs, as far as the two models allow: the profile (ours the airbrush's S-shaped
// falloff sampled into a mask per size, libmypaint's 1 - (r/R)^2 at hardness 0.5 computed per pixel); the pixels
// (ours 8-bit RGBA, libmypaint's 15-bit fixed point); the composition (libmypaint blends each dab into its tiles, we
// build the coverage up and compose it once per flush). The pair compares speed only.
//
// Counters: dabs_per_s (ours), mypaint_dabs_per_s, vs_mypaint (our rate over libmypaint's: above 1 we are faster),
// events, mask_sizes (the distinct dab sizes the stroke used) and layer_hash (the low 48 bits of an FNV-1a hash of the
// layer's pixels after one stroke: a change in what the path paints shows here).
//
// BM_DabKernels: the two kernels alone, for a breakdown of the stroke's cost: a fixed round tip's coverage stamped at
// sub-pixel places (pass 1), or the span kernel composing one tip-sized rectangle (pass 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_stroke.h"
#include "document/clip_views.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

// The airbrush's mask peak at power 30.
constexpr double kMaskPeak = 0.09;
constexpr double kLowPressure = 0.3;

// One dab as libmypaint is given it.
struct cMyPaintDab {
    float x, y, radius, opaque;
};

// The dabs a stroke places, recorded on their way to the airbrush's dab render.
std::vector<cMyPaintDab>* gRecordedDabs = nullptr;
std::set<int64_t>* gSizes = nullptr;

void RecordingDab(cPaintContext* ctx, const cPenEvent& sample) {
    const cBrushParams& p = ContextBrush(ctx)->brush;
    const double size = p.ConSize->Evaluate(sample);
    const double strength = p.ConPower->Evaluate(sample);
    gRecordedDabs->push_back({float(sample.x), float(sample.y), float(p.Radius * size), float(kMaskPeak * strength)});
    gSizes->insert(int64_t(size * 256.0));
    AirbrushDab(ctx, sample);
}

// The clip and the airbrush with its size on pressure, made once; the clip is made current while a benchmark runs.
struct cDabBench {
    cDabBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"dabs"), 1, 4000, &original);
        clip = layers.clip;
        if (!made) {
            return;
        }
        brush = NewAirbrush(nullptr);
        ready = brush != nullptr && brush->brush.ConSize != nullptr && brush->brush.ConPower != nullptr;
        if (ready) {
            brush->brush.ConSize->SetChannel(kConnectionPressure);
        }
    }

    // Makes the clip current with its layer as made and binds the main paint context to the airbrush of the maximum
    // dab size. Returns the clip that was current before.
    cMultiProject* Begin(int32_t size) {
        cMultiProject* before = MakeCurrentAsMade(clip, original);
        clip->PrepareLayerBlending();
        nToolNeighbours::InstallHooks(&neighbours);
        brush->brush.Radius = size / 2.0;
        UpdateSpacing(brush);
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
        BindMainContext(brush);
        return before;
    }

    void End(cMultiProject* before) {
        ClearStroke();
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
        MakeCurrentAgain(before, clip);
    }

    // The stroke's coverage cleared and the layer's change committed, as a context change does between strokes.
    void ClearStroke() { BrushContextChanged(&GetMainPaintContext(), kContextGeneral); }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cRGBAPixel> original;
    cBrushTool* brush = nullptr;
    cBenchNeighbours neighbours;
    bool ready = false;
};

cDabBench& DabBench() {
    static cDabBench* bench = new cDabBench();
    return *bench;
}

// The pen events of a stroke of kStrokeDabs dabs at the maximum size and the dabs it places.
struct cDabPlan {
    std::vector<cPenEvent> events;
    std::vector<cMyPaintDab> dabs;
    size_t sizes = 0;
};

cDabPlan PlanDabStroke(int32_t size) {
    cDabBench& bench = DabBench();
    cDabPlan plan;
    // Dabs are at least 1 px apart and at most 12.5 % of the maximum radius: events enough for the smaller steps.
    const double largest = std::max(1.0, size / 2.0 * 0.125);
    plan.events = PenPath(size / 2.0 + 4.0, int32_t(kStrokeDabs * largest / kEventStep) + 50);
    for (size_t i = 0; i < plan.events.size(); ++i) {
        const double swing = 0.5 + 0.5 * std::sin(double(i) * 0.07);
        plan.events[i].pressure = kLowPressure + (1.0 - kLowPressure) * swing;
    }
    std::set<int64_t> sizes;
    gRecordedDabs = &plan.dabs;
    gSizes = &sizes;
    bench.brush->brush.renderDab = RecordingDab;
    // The events whose stroke reaches the dab count.
    bench.ClearStroke();
    cPaintContext& context = GetMainPaintContext();
    cTool* tool = context.tool;
    size_t count = plan.events.size();
    tool->BeginStroke(&context, plan.events.front(), 0);
    for (size_t i = 1; i < plan.events.size(); ++i) {
        tool->Segment(&context, plan.events[i - 1], plan.events[i], i == 1 ? 1 : 0);
        context.FlushDirtyRect();
        if (int32_t(plan.dabs.size()) >= kStrokeDabs) {
            count = i + 1;
            break;
        }
    }
    tool->EndStroke(&context, plan.events[count - 1], 0);
    bench.ClearStroke();
    plan.events.resize(count);
    plan.dabs.clear();
    sizes.clear();
    StrokeThroughSlots(plan.events);
    bench.ClearStroke();
    bench.brush->brush.renderDab = nullptr;
    gRecordedDabs = nullptr;
    gSizes = nullptr;
    plan.sizes = sizes.size();
    return plan;
}

// The low 48 bits of the FNV-1a hash of the current layer's pixels.
double LayerHash() {
    const cRGBABlock& image = *GetCurrentImage();
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.Row(y));
        for (size_t i = 0; i < size_t(image.Width()) * 4; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    return double(hash & ((uint64_t(1) << 48) - 1));
}

// Args: the maximum dab size in px.
void BM_DabStroke(benchmark::State& state) {
    cDabBench& bench = DabBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const cThreadsHeld held(1);
    cMultiProject* before = bench.Begin(size);
    FreezeViewUpdates();
    const cDabPlan plan = PlanDabStroke(size);
    RestoreLayer(bench.original);

    cMyPaintSurface mypaint;
    const float red = kPen.r / 255.0f, green = kPen.g / 255.0f, blue = kPen.b / 255.0f;
    auto theirs = [&]() {
        MyPaintSurface* surface = mypaint.Surface();
        mypaint_surface_begin_atomic(surface);
        for (const cMyPaintDab& dab : plan.dabs) {
            mypaint_surface_draw_dab(surface, dab.x, dab.y, dab.radius, red, green, blue, dab.opaque, 0.5f, 1.0f, 1.0f,
                                     0.0f, 0.0f, 0.0f);
        }
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
        benchmark::DoNotOptimize(roi);
    };
    auto ours = [&]() { StrokeThroughSlots(plan.events); };
    auto reset = [&]() { bench.ClearStroke(); };
    // A first untimed stroke each, so that both find their tiles made; ours on the layer as made gives the hash.
    ours();
    reset();
    const double hash = LayerHash();
    theirs();
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(state, ours, reset, theirs, oursTotal, theirsTotal);
    ThawViewUpdates();
    bench.End(before);
    ReportDabRates(state, double(plan.dabs.size()), oursTotal, theirsTotal);
    state.counters["events"] = double(plan.events.size());
    state.counters["mask_sizes"] = double(plan.sizes);
    state.counters["layer_hash"] = hash;
    state.SetLabel(std::to_string(plan.dabs.size()) + " dabs, sizes by pressure, one thread");
}

// ---- the kernels alone ----

constexpr int32_t kLayer = 2048;
constexpr double kOpacity = 0.8;

// The dab positions: a diagonal line across the layer, stepping a quarter of the tip, wrapping back to the start.
struct cStrokePath {
    explicit cStrokePath(int32_t tip) : mTip(tip), mStep(std::max(1.0, tip / 4.0)) {}
    void Next(double& x, double& y) {
        const double room = kLayer - mTip - 1;
        x = std::fmod(mAt, room) + 0.25;
        y = std::fmod(mAt * 0.5, room) + 0.5;
        mAt += mStep;
    }
    int32_t mTip;
    double mStep;
    double mAt = 0.0;
};

// A round soft tip: hard inside half its radius, falling linearly to the rim.
void FillTip(cMask16Block& mask, int32_t tip) {
    const double centre = (tip - 1) / 2.0, radius = tip / 2.0;
    for (int32_t y = 0; y < tip; ++y)
        for (int32_t x = 0; x < tip; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            mask.Row(y)[x] = uint16_t(std::lround(65535.0 * std::clamp((radius - r) / (radius / 2), 0.0, 1.0)));
        }
}

// Arguments: the tip size in pixels; the pass (1 coverage only; 2 span only, over a coverage that one dab filled).
void BM_DabKernels(benchmark::State& state) {
    const int32_t tip = int32_t(state.range(0));
    const int64_t pass = state.range(1);
    cMask16Block mask(tip, tip, 1);
    FillTip(mask, tip);
    const uint32_t paper = 0xFFE0E8F0u;
    const cRGBABlock source = cRGBABlock::ConstructFilled(kLayer, kLayer, &paper);
    cRGBABlock layer = cRGBABlock::CopyConstruct(source);
    cMask16Block coverage(kLayer, kLayer, 1);
    const cRGBAPixel colour{40, 90, 160, 255};
    cToolSpanContext context;
    context.mDab = {&coverage, nullptr};
    context.mWidth = kLayer;
    context.mHeight = kLayer;
    context.mSource = &source;
    context.mDestination = &layer;
    context.mColour = &colour;
    const tDabCoverageKernel buildUp = GetDabCoverageKernel(0);
    const tToolSpanKernel paint = GetToolSpanKernel(0);
    cStrokePath path(tip);
    if (pass == 2)
        RunDabCoverageKernel(mask, 0, 0, context.mDab, 0.0, 0.0, tip, tip, kOpacity, buildUp);
    for (auto _ : state) {
        double x, y;
        path.Next(x, y);
        if (pass == 1)
            RunDabCoverageKernel(mask, 0, 0, context.mDab, x, y, tip, tip, kOpacity, buildUp);
        else
            RunToolSpanKernel(coverage, 0, 0, 0, 0, tip, tip, context, nullptr, paint);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DabStroke)->Arg(32)->Arg(128)->Arg(512)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DabKernels)
    ->ArgsProduct({{32, 128, 512}, {1, 2}})
    ->ArgNames({"tip", "pass"})
    ->Unit(benchmark::kMicrosecond);
