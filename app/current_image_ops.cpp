#include "app/current_image_ops.h"

#include <algorithm>
#include <new>

#include "app/requester_ids.h"
#include "app/shared_state.h"
#include "app/tool_seams.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/exposure_actions.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "storyboard/storyboard_actions.h"

namespace {

cAcquireSeams gDefaultAcquireSeams;
cAcquireSeams* gAcquireSeams = &gDefaultAcquireSeams;

using nRequesterIds::kTextNoSpareImage;
// ToolContextChanged reason that flushes pending painting.
constexpr uint32_t kFlushPainting = 0;

enum eAcquireMode : int32_t {
    kAcquireNewDocument = 0,
    kAcquireAnimationLayer = 1,
    kAcquireNewLayer = 2,
    kAcquireStoryboard = 3,
};

nToolFramework::cToolFrameworkHooks& Tools() {
    return nToolFramework::Hooks();
}

// The end of every operation: the whole image is changed, pending painting is flushed and the clip redrawn.
void FinishImageChange(cMultiProject* clip, const cRGBABlock& image) {
    Tools().AddMainDirtyRect(0, 0, image.Width(), image.Height());
    Tools().ToolContextChanged(kFlushPainting);
    clip->UpdateAll();
}

// The clip and its current image when both exist.
bool CurrentClipImage(cMultiProject** clip, cRGBABlock** image) {
    *clip = GetCurrentProject();
    *image = GetCurrentImage();
    return *clip != nullptr && *image != nullptr && (*image)->HasPixels();
}

// One field of the current image mirrored: the field (deinterlacing mode 1 keeps the odd rows, 2 the even ones) is
// rebuilt into a whole picture from the stored copy, mirrored, and its rows copied back into the current image.
void MirrorField(int32_t mode, const cRGBABlock& stored, cRGBABlock* current, cRGBABlock* work) {
    stored.DeinterlaceTo(mode, work, 0);
    work->MirrorVertical();
    work->DeinterlaceTo(0, current, mode == 1 ? 1 : 2);
}

// The clip's format for a new document: its frame rate and start frame, or the program's defaults.
void NewDocumentFor(const cRGBABlock& image) {
    double frameRate = 24.0;
    int32_t startFrame = 0;
    if (cStoryboard* current = GetCurrentStoryboard()) {
        frameRate = current->GetFrameRate();
        startFrame = current->GetStartFrame();
    }
    auto* storyboard = new (std::nothrow) cStoryboard(image.Width(), image.Height(), frameRate, 1.0, 0, startFrame,
                                                      false);
    if (storyboard == nullptr)
        return;
    storyboard->Activate();
    RefreshCurrentImage(false);
    cRGBABlock* current = GetCurrentImage();
    cRGBABlock* saved = GetSavedCurrentImage();
    if (current != nullptr)
        image.CopyRectTo(0, 0, current, 0, 0, image.Width(), image.Height());
    if (saved != nullptr)
        image.CopyRectTo(0, 0, saved, 0, 0, image.Width(), image.Height());
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// The image scaled into the largest centred rectangle of its shape inside the clip, over a cleared current image and
// stored copy.
void ScaleIntoClip(const cRGBABlock& image, cMultiProject* clip) {
    int32_t width = 0;
    int32_t height = 0;
    FitSizeKeepAspect(image.Width(), image.Height(), 1.0, clip->mWidth, clip->mHeight, clip->mPixelAspect, &width,
                      &height);
    const int32_t x = (clip->mWidth - width) / 2;
    const int32_t y = (clip->mHeight - height) / 2;
    for (cRGBABlock* target : {GetCurrentImage(), GetSavedCurrentImage()}) {
        if (target == nullptr || !target->HasPixels())
            continue;
        target->Clear();
        if (width > 0 && height > 0)
            image.ScaleToRect(0, target, 0, x, y, width, height, 0);
    }
}

// The layer subsystem's operations behind the placing of an acquired image.
class cProgramAcquireSeams : public cAcquireSeams {
public:
    bool MakeCurrentLayerAnimation() override {
        cLayer::MakeAnimation(nullptr);
        cMultiProject* clip = GetCurrentProject();
        return clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->mType == cLayer::kTypeSequence;
    }
    bool InsertImageAtCurrentFrame() override { return InsertImagesAtCurrent(1, false) != 0; }
    bool NewLayerFromDefaultPreset() override {
        cNewLayerPreset preset;
        preset.SetName(GetLocalizedText(kTextDefaultPresetName));
        return preset.CreateLayer() != nullptr;
    }
    // A new clip right after the current clip of the current document, in the same shot, made current (the action
    // "StoryboardDrawingNew": a locked storyboard refuses it).
    bool NewStoryboardDrawing() override {
        cStoryboard* document = GetCurrentStoryboard();
        cStoryboard::cDrawing* drawing = document != nullptr ? document->GetCurrentDrawing() : nullptr;
        if (drawing == nullptr || drawing->mShot == nullptr)
            return false;
        StoryboardDrawingNew();
        return GetCurrentStoryboard() == document && document->GetCurrentDrawing() != drawing &&
               GetCurrentProject() != nullptr;
    }

private:
    static constexpr uint32_t kTextDefaultPresetName = 11030040;
};
cProgramAcquireSeams gProgramAcquireSeams;

} // namespace

void InstallProgramAcquireSeams() {
    InstallAcquireSeams(&gProgramAcquireSeams);
}

void InstallAcquireSeams(cAcquireSeams* seams) {
    gAcquireSeams = seams != nullptr ? seams : &gDefaultAcquireSeams;
}

void InstallCurrentImageOperations() {
    cToolkitSeams seams = ToolkitSeams();
    seams.flipCurrentImage = nCurrentImage::Flip;
    seams.swapSpareImage = nCurrentImage::SwapWithSpare;
    seams.placeAcquiredImage = nCurrentImage::PlaceAcquired;
    SetToolkitSeams(seams);
}

namespace nCurrentImage {

void Flip(bool vertical) {
    cMultiProject* clip = nullptr;
    cRGBABlock* image = nullptr;
    if (!CurrentClipImage(&clip, &image))
        return;
    Tools().ToolContextChanged(kFlushPainting);
    const cRGBABlock* stored = GetSavedCurrentImage();
    if (!vertical) {
        image->MirrorHorizontal();
    } else if (clip->mFieldOrder != 1 && clip->mFieldOrder != 2) {
        image->MirrorVertical();
    } else {
        if (stored == nullptr || stored->Width() != image->Width() || stored->Height() != image->Height())
            return;
        auto* work = new (std::nothrow) cRGBABlock(clip->mWidth, clip->mHeight, 0);
        if (work == nullptr || !work->HasPixels() || work->Width() != image->Width() ||
            work->Height() != image->Height()) {
            delete work;
            return;
        }
        // Which field each selection names depends on the field order; selection 0 mirrors both.
        const int32_t selection = clip->mFieldDisplayMode;
        if (selection == 0) {
            MirrorField(1, *stored, image, work);
            MirrorField(2, *stored, image, work);
        } else if (selection == 1 || selection == 2) {
            const bool first = (selection == 1) == (clip->mFieldOrder == 1);
            MirrorField(first ? 1 : 2, *stored, image, work);
        }
        delete work;
    }
    FinishImageChange(clip, *image);
}

int32_t SwapWithSpare() {
    cMultiProject* clip = nullptr;
    cRGBABlock* image = nullptr;
    if (!CurrentClipImage(&clip, &image))
        return -1;
    cRGBABlock* spare = EnsureSpareImage();
    if (spare == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextNoSpareImage));
        return -1;
    }
    Tools().ToolContextChanged(kFlushPainting);
    // Pixels are exchanged over the area both share (the spare image follows the clip's size when the clip changes).
    const int32_t width = std::min(image->Width(), spare->Width());
    const int32_t height = std::min(image->Height(), spare->Height());
    for (int32_t y = 0; y < height; ++y)
        std::swap_ranges(image->Row(y), image->Row(y) + width, spare->Row(y));
    DiscardStoredSpareImage();
    FinishImageChange(clip, *image);
    return 0;
}

void PlaceAcquired(cRGBABlock* image, int32_t index) {
    if (image == nullptr || !image->HasPixels())
        return;
    int32_t mode = GetAcquireMode();
    if (mode != kAcquireStoryboard && index > 0)
        mode = kAcquireAnimationLayer;
    else if (mode == kAcquireStoryboard && index == 0)
        mode = kAcquireNewDocument;

    bool newDocument = false;
    if (mode == kAcquireNewDocument) {
        NewDocumentFor(*image);
        newDocument = true;
    } else {
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr)
            return;
        bool ready = false;
        if (mode == kAcquireAnimationLayer)
            ready = gAcquireSeams->MakeCurrentLayerAnimation() && gAcquireSeams->InsertImageAtCurrentFrame();
        else if (mode == kAcquireNewLayer)
            ready = gAcquireSeams->NewLayerFromDefaultPreset();
        else if (mode == kAcquireStoryboard)
            ready = GetCurrentStoryboard() != nullptr && gAcquireSeams->NewStoryboardDrawing() &&
                    gAcquireSeams->MakeCurrentLayerAnimation() && gAcquireSeams->InsertImageAtCurrentFrame();
        // A new storyboard clip is the current clip now: the image goes into it.
        clip = GetCurrentProject();
        if (!ready || clip == nullptr)
            return;
        ScaleIntoClip(*image, clip);
    }
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    Tools().AddMainDirtyRect(0, 0, clip->mWidth, clip->mHeight);
    Tools().ToolContextChanged(kFlushPainting);
    clip->UpdateAll();
    if (newDocument)
        clip->SetRedrawPending();
}

bool PlaceGrabbed(const cRGBABlock& image, int32_t mode) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !image.HasPixels())
        return false;
    bool ready = false;
    if (mode == 0)
        ready = gAcquireSeams->MakeCurrentLayerAnimation() && gAcquireSeams->InsertImageAtCurrentFrame();
    else if (mode == 1)
        ready = gAcquireSeams->NewLayerFromDefaultPreset();
    else if (mode == 2)
        ready = GetCurrentImage() != nullptr && GetCurrentImage()->HasPixels();
    if (!ready)
        return false;
    clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    ScaleIntoClip(image, clip);
    // The grab is kept in the layer at once, as one undo step.
    MarkDirtyTiles(0, 0, clip->mWidth - 1, clip->mHeight - 1);
    cMultiProject::SaveImageForUndo(clip);
    Tools().AddMainDirtyRect(0, 0, clip->mWidth, clip->mHeight);
    Tools().ToolContextChanged(kFlushPainting);
    clip->UpdateAll();
    return true;
}

} // namespace nCurrentImage
