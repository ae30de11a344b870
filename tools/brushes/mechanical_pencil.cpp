/*
 * Draws thin lines into the context's 16-bit coverage, has that coverage composed onto the image,
 * and fills a tool record's slots for strokes, settings, presets, scripts and the panel.
 * BeginStroke fixes how the second button erases, Segment changes the coverage and grows the
 * stroke box and the dirty rectangle, and CompositeRegion runs a span kernel over the coverage
 * through the opacity table. The box is committed on a context change, which EndStroke brings
 * about itself in dry mode. The strength at the end of a segment is kept in lineLevel for the next
 * one, so segments must arrive in order, the first with bit 0 of its flags set.
 */
#include "tools/brushes/mechanical_pencil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/connection.h"
#include "tools/framework/healing.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

using namespace nBrushParts;

namespace {

constexpr uint32_t kNameText = 23354;

// Gadgets of the panel.
constexpr int32_t kPowerField = 30;
constexpr int32_t kPowerSlider = 31;
// A press on this gadget opens the menu of the power's connection, whose preview is also shown on
// it.
constexpr int32_t kPowerConnection = 32;
constexpr int32_t kPowerLabel = 33;
constexpr int32_t kPencilOpacityField = 35;
constexpr int32_t kOpacitySlider = 37;
constexpr int32_t kPencilOpacityLabel = 38;
constexpr int32_t kPencilDryCheck = 50;
constexpr int32_t kPencilDryLabel = 51;
constexpr int32_t kGradientCheck = 52;
constexpr int32_t kGradientButton = 53;
constexpr int32_t kGradientLabel = 54;
constexpr int32_t kAliasingCheck = 55;
constexpr int32_t kAliasingLabel = 56;
constexpr int32_t kPencilResetButton = 60;
// The button codes of the gradient button's events: a left press, a right release.
constexpr int32_t kGradientPickPress = 1;
constexpr int32_t kGradientEditRelease = 2;
constexpr int32_t kPencilPanelHeight = 112;

// The panel's first row in interface units.
constexpr int32_t kPencilFirstRow = 4;

// The cast is unchecked, so the tool must be a pencil record. A null tool stays null, which
// MechanicalPencilBuildPanel tests for.
cMechanicalPencilTool* Pencil(cTool* tool) {
    return static_cast<cMechanicalPencilTool*>(tool);
}

// Gives the live settings of the context's tool, which must be a pencil and not null; changes
// through the reference last beyond the stroke.
cMechanicalPencilParams& PencilParams(cPaintContext* ctx) {
    return Pencil(ctx->tool)->pencil;
}

// The strength of a sample: a curve value of 0.8 at power 50 gives 0.4. Without a connection the
// curve counts as 1, so power alone decides.
double Level(const cMechanicalPencilParams& p, const cPenEvent& sample) {
    const double curve = p.ConPower != nullptr ? p.ConPower->Evaluate(sample) : 1.0;
    return curve * p.Power * 0.01;
}

bool PencilPanelOpen(const cMechanicalPencilParams& p) {
    return nPanelRows::PanelOpen(p.panel);
}

// Copies the settings into the gadgets. It does nothing while the panel is closed, so callers need
// not ask first.
void RefreshPanel(cMechanicalPencilTool* tool) {
    cMechanicalPencilParams& p = tool->pencil;
    if (!PencilPanelOpen(p)) {
        return;
    }
    nPanelRows::ShowInteger(p.panel, kPowerField, p.Power);
    nPanelRows::ShowInteger(p.panel, kPencilOpacityField, p.Opacity);
    cAIRequester::SelectGadget(p.panel, kPencilDryCheck, p.Dry != 0);
    cAIRequester::SelectGadget(p.panel, kGradientCheck, tool->usesGradient != 0);
    cAIRequester::SelectGadget(p.panel, kAliasingCheck, p.Aliasing != 0);
}

double PaperScaled(const cPaintContext* ctx, int32_t x, int32_t y, double v) {
    const cMask8Block* paper = ctx->paperMask;
    // Only the upper bounds are tested: both callers have passed InsideCoverage, so x and y are
    // not negative. Pixels beyond the paper keep their full strength.
    if (paper != nullptr && paper->HasSamples() && x < paper->mWidth && y < paper->mHeight) {
        return v * paper->Row(y)[x] / 255.0;
    }
    return v;
}

// The coverage's increment of a strength, kept to what a sample holds.
int64_t PencilCoverageOf(double v) {
    // Cut, not rounded: a strength of 0.5 is 32767.5 and becomes 32767.
    const double a = std::trunc(v * 65535.0);
    // a == a fails only for a value that is not a number. clamp would hand such a value on, and
    // converting it to an integer is undefined, so it counts as 0.
    return a == a ? int64_t(std::clamp(a, -65535.0, 65535.0)) : 0;
}

// Lines may run off the canvas, so each pixel is tested here against the coverage's own size
// before its row is touched.
bool InsideCoverage(const cPaintContext* ctx, int32_t x, int32_t y) {
    const cMask16Block* coverage = ctx->coverage;
    return coverage != nullptr && coverage->HasSamples() && x >= 0 && y >= 0 && x < coverage->mWidth &&
           y < coverage->mHeight;
}

// The state of one line, handed through WalkLine's user pointer to PixelOfLine, which changes t
// and skip as it goes; an object serves a single line.
struct cPixelWalk {
    cPaintContext* ctx;
    cMechanicalPencilParams* p;
    double start;
    double end;
    double t;
    double step;
    bool skip;
    bool subtract;
};

void PixelOfLine(int32_t x, int32_t y, void* user) {
    auto& w = *static_cast<cPixelWalk*>(user);
    const double v = w.start + (w.end - w.start) * std::min(1.0, std::max(0.0, w.t));
    // t advances before the tests below, so a skipped pixel or one outside the coverage still uses
    // up its part of the strength ramp.
    w.t += w.step;
    // The first pixel of a continued line was already drawn as the end of the segment before.
    // Coverage adds up here, so drawing it again would leave a dark spot at each joint.
    if (w.skip) {
        w.skip = false;
        return;
    }
    if (!InsideCoverage(w.ctx, x, y)) {
        return;
    }
    const int64_t a = PencilCoverageOf(PaperScaled(w.ctx, x, y, v));
    uint16_t& c = w.ctx->coverage->Row(y)[x];
    // The sum is formed in 64 bits and then limited: 60000 + 10000 stays at 65535, where 16 bits
    // would wrap to 4464.
    c = uint16_t(w.subtract ? std::max<int64_t>(0, c - a) : std::min<int64_t>(65535, c + a));
    GrowStrokeBox(*w.p, x, y, x, y);
    w.ctx->AddDirtyRect(x, y, 1, 1);
}

// The pixels an anti-aliased line touched: their bounds join the stroke box and the dirty rectangle once the line is
// drawn, as one rectangle instead of one per pixel.
struct cTouched {
    // Starts inside out, so the first Add sets both corners and x0 <= x1 holds only once a pixel
    // was added.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;

    void Add(int32_t x, int32_t y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }

    void Report(cPaintContext* ctx, cMechanicalPencilParams& p) const {
        // A line that touched nothing must not report: its starting corners would make a senseless
        // rectangle.
        if (x0 <= x1) {
            GrowStrokeBox(p, x0, y0, x1, y1);
            ctx->AddDirtyRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    }
};

// One contribution of the anti-aliased line: coverage is raised to it, never added to.
void SmoothPixel(cPaintContext* ctx, cTouched& touched, int32_t x, int32_t y, double v, bool subtract) {
    // Leaving before Add keeps the reported rectangle within the coverage.
    if (!InsideCoverage(ctx, x, y)) {
        return;
    }
    touched.Add(x, y);
    const int64_t a = PencilCoverageOf(PaperScaled(ctx, x, y, v));
    uint16_t& c = ctx->coverage->Row(y)[x];
    // Taking the larger value lets the end splats overlap the line's interior and the next
    // segment's start without darkening: 40000 met by 30000 stays 40000.
    c = uint16_t(subtract ? std::max<int64_t>(0, c - a) : std::clamp<int64_t>(std::max<int64_t>(c, a), 0, 65535));
}

// Shares one point among the four nearest pixels by distance; the weights add up to 1, so the
// level is spread, not increased.
void Splat(cPaintContext* ctx, cTouched& touched, double px, double py, double level, bool subtract) {
    // Pixel centres lie at halves: px = 10.75 becomes 10.25, so column 10 gets 0.75 of the level
    // and column 11 gets 0.25.
    const double cx = px - 0.5;
    const double cy = py - 0.5;
    const double fc = std::floor(cx);
    const double fr = std::floor(cy);
    // Written as a negated test so that a value that is not a number is refused as well; the limit
    // keeps the conversions to 32 bits in range.
    if (!(std::fabs(fc) < 1e9 && std::fabs(fr) < 1e9)) {
        return;
    }
    const auto c = int32_t(fc);
    const auto r = int32_t(fr);
    const double fx = cx - fc;
    const double fy = cy - fr;
    SmoothPixel(ctx, touched, c, r, (1 - fx) * (1 - fy) * level, subtract);
    SmoothPixel(ctx, touched, c + 1, r, fx * (1 - fy) * level, subtract);
    SmoothPixel(ctx, touched, c, r + 1, (1 - fx) * fy * level, subtract);
    SmoothPixel(ctx, touched, c + 1, r + 1, fx * fy * level, subtract);
}

// The interior of the line along its major axis u (columns of an x-major line); v is the minor axis. plot takes the
// major and minor pixel index.
template <class tPlot>
void SmoothInterior(double u0, double v0, double l0, double u1, double v1, double l1, int32_t majorSize,
                    int32_t minorSize, tPlot plot) {
    // A line with both ends below -1, or both at or past minorSize, is dropped whole. One that
    // crosses the edge goes on, and SmoothPixel leaves out the pixels outside.
    if (!((v0 >= -1 || v1 >= -1) && (v0 < minorSize || v1 < minorSize))) {
        return;
    }
    double ua = u0, va = v0, la = l0, ub = u1, vb = v1, lb = l1;
    // The loop runs upward, so a line drawn backward is turned round. The levels are swapped with
    // the ends, which keeps each strength at its own end.
    if (u0 > u1) {
        std::swap(ua, ub);
        std::swap(va, vb);
        std::swap(la, lb);
    }
    // Takes the pixels whose centres lie between the ends: 2.3 to 6.8 gives c0 = 2 and c1 = 7, so
    // columns 2 to 6. Equal ends give an empty range, and the divisions by ub - ua are never
    // reached.
    const double c0 = std::floor(ua + 0.5);
    const double c1 = std::floor(ub + 0.5);
    if (!(c1 > 0 && c0 < majorSize)) {
        return;
    }
    // Limited while still in doubles, so an end far off the canvas neither overflows the
    // conversion nor lengthens the loop.
    const auto first = int32_t(std::max(0.0, c0));
    const auto last = int32_t(std::min(c1, double(majorSize)));
    for (int32_t i = first; i < last; ++i) {
        const double m = i + 0.5;
        // The strength is read at the pixel's centre; the clamp holds it to 0 to 1 even if a level
        // lies outside.
        const double v = std::clamp((lb - la) * (m - ua) / (ub - ua) + la, 0.0, 1.0);
        // The line's minor position at this centre, counted from pixel centres: h = 3.25 gives
        // pixel 3 a share of 0.75 and pixel 4 a share of 0.25.
        const double h = (m - ua) * (vb - va) / (ub - ua) + va - 0.5;
        const double r = std::floor(h);
        if (!(std::fabs(r) < 1e9)) {
            continue;
        }
        const double f = h - r;
        plot(i, int32_t(r), (1 - f) * v);
        plot(i, int32_t(r) + 1, f * v);
    }
}

// Segment: a line from one sample to the next, its strength running from the line level to the end sample's.
void MechanicalPencilSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    cMechanicalPencilParams& p = PencilParams(ctx);
    // Bit 0 marks the start of a line. Without it the strength goes on from lineLevel, so it does
    // not jump between segments.
    if ((first & 1) != 0) {
        p.lineLevel = Level(p, from);
    }
    const double end = Level(p, to);
    // The second button takes coverage away, except in a dry erase: there the coverage is built up
    // as usual and CompositeRegion erases with it.
    const bool subtract = (from.buttons & kSecondButton) != 0 && p.dryErase == 0;
    if (p.Aliasing != 0) {
        // No first pixel is skipped here, because SmoothPixel does not add up where two segments
        // meet. This routine also checks the range of the positions itself.
        DrawPencilSmoothLine(ctx, from.x, from.y, p.lineLevel, to.x, to.y, end, subtract);
    } else if (std::fabs(from.x) < 1e9 && std::fabs(from.y) < 1e9 && std::fabs(to.x) < 1e9 && std::fabs(to.y) < 1e9) {
        // Positions are cut toward zero: -0.5 is column 0.
        DrawPencilPixelLine(ctx, int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y), p.lineLevel, end,
                            (first & 1) == 0, subtract);
    }
    // Set even when nothing was drawn, so the next segment starts from this sample's strength.
    p.lineLevel = end;
}

// A dab is a segment of zero length; bit 0 of flags has the same meaning there.
void MechanicalPencilDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    MechanicalPencilSegment(ctx, sample, sample, flags);
}

void MechanicalPencilBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cMechanicalPencilParams& p = PencilParams(ctx);
    BeginHealingStroke(sample);
    // Decided once at the press, from its button and the dry setting, and read by Segment and
    // CompositeRegion, so the way of erasing cannot change in mid-stroke.
    p.dryErase = (sample.buttons & kSecondButton) != 0 && p.Dry != 0 ? 1 : 0;
}

void MechanicalPencilContextChanged(cPaintContext* ctx, uint32_t reason) {
    // A new B colour leaves the pending stroke as it is; every other reason goes on to the commit
    // below.
    if (reason == kContextBPenColour) {
        return;
    }
    cMechanicalPencilParams& p = PencilParams(ctx);
    if (reason == kContextToolReplaced2) {
        // The pixel store goes when the tool is replaced; the pointer must be null afterwards, as
        // the next hover makes a new store only then.
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    CommitStrokeBox(ctx, p);
}

void MechanicalPencilEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    // A true result ends the matter here, and the dry commit below is passed over.
    if (HealStroke(ctx, PencilParams(ctx))) {
        return;
    }
    // Dry commits each stroke by itself, through the tool's own slot. Without it the box waits for
    // the next context change, so several strokes can share it.
    if (PencilParams(ctx).Dry != 0) {
        ctx->tool->ContextChanged(ctx, kContextGeneral);
    }
}

void MechanicalPencilCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    const cMechanicalPencilParams& p = PencilParams(ctx);
    // A dry erase takes the erase kernel whatever mode is set; otherwise the context's kernel goes
    // first, and the tool's drawing mode decides only when the context has none.
    tToolSpanKernel kernel = p.dryErase != 0 ? GetToolSpanKernel(int32_t(kBrushEraseMode)) : ctx->spanKernel;
    if (kernel == nullptr) {
        kernel = GetToolSpanKernel(int32_t(ctx->tool->drawingMode));
    }
    // Coverage and image share their coordinates, so the same x and y are given for both.
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable, kernel);
}

// A premultiplied opaque colour over a pixel at a byte weight.
cRGBAPixel Over(cRGBAPixel under, cRGBAPixel colour, int32_t weight) {
    auto mix = [weight](uint8_t from, uint8_t to) {
        // Adding 127 before the division rounds to the nearest: 200 over 100 at weight 128 is
        // (25600 + 12700 + 127) / 255 = 150.
        return uint8_t((to * weight + from * (255 - weight) + 127) / 255);
    };
    return cRGBAPixel{mix(under.b, colour.b), mix(under.g, colour.g), mix(under.r, colour.r), mix(under.a, colour.a)};
}

// The pencil's mark under the hovering pointer, shown and taken back at once under the tool lock.
void MechanicalPencilShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    if (IsBrushDrawDisplayed() || ctx->currentImage == nullptr || ctx->aPenColour == nullptr) {
        return;
    }
    cMechanicalPencilParams& p = PencilParams(ctx);
    const bool smooth = p.Aliasing != 0;
    // The smooth mark is measured from pixel centres, as in Splat; the plain mark uses the pixel
    // that holds the pointer.
    const double cx = smooth ? sample.x - 0.5 : sample.x;
    const double cy = smooth ? sample.y - 0.5 : sample.y;
    if (!(std::fabs(cx) < 1e9 && std::fabs(cy) < 1e9)) {
        return;
    }
    const auto c = int32_t(std::floor(cx));
    const auto r = int32_t(std::floor(cy));
    const int32_t size = smooth ? 2 : 1;
    const bool outside = smooth ? (c < 0 || r < 0 || c + 2 >= ctx->width || r + 2 >= ctx->height)
                                : (c < 0 || r < 0 || c >= ctx->width || r >= ctx->height);
    // A mark that does not fit is not shown, and the feedback of an earlier hover has to be
    // cleared.
    if (outside) {
        ctx->ClearFeedbackRect();
        return;
    }
    // Made at the first hover and kept in the tool for later ones; 2 by 2 is enough for both kinds
    // of mark.
    if (p.previewImage == nullptr) {
        auto* image = new (std::nothrow) cRGBABlock(2, 2);
        // The block can exist and still have no pixels, so both are tested; deleting null does
        // nothing.
        if (image == nullptr || !image->HasPixels()) {
            delete image;
            return;
        }
        p.previewImage = image;
    }
    const cRGBAPixel colour = *ctx->aPenColour;
    // The lock spans the saving, painting, showing and restoring, since the mark is in the real
    // image for that time.
    LockTools();
    cRGBABlock& target = *ctx->currentImage;
    // Saves the pixels before the mark covers them; the restoring copy below depends on it.
    target.CopyRectTo(c, r, p.previewImage, 0, 0, size, size);
    if (smooth) {
        const double fx = cx - std::floor(cx);
        const double fy = cy - std::floor(cy);
        // The same four shares as in Splat, as bytes cut downward: a pointer midway between four
        // centres gives each 63.
        const int32_t weights[2][2] = {{int32_t((1 - fx) * (1 - fy) * 255), int32_t(fx * (1 - fy) * 255)},
                                       {int32_t((1 - fx) * fy * 255), int32_t(fx * fy * 255)}};
        for (int32_t j = 0; j < 2; ++j) {
            for (int32_t i = 0; i < 2; ++i) {
                cRGBAPixel& pixel = target.Row(r + j)[c + i];
                pixel = Over(pixel, colour, weights[j][i]);
            }
        }
    } else {
        target.Row(r)[c] = colour;
    }
    // Has to come between painting and restoring, while the mark is in the image.
    ctx->SetFeedbackRect(c, r, size, size);
    p.previewImage->CopyRectTo(0, 0, &target, c, r, size, size);
    UnlockTools();
}

// No table needs refilling: Level reads the power anew for every segment.
void ChangePencilPower(cPaintContext* ctx, int32_t delta) {
    cMechanicalPencilTool* tool = Pencil(ctx->tool);
    tool->pencil.Power = std::clamp(tool->pencil.Power + delta, 0, 100);
    RefreshPanel(tool);
}

// Parameter 1 is the power; other numbers are ignored, here and in the decrease below.
void MechanicalPencilIncrease(cPaintContext* ctx, int32_t which) {
    if (which == 1) {
        ChangePencilPower(ctx, 1);
    }
}

void MechanicalPencilDecrease(cPaintContext* ctx, int32_t which) {
    if (which == 1) {
        ChangePencilPower(ctx, -1);
    }
}

// The mask is a single full sample in a 3 by 3 block with an empty border. No pointer to it is
// kept, so it belongs to the caller; null means there was no memory.
cMask16Block* MechanicalPencilGetDabMask(cTool* tool) {
    (void)tool;
    auto* mask = new (std::nothrow) cMask16Block(3, 3, 1);
    if (mask == nullptr || !mask->HasSamples()) {
        delete mask;
        return nullptr;
    }
    mask->Clear();
    mask->Row(1)[1] = 65535;
    return mask;
}

int32_t MechanicalPencilGetLabel(cTool* tool, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // The label is the power as a number, cut to the buffer by snprintf; the result is 0 only when
    // there is no buffer to write to.
    std::snprintf(buffer, size_t(size), "%d", Pencil(tool)->pencil.Power);
    return 1;
}

bool MechanicalPencilEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const cMechanicalPencilParams& a = static_cast<const cMechanicalPencilTool*>(tool)->pencil;
    const cMechanicalPencilParams& b = static_cast<const cMechanicalPencilTool*>(other)->pencil;
    // Settings alone are compared here; the line level, the dry erase flag, the preview image and
    // the panel do not count.
    if (a.Power != b.Power || a.Opacity != b.Opacity || a.Aliasing != b.Aliasing || a.Dry != b.Dry) {
        return false;
    }
    return !ConnectionsDiffer(a.ConPower, b.ConPower);
}

// The connection's preview is released while p.panel still tells that the panel is open, before
// the panel is let go.
void ReleasePanel(cMechanicalPencilTool* tool) {
    cMechanicalPencilParams& p = tool->pencil;
    if (PencilPanelOpen(p) && p.ConPower != nullptr) {
        p.ConPower->ReleasePreview();
    }
    nPanelRows::LetGoOfPanel(p.panel);
}

// Also takes a half-built record, as when Clone or NewMechanicalPencil gets no connection:
// deleting null pointers does nothing. The panel goes first because releasing its preview needs
// ConPower.
void MechanicalPencilFree(cTool* tool, int32_t flags) {
    (void)flags;
    cMechanicalPencilTool* pencil = Pencil(tool);
    ReleasePanel(pencil);
    delete pencil->pencil.previewImage;
    delete pencil->pencil.ConPower;
    ReleaseToolDisplayName(pencil);
    delete pencil;
}

// Declared ahead because Clone fills the slots and the slots in turn name Clone.
void FillPencilSlots(cMechanicalPencilTool* tool);

// Copies the settings into a new record with its own connection. The panel, the preview image and
// the state of a running stroke are not taken over.
cTool* MechanicalPencilClone(const cTool* tool) {
    const auto* source = static_cast<const cMechanicalPencilTool*>(tool);
    auto* copy = NewToolRecord<cMechanicalPencilTool>();
    if (copy == nullptr) {
        return nullptr;
    }
    FillPencilSlots(copy);
    copy->kind = source->kind;
    SetToolDisplayName(copy, GetToolDisplayName(source));
    copy->usesGradient = source->usesGradient;
    copy->drawingMode = source->drawingMode;
    const cMechanicalPencilParams& s = source->pencil;
    cMechanicalPencilParams& p = copy->pencil;
    p.Power = s.Power;
    p.Opacity = s.Opacity;
    p.Aliasing = s.Aliasing;
    p.Dry = s.Dry;
    p.ConPower = CopyConnection(s.ConPower);
    // A null copy is a failure only when the source had a connection; the unfinished record is
    // then freed whole.
    if (s.ConPower != nullptr && p.ConPower == nullptr) {
        MechanicalPencilFree(copy, 0);
        return nullptr;
    }
    // Worked out anew from the copied opacity, so a source whose table is behind its opacity, as
    // after loading a preset, still gives a matching copy.
    FillMechanicalPencilOpacityTable(p);
    return copy;
}

int32_t MechanicalPencilResetDefaults(cTool* tool) {
    cMechanicalPencilTool* pencil = Pencil(tool);
    cMechanicalPencilParams& p = pencil->pencil;
    p.Power = 100;
    p.Opacity = 100;
    SetConnectionDefault(p.ConPower, kConnectionPressure);
    tool->usesGradient = 0;
    ToolContextChanged(kContextGradient);
    p.Aliasing = 0;
    p.Dry = 0;
    // The table depends on the opacity, so it is filled after the reset.
    FillMechanicalPencilOpacityTable(p);
    RefreshPanel(pencil);
    ApplyDefaultDrawingMode(tool);
    return 1;
}

// Presets.
void WriteInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t value) {
    WritePresetText(file, section, key, cWString::Format(u"%d", value));
}

int32_t MechanicalPencilSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cMechanicalPencilParams& p = Pencil(tool)->pencil;
    WriteInt(file, section, u"Power", p.Power);
    WriteInt(file, section, u"Opacity", p.Opacity);
    WriteInt(file, section, u"Dry", p.Dry);
    WritePresetText(file, section, u"ConPower2", ConnectionText(p.ConPower));
    WriteInt(file, section, u"Gradient", tool->usesGradient);
    WriteInt(file, section, u"Aliasing", p.Aliasing);
    WriteInt(file, section, u"Mode", int32_t(tool->drawingMode));
    return 1;
}

// The values are kept to the settings' limits; the table is filled when a copy is made to paint with.
int32_t MechanicalPencilLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    // Each number read below has the present setting as its fallback, so a preset that lacks a key
    // leaves that setting alone.
    cMechanicalPencilParams& p = Pencil(tool)->pencil;
    p.Power = std::clamp(PresetInt(file, section, u"Power", p.Power), 0, 100);
    p.Opacity = nPanelRows::ClampPercent(PresetInt(file, section, u"Opacity", p.Opacity));
    p.Dry = PresetInt(file, section, u"Dry", p.Dry) != 0 ? 1 : 0;
    if (p.ConPower != nullptr) {
        // The order matters: the word under ConPower is applied first, with P if the key is
        // missing, and its result is the fallback for ConPower2. The fuller text wins when it is
        // there; otherwise the word stands.
        p.ConPower->SetFromWord(ReadPresetText(file, section, u"ConPower", cWString(u"P")));
        p.ConPower->SetFromText(ReadPresetText(file, section, u"ConPower2", p.ConPower->ToText()));
    }
    tool->usesGradient = PresetInt(file, section, u"Gradient", tool->usesGradient) != 0 ? 1 : 0;
    p.Aliasing = PresetInt(file, section, u"Aliasing", p.Aliasing) != 0 ? 1 : 0;
    tool->drawingMode = uint32_t(PresetInt(file, section, u"Mode", int32_t(tool->drawingMode)));
    return 1;
}

// Script arguments.
cWString PencilModeName(const cTool* tool) {
    return nBrushScriptHooks::Hooks().GetDrawingModeName(tool->drawingMode);
}

// Applies one pair of a script. Apart from reset, each setting handled here adds its old value to
// the answer before taking the new one, so the answer can be used to put the settings back.
void ApplyPencilPair(cMechanicalPencilTool* tool, const cWString& key, const cWString& value, cWString& answer) {
    cMechanicalPencilParams& p = tool->pencil;
    if (key.EqualsNoCase(u"reset")) {
        // Called through the slot, which also refills the opacity table and refreshes the panel;
        // nothing is added to the answer.
        tool->ResetDefaults(tool);
    } else if (key.EqualsNoCase(u"mode")) {
        answer += cWString::Format(u"mode \"%ls\" ", PencilModeName(tool).Text());
        nBrushScriptHooks::Hooks().SetDrawingModeByName(tool, value);
    } else if (KeyIs(key, u"power", 5)) {
        answer += cWString::Format(u"power %d ", p.Power);
        p.Power = nPanelRows::ClampPercent(ReadInt(value));
    } else if (KeyIs(key, u"opacity", 7)) {
        answer += cWString::Format(u"opacity %d ", p.Opacity);
        p.Opacity = nPanelRows::ClampPercent(ReadInt(value));
        // CompositeRegion reads only the table, so without this the new opacity would have no
        // effect on painting.
        FillMechanicalPencilOpacityTable(p);
    } else if (KeyIs(key, u"dry", 3)) {
        answer += cWString::Format(u"dry %d ", p.Dry);
        p.Dry = ReadInt(value) != 0 ? 1 : 0;
    } else if (KeyIs(key, u"gradient", 4)) {
        answer += cWString::Format(u"gradient %d ", tool->usesGradient);
        tool->usesGradient = ReadInt(value) != 0 ? 1 : 0;
        GetMainPaintContext().FlushDirtyRect();
        ToolContextChanged(kContextGradient);
    } else if (KeyIs(key, u"aaliasing", 5)) {
        answer += cWString::Format(u"aaliasing %d ", p.Aliasing);
        p.Aliasing = ReadInt(value) != 0 ? 1 : 0;
    } else {
        // A key that matches none of the names above is offered to the power's connection.
        ApplyConnectionPair(p.ConPower, u"cpower", u"con_power", key, value, answer);
    }
}

void MechanicalPencilParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    cMechanicalPencilTool* pencil = Pencil(tool);
    const cMechanicalPencilParams& p = pencil->pencil;
    // Writes the present settings as one complete command. It captures by reference, so it shows
    // the values at the moment ReadScriptArguments calls it.
    auto backup = [&] {
        return cWString::Format(u"cv_propelling mode \"%ls\" power %d opacity %d dry %d aaliasing %d gradient %d "
                                u"cpower \"%ls\" ",
                                PencilModeName(tool).Text(), p.Power, p.Opacity, p.Dry, p.Aliasing, tool->usesGradient,
                                ConnectionText(p.ConPower).Text());
    };
    // answer is shared: ReadScriptArguments gets it directly, and the pair handler adds to it by
    // reference. A false result leaves the panel as it is.
    if (!ReadScriptArguments(arguments, answer, nullptr, backup, [&](const cWString& key, const cWString& value) {
            ApplyPencilPair(pencil, key, value, answer);
        })) {
        return;
    }
    RefreshPanel(pencil);
}

// The panel.
void LayOutPencilPanel(cAIRequester* panel, const cMechanicalPencilTool* tool) {
    namespace rows = nPanelRows;
    const cMechanicalPencilParams& p = tool->pencil;
    rows::AddValueRow(panel, kPencilFirstRow, 0, kPowerLabel, rows::kTextPower, kPowerConnection, kPowerField,
                      kPowerSlider, rows::kHelpPower, rows::kTextPercent);
    // The 0 stands where the power row names its connection gadget: opacity has no curve.
    rows::AddValueRow(panel, kPencilFirstRow, 1, kPencilOpacityLabel, rows::kTextOpacity, 0, kPencilOpacityField,
                      kOpacitySlider, rows::kHelpOpacity, rows::kTextPercent);
    rows::AddDryRow(panel, kPencilFirstRow, 2, kPencilDryLabel, kPencilDryCheck, p.Dry != 0);
    rows::AddGradientRow(panel, kPencilFirstRow, 3, kGradientLabel, kGradientCheck, kGradientButton,
                         tool->usesGradient != 0);
    rows::AddSwitchRow(panel, kPencilFirstRow, 4, kAliasingLabel, rows::kTextAliasing, kAliasingCheck, p.Aliasing != 0,
                       rows::kHelpAliasing);
    rows::AddResetButton(panel, kPencilFirstRow, 2, kPencilResetButton);
}

int64_t MechanicalPencilPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    // The tool travels as the panel's user data; without one the event is answered with 1 and
    // nothing is touched.
    auto* tool = static_cast<cMechanicalPencilTool*>(cAIRequester::GetUserData(panel));
    if (tool == nullptr) {
        return 1;
    }
    cMechanicalPencilParams& p = tool->pencil;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case nPanelRows::kEventDeleted:
        // The preview is released before the panel is forgotten; the tool itself lives on and can
        // open a new panel.
        if (p.ConPower != nullptr) {
            p.ConPower->ReleasePreview();
        }
        nPanelRows::ForgetPanel(panel, p.panel);
        return 1;
    case nPanelRows::kEventFieldEdited:
        // Power and opacity keep digits and points.
        nPanelRows::FilterField(data, {}, {kPowerField, kPencilOpacityField});
        return 1;
    case nPanelRows::kEventPressed:
        // 0 is returned only when the connection's menu was shown; all other paths return 1.
        if (pointer != nullptr && pointer->gadget == kPowerConnection &&
            nPanelRows::ShowConnectionMenu(p.ConPower, *pointer)) {
            return 0;
        }
        // A left press on the gradient's button picks one of the stored gradients while the pencil paints with one.
        if (pointer != nullptr && pointer->gadget == kGradientButton && pointer->buttons == kGradientPickPress &&
            tool->usesGradient != 0 && GetBrushPanelHooks().pickGradientPopup != nullptr) {
            GetBrushPanelHooks().pickGradientPopup();
        }
        return 1;
    case nPanelRows::kEventReleased:
        if (pointer == nullptr) {
            return 1;
        }
        switch (pointer->gadget) {
        case kPowerField:
            // The power acts from the next segment on, so it needs neither a table nor a commit,
            // unlike the opacity below.
            p.Power = nPanelRows::ClampPercent(nPanelRows::FieldInteger(panel, kPowerField));
            break;
        case kPencilOpacityField:
            p.Opacity = nPanelRows::ClampPercent(nPanelRows::FieldInteger(panel, kPencilOpacityField));
            FillMechanicalPencilOpacityTable(p);
            nPanelRows::CommitPendingStroke(tool);
            break;
        case kPencilDryCheck:
            nPanelRows::FlipAndCommit(p.Dry, tool);
            break;
        case kAliasingCheck:
            nPanelRows::FlipAndCommit(p.Aliasing, tool);
            break;
        case kGradientCheck:
            nPanelRows::FlipGradient(tool);
            break;
        case kPencilResetButton:
            nPanelRows::ResetTool(tool);
            break;
        case kGradientButton:
            // A right release opens the gradient editor while the pencil paints with a gradient.
            if (pointer->buttons == kGradientEditRelease && tool->usesGradient != 0 &&
                GetBrushPanelHooks().runAction != nullptr) {
                GetBrushPanelHooks().runAction("OpenGradient");
            }
            break;
        default:
            break;
        }
        // Runs after every release, so a typed value that was limited appears in its field as it
        // was stored.
        RefreshPanel(tool);
        return 1;
    case nPanelRows::kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        if (pointer->gadget == kPowerSlider) {
            // The event carries a change, not a position: it is added to the present value and the
            // sum is limited.
            p.Power = nPanelRows::ClampPercent(p.Power + pointer->value);
        } else if (pointer->gadget == kOpacitySlider) {
            p.Opacity = nPanelRows::ClampPercent(p.Opacity + pointer->value);
            FillMechanicalPencilOpacityTable(p);
            nPanelRows::CommitPendingStroke(tool);
        }
        RefreshPanel(tool);
        return 1;
    default:
        return 1;
    }
}

void MechanicalPencilBuildPanel(cPaintContext* ctx) {
    cMechanicalPencilTool* tool = Pencil(ctx->tool);
    if (tool == nullptr) {
        return;
    }
    cMechanicalPencilParams& p = tool->pencil;
    // One panel per tool: if it is already open it is raised, and no second one is built.
    if (nPanelRows::RaiseOpenPanel(p.panel)) {
        return;
    }
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, kPencilPanelHeight, MechanicalPencilPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Stored before the gadgets are filled, because RefreshPanel returns at once unless p.panel is
    // an open panel.
    p.panel = panel;
    LayOutPencilPanel(panel, tool);
    if (p.ConPower != nullptr) {
        // Comes after the layout, which creates the gadget the preview is shown on.
        p.ConPower->ShowPreview(panel, kPowerConnection);
    }
    RefreshPanel(tool);
}

// Shared by NewMechanicalPencil and Clone, so a copy behaves like a fresh tool; a slot added here
// reaches both.
void FillPencilSlots(cMechanicalPencilTool* tool) {
    tool->Equals = MechanicalPencilEquals;
    tool->Free = MechanicalPencilFree;
    tool->Clone = MechanicalPencilClone;
    tool->BuildPanel = MechanicalPencilBuildPanel;
    tool->SavePreset = MechanicalPencilSavePreset;
    tool->LoadPreset = MechanicalPencilLoadPreset;
    tool->ResetDefaults = MechanicalPencilResetDefaults;
    tool->ParseScriptArgs = MechanicalPencilParseScriptArgs;
    tool->IncreaseParameter = MechanicalPencilIncrease;
    tool->DecreaseParameter = MechanicalPencilDecrease;
    tool->AdjustInteractive = nullptr;
    tool->GetDabMask = MechanicalPencilGetDabMask;
    tool->GetLabel = MechanicalPencilGetLabel;
    tool->CompositeRegion = MechanicalPencilCompositeRegion;
    tool->Hover = MechanicalPencilShowDabPreview;
    tool->BeginStroke = MechanicalPencilBeginStroke;
    tool->EndStroke = MechanicalPencilEndStroke;
    tool->ContextChanged = MechanicalPencilContextChanged;
    tool->Dab = MechanicalPencilDab;
    tool->Segment = MechanicalPencilSegment;
}

// The registered factory takes no arguments, so the kind is left null here.
cTool* MakeMechanicalPencil() {
    return NewMechanicalPencil(nullptr);
}

} // namespace

// Has to be called after each change of Opacity before painting, since compositing does not look
// at the percentage itself.
void FillMechanicalPencilOpacityTable(cMechanicalPencilParams& p) {
    FillOpacityTableInReals(p.opacityTable, p.Opacity);
}

void DrawPencilPixelLine(cPaintContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double start, double end,
                         bool skipFirst, bool subtract) {
    // The longer axis gives the number of steps; 64 bits keep the difference of two far ends from
    // overflowing.
    const int64_t n = std::max(std::llabs(int64_t(x1) - x0), std::llabs(int64_t(y1) - y0));
    // From column 0 to 3, n = 3 and the step is 0.25, so the first four pixels visited get 0,
    // 0.25, 0.5 and 0.75 of the way to the end level. A single point has n = 0, and the division
    // still holds.
    cPixelWalk walk{ctx, &PencilParams(ctx), start, end, 0.0, 1.0 / double(n + 1), skipFirst, subtract};
    WalkLine(x0, y0, x1, y1, PixelOfLine, &walk);
}

void DrawPencilSmoothLine(cPaintContext* ctx, double x0, double y0, double level0, double x1, double y1, double level1,
                          bool subtract) {
    cTouched touched;
    // A point has no direction to run along, so one splat at the start level is the whole mark.
    if (x0 == x1 && y0 == y1) {
        Splat(ctx, touched, x0, y0, level0, subtract);
        touched.Report(ctx, PencilParams(ctx));
        return;
    }
    // Refuses positions that are too large or not numbers before any of them reaches the pixel
    // loops.
    if (!(std::fabs(x0) < 1e9 && std::fabs(y0) < 1e9 && std::fabs(x1) < 1e9 && std::fabs(y1) < 1e9)) {
        return;
    }
    // The axis with the larger extent is walked, so the line has no gaps; equal extents go by
    // rows.
    if (std::fabs(x1 - x0) > std::fabs(y1 - y0)) {
        SmoothInterior(
            x0, y0, level0, x1, y1, level1, ctx->width, ctx->height,
            [&](int32_t column, int32_t row, double v) { SmoothPixel(ctx, touched, column, row, v, subtract); });
    } else {
        // The axes are exchanged in the arguments, and the lambda takes row and column in that
        // order to put them back.
        SmoothInterior(
            y0, x0, level0, y1, x1, level1, ctx->height, ctx->width,
            [&](int32_t row, int32_t column, double v) { SmoothPixel(ctx, touched, column, row, v, subtract); });
    }
    // The interior holds only pixels whose centres lie between the ends, so the splats fill in
    // both tips, and a line too short to have an interior still leaves a mark.
    Splat(ctx, touched, x0, y0, level0, subtract);
    Splat(ctx, touched, x1, y1, level1, subtract);
    touched.Report(ctx, PencilParams(ctx));
}

// Returns a tool with full slots, a pressure connection and a filled table, or null when memory
// runs out; the caller owns it and gives it up through its Free slot.
cMechanicalPencilTool* NewMechanicalPencil(cToolKind* kind) {
    auto* tool = NewToolRecord<cMechanicalPencilTool>();
    if (tool == nullptr) {
        return nullptr;
    }
    FillPencilSlots(tool);
    tool->kind = kind;
    SetToolDisplayName(tool, nPanelRows::Text(kNameText));
    cMechanicalPencilParams& p = tool->pencil;
    p.ConPower = new (std::nothrow) cConnection(nPanelRows::Text(nPanelRows::kTextPower), kConnectionPressure);
    if (p.ConPower == nullptr) {
        // The slots and the name are already set, so Free undoes everything done so far.
        MechanicalPencilFree(tool, 0);
        return nullptr;
    }
    FillMechanicalPencilOpacityTable(p);
    return tool;
}

// One splat for callers outside the line drawing; it reports its own rectangle, as no line gathers
// it.
void SplatCoverageBilinear(cPaintContext* ctx, double px, double py, double v, bool subtract) {
    cTouched touched;
    Splat(ctx, touched, px, py, v, subtract);
    touched.Report(ctx, PencilParams(ctx));
}

void RegisterMechanicalPencilTool() {
    RegisterToolFactory(kToolKindMechanicalPencil, MakeMechanicalPencil);
}
