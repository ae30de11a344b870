#include "script/image_filter_commands.h"

#include "document/image_change.h"
#include "document/multi_project.h"
#include "effects/engines/blender.h"
#include "effects/filters/color_factory.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/selection_mask.h"

namespace {

// The frame every image operation shares: nothing on a locked layer; the paint context re-bound around the work;
// stencil-protected pixels and the stroke options restored from the undo image; the whole image recorded for undo
// and the clip redrawn.
template <class tOperation> void ApplyToCurrentImage(tOperation operation) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels() || !clip->IsCurrentLayerUnlocked())
        return;
    ToolContextChanged(0);
    operation(image);
    RestoreStencilProtectedPixels();
    const cPaintContext& paint = GetMainPaintContext();
    if (paint.hasStrokeOptions != 0)
        ApplyStrokeOptions(paint.GetSpanContext(), 0, 0, image->Width(), image->Height(), paint.strokeOptions);
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    SaveCurrentImageForUndo();
    ToolContextChanged(0);
    clip->UpdateAll();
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
