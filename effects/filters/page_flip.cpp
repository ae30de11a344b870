/*
 * Each public flip packs its mode bits into the runner's user pointer; the runner then calls
 * FlipCurrentImage, which unpacks them and hands the image and the clip's field order to
 * FlipPageImage. FlipPageImage does the mirroring in place and needs no document, so it can be
 * called alone on one image.
 */
#include "effects/filters/page_flip.h"

#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/image_operation.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextFlipName = 26800;
constexpr uint32_t kTextFlipProgress = 26801;

// The runner's step: the current image of the frame it made current.
bool FlipCurrentImage(int32_t index, int32_t count, void* userData) {
    (void)index;
    (void)count;
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    // A frame with nothing to mirror counts as done; false is returned only when FlipPageImage
    // could not make its work images.
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return true;
    return FlipPageImage(*image, int32_t(reinterpret_cast<intptr_t>(userData)), clip->mFieldOrder) != 0;
}

int32_t RunFlipPages(int32_t mode) {
    return RunSimpleImageOperation(GetLocalizedText(kTextFlipName), GetLocalizedText(kTextFlipProgress),
                                   FlipCurrentImage, reinterpret_cast<void*>(intptr_t(mode)));
}

} // namespace

int32_t FlipPagesX() {
    return RunFlipPages(kFlipPageLeftToRight);
}

int32_t FlipPagesY() {
    return RunFlipPages(kFlipPageTopToBottom);
}

int32_t FlipPagesXY() {
    return RunFlipPages(kFlipPageLeftToRight | kFlipPageTopToBottom);
}

int32_t FlipPageImage(cRGBABlock& image, int32_t mode, int32_t fieldOrder) {
    if ((mode & kFlipPageTopToBottom) != 0) {
        // Only zero or not zero matters here: orders 1 and 2 both run the same loop over both
        // fields.
        if (fieldOrder != 0) {
            // Each field is taken from the unchanged picture, rebuilt whole, mirrored, and its rows written back.
            std::unique_ptr<cRGBABlock> unchanged(cRGBABlock::Clone(&image));
            std::unique_ptr<cRGBABlock> work(new (std::nothrow) cRGBABlock(image.Width(), image.Height(), 0));
            // Checked before the image is written to, so a return of 0 leaves it as it was,
            // without the left to right flip too.
            if (!unchanged || !unchanged->HasPixels() || !work || !work->HasPixels())
                return 0;
            for (int32_t field = 1; field <= 2; ++field) {
                unchanged->DeinterlaceTo(field, work.get(), 0);
                work->MirrorVertical();
                work->DeinterlaceTo(0, &image, field);
            }
        } else {
            image.MirrorVertical();
        }
    }
    if ((mode & kFlipPageLeftToRight) != 0)
        image.MirrorHorizontal();
    return 1;
}
