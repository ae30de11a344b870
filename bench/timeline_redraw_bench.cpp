// Redrawing the timeline's time bars of a clip of 100 Sequence layers of 2,000 frames each (exposures of four
// frames, unnamed images, so every exposure shows its number) in a time-bar column 1920 pixels wide, on one thread:
//  - "change": one frame of one layer changes (an exposure is broken and made again, alternately) and only that
//    layer's row is redrawn, as the timeline does for a layer's redraw request;
//  - "page": the view scrolls by one page (1920 pixels, walking through the clip and back) and every row in view is
//    redrawn: a page exposes every column, so nothing of the rows' old pixels can be kept. rows = 18 is a view of
//    1080 pixels (18 rows of 60), rows = 100 every row of the clip.
// Zoom 1 shows 48 frames per row, zoom 0.25 shows 192.
// Beside ours, in the same loop and into images of their own: pixman filling the same background, outline, bevel
// rows, exposure separators and handles of each redrawn row (PIXMAN_OP_SRC rectangles) - the rectangles of our
// drawing without its text (lengths and numbers), thumbnails and loop icons, which pixman does not draw. The time
// reported is ours (manual time); "vs_pixman" is pixman's total time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "timeline/timeline_bar_drawing.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_view_state.h"

namespace {

constexpr int32_t kLayers = 100;
constexpr int32_t kFrames = 2000;
constexpr int32_t kExposure = 4;
constexpr int32_t kColumnWidth = 1920;
constexpr int32_t kRowHeight = 60; // an expanded row that is not the current one

struct cTimelineClip {
    cBenchClipLayers clip;
    std::vector<cLayer*> topDown;
};

// The clip, made once: every layer holds an image at frame 0 and exposures of kExposure frames.
cTimelineClip& Clip() {
    static cTimelineClip made;
    static const bool ready = [] {
        if (!MakeBenchClip(
                made.clip, 64, 36, cWString(u"timeline"), kLayers, 0xffffffffu,
                [](cRGBABlock& image, int32_t layer) {
                    const uint32_t colour = 0xff000000u | uint32_t(layer * 2) << 16 | 0x4080;
                    image.Fill(&colour);
                },
                nullptr)) {
            return false;
        }
        for (cLayer* layer : made.clip.bottomUp) {
            for (int32_t f = 1; f < kFrames; ++f) {
                layer->InsertEmptyFrame(f - 1);
            }
            for (int32_t f = 1; f < kFrames; ++f) {
                if (f % kExposure != 0) {
                    layer->MakeExposure(f);
                }
            }
        }
        made.topDown.assign(made.clip.bottomUp.rbegin(), made.clip.bottomUp.rend());
        // No row is the current one: every row has the same height.
        made.clip.clip->mCurrentLayer = made.topDown.back();
        return true;
    }();
    (void)ready;
    return made;
}

// The rectangles pixman fills for a row: what our drawing fills of the background, the bar and its exposures.
void PixmanRow(pixman_image_t* image, const cBarRow& row) {
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t s = row.mScroll;
    std::vector<pixman_box32_t> boxes;
    auto fill = [&](uint32_t colour) {
        pixman_color_t c;
        c.alpha = uint16_t((colour >> 24) * 257);
        c.red = uint16_t(((colour >> 16) & 0xff) * 257);
        c.green = uint16_t(((colour >> 8) & 0xff) * 257);
        c.blue = uint16_t((colour & 0xff) * 257);
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &c, int(boxes.size()), boxes.data());
        boxes.clear();
    };
    auto box = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, kColumnWidth - 1);
        if (x1 >= x0 && y1 >= y0) {
            boxes.push_back({x0, y0, x1 + 1, y1 + 1});
        }
    };
    box(0, 0, kColumnWidth - 1, kRowHeight - 2);
    fill(GetSchemeColor(45));
    box(0, kRowHeight - 1, kColumnWidth - 1, kRowHeight - 1);
    fill(GetSchemeColor(16));
    const int32_t left = int32_t(row.mFirstFrame * w) - s;
    const int32_t right = int32_t((row.mLastFrame + 1.0) * w) - s;
    box(left, 1, right, 1);
    box(left, 40, right, 40);
    box(left, 1, left, 40);
    box(right, 1, right, 40);
    fill(GetSchemeColor(16));
    box(left + 1, 2, right - 1, 2);
    box(left + 1, 39, right - 1, 39);
    box(left + 1, 2, left + 1, 39);
    box(right - 1, 2, right - 1, 39);
    fill(0xffe0e0ff);
    for (int32_t y = 3; y <= 38; ++y) {
        box(left + 2, y, right - 2, y);
        fill(0xff000000u | uint32_t(y * 3) << 16 | 0x8080);
    }
    const int32_t a = left + 2;
    for (int32_t i = 0; i <= kFrames; i += kExposure) {
        const int32_t x = a + int32_t(i * w);
        if (x + w < 0) {
            continue;
        }
        if (x >= kColumnWidth) {
            break;
        }
        box(x, 3, x, 38);
        box(x, 3, x + 7, 10);
        box(x - 7, 31, x, 38);
        fill(GetSchemeColor(16));
        box(x + 1, 4, x + 6, 9);
        box(x - 6, 32, x - 1, 37);
        fill(GetSchemeColor(31));
    }
}

// Args: zoom in percent, rows redrawn per page (0: the one-frame change), redraw kind.
void BM_TimelineRedraw(benchmark::State& state) {
    const double zoom = double(state.range(0)) / 100.0;
    const int32_t pageRows = int32_t(state.range(1));
    const bool change = pageRows == 0;
    nOS::SetProcessorOverride(1);
    SetUiScale(1);
    cTimelineClip& clip = Clip();
    if (clip.topDown.size() != size_t(kLayers)) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    cMultiProject* project = clip.clip.clip;
    cTimelineViewState view;
    view.mZoom = zoom;
    const int32_t pageCount = int32_t(kFrames * nTimelineGeometry::FrameWidth(zoom)) / kColumnWidth;
    std::vector<std::unique_ptr<cRGBABlock>> rows;
    std::vector<std::unique_ptr<cRGBABlock>> peerRows;
    std::vector<pixman_image_t*> peerImages;
    for (int32_t i = 0; i < kLayers; ++i) {
        rows.push_back(std::make_unique<cRGBABlock>(kColumnWidth, kRowHeight));
        peerRows.push_back(std::make_unique<cRGBABlock>(kColumnWidth, kRowHeight));
        peerImages.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kColumnWidth, kRowHeight,
                                                      reinterpret_cast<uint32_t*>(peerRows.back()->Pixels()),
                                                      kColumnWidth * 4));
    }
    auto drawRow = [&](int32_t index) {
        const cLayer* layer = clip.topDown[size_t(index)];
        const cLayerBarFrames frames(layer);
        DrawLayerRow(*rows[size_t(index)], MakeBarRow(project, layer, view), &frames);
    };
    auto peerRow = [&](int32_t index) {
        PixmanRow(peerImages[size_t(index)], MakeBarRow(project, clip.topDown[size_t(index)], view));
    };
    // The view starts half-way through the clip; every row in view is drawn once.
    view.mHorizontalScroll = pageCount / 2 * kColumnWidth;
    const int32_t drawnRows = change ? 18 : pageRows;
    for (int32_t i = 0; i < drawnRows; ++i) {
        drawRow(i);
        peerRow(i);
    }
    // The changed frame: in view, in the middle of an exposure of a row in the middle of the view.
    const int32_t changedRow = 9;
    cLayer* changed = clip.topDown[changedRow];
    const int32_t changedFrame =
        nTimelineGeometry::FrameAtX(kColumnWidth / 2, nTimelineGeometry::FrameWidth(zoom), view.mHorizontalScroll) /
            kExposure * kExposure +
        2;
    int32_t page = pageCount / 2;
    int32_t step = 1;
    bool broken = false;
    auto ours = [&] {
        if (change) {
            if (broken) {
                changed->MakeExposure(changedFrame);
            } else {
                changed->BreakExposure(changedFrame);
            }
            broken = !broken;
            drawRow(changedRow);
            return;
        }
        if (page + step < 0 || page + step > pageCount - 1) {
            step = -step;
        }
        page += step;
        view.mHorizontalScroll = page * kColumnWidth;
        for (int32_t i = 0; i < pageRows; ++i) {
            drawRow(i);
        }
    };
    auto peer = [&] {
        if (change) {
            peerRow(changedRow);
            return;
        }
        for (int32_t i = 0; i < pageRows; ++i) {
            peerRow(i);
        }
    };
    const double ratio = TimeInTurns(state, ours, peer);
    if (broken) {
        changed->MakeExposure(changedFrame);
    }
    for (pixman_image_t* image : peerImages) {
        pixman_image_unref(image);
    }
    nOS::SetProcessorOverride(0);
    state.counters["vs_pixman"] = ratio;
    state.SetItemsProcessed(int64_t(state.iterations()) * (change ? 1 : pageRows));
    state.SetLabel(change ? "change" : "page");
}

} // namespace

BENCHMARK(BM_TimelineRedraw)
    ->ArgsProduct({{100, 25}, {0, 18, 100}})
    ->ArgNames({"zoom%", "rows"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
