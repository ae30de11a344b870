#include "tools/selection/selection_mask_actions.h"

#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/mask_block.h"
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

} // namespace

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
