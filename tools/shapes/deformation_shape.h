#pragma once
// The deformation shape: the canvas gestures of the as-rigid-as-possible grid tools (the auto-paint tool, kind 1010;
// the texturizer, kind 1012; the deformation tool, kind 1011). The user picks, selects, pins and drags mesh points,
// moves, scales and rotates the whole mesh, and sees the mesh, its pins and the selection on the clip's overlay. The
// tools hand the shape their grid and display settings through a view record; while the shape is active it re-solves
// the grid once per main-loop turn unless the view is locked. User-interface thread only.
#include <cstdint>

#include "tools/deform/arap_deformer.h"

class cShape;
class cRGBABlock;

// The shape's modes: which tool its Activate makes current.
inline constexpr int32_t kDeformationModeAutoPaint = 1;
inline constexpr int32_t kDeformationModeTexturizer = 2;
inline constexpr int32_t kDeformationModeGrid = 3;

// The view record the tools own and hand to the shape.
struct cDeformationView {
    nInkweave::cARAPGrid* model = nullptr; // the grid to show and edit; null: nothing
    int64_t solveOption = 0;               // non-zero: solves may also scale (the tools' auto-scale)
    double opacity = 0.5;                  // of the outline colour
    uint32_t outlineColour = 0xFF0080FF;   // ARGB: mesh lines, pins, selected and hovered points
    uint32_t gridColour = 0xFF008000;      // ARGB: the coverage border
    uint8_t showGrid = 0;                  // draw the coverage border
    uint8_t locked = 1;                    // while set, no per-turn solve
    const cRGBABlock* reference = nullptr; // when set, the per-turn solve registers the grid onto it
    uint8_t showOverlay = 1;               // draw the overlay at all
};
// The grid tools know the record by this name.
using cGridDisplay = cDeformationView;

// Fills the defaults above.
cDeformationView& InitDeformationView(cDeformationView& view);
inline cGridDisplay& InitGridDisplay(cGridDisplay& view) {
    return InitDeformationView(view);
}
// Hands the shape a copy of the view. A different model clears the lasso, hover point, selection and captured points
// and the result is null; otherwise the result is the unchanged model.
nInkweave::cARAPGrid* SetDeformationView(const cDeformationView& view);
inline nInkweave::cARAPGrid* SetGridEditDisplay(const cGridDisplay& view) {
    return SetDeformationView(view);
}
// Clears the model pointer of a view record that goes away.
void ClearDeformationViewModel(cDeformationView& view);

// The shape record in the mode ("Deformation" is mode 3, "Registering Parameters" modes 1 and 2).
cShape* SelectDeformationShape(int32_t mode);

// What the shape holds, for the tools' panels and the tests.
int32_t GetDeformationShapeState();
int32_t GetDeformationSelectionCount();
