#include "timeline/xsheet_gestures.h"

#include "timeline/xsheet_grid.h"

void cX3DragLayerFunction::Move(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cX3DragLayerFunction::Release(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}

void cXDragLayerFunction::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) {
    if (mMove != nullptr) {
        mMove(this, x, y, button, modifiers, pen);
    }
}

void cXDragLayerFunction::Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) {
    if (mRelease != nullptr) {
        mRelease(this, x, y, button, modifiers, pen);
    }
}

void cXDragnDrop::Move(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cXDragnDrop::Release(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cXSelectImageLayer::Move(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cXSelectImageLayer::Release(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cXSlideLayerInTime::Move(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void cXSlideLayerInTime::Release(int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}

namespace nXSheetGrid {

namespace {
cX3DragLayerFunction* gGridMode = nullptr;
cX3DragLayerFunction* gAreaMode = nullptr;
cLayer* gPressedLayer = nullptr;
int32_t gPressMode = 0;
} // namespace

cX3DragLayerFunction*& GridDragMode() {
    return gGridMode;
}
cX3DragLayerFunction*& AreaDragMode() {
    return gAreaMode;
}
int64_t GridPress(cXSheetGadget3&, int32_t, int32_t, int32_t, int32_t, int32_t, bool, cPenEvent*) {
    return 1;
}
void GridMove(cXSheetGadget3&, int32_t, int32_t, int32_t, int32_t, int32_t, cPenEvent*) {}
void GridRelease(cXSheetGadget3&, int32_t, int32_t, int32_t, int32_t, int32_t, bool, cPenEvent*) {}
int32_t GridPointerShape(cXSheetGadget3&, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
void GridDragOver(cXSheetGadget3&, cXSheetDragOver&) {}
void GridDrop(cXSheetGadget3&, const cXSheetDropEvent&) {}
cLayer* PressedLayer() {
    return gPressedLayer;
}
int32_t PressMode() {
    return gPressMode;
}

} // namespace nXSheetGrid
