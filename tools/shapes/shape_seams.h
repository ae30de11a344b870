#pragma once
// What the fill and outline shapes share from the parts above them: the flood-fill tool's fill vector and the
// reticule the overlay draws at the pointer.
#include <cstdint>

#include "foundation/geometry.h"
#include "shell/input_queue.h"

class cHudContext;
class cPaintContext;

// The flood-fill tool's fill vector, which the fill tools keep: whether a fill from the event needs a vector (0 when
// it does not, else the kind of vector), and the vector stored into and read back from the tool. Until the fill tool
// installs them no fill asks for a vector and the shapes keep the vector as each says.
struct cFillVectorHooks {
    int32_t (*getFillVectorMode)(cPaintContext* context, const cPenEvent* event) = nullptr;
    void (*storeFillVector)(const cPenEvent& start, const cPenEvent& end) = nullptr;
    void (*loadFillVector)(cPenEvent& start, cPenEvent& end) = nullptr;
};
void SetFillVectorHooks(const cFillVectorHooks& hooks);

// The fill's vector kind for the event; 0 until installed.
int32_t GetShapeFillVectorMode(cPaintContext* context, const cPenEvent& event);
// The vector handed to the fill tool and read back from it; false (nothing done) until installed.
bool StoreShapeFillVector(const cPenEvent& start, const cPenEvent& end);
bool LoadShapeFillVector(cPenEvent& start, cPenEvent& end);

// The reticule at the point, when the display options show it, in their colour (made opaque with opaque). Reads the
// display hooks the interactive adjust uses.
void DrawShapeReticule(cHudContext* overlay, const cPoint2D& at, bool opaque = false);
