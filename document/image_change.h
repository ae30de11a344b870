#pragma once
#include <cstdint>

#include "foundation/result_code.h"

// Changes of the current image. Tools paint into the current image of the current clip, not into the layer; the
// clip's dirty-tile map records which 64-pixel tiles changed. A finished change is saved for undo: the layer's image
// as it was is copied into the undo image store of the document's history, the changed tiles are stored into the
// layer, and one undo record that swaps the two versions is pushed. All of it runs on the user-interface thread.

// Results of the commit and of the savers.
// The changed tiles could not be stored into the layer: nothing was recorded, the dirty map and count are kept.
constexpr int32_t kImageChangeStoreFailed = FourCC("stor");
// The change could not be recorded. Without memory for the record or the copy of the old image nothing was stored
// and the dirty map and count are kept; when the history itself refused the record (no node, or an undo or redo
// running) the change was stored without a record.
constexpr int32_t kImageChangeNoMemory = FourCC("mem ");

// Marks the tiles the rectangle with corners (x0, y0) and (x1, y1) (in any order, clip pixels, inclusive) touches as
// changed in the current clip's map and counts one change. Nothing without a current clip or outside the clip.
void MarkDirtyTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Zeroes the current clip's map and count when the count is not 0.
void ClearDirtyTiles();

// The commit and the two savers are members: cMultiProject::CommitCurrentImage, cMultiProject::SaveImageForUndo and
// cLayer::SaveImageForUndo (defined in image_change.cpp).

// cMultiProject::SaveImageForUndo on the current clip (nothing without one).
int32_t SaveCurrentImageForUndo();

// The first call of the program run clears the current document's undo history; later calls do nothing. Returns 1.
int32_t ClearStartupUndoHistory();
