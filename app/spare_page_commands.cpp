/*
 * Script commands that copy to or drop the spare image, report the bounds of the current image's
 * non-zero pixels and mirror that image in place. The handlers fetch the images from shared state
 * on each call, and the kill and flip commands return quietly when there is nothing to work on.
 * Only the bounds query appends a result for the script. Both flips finish in ShowFlipped, which
 * the early returns skip.
 */
#include "app/spare_page_commands.h"

#include <algorithm>

#include "app/shared_state.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace {

void CvSpareCopy(cCommandContext&, const cWString&) {
    SpareCopy(false);
}

void CvSpareKill(cCommandContext&, const cWString&) {
    if (GetSpareImage() == nullptr)
        return;
    // The mode changes while the spare image still exists; without a spare image the early return
    // leaves the mode alone.
    SelectDrawingMode(0);
    ReplaceSpareImage(nullptr);
}

void CvImageGetBound(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    bool corners = false;
    // Either no words or exactly two are accepted; anything else answers -1, and no words means
    // XYWH.
    if (words.Count() == 2 && words[0].EqualsNoCase(u"format") &&
        (words[1].EqualsNoCase(u"XYWH") || words[1].EqualsNoCase(u"XYXY"))) {
        corners = words[1].EqualsNoCase(u"XYXY");
    } else if (words.Count() != 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    const cRGBABlock* image = GetCurrentImage();
    // A pixel counts if any channel is non-zero, even at zero alpha. If none does, or there is no
    // image, right stays -1 and the answer is "empty".
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    if (image != nullptr && image->HasPixels())
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                if (!(image->At(x, y) == cRGBAPixel{0, 0, 0, 0})) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    if (right < 0) {
        AppendCommandResult(context, u"empty");
        return;
    }
    // Right and bottom are inclusive: columns 3 to 7 on row 2 give "3 2 7 2" as XYXY and "3 2 5 1"
    // as XYWH.
    AppendCommandResult(context, corners
                                     ? cWString::Format(u"%d %d %d %d", left, top, right, bottom)
                                     : cWString::Format(u"%d %d %d %d", left, top, right - left + 1, bottom - top + 1));
}

// The whole image changed: the dirty region, the paint context bound again, the clip recomposed.
void ShowFlipped(cRGBABlock* image) {
    AddMainDirtyRect(0, 0, image->Width(), image->Height());
    BindPaintContext(&GetMainPaintContext());
    if (cMultiProject* clip = GetCurrentProject())
        clip->UpdateAll();
}

void CvFlipImageX(cCommandContext&, const cWString&) {
    cRGBABlock* image = GetCurrentImage();
    if (image == nullptr || !image->HasPixels())
        return;
    image->MirrorHorizontal();
    ShowFlipped(image);
}

// One field (1 the odd rows, 2 the even rows) of the undo image, mirrored top to bottom, into the same rows of the
// current image.
void FlipField(const cRGBABlock& undo, cRGBABlock& image, cRGBABlock& scratch, int32_t field) {
    undo.DeinterlaceTo(field, &scratch, 0);
    scratch.MirrorVertical();
    // With a height of 4, field 1 writes rows 1 and 3, field 2 rows 0 and 2. The scratch block
    // must be at least as large as the image.
    for (int32_t y = field == 1 ? 1 : 0; y < image.Height(); y += 2)
        std::copy_n(scratch.Row(y), image.Width(), image.Row(y));
}

void CvFlipImageY(cCommandContext&, const cWString&) {
    cRGBABlock* image = GetCurrentImage();
    const cMultiProject* clip = GetCurrentProject();
    if (image == nullptr || !image->HasPixels() || clip == nullptr)
        return;
    const cRGBABlock* undo = GetSavedCurrentImage();
    // Without a field order or an undo image of equal size, the whole image is mirrored instead.
    if (clip->mFieldOrder == 0 || undo == nullptr || undo->Width() != image->Width() ||
        undo->Height() != image->Height()) {
        image->MirrorVertical();
    } else {
        cRGBABlock scratch(image->Width(), image->Height());
        if (!scratch.HasPixels())
            return;
        // Mode 0 flips both fields. Otherwise one field changes and the other rows stay: with
        // field order 2, mode 2 picks field 1 and mode 1 picks field 2.
        const int32_t edited = clip->mFieldDisplayMode;
        if (edited == 0) {
            FlipField(*undo, *image, scratch, 1);
            FlipField(*undo, *image, scratch, 2);
        } else {
            FlipField(*undo, *image, scratch, edited == clip->mFieldOrder ? 1 : 2);
        }
    }
    ShowFlipped(image);
}

} // namespace

void InstallSparePageCommands() {
    SetCommandHandler("cv_sparecopy", CvSpareCopy);
    SetCommandHandler("cv_copytospare", CvSpareCopy);
    SetCommandHandler("cv_sparekill", CvSpareKill);
    SetCommandHandler("cv_killspare", CvSpareKill);
    SetCommandHandler("cv_imagegetbound", CvImageGetBound);
    SetCommandHandler("cv_flipimagex", CvFlipImageX);
    SetCommandHandler("cv_flipimagey", CvFlipImageY);
}
