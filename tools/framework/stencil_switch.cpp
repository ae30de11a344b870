/*
 * Keeps one process-wide flag and wraps each real change of it in two tool-context notices. The
 * flag flips before the image refresh, so the refresh already meets the new state; setting the
 * current state again returns early, without notices or redraw.
 */
#include "tools/framework/stencil_switch.h"

#include "document/layer_list.h"
#include "document/multi_project.h"
#include "tools/framework/paint_context.h"

namespace {
bool gStencilOn = false;
} // namespace

bool IsPaintStencilOn() {
    return gStencilOn;
}

bool SetPaintStencil(bool on) {
    if (on == gStencilOn) {
        return gStencilOn;
    }
    ToolContextChanged(kContextBefore | kContextStencil);
    gStencilOn = on;
    RefreshCurrentImage(true);
    ToolContextChanged(kContextStencil);
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
    return gStencilOn;
}

bool TogglePaintStencil() {
    return SetPaintStencil(!gStencilOn);
}

void ResetPaintStencil() {
    gStencilOn = false;
}
