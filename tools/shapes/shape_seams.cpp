/*
 * Passes fill vector requests on to a replaceable set of function pointers, answering 0 or false
 * where a pointer is null, and draws the reticule from the display hooks.
 */
#include "tools/shapes/shape_seams.h"

#include "document/neighbours.h"
#include "tools/shapes/callback_tool.h"

namespace {

// Begins with null pointers. Installing replaces the whole set, so a pointer left null in the new
// set switches that call off again.
cFillVectorHooks gFillVector;

} // namespace

void SetFillVectorHooks(const cFillVectorHooks& hooks) {
    gFillVector = hooks;
}

int32_t GetShapeFillVectorMode(cPaintContext* context, const cPenEvent& event) {
    return gFillVector.getFillVectorMode != nullptr ? gFillVector.getFillVectorMode(context, &event) : 0;
}

bool StoreShapeFillVector(const cPenEvent& start, const cPenEvent& end) {
    if (gFillVector.storeFillVector == nullptr) {
        return false;
    }
    gFillVector.storeFillVector(start, end);
    return true;
}

bool LoadShapeFillVector(cPenEvent& start, cPenEvent& end) {
    if (gFillVector.loadFillVector == nullptr) {
        return false;
    }
    gFillVector.loadFillVector(start, end);
    return true;
}

void DrawShapeReticule(cHudContext* overlay, const cPoint2D& at, bool opaque) {
    const cAdjustDisplayHooks& display = GetAdjustDisplayHooks();
    if (display.isReticuleShown == nullptr || !display.isReticuleShown()) {
        return;
    }
    const uint32_t colour = display.getReticuleColor != nullptr ? display.getReticuleColor() : 0xFF000000u;
    // With opaque the OR fills the top byte, so 0x40102030 becomes 0xFF102030; otherwise the
    // colour passes unchanged.
    overlay->DrawReticule(at, cHudStyle(opaque ? colour | 0xFF000000u : colour), 0);
}
