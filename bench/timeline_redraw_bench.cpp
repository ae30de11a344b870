// Redrawing the timeline's time bars of a clip of 100 Sequence layers of 2,000 frames each (exposures of four
// frames, unnamed images, so every exposure shows its number) in a time-bar column 1920 pixels wide, on one thread:
//  - "change": one frame of one layer changes (an exposure is broken and made again, alternately) and only that
//    layer's row is redrawn, as the timeline does for a layer's redraw request;
//  - "page": the view scrolls by one page (1920 pixels, walking through the clip and back) and every row in view is
//    redrawn: a page exposes every column, so nothing of the rows' old pixels can be kept. rows = 18 is a view of
//    1080 pixels (18 rows of 60), rows = 100 every row of the clip.
// Zoom 1 shows 48 frames per row, zoom 0.25 shows 192.
// Beside ours, in the same loop and into images of their own: pixman drawing the same rows - the same rectangles in
// the same colours (PIXMAN_OP_SRC boxes) and the same labels (each exposure's length and number) through its glyph
// cache holding the interface font's glyphs - all but the loop icons beside the bar's ends, which show on the first
// and last pages only. The rows both sides drew first are compared ("differing_pixels": pixels apart by more than one
// step in a channel). The time reported is ours (manual time); "vs_pixman" is pixman's total time over ours (above 1:
// we are faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "image/rgba_block.h"
#include "timeline/timeline_bar_drawing.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_view_state.h"

namespace {

constexpr int32_t kTimelineLayers = 100;
constexpr int32_t kTimelineFrames = 2000;
constexpr int32_t kExposure = 4;
constexpr int32_t kColumnWidth = 1920;
constexpr int32_t kRowHeight = 60; // an expanded row that is not the current one

struct cTimelineClip {
    cBenchClipLayers clip;
    std::vector<cLayer*> topDown;
};

// The clip, made once: every layer holds an image at frame 0 and exposures of kExposure frames.
cTimelineClip& TimelineClip() {
    static cTimelineClip made;
    static const bool ready = [] {
        if (!MakeBenchClip(
                made.clip, 64, 36, cWString(u"timeline"), kTimelineLayers, 0xffffffffu,
                [](cRGBABlock& image, int32_t layer) {
                    const uint32_t colour = 0xff000000u | uint32_t(layer * 2) << 16 | 0x4080;
                    image.Fill(&colour);
                },
                nullptr)) {
            return false;
        }
        for (cLayer* layer : made.clip.bottomUp) {
            for (int32_t f = 1; f < kTimelineFrames; ++f) {
                layer->InsertEmptyFrame(f - 1);
            }
            for (int32_t f = 1; f < kTimelineFrames; ++f) {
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

// Pixman's glyph cache holding the interface font's glyphs for the labels the rows show (digits and the dot): each
// glyph's coverage is taken once from our text renderer drawing it white on opaque black (per-channel coverage, as
// the renderer blends it), so that both sides draw the same glyphs at the same advances.
struct cPeerGlyphs {
    pixman_glyph_cache_t* cache = nullptr;
    std::vector<pixman_image_t*> images;
    std::vector<std::vector<uint32_t>> pixels;
    int32_t advances[128] = {};
    bool made = false;

    cPeerGlyphs() {
        cache = pixman_glyph_cache_create();
        pixman_glyph_cache_freeze(cache);
        for (const char16_t c : std::u16string(u"0123456789.")) {
            const char16_t text[2] = {c, 0};
            advances[c] = MeasureText(text, 1);
            cRGBABlock probe(64, 64);
            const uint32_t black = 0xff000000u;
            probe.Fill(&black);
            DrawTextLine(text, &probe, 0xffffffffu, 16, 40, 0, 0, 63, 63);
            int32_t x0 = 64, y0 = 64, x1 = -1, y1 = -1;
            for (int32_t y = 0; y < 64; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    const cRGBAPixel p = probe.Row(y)[x];
                    if ((p.r | p.g | p.b) != 0) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
                }
            }
            if (x1 < x0) {
                continue;
            }
            const int32_t w = x1 - x0 + 1;
            const int32_t h = y1 - y0 + 1;
            pixels.emplace_back(size_t(w * h));
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const cRGBAPixel p = probe.Row(y0 + y)[x0 + x];
                    const uint32_t alpha = std::max({p.r, p.g, p.b});
                    pixels.back()[size_t(y * w + x)] = alpha << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
                }
            }
            pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.back().data(), w * 4);
            pixman_image_set_component_alpha(image, 1);
            images.push_back(image);
            pixman_glyph_cache_insert(cache, this, reinterpret_cast<void*>(uintptr_t(c)), 16 - x0, 40 - y0, image);
        }
        pixman_glyph_cache_thaw(cache);
        made = images.size() == 11;
    }
    ~cPeerGlyphs() {
        pixman_glyph_cache_destroy(cache);
        for (pixman_image_t* image : images) {
            pixman_image_unref(image);
        }
    }
    // The text's width at the glyphs' advances.
    int32_t Width(const char* text, int32_t length) const {
        int32_t width = 0;
        for (int32_t i = 0; i < length; ++i) {
            width += advances[uint8_t(text[i]) & 127];
        }
        return width;
    }
    // The text with its left edge at x and its baseline at y, composed over the image in the solid source through a
    // component-alpha mask of the glyphs.
    void Draw(pixman_image_t* image, pixman_image_t* source, const char* text, int32_t length, int32_t x, int32_t y) {
        pixman_glyph_t glyphs[16];
        int32_t n = 0;
        pixman_glyph_cache_freeze(cache);
        for (int32_t i = 0; i < length; ++i) {
            const char c = text[i];
            const void* glyph = pixman_glyph_cache_lookup(cache, this, reinterpret_cast<void*>(uintptr_t(c)));
            if (glyph != nullptr && n < 16) {
                glyphs[n++] = {x, y, glyph};
            }
            x += advances[uint8_t(c) & 127];
        }
        pixman_box32_t box;
        pixman_glyph_get_extents(cache, n, glyphs, &box);
        pixman_composite_glyphs(PIXMAN_OP_OVER, source, image, PIXMAN_a8r8g8b8, 0, 0, box.x1, box.y1, box.x1, box.y1,
                                box.x2 - box.x1, box.y2 - box.y1, cache, n, glyphs);
        pixman_glyph_cache_thaw(cache);
    }
};

uint32_t Channel(uint32_t c, int32_t shift) {
    return (c >> shift) & 0xff;
}

uint32_t Brightened(uint32_t c) {
    auto up = [](uint32_t v) { return std::min<uint32_t>(v + 24, 255); };
    return (c & 0xff000000u) | up(Channel(c, 16)) << 16 | up(Channel(c, 8)) << 8 | up(Channel(c, 0));
}

uint32_t Lightened(uint32_t c) {
    auto up = [](uint32_t v) { return v < 127 ? v + 128 : 255u; };
    return (c & 0xff000000u) | up(Channel(c, 16)) << 16 | up(Channel(c, 8)) << 8 | up(Channel(c, 0));
}

// What pixman draws of a row: the same rectangles as our drawing (the background beside the bar, the outline and its
// light inner frame, the bevel's rows, the exposure separators and handles, the name ticks, the trim handles at the
// bar's ends), in the same colours, and the same labels (each exposure's length and its number with a dot) through
// pixman's glyph cache. It leaves out the loop icons beside the bar's ends (two small pictures on the first and last
// pages only).
void PixmanRow(pixman_image_t* image, const cBarRow& row, cPeerGlyphs& glyphs, pixman_image_t* text) {
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t s = row.mScroll;
    pixman_box32_t boxes[64];
    int32_t count = 0;
    uint32_t current = 0;
    auto fill = [&] {
        if (count == 0) {
            return;
        }
        pixman_color_t c;
        c.alpha = uint16_t((current >> 24) * 257);
        c.red = uint16_t(((current >> 16) & 0xff) * 257);
        c.green = uint16_t(((current >> 8) & 0xff) * 257);
        c.blue = uint16_t((current & 0xff) * 257);
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &c, count, boxes);
        count = 0;
    };
    // Boxes of one colour are gathered and filled together, in drawing order.
    auto box = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, kColumnWidth - 1);
        if (x1 < x0 || y1 < y0) {
            return;
        }
        if (colour != current || count == 64) {
            fill();
            current = colour;
        }
        boxes[count++] = {x0, y0, x1 + 1, y1 + 1};
    };
    const uint32_t line = GetSchemeColor(16);
    const uint32_t handle = GetSchemeColor(31);
    const uint32_t c = row.mGroupColour;
    const int32_t left = int32_t(row.mFirstFrame * w) - s;
    const int32_t right = int32_t((row.mLastFrame + 1.0) * w) - s;
    const uint32_t background = GetSchemeColor(row.mCurrent ? 44 : 45);
    box(0, 0, kColumnWidth - 1, 0, background);
    box(0, 1, left - 1, 40, background);
    box(right + 1, 1, kColumnWidth - 1, 40, background);
    box(0, 41, kColumnWidth - 1, kRowHeight - 2, background);
    box(0, kRowHeight - 1, kColumnWidth - 1, kRowHeight - 1, line);
    box(left, 1, right, 1, line);
    box(left, 40, right, 40, line);
    box(left, 1, left, 40, line);
    box(right, 1, right, 40, line);
    box(left + 1, 2, right - 1, 2, Lightened(c));
    box(left + 1, 39, right - 1, 39, Lightened(c));
    box(left + 1, 2, left + 1, 39, Lightened(c));
    box(right - 1, 2, right - 1, 39, Lightened(c));
    // The bevel: rows 3..20 from the brightened colour to the colour, rows 21..38 back.
    auto gradient = [&](int32_t y0, int32_t n, uint32_t from, uint32_t to) {
        for (int32_t j = 0; j < n; ++j) {
            const int32_t factor = j * 256 / n;
            uint32_t colour = 0;
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const int32_t a = int32_t(Channel(from, shift));
                const int32_t b = int32_t(Channel(to, shift));
                colour |= uint32_t(a + (((b - a) * factor) >> 8)) << shift;
            }
            box(left + 2, y0 + j, right - 2, y0 + j, colour);
        }
    };
    gradient(3, 18, Brightened(c), c);
    gradient(21, 18, c, Brightened(c));
    // Trim handles at the bar's ends, where they are in view.
    auto grip = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        const int32_t gx = x0 + (x1 - x0 + 1 - 3) / 2;
        box(gx, y0, gx, y1, line);
        box(gx + 2, y0, gx + 2, y1, line);
    };
    if (left - 10 < kColumnWidth && left > 0) {
        const int32_t x0 = left - 10, x1 = left - 1, y0 = 1, y1 = 40, middle = y0 + (y1 - y0) / 2;
        for (int32_t y = middle; y <= y1; ++y) {
            const int32_t l = std::max(x1 - (y - middle), x0);
            box(l, y, x1, y, handle);
            box(l, y, l, y, line);
        }
        box(x0, middle + (x1 - x0), x0, y1, line);
        box(x0, y1, x1, y1, line);
        grip(x0, x1, y1 - 4 - 5 + 1, y1 - 4);
    }
    if (right < kColumnWidth && right + 10 >= 0) {
        const int32_t x0 = right, x1 = right + 9, y0 = 1, y1 = 40, middle = y0 + (y1 - y0) / 2;
        for (int32_t y = y0; y <= middle; ++y) {
            const int32_t r = std::min(x0 + (middle - y), x1);
            box(x0, y, r, y, handle);
            box(r, y, r, y, line);
        }
        box(x1, y0, x1, middle - (x1 - x0), line);
        box(x0, y0, x1, y0, line);
        grip(x0, x1, y0 + 4, y0 + 8);
    }
    // The exposures: separators and handles at each start, the length at each end, the tick and number below.
    const int32_t a = left + 2;
    const int32_t first = std::max(0, int32_t(std::floor((-double(a) - w) / w)) - 1);
    struct cLabel {
        char text[12];
        int32_t length;
        int32_t x;
        int32_t y;
    };
    static std::vector<cLabel> labels;
    labels.clear();
    auto label = [&](int32_t number, bool dot, int32_t x, int32_t y, bool rightAligned) {
        cLabel made;
        made.length = int32_t(std::to_chars(made.text, made.text + 10, number).ptr - made.text);
        if (dot) {
            made.text[made.length++] = '.';
        }
        made.x = rightAligned ? x - glyphs.Width(made.text, made.length) : x;
        made.y = y;
        labels.push_back(made);
    };
    const int32_t ascent = GetTextRendererAscent();
    for (int32_t i = first / kExposure * kExposure; i <= kTimelineFrames; i += kExposure) {
        const int32_t x = a + int32_t(i * w);
        if (x + w < 0) {
            continue;
        }
        if (x >= kColumnWidth) {
            // The exposure that runs past the right edge shows its length when its last frame is in view.
            if (i > 0 && a + int32_t((i - 1) * w) < kColumnWidth) {
                label(kExposure, false, x - 2, 5 + ascent, true);
            }
            break;
        }
        if (i > 0) {
            box(x - 7, 31, x, 38, line);
            box(x - 6, 32, x - 1, 37, handle);
            label(kExposure, false, x - 2, 5 + ascent, true);
        }
        if (i < kTimelineFrames) {
            box(x, 3, x + 7, 10, line);
            box(x + 1, 4, x + 6, 9, handle);
            box(x, 3, x, 38, line);
            const int32_t nameX = left + int32_t(i * w);
            if (nameX >= 0 && nameX < kColumnWidth) {
                box(nameX, 40, nameX, 49, line);
                label(i / kExposure + 1, true, nameX + 2, 49, false);
            }
        }
    }
    fill();
    for (const cLabel& made : labels) {
        glyphs.Draw(image, text, made.text, made.length, made.x, made.y);
    }
}

// Args: zoom in percent, rows redrawn per page (0: the one-frame change), redraw kind.
void BM_TimelineRedraw(benchmark::State& state) {
    const double zoom = double(state.range(0)) / 100.0;
    const int32_t pageRows = int32_t(state.range(1));
    const bool change = pageRows == 0;
    nOS::SetProcessorOverride(1);
    SetUiScale(1);
    cTimelineClip& clip = TimelineClip();
    if (clip.topDown.size() != size_t(kTimelineLayers)) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    cMultiProject* project = clip.clip.clip;
    cTimelineViewState view;
    view.mZoom = zoom;
    const int32_t pageCount = int32_t(kTimelineFrames * nTimelineGeometry::FrameWidth(zoom)) / kColumnWidth;
    static cPeerGlyphs glyphs;
    if (!glyphs.made) {
        state.SkipWithError("the interface font's glyphs could not be made");
        return;
    }
    std::vector<std::unique_ptr<cRGBABlock>> rows;
    std::vector<std::unique_ptr<cRGBABlock>> peerRows;
    std::vector<pixman_image_t*> peerImages;
    for (int32_t i = 0; i < kTimelineLayers; ++i) {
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
    const uint32_t textColour = GetSchemeColor(17);
    const pixman_color_t textPaint = {uint16_t(((textColour >> 16) & 0xff) * 257),
                                      uint16_t(((textColour >> 8) & 0xff) * 257), uint16_t((textColour & 0xff) * 257),
                                      uint16_t((textColour >> 24) * 257)};
    pixman_image_t* text = pixman_image_create_solid_fill(&textPaint);
    auto peerRow = [&](int32_t index) {
        PixmanRow(peerImages[size_t(index)], MakeBarRow(project, clip.topDown[size_t(index)], view), glyphs, text);
    };
    // The view starts half-way through the clip; every row in view is drawn once.
    view.mHorizontalScroll = pageCount / 2 * kColumnWidth;
    const int32_t drawnRows = change ? 18 : pageRows;
    for (int32_t i = 0; i < drawnRows; ++i) {
        drawRow(i);
        peerRow(i);
    }
    // Both sides draw the same pixels: the pixels of the rows drawn so far that differ by more than one step of
    // rounding in a channel (the text blend's rounding differs by one) are counted.
    int64_t differing = 0;
    for (int32_t i = 0; i < drawnRows; ++i) {
        for (int32_t y = 0; y < kRowHeight; ++y) {
            const cRGBAPixel* mine = rows[size_t(i)]->Row(y);
            const cRGBAPixel* theirs = peerRows[size_t(i)]->Row(y);
            for (int32_t x = 0; x < kColumnWidth; ++x) {
                const int32_t d = std::max({std::abs(mine[x].r - theirs[x].r), std::abs(mine[x].g - theirs[x].g),
                                            std::abs(mine[x].b - theirs[x].b), std::abs(mine[x].a - theirs[x].a)});
                differing += d > 1 ? 1 : 0;
            }
        }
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
    pixman_image_unref(text);
    nOS::SetProcessorOverride(0);
    state.counters["vs_pixman"] = ratio;
    state.counters["differing_pixels"] = double(differing);
    state.SetItemsProcessed(int64_t(state.iterations()) * (change ? 1 : pageRows));
    state.SetLabel(change ? "change" : "page");
}

} // namespace

BENCHMARK(BM_TimelineRedraw)
    ->ArgsProduct({{100, 25}, {0, 18, 100}})
    ->ArgNames({"zoom%", "rows"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
