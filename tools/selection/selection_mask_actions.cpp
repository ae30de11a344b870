#include "tools/selection/selection_mask_actions.h"

#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"

namespace {

// The selection when it selects something, else null.
cSelectionMask* SelectionInUse() {
    cSelectionMask* selection = GetSelectionMask();
    return selection != nullptr && selection->trivial == 0 ? selection : nullptr;
}

void RedrawClip() {
    RefreshCurrentImage(true);
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
}

// Undo step names of the copy and the cut.
constexpr int32_t kTextCopyToLayer = 10085060;
constexpr int32_t kTextCutToLayer = 10085061;

// The layer model's masking of copied images: by the selection while it restricts something and the stencil is on.
class cSelectionLayerHooks : public nLayerCreation::cHooks {
public:
    void ApplySelectionMask(cRGBABlock& image) override {
        const cSelectionMask* selection = FindSelectionMask(GetCurrentProject());
        if (selection != nullptr && selection->trivial == 0 && selection->mask != nullptr) {
            ApplyMaskToImage(&image, selection->mask);
        }
    }
};

cSelectionLayerHooks gSelectionLayerHooks;

int32_t SelectionToLayer(bool cut) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    nTools::Hooks().ToolContextChanged(0);
    const int32_t opened = BeginUndoGroup();
    cPaintContext& context = GetMainPaintContext();
    // The layer's images are decoded and masked in the work image, which then gets its clean copy back.
    cRGBABlock* work = context.currentImage;
    cRGBABlock own(clip->mWidth, clip->mHeight);
    const bool useWork = work != nullptr && work->Width() == clip->mWidth && work->Height() == clip->mHeight &&
                         context.backupImage != nullptr && context.backupImage->Width() == work->Width() &&
                         context.backupImage->Height() == work->Height();
    cLayer* layer = NewLayerFromSelection(useWork ? *work : own);
    if (useWork) {
        work->Assign(*context.backupImage);
    }
    if (cut) {
        ClearCurrentImage(cRGBAPixel{0, 0, 0, 0});
        cMultiProject::SaveImageForUndo(clip);
    }
    if (layer != nullptr) {
        SelectLayerAndFrame(layer, GetCurrentFrame(nullptr));
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(cut ? kTextCutToLayer : kTextCopyToLayer));
    }
    return layer != nullptr ? 1 : 0;
}

} // namespace

int32_t CopySelectionToLayer() {
    return SelectionToLayer(false);
}

int32_t CutSelectionToLayer() {
    return SelectionToLayer(true);
}

void InstallSelectionLayerHooks() {
    nLayerCreation::InstallHooks(&gSelectionLayerHooks);
}

void ClearSelectionMask() {
    if (cSelectionMask* selection = SelectionInUse(); selection != nullptr) {
        selection->Fill(0);
        RedrawClip();
    }
}

void InvertSelectionMask() {
    if (cSelectionMask* selection = SelectionInUse(); selection != nullptr) {
        selection->Invert();
        RedrawClip();
    }
}

bool IsSelectionMaskEmpty() {
    const cSelectionMask* selection = FindSelectionMask(GetCurrentProject());
    if (selection == nullptr || selection->mask == nullptr) {
        return true;
    }
    const cMask8Block* mask = selection->mask;
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        const uint8_t* row = mask->Row(y);
        for (int32_t x = 0; x < mask->mWidth; ++x) {
            if (row[x] != 0) {
                return false;
            }
        }
    }
    return true;
}
