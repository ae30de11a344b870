/*
 * Makes the edited form of a custom brush from its source: scaled, mirrored, outlined, faded by
 * the opacity mapping, turned, and if asked cropped or laid over a colour. The size of the result
 * is worked out first; each frame is then drawn into a picture of that size and collected into a
 * new brush, which replaces the tool's edited brush once it is complete. Rebuilds start from the
 * source brush, so edits do not pile up. Fading uses whichever opacity mapping is current, so the
 * tool's own is made current beforehand. The preview goes through similar steps for one frame and
 * blends it onto the canvas.
 */
#include "tools/custom_brush/custom_brush_rebuild.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/image_transforms.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "tools/custom_brush/custom_brush_stamp.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/fill/gradient_fill.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"

namespace {

constexpr double kRebuildPi = 3.14159265358979323846;
// The title of the rebuild's progress.
constexpr uint32_t kRebuildProgressText = 23630;

// The ends of a span of corner coordinates, widened to whole pixels when it is not a whole number itself.
double RebuildSpan(double least, double greatest) {
    // Ends -2.5 and 2.5 give 5, unchanged. Ends -5.3 and 5.3 span 10.6, so each is widened
    // outwards and the result is 6 - (-6) = 12. The 0.0001 keeps an end such as 5.00005 from
    // claiming another pixel.
    const double span = greatest - least;
    if (std::fabs(span - std::round(span)) <= 1e-5)
        return span;
    return std::ceil(greatest - 0.0001) - std::floor(least + 0.0001);
}

std::unique_ptr<cRGBABlock> NewRebuildImage(int32_t width, int32_t height) {
    // Both ways to fail, no object and an object without pixels, come back as null, so callers
    // need one test.
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (image && !image->HasPixels())
        image.reset();
    return image;
}

// Scales the frame to the settings' size with the quality into the work image.
void ScaleRebuildFrame(const cRGBABlock& frame, int32_t quality, cRGBABlock& out) {
    // RebuildResampleQuality gives 0, 1 or 2, so the default branch is quality 1.
    switch (quality) {
    case 0:
        ScaleRectNearest(&frame, 0, 0, frame.Width(), frame.Height(), &out, 0, 0, out.Width(), out.Height());
        break;
    case 2:
        frame.CopyScaledFastTrilinearTo(0, &out, 0);
        break;
    default:
        frame.ScaleTo(0, &out, 0);
        break;
    }
}

} // namespace

void GetRebuiltBrushSize(const cCustomBrushRebuildSettings& settings, double pixelAspect, int32_t& width,
                         int32_t& height) {
    const int32_t w = std::max(settings.width, 1);
    const int32_t h = std::max(settings.height, 1);
    const double a = pixelAspect > 0.0 ? pixelAspect : 1.0;
    // A turn the rebuild does not make (0.01 degree or less) does not change the size either.
    const double r = std::fabs(settings.rotation) > 0.01 ? settings.rotation * kRebuildPi / 180.0 : 0.0;
    const double halfX = (w + 2.0 * settings.borderWidth) / 2.0;
    // The height is stretched by the pixel aspect before turning, because a rotation keeps its
    // shape only in square units; y is divided by it again below.
    const double halfY = (h + 2.0 * settings.borderWidth) / 2.0 * a;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    bool first = true;
    // Turns the four corners and takes their extent. A 12 x 8 picture without border, turned by 90
    // degrees at aspect 1, has corners at x = ±4 and y = ±6, which gives 8 x 12.
    for (const double sx : {-1.0, 1.0}) {
        for (const double sy : {-1.0, 1.0}) {
            const double cx = sx * halfX;
            const double cy = sy * halfY;
            const double x = std::cos(r) * cx + std::sin(r) * cy;
            const double y = (std::cos(r) * cy - std::sin(r) * cx) / a;
            minX = first ? x : std::min(minX, x);
            maxX = first ? x : std::max(maxX, x);
            minY = first ? y : std::min(minY, y);
            maxY = first ? y : std::max(maxY, y);
            first = false;
        }
    }
    // RebuildSpan gives a whole number apart from rounding noise; adding 0.95 before the cut turns
    // 7.99999 into 8 and leaves 8.00001 at 8.
    width = int32_t(RebuildSpan(minX, maxX) + 0.95);
    height = int32_t(RebuildSpan(minY, maxY) + 0.95);
    // Eighths of a turn: 30 degrees is octant 0, 90 is 2, 180 is 4. In octants 0, 3, 4 and 7 the
    // sides stay nearer their own axis; in the others width and height trade places.
    const int32_t octant = int32_t(std::fabs(std::fmod(settings.rotation, 360.0)) / 45.0);
    const bool upright = octant == 0 || octant == 3 || octant == 4 || octant == 7;
    const int32_t widthParity = (upright ? w : h) & 1;
    const int32_t heightParity = (upright ? h : w) & 1;
    // Keeps each side odd or even like the side it comes from, so the middle stays on a pixel or
    // between two as before. A 13 x 8 picture turned by 30 degrees first measures 16 wide and
    // becomes 17. The border adds an even amount and cannot change this.
    if ((width & 1) != widthParity)
        ++width;
    if ((height & 1) != heightParity)
        ++height;
}

int32_t RebuildResampleQuality(const cCustomBrushRebuildSettings& settings) {
    // Any value but 3 is an explicit choice, forced into 0 to 2; 3 lets the lines below choose.
    if (settings.resampleQuality != 3)
        return std::clamp(settings.resampleQuality, 0, 2);
    // With a width of 100 the result is 0 for a dab angle of zero and 1 otherwise; a width of 60
    // gives 2 and a width of 250 gives 1.
    const double width = settings.width;
    if (std::fabs(width - 100.0) <= 0.00001)
        return std::fabs(settings.dabAngle) <= 1e-5 ? 0 : 1;
    return width < 100.0 ? 2 : 1;
}

// Draws one frame into out, which the caller has already made in the final size. False means that
// a work image could not be made or the outline failed; out is then not usable.
bool RebuildBrushFrame(const cRGBABlock& frame, const cCustomBrushRebuildSettings& settings, double pixelAspect,
                       cRGBAPixel opaqueColour, cRGBABlock& out) {
    const int32_t w = std::max(settings.width, 1);
    const int32_t h = std::max(settings.height, 1);
    const int32_t b = std::max(settings.borderWidth, 0);
    const double a = pixelAspect > 0.0 ? pixelAspect : 1.0;
    // The caller uses the same picture for frame after frame, and what is drawn below need not
    // cover all of it.
    out.Clear();
    // The picture the next steps work on: the frame itself until a step needs a copy.
    const cRGBABlock* picture = &frame;
    // Each work image is owned at function level, because picture may point to it until the last
    // step.
    std::unique_ptr<cRGBABlock> scaled;
    if (frame.Width() != w || frame.Height() != h) {
        scaled = NewRebuildImage(w, h);
        if (!scaled)
            return false;
        ScaleRebuildFrame(frame, RebuildResampleQuality(settings), *scaled);
    } else if (settings.flipX != 0 || settings.flipY != 0) {
        // Mirroring works in place and the frame belongs to the source brush, so an unscaled frame
        // is copied first.
        scaled = NewRebuildImage(w, h);
        if (!scaled)
            return false;
        cRGBABlock::CopyPixelsTo(&frame, scaled.get());
    }
    if (scaled) {
        if (settings.flipX != 0)
            scaled->MirrorHorizontal();
        if (settings.flipY != 0)
            scaled->MirrorVertical();
        picture = scaled.get();
    }
    std::unique_ptr<cRGBABlock> outlined;
    if (b > 0) {
        // The outline needs b more pixels on each side: a 12 x 8 frame with b = 2 becomes 16 x 12,
        // with the frame at (2, 2).
        outlined = NewRebuildImage(w + 2 * b, h + 2 * b);
        std::unique_ptr<cMask8Block> mask(new (std::nothrow) cMask8Block(w + 2 * b, h + 2 * b, 1));
        if (!outlined || !mask || !mask->HasSamples())
            return false;
        picture->CopyRectTo(0, 0, outlined.get(), b, b, w, h);
        // The mask starts as the frame's alpha; it is grown by the border width and the colour
        // painted behind the frame where it reaches.
        for (int32_t y = 0; y < outlined->Height(); ++y) {
            const cRGBAPixel* row = outlined->Row(y);
            uint8_t* samples = mask->Row(y);
            for (int32_t x = 0; x < outlined->Width(); ++x)
                samples[x] = row[x].a;
        }
        const cRGBAPixel colour = ArgbPixel(settings.borderColour);
        // The border is b pixels wide, but its height in rows depends on the aspect: b = 3 at
        // aspect 2 gives 2 rows. A result other than 0 is a failure.
        if (PaintBehindGrownMask(mask.get(), outlined.get(), colour, a * a, b, int32_t(std::ceil(b / a))) != 0)
            return false;
        picture = outlined.get();
    }
    std::unique_ptr<cRGBABlock> shaped;
    if (settings.opacityMapOn != 0) {
        // The current opacity mapping fades the picture: its alpha as a 16-bit coverage shaped by the curves across
        // the picture (the vector from its middle to the middle of its right edge), the colours following the alpha.
        const int32_t sw = picture->Width();
        const int32_t sh = picture->Height();
        shaped = NewRebuildImage(sw, sh);
        std::unique_ptr<cMask16Block> mask(new (std::nothrow) cMask16Block(sw, sh, 1));
        if (!shaped || !mask || !mask->HasSamples())
            return false;
        cRGBABlock::CopyPixelsTo(picture, shaped.get());
        for (int32_t y = 0; y < sh; ++y) {
            const cRGBAPixel* row = shaped->Row(y);
            uint16_t* samples = mask->Row(y);
            // 257 spreads a byte over the full 16 bits: 255 becomes 65535 and 128 becomes 32896,
            // which the division further down turns back into exactly 128 when the curves leave it
            // alone.
            for (int32_t x = 0; x < sw; ++x)
                samples[x] = uint16_t(row[x].a * 257);
        }
        ShapeMaskByOpacityCurves(*mask, sw, sh, a, 0, 0, sw, sh, 0.0, 0.0, sw, sh, sw / 2.0, sh / 2.0, sw, sh / 2.0);
        for (int32_t y = 0; y < sh; ++y) {
            cRGBAPixel* row = shaped->Row(y);
            const uint16_t* samples = mask->Row(y);
            for (int32_t x = 0; x < sw; ++x) {
                cRGBAPixel& p = row[x];
                // The largest product, 65535 * 255, still fits in 32 bits.
                const uint32_t alpha = uint32_t(samples[x]) * 255u / 65535u;
                if (alpha == 0) {
                    p = cRGBAPixel{0, 0, 0, 0};
                } else if (alpha != p.a && p.a != 0) {
                    // Colours change in the same ratio as alpha: red 180 at alpha 200 becomes 90
                    // at alpha 100. The limit of 255 matters when the mapping raises alpha.
                    p.r = uint8_t(std::min<uint32_t>(255u, uint32_t(p.r) * alpha / p.a));
                    p.g = uint8_t(std::min<uint32_t>(255u, uint32_t(p.g) * alpha / p.a));
                    p.b = uint8_t(std::min<uint32_t>(255u, uint32_t(p.b) * alpha / p.a));
                    // Written last, because the three lines above divide by the old alpha.
                    p.a = uint8_t(alpha);
                }
            }
        }
        picture = shaped.get();
    }
    // The same limit as in GetRebuiltBrushSize; with different ones a picture could be turned in
    // an image sized for an upright one.
    if (std::fabs(settings.rotation) > 0.01) {
        if (settings.resampleQuality == 0)
            picture->RotateNearestTo(&out, settings.rotation, a, a);
        else
            picture->RotateBilinearTo(&out, settings.rotation, a, a);
    } else {
        // Limited to the smaller of both sizes, so the copy stays inside the source and the
        // target.
        picture->CopyRectTo(0, 0, &out, 0, 0, std::min(picture->Width(), out.Width()),
                            std::min(picture->Height(), out.Height()));
    }
    // With optimize on, the colour has to wait: it would fill the transparent edges by which the
    // crop finds the content. RebuildCustomBrushImage then lays it in after cropping.
    if (settings.optimize == 0 && settings.opaque != 0)
        FillColorThroughWeights(opaqueColour, out.Pixels(), out.Pixels(), out.Width(), out.Height(), 0, 0);
    return true;
}

// Returns a new brush that the caller must release, or null with the reason in failure. After each
// frame step is called, if there is one, and true from it stops the work; the result is then still
// a brush, made of the frames finished so far.
cCustomBrushImage* RebuildCustomBrushImage(cCustomBrushImage* source, const cCustomBrushRebuildSettings& settings,
                                           double pixelAspect, cRGBAPixel opaqueColour, int32_t* failure,
                                           const std::function<bool()>& step) {
    auto cancelled = [&step] { return step && step(); };
    auto fail = [failure](int32_t why) -> cCustomBrushImage* {
        if (failure != nullptr)
            *failure = why;
        return nullptr;
    };
    if (source == nullptr)
        return fail(kRebuildNoSource);
    const int32_t count = cCustomBrushImage::GetFrameCount(source);
    const bool animated = count > 1;
    int32_t width = 1;
    int32_t height = 1;
    GetRebuiltBrushSize(settings, pixelAspect, width, height);
    // Asking for frames moves the current frame of an animated source, so the one set on entry is
    // fetched again after the loop.
    const int32_t remembered = source->CurrentFrame();
    std::unique_ptr<cImageList> frames;
    if (animated) {
        frames.reset(new (std::nothrow) cImageList("Custom Brush", width, height, pixelAspect));
        if (!frames)
            return fail(kRebuildOutOfMemory);
    }
    std::unique_ptr<cRGBABlock> still;
    // The box starts inside out, so the first content found replaces all four values. If no frame
    // has any content, it stays so and nothing is cropped.
    int32_t boxX0 = width;
    int32_t boxY0 = height;
    int32_t boxX1 = -1;
    int32_t boxY1 = -1;
    // One work picture serves every frame; the list and the still image each take a copy of it.
    cRGBABlock picture(width, height);
    if (!picture.HasPixels())
        return fail(kRebuildOutOfMemory);
    bool stopped = false;
    for (int32_t i = 0; i < count; ++i) {
        // A still brush is asked for with -1, an animated one by frame number.
        cRGBABlock* frame = GetCustomBrushFrame(source, animated ? i : -1);
        if (frame == nullptr || !RebuildBrushFrame(*frame, settings, pixelAspect, opaqueColour, picture))
            return fail(kRebuildOutOfMemory);
        if (settings.optimize != 0) {
            int32_t x = 0;
            int32_t y = 0;
            int32_t w = 0;
            int32_t h = 0;
            if (picture.GetBoundingBox(&x, &y, &w, &h)) {
                boxX0 = std::min(boxX0, x);
                boxY0 = std::min(boxY0, y);
                // The right and bottom ends are the last pixels inside: x = 3 with w = 5 ends at
                // 7, and the crop width below is 7 - 3 + 1 = 5.
                boxX1 = std::max(boxX1, x + w - 1);
                boxY1 = std::max(boxY1, y + h - 1);
            }
        }
        if (animated) {
            // Inserting after the last frame appends; with an empty list the index is -1.
            if (frames->InsertImage(&picture, frames->Count() - 1) == 0)
                return fail(kRebuildOutOfMemory);
        } else {
            still.reset(cRGBABlock::Clone(&picture));
            if (!still)
                return fail(kRebuildOutOfMemory);
        }
        // A cancel keeps the frames made so far and leaves the crop out.
        if (cancelled()) {
            stopped = true;
            break;
        }
    }
    const int32_t made = animated ? frames->Count() : 1;
    if (animated && remembered >= 0)
        GetCustomBrushFrame(source, remembered);
    // Optimize: the union of the frames' content, when it is smaller than the whole frame, becomes the brush.
    int32_t cropX = 0;
    int32_t cropY = 0;
    int32_t cropW = width;
    int32_t cropH = height;
    // One box for all frames keeps them the same size and in register with each other. After a
    // cancel it would cover just some of the frames, so it is not used.
    if (settings.optimize != 0 && !stopped && boxX1 >= boxX0 && boxY1 >= boxY0) {
        cropX = boxX0;
        cropY = boxY0;
        cropW = boxX1 - boxX0 + 1;
        cropH = boxY1 - boxY0 + 1;
    }
    const bool crop = cropW != width || cropH != height;
    // The colour that RebuildBrushFrame left out is due even when the crop turns out to be the
    // whole picture, so this alone also leads through the copying below.
    const bool layOver = settings.optimize != 0 && settings.opaque != 0 && !stopped;
    // Expects a target of exactly cropW x cropH, empty before the copy.
    auto finish = [&](const cRGBABlock& from, cRGBABlock& to) {
        from.CopyRectTo(cropX, cropY, &to, 0, 0, cropW, cropH);
        if (layOver)
            FillColorThroughWeights(opaqueColour, to.Pixels(), to.Pixels(), to.Width(), to.Height(), 0, 0);
    };
    cCustomBrushImage* edited = cCustomBrushImage::Create(cropW, cropH, pixelAspect, animated);
    if (edited == nullptr)
        return fail(kRebuildOutOfMemory);
    if (!animated) {
        if (crop || layOver) {
            std::unique_ptr<cRGBABlock> cropped = NewRebuildImage(cropW, cropH);
            if (!cropped) {
                // The new brush is a bare pointer, so each failure from here on must release it by
                // hand; the images and the list free themselves.
                cCustomBrushImage::Release(edited);
                return fail(kRebuildOutOfMemory);
            }
            finish(*still, *cropped);
            still = std::move(cropped);
        }
        edited->SetStillImage(still.release());
        return edited;
    }
    if (crop || layOver) {
        bool dropped = false;
        cRGBABlock cropped(cropW, cropH);
        for (int32_t i = 0; i < made; ++i) {
            // Reads the finished frame back into the work picture, which still has the uncropped
            // size.
            if (!cropped.HasPixels() || frames->GetImage(&picture, i) != 1) {
                cCustomBrushImage::Release(edited);
                return fail(kRebuildOutOfMemory);
            }
            cropped.Clear();
            finish(picture, cropped);
            if (edited->Frames()->InsertImage(&cropped, edited->Frames()->Count() - 1) == 0) {
                cCustomBrushImage::Release(edited);
                return fail(kRebuildOutOfMemory);
            }
            // A cancel during the crop drops the cropped copy: the frames stay as they were made.
            if (cancelled()) {
                cCustomBrushImage::Release(edited);
                // Made again in the full size, because the uncropped frames go into it below.
                edited = cCustomBrushImage::Create(width, height, pixelAspect, true);
                if (edited == nullptr)
                    return fail(kRebuildOutOfMemory);
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return edited;
    }
    // Reached when nothing had to be cropped or coloured, or when a cancel dropped the cropped
    // copy. The brush takes over the list.
    edited->SetFrames(frames.release(), nullptr);
    return edited;
}

// --- the rebuild of the custom brush tool ---

namespace {

// The brush's own opacity mapping shapes it, when it is switched on.
void MakeBrushMappingCurrent(const cCustomBrushParams& p) {
    // The curves are looked up in the one current mapping and not passed to the rebuild, so this
    // has to run before any frame is shaped.
    if (p.OpacityMap_On != 0 && p.opacityMap != nullptr && cOpacityMapping::GetCurrent() != p.opacityMap)
        p.opacityMap->MakeCurrent();
}

} // namespace

// Takes a snapshot of the tool's values, so that the rebuild itself does not depend on the tool. A
// null tool gives default settings.
cCustomBrushRebuildSettings GetCustomBrushRebuildSettings(const cCustomBrushTool* tool) {
    cCustomBrushRebuildSettings s;
    if (tool == nullptr)
        return s;
    const cCustomBrushParams& p = tool->brush;
    s.width = p.Width < 2 ? 1 : p.Width;
    s.height = p.Height < 2 ? 1 : p.Height;
    s.rotation = p.Rotation;
    s.borderWidth = p.BorderWidth;
    // Forces the border to full alpha: 0x00336699 becomes 0xFF336699.
    s.borderColour = p.BorderColor | 0xFF000000u;
    s.opaque = p.Opaque;
    s.flipX = p.FlipX;
    s.flipY = p.FlipY;
    s.optimize = p.Optimize;
    s.opacityMapOn = p.OpacityMap_On;
    s.resampleQuality = p.ResampleQuality;
    // Used here just for the automatic choice of quality; the rebuild does not turn the picture by
    // it.
    s.dabAngle = p.Angle;
    return s;
}

void GetRebuiltBrushSize(const cCustomBrushTool* tool, double pixelAspect, int32_t& width, int32_t& height) {
    // 0 x 0 tells the caller that there is no tool or no source brush; a real result is at least 1
    // x 1.
    width = 0;
    height = 0;
    if (tool == nullptr || tool->brush.sourceBrush == nullptr)
        return;
    GetRebuiltBrushSize(GetCustomBrushRebuildSettings(tool), pixelAspect, width, height);
}

// Rebuilds the brush of the context's tool. On failure the former edited brush stays in use, since
// it is replaced only after the new one is complete.
bool RebuildCustomBrush(cPaintContext* ctx) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    if (tool == nullptr)
        return false;
    nBase::nUserInteraction::cWaitCursor wait;
    cCustomBrushParams& p = tool->brush;
    if (p.Width < 2)
        p.Width = 1;
    if (p.Height < 2)
        p.Height = 1;
    if (p.sourceBrush == nullptr)
        return false;
    // Read before the rebuild and put back at the end, limited to the frames the new brush has.
    const int32_t current = p.CurrentImage;
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const cRGBAPixel opaque = ctx->bPenColour != nullptr ? *ctx->bPenColour : cRGBAPixel{255, 255, 255, 255};
    // An animation shows its progress (text 23630) over every frame, twice with the crop; Escape stops it.
    const int32_t frames = cCustomBrushImage::GetFrameCount(p.sourceBrush);
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    int32_t position = 0;
    // If no progress bar can be made, the rebuild runs without one and cannot be stopped.
    if (frames > 1 && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(GetLocalizedText(kRebuildProgressText));
        progress->SetTotal(frames * (p.Optimize != 0 ? 2 : 1));
        progress->Show();
    }
    MakeBrushMappingCurrent(p);
    int32_t failure = 0;
    // True from SetPosition counts as the cancel. A stopped rebuild still returns a brush, so it
    // goes on below as a success, with fewer frames or without the crop.
    cCustomBrushImage* edited =
        RebuildCustomBrushImage(p.sourceBrush, GetCustomBrushRebuildSettings(tool), aspect, opaque, &failure,
                                [&] { return progress != nullptr && progress->SetPosition(++position); });
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
    if (edited == nullptr) {
        // A missing source is not worth a warning; running out of memory is.
        if (failure == kRebuildOutOfMemory)
            nBase::nUserInteraction::WarningDefault();
        return false;
    }
    cCustomBrushImage::Release(p.editedBrush);
    p.editedBrush = edited;
    // Runs after the new brush is in place, so that the step is worked out for it. A free handle
    // is the user's own point and is left alone below.
    UpdateStep(tool);
    if (p.Handle != kCustomBrushHandleFree)
        UpdateHandlePoint(tool);
    p.sourceBrush->Unload();
    // The thumbnail and the processed frame were made from the former brush; without them and with
    // index -1 they have to be made anew.
    delete p.thumbnail;
    p.thumbnail = nullptr;
    FreeProcessedFrame(tool);
    p.processedFrameIndex = -1;
    // If a cancel left 2 of 5 frames and frame 4 was current, frame 1 becomes current.
    p.CurrentImage = std::clamp(current, 0, cCustomBrushImage::GetFrameCount(edited) - 1);
    return true;
}

namespace {

// Stores the edit's values in the tool.
void StoreCustomBrushEdit(cCustomBrushParams& p, const cCustomBrushEdit& edit) {
    p.Width = edit.width < 2 ? 1 : edit.width;
    p.Height = edit.height < 2 ? 1 : edit.height;
    p.Rotation = edit.rotation;
    p.BorderWidth = edit.borderWidth;
    // Without a colour in the edit the tool keeps the one it has.
    if (edit.borderColour != nullptr)
        p.BorderColor = *edit.borderColour;
    p.Opaque = edit.opaque;
    p.FlipX = edit.flipX;
    p.FlipY = edit.flipY;
    p.Optimize = edit.optimize;
    p.OpacityMap_On = edit.opacityMapOn;
    p.ResampleQuality = edit.resampleQuality;
}

} // namespace

namespace {

// The preview's picture of the frame: scaled and flipped as the rebuild does it, the outline drawn by the outline
// sampler (the frame stretched over the larger picture, the outline behind it), then turned and laid over the colour.
bool PreviewBrushFrame(const cRGBABlock& frame, const cCustomBrushRebuildSettings& settings, double pixelAspect,
                       cRGBAPixel opaqueColour, cRGBABlock& out) {
    // With these four switched off, RebuildBrushFrame just scales, flips and applies the opacity
    // mapping, and its result fits w x h exactly. Outline, turn and colour follow here.
    cCustomBrushRebuildSettings plain = settings;
    plain.borderWidth = 0;
    plain.rotation = 0.0;
    plain.opaque = 0;
    plain.optimize = 0;
    const int32_t w = std::max(settings.width, 1);
    const int32_t h = std::max(settings.height, 1);
    const int32_t b = std::max(settings.borderWidth, 0);
    cRGBABlock scaled(w, h);
    if (!scaled.HasPixels() || !RebuildBrushFrame(frame, plain, pixelAspect, opaqueColour, scaled))
        return false;
    cRGBABlock outlined(w + 2 * b, h + 2 * b);
    if (!outlined.HasPixels())
        return false;
    for (int32_t y = 0; y < outlined.Height(); ++y) {
        cRGBAPixel* row = outlined.Row(y);
        // Maps the middle of each pixel back into the frame: with w = 12 and b = 2 the row is 16
        // wide, pixel 0 reads at 0.375 and pixel 15 at 11.625.
        for (int32_t x = 0; x < outlined.Width(); ++x)
            OutlineBrushSampler(&row[x], &scaled, (x + 0.5) * w / (w + 2 * b), (y + 0.5) * h / (h + 2 * b));
    }
    out.Clear();
    const double a = pixelAspect > 0.0 ? pixelAspect : 1.0;
    if (std::fabs(settings.rotation) > 0.01) {
        if (settings.resampleQuality == 0)
            outlined.RotateNearestTo(&out, settings.rotation, a, a);
        else
            outlined.RotateBilinearTo(&out, settings.rotation, a, a);
    } else {
        outlined.CopyRectTo(0, 0, &out, 0, 0, std::min(outlined.Width(), out.Width()),
                            std::min(outlined.Height(), out.Height()));
    }
    if (settings.optimize == 0 && settings.opaque != 0)
        FillColorThroughWeights(opaqueColour, out.Pixels(), out.Pixels(), out.Width(), out.Height(), 0, 0);
    return true;
}

} // namespace

bool ApplyCustomBrushEdit(cPaintContext* ctx, const cCustomBrushEdit& edit) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    if (tool == nullptr)
        return false;
    // The values stay in the tool even if the rebuild then fails.
    StoreCustomBrushEdit(tool->brush, edit);
    return RebuildCustomBrush(ctx);
}

// Shows the edit on the canvas without rebuilding the brush. The edit's values are stored in the
// tool here too, so a preview that is not applied still leaves them changed.
bool PreviewCustomBrushEdit(cPaintContext* ctx, const cCustomBrushEdit& edit) {
    cCustomBrushTool* tool = ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr;
    if (tool == nullptr || ctx->currentImage == nullptr)
        return false;
    cCustomBrushParams& p = tool->brush;
    StoreCustomBrushEdit(p, edit);
    CustomBrushContextChanged(ctx, kContextGeneral);
    p.processedFrameIndex = -1;
    cCustomBrushImage* source = p.sourceBrush;
    // An animation is previewed by its first frame.
    cRGBABlock* frame = source != nullptr
                            ? GetCustomBrushFrame(source, cCustomBrushImage::GetFrameCount(source) > 1 ? 0 : -1)
                            : nullptr;
    if (frame == nullptr)
        return false;
    MakeBrushMappingCurrent(p);
    const cCustomBrushRebuildSettings settings = GetCustomBrushRebuildSettings(tool);
    // OutlineBrushSampler gets no width or colour from its caller, so the outline has to be set
    // before PreviewBrushFrame runs.
    SetBrushOutline(settings.borderWidth, settings.borderWidth > 0 ? settings.borderColour : 0xFFFF0000u);
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    int32_t width = 1;
    int32_t height = 1;
    GetRebuiltBrushSize(settings, aspect, width, height);
    cRGBABlock picture(width, height);
    const cRGBAPixel opaque = ctx->bPenColour != nullptr ? *ctx->bPenColour : cRGBAPixel{255, 255, 255, 255};
    if (!picture.HasPixels() || !PreviewBrushFrame(*frame, settings, aspect, opaque, picture)) {
        nBase::nUserInteraction::WarningDefault();
        return false;
    }
    // The preview's place: the picture centred in the canvas, the box round it a few pixels larger.
    const int32_t x = ctx->width / 2 - width / 2;
    const int32_t y = ctx->height / 2 - height / 2;
    const int32_t boxX = std::max(x - 2, 0);
    const int32_t boxY = std::max(y - 2, 0);
    // The box reaches 2 pixels before the picture and 3 past it, cut at the canvas: a picture 50
    // wide on a canvas of 200 starts at 75, and its box runs from 73 to 128. On a canvas of 40 the
    // picture starts at -5 and the box is 0 to 40.
    const int32_t boxW = std::min(x + width + 3, ctx->width) - boxX;
    const int32_t boxH = std::min(y + height + 3, ctx->height) - boxY;
    if (boxW <= 0 || boxH <= 0)
        return false;
    LockTools();
    // The order counts: the picture is blended in, its box is reported, and then the same box is
    // copied back from the backup, so with a backup the preview does not stay in the image. The
    // box covers the whole visible part of the picture, so no edge is left behind.
    picture.BlendOnto(0, 0, ctx->currentImage, x, y, width, height, 256);
    ctx->SetFeedbackRect(boxX, boxY, boxW, boxH);
    const cRGBABlock* clean = ctx->backupImage != nullptr ? ctx->backupImage : nullptr;
    if (clean != nullptr)
        clean->CopyRectTo(boxX, boxY, ctx->currentImage, boxX, boxY, boxW, boxH);
    UnlockTools();
    p.feedbackTime = nOS::GetTime();
    return true;
}
