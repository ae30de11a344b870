// Drawing a project window's canvas: a 1920 x 1080 clip shown in a 1600 x 900 canvas at 100 % (nearest sampling),
// 37 % (bilinear from the reduced copy, kept between redraws as a pan keeps it), 250 % (nearest) and at 100 % turned
// by 30 degrees (bilinear), each the whole clip redrawn (the background fill, the clip's canvas bounds and the
// resampling); and the redraw of one changed 64 x 64 clip region at 100 % and at 37 % (where it also rebuilds that
// region of the reduced copy). Beside ours, in the same loop, pixman composites the same source (the clip, or the
// reduced copy at 37 %) through the same canvas-to-source matrix with the same filter into the same canvas rectangle
// (PIXMAN_OP_SRC after a pixman_fill for the whole redraws), split into bands of rows over the same worker pool; each
// case runs once on the pool and once with both sides on the calling thread alone (threads:1). The time reported is
// ours (manual time); "vs_pixman" is pixman's time over ours (above 1: we are faster). "same_as_pixman" is 1 when
// the two drew the same bytes over the redrawn rectangle after the first turn of each: then both did the same work
// (at 100 %, where both copy rows) and the pair is fair. Elsewhere they differ in pixel-centre conventions and in what
// they write outside the source, so those pairs compare speed only.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "bench/internal/bench_canvas.h"
#include "document/view/project_view.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"

namespace {

using namespace nBenchCanvas;

constexpr int32_t kClipWidth = 1920;
constexpr int32_t kClipHeight = 1080;
constexpr uint32_t kBackground = 0xFF404040;

enum eCanvasView : int32_t { kView100, kView37, kView250, kViewTurned30 };
constexpr const char* kCanvasViewNames[] = {"100%", "37%", "250%", "100% turned 30"};

const cRGBABlock& CanvasClip() {
    static cRGBABlock clip(kClipWidth, kClipHeight);
    static const bool filled = (FillPatchedFrame(clip), true);
    (void)filled;
    return clip;
}

cProjectView MakeView(eCanvasView which) {
    cProjectView view;
    view.SetClipSize(kClipWidth, kClipHeight);
    view.SetCanvasSize(kCanvasWidth, kCanvasHeight);
    view.SetCentre(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    const double zoom = which == kView37 ? 0.37 : which == kView250 ? 2.5 : 1.0;
    view.ZoomAtClipPoint(zoom, kClipWidth / 2.0, kClipHeight / 2.0);
    if (which == kViewTurned30)
        view.SetRotation(30);
    view.SetCentre(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    return view;
}

// Args: view, region (0 the whole clip, 1 one 64 x 64 region), threads (0 the pool, 1 the calling thread alone).
void BM_CanvasDrawing(benchmark::State& state) {
    const eCanvasView which = eCanvasView(state.range(0));
    const bool region = state.range(1) != 0;
    const bool alone = state.range(2) == 1;
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(alone ? 1 : 0);

    const cRGBABlock& clip = CanvasClip();
    cRGBABlock ours(kCanvasWidth, kCanvasHeight), theirs(kCanvasWidth, kCanvasHeight);
    const cProjectView view = MakeView(which);
    const cCanvasView canvasView = CanvasViewOf(view);
    cCanvasDrawing drawing;
    drawing.SetClipImage(&clip);
    drawing.SetCanvas(&ours);
    drawing.SetView(canvasView);
    drawing.SetBackground(kBackground);
    // The first redraw builds the reduced copy below half size; the whole redraws keep it, as a pan does.
    drawing.RedrawAll(true);
    const bool smooth =
        IsCanvasSmoothed(canvasView.zoom, canvasView.zoomY, canvasView.rotation, GetSubPixelZoomRatio());

    // pixman's source and matrix: those the drawing resamples from.
    const cRGBABlock* source = &clip;
    cMatrix3 matrix = canvasView.canvasToClip;
    if (drawing.GetReducedCopy() && canvasView.zoom <= 0.5) {
        source = drawing.GetReducedCopy();
        for (int32_t i = 0; i < 6; ++i)
            matrix.m[i] /= drawing.GetReductionFactor();
    }
    pixman_image_t* pixmanSource =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, source->Width(), source->Height(),
                                 reinterpret_cast<uint32_t*>(source->Pixels()), source->Width() * 4);
    pixman_image_t* pixmanDestination = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kCanvasWidth, kCanvasHeight, reinterpret_cast<uint32_t*>(theirs.Pixels()), kCanvasWidth * 4);
    SetPixmanCanvasTransform(pixmanSource, matrix, smooth);

    // The changed region: 64 x 64 clip pixels at the clip's centre, with the pixel around it the redraw takes.
    const int32_t rx = kClipWidth / 2 - 32, ry = kClipHeight / 2 - 32;
    int32_t rect[4];
    if (region)
        CanvasBounds(canvasView.clipToCanvas, rx - 1, ry - 1, 66, 66, kCanvasWidth, kCanvasHeight, rect);
    else
        CanvasBounds(canvasView.clipToCanvas, -1, -1, kClipWidth + 2, kClipHeight + 2, kCanvasWidth, kCanvasHeight,
                     rect);
    cPixmanCanvasJob job{pixmanSource,
                         pixmanDestination,
                         rect[0],
                         rect[1],
                         rect[2],
                         rect[3],
                         std::max(1, std::min(rect[3], nOS::GetProcessorCount() * 8))};

    auto runOurs = [&] {
        if (region)
            drawing.RedrawClipRegion(rx, ry, 64, 64, 0);
        else
            drawing.RedrawAll(false);
    };
    auto runPixman = [&] {
        if (!region)
            pixman_fill(reinterpret_cast<uint32_t*>(theirs.Pixels()), kCanvasWidth, 32, 0, 0, kCanvasWidth,
                        kCanvasHeight, kBackground);
        nOS::RunParallelCallback(&PixmanCanvasBand, 0, job.bands - 1, &job);
    };
    runOurs();
    runPixman();
    bool same = true;
    for (int32_t y = rect[1]; y < rect[1] + rect[3] && same; ++y)
        same = std::memcmp(ours.Row(y) + rect[0], theirs.Row(y) + rect[0], size_t(rect[2]) * 4) == 0;
    const double ratio = TimeInTurns(state, runOurs, runPixman);
    pixman_image_unref(pixmanSource);
    pixman_image_unref(pixmanDestination);
    state.counters["vs_pixman"] = ratio;
    state.counters["same_as_pixman"] = same ? 1 : 0;
    if (!same)
        MarkSpeedOnly(state);
    state.SetItemsProcessed(int64_t(state.iterations()) * rect[2] * rect[3]);
    state.SetLabel(std::string(kCanvasViewNames[which]) + (region ? ", 64 x 64 region" : ", whole clip") +
                   (alone ? ", one thread" : ""));
    nOS::SetProcessorOverride(0);
}

} // namespace

BENCHMARK(BM_CanvasDrawing)
    ->ArgsProduct({{kView100, kView37, kView250, kViewTurned30}, {0}, {0, 1}})
    ->ArgsProduct({{kView100, kView37}, {1}, {0, 1}})
    ->ArgNames({"view", "region", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
