#pragma once
// What the two halves of the export footage panel share: the grid of its left part, and the format and option
// gadgets' part of the refresh and of the event handling (panels/export_format_controls.cpp).
#include <cstdint>

#include "foundation/geometry.h"

class cAIRequester;
class cFileFormatSaver;
class cPanelExportFootage;

// Rows are 17 units high with gaps of 2; the left part is a grid of 13 columns of 21 units, 3 apart.
inline constexpr int32_t kExportRowHeight = 17;
inline constexpr int32_t kExportRowPitch = 19;
inline constexpr int32_t kExportColumnWidth = 21;
inline constexpr int32_t kExportColumnPitch = 24;
inline constexpr int32_t kExportLeftWidth = 309;

// Columns first to last (counted from 1) of the row at y, the grid starting at left.
inline cIntRect ExportCell(int32_t left, int32_t first, int32_t last, int32_t y) {
    return cIntRect{false, left + (first - 1) * kExportColumnPitch, y,
                    (last - first) * kExportColumnPitch + kExportColumnWidth, kExportRowHeight};
}

// A saver for the current saver id, deleted with the holder; null when none can be made.
cFileFormatSaver* NewCurrentSaver();
// Whether the clip scope's stencil mask would go to the saver with every frame (the saver takes a matte with alpha,
// the paint stencil is on and has a mask).
bool ExportStencilAvailable(const cPanelExportFootage& panel, cFileFormatSaver* saver);
// The format and option gadgets from the state.
void RefreshExportFormatGadgets(cPanelExportFootage& panel);
// A press (200), release (201), step (212) or edit of a format, clip-structure or option gadget; false for others.
bool HandleExportFormatPress(cPanelExportFootage& panel, int32_t gadget);
bool HandleExportFormatRelease(cPanelExportFootage& panel, int32_t gadget);
bool HandleExportFormatStep(cPanelExportFootage& panel, int32_t gadget, int32_t amount);
