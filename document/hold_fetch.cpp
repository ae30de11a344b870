/*
 * One copy of the current image is kept in an owned one-image list and drawn back, centred, into
 * whichever image is current at the time of the fetch. Fetching reads the list without using it
 * up.
 */
#include "document/hold_fetch.h"

#include "document/image_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/compositing.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"

namespace {

// ToolContextChanged reason that flushes pending painting.
constexpr uint32_t kFlushPainting = 0;

cImageList* gHeldImage = nullptr;

} // namespace

int32_t HoldCurrentImage() {
    // Released before the checks, so a failed hold also drops the earlier image.
    ReleaseHeldImage();
    cMultiProject* clip = GetCurrentProject();
    const cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    cImageList* list = cImageList::Create(cWString(u"Hold&Fetch"), clip->mWidth, clip->mHeight);
    if (list == nullptr)
        return 0;
    // The list is still local here, so a failed insertion has to delete it; gHeldImage is set
    // after success.
    if (list->InsertImage(image, -1) == 0) {
        delete list;
        return 0;
    }
    gHeldImage = list;
    return 1;
}

void FetchHeldImage() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (gHeldImage == nullptr || clip == nullptr || image == nullptr || !image->HasPixels())
        return;
    cRGBABlock held(gHeldImage->Width(), gHeldImage->Height());
    if (!held.HasPixels() || gHeldImage->GetImage(&held, 0) == 0)
        return;
    // Negative when the held image is larger: 16 columns over 10 give x = -3.
    const int32_t x = (image->Width() - held.Width()) / 2;
    const int32_t y = (image->Height() - held.Height()) / 2;
    held.CopyRectTo(0, 0, image, x, y, held.Width(), held.Height());
    AddMainDirtyRect(0, 0, clip->mWidth, clip->mHeight);
    nTools::Hooks().ToolContextChanged(kFlushPainting);
    clip->UpdateAll();
}

cImageList* GetHeldImageList() {
    return gHeldImage;
}

void ReleaseHeldImage() {
    delete gHeldImage;
    // Nulling the pointer keeps a repeated release harmless.
    gHeldImage = nullptr;
}
