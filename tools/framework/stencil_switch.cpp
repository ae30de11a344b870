#include "tools/framework/stencil_switch.h"

#include "document/layer_list.h"
#include "tools/framework/paint_context.h"

namespace {
bool gStencilOn = false;
} // namespace

bool IsPaintStencilOn() {
    return gStencilOn;
}

bool TogglePaintStencil() {
    ToolContextChanged(kContextBefore | kContextStencil);
    gStencilOn = !gStencilOn;
    ToolContextChanged(kContextStencil);
    RefreshCurrentImage(true);
    return gStencilOn;
}

void ResetPaintStencil() {
    gStencilOn = false;
}
