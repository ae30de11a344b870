// Drawing a project window's canvas: a 1920 x 1080 clip shown in a 1600 x 900 canvas at 100 % (nearest sampling),
// 37 % (bilinear from the reduced copy, kept between redraws as a pan keeps it), 250 % (nearest) and at 100 % turned
// by 30 degrees (bilinear), each the whole clip redrawn (the background fill, the clip's canvas bounds and the
// resampling); and the redraw of one changed 64 x 64 clip region at 100 % and at 37 % (where it also rebuilds that
// region of the reduced copy). Beside ours, in the same loop, pixman composites the same source (the clip, or the
// reduced copy at 37 %) through the same canvas-to-source matrix with the same filter into the same canvas rectangle
// (PIXMAN_OP_SRC after a pixman_fill for the whole redraws), split into bands of rows over the same worker pool; each
// case runs once on the pool and once with both sides on the calling thread alone (threads:1). The time reported is
// ours (manual time); "vs_pixman" is pixman's time over ours (above 1: we are faster). The two differ in pixel-centre
// conventions and in what they write outside the source, so the pair compares speed only.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "bench/bench_support.h"
#include "document/project_view.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"

namespace {

constexpr int32_t kClipWidth = 1920;
constexpr int32_t kClipHeight = 1080;
constexpr int32_t kCanvasWidth = 1600;
constexpr int32_t kCanvasHeight = 900;
constexpr uint32_t kBackground = 0xFF404040;

enum eCanvasView : int32_t { kView100, kView37, kView250, kViewTurned30 };
constexpr const char* kCanvasViewNames[] = {"100%", "37%", "250%", "100% turned 30"};

const cRGBABlock& Clip() {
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

struct cPixmanJob {
    pixman_image_t* source;
    pixman_image_t* destination;
    int32_t x, y, width, height;
    int32_t bands;
};

void PixmanBand(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cPixmanJob& job = *static_cast<const cPixmanJob*>(user);
    for (int32_t band = first; band <= last; ++band) {
        const int32_t top = job.y + job.height * band / job.bands;
        const int32_t bottom = job.y + job.height * (band + 1) / job.bands;
        pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.destination, job.x, top, 0, 0, job.x, top,
                                 job.width, bottom - top);
    }
}

// The canvas rectangle a clip rectangle covers, as the drawing takes it (inclusive bounds of the mapped corners).
void CanvasBounds(const cMatrix3& m, double x, double y, double w, double h, int32_t out[4]) {
    const double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int32_t i = 0; i < 4; ++i) {
        const double cx = m.m[0] * xs[i] + m.m[1] * ys[i] + m.m[2];
        const double cy = m.m[3] * xs[i] + m.m[4] * ys[i] + m.m[5];
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
    }
    const int32_t x0 = std::max(0, int32_t(std::floor(minX - 1e-5)));
    const int32_t y0 = std::max(0, int32_t(std::floor(minY - 1e-5)));
    const int32_t x1 = std::min(kCanvasWidth - 1, int32_t(std::floor(maxX + 1e-5)));
    const int32_t y1 = std::min(kCanvasHeight - 1, int32_t(std::floor(maxY + 1e-5)));
    out[0] = x0;
    out[1] = y0;
    out[2] = std::max(0, x1 - x0 + 1);
    out[3] = std::max(0, y1 - y0 + 1);
}

// Args: view, region (0 the whole clip, 1 one 64 x 64 region), threads (0 the pool, 1 the calling thread alone).
void BM_CanvasDrawing(benchmark::State& state) {
    const eCanvasView which = eCanvasView(state.range(0));
    const bool region = state.range(1) != 0;
    const bool alone = state.range(2) == 1;
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(alone ? 1 : 0);

    const cRGBABlock& clip = Clip();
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
    pixman_transform_t pixmanTransform;
    pixman_transform_init_identity(&pixmanTransform);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            pixmanTransform.matrix[row][column] = pixman_double_to_fixed(matrix.m[row * 3 + column]);
    pixman_image_set_transform(pixmanSource, &pixmanTransform);
    pixman_image_set_filter(pixmanSource, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);

    // The changed region: 64 x 64 clip pixels at the clip's centre, with the pixel around it the redraw takes.
    const int32_t rx = kClipWidth / 2 - 32, ry = kClipHeight / 2 - 32;
    int32_t rect[4];
    if (region)
        CanvasBounds(canvasView.clipToCanvas, rx - 1, ry - 1, 66, 66, rect);
    else
        CanvasBounds(canvasView.clipToCanvas, -1, -1, kClipWidth + 2, kClipHeight + 2, rect);
    cPixmanJob job{pixmanSource,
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
        nOS::RunParallelCallback(&PixmanBand, 0, job.bands - 1, &job);
    };
    runOurs();
    runPixman();
    const double ratio = TimeInTurns(state, runOurs, runPixman);
    pixman_image_unref(pixmanSource);
    pixman_image_unref(pixmanDestination);
    state.counters["vs_pixman"] = ratio;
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
