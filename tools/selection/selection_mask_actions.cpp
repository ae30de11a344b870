#include "tools/selection/selection_mask_actions.h"

#include <new>

#include "document/custom_brush.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/brush_grab.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_registry.h"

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
    // The layer's images are decoded and masked in a scratch image of their own, so the work image keeps its picture.
    cRGBABlock scratch(clip->mWidth, clip->mHeight);
    cLayer* layer = NewLayerFromSelection(scratch);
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

// The main panel's freehand line, chosen after a brush was taken.
constexpr int32_t kShapeFreehandLine = 2;

// The selection made the custom brush (with the brush grab tool's options) and the custom brush tool current; the cut
// also clears the selected pixels. Back to the selection tool when nothing was taken.
int32_t SelectionToBrush(bool cut) {
    if (GetCurrentProject() == nullptr) {
        return 0;
    }
    ActivateToolKind(kToolKindBrushCut, 0);
    cPaintContext* context = &GetMainPaintContext();
    const int32_t made = cut ? CutBrushFromSelection(context, SelectionInUse(), -1)
                             : GrabBrushFromSelection(context, SelectionInUse(), -1);
    if (made == 0) {
        ActivateToolKind(kToolKindSelection, 0);
        return 0;
    }
    nToolKindHooks::Hooks().SelectMainPanelEntry(kShapeFreehandLine);
    return 1;
}

} // namespace

int32_t CopySelectionToBrush() {
    return SelectionToBrush(false);
}

int32_t CutSelectionToBrush() {
    return SelectionToBrush(true);
}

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
