// Repainting a 1920 x 1080 window area from a 1920 x 1080 picture through the view transform, as the project window
// does: at zoom 1 (nearest sampling is then a block copy per row), zoomed out to 0.37 (the picture centred in the
// window) and turned by 30 degrees about the window's centre, each with nearest and bilinear sampling, on 1 and 4
// threads. Beside ours, from the same picture and in the same loop, each timed alike and each into a destination of
// its own: OpenCV's warpAffine with the same matrix as an inverse map (INTER_NEAREST / INTER_LINEAR, transparent
// border, cv::setNumThreads to our count), moved by half a pixel on both ends so that it samples at the same points
// as ours (its pixel centres lie on whole numbers, ours and pixman's on halves), and pixman compositing the picture
// with the same transform (PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST / BILINEAR), split into 8 bands of rows per thread
// over the same worker pool (which hands them out as one contiguous run of bands per participant). Ours times the
// whole draw (its column tables where a row mixes, then runs of rows, a few per participant), OpenCV the whole warp call (its stripes
// over its TBB pool), pixman the banded composite only: its images and transform are made once before the loop.
// The time reported is ours (manual time); "vs_opencv" and "vs_pixman" are the peer's total time over ours (above 1:
// we are faster). The sides sample the same points with the same filter, so the pairs are fair; measured once inside
// the picture's area, "max_diff_<peer>" is the largest difference of one channel from ours and "diff_share_<peer>" the
// share of pixels that differ at all, in per cent: bilinear weights rounded each side's own way differ by a few units,
// and a nearest point that falls within rounding of a pixel's edge may take the neighbour on one side. At zoom 1 there
// is nothing to resample: ours and pixman both see that every point hits a pixel centre and copy rows, where OpenCV's
// warp maps and (bilinear) interpolates every pixel; that pair would measure a shortcut OpenCV lacks rather than the
// same work, so zoom 1 has no OpenCV pair. The zoom 1 rows (labelled "zoom1, a copy") therefore time one 8 MB copy on
// each side: a fair pair, bound by the cache's bandwidth, the same for both. With bilinear sampling our last column
// and last row of the picture are the mixes halfway between its last two (their points lie past the last centre and
// are pulled in), drawn the general way.
//
// BM_CanvasShown follows the picture at 100 % to the screen as the project window does once its frame has changed:
// the canvas drawing redraws the 1600 x 900 canvas of the window's overlay surface from the picture, and the surface
// shows the drawn area in the window's requester at the canvas's place (its overlay empty, as while painting without
// guides or handles). No window lies over the requester, so the surface writes the canvas straight into the
// framebuffer of a display back end that hands presented rectangles on without work of its own, as the X11 one does
// where the screen takes the framebuffer's bytes as they are (its framebuffer is then the server's image), and leaves
// the rectangle owed to the requester's back buffer, which takes it in when it is next used (repainted, dimmed,
// uncovered, drawn into): in the steady painting and playback path nothing uses it, so the canvas is copied twice,
// picture to canvas and canvas to screen. Beside it, pixman composes the picture into a canvas image of its own
// through the same matrix and filter (PIXMAN_OP_SRC, banded over the same pool) and blits that canvas into an image
// of the screen's size at the same place (pixman_blt): the same two copies. Both end with the same colours at the
// same screen pixels ("same_as_pixman" 1) from the same picture, so the pair is fair. With "overlay:1" a grid of
// opaque lines every 100 canvas pixels lies in the surface's overlay, as the guides or the grid do: ours composes it
// over the canvas row by row on the way to the screen, pixman composites it (PIXMAN_OP_OVER) onto its screen image
// after the blit; the grid is opaque, so both still show the same colours.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "bench/internal/bench_canvas.h"
#include "bench/internal/bench_screen.h"
#include "document/view/project_view.h"
#include "foundation/matrix.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "gui/requester.h"
#include "image/display_area.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"
#include "projectwindow/hud.h"
#include "shell/main_window.h"

namespace {

// A picture of valid premultiplied pixels from a seeded generator: smooth colour with translucent patches.
const cRGBABlock& DisplayPicture() {
    static cRGBABlock picture(kFrameWidth, kFrameHeight);
    static const bool filled = [] {
        uint32_t state = 4242;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                state = state * 214013u + 2531011u;
                const uint8_t a = ((x / 64 + y / 64) & 3) == 0 ? uint8_t(128 + ((state >> 16) & 63)) : 255;
                auto colour = [&](int32_t v) { return uint8_t((v & 255) * a / 255); };
                picture.At(x, y) = cRGBAPixel{colour(x), colour(y), colour(x + y), a};
            }
        }
        return true;
    }();
    (void)filled;
    return picture;
}

enum eView : int32_t { kZoom1, kZoom037, kTurned30 };
constexpr const char* kViewNames[] = {"zoom1, a copy", "zoom0.37", "turn30"};

// The window-to-picture transform of a view.
cTransform2D ViewTransform(eView view) {
    cTransform2D t;
    if (view == kZoom1)
        return t;
    const double zoom = view == kZoom037 ? 0.37 : 1.0;
    const double angle = view == kTurned30 ? 30.0 * 3.14159265358979323846 / 180.0 : 0.0;
    const double a = std::cos(angle) / zoom, b = -std::sin(angle) / zoom;
    const double d = std::sin(angle) / zoom, e = std::cos(angle) / zoom;
    // The window's centre shows the picture's centre.
    const double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0;
    t.current.Set(a, b, kFrameWidth / 2.0 - (a * cx + b * cy), d, e, kFrameHeight / 2.0 - (d * cx + e * cy), 0, 0, 1);
    return t;
}

struct cPixmanBands {
    pixman_image_t* source;
    pixman_image_t* destination;
    int32_t bands;
};

void PixmanBand(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cPixmanBands& job = *static_cast<const cPixmanBands*>(user);
    for (int32_t band = first; band <= last; ++band) {
        const int32_t top = kFrameHeight * band / job.bands;
        const int32_t bottom = kFrameHeight * (band + 1) / job.bands;
        pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.destination, 0, top, 0, 0, 0, top, kFrameWidth,
                                 bottom - top);
    }
}

// How two drawings differ over the destination pixels whose centre maps inside the picture by at least a pixel (where
// every side has drawn the same point; the sides treat the edge differently): the largest difference of one channel,
// and the share of those pixels that differ at all, in per cent.
struct cDrawingDifference {
    int32_t largest = 0;
    double share = 0.0;
};

cDrawingDifference CompareDrawings(const cRGBABlock& a, const cRGBABlock& b, const double* m) {
    cDrawingDifference difference;
    int64_t compared = 0, differing = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const double sx = m[0] * (x + 0.5) + m[1] * (y + 0.5) + m[2];
            const double sy = m[3] * (x + 0.5) + m[4] * (y + 0.5) + m[5];
            if (sx < 1.0 || sy < 1.0 || sx > kFrameWidth - 1.0 || sy > kFrameHeight - 1.0)
                continue;
            const cRGBAPixel p = a.At(x, y), q = b.At(x, y);
            int32_t largest = 0;
            for (const int32_t d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
                largest = std::max(largest, std::abs(d));
            difference.largest = std::max(difference.largest, largest);
            ++compared;
            differing += largest != 0;
        }
    }
    difference.share = compared > 0 ? 100.0 * double(differing) / double(compared) : 0.0;
    return difference;
}

// Args: view, bilinear (0/1), threads.
void BM_DisplayArea(benchmark::State& state) {
    const eView view = eView(state.range(0));
    const bool bilinear = state.range(1) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(2)));
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);

    const cRGBABlock& picture = DisplayPicture();
    // A destination of its own for each side: each was last written one iteration before, so none finds its
    // destination freshly in the cache because another side has just written it.
    cRGBABlock ours(kFrameWidth, kFrameHeight), openCVOutput(kFrameWidth, kFrameHeight),
        pixmanOutput(kFrameWidth, kFrameHeight);
    const cTransform2D transform = ViewTransform(view);
    const double* m = transform.current.m;

    cv::Mat sourceMat(kFrameHeight, kFrameWidth, CV_8UC4, picture.Pixels());
    cv::Mat destinationMat(kFrameHeight, kFrameWidth, CV_8UC4, openCVOutput.Pixels());
    // Our map takes the point (x + 0.5, y + 0.5) of pixel (x, y) and samples about source pixel centres at halves;
    // OpenCV's takes (x, y) and has its centres at whole numbers: the same map, moved half a pixel on both ends.
    const cv::Mat matrix = (cv::Mat_<double>(2, 3) << m[0], m[1], m[2] + 0.5 * (m[0] + m[1]) - 0.5, m[3], m[4],
                            m[5] + 0.5 * (m[3] + m[4]) - 0.5);
    const int flags = (bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST) | cv::WARP_INVERSE_MAP;

    pixman_image_t* pixmanSource = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, reinterpret_cast<uint32_t*>(picture.Pixels()), kFrameWidth * 4);
    pixman_image_t* pixmanDestination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                 reinterpret_cast<uint32_t*>(pixmanOutput.Pixels()), kFrameWidth * 4);
    pixman_transform_t pixmanTransform;
    pixman_transform_init_identity(&pixmanTransform);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            pixmanTransform.matrix[row][column] = pixman_double_to_fixed(m[row * 3 + column]);
    pixman_image_set_transform(pixmanSource, &pixmanTransform);
    pixman_image_set_filter(pixmanSource, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    cPixmanBands bands{pixmanSource, pixmanDestination, threads * 8};

    auto runOurs = [&] {
        nImage8::cDisplayAreaFLOAT::Draw(transform, &picture, &ours, 0, 0, kFrameWidth, kFrameHeight, bilinear ? 1 : 0,
                                         256);
    };
    auto runOpenCV = [&] {
        cv::warpAffine(sourceMat, destinationMat, matrix, destinationMat.size(), flags, cv::BORDER_TRANSPARENT);
    };
    auto runPixman = [&] { nOS::RunParallelCallback(&PixmanBand, 0, bands.bands - 1, &bands); };
    // Warm-up: workers started and caches filled on every side; the drawings compared once.
    const bool withOpenCV = view != kZoom1;
    runOurs();
    runOpenCV();
    runPixman();
    const cDrawingDifference openCVDifference = CompareDrawings(ours, openCVOutput, m);
    const cDrawingDifference pixmanDifference = CompareDrawings(ours, pixmanOutput, m);

    // The three sides in turns, the one that goes first rotating: none always runs right after another, so none
    // always finds the pool's workers (or OpenCV's) awake, or the caches as another left them.
    double totals[3] = {0.0, 0.0, 0.0};
    TimeThreeWaysInTurns(
        state, [&] { runOurs(); benchmark::ClobberMemory(); }, [] {},
        [&] {
            if (withOpenCV)
                runOpenCV();
            benchmark::ClobberMemory();
        }, [&] { runPixman(); benchmark::ClobberMemory(); }, totals);
    const double oursTotal = totals[0], openCVTotal = totals[1], pixmanTotal = totals[2];
    pixman_image_unref(pixmanSource);
    pixman_image_unref(pixmanDestination);
    nOS::SetProcessorOverride(0);
    if (withOpenCV) {
        state.counters["vs_opencv"] = oursTotal > 0 ? openCVTotal / oursTotal : 0.0;
        state.counters["max_diff_opencv"] = openCVDifference.largest;
        state.counters["diff_share_opencv"] = openCVDifference.share;
    }
    state.counters["vs_pixman"] = oursTotal > 0 ? pixmanTotal / oursTotal : 0.0;
    state.counters["max_diff_pixman"] = pixmanDifference.largest;
    state.counters["diff_share_pixman"] = pixmanDifference.share;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.SetLabel(kViewNames[view]);
}

// ---- The picture shown ------------------------------------------------------------------------------------------

// What the project window does with the drawing's changes: the canvas rectangle drawn marks the overlay surface, and
// the drawn area is then shown in the window's requester at the canvas's place (the window's canvas host does the
// same two steps).
class cShownCanvasHost : public cCanvasHost {
public:
    cShownCanvasHost(cHud* overlay, cAIRequester* window, int32_t x, int32_t y)
        : mOverlay(overlay), mWindow(window), mX(x), mY(y) {}
    void CanvasRectDrawn(int32_t x, int32_t y, int32_t width, int32_t height) override {
        mOverlay->MarkDirty(x, y, x + width - 1, y + height - 1);
    }
    void FlushCanvasRect(int32_t, int32_t, int32_t, int32_t) override { mOverlay->FlushPending(mWindow, mX, mY); }

private:
    cHud* mOverlay;
    cAIRequester* mWindow;
    int32_t mX;
    int32_t mY;
};

int64_t ShownWindowQuiet(cAIRequester*, uint32_t, void*) {
    return 1;
}

// The requester the canvas is shown in: frameless, over the whole screen, made once; null when it cannot be made.
cAIRequester* ShownWindow() {
    static cAIRequester* window = []() -> cAIRequester* {
        if (nBenchScreen::ScreenRecord() == nullptr)
            return nullptr;
        return CreateRequesterXY(0, 0, nBenchScreen::kScreenWidth, nBenchScreen::kScreenHeight,
                                 cAIRequester::kCreateFrameless, cWString(), ShownWindowQuiet);
    }();
    return window;
}

// Args: threads, overlay (0 empty, 1 a grid every 100 canvas pixels).
void BM_CanvasShown(benchmark::State& state) {
    using namespace nBenchCanvas;
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    const bool grid = state.range(1) != 0;
    cAIRequester* window = ShownWindow();
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (window == nullptr || backend == nullptr || window->mBackBuffer == nullptr) {
        state.SkipWithError("no screen or no window");
        return;
    }
    cAIRequester::BringToFront(window, false);
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    const cRGBABlock& picture = DisplayPicture();
    // The window's canvas, where the program has it, showing the picture at 100 %: its centre on the canvas's.
    const int32_t canvasX = window->mInnerLeft + nBenchScreen::kCanvasLeft;
    const int32_t canvasY = window->mInnerTop + nBenchScreen::kCanvasTop;
    cProjectView view;
    view.SetClipSize(kFrameWidth, kFrameHeight);
    view.SetCanvasSize(kCanvasWidth, kCanvasHeight);
    view.SetCentre(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    const cCanvasView canvasView = CanvasViewOf(view);
    cHud overlay(kCanvasWidth, kCanvasHeight);
    cShownCanvasHost host(&overlay, window, canvasX, canvasY);
    cCanvasDrawing drawing;
    drawing.SetHost(&host);
    drawing.SetCanvas(&overlay.Base());
    drawing.SetClipImage(&picture);
    drawing.SetView(canvasView);
    drawing.SetBackground(nBenchScreen::kCanvasBackground);
    drawing.RedrawAll(true);
    constexpr uint32_t kGridColour = 0xff00c0ff;
    if (grid)
        overlay.DrawGrid(cPoint2D(0, 0), 100, 100, cHudStyle(kGridColour));
    int32_t rect[4];
    CanvasBounds(canvasView.clipToCanvas, -1, -1, kFrameWidth + 2, kFrameHeight + 2, kCanvasWidth, kCanvasHeight, rect);

    // pixman: the picture composed into a canvas image of its own through the same matrix and filter, in bands over
    // the same pool, then the canvas blitted into an image of the screen's size at the same place.
    cRGBABlock pixmanCanvas(kCanvasWidth, kCanvasHeight);
    std::vector<uint32_t> pixmanScreen(size_t(nBenchScreen::kScreenWidth) * nBenchScreen::kScreenHeight, 0);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                                      reinterpret_cast<uint32_t*>(picture.Pixels()), kFrameWidth * 4);
    pixman_image_t* canvasImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCanvasWidth, kCanvasHeight,
                                 reinterpret_cast<uint32_t*>(pixmanCanvas.Pixels()), kCanvasWidth * 4);
    SetPixmanCanvasTransform(source, canvasView.canvasToClip, false);
    pixman_image_t* overlayImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCanvasWidth, kCanvasHeight,
                                 reinterpret_cast<uint32_t*>(overlay.OverlayImage().Pixels()), kCanvasWidth * 4);
    pixman_image_t* screenImage =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, nBenchScreen::kScreenWidth, nBenchScreen::kScreenHeight,
                                 pixmanScreen.data(), nBenchScreen::kScreenWidth * 4);
    cPixmanCanvasJob compose{
        source, canvasImage, rect[0], rect[1], rect[2], rect[3], std::max(1, std::min(rect[3], threads * 8))};
    const int32_t screenX = window->mX + canvasX, screenY = window->mY + canvasY;

    auto runOurs = [&] {
        drawing.RedrawClipRegion(0, 0, kFrameWidth, kFrameHeight, 0);
        int32_t pending[4];
        if (drawing.GetPendingRect(pending))
            host.FlushCanvasRect(pending[0], pending[1], pending[2], pending[3]);
        drawing.ClearPendingRect();
        benchmark::DoNotOptimize(backend->GetFrameBuffer().pixels);
    };
    auto runPixman = [&] {
        nOS::RunParallelCallback(&PixmanCanvasBand, 0, compose.bands - 1, &compose);
        pixman_blt(reinterpret_cast<uint32_t*>(pixmanCanvas.Pixels()), pixmanScreen.data(), kCanvasWidth,
                   nBenchScreen::kScreenWidth, 32, 32, rect[0], rect[1], screenX + rect[0], screenY + rect[1], rect[2],
                   rect[3]);
        if (grid)
            pixman_image_composite32(PIXMAN_OP_OVER, overlayImage, nullptr, screenImage, rect[0], rect[1], 0, 0,
                                     screenX + rect[0], screenY + rect[1], rect[2], rect[3]);
        benchmark::DoNotOptimize(pixmanScreen.data());
    };
    runPixman();
    runOurs();
    // The same colours at the same screen pixels (the framebuffer's fourth byte is not shown), over the canvas pixels
    // that show the picture (around it each side leaves what it had).
    const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
    bool same = frame.pixels != nullptr;
    int32_t inside[4];
    CanvasBounds(canvasView.clipToCanvas, 0.5, 0.5, kFrameWidth - 1, kFrameHeight - 1, kCanvasWidth, kCanvasHeight,
                 inside);
    for (int32_t y = inside[1]; same && y < inside[1] + inside[3]; ++y) {
        const uint8_t* shown = frame.Row(screenY + y);
        for (int32_t x = inside[0]; same && x < inside[0] + inside[2]; ++x)
            same = (uint32_t(shown[size_t(screenX + x) * 4]) | uint32_t(shown[size_t(screenX + x) * 4 + 1]) << 8 |
                    uint32_t(shown[size_t(screenX + x) * 4 + 2]) << 16) ==
                   (pixmanScreen[size_t(screenY + y) * nBenchScreen::kScreenWidth + size_t(screenX + x)] & 0xFFFFFFu);
    }
    const double ratio = TimeInTurns(state, runOurs, runPixman);
    pixman_image_unref(source);
    pixman_image_unref(canvasImage);
    pixman_image_unref(overlayImage);
    pixman_image_unref(screenImage);
    nOS::SetProcessorOverride(0);
    state.counters["vs_pixman"] = ratio;
    state.counters["same_as_pixman"] = same ? 1 : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * rect[2] * rect[3]);
    state.SetLabel(grid ? "100% shown, a grid over it" : "100% shown");
}

} // namespace

BENCHMARK(BM_DisplayArea)
    ->ArgsProduct({{kZoom1, kZoom037, kTurned30}, {0, 1}, {1, 4}})
    ->ArgNames({"view", "bilinear", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CanvasShown)
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->ArgNames({"threads", "overlay"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
