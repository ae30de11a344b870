// A stroke of the custom brush: 200 dabs of a 256 x 256 brush (a soft-edged coloured disc, premultiplied) along a
// 199-pixel path of a 1024 x 768 canvas, each dab scaled and turned by the pen's pressure, which rises from 0.5 to
// 0.75 along the stroke: the size curve gives scales 1.0 to 1.5 (Size 200 %), the angle curve turns of 180 to 270
// degrees. Ours runs the tool's real slots: BeginStroke and one Segment with spacing off, whose walk places a dab at
// every pixel of the path, each dab through the brush wrapper (mip-map quality, bilinear when enlarging) and the
// colour mode's image kernel, rows over the program's worker pool.
//
// Beside ours, in the same loop and in turns, pixman composes the same 200 stamps: the same brush image, for each dab
// the inverse of the same affine transform (the handle at the pen position, the same scale and turn) with the
// bilinear filter, PIXMAN_OP_OVER into an a8r8g8b8 canvas over the dab's bounding box, split into bands of rows over
// the same worker pool. Both sides do the same work: resample the brush through one affine map per dab and lay it
// over the canvas. threads:1 holds both sides to the calling thread. The time reported is ours (manual time);
// "vs_pixman" is pixman's time over ours (above 1: we are faster). "max_difference" is the largest channel difference
// between the two canvases after one dab each from the same start (the two round the bilinear weights and the
// composition differently, by a level or two); "dabs_per_s" is our rate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "document/custom_brush.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"

namespace {

constexpr int32_t kCustomCanvasWidth = 1024;
constexpr int32_t kCustomCanvasHeight = 768;
constexpr int32_t kCustomBrushSide = 256;
constexpr int32_t kCustomDabs = 200;
constexpr double kCustomStrokeX = 400.0;
constexpr double kCustomStrokeY = 384.0;
constexpr double kCustomPi = 3.14159265358979323846;

// The brush: a disc whose colour runs across it and whose edge fades over its outer quarter.
cRGBABlock* NewDiscBrush() {
    auto* image = new cRGBABlock(kCustomBrushSide, kCustomBrushSide);
    const double centre = kCustomBrushSide / 2.0;
    for (int32_t y = 0; y < kCustomBrushSide; ++y) {
        for (int32_t x = 0; x < kCustomBrushSide; ++x) {
            const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
            const double alpha = std::clamp((1.0 - r) * 4.0, 0.0, 1.0);
            const auto channel = [alpha](double v) { return uint8_t(std::lround(v * alpha * 255.0)); };
            image->At(x, y) = {channel(double(y) / kCustomBrushSide), channel(0.5),
                               channel(double(x) / kCustomBrushSide), uint8_t(std::lround(alpha * 255.0))};
        }
    }
    return image;
}

// The canvas both sides start from: an opaque grey ramp.
void FillCustomCanvas(cRGBABlock& canvas) {
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const uint8_t v = uint8_t(64 + (x + y) % 128);
            canvas.At(x, y) = {v, v, v, 255};
        }
}

cPenEvent CustomStrokeSample(double t) {
    cPenEvent sample(kCustomStrokeX + 199.0 * t, kCustomStrokeY);
    sample.buttons = 1;
    sample.pressureValid = 1;
    sample.pressure = 0.5 + 0.25 * t;
    return sample;
}

// One dab of pixman's side: the brush through the inverse of the dab's map, OVER the canvas, in bands.
struct cPixmanDabJob {
    pixman_image_t* source;
    pixman_image_t* destination;
    int32_t x, y, width, height, bands;
};

void PixmanDabBand(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cPixmanDabJob& job = *static_cast<const cPixmanDabJob*>(user);
    for (int32_t band = first; band <= last; ++band) {
        const int32_t top = job.y + job.height * band / job.bands;
        const int32_t bottom = job.y + job.height * (band + 1) / job.bands;
        pixman_image_composite32(PIXMAN_OP_OVER, job.source, nullptr, job.destination, job.x, top, 0, 0, job.x, top,
                                 job.width, bottom - top);
    }
}

// The dab at pen position (px, py), scale s and turn a (radians), the brush's handle (hx, hy) on the position: the
// brush pixel (X, Y) lands at (px, py) + s (c (X - hx) + n (Y - hy), c (Y - hy) - n (X - hx)), c = cos a, n = sin a.
void PixmanStamp(pixman_image_t* source, pixman_image_t* destination, double px, double py, double s, double a,
                 double hx, double hy) {
    const double c = std::cos(a);
    const double n = std::sin(a);
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_double_to_fixed(c / s);
    transform.matrix[0][1] = pixman_double_to_fixed(-n / s);
    transform.matrix[0][2] = pixman_double_to_fixed(hx - (c * px - n * py) / s);
    transform.matrix[1][0] = pixman_double_to_fixed(n / s);
    transform.matrix[1][1] = pixman_double_to_fixed(c / s);
    transform.matrix[1][2] = pixman_double_to_fixed(hy - (n * px + c * py) / s);
    pixman_image_set_transform(source, &transform);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const double X : {0.0, double(kCustomBrushSide)})
        for (const double Y : {0.0, double(kCustomBrushSide)}) {
            const double u = px + s * (c * (X - hx) + n * (Y - hy));
            const double v = py + s * (c * (Y - hy) - n * (X - hx));
            minX = std::min(minX, u);
            maxX = std::max(maxX, u);
            minY = std::min(minY, v);
            maxY = std::max(maxY, v);
        }
    const int32_t x0 = std::max(0, int32_t(std::floor(minX)) - 1);
    const int32_t y0 = std::max(0, int32_t(std::floor(minY)) - 1);
    const int32_t x1 = std::min(kCustomCanvasWidth, int32_t(std::ceil(maxX)) + 1);
    const int32_t y1 = std::min(kCustomCanvasHeight, int32_t(std::ceil(maxY)) + 1);
    if (x1 <= x0 || y1 <= y0)
        return;
    cPixmanDabJob job{source, destination, x0, y0, x1 - x0, y1 - y0, std::max(1, std::min(y1 - y0, 64))};
    nOS::RunParallelCallback(&PixmanDabBand, 0, job.bands - 1, &job);
}

// Args: threads (0 the pool, 1 the calling thread alone).
void BM_CustomBrushStroke(benchmark::State& state) {
    const bool alone = state.range(0) == 1;
    nOS::SetProcessorOverride(alone ? 1 : 0);

    auto* tool = AsCustomBrushTool(CreateCustomBrushTool());
    if (tool == nullptr) {
        state.SkipWithError("no custom brush tool");
        return;
    }
    cCustomBrushImage* brush = cCustomBrushImage::Create(kCustomBrushSide, kCustomBrushSide, 1.0, false);
    brush->SetStillImage(NewDiscBrush());
    ReplaceSourceBrush(tool, brush, 0, 0, 0);
    cCustomBrushParams& p = tool->brush;
    p.StepOn = 0;
    UpdateStep(tool);
    p.Size = 200.0;
    p.SubPixel = 1;
    p.ConSize->SetChannel(kConnectionPressure);
    p.ConAngle->SetChannel(kConnectionPressure);
    const double hx = p.CenterX;
    const double hy = p.CenterY;

    cRGBABlock start(kCustomCanvasWidth, kCustomCanvasHeight);
    FillCustomCanvas(start);
    cRGBABlock ours = cRGBABlock::CopyConstruct(start);
    cRGBABlock backup = cRGBABlock::CopyConstruct(start);
    cRGBABlock theirs = cRGBABlock::CopyConstruct(start);
    cPaintContext context{};
    context.width = kCustomCanvasWidth;
    context.height = kCustomCanvasHeight;
    context.currentImage = &ours;
    context.backupImage = &backup;
    context.pixelAspect = 1.0;
    context.tool = tool;

    pixman_image_t* pixmanBrush = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kCustomBrushSide, kCustomBrushSide,
        reinterpret_cast<uint32_t*>(GetCustomBrushFrame(brush, -1)->Pixels()), kCustomBrushSide * 4);
    pixman_image_set_filter(pixmanBrush, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_t* pixmanCanvas =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCustomCanvasWidth, kCustomCanvasHeight,
                                 reinterpret_cast<uint32_t*>(theirs.Pixels()), kCustomCanvasWidth * 4);

    const cPenEvent from = CustomStrokeSample(0.0);
    const cPenEvent to = CustomStrokeSample(1.0);
    auto runOurs = [&] {
        tool->BeginStroke(&context, from, 0);
        tool->Segment(&context, from, to, 1);
        tool->EndStroke(&context, to, 0);
        context.dirtyPending = 0;
    };
    auto runPixman = [&] {
        for (int32_t i = 0; i < kCustomDabs; ++i) {
            const cPenEvent sample = CustomStrokeSample(double(i) / (kCustomDabs - 1));
            const double scale = sample.pressure * p.Size * 0.01;
            const double angle = sample.pressure * 2.0 * kCustomPi;
            PixmanStamp(pixmanBrush, pixmanCanvas, sample.x, sample.y, scale, angle, hx, hy);
        }
    };
    // One dab each from the same start, compared: the stamps are the same but for rounding. (Over the whole stroke
    // each pixel is stamped about a hundred times, and the two round each composition their own way.)
    tool->BeginStroke(&context, from, 0);
    tool->Dab(&context, from, kToolDabFirst);
    tool->EndStroke(&context, from, 0);
    PixmanStamp(pixmanBrush, pixmanCanvas, from.x, from.y, from.pressure * p.Size * 0.01,
                from.pressure * 2.0 * kCustomPi, hx, hy);
    int32_t difference = 0;
    for (int32_t y = 0; y < kCustomCanvasHeight; ++y)
        for (int32_t x = 0; x < kCustomCanvasWidth; ++x) {
            const cRGBAPixel a = ours.At(x, y);
            const cRGBAPixel b = theirs.At(x, y);
            difference = std::max(
                {difference, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
    cRGBABlock::CopyPixelsTo(&start, &ours);
    cRGBABlock::CopyPixelsTo(&start, &theirs);
    const double ratio = TimeInTurns(state, runOurs, runPixman);
    pixman_image_unref(pixmanBrush);
    pixman_image_unref(pixmanCanvas);
    tool->Free(tool, 0);
    state.counters["vs_pixman"] = ratio;
    state.counters["max_difference"] = difference;
    state.counters["dabs_per_s"] =
        benchmark::Counter(double(kCustomDabs) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(alone ? "200 dabs, one thread" : "200 dabs");
    nOS::SetProcessorOverride(0);
}

} // namespace

BENCHMARK(BM_CustomBrushStroke)
    ->ArgsProduct({{0, 1}})
    ->ArgNames({"threads"})
    ->UseManualTime()
    ->Iterations(MeasuredOr(20))
    ->Unit(benchmark::kMillisecond);
