#pragma once
// The clip's pixel selection and the stencil it feeds. The selection is an 8-bit mask of the clip's size (non-zero
// selected, 255 fully); the selection tools, the selection actions, the area shapes and the script command
// cv_selectionmask edit it here, and every edit is undoable (the touched rectangle, row-packed, in the disk block
// store). While the stencil switch is on, the stencil mask (255 paint freely, 0 protected) follows the selection
// times the layer stencils, and painting only changes the pixels it lets through. Selecting something switches the
// stencil on; clearing the selection without layer stencils switches it off. User-interface thread only.
#include <cstdint>

#include "document/multi_project.h"

class cHudContext;
class cMask8Block;
class cMask16Block;
class cRGBABlock;

// The flags of cSelectionMask::Move.
inline constexpr uint32_t kSelectionMoveNoWrap = 0x1;
inline constexpr uint32_t kSelectionMoveBilinear = 0x4;
inline constexpr uint32_t kSelectionMoveStart = 0x10000;
inline constexpr uint32_t kSelectionMoveEnd = 0x20000;

class cSelectionMask : public cClipStencil {
public:
    // A cleared mask of the size; check mask for null (memory short).
    cSelectionMask(int32_t width, int32_t height);
    ~cSelectionMask() override;
    cSelectionMask(const cSelectionMask&) = delete;
    cSelectionMask& operator=(const cSelectionMask&) = delete;

    // Brings the display copy in step with the mask over the changed area, which then becomes empty.
    void SyncDisplayCopy();
    // The display copy, made as a full copy of the mask when missing; null when it cannot be made.
    cMask8Block* GetDisplayCopy();
    // The source of the moves: the display copy in step, the whole mask recorded for undo.
    cMask8Block* BeginMove();
    // Unites the rectangle (clipped to the mask) with the changed area and brings the stencil in step over it.
    void MarkChanged(int32_t x, int32_t y, int32_t width, int32_t height);
    // Selects everything (full non-zero) or nothing; either way the selection restricts nothing afterwards.
    void Fill(int32_t full);
    // Every byte v becomes 255 - v.
    void Invert();
    // 0 add, 1 subtract: how ApplyCoverage combines.
    void SetMode(int32_t value) { mode = value; }
    void SetOption(int32_t value) { option = value; }
    // Adds (mode 0) or subtracts (mode 1) the high byte of every non-zero coverage sample of the rectangle.
    void ApplyCoverage(const cMask16Block* coverage, int32_t x, int32_t y, int32_t width, int32_t height);
    // 1 (and trivial set) when every byte is 0, else 0 (and trivial cleared).
    int32_t TestEmpty();
    // Drag moves: kSelectionMoveStart and kSelectionMoveEnd record the whole mask for undo (from the mask at the start,
    // from the display copy at the end); otherwise the display copy is rendered shifted by (dx, dy) into the mask,
    // wrapping around unless kSelectionMoveNoWrap, resampled bilinearly with kSelectionMoveBilinear.
    void Move(double dx, double dy, uint32_t flags);
    // The bounding box of the non-zero bytes (of the display copy when asked and present); 0 with all four 0 when
    // the selection is trivial or nothing is set.
    int32_t GetBounds(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t fromDisplayCopy) const;

    cMask8Block* displayCopy = nullptr;
    cMask8Block* mask = nullptr;
    int32_t changedX = 0, changedY = 0, changedWidth = 0, changedHeight = 0;
    int32_t changeCount = 0;
    // 1 when the selection restricts nothing (after a fill, or when the mask was found all zero).
    uint32_t trivial = 1;
    int32_t mode = 0;
    int32_t option = 0;
};

// The current clip's selection, made (cleared, trivial) and stored in the clip on first use; null without a clip or
// when memory runs out.
cSelectionMask* GetSelectionMask();
// The selection the clip carries, without making one.
cSelectionMask* FindSelectionMask(const cMultiProject* clip);

// Records the rectangle of the mask (of the display copy with fromDisplayCopy) as one undo step whose undo and redo
// swap it with the mask's rows of that time.
void PushSelectionUndo(cSelectionMask* selection, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t fromDisplayCopy);
// Keeps the stencil mask equal to the selection (times the layer stencils) over the rectangle and switches the
// stencil with the selection.
void UpdateStencilFromSelection(cSelectionMask* selection, int32_t x, int32_t y, int32_t width, int32_t height);

// When the current clip's selection restricts something, every byte of the mask is multiplied by the selection's
// (m x s / 255, rounded).
void MultiplyMaskBySelection(cMask8Block* mask);
// After an operation changed the whole current image: where the stencil protects, the backup's pixels come back
// (wholly at 0, in proportion to 255 - stencil in between). Nothing while the stencil is off or has no mask.
void RestoreStencilProtectedPixels();
// The same rule between any image and the backup it was made from (the effect-stack preview's render and its
// source). Nothing while the stencil is off or has no mask.
void RestoreStencilProtectedPixelsFrom(const cRGBABlock& backup, cRGBABlock& image);
// While the stencil is on with a mask: every pixel is multiplied by the mask's byte / 255 (rounded).
void ApplyMaskToImage(cRGBABlock* image, const cMask8Block* mask);
// Every pixel's alpha multiplied by the mask's byte / 255 (rounded); nothing for a null mask.
void MultiplyAlphaByMask(cRGBABlock* image, const cMask8Block* mask);

// The placed part of a selection laid over what stays where it was: every pixel of image (holding the placed pixels)
// becomes A over K, A = the pixel scaled by placedMask / 255, K = kept's pixel scaled by (255 - keptMask) / 255, both
// premultiplied and rounded; so only the selected pixels move and the others stay.
void LayPlacedSelectionOver(const cRGBABlock& kept, const cMask8Block& keptMask, const cMask8Block& placedMask,
                            cRGBABlock& image);

// The moving dashed outline of the clip's selection over rows first .. end - 1, drawn through the overlay's lines:
// only while the outline is shown, the stencil is on and the selection restricts something.
void DrawSelectionOutline(cHudContext* overlay, const cSelectionMask* selection, int32_t firstRow, int32_t endRow,
                          int32_t phase);
// Whether the views outline the selection; the display options answer it (shown until installed).
void SetSelectionOutlineShownHook(bool (*isShown)());
