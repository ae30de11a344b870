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
// one update lock, up to the window. At the widest size most of the time is those copies through the toolkit's nested
// areas, not the grid's drawing. Nothing in the sheet or the steps favours a shortcut: every step is a plain arrow
// step through a full sheet, as a user scrolls it.
//
// Beside it, in the same loop and timed alike, pixman copies the whole visible area once (PIXMAN_OP_SRC from a picture
// of the area's size into a destination of that size): the least any redraw of that picture can cost, since every
// pixel of the area changes when the rows move. Both sides produce the same number of pixels of the same area, so the
// copy is a floor, not a peer (ours draws what pixman merely copies), and the table of ratios counts it as one.
// "vs_pixman_floor" is pixman's time over ours (below 1: the copy is faster), "ms" our time per step in milliseconds and "fits_4ms" 1 when a step takes
// 4 ms or less.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_screen.h"
#include "bench/internal/smoke_run.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "gui/interface_scale.h"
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

void BM_XSheetGridScroll(benchmark::State& state) {
    cSheetBench& bench = SheetBench(int32_t(state.range(0)), int32_t(state.range(1)));
    if (bench.gadget == nullptr || bench.gadget->GetAreaWindow()->mBackBuffer == nullptr) {
        state.SkipWithError("no grid");
        return;
    }
    cXSheetGadget3& gadget = *bench.gadget;
    cXSheetViewState* view = gadget.GetView();
    view->mSheetScrollY = 0;
    cSheetPixmanBlit peer(*gadget.GetAreaWindow()->mBackBuffer);
    const int32_t limit = std::max(gadget.GetContentHeight() - gadget.GetGridHeight(), 0);
    int32_t direction = 1;
    double ours = 0.0;
    double theirs = 0.0;
    TimeInTurnsWithReset(
        state,
        [&] {
            int32_t next = view->mSheetScrollY + direction * kSheetStep;
            if (next > limit || next < 0) {
                direction = -direction;
                next = view->mSheetScrollY + direction * kSheetStep;
            }
            gadget.ScrollVerticalTo(std::clamp(next, 0, limit));
        },
        [] {}, [&] { peer.Draw(); }, ours, theirs);
    state.counters["vs_pixman_floor"] = ours > 0.0 ? theirs / ours : 0.0;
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
