// Scrolling the exposure-sheet grid of a clip of 40 exposure-sheet layers of 2,000 frames each (a drawing every four
// frames, holds between them) in a grid gadget at scale 1 on a headless screen: 1900 x 1000 units (the whole width of
// a full-HD screen), 1200 x 600 (the layer panel docked along the bottom of such a screen, the grid taking the larger
// part of its split) and 800 x 500.
//
// BM_XSheetGridScroll: one step of the grid's scroll arrow (30 pixels, walking down through the sheet and back up),
// as the grid does it: the view state moves, the scrollers are updated, the frame ruler and every column in sight (26
// of the 40 at the widest) keep the rows they still show and draw the 30 rows uncovered, the sound column (notes strip
// and current row) is drawn again, the grid window's composed picture moves by the step and the columns' uncovered
// rows are composed into it, and the toolkit copies the changed part of each nested area out into its parent inside
// one update lock, up to the window. Nothing in the sheet or the steps favours a shortcut: every step is a plain
// arrow step through a full sheet, as a user scrolls it.
//
// Beside it, in the same loop and timed alike, cairo does the same step on one thread (bench/internal/
// bench_cairo_panel.h): a picture of the ruler, the sound column and the grid at the same size moves its rows by the
// step, then, clipped to the uncovered band, the ruler's rows (background, frame number right-aligned in the
// interface font, row line), and for every column in sight the same boxes as ours (background, the shaded bar as a
// linear gradient, its outline, the edge), each row's line (solid under a drawing, dashed under a hold) and the
// cell's label centred (the drawing's number, the held number under a hold, each measured as ours measures it); the
// sound column is filled whole, and the picture is copied out whole into a window of its size (ours copies only the
// changed parts, through its nested areas). Same rows, same boxes, same glyphs at the same size, so the pair is fair
// ("vs_cairo", cairo's time over ours, above 1: we are faster). pixman's copy of the whole area (PIXMAN_OP_SRC) stays
// beside it as the floor ("vs_pixman_floor", below 1: the copy is faster). "ms" is our time per step in
// milliseconds and "fits_4ms" 1 when a step takes 4 ms or less.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_cairo_panel.h"
#include "bench/internal/bench_screen.h"
#include "bench/internal/smoke_run.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "timeline/xsheet_grid.h"
#include "timeline/xsheet_model.h"

namespace {

constexpr int32_t kSheetLayers = 40;
constexpr int32_t kSheetFrames = 2000;
constexpr int32_t kSheetStep = 30;
constexpr double kSheetStepSeconds = 0.004;

int64_t SheetQuiet(cAIRequester*, uint32_t, void*) {
    return 1;
}

struct cSheetBench {
    cAIRequester* window = nullptr;
    std::unique_ptr<cXSheetGadget3> gadget;
};

// The benchmarks' screen (nBenchScreen), a document whose clip holds the sheet, and a grid gadget of the size in a
// window of its own, each made once and kept for the run; a null gadget when something cannot be made.
cSheetBench& SheetBench(int32_t width, int32_t height) {
    // Kept to the end of the process, as the program keeps its windows: nothing is torn down at exit.
    static auto* made = new std::map<std::pair<int32_t, int32_t>, cSheetBench>();
    static const bool ready = [] {
        if (!cDiskMap::IsOpen()) {
            SetPreferredTempFolder(cWString());
            cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        }
        if (nBenchScreen::ScreenRecord() == nullptr)
            return false;
        SetUiScale(1);
        auto* document = new cStoryboard(320, 180, 24.0, 1.0, 0, 0, false);
        if (document->GetDrawingAt(0) == nullptr)
            return false;
        document->GetDrawingAt(0)->Activate();
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr)
            return false;
        const int32_t frames = int32_t(MeasuredOr(kSheetFrames, 200));
        for (int32_t i = 0; i < kSheetLayers; ++i) {
            auto* layer = new cLayer(clip, 320, 180, cLayer::kTypeXSheet);
            layer->mCells.Clear();
            for (int32_t f = 0; f < frames; ++f) {
                layer->mCells.Append(f % 4 == 0 ? cWString::Format(u"%d", f / 4 + 1) : cWString(u"-"));
            }
            layer->mFirstFrame = 0;
            layer->mLastFrame = frames - 1;
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
        }
        clip->mCurrentLayer = clip->FirstLayer();
        clip->mCurrentFrame = 0;
        return true;
    }();
    cSheetBench& bench = (*made)[{width, height}];
    if (!ready || bench.window != nullptr)
        return bench;
    bench.window = CreateRequesterXY(0, 0, width + 10, height + 10, cAIRequester::kCreateFrameless, cWString(),
                                     SheetQuiet);
    if (bench.window == nullptr)
        return bench;
    cMultiProject* clip = GetCurrentProject();
    clip->mXSheetViewState.mSheetScrollY = 0;
    cIntRect rect;
    rect.Set(0, 0, width, height);
    bench.gadget = std::make_unique<cXSheetGadget3>(&GetXSheetColumns(*clip), bench.window, 1000, rect, 0);
    if (bench.gadget->GetAreaWindow() == nullptr)
        bench.gadget.reset();
    return bench;
}

// pixman's side: the area's picture copied whole into a destination of its size.
class cSheetPixmanBlit {
public:
    explicit cSheetPixmanBlit(const cRGBABlock& area)
        : mSource(area.mWidth, area.mHeight), mDestination(area.mWidth, area.mHeight) {
        cRGBABlock::CopyPixelsTo(&area, &mSource);
        mFrom = pixman_image_create_bits(PIXMAN_a8r8g8b8, mSource.mWidth, mSource.mHeight,
                                         reinterpret_cast<uint32_t*>(mSource.mPixels), mSource.mWidth * 4);
        mTo = pixman_image_create_bits(PIXMAN_a8r8g8b8, mDestination.mWidth, mDestination.mHeight,
                                       reinterpret_cast<uint32_t*>(mDestination.mPixels), mDestination.mWidth * 4);
    }
    ~cSheetPixmanBlit() {
        pixman_image_unref(mFrom);
        pixman_image_unref(mTo);
    }
    cSheetPixmanBlit(const cSheetPixmanBlit&) = delete;
    cSheetPixmanBlit& operator=(const cSheetPixmanBlit&) = delete;

    void Draw() {
        pixman_image_composite32(PIXMAN_OP_SRC, mFrom, nullptr, mTo, 0, 0, 0, 0, 0, 0, mSource.mWidth,
                                 mSource.mHeight);
    }

private:
    cRGBABlock mSource;
    cRGBABlock mDestination;
    pixman_image_t* mFrom = nullptr;
    pixman_image_t* mTo = nullptr;
};

// cairo's side: the same step drawn into a picture of the ruler, the sound column and the grid (see the header).
class cSheetCairoStep {
public:
    explicit cSheetCairoStep(cXSheetGadget3& gadget)
        : mGadget(gadget), mGridLeft(cXSheetGadget3::kRulerWidth + cXSheetGadget3::kSoundColumnWidth),
          mPanel(mGridLeft + gadget.GetGridWidth(), std::max(gadget.GetGridHeight(), 1)),
          mWindow(mPanel.Width(), mPanel.Height()), mWindowSurface(cCairoPanel::Wrap(mWindow)),
          mWindowCairo(cairo_create(mWindowSurface)) {
        const int32_t count = gadget.GetLayerCount();
        for (int32_t c = 0; c < count && gadget.GetColumnLeft(c) < gadget.GetGridWidth(); ++c) {
            const cLayer* layer = gadget.GetLayer(c);
            cColumn column{mGridLeft + gadget.GetColumnLeft(c), gadget.GetColumnWidth(c), {}, {}};
            std::string held = "-";
            for (int32_t i = 0; i < layer->mCells.Count(); ++i) {
                const bool hold = layer->mCells[i] == cWString(u"-");
                if (!hold)
                    held = cCairoPanel::Utf8(layer->mCells[i]);
                column.labels.push_back(held);
                column.holds.push_back(hold ? 1 : 0);
            }
            mColumns.push_back(std::move(column));
        }
        mBar = cairo_pattern_create_linear(0, 0, 1, 0);
        cairo_pattern_add_color_stop_rgb(mBar, 0.0, 0.38, 0.38, 0.38);
        cairo_pattern_add_color_stop_rgb(mBar, 1.0, 0.69, 0.69, 0.69);
        mPanel.Fill(0, 0, mPanel.Width() - 1, mPanel.Height() - 1, 0xFFD0D0D0u);
    }
    ~cSheetCairoStep() {
        cairo_pattern_destroy(mBar);
        cairo_destroy(mWindowCairo);
        cairo_surface_destroy(mWindowSurface);
    }
    cSheetCairoStep(const cSheetCairoStep&) = delete;
    cSheetCairoStep& operator=(const cSheetCairoStep&) = delete;

    void Step(int32_t scroll, int32_t shift) {
        const int32_t height = mPanel.Height();
        const int32_t rows = std::min(std::abs(shift), height);
        mPanel.MoveRows(shift);
        const int32_t bandTop = shift > 0 ? height - rows : 0;
        const int32_t h = mGadget.GetRowHeight();
        cairo_t* cr = mPanel.Cairo();
        cairo_save(cr);
        cairo_rectangle(cr, 0, bandTop, mPanel.Width(), rows);
        cairo_clip(cr);
        const int32_t firstFrame = (scroll + bandTop) / h;
        const int32_t lastFrame = (scroll + bandTop + rows - 1) / h;
        const int32_t ascent = GetTextRendererAscent();
        // The ruler.
        const int32_t rulerWidth = cXSheetGadget3::kRulerWidth;
        mPanel.Fill(0, bandTop, rulerWidth - 1, bandTop + rows - 1, 0xFFFFFFFFu);
        for (int32_t f = firstFrame; f <= lastFrame; ++f) {
            const int32_t top = f * h - scroll;
            const std::string label = std::to_string(f + 1);
            mPanel.Text(label, rulerWidth - 2 - int32_t(mPanel.TextWidth(label)), top + ascent + 1, 0xFF000000u);
            mPanel.Fill(0, top + h - 1, rulerWidth - 1, top + h - 1, 0xFF000000u);
        }
        mPanel.Fill(rulerWidth - 1, bandTop, rulerWidth - 1, bandTop + rows - 1, 0xFF333333u);
        cairo_restore(cr);
        // The sound column, whole.
        mPanel.Fill(rulerWidth, 0, mGridLeft - 1, height - 1, 0xFFE0E0E0u);
        mPanel.Fill(mGridLeft - 1, 0, mGridLeft - 1, height - 1, 0xFF333333u);
        cairo_save(cr);
        cairo_rectangle(cr, mGridLeft, bandTop, mPanel.Width() - mGridLeft, rows);
        cairo_clip(cr);
        cairo_set_line_width(cr, 1.0);
        const double dash[2] = {2.0, 2.0};
        for (const cColumn& column : mColumns) {
            const int32_t x = column.left;
            const int32_t w = column.width;
            const int32_t e = x + w - 4;
            mPanel.Fill(x, bandTop, x + w - 1, bandTop + rows - 1, 0xFFC8C8C8u);
            cairo_matrix_t matrix;
            cairo_matrix_init_scale(&matrix, 1.0 / double(std::max(w - 8, 1)), 1.0);
            cairo_matrix_translate(&matrix, -double(x + 4), 0.0);
            cairo_pattern_set_matrix(mBar, &matrix);
            cairo_set_source(cr, mBar);
            cairo_rectangle(cr, x + 3, bandTop, w - 7, rows);
            cairo_fill(cr);
            mPanel.Fill(x + 2, bandTop, x + 2, bandTop + rows - 1, 0xFF000000u);
            mPanel.Fill(e, bandTop, e, bandTop + rows - 1, 0xFF000000u);
            for (int32_t f = firstFrame; f <= lastFrame && f < int32_t(column.labels.size()); ++f) {
                const int32_t top = f * h - scroll;
                const bool hold = column.holds[size_t(f)] != 0;
                mPanel.Colour(0xFF000000u);
                if (hold)
                    cairo_set_dash(cr, dash, 2, 0.0);
                cairo_move_to(cr, x + 2, top + 0.5);
                cairo_line_to(cr, e + 1, top + 0.5);
                cairo_stroke(cr);
                if (hold)
                    cairo_set_dash(cr, nullptr, 0, 0.0);
                const std::string& label = column.labels[size_t(f)];
                mPanel.Text(label, x + (w - int32_t(mPanel.TextWidth(label))) / 2, top + 1 + ascent,
                            hold ? 0xFFFF64FFu : 0xFF000000u);
            }
            mPanel.Fill(x + w - 1, bandTop, x + w - 1, bandTop + rows - 1, 0xFF333333u);
        }
        cairo_restore(cr);
        mPanel.Flush();
        // Out into the window.
        cairo_set_source_surface(mWindowCairo, mPanel.Surface(), 0, 0);
        cairo_set_operator(mWindowCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(mWindowCairo);
        cairo_surface_flush(mWindowSurface);
    }

private:
    struct cColumn {
        int32_t left;
        int32_t width;
        std::vector<std::string> labels;
        std::vector<uint8_t> holds;
    };
    cXSheetGadget3& mGadget;
    int32_t mGridLeft;
    cCairoPanel mPanel;
    cRGBABlock mWindow;
    cairo_surface_t* mWindowSurface;
    cairo_t* mWindowCairo;
    cairo_pattern_t* mBar = nullptr;
    std::vector<cColumn> mColumns;
};

void BM_XSheetGridScroll(benchmark::State& state) {
    cSheetBench& bench = SheetBench(int32_t(state.range(0)), int32_t(state.range(1)));
    if (bench.gadget == nullptr || bench.gadget->GetAreaWindow()->mBackBuffer == nullptr) {
        state.SkipWithError("no grid");
        return;
    }
    cXSheetGadget3& gadget = *bench.gadget;
    cXSheetViewState* view = gadget.GetView();
    view->mSheetScrollY = 0;
    cSheetPixmanBlit floor(*gadget.GetAreaWindow()->mBackBuffer);
    cSheetCairoStep peer(gadget);
    const int32_t limit = std::max(gadget.GetContentHeight() - gadget.GetGridHeight(), 0);
    int32_t direction = 1;
    int32_t peerScroll = 0;
    int32_t peerDirection = 1;
    double ours = 0.0;
    double theirs = 0.0;
    double floorTime = 0.0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        int32_t next = view->mSheetScrollY + direction * kSheetStep;
        if (next > limit || next < 0) {
            direction = -direction;
            next = view->mSheetScrollY + direction * kSheetStep;
        }
        gadget.ScrollVerticalTo(std::clamp(next, 0, limit));
        const double mine = Since(start);
        ours += mine;
        state.SetIterationTime(mine);
        const tClock::time_point peerStart = tClock::now();
        int32_t peerNext = peerScroll + peerDirection * kSheetStep;
        if (peerNext > limit || peerNext < 0) {
            peerDirection = -peerDirection;
            peerNext = peerScroll + peerDirection * kSheetStep;
        }
        peerNext = std::clamp(peerNext, 0, limit);
        peer.Step(peerNext, peerNext - peerScroll);
        peerScroll = peerNext;
        theirs += Since(peerStart);
        const tClock::time_point floorStart = tClock::now();
        floor.Draw();
        floorTime += Since(floorStart);
    }
    state.counters["vs_cairo"] = ours > 0.0 ? theirs / ours : 0.0;
    state.counters["vs_pixman_floor"] = ours > 0.0 ? floorTime / ours : 0.0;
    state.counters["columns"] = std::min((gadget.GetGridWidth() + 69) / 70, kSheetLayers);
    const double perStep = state.iterations() > 0 ? ours / double(state.iterations()) : 0.0;
    state.counters["ms"] = perStep * 1000.0;
    state.counters["fits_4ms"] = perStep <= kSheetStepSeconds ? 1 : 0;
}
BENCHMARK(BM_XSheetGridScroll)
    ->Args({1900, 1000})
    ->Args({1200, 600})
    ->Args({800, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
