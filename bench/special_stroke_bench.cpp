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
#include <dlfcn.h>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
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

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kStrokeDabs = 2000;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr cRGBAPixel kPen{40, 90, 160, 255};

class cBenchNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return &GetMainPaintContext(); }
    const cRGBAPixel* GetAPenColour() override { return &kPen; }
    const cRGBAPixel* GetBPenColour() override { return &kPen; }
};

// The dab centres: a looping curve inside the margin, one centre every `spacing` px of path.
std::vector<cPenEvent> DabCentres(double margin, double spacing) {
    std::vector<cPenEvent> centres;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0, ax = kWidth / 2.0 - margin, ay = kHeight / 2.0 - margin;
    auto at = [&](double t, double& x, double& y) {
        x = cx + ax * std::sin(t);
        y = cy + ay * std::sin(1.37 * t + 0.5);
    };
    double t = 0.0, x = 0.0, y = 0.0, travelled = 0.0;
    at(t, x, y);
    while (int32_t(centres.size()) < kStrokeDabs) {
        double nx = 0.0, ny = 0.0;
        t += 0.0002;
        at(t, nx, ny);
        travelled += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        if (centres.empty() || travelled >= spacing) {
            cPenEvent centre(x, y);
            centre.buttons = 1;
            centre.pressureValid = 1;
            centre.pressure = 1.0;
            centres.push_back(centre);
            travelled = 0.0;
        }
    }
    return centres;
}

// The clip and the special brush, made once; the clip is made current while a benchmark runs.
struct cBench {
    cBench() {
        const bool made = MakeBenchClip(
            layers, kWidth, kHeight, cWString(u"special"), 1, kWhite,
            [](cRGBABlock& image, int32_t l) { PaintBlobLayer(image, 3000 + uint32_t(l), true); },
            [this](const cRGBABlock& image, int32_t) {
                original.assign(image.Row(0), image.Row(0) + size_t(kWidth) * kHeight);
            });
        clip = layers.clip;
        brush = made ? NewSpecialBrush(nullptr) : nullptr;
        ready = brush != nullptr;
    }

    // Makes the clip current with its layer as made and binds the main paint context to the brush of the dab size.
    cMultiProject* Begin(int32_t size) {
        cMultiProject* before = GetCurrentProject();
        MakeProjectCurrent(clip->mId);
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            std::memcpy(image->Row(0), original.data(), original.size() * 4);
        }
        nToolNeighbours::InstallHooks(&neighbours);
        cWString answer;
        brush->ParseScriptArgs(brush, cWString::Format(u"size %f power 50 step 12.5 mode smear", size / 2.0), answer);
        cPaintContext& context = GetMainPaintContext();
        context = cPaintContext{};
        context.tool = brush;
        BindPaintContext(&context);
        return before;
    }

    void End(cMultiProject* before) {
        Commit();
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
        if (before != nullptr && before != clip) {
            MakeProjectCurrent(before->mId);
        }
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

cBench& Bench() {
    static cBench* bench = new cBench();
    return *bench;
}

void SetMyPaintThreads(int32_t threads) {
    using tSetThreads = void (*)(int);
    static auto set = reinterpret_cast<tSetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (set != nullptr) {
        set(threads);
    }
}

// Args: the dab size in px.
void BM_SpecialSmearStroke(benchmark::State& state) {
    cBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int32_t size = int32_t(state.range(0));
    const float radius = float(size) / 2.0f;
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(1);
    SetMyPaintThreads(1);
    cMultiProject* before = bench.Begin(size);
    const std::vector<cPenEvent> dabs = DabCentres(radius + 4.0, radius * 0.125);
    FreezeViewUpdates();

    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    {
        // An opaque surface to smudge on.
        mypaint_surface_begin_atomic(surface);
        mypaint_surface_draw_dab(surface, kWidth / 2.0f, kHeight / 2.0f, float(kWidth), 0.3f, 0.5f, 0.7f, 1.0f, 1.0f,
                                 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
    }
    auto theirs = [&]() {
        mypaint_surface_begin_atomic(surface);
        for (const cPenEvent& dab : dabs) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            mypaint_surface_get_color(surface, float(dab.x), float(dab.y), radius, &r, &g, &b, &a);
            mypaint_surface_draw_dab(surface, float(dab.x), float(dab.y), radius, r, g, b, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f,
                                     0.0f, 0.0f);
        }
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
        benchmark::DoNotOptimize(roi);
    };
    auto ours = [&]() {
        bench.Stroke(dabs);
        bench.Commit();
    };
    // A first untimed stroke each, so that both find their tiles made.
    ours();
    theirs();
    const double ratio = TimeInTurns(state, ours, theirs);
    mypaint_surface_unref(surface);
    ThawViewUpdates();
    bench.End(before);
    const double count = double(dabs.size()) * double(state.iterations());
    // The rates divide by our time; libmypaint's time is ours times the ratio.
    state.counters["dabs_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["mypaint_dabs_per_s"] =
        benchmark::Counter(ratio > 0.0 ? count / ratio : 0.0, benchmark::Counter::kIsRate);
    state.counters["vs_mypaint"] = ratio;
    state.SetItemsProcessed(int64_t(count));
    state.SetLabel(std::to_string(dabs.size()) + " dabs, one thread, to the layer's tiles");
    SetMyPaintThreads(0);
    nOS::SetProcessorOverride(0);
}

} // namespace

BENCHMARK(BM_SpecialSmearStroke)->Arg(32)->Arg(128)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
