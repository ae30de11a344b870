/*
 * Carries out the custom brush's stroke and its previews, entered through the function pointers
 * that FillCustomBrushStrokeSlots sets. BeginStroke picks the composite mode, Segment or Dab
 * decides where stamps fall, and StampCustomDab places a frame and advances the animation.
 * Depending on the mode a dab paints the picture directly or changes the coverage buffer, which
 * CustomBrushCompositeRegion later lays onto the picture. The shift image is shared scratch space:
 * it holds the moved picture for the shift effect and the saved picture for both previews. Carried
 * distances and the last random size are process-wide, so they outlive a single call.
 */
#include "tools/custom_brush/custom_brush_stroke.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "document/custom_brush.h"
#include "foundation/random.h"
#include "foundation/system_info.h"
#include "image/dab_coverage.h"
#include "image/image_dab.h"
#include "image/mask_block.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/custom_brush/custom_brush_stamp.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/custom_brush/custom_brush_wrapper.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"

namespace {

constexpr double kStrokePi = 3.14159265358979323846;
// Composite modes, chosen at the start of a stroke.
constexpr int32_t kCompositeDirect = 0;
// Dry and wet strokes gather the brush's alpha in the coverage buffer and reach the picture
// through CustomBrushCompositeRegion.
constexpr int32_t kCompositeDry = 1;
constexpr int32_t kCompositeWet = 2;
// Takes the brush's alpha out of the coverage already there, which is why BeginStroke does not
// clear the stroke box for it.
constexpr int32_t kCompositeSubtract = 3;
// The hover preview at full opacity, scale 1 and angle 0.
constexpr int32_t kPreviewPlain = 1234;

// The process-wide values of the tool: the size drawn by a random size curve (0.5 before the first draw), the path
// owed to the next dab by the stroke's segments and by the temporary stroke's.
double gLastRandomSize = 0.5;
// Measured from the start of the next segment to its first dab. The temporary stroke keeps its own
// value below, so the two do not disturb each other's spacing.
double gStrokeCarried = 0.0;
double gPreviewCarried = 0.0;

// While no hook is set, the hover preview draws no dab.
tCustomBrushGuideSnapHook gGuideSnapHook = nullptr;

cCustomBrushParams& StrokeParams(cCustomBrushTool* tool) {
    return tool->brush;
}

bool IsRandomSizeCurve(const cConnection* connection) {
    return connection != nullptr && connection->mChannel == kConnectionRandom;
}

// The size curve at the sample; a random curve draws a new size and keeps it.
double DrawCustomSizeFactor(const cCustomBrushParams& p, const cPenEvent& sample) {
    const double value = nBrushParts::Evaluate(p.ConSize, sample);
    if (IsRandomSizeCurve(p.ConSize))
        gLastRandomSize = value;
    return value;
}

// The size curve as a dab uses it: a random curve gives the size drawn last.
double CustomDabSizeFactor(const cCustomBrushParams& p, const cPenEvent& sample) {
    return IsRandomSizeCurve(p.ConSize) ? gLastRandomSize : nBrushParts::Evaluate(p.ConSize, sample);
}

// The distance from one dab of a segment to the next at the sample.
double StrokeStepLength(const cCustomBrushParams& p, const cPenEvent& sample) {
    // Without spacing the dabs are one pixel apart.
    if (p.StepOn == 0)
        return 1.0;
    // With a size factor of 0.5, Step 40 and Size 100 the dabs are 20 pixels apart. The lower
    // limit of 1 keeps the loop in CustomBrushSegment moving when the curve gives 0. A random
    // curve draws here, so this must run before the dab that is to use the new size.
    return std::max(1.0, DrawCustomSizeFactor(p, sample) * p.Step * p.Size * 0.01);
}

bool IsCustomMaskStamp(int32_t stamp) {
    return stamp == kCustomBrushStampMask || stamp == kCustomBrushStampMask2;
}

bool IsCustomSmearStamp(int32_t stamp) {
    return stamp == kCustomBrushStampSmear || stamp == kCustomBrushStampSmear2;
}

// The coverage kernels run through the wrapper's stamping kernel: the brush's alpha accumulated into the coverage
// buffer (0 build-up, 2 subtract, 3 maximum).
void StampCoverageAdd(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context,
                      int32_t x, int32_t y, int32_t width, int32_t height, double opacity) {
    if (context.mDab.mCoverage != nullptr)
        GetImageCoverageKernel(0)(image, imageX, imageY, context.mDab, x, y, width, height, opacity);
}

void StampCoverageSubtract(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context,
                           int32_t x, int32_t y, int32_t width, int32_t height, double opacity) {
    if (context.mDab.mCoverage != nullptr)
        GetImageCoverageKernel(2)(image, imageX, imageY, context.mDab, x, y, width, height, opacity);
}

void StampCoverageMaximum(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context,
                          int32_t x, int32_t y, int32_t width, int32_t height, double opacity) {
    if (context.mDab.mCoverage != nullptr)
        GetImageCoverageKernel(3)(image, imageX, imageY, context.mDab, x, y, width, height, opacity);
}

tToolImageSpanKernel StrokeImageKernel(const cCustomBrushTool* tool) {
    // The kernel stored by CustomBrushContextChanged comes first; the drawing mode supplies one
    // when none is stored.
    return tool->brush.imageKernel != nullptr ? tool->brush.imageKernel
                                              : GetToolImageSpanKernel(int32_t(tool->drawingMode));
}

cRGBAPixel StrokePenColour(const cRGBAPixel* colour, cRGBAPixel fallback) {
    return colour != nullptr ? *colour : fallback;
}

// Clears the coverage under the stroke box (when there is one).
void ClearCustomStrokeBox(cPaintContext* ctx, cCustomBrushParams& p) {
    // The box corners are inclusive, hence the limits of width - 1 and height - 1.
    if (p.strokeBoxValid != 0 && ctx->coverage != nullptr && ctx->width > 0 && ctx->height > 0) {
        ctx->coverage->FillRect(std::max(p.strokeX0, 0), std::max(p.strokeY0, 0), std::min(p.strokeX1, ctx->width - 1),
                                std::min(p.strokeY1, ctx->height - 1), 0);
    }
    p.strokeBoxValid = 0;
}

// The shift image made at least width x height; false when it cannot be.
bool EnsureCustomShiftImage(cCustomBrushParams& p, int32_t width, int32_t height) {
    // The image grows but does not shrink: 100 x 50 asked for 60 x 80 becomes 100 x 80. Growing
    // throws the old contents away, so callers fill or clear it before reading from it.
    if (p.shiftImage != nullptr && p.shiftImage->Width() >= width && p.shiftImage->Height() >= height)
        return true;
    const int32_t w = std::max(width, p.shiftImage != nullptr ? p.shiftImage->Width() : 0);
    const int32_t h = std::max(height, p.shiftImage != nullptr ? p.shiftImage->Height() : 0);
    delete p.shiftImage;
    p.shiftImage = new (std::nothrow) cRGBABlock(w, h);
    // A block that came without pixels is treated like a failed allocation, leaving a null pointer
    // that the next call can retry from.
    if (p.shiftImage != nullptr && !p.shiftImage->HasPixels()) {
        delete p.shiftImage;
        p.shiftImage = nullptr;
    }
    return p.shiftImage != nullptr;
}

// The frame a preview dab of the sample shows (the shared frame choice of the hover and the temporary stroke).
int32_t CustomPreviewFrameIndex(cCustomBrushTool* tool, const cPenEvent* sample) {
    cCustomBrushParams& p = StrokeParams(tool);
    const int32_t count = cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(tool));
    if (count < 2 || sample == nullptr)
        return p.CurrentImage;
    // Mode 5 draws a new random frame at each call, so the result has to be taken once per dab and
    // kept.
    if (p.Anim == 5)
        return RuntimeRand() % count;
    return ChannelAnimationFrame(p.Anim, p.AnimInvert != 0, *sample, count, p.CurrentImage);
}

// Cuts the box to a canvas of width x height: x = -5 with w = 20 becomes x = 0 with w = 15. A box
// wholly outside gets a width or height of 0, which callers test for before stamping.
cCustomBrushRect ClipDabRect(const cCustomBrushRect& r, int32_t width, int32_t height) {
    cCustomBrushRect c;
    c.x = std::max(r.x, 0);
    c.y = std::max(r.y, 0);
    const int32_t right = std::min(r.x + r.w, width);
    const int32_t bottom = std::min(r.y + r.h, height);
    c.w = std::max(right - c.x, 0);
    c.h = std::max(bottom - c.y, 0);
    return c;
}

// The values a preview dab of the sample draws with.
struct cCustomPreviewDab {
    double x = 0.0;
    double y = 0.0;
    double scale = 1.0;
    double opacity = 1.0;
    double angle = 0.0;
};

cCustomPreviewDab CustomPreviewDabValues(const cCustomBrushParams& p, const cPenEvent& sample) {
    cCustomPreviewDab d;
    d.scale = nBrushParts::Evaluate(p.ConSize, sample) * p.Size / 100.0;
    // The floor of 0.1 keeps the preview visible when the opacity curve gives next to nothing.
    d.opacity = std::max(nBrushParts::Evaluate(p.ConOpacity, sample) * p.Opacity / 100.0, 0.1);
    // The curve counts in whole turns and Angle in degrees: 0.25 with Angle 30 is 120 degrees,
    // then turned into radians.
    d.angle = (nBrushParts::Evaluate(p.ConAngle, sample) * 360.0 + p.Angle) * kStrokePi / 180.0;
    d.x = sample.x - 0.5;
    d.y = sample.y - 0.5;
    return d;
}

tToolImageSpanKernel CustomPreviewKernel(const cCustomBrushParams& p) {
    // The previews ignore the drawing mode: mask and smear stamps share one kernel, and the other
    // stamps use kernel 0.
    const bool shape = IsCustomMaskStamp(p.Stamp) || IsCustomSmearStamp(p.Stamp);
    return GetToolImageSpanKernel(shape ? 34 : 0);
}

// The dab itself (the stroke's, after the spacing): stamps the frame the animation gives and advances it.
void StampCustomDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    if (brush == nullptr)
        return;
    const int32_t count = cCustomBrushImage::GetFrameCount(brush);
    // Leaving here also skips the frame step at the end, so the brush holds this frame until a
    // sample has faded less.
    if (p.Anim == 16 && count >= 2 && !FadeAllowsAnimationFrame(sample, p.CurrentImage, count))
        return;
    // Reads the last random size instead of drawing one, so that the dab has the size its spacing
    // was worked out from.
    const double scale = CustomDabSizeFactor(p, sample) * p.Size * 0.01;
    const double angle = (nBrushParts::Evaluate(p.ConAngle, sample) * 360.0 + p.Angle) * kStrokePi / 180.0;
    const double opacity = nBrushParts::Evaluate(p.ConOpacity, sample) * p.Opacity * 0.01;
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    double x = sample.x;
    double y = sample.y;
    // The largest offset in pixels: with the curve at 1, Jitter 100, scale 1 and a brush whose
    // longer side is 40, it is 20, half that side.
    const double jitter =
        nBrushParts::Evaluate(p.ConJitter, sample) * p.Jitter * scale * 0.005 * std::max(p.Width, p.Height);
    if (jitter != 0.0) {
        const double direction = RuntimeRand() * 2.0 * kStrokePi / 32767.0;
        // The square root spreads the dabs evenly over the disc; a plain random radius would crowd
        // them at the centre.
        const double distance = std::sqrt(RuntimeRand() / 32767.0) * jitter;
        x += std::cos(direction) * distance;
        y += std::sin(direction) * distance / aspect;
    }
    int32_t index = p.CurrentImage;
    // The channel modes take their frame from this very sample. SelectCustomBrushFrame stores it
    // as the current one, and NextDabFrame then leaves it alone for these modes.
    if (p.Anim >= 6 && p.Anim <= 12)
        index = ChannelAnimationFrame(p.Anim, p.AnimInvert != 0, sample, count, p.CurrentImage);
    const cRGBABlock* frame = SelectCustomBrushFrame(tool, index);
    // A dab of zero opacity still goes on when Shift is set, because the shift can move the
    // picture without adding paint.
    if (frame != nullptr && (opacity > 0.0 || p.Shift > 0.0) && ctx->currentImage != nullptr) {
        x -= 0.5;
        y -= 0.5;
        const cPenEvent* projection = p.Projection != 0 ? &sample : nullptr;
        double shift = nBrushParts::Evaluate(p.ConShift, sample) * p.Shift * 0.01;
        int32_t shiftX = 0;
        int32_t shiftY = 0;
        if (shift != 0.0) {
            const cCustomBrushRect box =
                ClipDabRect(GetDabBox(projection, p.WrapToScreen != 0, frame->Width(), frame->Height(), aspect,
                                      p.CenterX, p.CenterY, x, y, scale, angle),
                            ctx->width, ctx->height);
            // With the box off the canvas there is nothing to move, so the shift is dropped and
            // the dab carries on without it.
            if (box.w <= 0 || box.h <= 0) {
                shift = 0.0;
            } else {
                shiftX = box.x;
                // The copy starts on an even row. A box at y = 7 starts at 6 and is made one row
                // taller, so its bottom edge stays where it was.
                shiftY = box.y & ~1;
                const int32_t height = box.h + (box.y - shiftY);
                // Without the scratch image the whole dab is dropped, and neither the frame nor
                // the previous position moves on.
                if (!EnsureCustomShiftImage(p, box.w + 2, height + 2))
                    return;
                // The live image under the box, moved back by the pen's movement since the previous dab.
                const double sx = shiftX - (x + 0.5 - p.previousX);
                // Adding 0.5 undoes the half pixel taken off above, since previousY was stored
                // without it. A pen that moved 4 rows down reads from 4 rows higher, so the
                // picture is dragged along with the brush.
                const double sy = shiftY - (y + 0.5 - p.previousY);
                // Where the moved box reaches past the canvas nothing is copied, and without this
                // the contents of an earlier dab would show there.
                p.shiftImage->Clear();
                const int32_t fieldMode = int32_t(ctx->skipField);
                const double left = std::max(sx, 0.0);
                const double top = std::max(sy, 0.0);
                const double right = std::min(sx + box.w, double(ctx->width));
                const double bottom = std::min(sy + height, double(ctx->height));
                if (right > left && bottom > top) {
                    // Keeps the clipped copy aligned: if sx is -4, reading starts at 0 and writing
                    // starts at column 4.
                    const int32_t dx = int32_t(left - sx);
                    const int32_t dy = int32_t(top - sy);
                    ctx->currentImage->BlitRectTo(float(left), float(top), float(right - left), float(bottom - top),
                                                  fieldMode, p.shiftImage, 0, dx, dy, int32_t(right - left),
                                                  int32_t(bottom - top));
                }
            }
        }
        // These dabs go into the coverage instead of the picture. The box grown for them tells
        // ClearCustomStrokeBox which part to empty later.
        const bool coverageStamp = p.compositeMode == kCompositeDry || p.compositeMode == kCompositeWet ||
                                   (p.compositeMode == kCompositeDirect && p.Stamp == kCustomBrushStampMask);
        tToolImageSpanKernel kernel = StrokeImageKernel(tool);
        bool growBox = false;
        if (coverageStamp) {
            kernel = StampCoverageAdd;
            growBox = true;
        } else if (p.compositeMode == kCompositeSubtract) {
            kernel = StampCoverageSubtract;
        } else if (p.Stamp == kCustomBrushStampMask2) {
            kernel = StampCoverageMaximum;
            growBox = true;
        }
        // Moving the picture makes sense just for dabs that paint it directly, so coverage and
        // mask stamps get a strength of 0.
        const bool shifted = !coverageStamp && p.compositeMode != kCompositeSubtract && !IsCustomMaskStamp(p.Stamp);
        const double shiftStrength = shifted ? shift : 0.0;
        const int32_t quality = p.SubPixel;
        // Building the object is what stamps the dab; it is kept afterwards for its destination
        // rectangle and pick-up sums. A failed allocation gives null, which the callers below
        // check.
        auto stamp = [&](tToolImageSpanKernel k, bool pickUp, const uint32_t* colour, const cRGBABlock* source) {
            auto* job = new (std::nothrow) cWrappingCustomBrushImage(
                projection, p.WrapToScreen != 0, frame, p.CenterX, p.CenterY, ctx, x, y, scale, opacity, k, quality,
                angle, shiftStrength, shiftStrength != 0.0 ? p.shiftImage : nullptr, shiftX, shiftY, pickUp, colour,
                source);
            return std::unique_ptr<cWrappingCustomBrushImage>(job);
        };
        auto addDirty = [&](const cWrappingCustomBrushImage& job) {
            const cCustomBrushRect& r = job.DestinationRect();
            // A dab that touched no pixels must not enlarge the stroke box or the dirty region.
            if (r.w <= 0 || r.h <= 0)
                return;
            if (growBox)
                nBrushParts::GrowStrokeBox(p, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
            ctx->AddDirtyRect(r.x, r.y, r.w, r.h);
        };
        // In a coverage or subtract stroke the smear stamps act like ordinary ones, since no
        // colour is laid down at that point.
        if (!IsCustomSmearStamp(p.Stamp) || coverageStamp || p.compositeMode == kCompositeSubtract) {
            if (auto job = stamp(kernel, false, nullptr, nullptr))
                addDirty(*job);
        } else {
            // The smear stamps paint the carried colour and pick up the colour under the brush.
            auto smearColour = [&p]() {
                auto channel = [](double v) { return uint32_t(std::clamp(int32_t(std::lround(v)), 0, 255)); };
                return 0xFF000000u | channel(p.smearRed) << 16 | channel(p.smearGreen) << 8 | channel(p.smearBlue);
            };
            const cRGBABlock* source = p.Stamp == kCustomBrushStampSmear2 ? GetPickUpImage(ctx) : nullptr;
            // The first dab of a Smear2 stroke runs without a kernel to pick up colour alone. It
            // is then stamped again with the updated colour, so that the stroke does not open with
            // the unmixed pen colour.
            const bool firstPickOnly = p.Stamp == kCustomBrushStampSmear2 && p.firstDab != 0;
            // Taken before the pick-up, so a normal smear dab paints what earlier dabs carried,
            // and its own pick-up shows from the next dab on.
            uint32_t colour = smearColour();
            std::unique_ptr<cWrappingCustomBrushImage> job =
                stamp(firstPickOnly ? nullptr : kernel, true, &colour, source);
            if (job) {
                UpdateSmearColour(p, *job, nBrushParts::Evaluate(p.ConSmear, sample), opacity);
                if (firstPickOnly) {
                    p.firstDab = 0;
                    colour = smearColour();
                    job = stamp(kernel, true, &colour, source);
                }
                if (job)
                    addDirty(*job);
            }
        }
    }
    // Runs even if nothing was stamped, so a dab of zero opacity still uses up a frame of the
    // animation.
    if (count > 1)
        SelectCustomBrushFrame(tool, NextDabFrame(p.Anim, p.CurrentImage, count, p.pingPongDirection));
    // The pen position without jitter is kept; the next dab measures its shift from here.
    p.previousX = sample.x;
    p.previousY = sample.y;
}

} // namespace

// --- frame and stamp preparation -------------------------------------------------------------------------------------

void UpdateSmearColour(cCustomBrushParams& p, const cWrappingCustomBrushImage& job, double curve, double opacity) {
    const double red = job.PickUpSum(0);
    const double green = job.PickUpSum(1);
    const double blue = job.PickUpSum(2);
    const double alpha = job.PickUpSum(3);
    const double weight = job.PickUpSum(4);
    // Almost no alpha means there is hardly any colour to pick up, and the divisions below would
    // blow up noise or divide by zero.
    if (weight == 0.0 || alpha <= 10.0)
        return;
    // The sums are premultiplied, so dividing by the alpha sum gives the straight colour: red 5000
    // over alpha 10200 is 125.
    const int32_t picked[3] = {int32_t(std::min(red * 255.0 / alpha, 255.0)),
                               int32_t(std::min(green * 255.0 / alpha, 255.0)),
                               int32_t(std::min(blue * 255.0 / alpha, 255.0))};
    double* smear[3] = {&p.smearRed, &p.smearGreen, &p.smearBlue};
    bool differs = false;
    // One channel more than 5 levels away is enough to update all three; smaller differences leave
    // the carried colour untouched.
    for (int32_t i = 0; i < 3; ++i)
        differs = differs || std::abs(picked[i] - int32_t(std::lround(*smear[i]))) > 5;
    if (!differs)
        return;
    // The mean alpha under the brush scales the mix. Half-covered ground with the curve at 1,
    // Smear 80 and opacity 1 gives k = 0.4, which takes a carried 100 and a picked 200 to 140.
    const double k = alpha * (curve * p.Smear * 0.01 * opacity) / (255.0 * weight);
    for (int32_t i = 0; i < 3; ++i)
        *smear[i] = (1.0 - k) * *smear[i] + k * picked[i];
}

// Returns either the frame it was given or the copy owned by the tool. Callers must not delete the
// result, and a copy is valid until the next preparation or FreeProcessedFrame.
cRGBABlock* PrepareStampImage(cCustomBrushTool* tool, cRGBABlock* frame) {
    cCustomBrushParams& p = StrokeParams(tool);
    // Dropping the copy matters: SelectCustomBrushFrame takes a non-null processedFrame as the
    // image to stamp.
    if (frame == nullptr || !StampModeRecolours(p.Stamp)) {
        FreeProcessedFrame(tool);
        return frame;
    }
    // The buffer is reused while the size matches, so an animation with frames of equal size
    // allocates it once.
    if (p.processedFrame == nullptr || p.processedFrame->Width() != frame->Width() ||
        p.processedFrame->Height() != frame->Height()) {
        FreeProcessedFrame(tool);
        p.processedFrame = new (std::nothrow) cRGBABlock(frame->Width(), frame->Height());
        if (p.processedFrame != nullptr && !p.processedFrame->HasPixels())
            FreeProcessedFrame(tool);
        // Short of memory, the brush stamps its own colours instead of failing.
        if (p.processedFrame == nullptr)
            return frame;
    }
    const cPaintContext& ctx = GetMainPaintContext();
    const cRGBAPixel aPen = StrokePenColour(ctx.aPenColour, cRGBAPixel{0, 0, 0, 255});
    const cRGBAPixel bPen = StrokePenColour(ctx.bPenColour, cRGBAPixel{255, 255, 255, 255});
    RecolourStampFrame(p.Stamp, *frame, aPen, bPen, *p.processedFrame);
    return p.processedFrame;
}

void FreeProcessedFrame(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    delete tool->brush.processedFrame;
    tool->brush.processedFrame = nullptr;
}

// Makes the index the current frame and returns the image to stamp, recoloured if the stamp mode
// asks for it. An index of -1 stands for the current frame, others are clamped to the brush's
// frames. The result is null without a tool, a brush or a frame.
cRGBABlock* SelectCustomBrushFrame(cCustomBrushTool* tool, int32_t index) {
    if (tool == nullptr)
        return nullptr;
    cCustomBrushParams& p = StrokeParams(tool);
    cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    if (brush == nullptr)
        return nullptr;
    const int32_t count = cCustomBrushImage::GetFrameCount(brush);
    if (index == -1)
        index = p.CurrentImage;
    index = std::clamp(index, 0, std::max(count - 1, 0));
    p.CurrentImage = index;
    // A still brush is asked for with -1, not with an index of 0.
    cRGBABlock* frame = GetCustomBrushFrame(brush, count > 1 ? index : -1);
    if (frame == nullptr)
        return nullptr;
    // The cache compares the index alone. After a change of pen colour or stamp mode
    // processedFrameIndex has to be set to -1, as CustomBrushContextChanged does, or the old copy
    // would go on being used.
    if (p.processedFrameIndex == index && (p.processedFrame != nullptr || !StampModeRecolours(p.Stamp)))
        return p.processedFrame != nullptr ? p.processedFrame : frame;
    cRGBABlock* prepared = PrepareStampImage(tool, frame);
    p.processedFrameIndex = index;
    return prepared;
}

void AdvanceCustomBrushFrame(cPaintContext* ctx) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    // A context that holds another tool falls back to the custom brush tool itself, so its
    // animation can step while that other tool is active.
    if (tool == nullptr)
        tool = GetCustomBrushTool();
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    const int32_t count = cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(tool));
    if (GetCustomBrushInUse(tool) == nullptr || count < 2)
        return;
    SelectCustomBrushFrame(tool, NextFrameOutsideStroke(p.Anim, p.CurrentImage, count, p.pingPongDirection));
}

void RandomizeCustomBrushFrame(cPaintContext* ctx) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    if (tool == nullptr)
        tool = GetCustomBrushTool();
    // Mode 5 alone is redrawn; the other modes keep their place in the animation.
    if (tool == nullptr || tool->brush.Anim != 5)
        return;
    const int32_t count = cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(tool));
    if (GetCustomBrushInUse(tool) == nullptr || count < 2)
        return;
    SelectCustomBrushFrame(tool, RuntimeRand() % count);
}

const cRGBABlock* GetPickUpImage(cPaintContext* ctx) {
    return GetHealingSourceImage(ctx);
}

void SetCustomBrushHandlePoint(cPaintContext* ctx, int32_t x, int32_t y) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    if (tool == nullptr)
        return;
    tool->brush.CenterX = x;
    tool->brush.CenterY = y;
}

void SetCustomBrushGuideSnapHook(tCustomBrushGuideSnapHook hook) {
    gGuideSnapHook = hook;
}

double& CustomBrushLastRandomSize() {
    return gLastRandomSize;
}

double& CustomBrushStrokeCarried() {
    return gStrokeCarried;
}

// --- the stroke slots ------------------------------------------------------------------------------------------------

void CustomBrushBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    p.stepCounter = p.Step;
    p.strokeActive = 1;
    p.firstDab = 1;
    cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    if (brush == nullptr)
        return;
    // The modes 1, 14 and 16 start over with each stroke, whereas the others go on from the frame
    // they had reached.
    if (cCustomBrushImage::GetFrameCount(brush) > 1 && (p.Anim == 1 || p.Anim == 14 || p.Anim == 16))
        SelectCustomBrushFrame(tool, 0);
    // Without the second button the dabs work directly. With it the Dry setting wins, then mask
    // stamps subtract, and what remains paints wet.
    if ((sample.buttons & nBrushParts::kSecondButton) == 0) {
        p.compositeMode = kCompositeDirect;
    } else if (p.Dry != 0) {
        ToolContextChanged(kContextGeneral);
        p.compositeMode = kCompositeDry;
    } else if (!IsCustomMaskStamp(p.Stamp)) {
        p.compositeMode = kCompositeWet;
        // Coverage left under the old box would otherwise be laid down together with the new wet
        // stroke.
        ClearCustomStrokeBox(ctx, p);
    } else {
        p.compositeMode = kCompositeSubtract;
    }
    // Starting from the pen's own position makes the movement of the first dab zero apart from
    // jitter, so the shift does not drag from where the last stroke ended.
    p.previousX = sample.x;
    p.previousY = sample.y;
    const cRGBAPixel colour = StrokePenColour(ctx->aPenColour, cRGBAPixel{});
    p.smearRed = colour.r;
    p.smearGreen = colour.g;
    p.smearBlue = colour.b;
}

// Spaces dabs by distance across segment borders. With a spacing of 10 and a first segment of 25
// pixels they fall at 0, 10 and 20, and 5 pixels are carried into the next segment.
void CustomBrushSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    const cCustomBrushParams& p = StrokeParams(tool);
    cPenEvent from = start;
    cPenEvent to = end;
    // Done on the copies before interpolating, so that the samples in between can carry a
    // direction for the curves and for animation mode 8.
    from.ComputeDirection(to, ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0);
    const bool fade = p.Anim == 16;
    const double a = StrokeStepLength(p, from);
    if (first != 0) {
        StampCustomDab(ctx, from, kToolDabFirst);
        // Mode 16 ignores the spacing and stamps at every pixel of the path.
        gStrokeCarried = fade ? 1.0 : a;
    }
    const double e = std::hypot(to.x - from.x, to.y - from.y);
    double d = gStrokeCarried;
    // A segment shorter than the distance owed stamps nothing and just reduces it: 10 owed and 4
    // travelled leaves 6. The zero test also guards the division by e.
    if (e != 0.0 && e >= d) {
        while (d <= e) {
            const cPenEvent q(from, to, d / e);
            // The step comes before the stamp because a random size curve draws its value here,
            // and the dab reads that value back.
            const double g = StrokeStepLength(p, q);
            StampCustomDab(ctx, q, 0);
            d += fade ? 1.0 : g;
        }
        if (fade)
            StampCustomDab(ctx, to, 0);
    }
    gStrokeCarried = d - e;
}

void CustomBrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    const bool random = IsRandomSizeCurve(p.ConSize);
    const double v = random ? gLastRandomSize : nBrushParts::Evaluate(p.ConSize, sample);
    // Spacing is counted in calls here, not in distance: Size 100, a curve of 1 and Step 5 stamp
    // on the fifth call. The first dab skips the wait.
    if (p.StepOn != 0 && (flags & kToolDabFirst) == 0) {
        p.stepCounter += 1.0;
        if (p.stepCounter < p.Size * 0.01 * v * p.Step)
            return;
    }
    p.stepCounter = 0.0;
    StampCustomDab(ctx, sample, flags);
    // Drawn after the stamp, so the wait for the next dab is measured with the size that dab will
    // have.
    if (random)
        DrawCustomSizeFactor(p, sample);
}

// Lays the gathered coverage onto the picture through the brush's profile. Direct strokes with
// stamps other than the mask ones do nothing here, because their dabs have already painted.
void CustomBrushCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr || ctx->coverage == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    uint8_t table[256];
    // The profile's 256-point table (its entries run from the right end of the curve to the left).
    uint16_t profile[257] = {};
    if (p.WetProfile != nullptr)
        p.WetProfile->EvaluateTable16(profile, 255.0);
    // Turns the order round so that the index rises with the coverage, and keeps the high byte of
    // the 16-bit value: 0x8040 becomes 128. Without a profile the table is all zeros.
    for (int32_t j = 0; j < 256; ++j)
        table[j] = uint8_t(profile[255 - j] >> 8);
    const cToolSpanContext span = ctx->GetSpanContext();
    if (p.compositeMode == kCompositeDry) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, table, GetToolSpanKernel(6));
    } else if (p.compositeMode == kCompositeWet) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, table, GetToolSpanKernel(23));
        // The wet coverage is emptied once it has been laid down, so that a later call for the
        // same region does not apply it twice. Dry coverage stays. The corners are inclusive and
        // cut to the canvas.
        const int32_t x0 = std::max(x, 0);
        const int32_t y0 = std::max(y, 0);
        const int32_t x1 = std::min(x + width, ctx->width) - 1;
        const int32_t y1 = std::min(y + height, ctx->height) - 1;
        if (x1 >= x0 && y1 >= y0)
            ctx->coverage->FillRect(x0, y0, x1, y1, 0);
    } else if (p.compositeMode == kCompositeSubtract || IsCustomMaskStamp(p.Stamp)) {
        tToolSpanKernel kernel =
            ctx->spanKernel != nullptr ? ctx->spanKernel : GetToolSpanKernel(int32_t(tool->drawingMode));
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, span, table, kernel);
    }
}

void CustomBrushContextChanged(cPaintContext* ctx, uint32_t reason) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    // Has to come before the kernels are replaced and the coverage is cleared, since dry, wet and
    // mask strokes exist as coverage alone until they are composited.
    CommitMainDirtyRegion(ctx);
    // Stamps that paint use an image kernel kept on the tool and offer mode lists. Mask stamps go
    // through the context's span kernel instead and offer none.
    if (!IsCustomMaskStamp(p.Stamp)) {
        GetCustomBrushModeLists(tool->modeList, tool->modeList2);
        p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    } else {
        tool->modeList = nullptr;
        tool->modeList2 = nullptr;
        ctx->spanKernel = GetToolSpanKernel(int32_t(tool->drawingMode));
    }
    ClearCustomStrokeBox(ctx, p);
    // Once the tool has been replaced the scratch image and the pixels of both brushes are
    // released; the brush objects themselves stay.
    if (reason == kContextToolReplaced2) {
        delete p.shiftImage;
        p.shiftImage = nullptr;
        if (p.sourceBrush != nullptr)
            p.sourceBrush->Unload();
        if (p.editedBrush != nullptr)
            p.editedBrush->Unload();
    }
    // Forces the next selection to prepare its frame again, which is how new pen colours or
    // another stamp mode reach the recoloured copy.
    p.processedFrameIndex = -1;
}

void CustomBrushContinueStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    // The flag is down just while the frame is selected and is up again on return. Index -1 keeps
    // the frame and prepares it anew if it has gone stale.
    tool->brush.strokeActive = 0;
    SelectCustomBrushFrame(tool, -1);
    tool->brush.strokeActive = 1;
}

void CustomBrushEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    p.strokeActive = 0;
    if (p.Dry == 1)
        ToolContextChanged(kContextGeneral);
    const cRGBAPixel colour = StrokePenColour(ctx->aPenColour, cRGBAPixel{});
    // Drops the colour picked up during the stroke in favour of the current A-pen colour.
    p.smearRed = colour.r;
    p.smearGreen = colour.g;
    p.smearBlue = colour.b;
    const int32_t count = cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(tool));
    if (GetCustomBrushInUse(tool) == nullptr || count < 2)
        return;
    int32_t next = p.CurrentImage;
    // Mode 15 holds one frame through a stroke and changes it here. Mode 13 has been stepping with
    // the dabs and now jumps to a random frame, while mode 14 goes back to the first.
    if (p.Anim == 13 || p.Anim == 15)
        next = RuntimeRand() % count;
    else if (p.Anim == 14)
        next = 0;
    SelectCustomBrushFrame(tool, next);
}

// --- the previews ----------------------------------------------------------------------------------------------------

void CustomBrushDrawCursorPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t mode) {
    // Shows the dab under a hovering pen by stamping it into the live picture, passing on the
    // rectangle and putting the saved pixels back. The picture is unchanged on return, and the
    // animation is not stepped.
    if (IsBrushDrawDisplayed())
        return;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr || ctx->currentImage == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    p.strokeActive = 0;
    // No preview is drawn until the clock is 1.5 past feedbackTime; the time is then reset to 0,
    // which switches the check off.
    if (p.feedbackTime != 0.0) {
        if (nOS::GetTime() - p.feedbackTime < 1.5)
            return;
        p.feedbackTime = 0.0;
    }
    double snappedX = sample.x;
    double snappedY = sample.y;
    // A missing hook and one that returns false are treated alike: the old preview is removed and
    // none is drawn.
    if (gGuideSnapHook == nullptr || !gGuideSnapHook(sample, snappedX, snappedY)) {
        ctx->ClearFeedbackRect();
        SelectCustomBrushFrame(tool, -1);
        return;
    }
    const cRGBABlock* frame = SelectCustomBrushFrame(tool, CustomPreviewFrameIndex(tool, &sample));
    if (frame == nullptr)
        return;
    cCustomPreviewDab d = CustomPreviewDabValues(p, sample);
    d.x = snappedX - 0.5;
    d.y = snappedY - 0.5;
    if (mode == kPreviewPlain) {
        d.opacity = 1.0;
        d.scale = 1.0;
        d.angle = 0.0;
    } else {
        // A curve of 0, as pressure may give while the pen hovers, is replaced by 0.3: Opacity 50
        // then shows at 0.15. The floor of 0.1 applies afterwards.
        const double curve = nBrushParts::Evaluate(p.ConOpacity, sample);
        d.opacity = std::max(p.Opacity / 100.0 * (curve != 0.0 ? curve : 0.3), 0.1);
    }
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const cPenEvent* projection = p.Projection != 0 ? &sample : nullptr;
    const cCustomBrushRect box = ClipDabRect(GetDabBox(projection, p.WrapToScreen != 0, frame->Width(), frame->Height(),
                                                       aspect, p.CenterX, p.CenterY, d.x, d.y, d.scale, d.angle),
                                             ctx->width, ctx->height);
    if (box.w <= 0 || box.h <= 0)
        return;
    // One more pixel is saved on each side, so that an edge blended just outside the box is
    // restored as well.
    const cCustomBrushRect saved = ClipDabRect({box.x - 1, box.y - 1, box.w + 2, box.h + 2}, ctx->width, ctx->height);
    if (!EnsureCustomShiftImage(p, saved.w + 2, saved.h + 2))
        return;
    // The lock spans the time the picture holds the temporary dab. Saving has to come first, and
    // the restore must follow the feedback call, or the preview would not contain the dab.
    LockTools();
    ctx->currentImage->CopyRectTo(saved.x, saved.y, p.shiftImage, 0, 0, saved.w, saved.h);
    {
        cWrappingCustomBrushImage job(projection, p.WrapToScreen != 0, frame, p.CenterX, p.CenterY, ctx, d.x, d.y,
                                      d.scale, d.opacity, CustomPreviewKernel(p), p.SubPixel, d.angle, 0.0, nullptr, 0,
                                      0, false, nullptr, nullptr);
        const cCustomBrushRect& r = job.DestinationRect();
        if (r.w > 0 && r.h > 0)
            ctx->SetFeedbackRect(r.x, r.y, r.w, r.h);
    }
    p.shiftImage->CopyRectTo(0, 0, ctx->currentImage, saved.x, saved.y, saved.w, saved.h);
    UnlockTools();
}

// Draws one dab of the temporary stroke into the live picture. The first call saves the whole
// picture and locks the tools; the call with kToolPreviewLast shows the result, restores the
// picture and unlocks, so a stroke once begun has to be finished with that flag.
void CustomBrushSecondaryDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (IsBrushDrawDisplayed())
        return;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr || ctx->currentImage == nullptr)
        return;
    cCustomBrushParams& p = StrokeParams(tool);
    if ((flags & kToolDabFirst) != 0) {
        if (!EnsureCustomShiftImage(p, ctx->width, ctx->height))
            return;
        ctx->currentImage->CopyRectTo(0, 0, p.shiftImage, 0, 0, ctx->width, ctx->height);
        LockTools();
    }
    p.strokeActive = 1;
    bool due = p.StepOn == 0 || (flags & kToolDabFirst) != 0;
    if (!due) {
        // CustomBrushSecondarySegment calls once per pixel, so the counter stands for distance:
        // Size 100, a curve of 1 and Step 20 give a dab about every 20 pixels. Mode 16 is due at
        // each call.
        p.stepCounter += 1.0;
        const double f = IsRandomSizeCurve(p.ConSize) ? gLastRandomSize : nBrushParts::Evaluate(p.ConSize, sample);
        due = p.stepCounter >= p.Size / 100.0 * f * p.Step || p.Anim == 16;
    }
    if (due) {
        p.stepCounter = 0.0;
        if (IsRandomSizeCurve(p.ConSize))
            DrawCustomSizeFactor(p, sample);
    }
    cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    const int32_t count = cCustomBrushImage::GetFrameCount(brush);
    if (due && p.Anim == 16 && count >= 2 && !FadeAllowsAnimationFrame(sample, p.CurrentImage, count))
        due = false;
    p.strokeActive = 0;
    if (due && brush != nullptr) {
        const cRGBABlock* frame = SelectCustomBrushFrame(tool, CustomPreviewFrameIndex(tool, &sample));
        if (frame != nullptr) {
            cCustomPreviewDab d = CustomPreviewDabValues(p, sample);
            const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
            const double jitter =
                nBrushParts::Evaluate(p.ConJitter, sample) * p.Jitter * d.scale * 0.005 * std::max(p.Width, p.Height);
            if (jitter != 0.0) {
                const double a = RuntimeRand() * 2.0 * kStrokePi / 32767.0;
                const double distance = std::sqrt(RuntimeRand() / 32767.0) * jitter;
                d.x += distance * std::cos(a);
                d.y += distance * std::sin(a) / aspect;
            }
            const cPenEvent* projection = p.Projection != 0 ? &sample : nullptr;
            const cCustomBrushRect box =
                ClipDabRect(GetDabBox(projection, p.WrapToScreen != 0, frame->Width(), frame->Height(), aspect,
                                      p.CenterX, p.CenterY, d.x, d.y, d.scale, d.angle),
                            ctx->width, ctx->height);
            if (box.w > 0 && box.h > 0) {
                // Stamps with a quality of 0 where the hover preview passes SubPixel. No dirty
                // rectangle is added, because the last call hands over the whole canvas.
                cWrappingCustomBrushImage job(projection, p.WrapToScreen != 0, frame, p.CenterX, p.CenterY, ctx, d.x,
                                              d.y, d.scale, d.opacity, CustomPreviewKernel(p), 0, d.angle, 0.0, nullptr,
                                              0, 0, false, nullptr, nullptr);
            }
            // Steps by the rules for use outside a stroke, so the modes 13 and 14 jump at random
            // here instead of wrapping.
            AdvanceCustomBrushFrame(ctx);
        }
    }
    if ((flags & kToolPreviewLast) != 0 && p.shiftImage != nullptr) {
        ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
        p.shiftImage->CopyRectTo(0, 0, ctx->currentImage, 0, 0, ctx->width, ctx->height);
        UnlockTools();
    }
}

void CustomBrushSecondarySegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags) {
    if (IsBrushDrawDisplayed())
        return;
    cCustomBrushTool* tool = AsCustomBrushTool(ctx->tool);
    if (tool == nullptr)
        return;
    cPenEvent from = start;
    cPenEvent to = end;
    from.ComputeDirection(to, ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0);
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    if ((flags & kToolDabFirst) != 0) {
        // Each temporary stroke starts at the first frame, whatever the animation mode.
        SelectCustomBrushFrame(tool, 0);
        CustomBrushSecondaryDab(ctx, from, kToolDabFirst);
        gPreviewCarried = 1.0;
    }
    double t = gPreviewCarried;
    // The carried distance is above 0, so a segment that gets in here has a length and t / d is
    // defined. A length of 2.5 with 1 carried gives dabs at 1, 2 and the end, and carries 0.5 on.
    if (t <= d) {
        for (; t <= d; t += 1.0)
            CustomBrushSecondaryDab(ctx, cPenEvent(from, to, t / d), 0);
        CustomBrushSecondaryDab(ctx, cPenEvent(from, to, 1.0), 0);
    }
    gPreviewCarried = t - d;
    // Sent even when the segment was too short for a dab, since this call is what restores the
    // picture and releases the lock.
    if ((flags & kToolPreviewLast) != 0)
        CustomBrushSecondaryDab(ctx, to, kToolPreviewLast);
}

// Connects the functions above to the tool's slots; until this has run the tool does not reach
// them through its pointers.
void FillCustomBrushStrokeSlots(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    tool->BeginStroke = CustomBrushBeginStroke;
    tool->Segment = CustomBrushSegment;
    tool->Dab = CustomBrushDab;
    tool->CompositeRegion = CustomBrushCompositeRegion;
    tool->ContextChanged = CustomBrushContextChanged;
    tool->ContinueStroke = CustomBrushContinueStroke;
    tool->EndStroke = CustomBrushEndStroke;
    tool->Hover = CustomBrushDrawCursorPreview;
    tool->PreviewDab = CustomBrushSecondaryDab;
    tool->PreviewSegment = CustomBrushSecondarySegment;
    tool->hasLivePreview = 1;
}

void StartMoveHandleTool(cCustomBrushTool* /*tool*/) {}
