// The freehand area fill beside cairo, timed alternately in one loop (TimeInTurns); the counter "vs_cairo" is cairo's
// time over ours (above 1: we are faster).
//
// - A closed freehand outline of 4,000 points (a wobbly loop as a hand draws it, 900 pixels across) rasterised with
//   anti-aliasing into a 1920 x 1080 coverage buffer (RasterizePointList), beside cairo's anti-aliased fill of the
//   same polygon (even-odd rule) into an A8 surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr int32_t kPoints = 4000;

// The loop's points: a circle of radius 450 with slow and fast wobbles, as a freehand stroke around an area.
std::vector<std::pair<double, double>> Loop() {
    std::vector<std::pair<double, double>> points;
    for (int32_t i = 0; i < kPoints; ++i) {
        const double a = 2.0 * M_PI * i / kPoints;
        const double r = 450.0 + 40.0 * std::sin(7.0 * a) + 3.0 * std::sin(97.0 * a);
        points.emplace_back(960.0 + r * std::cos(a), 540.0 + r * 0.95 * std::sin(a));
    }
    return points;
}

void BM_FreehandAreaFill4000(benchmark::State& state) {
    const std::vector<std::pair<double, double>> points = Loop();
    cShapePointList* list = CreatePointList(cWString(u"freehand"));
    for (const auto& [x, y] : points) {
        AddPlainPoint(list, x, y);
    }
    cMask16Block coverage(kFrameWidth, kFrameHeight, 1);
    cPaintContext context{};
    context.width = kFrameWidth;
    context.height = kFrameHeight;
    context.coverage = &coverage;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kFrameWidth, kFrameHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const double ratio = TimeInTurns(
        state,
        [&] {
            benchmark::DoNotOptimize(RasterizePointList(&context, list, 1));
            benchmark::ClobberMemory();
        },
        [&] {
            cairo_move_to(cr, points[0].first, points[0].second);
            for (size_t i = 1; i < points.size(); ++i) {
                cairo_line_to(cr, points[i].first, points[i].second);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_surface_flush(surface);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    state.counters["vs_cairo"] = ratio;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    DeletePointList(list);
}
BENCHMARK(BM_FreehandAreaFill4000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
