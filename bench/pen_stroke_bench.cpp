// The pen through the whole painting path, on a 1920 x 1080 clip: pen events go to the freehand line's pen-event call,
// pass the real-time smoother (average of 2), are walked as quadratic pieces into segments, and each segment's band
// (the hull of the two nib discs at its ends) is outlined, scan-converted with 16 sub-rows per row and written into the
// coverage buffer by the maximum rule, then composed onto the current layer by the colour mode's span kernel at each
// flush and marked in the clip's change tiles. Nib sizes 32 and 128 px (radius 16 and 64), anti-aliased, pressure 1;
// the pen moves along a looping curve with an event every 4 px.
//
// BM_PenStroke: one whole stroke (press, moves, release) per iteration, one layer shown and no view attached; with
// display 1 each flush recomposes the clip's display image for the changed tiles, with display 0 it does not. The
// stroke is 2,000 dabs' worth of path: 2,000 dabs spaced a quarter of the radius apart, as a hard round dab brush
// needs for a smooth edge. Beside it, in the same loop and in turns, libmypaint draws those 2,000 dabs along the same
// event path with mypaint_surface_draw_dab on a 1920 x 1080 MyPaintFixedTiledSurface: the nib's radius, the same
// colour, opaque 1 and hardness 1 (a hard round dab, the nearest libmypaint has to a swept nib), inside one
// begin/end atomic pair so that its tile work is counted. One thread on both sides (our worker pool held to one
// thread and libmypaint's OpenMP to one thread). The shapes differ at the edges (libmypaint's dab edge is a one-pixel
// ramp, ours the band's exact area coverage) and so do the compositions (libmypaint blends each dab into its tiles, we
// keep the larger coverage and compose once per flush): the pair compares speed only. Counters: dabs_per_s (our
// stroke's 2,000 dabs' worth over its time), mypaint_dabs_per_s, vs_mypaint (our rate over libmypaint's: above 1 we
// are faster), bands (the pen's segments per stroke), events, and covered_px (the coverage pixels our stroke set: it
// does paint).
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
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/pen.h"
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

constexpr double kDabSpacing = 0.25; // of the radius

// The pen samples of a stroke: a looping curve inside the margin, an event every kEventStep px of path, pressure 1,
// until the path is `length` px long.
std::vector<cPenEvent> PenPathOfLength(double margin, double length) {
    return LoopingPath(margin, kEventStep, 0.0005, [length](size_t, double total) { return total >= length; });
}

// kStrokeDabs dab centres spaced along the polyline of the events.
std::vector<cPenEvent> DabsAlong(const std::vector<cPenEvent>& events, double spacing) {
    std::vector<cPenEvent> dabs = {events.front()};
    double carried = spacing;
    for (size_t i = 1; i < events.size() && int32_t(dabs.size()) < kStrokeDabs; ++i) {
        const cPenEvent& a = events[i - 1];
        const cPenEvent& b = events[i];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        double c = carried;
        while (c <= d && int32_t(dabs.size()) < kStrokeDabs) {
            cPenEvent dab;
            cPenEvent::Interpolate(dab, a, b, d > 0.0 ? c / d : 0.0);
            dabs.push_back(dab);
            c += spacing;
        }
        carried = c - d;
    }
    return dabs;
}

// The pen's segments, counted on their way to the pen.
int64_t gBands = 0;

void CountingSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    ++gBands;
    PenSegment(ctx, from, to, first);
}

// The clip, the pen and the freehand line, made once; the clip is made current while a benchmark runs.
struct cPenBench {
    cPenBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"pen"), 1, 3000, &original);
        clip = layers.clip;
        if (!made) {
            return;
        }
        pen = NewPen(nullptr);
        shape = SelectFreehandLineShape();
        ready = pen != nullptr && shape != nullptr;
        if (ready) {
            pen->Segment = CountingSegment;
        }
    }

    cMultiProject* Begin(int32_t size) {
        cMultiProject* before = MakeCurrentAsMade(clip, original);
        clip->PrepareLayerBlending();
        nToolNeighbours::InstallHooks(&neighbours);
        savedSmoothing = SmoothInRealTime();
        pen->pen.Radius = size / 2.0;
        cPaintContext& context = BindMainContext(pen);
        ResetFreehandLineShape();
        shape = SelectFreehandLineShape();
        shape->paintContext = &context;
        return before;
    }

    void End(cMultiProject* before) {
        ClearStroke();
        GetMainPaintContext() = cPaintContext{};
        shape->paintContext = nullptr;
        GetDrawSmoothing() = savedSmoothing;
        nToolNeighbours::InstallHooks(nullptr);
        MakeCurrentAgain(before, clip);
    }

    // The stroke's coverage cleared and the layer's change committed, as a context change does between strokes.
    void ClearStroke() { PenContextChanged(&GetMainPaintContext(), kContextGeneral); }

    void Stroke(const std::vector<cPenEvent>& events) { StrokeThroughShape(shape, events); }

    cBenchClipLayers layers;
    cMultiProject* clip = nullptr;
    std::vector<cRGBAPixel> original;
    cPenTool* pen = nullptr;
    cShape* shape = nullptr;
    cBenchNeighbours neighbours;
    cDrawSmoothingSettings savedSmoothing;
    bool ready = false;
};

cPenBench& PenBench() {
    static cPenBench* bench = new cPenBench();
    return *bench;
}

int64_t CoveredPixels(const cMask16Block& coverage) {
    int64_t covered = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        const uint16_t* row = coverage.Row(y);
        covered += std::count_if(row, row + kFrameWidth, [](uint16_t c) { return c != 0; });
    }
    return covered;
}

// Args: the nib size in px; display (1 each flush also recomposes the clip's display image, 0 view updates are
// frozen, so the path ends at the layer's pixels and the clip's change tiles, as libmypaint's ends at its tiles).
void BM_PenStroke(benchmark::State& state) {
    cPenBench& bench = PenBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const bool display = state.range(1) == 1;
    const double radius = size / 2.0;
    const cThreadsHeld held(1);
    cMultiProject* before = bench.Begin(size);
    const double spacing = radius * kDabSpacing;
    const std::vector<cPenEvent> events = PenPathOfLength(radius + 4.0, spacing * (kStrokeDabs - 1));
    const std::vector<cPenEvent> dabs = DabsAlong(events, spacing);
    if (!display) {
        FreezeViewUpdates();
    }

    cMyPaintSurface mypaint;
    auto theirs = [&]() { mypaint.Draw(dabs, float(radius), 1.0f, 1.0f); };
    auto ours = [&]() { bench.Stroke(events); };
    // A first untimed stroke each, so that both find their tiles made; ours tells its bands and covered pixels.
    gBands = 0;
    ours();
    const int64_t bands = gBands;
    const int64_t covered = CoveredPixels(*GetMainPaintContext().coverage);
    bench.ClearStroke();
    theirs();
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(
        state, ours, [&]() { bench.ClearStroke(); }, theirs, oursTotal, theirsTotal);
    if (!display) {
        ThawViewUpdates();
    }
    bench.End(before);
    ReportDabRates(state, double(dabs.size()), oursTotal, theirsTotal);
    state.counters["bands"] = double(bands);
    state.counters["events"] = double(events.size());
    state.counters["covered_px"] = double(covered);
    state.SetLabel(std::to_string(dabs.size()) + " dabs' worth, one thread" +
                   (display ? ", display recomposed" : ", to the layer's tiles"));
}

} // namespace

BENCHMARK(BM_PenStroke)
    ->ArgsProduct({{32, 128}, {1, 0}})
    ->ArgNames({"size", "display"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
