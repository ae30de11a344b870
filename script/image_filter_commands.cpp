#include "script/image_filter_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "effects/engines/blender.h"
#include "effects/engines/image_effects.h"
#include "effects/filters/bump_filter.h"
#include "effects/engines/median_blur.h"
#include "effects/engines/mosaic.h"
#include "effects/engines/noise_scatter.h"
#include "effects/engines/twirl_wave.h"
#include "effects/filters/color_factory.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/box_smooth.h"
#include "image/compositing.h"
#include "image/draw_on_image.h"
#include "image/fast_gauss.h"
#include "image/image_transforms.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "image/tool_span.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_neighbours.h"

namespace {

// "There is no spare image"
constexpr uint32_t kTextNoSpareImage = 25750;
// The painting tools' "behind" drawing mode: colour only where the picture is not opaque, weighted by 255 - alpha.
constexpr int32_t kShadowBehindMode = 2;

// The frame every image operation shares: nothing on a locked layer; the paint context re-bound around the work;
// stencil-protected pixels and the stroke options restored from the undo image; the whole image recorded for undo
// and the clip redrawn.
// Field operations leave out the stencil and stroke-option steps (withPostSteps false).
template <class tOperation> void ApplyToCurrentImage(tOperation operation, bool withPostSteps = true) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels() || !clip->IsCurrentLayerUnlocked())
        return;
    ToolContextChanged(0);
    operation(image);
    if (withPostSteps) {
        RestoreStencilProtectedPixels();
        const cPaintContext& paint = GetMainPaintContext();
        if (paint.hasStrokeOptions != 0)
            ApplyStrokeOptions(paint.GetSpanContext(), 0, 0, image->Width(), image->Height(), paint.strokeOptions);
    }
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    SaveCurrentImageForUndo();
    // The stored copy follows the image, so that the next command (or stroke) starts from this result.
    cRGBABlock::CopyIfSameSize(image, GetSavedCurrentImage());
    ToolContextChanged(0);
    clip->UpdateAll();
}

// The image as it was before the command, when it matches the current image's size.
const cRGBABlock* UndoImageFor(const cRGBABlock* image) {
    const cRGBABlock* saved = GetSavedCurrentImage();
    if (saved == nullptr || !saved->HasPixels() || saved->Width() != image->Width() ||
        saved->Height() != image->Height())
        return nullptr;
    return saved;
}

// The spare page, when there is one of the current image's size.
const cRGBABlock* SpareFor(const cRGBABlock* image) {
    const cRGBABlock* spare = GetSpareImage();
    if (spare == nullptr || !spare->HasPixels() || spare->Width() != image->Width() ||
        spare->Height() != image->Height())
        return nullptr;
    return spare;
}

double ClipPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

void RunConvolveCommand(const cWString& arguments, int32_t n) {
    ParseCommandNumbers(arguments, n * n);
    const cEffectKernel kernel = n == 3 ? cEffectKernel::From3x3(CommandIntArgs) : cEffectKernel::From5x5(CommandIntArgs);
    ApplyToCurrentImage([&kernel, n](cRGBABlock* image) {
        if (n == 3)
            ConvolveImage3x3(image, kernel);
        else
            ConvolveImage5x5(image, kernel);
    });
}

// The spare image combined into the current image, when there is a spare image of its size.
void CombineWithSpare(int32_t mode) {
    ApplyToCurrentImage([mode](cRGBABlock* image) { CombineSpare(mode, SpareFor(image), image); });
}

} // namespace

void CvBlend(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    ApplyToCurrentImage([](cRGBABlock* image) { nRender8::RenderBlender(image); });
}

namespace {

// Texts of the colour factory's refusals, with the English text shown when the language has none (a refusal is
// never shown as an empty message).
struct cColorFactoryText {
    uint32_t id;
    const char16_t* english;
};
constexpr cColorFactoryText kTextColorFactoryFormulaRefused = {
    8613001, u"The colour factory refused its %1 formula: %2"}; // "%1" the formula's name, "%2" the compiler's words
constexpr cColorFactoryText kTextColorFactoryFormulaNames[3] = {{8613002, u"start"}, {8613003, u"row"},
                                                                {8613004, u"pixel"}};
constexpr cColorFactoryText kTextColorFactoryTooMuchWork = {
    8613005, u"The colour factory refused the formulas: over this image they would run too long."};

cWString ColorFactoryText(const cColorFactoryText& text) {
    const cWString& localised = nBase::nUserInteraction::LocalizedText(text.id);
    return localised.Length() > 0 ? localised : cWString(text.english);
}

void ReplaceColorFactoryMarker(cWString& text, const char16_t* marker, const cWString& value) {
    text.ReplaceAll(marker, 2, value.View().data(), value.Length());
}

} // namespace

void CvColorFactory(cCommandContext& context, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    cRGBABlock* saved = GetSavedCurrentImage();
    if (clip == nullptr || image == nullptr || saved == nullptr || !image->HasPixels() ||
        !clip->IsCurrentLayerUnlocked())
        return;
    cWString formulas[3];
    cWString rest = arguments;
    for (cWString& formula : formulas)
        rest = ExtractQuotedWord(rest, formula);
    const cColorFactoryOutcome check =
        CheckColorFactory(saved->Width(), saved->Height(), formulas[0], formulas[1], formulas[2]);
    if (check.result != eColorFactoryResult::kDone) {
        cWString message;
        if (check.result == eColorFactoryResult::kFormulaRefused) {
            message = ColorFactoryText(kTextColorFactoryFormulaRefused);
            // The compiler's lines, one after the other.
            std::string words = check.diagnostics;
            for (char& c : words)
                if (c == '\n')
                    c = ' ';
            while (!words.empty() && words.back() == ' ')
                words.pop_back();
            ReplaceColorFactoryMarker(message, u"%1",
                                      ColorFactoryText(kTextColorFactoryFormulaNames[check.formula]));
            ReplaceColorFactoryMarker(message, u"%2", MultiByteToWString(words.c_str(), 1));
        } else {
            message = ColorFactoryText(kTextColorFactoryTooMuchWork);
        }
        nBase::nUserInteraction::WarningDefaultButton(message);
        AppendCommandError(context, -1);
        return;
    }
    ApplyToCurrentImage([&](cRGBABlock* target) {
        // The formulas read the clean copy, made the image as it stands, so that the stencil gives back exactly what
        // it protects.
        cRGBABlock::CopyIfSameSize(target, saved);
        RunColorFactory(*saved, *target, formulas[0], formulas[1], formulas[2]);
    });
}

void CvTwirl(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 4);
    const int32_t x = CommandIntArgs[0], y = CommandIntArgs[1], radius = CommandIntArgs[2], angle = CommandIntArgs[3];
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (const cRGBABlock* source = UndoImageFor(image); source != nullptr && radius > 0)
            nRender8::RenderTwirl(source, image, radius, x, y, angle, 0, ClipPixelAspect());
    });
}

void CvWave(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 6);
    const double x = CommandRealArgs[0], y = CommandRealArgs[1], radius = CommandRealArgs[2];
    const double waves = CommandRealArgs[3], amplitude = CommandRealArgs[4] / 100, phase = CommandRealArgs[5];
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (const cRGBABlock* source = UndoImageFor(image); source != nullptr && radius != 0)
            nRender8::RenderWave(source, image, radius, x, y, phase, waves, amplitude, 0, ClipPixelAspect());
    });
}

void CvCrazyBlur(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t mode = CommandIntArgs[0], radius = CommandIntArgs[1];
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (const cRGBABlock* source = UndoImageFor(image); source != nullptr)
            nRender8::RenderMedianBlur(source, image, radius, mode, 0, ClipPixelAspect());
    });
}

void CvGaussBlur(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const double radiusX = CommandRealArgs[0];
    const double radiusY = CommandRealArgs[1] == 0 ? radiusX : CommandRealArgs[1];
    ApplyToCurrentImage([=](cRGBABlock* image) {
        // The image as it was is the stored copy: the blur reads it and writes the image, where blurring in place
        // would keep copies of the rows its bands overwrite before their neighbours read them.
        if (const cRGBABlock* source = UndoImageFor(image); source != nullptr)
            nImage8::cFastGauss2 blur(source, image, radiusX, radiusY, nImage8::cFastGauss2::kBorderExtend, false);
        else
            nImage8::cFastGauss2 blur(image, radiusX, radiusY, nImage8::cFastGauss2::kBorderExtend, false);
    });
}

void CvSmooth(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const int32_t radius = CommandIntArgs[0];
    ApplyToCurrentImage([=](cRGBABlock* image) { image->Smooth(radius); });
}

void CvSmoothDensity(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const int32_t radius = CommandIntArgs[0];
    ApplyToCurrentImage([=](cRGBABlock* image) { image->SmoothDensity(radius); });
}

void CvFixMotion(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    ApplyToCurrentImage([](cRGBABlock* image) { image->SmoothVertically(); });
}

void CvFieldCopy(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const int32_t which = CommandIntArgs[0];
    ApplyToCurrentImage([=](cRGBABlock* image) { image->DuplicateField(which); }, false);
}

void CvFieldDouble(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const int32_t flag = CommandIntArgs[0];
    const cRGBABlock* current = GetCurrentImage();
    if (current == nullptr || SpareFor(current) == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    ApplyToCurrentImage(
        [=](cRGBABlock* image) {
            cRGBABlock* spare = GetSpareImage();
            if (flag != 0)
                image->InterleaveFields(spare, image); // even rows stay, odd rows from the spare page
            else
                spare->InterleaveFields(image, image); // even rows from the spare page, odd rows stay
        },
        false);
}

void CvSpareToFront(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CombineWithSpare(kSpareToFront);
}

void CvSpareToBack(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CombineWithSpare(kSpareToBack);
}

void CvSpareAddDensity(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CombineWithSpare(kSpareAddDensity);
}

void CvSpareSubDensity(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CombineWithSpare(kSpareSubDensity);
}

void CvMosaic(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    const int32_t cellWidth = CommandIntArgs[0], cellHeight = CommandIntArgs[1];
    const bool smooth = CommandIntArgs[2] != 0;
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (smooth)
            nRender8::cMosaic::RenderFast(image, cellWidth, cellHeight);
        else if (const cRGBABlock* source = UndoImageFor(image); source != nullptr)
            nRender8::RenderMosaic(source, image, cellWidth, cellHeight, false);
    });
}

void CvNoise(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t radius = CommandIntArgs[0], percentage = CommandIntArgs[1];
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (const cRGBABlock* source = UndoImageFor(image); source != nullptr)
            nRender8::ScatterNoise(source, image, radius, percentage);
    });
}

void CvPanning(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 4);
    const double dx = CommandRealArgs[0], dy = CommandRealArgs[1];
    const int32_t wrap = CommandIntArgs[2] != 0 ? 1 : 0, smooth = CommandIntArgs[3] != 0 ? 1 : 0;
    ApplyToCurrentImage([=](cRGBABlock* image) {
        const cRGBABlock* source = UndoImageFor(image);
        if (source == nullptr)
            return;
        // Far shifts are brought near, to the same picture: wrapped, by whole turns of the image; otherwise to
        // where everything has left it.
        const double w = image->Width(), h = image->Height();
        const double x = wrap != 0 ? std::fmod(dx, w) : std::clamp(dx, -2 * w, 2 * w);
        const double y = wrap != 0 ? std::fmod(dy, h) : std::clamp(dy, -2 * h, 2 * h);
        source->ShiftImage(image, x, y, wrap, smooth);
    });
}

void CvConvolve33(cCommandContext& /*context*/, const cWString& arguments) {
    RunConvolveCommand(arguments, 3);
}

void CvConvolve55(cCommandContext& /*context*/, const cWString& arguments) {
    RunConvolveCommand(arguments, 5);
}

void CvSpeed(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    const int32_t type = CommandIntArgs[0], strength = CommandIntArgs[1], percent = CommandIntArgs[2];
    ApplyToCurrentImage([=](cRGBABlock* image) { SpeedImage(image, type, strength, percent); });
}

void CvBump(cCommandContext& /*context*/, const cWString& arguments) {
    cWStringList items;
    SplitArguments(items, arguments);
    const int32_t degrees = items.Count() > 0 ? items[0].ToInt() : 0;
    const int32_t depth = items.Count() > 1 ? items[1].ToInt() : 0;
    const int32_t smoothing = items.Count() > 2 ? items[2].ToInt() : 0;
    // A negative smoothing means none; a huge one is cut to what any picture could use.
    const uint32_t radius = smoothing < 0 ? 0u : uint32_t(smoothing > 100000 ? 100000 : smoothing);
    const double angle = degrees * 0.017453292519943295;
    const cRGBABlock* spare = GetSpareImage();
    if (spare == nullptr || !spare->HasPixels()) {
        // Names the missing spare page and changes nothing.
        BumpCurrentImage(angle, depth, radius);
        return;
    }
    ApplyToCurrentImage([=](cRGBABlock*) { BumpCurrentImage(angle, depth, radius); });
}

void CvPantoSet(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    SetPantographOffset(CommandIntArgs[0], CommandIntArgs[1]);
}

void CvText(cCommandContext& /*context*/, const cWString& arguments) {
    cWString text = ParseCommandNumbers(arguments, 3);
    // The corner is a position: a text placed far outside the image is held where its box still adds up.
    double left = CommandRealArgs[0], top = CommandRealArgs[1];
    if (!HoldCommandCoordinate(left) || !HoldCommandCoordinate(top))
        return;
    const int32_t x = int32_t(left), y = int32_t(top), choice = CommandIntArgs[2];
    text.TrimLeft();
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    const int32_t width = GetTextWidth(text);
    if (clip == nullptr || image == nullptr || !image->HasPixels() || width <= 0)
        return;
    ToolContextChanged(0);
    // The pens as the tool framework keeps them (the main paint context holds them only while a tool is bound).
    nToolNeighbours::cNeighbourHooks& pens = nToolNeighbours::Hooks();
    const cRGBAPixel* colour = choice == 0 ? pens.GetAPenColour() : pens.GetBPenColour();
    const cRGBAPixel black = {0, 0, 0, 255};
    cRGBABlock::DrawText(image, x, y + 4, text, colour != nullptr ? colour : &black);
    AddMainDirtyRect(x, y, x + width, y + 16);
    clip->UpdateRegion(x, y, width, 16, 0);
    ToolContextChanged(0);
}

void CvPersWrap(cCommandContext& context, const cWString& arguments) {
    if (!ParseCommandCoordinates(context, arguments, 10))
        return;
    const cPoint2D p0{CommandRealArgs[0], CommandRealArgs[1]}, p1{CommandRealArgs[2], CommandRealArgs[3]};
    const cPoint2D p2{CommandRealArgs[4], CommandRealArgs[5]}, p3{CommandRealArgs[6], CommandRealArgs[7]};
    const bool tile = CommandIntArgs[8] != 0;
    // The custom brush tool's brush, whichever tool is current.
    cCustomBrushImage* brush = FindCustomBrushImage();
    const cRGBABlock* picture = brush != nullptr ? GetCustomBrushFrame(brush, -1) : nullptr;
    if (picture == nullptr || !picture->HasPixels())
        return;
    ApplyToCurrentImage([=](cRGBABlock* image) {
        if (tile)
            nImage8::cPerspectiveWrappingPixelTile mapper(picture, image, p0, p1, p2, p3, 1, 0, kBlendColor, 256, 3);
        else
            nImage8::cPerspectiveWrappingPixel mapper(picture, image, p0, p1, p2, p3, 1, 0, kBlendColor, 256, false);
    });
}

void DrawImageShadow(const cRGBABlock* source, cRGBABlock* image, double angle, double distance, double blur,
                     int32_t opacity, cRGBAPixel colour) {
    cMask16Block* coverage = GetCoverageBuffer();
    if (source == nullptr || image == nullptr || !std::isfinite(angle) || !std::isfinite(distance) ||
        !std::isfinite(blur))
        return;
    const int32_t w = image->Width(), h = image->Height();
    if (coverage == nullptr || coverage->mWidth < w || coverage->mHeight < h || source->Width() != w ||
        source->Height() != h)
        return;
    const double limit = kCommandCoordinateLimit;
    const int32_t dx = int32_t(std::clamp(std::cos(angle) * distance + 0.5, -limit, limit));
    const int32_t dy = int32_t(std::clamp(0.5 - std::sin(angle) * distance, -limit, limit));
    const int64_t percent = std::clamp<int64_t>(opacity, 0, 100);
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* row = coverage->Row(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = uint16_t(int64_t(source->At(x, y).a) * 257 * percent / 100);
    }
    if (blur > 0) {
        const double radius = std::min(2 * blur, double(std::max(w, h)));
        nImage8::cFastGaussMask smooth(coverage, radius, radius, 0);
    }
    colour.a = 255;
    cToolSpanContext paint;
    paint.mDab.mCoverage = coverage;
    paint.mWidth = w;
    paint.mHeight = h;
    paint.mSource = source;
    paint.mDestination = image;
    paint.mColour = &colour;
    paint.mSecondColour = &colour;
    // The coverage moved by the offset, painted behind the picture.
    RunToolSpanKernel(*coverage, 0, 0, dx, dy, w, h, paint, nullptr, GetToolSpanKernel(kShadowBehindMode));
    coverage->Clear();
}

void CvShadow(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 7);
    const double angle = CommandRealArgs[0] * 0.017453292519943295, distance = CommandRealArgs[1];
    const int32_t opacity = CommandIntArgs[2];
    const double blur = CommandRealArgs[3];
    const cRGBAPixel colour = {uint8_t(std::clamp(CommandIntArgs[6], 0, 255)),
                               uint8_t(std::clamp(CommandIntArgs[5], 0, 255)),
                               uint8_t(std::clamp(CommandIntArgs[4], 0, 255)), 255};
    ApplyToCurrentImage([=](cRGBABlock* image) {
        DrawImageShadow(UndoImageFor(image), image, angle, distance, blur, opacity, colour);
    });
}
