#pragma once
// The shape: the gesture with which the user draws on the canvas. The canvas hands every pointer event to the current
// shape, which turns the gesture into calls of the current tool's stroke slots on its paint context. A shape is a
// plain record without a virtual table: a header (display name, key, paint context, cursor, two flags) followed by a
// fixed row of operation slots and then the fields of its family. Each family owns one static record for the whole
// run; its selector functions rewrite the header for a variant and return the record. Optional slots may be null and
// callers test them; the mandatory ones (PenEvent, HideFeedback, Deactivate, Abort, Apply) always hold a function, at
// least ShapeNoOp. User-interface thread only.
#include <cstdint>

class cHudContext;
class cPaintContext;
class cWString;
struct cPenEvent;

class cShape;

// HideFeedback, Deactivate and Abort share one form: a shape switch or an action passes its arguments (null when there
// are none), which the shapes ignore.
using tShapeAction = void (*)(cShape* shape, const cWString* arguments);

class cShape {
public:
    // Header.
    const cWString* displayName; // shared, not owned; read through GetShapeDisplayName
    const char* key;             // "freehandline", "ellipsefill" ...; may be null
    cPaintContext* paintContext; // the main paint context while the shape is current and before every event
    int32_t cursor;              // replaces the drawing cursor (1) over the canvas when not 0
    int32_t deferredEvents;      // non-zero: the input poll hands over deferred events while a button is held
    uint8_t paints;              // 1: draws into the current image and needs it editable

    // Operation slots, in their fixed order.
    void (*PenEvent)(cShape* shape, cPenEvent& event);
    void (*Idle)(cShape* shape);
    tShapeAction HideFeedback;
    void (*RefreshArea)(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height);
    void (*DrawFeedback)(cShape* shape);
    tShapeAction Deactivate;
    void (*Activate)(cShape* shape);
    void (*Suspend)(cShape* shape);
    void (*EraseLast)(cShape* shape, const cWString* arguments);
    tShapeAction Abort;
    uint8_t (*Apply)(cShape* shape);
    uint8_t (*Undo)(cShape* shape, int32_t argument);
    uint8_t (*Redo)(cShape* shape, int32_t argument);
};

// The shared do-nothing body of the mandatory slots a family does not need.
void ShapeNoOp(cShape* shape, const cWString* arguments);

// The display name, or one shared empty text when the shape has none. Never null.
const cWString& GetShapeDisplayName(const cShape* shape);

// The current shape (null before the first one is chosen) and its direct replacement: no slot is called.
cShape* GetCurrentShape();
void SetCurrentShapeRecord(cShape* shape);

// Hands one pointer event to the shape: its paint context becomes the main paint context, whose tool becomes the
// current tool (when there is one), and its PenEvent slot is called.
void CallShapePenEvent(cShape* shape, cPenEvent& event);
// The shape's overlay drawn on the clip's overlay: the main paint context's clipAlias holds the overlay during the
// DrawFeedback call and is restored afterwards. Nothing when the slot is null.
void DrawShapeFeedback(cShape* shape, cHudContext* overlay);
