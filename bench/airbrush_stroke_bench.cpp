// The airbrush through the whole painting path, on a 1920 x 1080 clip: pen events go to the freehand line's pen-event
// call, pass the real-time smoother (average of 2), are walked as quadratic pieces into segments, spaced at 12.5 % of
// the radius, stamped as the airbrush's dab mask (power 30, the S-shaped profile, strength from the pressure 1) into
// the coverage buffer by the build-up kernel, composed onto the current layer by the colour mode's span kernel at each
// flush, marked in the clip's change tiles and recomposed through the clip's layer stack. Dab sizes 16, 64 and 256 px
// (radius 8, 32, 128); the pen moves along a looping curve with an event every 4 px until the stroke holds 2,000 dabs.
//
// BM_AirbrushStroke: one whole stroke (press, moves, release) per iteration, one layer shown and no view attached;
// with display 1 each flush recomposes the clip's display image for the changed tiles, with display 0 it does not.
// Beside it, in the same loop and in turns, libmypaint draws the same 2,000 dabs (the centres and pressures our walk
// produced, recorded once) with mypaint_surface_draw_dab on a 1920 x 1080 MyPaintFixedTiledSurface: radius half the
// dab size, the same colour, opaque 0.09 (our mask's peak, power 30 squared), hardness 0.5, inside one
// begin/end atomic pair so that its tile work is counted. threads:1 runs both sides on the calling thread (our worker
// pool held to one thread and libmypaint's OpenMP to one thread); threads:0 lets both use every core. The dab
// profiles differ (libmypaint's 1 - (r/R)^2 at hardness 0.5, ours the S-shaped falloff) and so do the compositions
// (libmypaint blends each dab into its tiles, we build the coverage up and compose once per flush): the pair compares
// speed only. Counters: dabs_per_s (ours), mypaint_dabs_per_s, vs_mypaint (our rate over libmypaint's: above 1 we
// are faster), same_dabs (1: the recorded dabs stamped one by one give the coverage the real path gave).
//
// BM_AirbrushEventLatency: the same strokes with all 10 layers shown and a 1920 x 1080 canvas at 100 % attached to
// the clip as a view, drawn by the project window's canvas drawing from the clip's display image on every region
// update; each move event is timed from the pen-event call until it returns, when its flush has put the changed
// pixels into the canvas image. One core. Counters: mean_ms, p99_ms and max_ms per event, events, and
// canvas_px_changed (the canvas pixels the first stroke changed: the strokes do reach the canvas).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_stroke.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/view/project_view.h"
#include "foundation/disk_block_store.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

constexpr int32_t kAirbrushLayers = 10;
// The airbrush's mask peak at power 30.
constexpr float kAirbrushMyPaintOpaque = 0.09f;

// A view of the clip that draws every region update into a 1920 x 1080 canvas at 100 %, as a project window's canvas
// does.
class cFullCanvasView : public cClipView {
public:
    cFullCanvasView() : canvas(kFrameWidth, kFrameHeight) {}
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        drawing.RedrawClipRegion(x, y, width, height, flags);
    }
    cRGBABlock canvas;
    cCanvasDrawing drawing;
};

// The clip, the airbrush and the freehand line, made once; the clip is made current while a benchmark runs.
struct cAirbrushBench {
    cAirbrushBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"airbrush"), kAirbrushLayers, 2000, &original);
        clip = layers.clip;
        bottomUp = layers.bottomUp;
        if (!made) {
            return;
        }
        brush = NewAirbrush(nullptr);
        shape = SelectFreehandLineShape();
        ready = brush != nullptr && shape != nullptr;
    }

    // Makes the clip current with the current layer as it was made (unpainted), shows the first `shown` layers from
    // the bottom, binds the main paint context to the airbrush of the dab size and turns the real-time smoothing on.
    // Returns the clip that was current before.
    cMultiProject* Begin(int32_t size, int32_t shown) {
        cMultiProject* before = MakeCurrentAsMade(clip, original);
        for (int32_t l = 0; l < kAirbrushLayers; ++l) {
            bottomUp[size_t(l)]->mFlags = l < shown ? 0 : cLayer::kFlagHidden;
        }
        clip->PrepareLayerBlending();
        nToolNeighbours::InstallHooks(&neighbours);
        savedSmoothing = SmoothInRealTime();
        brush->brush.Radius = size / 2.0;
        UpdateSpacing(brush);
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
        cPaintContext& context = BindMainContext(brush);
        shape->paintContext = &context;
        ResetFreehandLineShape();
        shape = SelectFreehandLineShape();
        shape->paintContext = &context;
        return before;
    }

    void End(cMultiProject* before) {
        cPaintContext& context = GetMainPaintContext();
        ClearStroke();
        context = cPaintContext{};
        shape->paintContext = nullptr;
        GetDrawSmoothing() = savedSmoothing;
        nToolNeighbours::InstallHooks(nullptr);
        for (cLayer* layer : bottomUp) {
            layer->mFlags = 0;
        }
        MakeCurrentAgain(before, clip);
    }

    // The stroke's coverage cleared and the layer's change committed, as a context change does between strokes.
    void ClearStroke() {
        cPaintContext& context = GetMainPaintContext();
        BrushContextChanged(&context, kContextGeneral);
    }

    // One stroke through the freehand line. With `times`, each move's duration.
    void Stroke(const std::vector<cPenEvent>& events, std::vector<double>* times = nullptr) {
        StrokeThroughShape(shape, events, times);
    }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cLayer*> bottomUp;
    std::vector<cRGBAPixel> original; // the current layer's pixels as made
    cBrushTool* brush = nullptr;
    cShape* shape = nullptr;
    cBenchNeighbours neighbours;
    cDrawSmoothingSettings savedSmoothing;
    bool ready = false;
};

cAirbrushBench& AirbrushBench() {
    static cAirbrushBench* bench = new cAirbrushBench();
    return *bench;
}

// The dabs a stroke places, recorded by a segment slot that walks as the airbrush's own walk does and then lets the
// real walk paint.
std::vector<cPenEvent>* gRecordedEvents = nullptr;
double gRecordCarried = 0.0;

void RecordingSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    const cBrushParams& p = ContextBrush(ctx)->brush;
    auto step = [&p](const cPenEvent& s) {
        const double size = p.ConSize != nullptr ? p.ConSize->Evaluate(s) : 1.0;
        return p.StepOn != 0 ? std::max(1.0, size * p.spacing) : 1.0;
    };
    if (first != 0) {
        gRecordedEvents->push_back(from);
        gRecordCarried = step(from);
    }
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    double c = gRecordCarried;
    if (d != 0.0) {
        while (c <= d) {
            cPenEvent sample;
            cPenEvent::Interpolate(sample, from, to, c / d);
            gRecordedEvents->push_back(sample);
            c += step(sample);
        }
    }
    gRecordCarried = c - d;
    WalkBrushSegment(ctx, from, to, first);
}

// The pen events of a 2,000-dab stroke of the dab size and the dabs it places; same_dabs tells whether stamping the
// recorded dabs one by one gives the coverage the whole path gave.
struct cAirbrushPlan {
    std::vector<cPenEvent> events;
    std::vector<cPenEvent> dabs;
    bool sameDabs = false;
};

cAirbrushPlan PlanAirbrushStroke(int32_t size) {
    cAirbrushBench& bench = AirbrushBench();
    cAirbrushPlan plan;
    // Enough events for the dab count at the spacing, cut to the event that reaches it.
    const double spacing = std::max(1.0, size / 2.0 * 0.125);
    std::vector<cPenEvent> events = PenPath(size / 2.0 + 4.0, int32_t(kStrokeDabs * spacing / kEventStep * 1.5) + 50);
    bench.ClearStroke();
    cBrushTool* brush = bench.brush;
    brush->Segment = RecordingSegment;
    std::vector<cPenEvent> dabs;
    gRecordedEvents = &dabs;
    size_t count = events.size();
    {
        // Find the number of events whose stroke holds the dab count.
        cPenEvent press = events.front();
        bench.shape->PenEvent(bench.shape, press);
        for (size_t i = 1; i < events.size(); ++i) {
            cPenEvent move = events[i];
            bench.shape->PenEvent(bench.shape, move);
            if (int32_t(dabs.size()) >= kStrokeDabs) {
                count = i + 1;
                break;
            }
        }
        cPenEvent release = events[count - 1];
        release.buttons = 0;
        bench.shape->PenEvent(bench.shape, release);
    }
    events.resize(count);
    bench.ClearStroke();
    // The real stroke of those events, with its dabs recorded, and its coverage kept.
    dabs.clear();
    bench.Stroke(events);
    brush->Segment = WalkBrushSegment;
    gRecordedEvents = nullptr;
    cPaintContext& context = GetMainPaintContext();
    const cMask16Block& coverage = *context.coverage;
    std::vector<uint16_t> whole(size_t(kFrameWidth) * kFrameHeight);
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        std::memcpy(&whole[size_t(y) * kFrameWidth], coverage.Row(y), size_t(kFrameWidth) * 2);
    }
    bench.ClearStroke();
    for (const cPenEvent& dab : dabs) {
        AirbrushDab(&context, dab);
    }
    plan.sameDabs = true;
    for (int32_t y = 0; y < kFrameHeight && plan.sameDabs; ++y) {
        plan.sameDabs = std::memcmp(&whole[size_t(y) * kFrameWidth], coverage.Row(y), size_t(kFrameWidth) * 2) == 0;
    }
    context.dirtyPending = 0;
    bench.ClearStroke();
    plan.events = std::move(events);
    plan.dabs = std::move(dabs);
    return plan;
}

// Args: the dab size in px; threads (1 the calling thread alone, 0 every core); display (1 each flush also recomposes
// the clip's display image through the layer stack, as painting does; 0 view updates are frozen, so the path ends at
// the layer's pixels and the clip's change tiles, as libmypaint's ends at its tiles).
void BM_AirbrushStroke(benchmark::State& state) {
    cAirbrushBench& bench = AirbrushBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const bool alone = state.range(1) == 1;
    const bool display = state.range(2) == 1;
    const cThreadsHeld held(alone ? 1 : 0);
    cMultiProject* before = bench.Begin(size, 1);
    const cAirbrushPlan plan = PlanAirbrushStroke(size);
    if (!display) {
        FreezeViewUpdates();
    }

    cMyPaintSurface mypaint;
    const float radius = float(size) / 2.0f;
    auto theirs = [&]() { mypaint.Draw(plan.dabs, radius, kAirbrushMyPaintOpaque, 0.5f, true); };
    auto ours = [&]() { bench.Stroke(plan.events); };
    auto reset = [&]() { bench.ClearStroke(); };
    // A first untimed stroke each, so that both find their tiles made.
    ours();
    reset();
    theirs();
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(state, ours, reset, theirs, oursTotal, theirsTotal);
    if (!display) {
        ThawViewUpdates();
    }
    bench.End(before);
    ReportDabRates(state, double(plan.dabs.size()), oursTotal, theirsTotal);
    state.counters["same_dabs"] = plan.sameDabs ? 1.0 : 0.0;
    state.counters["events"] = double(plan.events.size());
    state.SetLabel(std::to_string(plan.dabs.size()) + " dabs" + (alone ? ", one thread" : ", every core") +
                   (display ? ", display recomposed" : ", to the layer's tiles"));
}

// Args: the dab size in px. One core.
void BM_AirbrushEventLatency(benchmark::State& state) {
    cAirbrushBench& bench = AirbrushBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(1);
    cMultiProject* before = bench.Begin(size, 1);
    const cAirbrushPlan plan = PlanAirbrushStroke(size);
    bench.End(before);
    before = bench.Begin(size, kAirbrushLayers);

    auto* view = new cFullCanvasView();
    cProjectView projectView;
    projectView.SetClipSize(kFrameWidth, kFrameHeight);
    projectView.SetCanvasSize(kFrameWidth, kFrameHeight);
    projectView.SetCentre(kFrameWidth / 2.0, kFrameHeight / 2.0);
    view->drawing.SetClipImage(bench.clip->GetDisplayBuffer());
    view->drawing.SetCanvas(&view->canvas);
    view->drawing.SetView(CanvasViewOf(projectView));
    view->drawing.SetBackground(0xff404040);
    view->mClip = bench.clip;
    AttachView(view, true);
    bench.clip->UpdateRegion(0, 0, kFrameWidth, kFrameHeight, 0);
    view->drawing.RedrawAll(true);

    // The first stroke, untimed, tells how many canvas pixels its flushes changed.
    const cRGBABlock shownBefore = cRGBABlock::CopyConstruct(view->canvas);
    std::vector<double> times;
    bench.Stroke(plan.events);
    bench.ClearStroke();
    int64_t changed = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            changed += shownBefore.Row(y)[x] == view->canvas.Row(y)[x] ? 0 : 1;
        }
    }
    for (auto _ : state) {
        times.clear();
        bench.Stroke(plan.events, &times);
        bench.ClearStroke();
        double total = 0.0;
        for (double t : times) {
            total += t;
        }
        state.SetIterationTime(total);
    }
    std::sort(times.begin(), times.end());
    double total = 0.0;
    for (double t : times) {
        total += t;
    }
    const size_t n = times.size();
    state.counters["mean_ms"] = n > 0 ? total / double(n) * 1e3 : 0.0;
    state.counters["p99_ms"] = n > 0 ? times[std::min(n - 1, n * 99 / 100)] * 1e3 : 0.0;
    state.counters["max_ms"] = n > 0 ? times.back() * 1e3 : 0.0;
    state.counters["events"] = double(n);
    state.counters["canvas_px_changed"] = double(changed);
    DetachView(view, 0);
    delete view;
    bench.End(before);
    state.SetLabel(std::to_string(plan.dabs.size()) + " dabs, 10 layers, one thread");
    nOS::SetProcessorOverride(0);
}

} // namespace

BENCHMARK(BM_AirbrushStroke)
    ->ArgsProduct({{16, 64, 256}, {1, 0}, {1, 0}})
    ->ArgNames({"size", "threads", "display"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AirbrushEventLatency)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->ArgName("size")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
