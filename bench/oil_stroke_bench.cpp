// The oil brush through its stroke slots on a 1920 x 1080 clip: a press, one segment per pen event (an event every
// 4 px along a looping curve), each segment walked at one dab per pixel of path, each dab's height deposited into the
// coverage buffer through the pressure's response table, the dirty rectangle composed onto the current layer by the
// shaded colour kernel (ramp and light palette) after every event, and the release. The stroke holds 2,000 dabs; dab
// sizes 32 and 128 px (radius 16 and 64); the smooth dab and the bristles of radius 4 from the fixed seed.
//
// Beside it, in the same loop and in turns, libmypaint draws the same 2,000 dab centres with mypaint_surface_draw_dab
// on a 1920 x 1080 MyPaintFixedTiledSurface: radius half the dab size, the same colour, opaque 0.05 (the share a dab
// deposits at power 50 and full pressure), hardness 0.5, inside one begin/end atomic pair so that its tile work is
// counted. One thread on both sides. libmypaint has no relief or bristle dab, so its plain round dab is the nearest
// equivalent; the pair compares speed only. Counters: dabs_per_s (ours), mypaint_dabs_per_s and vs_mypaint (our rate
// over libmypaint's: above 1 we are faster), our_dabs (the dabs our walk placed per stroke: the 2,000 and the few
// that the path to the last event adds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_stroke.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/oil_brush.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

using namespace nBenchStroke;

constexpr float kOilMyPaintOpaque = 0.05f;

// Pen events every kEventStep px along a looping curve inside the margin, until the path is long enough for the dab
// count at one dab per pixel; and the dab centres that walk places.
struct cOilPlan {
    std::vector<cPenEvent> events;
    std::vector<cPenEvent> dabs;
};

cOilPlan PlanOilStroke(double margin) {
    cOilPlan plan;
    const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0, ax = kFrameWidth / 2.0 - margin,
                 ay = kFrameHeight / 2.0 - margin;
    auto at = [&](double t) {
        cPenEvent event(cx + ax * std::sin(t), cy + ay * std::sin(1.37 * t + 0.5));
        event.buttons = 1;
        event.pressureValid = 1;
        event.pressure = 1.0;
        return event;
    };
    double t = 0.0;
    plan.events.push_back(at(t));
    plan.dabs.push_back(plan.events.back());
    double carried = 1.0;
    while (int32_t(plan.dabs.size()) < kStrokeDabs) {
        cPenEvent next = at(t);
        while (std::hypot(next.x - plan.events.back().x, next.y - plan.events.back().y) < kEventStep) {
            t += 0.0005;
            next = at(t);
        }
        const cPenEvent& from = plan.events.back();
        const double d = std::hypot(next.x - from.x, next.y - from.y);
        double c = carried;
        while (c <= d && int32_t(plan.dabs.size()) < kStrokeDabs) {
            cPenEvent dab;
            cPenEvent::Interpolate(dab, from, next, c / d);
            plan.dabs.push_back(dab);
            c += 1.0;
        }
        carried = c - d;
        plan.events.push_back(next);
    }
    return plan;
}

struct cOilBench {
    cOilBench() {
        const bool made = MakeStrokeClip(layers, cWString(u"oil"), 1, 3000, nullptr);
        brush = made ? NewOilBrush(nullptr) : nullptr;
        ready = brush != nullptr;
    }

    void Begin(int32_t size, int32_t grain) {
        MakeProjectCurrent(layers.clip->mId);
        nToolNeighbours::InstallHooks(&neighbours);
        cPaintContext& context = BindMainContext(brush);
        cWString answer;
        brush->ParseScriptArgs(brush, cWString::Format(u"size %d grain %d power 50", size / 2, grain), answer);
        brush->ContextChanged(&context, kContextGeneral);
    }

    void End() {
        brush->ContextChanged(&GetMainPaintContext(), kContextGeneral);
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
    }

    // One stroke through the slots; the height is committed and cleared afterwards, as a context change does.
    void Stroke(const std::vector<cPenEvent>& events) {
        StrokeThroughSlots(events);
        brush->ContextChanged(&GetMainPaintContext(), kContextGeneral);
    }

    cBenchClipLayers layers;
    cOilBrushTool* brush = nullptr;
    cBenchNeighbours neighbours;
    bool ready = false;
};

cOilBench& OilBench() {
    static cOilBench* bench = new cOilBench();
    return *bench;
}

// The dabs our stroke places, counted on the way to the oil dab.
int64_t gOurDabs = 0;

void CountedOilDab(cPaintContext* ctx, const cPenEvent& sample) {
    ++gOurDabs;
    OilDab(ctx, sample);
}

// Args: the dab size in px and the dab kind (0 smooth, 2 bristles of radius 4).
void BM_OilStroke(benchmark::State& state) {
    cOilBench& bench = OilBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const int32_t grain = int32_t(state.range(1));
    const cThreadsHeld held(1);
    bench.Begin(size, grain);
    const cOilPlan plan = PlanOilStroke(size / 2.0 + 4.0);

    cMyPaintSurface mypaint;
    const float radius = float(size) / 2.0f;
    auto theirs = [&]() { mypaint.Draw(plan.dabs, radius, kOilMyPaintOpaque, 0.5f); };
    auto ours = [&]() { bench.Stroke(plan.events); };
    bench.brush->brush.renderDab = CountedOilDab;
    ours();
    theirs();
    gOurDabs = 0;
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(
        state, ours, [] {}, theirs, oursTotal, theirsTotal);
    bench.brush->brush.renderDab = OilDab;
    bench.End();
    const double dabs = double(gOurDabs);
    const double theirDabs = double(plan.dabs.size()) * double(state.iterations());
    state.counters["dabs_per_s"] = oursTotal > 0 ? dabs / oursTotal : 0.0;
    state.counters["mypaint_dabs_per_s"] = theirsTotal > 0 ? theirDabs / theirsTotal : 0.0;
    state.counters["vs_mypaint"] =
        oursTotal > 0 && theirsTotal > 0 ? (dabs / oursTotal) / (theirDabs / theirsTotal) : 0.0;
    MarkSpeedOnly(state);
    state.counters["our_dabs"] = state.iterations() > 0 ? dabs / double(state.iterations()) : 0.0;
    state.SetItemsProcessed(int64_t(dabs));
    state.SetLabel(std::to_string(plan.dabs.size()) + " dabs" + (grain == 0 ? ", smooth" : ", bristles"));
}

} // namespace

BENCHMARK(BM_OilStroke)
    ->ArgsProduct({{32, 128}, {0, 2}})
    ->ArgNames({"size", "grain"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
