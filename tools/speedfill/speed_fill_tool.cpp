/*
 * Lays round capsules into the paint context's coverage buffer and turns that coverage into paint,
 * for a brush and an eraser that share one record type. The tool slots carry the flow: BeginStroke
 * notes the button, Dab and Segment raise coverage and mark dirty areas, CompositeRegion runs a
 * span kernel over them, and EndStroke commits and clears the coverage. The slots given a paint
 * context first look up its tool and do nothing if it is not one of these records. Script
 * arguments, presets, the options panel and the exclude functions edit the same radius, mode and
 * switch, so a change made while the panel is open is also written to its gadgets.
 */
#include "tools/speedfill/speed_fill_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/capsule_scan.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/outline_rasterizer.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/speed_fill_panel.h"
#include "tools/panel/tools_panel.h"
#include "tools/shapes/callback_tool.h"
#include "tools/speedfill/capsule_coverage.h"

namespace {

constexpr uint32_t kSpeedFillNameText = 11023364;
constexpr uint32_t kSpeedFillPaintLabelText = 23850;
constexpr uint32_t kSpeedFillEraseLabelText = 23856;
constexpr uint32_t kSpeedFillPanelTitleText = 23200;
constexpr uint32_t kSpeedFillSizeText = 23250;
constexpr uint32_t kSpeedFillSizeHelpText = 23450;
constexpr uint32_t kSpeedFillExcludeText = 11023250;
constexpr uint32_t kSpeedFillExcludeHelpText = 11023450;
constexpr uint32_t kSpeedFillResetText = 23258;
constexpr uint32_t kSpeedFillResetHelpText = 23458;
// Both heights follow from the row layout in SpeedFillRow. The brush's third row starts at 2 + 2 *
// 18 = 38 and ends at 53, inside 55; the eraser has no exclude row, so its second row ends at 20 +
// 15 = 35, inside 36. A further row needs a larger height here.
constexpr int32_t kSpeedFillBrushPanelHeight = 55;
constexpr int32_t kSpeedFillEraserPanelHeight = 36;
constexpr uint32_t kSpeedFillPaintMode = 0;
// The same number serves as the menu id, as the tool's drawingMode and as the selector given to
// GetToolSpanKernel, so the three uses have to change together.
constexpr uint32_t kSpeedFillEraseMode = 6;
constexpr uint32_t kSpeedFillModeEntryWord = 0xff000000;
// A bit mask tested against the buttons of the pen sample, not a button index.
constexpr uint32_t kSpeedFillSecondButton = 2;

// The one-entry drawing-mode lists of the two kinds: the localised label with the action of the first mode, and the
// script name. Built on first use and kept for the run, shared by every tool of the kind.
struct cSpeedFillModeList {
    cWString label;
    cWString name;
    char action[16] = "Drawing Mode 1";
    cAIMenuItem menu[2];
    cAIMenuItem names[2];

    // The menu entries point at this object's own label, name and action members. A copied or
    // moved list would still point into the old object, so the lists have to stay where they were
    // built.
    cSpeedFillModeList(uint32_t labelText, const char16_t* scriptName, uint32_t mode)
        : label(GetLocalizedText(labelText)), name(scriptName) {
        menu[0].label = &label;
        menu[0].labelColor = kSpeedFillModeEntryWord;
        menu[0].id = int32_t(mode);
        menu[0].actionName = action;
        names[0].label = &name;
        names[0].labelColor = kSpeedFillModeEntryWord;
        names[0].id = int32_t(mode);
    }
};

// Each tool keeps plain pointers to these arrays in modeList and modeList2, which is why they are
// static and no tool frees them. The first call builds both lists, whichever kind asks.
cSpeedFillModeList& SpeedFillModes(bool eraser) {
    static cSpeedFillModeList brush(kSpeedFillPaintLabelText, u"color", kSpeedFillPaintMode);
    static cSpeedFillModeList erase(kSpeedFillEraseLabelText, u"erase", kSpeedFillEraseMode);
    return eraser ? erase : brush;
}

// Gives null for a missing context as well as for a foreign tool, so callers need just the one
// test.
cSpeedFillTool* SpeedFillOf(cPaintContext* ctx) {
    return ctx != nullptr ? AsSpeedFillTool(ctx->tool) : nullptr;
}

// A non-null pointer is not enough, as the panel may have been closed since it was stored; the
// requester is asked as well.
bool SpeedFillPanelOpen(const cSpeedFillTool* tool) {
    return tool->panel != nullptr && IsRequesterValid(tool->panel);
}

double ClampSpeedFillRadius(double value) {
    // NaN has to be caught first: comparisons with NaN are false, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(value)) {
        return kSpeedFillMinimumRadius;
    }
    return std::clamp(value, kSpeedFillMinimumRadius, kSpeedFillMaximumRadius);
}

void ShowSpeedFillRadius(cSpeedFillTool* tool) {
    if (SpeedFillPanelOpen(tool)) {
        cAIRequester::SetStringGadgetText(tool->panel, kSpeedFillPanelRadius, cWString::Format(u"%.2f", tool->Radius));
    }
}

void ShowSpeedFillExclude(cSpeedFillTool* tool) {
    // The eraser's panel is built without the exclude toggle, so there is no gadget to update for
    // it.
    if (SpeedFillPanelOpen(tool) && tool->eraser == 0) {
        cAIRequester::SelectGadget(tool->panel, kSpeedFillPanelExclude, tool->ScribblesExclude != 0);
    }
}

// --- coverage -------------------------------------------------------------------------------------------------------

// The clearing of the coverage laid since the last commit: the pending area is committed to the backup image first.
void CommitSpeedFillStroke(cPaintContext* ctx, cSpeedFillTool* tool) {
    // CompositeRegion reads the coverage buffer, so the pending area has to be settled while the
    // buffer still holds the stroke. Clearing first would leave nothing to composite there.
    CommitMainDirtyRegion(ctx);
    if (tool->strokeBoxValid != 0) {
        if (ctx->coverage != nullptr && ctx->width > 0 && ctx->height > 0) {
            // The box was clipped to the context size at the time it was laid. Clipping again
            // against the present size keeps the fill inside the buffer if the size has changed
            // since.
            const int32_t x0 = std::max(tool->strokeX0, 0);
            const int32_t y0 = std::max(tool->strokeY0, 0);
            const int32_t x1 = std::min(tool->strokeX1, ctx->width - 1);
            const int32_t y1 = std::min(tool->strokeY1, ctx->height - 1);
            if (x0 <= x1 && y0 <= y1) {
                ctx->coverage->FillRect(x0, y0, x1, y1, 0);
            }
        }
        // Marks the four corners as meaningless; the next GrowSpeedFillBox then starts a new box
        // rather than joining the old one. This also makes a second commit in a row clear nothing.
        tool->strokeBoxValid = 0;
    }
}

// Joins an inclusive rectangle to the stroke box. The first rectangle after a clearing is taken as
// it is, because the corners still hold values from the stroke before.
void GrowSpeedFillBox(cSpeedFillTool* tool, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (tool->strokeBoxValid == 0) {
        tool->strokeX0 = x0;
        tool->strokeY0 = y0;
        tool->strokeX1 = x1;
        tool->strokeY1 = y1;
        tool->strokeBoxValid = 1;
        return;
    }
    tool->strokeX0 = std::min(tool->strokeX0, x0);
    tool->strokeY0 = std::min(tool->strokeY0, y0);
    tool->strokeX1 = std::max(tool->strokeX1, x1);
    tool->strokeY1 = std::max(tool->strokeY1, y1);
}

// The threshold row: a pixel more than half covered gets full coverage; every other keeps its value.
void ThresholdCoverageRow(int32_t x0, int32_t row, int32_t count, const float* coverage, cPaintContext* ctx,
                          void* user) {
    (void)user;
    // The scan may report rows and columns off the canvas; both are tested here, before the row
    // pointer is used and before each sample is written.
    if (ctx->coverage == nullptr || row < 0 || row >= ctx->height) {
        return;
    }
    uint16_t* samples = ctx->coverage->Row(row);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = x0 + i;
        // The limit is 127/255, about 0.498, so a pixel exactly half covered passes. Samples are
        // only ever raised to 65535, never added to, so overlapping capsules of one stroke do not
        // build up and a thin later pass cannot weaken an earlier one.
        if (x >= 0 && x < ctx->width && double(coverage[i]) > kSpeedFillCoverageThreshold) {
            samples[x] = 65535;
        }
    }
}

// Keeps the conversion to int32_t in range. A radius of 1000000 gives a margin of 1e12, far beyond
// an int32_t; held at 1e9 it still leaves room for the extra pixel the caller adds or takes away.
int32_t SpeedFillBound(double value) {
    return int32_t(std::clamp(value, -1.0e9, 1.0e9));
}

// Scans the capsule from a to b into the coverage buffer, then records the touched area twice: in
// the stroke box, for the later clearing, and as a dirty rectangle, for compositing. Both ends use
// the same radius, as pen pressure plays no part.
void SpeedFillSegment(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& b, int32_t first) {
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr || ctx->coverage == nullptr || ctx->width <= 0 || ctx->height <= 0) {
        return;
    }
    // A pen that has not moved would only lay the same disc again. A nonzero first lets a
    // zero-length segment through, which is how a single dab gets drawn.
    if (first == 0 && a.x == b.x && a.y == b.y) {
        return;
    }
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const double r = tool->Radius;
    if (!ScanCapsuleCoverage(a.x, a.y, r, b.x, b.y, r, ctx, tool->coverageSink, ThresholdCoverageRow, nullptr)) {
        return;
    }
    // The rectangle is generous: the square of the radius around the samples.
    const double m = std::max(r * r, 0.1);
    // The vertical reach is divided by the pixel aspect, in line with the radius itself.
    const double my = m / aspect;
    // For a dab at (100, 100) with radius 5 and aspect 1 the margin is 25, so the columns run from
    // 75 - 1 = 74 to 125 + 1 = 126. Below radius 1 the square is smaller than the radius, and the
    // extra pixel on each side is what keeps the disc's width inside the box.
    const int32_t x0 = std::max(0, SpeedFillBound(std::floor(std::min(a.x, b.x) - m)) - 1);
    const int32_t y0 = std::max(0, SpeedFillBound(std::floor(std::min(a.y, b.y) - my)) - 1);
    const int32_t x1 = std::min(ctx->width - 1, SpeedFillBound(std::ceil(std::max(a.x, b.x) + m)) + 1);
    const int32_t y1 = std::min(ctx->height - 1, SpeedFillBound(std::ceil(std::max(a.y, b.y) + my)) + 1);
    // A capsule wholly off the canvas leaves an empty range, which must not reach the stroke box.
    if (x0 > x1 || y0 > y1) {
        return;
    }
    GrowSpeedFillBox(tool, x0, y0, x1, y1);
    // The box corners are inclusive while the dirty rectangle takes a width and height, hence the
    // added one: columns 74 to 126 make 53.
    ctx->AddDirtyRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// A dab is a segment of no length. The flags arrive there as first, so flags of zero lay nothing.
void SpeedFillDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    SpeedFillSegment(ctx, sample, sample, flags);
}

void SpeedFillBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    // The button is sampled once, at the start, so pressing or releasing it later does not change
    // the stroke under way. The eraser leaves the field at zero.
    if (tool != nullptr && tool->eraser == 0) {
        tool->secondButton = (sample.buttons & kSpeedFillSecondButton) != 0 ? 1 : 0;
    }
}

void SpeedFillEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    if (cSpeedFillTool* tool = SpeedFillOf(ctx); tool != nullptr) {
        CommitSpeedFillStroke(ctx, tool);
    }
}

void SpeedFillContextChanged(cPaintContext* ctx, uint32_t reason) {
    // A change of this colour leaves the stroke and its coverage as they are; every other reason
    // commits the stroke.
    if (reason == kContextBPenColour) {
        return;
    }
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // The record may live on after it is replaced, so the pointers are set to null: the preview is
    // then made anew when needed, and SpeedFillFree does not delete the same objects twice.
    if (reason == kContextToolReplaced2) {
        delete tool->previewCache;
        tool->previewCache = nullptr;
        delete tool->coverageSink;
        tool->coverageSink = nullptr;
    }
    CommitSpeedFillStroke(ctx, tool);
}

const uint8_t* IdentityOpacityTable() {
    // The table is filled once, on the first call, and maps each opacity to itself (200 gives
    // 200), so the kernel applies the coverage without a curve.
    static const auto* table = [] {
        static uint8_t values[256];
        for (int32_t i = 0; i < 256; ++i) {
            values[i] = uint8_t(i);
        }
        return values;
    }();
    return table;
}

// Picks a kernel and a colour, then runs the kernel over the rectangle with the same coordinates
// in the coverage and in the image. The context's own kernel comes first, then the one for the
// tool's drawing mode; a brush stroke begun with the second button overrides both with the erase
// kernel.
void SpeedFillCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr || ctx->coverage == nullptr) {
        return;
    }
    tToolSpanKernel kernel = ctx->spanKernel;
    if (kernel == nullptr) {
        kernel = GetToolSpanKernel(int32_t(tool->drawingMode));
    }
    cToolSpanContext span = ctx->GetSpanContext();
    // The span keeps a pointer to this pixel, so it is declared outside the branch and lives until
    // the kernel has run.
    cRGBAPixel exclude{};
    if (tool->eraser == 0) {
        if (tool->secondButton != 0) {
            kernel = GetToolSpanKernel(int32_t(kSpeedFillEraseMode));
        }
        // Without an exclude colour on the current layer the span keeps the colour the context
        // gave it.
        if (tool->ScribblesExclude != 0 && GetSpeedFillExcludeColour(ctx, exclude)) {
            span.mColour = &exclude;
        }
    }
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, IdentityOpacityTable(), kernel);
}

// --- cursor preview -------------------------------------------------------------------------------------------------

struct cSpeedFillPreviewRow {
    cRGBABlock* image;
    cRGBAPixel colour;
};

// The colour row: a covered pixel takes the colour in proportion to its coverage.
void ColourCoverageRow(int32_t x0, int32_t row, int32_t count, const float* coverage, cPaintContext* ctx, void* user) {
    (void)ctx;
    const auto* paint = static_cast<const cSpeedFillPreviewRow*>(user);
    cRGBABlock& image = *paint->image;
    if (row < 0 || row >= image.Height()) {
        return;
    }
    cRGBAPixel* pixels = image.Row(row);
    const cRGBAPixel colour = paint->colour;
    // Blends from the old channel value towards the new one and rounds down: from 100 to 200 at
    // coverage 0.25 gives 125.
    auto mix = [](uint8_t to, uint8_t from, float c) {
        return uint8_t(std::floor((float(to) - float(from)) * c + float(from)));
    };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = x0 + i;
        const float c = coverage[i];
        // Written as a negated comparison so that a NaN coverage is skipped along with zero and
        // negative ones.
        if (x < 0 || x >= image.Width() || !(c > 0.0f)) {
            continue;
        }
        cRGBAPixel& p = pixels[x];
        if (c >= 1.0f) {
            p = colour;
        } else {
            p = cRGBAPixel{mix(colour.b, p.b, c), mix(colour.g, p.g, c), mix(colour.r, p.r, c), mix(255, p.a, c)};
        }
    }
}

// Draws the disc straight into the live image, shows it and puts the old pixels back, so the
// canvas is the same after each hover. The saved patch, the shown rectangle and the restored patch
// share one position and size.
void SpeedFillHover(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr || IsBrushDrawDisplayed() || ctx->currentImage == nullptr || ctx->aPenColour == nullptr) {
        return;
    }
    // Checked before the coordinates are converted to int32_t further down, where an infinite or
    // huge value would not fit.
    if (!(std::isfinite(sample.x) && std::isfinite(sample.y)) || std::fabs(sample.x) > 1e9 ||
        std::fabs(sample.y) > 1e9) {
        return;
    }
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    // Two pixels of room on each side of the disc: radius 5 with aspect 2 gives 2 * 5 + 4 = 14
    // wide and 10 / 2 + 4 = 9 high.
    const double wide = std::ceil(2.0 * tool->Radius + 4.0);
    const double high = std::ceil(2.0 * tool->Radius / aspect + 4.0);
    // Caps the size of the patch, so a very large radius simply shows no preview. The negated form
    // also rejects NaN.
    if (!(wide <= 16384.0 && high <= 16384.0)) {
        return;
    }
    const auto bw = int32_t(wide);
    const auto bh = int32_t(high);
    // The patch is kept between hovers and made again only when the radius or aspect changes its
    // size, so plain pointer movement allocates nothing here.
    if (tool->previewCache == nullptr || tool->previewCache->Width() != bw || tool->previewCache->Height() != bh ||
        !tool->previewCache->HasPixels()) {
        delete tool->previewCache;
        tool->previewCache = new (std::nothrow) cRGBABlock(bw, bh);
        if (tool->previewCache == nullptr || !tool->previewCache->HasPixels()) {
            delete tool->previewCache;
            tool->previewCache = nullptr;
            return;
        }
    }
    const int32_t left = int32_t(std::floor(sample.x)) - bw / 2;
    const int32_t top = int32_t(std::floor(sample.y)) - bh / 2;
    cRGBABlock& live = *ctx->currentImage;
    // The pixels have to be saved before the scan paints over them; this copy is the only source
    // for the restore.
    live.CopyRectTo(left, top, tool->previewCache, 0, 0, bw, bh);
    cSpeedFillPreviewRow paint{&live, *ctx->aPenColour};
    if (tool->eraser == 0 && tool->ScribblesExclude != 0) {
        // The result can be ignored: on failure the function leaves its argument alone, so the pen
        // colour set just above stays in use.
        GetSpeedFillExcludeColour(ctx, paint.colour);
    }
    LockTools();
    ScanCapsuleCoverage(sample.x, sample.y, tool->Radius, sample.x, sample.y, tool->Radius, ctx, tool->coverageSink,
                        ColourCoverageRow, &paint);
    // Has to run between the scan and the restore, while the live image still holds the preview.
    ctx->SetFeedbackRect(left, top, bw, bh);
    tool->previewCache->CopyRectTo(0, 0, &live, left, top, bw, bh);
    UnlockTools();
}

// --- the record -----------------------------------------------------------------------------------------------------

struct cSpeedFillMaskSpan {
    cMask16Block* mask;
};

void StoreSpeedFillMaskSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* user) {
    cMask16Block& mask = *static_cast<cSpeedFillMaskSpan*>(user)->mask;
    if (row < 0 || row >= mask.mHeight) {
        return;
    }
    uint16_t* samples = mask.Row(row);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = column + i;
        if (x >= 0 && x < mask.mWidth) {
            // Widens 8-bit coverage to the full 16-bit range: 255 * 257 = 65535 and 0 stays 0.
            samples[x] = uint16_t(coverage[i] * 257);
        }
    }
}

// Renders one antialiased disc into a new square mask, which the tool does not keep. Unlike the
// stroke it applies no threshold and no pixel aspect. Null means the size was out of range or
// memory ran out.
cMask16Block* SpeedFillGetDabMask(cTool* base) {
    const double radius = static_cast<cSpeedFillTool*>(base)->Radius;
    // Radius 5 gives a side of 13 and a centre at 6.5, so the disc runs from 1.5 to 11.5. With a
    // fractional radius the truncation takes less than one pixel, which still leaves more than
    // half a pixel free on the far side.
    const double side = std::trunc(2.0 * radius + 3.0);
    if (!(side >= 1.0) || side > 65536.0) {
        return nullptr;
    }
    const auto n = int32_t(side);
    auto* mask = new (std::nothrow) cMask16Block(n, n, 1);
    if (mask == nullptr || !mask->HasSamples()) {
        delete mask;
        return nullptr;
    }
    mask->Clear();
    std::vector<uint8_t> buffer(size_t(n) * 2 + 64, 0);
    cSpeedFillMaskSpan span{mask};
    const double centre = radius + 1.5;
    ScanCapsuleRows(nullptr, centre, centre, radius, centre, centre, radius, StoreSpeedFillMaskSpan, buffer.data(),
                    &span);
    return mask;
}

int32_t SpeedFillGetLabel(cTool* base, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::snprintf(buffer, size_t(size), "%.1f", static_cast<cSpeedFillTool*>(base)->Radius);
    return 1;
}

void StepSpeedFillRadius(cPaintContext* ctx, int32_t which, double step) {
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    // The radius is the one parameter that can be stepped, at index 0; other indices are ignored.
    if (tool == nullptr || which != 0) {
        return;
    }
    // The lower limit can shift the steps: from 0.5 a decrease is held at 0.1, and the next
    // increase gives 0.6, not 0.5.
    tool->Radius = ClampSpeedFillRadius(tool->Radius + step);
    ShowSpeedFillRadius(tool);
}

void SpeedFillIncrease(cPaintContext* ctx, int32_t which) {
    StepSpeedFillRadius(ctx, which, 0.5);
}

void SpeedFillDecrease(cPaintContext* ctx, int32_t which) {
    StepSpeedFillRadius(ctx, which, -0.5);
}

// The adjuster calls back with the tool pointer it was given at the start, so the cast relies on
// SpeedFillAdjustInteractive having passed a speed-fill record.
void SetSpeedFillRadiusFromDrag(cTool* base, double value) {
    auto* tool = static_cast<cSpeedFillTool*>(base);
    tool->Radius = ClampSpeedFillRadius(value);
    ShowSpeedFillRadius(tool);
}

int32_t SpeedFillAdjustInteractive(cPaintContext* ctx, int32_t flags) {
    (void)flags;
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr) {
        return 0;
    }
    return BeginInteractiveAdjust(SetSpeedFillRadiusFromDrag, tool, kSpeedFillMinimumRadius, kSpeedFillMaximumRadius,
                                  tool->Radius)
               ? 1
               : 0;
}

// Compares settings alone. The stroke box, the button, the panel and the caches are working state
// and do not make two tools differ.
bool SpeedFillEquals(const cTool* base, const cTool* other) {
    if (base == other) {
        return true;
    }
    if (ToolHeadersDiffer(base, other)) {
        return false;
    }
    const auto* a = static_cast<const cSpeedFillTool*>(base);
    const auto* b = static_cast<const cSpeedFillTool*>(other);
    if (a->Radius != b->Radius) {
        return false;
    }
    // The exclude switch has no effect on an eraser, so a difference there does not count.
    return a->eraser != 0 || a->ScribblesExclude == b->ScribblesExclude;
}

void SpeedFillFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cSpeedFillTool*>(base);
    // An open panel no longer reaches any tool.
    if (SpeedFillPanelOpen(tool)) {
        // The panel can outlive the tool, so its user data is cleared before the record is
        // deleted.
        cAIRequester::SetUserData(tool->panel, nullptr);
        if (tool->panel == GetToolsPanelArea()) {
            RemoveToolsPanelGadgets();
        }
    }
    tool->panel = nullptr;
    delete tool->previewCache;
    delete tool->coverageSink;
    // The name is released through the record, so this has to come before the delete.
    ReleaseToolDisplayName(tool);
    delete tool;
}

int32_t SpeedFillResetDefaults(cTool* base) {
    auto* tool = static_cast<cSpeedFillTool*>(base);
    tool->Radius = kSpeedFillDefaultRadius;
    tool->ScribblesExclude = 0;
    RefreshSpeedFillPanel(tool);
    ToolContextChanged(kContextGradient);
    // The tool in use changes its mode with the usual notices; any other tool simply takes its list's first mode.
    if (base == GetCurrentTool()) {
        // A negative code means there is no default mode to take, and the present mode then stays.
        SelectDefaultDrawingMode();
    } else if (const int32_t code = GetToolDefaultDrawingMode(base); code >= 0) {
        base->drawingMode = uint32_t(code);
    }
    return 1;
}

// Writes the radius, rounded to two decimals, and the mode number. The exclude switch is not part
// of a preset, so loading one leaves it as it was.
int32_t SpeedFillSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    const auto* tool = static_cast<const cSpeedFillTool*>(base);
    SetConfigFileString(file, section, cWString(u"Radius"), cWString::Format(u"%.2f", tool->Radius));
    SetConfigFileString(file, section, cWString(u"Mode"), cWString::Format(u"%d", int32_t(tool->drawingMode)));
    return 1;
}

int32_t SpeedFillLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cSpeedFillTool*>(base);
    const cWString radius =
        GetConfigFileString(file, section, cWString(u"Radius"), cWString::Format(u"%.2f", tool->Radius));
    const double value = nWideText::ReadDouble(radius.Text());
    // A damaged value is no radius: the tool keeps its own.
    if (std::isfinite(value)) {
        tool->Radius = value;
    }
    const cWString mode =
        GetConfigFileString(file, section, cWString(u"Mode"), cWString::Format(u"%d", int32_t(tool->drawingMode)));
    tool->drawingMode = uint32_t(nWideText::ReadLong(mode.Text()));
    RefreshSpeedFillPanel(tool);
    return 1;
}

// --- script arguments -----------------------------------------------------------------------------------------------

bool SpeedFillKeyIs(const cWString& key, const char16_t* keyword, size_t count) {
    return nWideText::CompareNoCase(key.Text(), keyword, count) == 0;
}

cWString SpeedFillModePart(const cTool* tool) {
    return cWString::Format(u"mode \"%ls\" ", GetToolDrawingModeName(tool).Text());
}

// Applies the arguments and collects in answer the settings as they were before each change, in
// the same keyword form the parser reads. The old value therefore has to be added before the new
// one is set.
void SpeedFillParseScriptArgs(cTool* base, const cWString& arguments, cWString& answer) {
    auto* tool = static_cast<cSpeedFillTool*>(base);
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();
    // A leading number sets the radius without a keyword. For "12.5 mode erase" the answer starts
    // with the old size, the radius becomes 12.5 and four characters are removed, leaving the mode
    // pair for the loop. This short form is held between 0.5 and 100, while the size keyword uses
    // the wider limits of ClampSpeedFillRadius.
    if (!text.IsEmpty() && nWideText::IsDigit(text[0])) {
        answer += cWString::Format(u"size %.2f ", tool->Radius);
        const char16_t* end = text.Text();
        const double value = nWideText::ReadDouble(text.Text(), &end);
        tool->Radius = std::isnan(value) ? kSpeedFillMinimumStepRadius
                                         : std::clamp(value, kSpeedFillMinimumStepRadius, kSpeedFillMaximumScriptRadius);
        ShowSpeedFillRadius(tool);
        // The number is taken off whole, fraction included: a ".5" left behind would be read as a keyword and swallow
        // the word after it.
        text.Remove(0, int32_t(end - text.Text()));
    }
    cWString rest = text;
    rest.TrimLeft();
    // The word counts only when it is all that remains. The answer is then the full state of the
    // tool, led by its command name, and nothing more is parsed.
    if (rest.EqualsNoCase(u"backup")) {
        answer = cWString(tool->eraser != 0 ? u"cv_speedfilleraser " : u"cv_speedfillbrush ");
        answer += SpeedFillModePart(tool);
        answer += cWString::Format(u"size %f ", tool->Radius);
        if (tool->eraser == 0) {
            answer += cWString::Format(u"exclude %d ", int32_t(tool->ScribblesExclude));
        }
        return;
    }
    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        // Words are taken in pairs, a keyword and its value. This holds for reset too, so the word
        // after it is consumed. Unknown keywords are dropped together with their values.
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (key.IsEmpty()) {
            continue;
        }
        if (key.EqualsNoCase(u"reset")) {
            tool->ResetDefaults(tool);
        } else if (key.EqualsNoCase(u"mode")) {
            answer += SpeedFillModePart(tool);
            tool->SetDrawingModeByName(value);
        } else if (SpeedFillKeyIs(key, u"size", 4)) {
            answer += cWString::Format(u"size %f ", tool->Radius);
            tool->Radius = ClampSpeedFillRadius(nWideText::ReadDouble(value.Text()));
            ShowSpeedFillRadius(tool);
        } else if (tool->eraser == 0 && SpeedFillKeyIs(key, u"exclude", 5)) {
            answer += cWString::Format(u"exclude %d ", int32_t(tool->ScribblesExclude));
            // Any nonzero number turns the switch on; it is stored as 1 so that SpeedFillEquals
            // can compare the fields directly.
            tool->ScribblesExclude = nWideText::ReadLong(value.Text()) != 0 ? 1 : 0;
            ShowSpeedFillExclude(tool);
        }
    }
}

// --- the panel ------------------------------------------------------------------------------------------------------

cIntRect SpeedFillRow(int32_t row, int32_t x, int32_t width) {
    // Rows are 18 apart and 15 high, starting at 2: row 1 begins at 20 and ends at 35, leaving a
    // gap of 3 before row 2.
    return cIntRect{false, x, 2 + row * 18, width, 15};
}

void SpeedFillBuildPanel(cPaintContext* ctx) {
    cSpeedFillTool* tool = SpeedFillOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // A panel that is already open is brought to the front, not built a second time.
    if (SpeedFillPanelOpen(tool)) {
        if (cAIRequester* window = GetToolsPanelWindow(); window != nullptr) {
            cAIRequester::Raise(window, false);
        }
        return;
    }
    const bool brush = tool->eraser == 0;
    cAIRequester* panel = OpenBrushPanel(brush ? kSpeedFillBrushPanelHeight : kSpeedFillEraserPanelHeight,
                                         SpeedFillPanelEvent, ctx);
    if (panel == nullptr) {
        return;
    }
    // Stored at once, so that later changes of the radius or the switch reach the gadgets through
    // SpeedFillPanelOpen.
    tool->panel = panel;
    cAIRequester::SetTitle(panel, cWString::Format(u"%ls : %ls", GetLocalizedText(kSpeedFillPanelTitleText).Text(),
                                                   GetToolDisplayName(tool).Text()));
    panel->AddText(kSpeedFillPanelRadiusLabel, SpeedFillRow(0, 2, 58), GetLocalizedText(kSpeedFillSizeText));
    panel->AddStringGadget(kSpeedFillPanelRadius, SpeedFillRow(0, 62, 72), cWString::Format(u"%.2f", tool->Radius));
    panel->SetGadgetHelp(kSpeedFillPanelRadius, GetLocalizedText(kSpeedFillSizeHelpText), cWString());
    panel->AddGadgetKind14(kSpeedFillPanelRadiusStep, SpeedFillRow(0, 136, 52), cWString());
    // The reset button takes the next free row: row 2 for the brush, below the exclude toggle, and
    // row 1 for the eraser.
    int32_t row = 1;
    if (brush) {
        panel->AddText(kSpeedFillPanelExcludeLabel, SpeedFillRow(row, 2, 58), GetLocalizedText(kSpeedFillExcludeText));
        panel->AddToggleGadget(kSpeedFillPanelExclude, SpeedFillRow(row, 62, 18), cWString(),
                               tool->ScribblesExclude != 0);
        panel->SetGadgetHelp(kSpeedFillPanelExclude, GetLocalizedText(kSpeedFillExcludeHelpText),
                             cWString(u"ToggleScribblesExclude"));
        ++row;
    }
    panel->AddActionButton(kSpeedFillPanelReset, SpeedFillRow(row, 106, 82), GetLocalizedText(kSpeedFillResetText));
    panel->SetGadgetHelp(kSpeedFillPanelReset, GetLocalizedText(kSpeedFillResetHelpText), cWString(u"ResetTool"));
}

// Declared early because the calls form a ring: a new record needs its slots, the slots include
// SpeedFillClone, and cloning makes a new record.
void FillSpeedFillSlots(cSpeedFillTool* tool);

cSpeedFillTool* NewSpeedFillRecord(bool eraser) {
    // The braces zero the panel, both owned pointers and the stroke box flag, which the null and
    // validity tests elsewhere depend on.
    auto* tool = new (std::nothrow) cSpeedFillTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // The base is set up first, so that the slots and mode lists written below it are the ones
    // that stand.
    InitToolBase(tool);
    tool->eraser = eraser ? 1 : 0;
    FillSpeedFillSlots(tool);
    cSpeedFillModeList& modes = SpeedFillModes(eraser);
    tool->modeList = modes.menu;
    tool->modeList2 = modes.names;
    tool->Radius = kSpeedFillDefaultRadius;
    return tool;
}

// Copies the settings and leaves the rest as a new record has it. The preview patch and the
// coverage sink are owned and deleted by each tool, so sharing them would free them twice; the
// panel stays with the source.
cTool* SpeedFillClone(const cTool* base) {
    const auto* source = static_cast<const cSpeedFillTool*>(base);
    cSpeedFillTool* copy = NewSpeedFillRecord(source->eraser != 0);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->kind = source->kind;
    SetToolDisplayName(copy, GetToolDisplayName(source));
    copy->Radius = source->Radius;
    copy->drawingMode = source->drawingMode;
    copy->ScribblesExclude = source->eraser == 0 ? source->ScribblesExclude : 0;
    return copy;
}

void FillSpeedFillSlots(cSpeedFillTool* tool) {
    tool->Equals = SpeedFillEquals;
    tool->Free = SpeedFillFree;
    tool->Clone = SpeedFillClone;
    tool->BuildPanel = SpeedFillBuildPanel;
    tool->SavePreset = SpeedFillSavePreset;
    tool->LoadPreset = SpeedFillLoadPreset;
    tool->ResetDefaults = SpeedFillResetDefaults;
    tool->ParseScriptArgs = SpeedFillParseScriptArgs;
    tool->IncreaseParameter = SpeedFillIncrease;
    tool->DecreaseParameter = SpeedFillDecrease;
    tool->AdjustInteractive = SpeedFillAdjustInteractive;
    tool->GetDabMask = SpeedFillGetDabMask;
    tool->GetLabel = SpeedFillGetLabel;
    tool->CompositeRegion = SpeedFillCompositeRegion;
    tool->Hover = SpeedFillHover;
    tool->BeginStroke = SpeedFillBeginStroke;
    tool->EndStroke = SpeedFillEndStroke;
    tool->ContextChanged = SpeedFillContextChanged;
    tool->Dab = SpeedFillDab;
    tool->Segment = SpeedFillSegment;
}

cTool* MakeSpeedFill(bool eraser) {
    cSpeedFillTool* tool = NewSpeedFillRecord(eraser);
    if (tool == nullptr) {
        return nullptr;
    }
    SetToolDisplayName(tool, GetLocalizedText(kSpeedFillNameText));
    tool->drawingMode = eraser ? kSpeedFillEraseMode : kSpeedFillPaintMode;
    return tool;
}

// Factories are registered as functions without arguments, so each kind needs its own wrapper
// around MakeSpeedFill.
cTool* MakeSpeedFillBrush() {
    return MakeSpeedFill(false);
}

cTool* MakeSpeedFillEraser() {
    return MakeSpeedFill(true);
}

// The record must come from here, be a brush and carry the brush's kind number. The exclude
// functions all go through this test, so they cannot touch an eraser.
cSpeedFillTool* CurrentSpeedFillBrush() {
    cSpeedFillTool* tool = AsSpeedFillTool(GetCurrentTool());
    return tool != nullptr && tool->eraser == 0 && GetToolKindNumber(tool) == kToolKindScribblesPen ? tool : nullptr;
}

} // namespace

cTool* NewSpeedFillTool() {
    return MakeSpeedFillBrush();
}

cTool* NewSpeedFillEraser() {
    return MakeSpeedFillEraser();
}

void RegisterSpeedFillTools() {
    RegisterToolFactory(kToolKindScribblesPen, MakeSpeedFillBrush);
    RegisterToolFactory(kToolKindScribblesEraser, MakeSpeedFillEraser);
}

cSpeedFillTool* AsSpeedFillTool(cTool* tool) {
    // Only records made here carry this Free: another kind's factory may stand in for kind 12.
    return tool != nullptr && tool->Free == SpeedFillFree ? static_cast<cSpeedFillTool*>(tool) : nullptr;
}

void RefreshSpeedFillPanel(cSpeedFillTool* tool) {
    ShowSpeedFillRadius(tool);
    ShowSpeedFillExclude(tool);
}

void SpeedFillExcludeOn() {
    if (cSpeedFillTool* tool = CurrentSpeedFillBrush(); tool != nullptr) {
        tool->ScribblesExclude = 1;
        ShowSpeedFillExclude(tool);
    }
}

void SpeedFillExcludeOff() {
    if (cSpeedFillTool* tool = CurrentSpeedFillBrush(); tool != nullptr) {
        tool->ScribblesExclude = 0;
        ShowSpeedFillExclude(tool);
    }
}

int32_t IsSpeedFillExclude() {
    const cSpeedFillTool* tool = CurrentSpeedFillBrush();
    return tool != nullptr ? tool->ScribblesExclude : 0;
}

void ToggleSpeedFillExclude() {
    if (cSpeedFillTool* tool = CurrentSpeedFillBrush(); tool != nullptr) {
        // Tests against zero and stores 0 or 1, so the field keeps to those two values.
        tool->ScribblesExclude = tool->ScribblesExclude != 0 ? 0 : 1;
        ShowSpeedFillExclude(tool);
    }
}

// Writes to colour only on success. SpeedFillHover relies on this, as it passes in the pen colour
// and ignores the result.
bool GetSpeedFillExcludeColour(const cPaintContext* ctx, cRGBAPixel& colour) {
    if (ctx == nullptr || ctx->clip == nullptr) {
        return false;
    }
    const cLayer* layer = GetCurrentLayer(ctx->clip);
    const cScribblesColor* entry = layer != nullptr ? layer->GetScribblesBackground() : nullptr;
    if (entry == nullptr) {
        return false;
    }
    const uint32_t value = entry->mColor;
    const uint32_t a = value >> 24;
    // Multiplies by alpha and rounds to nearest: channel 201 with alpha 128 gives (25728 + 127) /
    // 255 = 101, where plain division would give 100.
    auto channel = [a](uint32_t c) { return uint8_t((c * a + 127) / 255); };
    // The low byte of the value goes to blue, the next to green, the third to red, and the top
    // byte is the alpha, which is stored unscaled.
    colour = cRGBAPixel{channel(value & 0xff), channel((value >> 8) & 0xff), channel((value >> 16) & 0xff), uint8_t(a)};
    return true;
}
