#pragma once
// The areas painting changes, and how they reach the screen, the backup image and the undo store. Besides the paint
// context's dirty rectangle (cPaintContext::AddDirtyRect and FlushDirtyRect) there are two process-wide
// accumulators:
// - the main dirty region: the bounding box of everything changed since the backup image was last brought in step,
//   with the clip's per-tile change map (read by the undo store) marked as it grows; committing it copies the area
//   from the current image into the backup image;
// - the global dirty rectangle: an area the main loop hands to the current shape at its next idle step.
// The pantograph marker shows, in the views, the point a pantograph drawing mode paints from.
//
// The program's AddMainDirtyRect (image/compositing.h) reaches MainDirtyRegionAdd on the main paint context.
// User-interface thread only.
#include <cstdint>

class cPaintContext;
struct cPenEvent;

// Adds the inclusive rectangle to the main dirty region, clipped to the context's size (ignored when it lies
// outside), and marks the current clip's changed tiles.
void MainDirtyRegionAdd(cPaintContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Copies the main dirty region from the context's current image into its backup image and empties the region;
// nothing when it is empty. The default context-change operation of every tool.
void CommitMainDirtyRegion(cPaintContext* ctx);
// The main dirty region: false when it is empty; else its inclusive corners and the number of additions.
bool GetMainDirtyRegion(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t& count);

// Unites the area with the global dirty rectangle and sets its flag.
void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The global dirty rectangle covers the whole current clip.
void SetGlobalDirtyRectToClip();
void ClearGlobalDirtyRect();
// When the flag is set: clears it and hands the area to the current shape's refresh (dropped when it has none).
void FlushGlobalDirtyRect();

// Moves the pantograph marker with the pointer: erased where it was shown, drawn at the sample minus the pantograph
// offset while the context's tool paints in the pantograph mode.
void UpdatePantoMarker(cPaintContext* ctx, const cPenEvent& sample);
// Draws the marker again when it is shown (after a recomposition painted over it).
void RedrawPantoMarker();
