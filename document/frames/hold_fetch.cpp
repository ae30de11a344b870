/*
 * Copies of the current image are kept as one-image lists and later drawn back centred.
 * CopyCurrentImage makes the list for both holding and pushing, and its caller owns the result. A
 * fetch leaves the held list in place and can be repeated, while a pop consumes its entry and
 * wraps the change in an undo group. The held list and the stack are file-level state, so they
 * outlast a switch of clip.
 */
#include "document/frames/hold_fetch.h"

#include <algorithm>
#include <vector>

#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/layer_frame_edit.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"

namespace {

// ToolContextChanged reason that flushes pending painting.
constexpr uint32_t kFlushPainting = 0;

// Name of the undo step of a pop.
constexpr uint32_t kStepPopImage = 10085000;

cImageList* gHeldImage = nullptr;
std::vector<cImageList*> gImageStack; // owned; the last entry is the top

// A one-image list of the clip's size holding a copy of the image, or null.
cImageList* CopyCurrentImage(const char16_t* name) {
    cMultiProject* clip = GetCurrentProject();
    const cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return nullptr;
    cImageList* list = cImageList::Create(cWString(name), clip->mWidth, clip->mHeight);
    if (list == nullptr)
        return nullptr;
    if (list->InsertImage(image, -1) == 0) {
        delete list;
        return nullptr;
    }
    return list;
}

} // namespace

int32_t HoldCurrentImage() {
    // The old list is freed before the copy is tried, so a pointer taken earlier from
    // GetHeldImageList dangles afterwards, even if the hold fails.
    ReleaseHeldImage();
    gHeldImage = CopyCurrentImage(u"Hold&Fetch");
    return gHeldImage != nullptr ? 1 : 0;
}

void FetchHeldImage() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (gHeldImage == nullptr || clip == nullptr || image == nullptr || !image->HasPixels())
        return;
    cRGBABlock held(gHeldImage->Width(), gHeldImage->Height());
    if (!held.HasPixels() || gHeldImage->GetImage(&held, 0) == 0)
        return;
    // Division truncates toward zero: 16 columns held over a width of 10 give x = -3, over a width
    // of 17 they give 0.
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
    gHeldImage = nullptr;
}

bool PushImageStack() {
    if (int32_t(gImageStack.size()) >= kImageStackLimit)
        return false;
    cImageList* list = CopyCurrentImage(u"");
    if (list == nullptr)
        return false;
    gImageStack.push_back(list);
    return true;
}

bool PopImageStack() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (gImageStack.empty() || clip == nullptr || image == nullptr || !image->HasPixels())
        return false;
    cImageList* entry = gImageStack.back();
    // From here the entry belongs to this function, so the failing exit has to delete it as well.
    gImageStack.pop_back();
    cRGBABlock saved(entry->Width(), entry->Height());
    if (!saved.HasPixels() || entry->GetImage(&saved, 0) == 0) {
        delete entry;
        return false;
    }
    delete entry;
    // The group spans the save and the range fill, so that one undo takes back both.
    const int32_t opened = BeginUndoGroup();
    nTools::Hooks().ToolContextChanged(kFlushPainting);
    const int32_t x = (clip->mWidth - saved.Width()) / 2;
    const int32_t y = (clip->mHeight - saved.Height()) / 2;
    saved.CopyRectTo(0, 0, image, x, y, saved.Width(), saved.Height());
    AddMainDirtyRect(0, 0, clip->mWidth, clip->mHeight);
    // The corners are inclusive, hence the -1. Marking also raises the clip's dirty count; at a
    // count of 0 the save below returns without storing or recording anything.
    MarkDirtyTiles(0, 0, clip->mWidth - 1, clip->mHeight - 1);
    SaveCurrentImageForUndo();
    nTools::Hooks().ToolContextChanged(kFlushPainting);
    clip->UpdateAll();
    // A selection of images of the current layer gets the popped image over its whole range, in the same step.
    int32_t first = 0;
    int32_t last = 0;
    // The two ends are sorted before use, so the lower frame is passed first.
    if (IsImageSelectionActive() && GetFrameRangeForScope(kScopeSelection, first, last))
        PopImageIntoRange(std::min(first, last), std::max(first, last), false);
    if (opened != 0)
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPopImage));
    return true;
}

int32_t GetImageStackDepth() {
    return int32_t(gImageStack.size());
}

void ClearImageStack() {
    while (!gImageStack.empty()) {
        delete gImageStack.back();
        gImageStack.pop_back();
    }
}
