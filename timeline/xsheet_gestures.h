#pragma once
#include <cstdint>

#include "foundation/wide_string_list.h"

namespace nAnimPanels {
class cAnimPanel;
}

class cAIRequester;
class cLayer;
class cPenEvent;
class cXSheetGadget3;

// The drag modes of the x-sheet grid. A press fills one program-wide instance in and makes it the current mode of
// its window (the grid window, the ruler or the sound column); while a mode is current every pointer move and the
// release of the press that started it go to it. Modifier bits: bit 0 Shift, bit 1 Ctrl (Alt is masked off).
class cX3DragLayerFunction {
public:
    virtual ~cX3DragLayerFunction() = default;
    virtual void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen);
    // Ends the drag.
    virtual void Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen);
};

// A drag made of two plain callbacks (the ruler and sound-column scrubs).
class cXDragLayerFunction : public cX3DragLayerFunction {
public:
    using tCallback = void (*)(cXDragLayerFunction* mode, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                               cPenEvent* pen);
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;
    void Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;

    tCallback mMove = nullptr;
    tCallback mRelease = nullptr;
    cXSheetGadget3* mGadget = nullptr;
};

// Drags the pressed cell, or the selected cells, of an x-sheet column to a drop target.
class cXDragnDrop : public cX3DragLayerFunction {
public:
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;
    void Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;

    cAIRequester* mWindow = nullptr;
    cXSheetGadget3* mGadget = nullptr;
    int32_t mColumn = -1;
    cLayer* mLayer = nullptr;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    int32_t mModifiers = 0;
    int32_t mFrame = 0;
    int32_t mDistance = 0;
    int32_t mCursorSlot = 0;
};

// Extends the image selection of a layer from the pressed frame.
class cXSelectImageLayer : public cX3DragLayerFunction {
public:
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;
    void Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;

    cXSheetGadget3* mGadget = nullptr;
    int32_t mColumn = -1;
    cLayer* mLayer = nullptr;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    int32_t mModifiers = 0;
    int32_t mFrame = 0;
    int32_t mDistance = 0;

private:
    // The selection from the pressed frame to the one at y, whose frame goes to end; false (the selection cleared,
    // the column redrawn) while the pointer is within 3 pixels of the press.
    bool SelectTo(int32_t y, int32_t* end);
};

// Moves the layer, or the selected layers, in time.
class cXSlideLayerInTime : public cX3DragLayerFunction {
public:
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;
    void Release(int32_t x, int32_t y, int32_t button, int32_t modifiers, cPenEvent* pen) override;

    cAIRequester* mWindow = nullptr;
    cXSheetGadget3* mGadget = nullptr;
    int32_t mColumn = -1;
    cLayer* mLayer = nullptr;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    int32_t mModifiers = 0;
    int32_t mFirst = 0;
    int32_t mLast = 0;
    int32_t mMoveCount = 0;
    int32_t mDelta = 0;
    uint8_t mPanelBegun = 0;
    int32_t mCursorSlot = 0;
    // The animation panel whose keys follow the slide (set while its change is open).
    nAnimPanels::cAnimPanel* mPanel = nullptr;
};

// The record a cell drag hands to its drop target with event 1001.
struct cXSheetDropEvent {
    cPenEvent* pen = nullptr;
    int32_t screenX = 0;
    int32_t screenY = 0;
    // The modifier bits held at the release (bit 0 Shift, bit 1 Ctrl).
    int32_t modifiers = 0;
    uint8_t move = 0;
    cLayer* sourceLayer = nullptr;
    int32_t sourceFirst = -1;
    int32_t sourceLast = -1;
    // The dragged cell texts, expanded (no "-").
    cWStringList cells;
};

// The record of event 1000 (drag over): the screen point and the accept flag the receiver sets.
struct cXSheetDragOver {
    int32_t screenX = 0;
    int32_t screenY = 0;
    uint8_t accept = 0;
};

// Selects the current layer's images between the two bookmarks around the current frame (from the one at or before
// it to the frame before the next one; the layer's own ends where there is none); with that range selected already,
// the whole layer.
void SelectBookmarkRange();

namespace nXSheetGrid {

constexpr uint32_t kEventDragOver = 1000;
constexpr uint32_t kEventDrop = 1001;

// The current drag modes of the grid window and of the area window (ruler or sound column); null when none.
cX3DragLayerFunction*& GridDragMode();
cX3DragLayerFunction*& AreaDragMode();

// The grid window's press, move and release (columns), drag-over and drop; the pointer-shape query over a column.
int64_t GridPress(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                  bool doubleClick, cPenEvent* pen);
void GridMove(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t button, int32_t modifiers,
              cPenEvent* pen);
void GridRelease(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                 bool doubleClick, cPenEvent* pen);
int32_t GridPointerShape(cXSheetGadget3& gadget, int32_t gadgetId, int32_t x, int32_t y, int32_t modifiers);
void GridDragOver(cXSheetGadget3& gadget, cXSheetDragOver& over);
void GridDrop(cXSheetGadget3& gadget, const cXSheetDropEvent& drop);

// A gadget being deleted: drag modes and press state that name it are cleared.
void ForgetGadget(const cXSheetGadget3* gadget);

// The layer the last press of a grid hit (null when none), and the press mode (0 none, 1 drag-out armed, 2 cell).
cLayer* PressedLayer();
int32_t PressMode();

} // namespace nXSheetGrid
