// The coverage fill (RasterizePointList into the paint context's coverage buffer) beside cairo and pixman, the three
// timed alternately in one loop, the order turning from one iteration to the next. The counter "vs_cairo" is cairo's
// time over ours and "vs_pixman" pixman's time over ours (above 1: we are faster). Before the loop each side fills
// the shape once into a cleared buffer: "covered_ours", "covered_cairo" and "covered_pixman" are the covered pixel
// sums (the buffer's samples over their full value), "cairo_diff_pct" and "pixman_diff_pct" how far the peer's sum
// lies from ours in per cent, and "cairo_max_diff" and "pixman_max_diff" the largest difference of one pixel's
// coverage from ours in 1/255 (ours rounded to 8 bits), so that the figures show the three did the same work at the
// same anti-aliasing quality. Each side writes its own coverage format: ours 16-bit samples (the program's coverage
// buffer, 4 MB at 1920 x 1080), cairo and pixman 8-bit A8 surfaces (2 MB). Since ours writes twice the peers' bytes,
// the ratios move with the cache and memory bandwidth other processes leave: the same build of the ellipse gave 1.09
// to 1.44 beside cairo on one processor, the low figures while the other processors were busy.
//
// - A closed anti-aliased polygon of 1,000 points (a wobbly flower, 860 pixels across) filled into a 1920 x 1080
//   coverage buffer, beside cairo's anti-aliased fill of the same polygon into an A8 surface of the same size and
//   pixman's trapezoid rasteriser (the polygon cut into trapezoids between its vertices' rows, then
//   pixman_add_trapezoids into an a8 image of the same size; the cutting is timed with pixman). Ours times the
//   rasterisation of the prepared point list.
// - An ellipse of radii 960 and 540 filling a 1920 x 1080 buffer. Ours times what the ellipse shapes do: building
//   the point list (AddEllipseToPointList, 960 points) and the coverage fill (the edge walk, each row's cells swept
//   and its samples written). Cairo times its whole fill: its own arc scaled to an ellipse, flattened, rasterised
//   and written (cairo_fill and the surface flush). Pixman times the same ellipse polygon built, cut into
//   trapezoids and rasterised. Our polygon's chords lie within 0.005 pixel of the true ellipse, so cairo flattens
//   its arc to the same tolerance: at its default of 0.1 pixel its outline lies up to a tenth of a pixel off, and
//   edge pixels differ from ours by up to 32/255 (18/255 at 0.005, what its scan converter's own sampling leaves).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "image/mask_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stroke_walks.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr int32_t kPolygonPoints = 1000;
// How far, in pixels, the ellipse's outline may lie from the true ellipse: what our 960-point polygon keeps to (its
// chords' largest gap, at the ends of the long axis, is 0.0051 pixel).
constexpr double kEllipseTolerance = 0.005;

using tPoints = std::vector<std::pair<double, double>>;

// The flower's points: a circle of radius 400 about the buffer's centre with slow and fast wobbles; the radius
// never drops to 0, so the outline never crosses itself and every fill rule gives the same area.
tPoints Flower() {
    tPoints points;
    for (int32_t i = 0; i < kPolygonPoints; ++i) {
        const double a = 2.0 * M_PI * i / kPolygonPoints;
        const double r = 400.0 + 30.0 * std::sin(9.0 * a) + 6.0 * std::sin(53.0 * a);
        points.emplace_back(960.0 + r * std::cos(a), 540.0 + r * std::sin(a));
    }
    return points;
}

// The ellipse polygon the ellipse shapes fill: the points AddEllipseToPointList gives, in the same order.
void EllipsePoints(tPoints& points, double cx, double cy, double rx, double ry) {
    points.clear();
    const double step = 2.0 * M_PI / std::max({rx, ry, 20.0});
    for (double t = 0.0; t < 2.0 * M_PI; t += step) {
        points.emplace_back(cx + std::cos(t) * rx, cy + std::sin(t) * ry);
    }
}

pixman_fixed_t Fixed(double v) {
    return pixman_double_to_fixed(v);
}

// Cuts the closed polygon into trapezoids between consecutive distinct vertex rows (even-odd rule), as a caller of
// pixman's trapezoid rasteriser has to: an edge list sorted by its top, an active list swept down the rows.
struct cTrapezoidCutter {
    struct cEdge {
        double x0, y0, x1, y1; // y0 < y1
        double XAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
    };
    std::vector<cEdge> edges;
    std::vector<double> rows;
    std::vector<const cEdge*> active;
    std::vector<std::pair<double, const cEdge*>> crossings;
    std::vector<pixman_trapezoid_t> traps;

    void Cut(const tPoints& points) {
        edges.clear();
        rows.clear();
        traps.clear();
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            auto [ax, ay] = points[i];
            auto [bx, by] = points[(i + 1) % n];
            rows.push_back(ay);
            if (ay == by) {
                continue;
            }
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            edges.push_back(cEdge{ax, ay, bx, by});
        }
        std::sort(edges.begin(), edges.end(), [](const cEdge& a, const cEdge& b) { return a.y0 < b.y0; });
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        active.clear();
        size_t next = 0;
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const double top = rows[r];
            const double bottom = rows[r + 1];
            std::erase_if(active, [top](const cEdge* e) { return e->y1 <= top; });
            while (next < edges.size() && edges[next].y0 <= top) {
                if (edges[next].y1 > top) {
                    active.push_back(&edges[next]);
                }
                ++next;
            }
            const double middle = 0.5 * (top + bottom);
            crossings.clear();
            for (const cEdge* e : active) {
                crossings.emplace_back(e->XAt(middle), e);
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const cEdge* l = crossings[k].second;
                const cEdge* rr = crossings[k + 1].second;
                pixman_trapezoid_t t;
                t.top = Fixed(top);
                t.bottom = Fixed(bottom);
                t.left.p1 = {Fixed(l->x0), Fixed(l->y0)};
                t.left.p2 = {Fixed(l->x1), Fixed(l->y1)};
                t.right.p1 = {Fixed(rr->x0), Fixed(rr->y0)};
                t.right.p2 = {Fixed(rr->x1), Fixed(rr->y1)};
                traps.push_back(t);
            }
        }
    }
};

// The three buffers and the measures of their coverage.
struct cSides {
    cMask16Block coverage{kFrameWidth, kFrameHeight, 1};
    cPaintContext context{};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kFrameWidth, kFrameHeight);
    cairo_t* cr = cairo_create(surface);
    pixman_image_t* a8 = pixman_image_create_bits(PIXMAN_a8, kFrameWidth, kFrameHeight, nullptr, 0);

    cSides() {
        context.width = kFrameWidth;
        context.height = kFrameHeight;
        context.coverage = &coverage;
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    ~cSides() {
        pixman_image_unref(a8);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cSides(const cSides&) = delete;
    cSides& operator=(const cSides&) = delete;

    void ClearAll() {
        coverage.Clear();
        cairo_surface_flush(surface);
        std::fill_n(cairo_image_surface_get_data(surface),
                    size_t(cairo_image_surface_get_stride(surface)) * kFrameHeight, uint8_t(0));
        cairo_surface_mark_dirty(surface);
        std::fill_n(reinterpret_cast<uint8_t*>(pixman_image_get_data(a8)),
                    size_t(pixman_image_get_stride(a8)) * kFrameHeight, uint8_t(0));
    }
    double OursCovered() const {
        double sum = 0;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            const uint16_t* row = coverage.Row(y);
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                sum += row[x];
            }
        }
        return sum / 65535.0;
    }
    // The largest difference of one pixel of an 8-bit buffer from ours rounded to 8 bits, in 1/255.
    int32_t A8MaxDifference(const uint8_t* data, int32_t stride) const {
        int32_t worst = 0;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            const uint16_t* row = coverage.Row(y);
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                const int32_t ours = (int32_t(row[x]) * 255 + 32767) / 65535;
                worst = std::max(worst, std::abs(ours - int32_t(data[size_t(y) * size_t(stride) + size_t(x)])));
            }
        }
        return worst;
    }
    int32_t CairoMaxDifference() {
        cairo_surface_flush(surface);
        return A8MaxDifference(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    }
    int32_t PixmanMaxDifference() const {
        return A8MaxDifference(reinterpret_cast<const uint8_t*>(pixman_image_get_data(a8)),
                               pixman_image_get_stride(a8));
    }
    static double A8Covered(const uint8_t* data, int32_t stride) {
        double sum = 0;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                sum += data[size_t(y) * size_t(stride) + size_t(x)];
            }
        }
        return sum / 255.0;
    }
    double CairoCovered() {
        cairo_surface_flush(surface);
        return A8Covered(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    }
    double PixmanCovered() const {
        return A8Covered(reinterpret_cast<const uint8_t*>(pixman_image_get_data(a8)), pixman_image_get_stride(a8));
    }
};

// Runs the three once into cleared buffers and records the covered sums, then times them in turns (the first of
// the three moves on each iteration); each iteration's time is ours.
template <class tOurs, class tCairo, class tPixman>
void RunThreeWays(benchmark::State& state, cSides& sides, tOurs&& ours, tCairo&& cairo, tPixman&& pixman) {
    sides.ClearAll();
    ours();
    cairo();
    pixman();
    const double oursCovered = sides.OursCovered();
    const double cairoCovered = sides.CairoCovered();
    const double pixmanCovered = sides.PixmanCovered();
    const int32_t cairoMaxDiff = sides.CairoMaxDifference();
    const int32_t pixmanMaxDiff = sides.PixmanMaxDifference();

    double totals[3] = {0, 0, 0};
    TimeThreeWaysInTurns(
        state, ours, [] {}, cairo, pixman, totals);
    state.counters["vs_cairo"] = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
    state.counters["vs_pixman"] = totals[0] > 0 ? totals[2] / totals[0] : 0.0;
    state.counters["covered_ours"] = oursCovered;
    state.counters["covered_cairo"] = cairoCovered;
    state.counters["covered_pixman"] = pixmanCovered;
    state.counters["cairo_diff_pct"] = oursCovered > 0 ? 100.0 * (cairoCovered - oursCovered) / oursCovered : 0.0;
    state.counters["pixman_diff_pct"] = oursCovered > 0 ? 100.0 * (pixmanCovered - oursCovered) / oursCovered : 0.0;
    state.counters["cairo_max_diff"] = cairoMaxDiff;
    state.counters["pixman_max_diff"] = pixmanMaxDiff;
}

void CairoPolygon(cairo_t* cr, const tPoints& points) {
    cairo_move_to(cr, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].first, points[i].second);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void BM_CoverageFillPolygon1000(benchmark::State& state) {
    const tPoints points = Flower();
    cShapePointList* list = CreatePointList(cWString(u"polygon"));
    for (const auto& [x, y] : points) {
        AddPlainPoint(list, x, y);
    }
    cSides sides;
    cTrapezoidCutter cutter;
    RunThreeWays(
        state, sides,
        [&] {
            benchmark::DoNotOptimize(RasterizePointList(&sides.context, list, 1));
            benchmark::ClobberMemory();
        },
        [&] {
            CairoPolygon(sides.cr, points);
            cairo_surface_flush(sides.surface);
            benchmark::ClobberMemory();
        },
        [&] {
            cutter.Cut(points);
            pixman_add_trapezoids(sides.a8, 0, 0, int(cutter.traps.size()), cutter.traps.data());
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kPolygonPoints);
    DeletePointList(list);
}
BENCHMARK(BM_CoverageFillPolygon1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CoverageFillEllipse1080p(benchmark::State& state) {
    constexpr double kCx = kFrameWidth / 2.0, kCy = kFrameHeight / 2.0, kRx = 960.0, kRy = 540.0;
    cShapePointList* list = CreatePointList(cWString(u"ellipse"));
    cSides sides;
    cTrapezoidCutter cutter;
    tPoints points;
    cairo_set_tolerance(sides.cr, kEllipseTolerance);
    RunThreeWays(
        state, sides,
        [&] {
            DeletePointList(list);
            list = CreatePointList(cWString(u"ellipse"));
            AddEllipseToPointList(list, kCx, kCy, kRx, kRy, 0.0);
            benchmark::DoNotOptimize(RasterizePointList(&sides.context, list, 1));
            benchmark::ClobberMemory();
        },
        [&] {
            cairo_save(sides.cr);
            cairo_translate(sides.cr, kCx, kCy);
            cairo_scale(sides.cr, kRx, kRy);
            cairo_arc(sides.cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
            cairo_restore(sides.cr);
            cairo_fill(sides.cr);
            cairo_surface_flush(sides.surface);
            benchmark::ClobberMemory();
        },
        [&] {
            EllipsePoints(points, kCx, kCy, kRx, kRy);
            cutter.Cut(points);
            pixman_add_trapezoids(sides.a8, 0, 0, int(cutter.traps.size()), cutter.traps.data());
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrameWidth) * kFrameHeight);
    DeletePointList(list);
}
BENCHMARK(BM_CoverageFillEllipse1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
