/*
 * Keeps a clip's selection as a mask of one byte per pixel and carries its edits into the undo
 * list, the paint stencil and a display copy. Fill, Invert and ApplyCoverage first push the old
 * rows for undo, then write the mask, and end in MarkChanged, which widens the pending rectangle
 * and refreshes the stencil. SyncDisplayCopy later brings that rectangle into the display copy.
 * The trivial flag marks a selection that restricts nothing, and it must be right before the
 * stencil is refreshed. The remaining functions scale masks and images by such masks, or draw the
 * outline.
 */
#include "tools/framework/selection_mask.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "effects/render/panning.h"
#include "foundation/disk_block_store.h"
#include "image/codec_helpers.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/stencil_switch.h"

namespace {

constexpr uint32_t kTextSelectionChange = 10085056;
// What an undo record adds to its stored rows for the undo cap.
constexpr int64_t kUndoRecordOverhead = 24;

// While no hook is set the outline counts as shown.
bool (*gIsOutlineShown)() = nullptr;

// A cleared mask of the size, or null (nothing is kept of a failed one).
cMask8Block* NewSelectionMask(int32_t width, int32_t height) {
    auto* mask = new (std::nothrow) cMask8Block(width, height, 1);
    // The block can exist without its samples; that counts as a failure too, so callers need to
    // test only for null.
    if (mask != nullptr && !mask->HasSamples()) {
        delete mask;
        mask = nullptr;
    }
    return mask;
}

// m x s / 255 rounded, as the stencil code scales everywhere.
inline uint8_t ScaleByte(uint32_t m, uint32_t s) {
    // Gives the rounded quotient without dividing by 255: for 200 and 100, e is 20128, e / 256 is
    // 78, and 20206 / 256 gives 78 (20000 / 255 is 78.4). A factor of 255 returns the other value
    // unchanged.
    const uint32_t e = m * s + 128;
    return uint8_t((e / 256 + e) / 256);
}

// Clips the rectangle to the mask; false when nothing is left.
bool ClipToMask(const cMask8Block* mask, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    if (mask == nullptr) {
        return false;
    }
    // The sums are made in 64 bits so that a far position plus a large size cannot overflow. With
    // a mask 320 wide, x = -10 and width = 30 become x = 0 and width = 20. On a false return the
    // caller's values stay as they were.
    int64_t x0 = std::max<int64_t>(x, 0);
    int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, mask->mWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, mask->mHeight);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    x = int32_t(x0);
    y = int32_t(y0);
    width = int32_t(x1 - x0);
    height = int32_t(y1 - y0);
    return true;
}

// The rectangle's rows, each packed, one after the other, in a new entry of the disk block store (null when it cannot
// be stored).
cDiskMapEntry* CaptureRows(const cMask8Block* source, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (source == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    // Room for the worst case of a packed row: its own bytes and one more for each started run of
    // 126. A row of 320 gets 320 + 3 = 323 bytes.
    const int64_t rowBound = int64_t(width) + (int64_t(width) + 125) / 126;
    // The entry takes its size as a 32-bit number, so a rectangle that might exceed it is refused
    // before any memory is asked for.
    if (rowBound * height > INT32_MAX) {
        return nullptr;
    }
    std::vector<uint8_t> packed;
    try {
        packed.resize(size_t(rowBound * height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    int64_t size = 0;
    for (int32_t row = 0; row < height; ++row) {
        // Rows follow each other without a table of their starts, so they can be read back only in
        // order, from the first one.
        size += PackBitsEncodeRow(source->Row(y + row) + x, packed.data() + size, width);
    }
    return cDiskMap::CreateEntry(packed.data(), int32_t(size));
}

// Unpacks stored rows into the rectangle; false when they cannot be read.
bool RestoreRows(const cDiskMapEntry* entry, cMask8Block* target, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t size = cDiskMapEntry::Size(entry);
    if (size <= 0) {
        return false;
    }
    std::vector<uint8_t> packed;
    try {
        packed.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!cDiskMapEntry::Read(entry, packed.data(), size)) {
        return false;
    }
    const uint8_t* source = packed.data();
    const uint8_t* end = packed.data() + size;
    for (int32_t row = 0; row < height; ++row) {
        // The decoder returns where the next row begins, and end keeps it inside the stored bytes.
        source = PackBitsDecodeClipped(source, end, target->Row(y + row) + x, width);
    }
    return true;
}

// One selection edit for undo: the rectangle and its packed rows of the other side of the swap.
struct cSelectionUndo {
    int32_t x, y, width, height;
    // Owned by the record. Before an undo these are the rows from before the edit, after it the
    // rows the edit had made. Null when they could not be stored.
    cDiskMapEntry* rows;
};

// Serves as both undo and redo, because it exchanges the rows in the mask with those in the
// record. If the mask shows B and the record holds A, one call shows A and keeps B, and the next
// shows B again. It works on the selection of the clip that is current when it runs.
int32_t SwapSelectionUndo(void* object) {
    auto* record = static_cast<cSelectionUndo*>(object);
    cSelectionMask* selection = GetSelectionMask();
    if (selection == nullptr) {
        return 0;
    }
    int32_t x = record->x, y = record->y, width = record->width, height = record->height;
    if (!ClipToMask(selection->mask, x, y, width, height)) {
        return 1;
    }
    // Must come before RestoreRows, which overwrites the rows captured here.
    cDiskMapEntry* captured = CaptureRows(selection->mask, x, y, width, height);
    if (record->rows != nullptr) {
        RestoreRows(record->rows, selection->mask, x, y, width, height);
        cDiskMap::ReleaseEntry(record->rows);
    }
    record->rows = captured;
    // The flag is worked out from the restored pixels before MarkChanged, whose stencil refresh
    // chooses its case by it.
    selection->TestEmpty();
    selection->MarkChanged(x, y, width, height);
    selection->SyncDisplayCopy();
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
    return 1;
}

int64_t SelectionUndoSize(void* object) {
    // The undo cap counts the packed size, not the size of the rectangle, so an even area costs
    // little.
    return cDiskMapEntry::Size(static_cast<cSelectionUndo*>(object)->rows) + kUndoRecordOverhead;
}

// Called by the undo list for a pushed record, and by PushSelectionUndo itself for one that was
// not accepted.
void FreeSelectionUndo(void* object) {
    auto* record = static_cast<cSelectionUndo*>(object);
    cDiskMap::ReleaseEntry(record->rows);
    delete record;
}

} // namespace

// The mask is null when memory runs out; GetSelectionMask throws such an object away instead of
// giving it to the clip.
cSelectionMask::cSelectionMask(int32_t width, int32_t height) : mask(NewSelectionMask(width, height)) {}

cSelectionMask::~cSelectionMask() {
    delete mask;
    delete displayCopy;
}

// Copies just the pending rectangle and then empties it. Without a display copy the rectangle
// stays pending.
void cSelectionMask::SyncDisplayCopy() {
    if (displayCopy == nullptr || changedWidth <= 0 || changedHeight <= 0) {
        return;
    }
    cMask8Block::CopyRectTo(mask, changedX, changedY, displayCopy, changedX, changedY, changedWidth, changedHeight);
    changedX = changedY = changedWidth = changedHeight = 0;
}

// Made on first request as a full copy of the mask. A copy that already exists is returned as it
// is and may lag behind the mask until SyncDisplayCopy runs.
cMask8Block* cSelectionMask::GetDisplayCopy() {
    if (displayCopy == nullptr && mask != nullptr) {
        displayCopy = NewSelectionMask(mask->mWidth, mask->mHeight);
        if (displayCopy != nullptr) {
            cMask8Block::CopyRectUnclipped(mask, 0, 0, displayCopy, 0, 0, mask->mWidth, mask->mHeight);
        }
    }
    return displayCopy;
}

cMask8Block* cSelectionMask::BeginMove() {
    if (GetDisplayCopy() == nullptr) {
        return nullptr;
    }
    // The copy has to match the mask before a move starts, because Move reads its pixels from the
    // copy and writes them to the mask.
    SyncDisplayCopy();
    PushSelectionUndo(this, 0, 0, mask->mWidth, mask->mHeight, 0);
    return displayCopy;
}

// Callers must have written the pixels and set the trivial flag already, since the stencil is
// refreshed from both at the end.
void cSelectionMask::MarkChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!ClipToMask(mask, x, y, width, height)) {
        return;
    }
    if (changedWidth <= 0 || changedHeight <= 0) {
        changedX = x;
        changedY = y;
        changedWidth = width;
        changedHeight = height;
    } else {
        // The pending area is one rectangle around both. Columns 10 to 19 pending and 30 to 39 new
        // give left 10 and width 30, with the untouched columns between them included.
        const int32_t left = std::min(changedX, x);
        const int32_t top = std::min(changedY, y);
        const int32_t right = std::max(changedX + changedWidth, x + width);
        const int32_t bottom = std::max(changedY + changedHeight, y + height);
        changedX = left;
        changedY = top;
        changedWidth = right - left;
        changedHeight = bottom - top;
    }
    // Passes the new rectangle and not the joined one, since the earlier ones were passed on when
    // they were marked.
    UpdateStencilFromSelection(this, x, y, width, height);
}

void cSelectionMask::Fill(int32_t full) {
    if (mask == nullptr) {
        return;
    }
    PushSelectionUndo(this, 0, 0, mask->mWidth, mask->mHeight, 0);
    const uint8_t value = full != 0 ? 255 : 0;
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        std::memset(mask->Row(y), value, size_t(mask->mWidth));
    }
    ++changeCount;
    // Set for both values: a selection of everything and one of nothing alike leave painting
    // unrestricted.
    trivial = 1;
    MarkChanged(0, 0, mask->mWidth, mask->mHeight);
}

// The trivial flag is left alone: a full mask turns into an empty one and back, and Fill counts
// both as trivial.
void cSelectionMask::Invert() {
    if (mask == nullptr) {
        return;
    }
    PushSelectionUndo(this, 0, 0, mask->mWidth, mask->mHeight, 0);
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        uint8_t* row = mask->Row(y);
        for (int32_t x = 0; x < mask->mWidth; ++x) {
            row[x] = uint8_t(255 - row[x]);
        }
    }
    ++changeCount;
    MarkChanged(0, 0, mask->mWidth, mask->mHeight);
}

void cSelectionMask::ApplyCoverage(const cMask16Block* coverage, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (coverage == nullptr || !ClipToMask(mask, x, y, width, height)) {
        return;
    }
    // The coverage buffer has the clip's size; what lies outside it is left alone.
    width = std::min(width, coverage->mWidth - x);
    height = std::min(height, coverage->mHeight - y);
    if (width <= 0 || height <= 0) {
        return;
    }
    // Pushed after the clipping, so that the record stores no more than the rectangle about to
    // change.
    PushSelectionUndo(this, x, y, width, height, 0);
    for (int32_t row = y; row < y + height; ++row) {
        const uint16_t* g = coverage->Row(row);
        uint8_t* m = mask->Row(row);
        for (int32_t i = x; i < x + width; ++i) {
            if (g[i] == 0) {
                continue;
            }
            // Brings 16-bit coverage down to the mask's range. Coverage 32768 gives 128: a mask
            // value of 200 rises to the cap of 255 when adding and falls to 72 in mode 1. Coverage
            // below 256 changes nothing.
            const int32_t add = g[i] / 256;
            m[i] = mode == 1 ? uint8_t(std::max(0, m[i] - add)) : uint8_t(std::min(255, m[i] + add));
        }
    }
    ++changeCount;
    if (mode == 1) {
        // Subtracting can take away the last selected pixel or cut into a full mask, so the flag
        // is found again by a scan.
        TestEmpty();
    } else {
        trivial = 0;
    }
    MarkChanged(x, y, width, height);
}

// Stops at the first pixel that is not 0. A completely selected mask therefore gets trivial 0
// here, although Fill sets 1 for it; both lead to a stencil that lets all paint through. A missing
// mask counts as empty.
int32_t cSelectionMask::TestEmpty() {
    if (mask != nullptr) {
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            const uint8_t* row = mask->Row(y);
            for (int32_t x = 0; x < mask->mWidth; ++x) {
                if (row[x] != 0) {
                    trivial = 0;
                    return 0;
                }
            }
        }
    }
    trivial = 1;
    return 1;
}

// The start and end flags only push an undo record and move nothing. A plain call pans the display
// copy into the mask, so dx and dy count from the state in the copy: a call with 5 and then one
// with 8 leave the selection 8 away, not 13.
void cSelectionMask::Move(double dx, double dy, uint32_t flags) {
    if (GetDisplayCopy() == nullptr) {
        return;
    }
    if ((flags & (kSelectionMoveStart | kSelectionMoveEnd)) != 0) {
        // At the start the mask still holds the old rows; at the end it is already moved, and the
        // old rows are taken from the display copy.
        PushSelectionUndo(this, 0, 0, mask->mWidth, mask->mHeight, (flags & kSelectionMoveStart) == 0 ? 1 : 0);
        return;
    }
    if (trivial != 0 || (dx == 0.0 && dy == 0.0)) {
        return;
    }
    nRender8::PanMask(displayCopy, mask, dx, dy, (flags & kSelectionMoveNoWrap) == 0 ? 1 : 0,
                      (flags & kSelectionMoveBilinear) != 0 ? 1 : 0);
    ++changeCount;
    // The pending rectangle is set to the whole mask, but the copy is not synchronised here, as
    // the next step of the move still reads from it.
    changedX = changedY = 0;
    changedWidth = mask->mWidth;
    changedHeight = mask->mHeight;
    UpdateStencilFromSelection(this, 0, 0, mask->mWidth, mask->mHeight);
}

// Returns 0 with a zero rectangle for any trivial selection, so a result of 0 can mean a full
// selection as well as an empty one. When the display copy is asked for but does not exist, the
// mask is used.
int32_t cSelectionMask::GetBounds(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                  int32_t fromDisplayCopy) const {
    *x = *y = *width = *height = 0;
    const cMask8Block* source = fromDisplayCopy != 0 && displayCopy != nullptr ? displayCopy : mask;
    if (trivial != 0 || source == nullptr) {
        return 0;
    }
    // The limits start inside out, and right stays -1 if no selected pixel is found. Selected
    // columns 3 to 7 give left 3 and width 5.
    int32_t left = source->mWidth, top = source->mHeight, right = -1, bottom = -1;
    for (int32_t row = 0; row < source->mHeight; ++row) {
        const uint8_t* m = source->Row(row);
        for (int32_t i = 0; i < source->mWidth; ++i) {
            if (m[i] != 0) {
                left = std::min(left, i);
                right = std::max(right, i);
                top = std::min(top, row);
                bottom = row;
            }
        }
    }
    if (right < 0) {
        return 0;
    }
    *x = left;
    *y = top;
    *width = right - left + 1;
    *height = bottom - top + 1;
    return 1;
}

// Only looks the selection up; unlike GetSelectionMask it does not create one, so null means that
// the clip has none yet.
cSelectionMask* FindSelectionMask(const cMultiProject* clip) {
    return clip != nullptr ? static_cast<cSelectionMask*>(clip->mStencil) : nullptr;
}

cSelectionMask* GetSelectionMask() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    if (clip->mStencil == nullptr) {
        auto* selection = new (std::nothrow) cSelectionMask(clip->mWidth, clip->mHeight);
        // A selection without its mask is not attached to the clip, so a later call can try again.
        if (selection == nullptr || selection->mask == nullptr) {
            delete selection;
            return nullptr;
        }
        clip->mStencil = selection;
    }
    return static_cast<cSelectionMask*>(clip->mStencil);
}

// Has to be called before the pixels change, because it stores what the source holds at that
// moment. A rectangle outside the mask, or a display copy that does not exist, pushes nothing.
void PushSelectionUndo(cSelectionMask* selection, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t fromDisplayCopy) {
    const cMask8Block* source = fromDisplayCopy != 0 ? selection->displayCopy : selection->mask;
    if (!ClipToMask(source, x, y, width, height)) {
        return;
    }
    auto* record = new (std::nothrow) cSelectionUndo{x, y, width, height, CaptureRows(source, x, y, width, height)};
    if (record == nullptr) {
        return;
    }
    const cWString& name = GetLocalizedText(kTextSelectionChange);
    BeginUndoGroup();
    if (PushUndo(name, record, SwapSelectionUndo, SwapSelectionUndo, SelectionUndoSize, FreeSelectionUndo) == nullptr) {
        // A record that was not accepted still belongs to this function and is freed with its
        // rows.
        FreeSelectionUndo(record);
    }
    EndUndoGroup(name);
}

// Makes the stencil the product of the selection and the work mask, or a copy of whichever of the
// two applies alone. Selections other than the current clip's are ignored, because the stencil has
// the current clip's size and serves that clip.
void UpdateStencilFromSelection(cSelectionMask* selection, int32_t x, int32_t y, int32_t width, int32_t height) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || selection == nullptr || selection != FindSelectionMask(clip)) {
        return;
    }
    cMask8Block* stencil = GetStencilMask();
    if (stencil != nullptr && (stencil->mWidth != clip->mWidth || stencil->mHeight != clip->mHeight)) {
        delete stencil;
        stencil = nullptr;
        // The pointer is cleared at once, so that the deleted mask is not left registered if
        // making the new one fails.
        SetStencilMasks(nullptr, GetStencilWorkMask());
    }
    if (stencil == nullptr) {
        stencil = NewSelectionMask(clip->mWidth, clip->mHeight);
        if (stencil == nullptr) {
            return;
        }
        SetStencilMasks(stencil, GetStencilWorkMask());
    }
    cMask8Block* layers = GetStencilWorkMask();
    const bool on = IsPaintStencilOn();
    // A selection kept from before the clip changed size is read only where both masks are.
    if (!ClipToMask(stencil, x, y, width, height) || !ClipToMask(selection->mask, x, y, width, height)) {
        // An empty rectangle does not end the function: no pixels are written, but the stencil may
        // still have to be switched on or off below.
        width = height = 0;
    }
    if (layers != nullptr && (layers->mWidth != stencil->mWidth || layers->mHeight != stencil->mHeight)) {
        // A work mask of another size cannot be read row against row, so it is treated as absent.
        layers = nullptr;
    }
    if (layers != nullptr) {
        if (selection->trivial == 0) {
            // The product is written here only while the stencil is on; otherwise it is switched
            // on and the function ends.
            if (!on) {
                SetPaintStencil(true);
                return;
            }
            for (int32_t row = y; row < y + height; ++row) {
                const uint8_t* l = layers->Row(row);
                const uint8_t* s = selection->mask->Row(row);
                uint8_t* out = stencil->Row(row);
                for (int32_t i = x; i < x + width; ++i) {
                    out[i] = ScaleByte(l[i], s[i]);
                }
            }
        } else if (on) {
            // A trivial selection adds no limit, so the work mask alone fills the stencil, which
            // stays on.
            cMask8Block::CopyRectTo(layers, x, y, stencil, x, y, width, height);
        }
        return;
    }
    // Without a work mask a trivial selection leaves nothing to hold paint back, and the stencil
    // goes off.
    if (selection->trivial != 0) {
        SetPaintStencil(false);
    } else if (on) {
        cMask8Block::CopyRectTo(selection->mask, x, y, stencil, x, y, width, height);
    } else {
        SetPaintStencil(true);
    }
}

void MultiplyMaskBySelection(cMask8Block* mask) {
    const cSelectionMask* selection = FindSelectionMask(GetCurrentProject());
    // The test for trivial matters for an empty selection, whose zeros would otherwise wipe out
    // the whole mask.
    if (mask == nullptr || selection == nullptr || selection->trivial != 0 || selection->mask == nullptr) {
        return;
    }
    const int32_t width = std::min(mask->mWidth, selection->mask->mWidth);
    const int32_t height = std::min(mask->mHeight, selection->mask->mHeight);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* m = mask->Row(y);
        const uint8_t* s = selection->mask->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            m[x] = ScaleByte(m[x], s[x]);
        }
    }
}

void RestoreStencilProtectedPixels() {
    cRGBABlock* image = GetCurrentImage();
    const cRGBABlock* backup = GetSavedCurrentImage();
    if (image != nullptr && backup != nullptr) {
        RestoreStencilProtectedPixelsFrom(*backup, *image);
    }
}

// A stencil value of 255 keeps the painted pixel, 0 brings the backup pixel back, and values
// between mix the two. Pixels outside the area shared by all three are left as painted.
void RestoreStencilProtectedPixelsFrom(const cRGBABlock& backup, cRGBABlock& image) {
    const cMask8Block* stencil = GetStencilMask();
    if (!IsPaintStencilOn() || stencil == nullptr || !image.HasPixels() || !backup.HasPixels()) {
        return;
    }
    const int32_t width = std::min({stencil->mWidth, image.Width(), backup.Width()});
    const int32_t height = std::min({stencil->mHeight, image.Height(), backup.Height()});
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* v = stencil->Row(y);
        cRGBAPixel* c = image.Row(y);
        const cRGBAPixel* b = backup.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            if (v[x] == 255) {
                continue;
            }
            if (v[x] == 0) {
                c[x] = b[x];
                continue;
            }
            if (c[x] == b[x]) {
                continue;
            }
            uint8_t* cc = &c[x].b;
            const uint8_t* bb = &b[x].b;
            for (int32_t k = 0; k < 4; ++k) {
                // The difference is signed because paint may darken. Backup 100, paint 200 and
                // stencil 128 give 100 + 50 = 150; paint 50 gives 100 - 25 = 75.
                cc[k] = uint8_t(bb[k] + (int32_t(cc[k]) - int32_t(bb[k])) * v[x] / 255);
            }
        }
    }
}

void ApplyMaskToImage(cRGBABlock* image, const cMask8Block* mask) {
    // Nothing happens while the stencil is off, although the factors come from the mask passed in
    // and not from the stencil.
    if (!IsPaintStencilOn() || GetStencilMask() == nullptr || image == nullptr || mask == nullptr) {
        return;
    }
    const int32_t width = std::min(image->Width(), mask->mWidth);
    const int32_t height = std::min(image->Height(), mask->mHeight);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* m = mask->Row(y);
        cRGBAPixel* p = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            if (m[x] == 255) {
                continue;
            }
            if (m[x] == 0) {
                p[x] = cRGBAPixel{0, 0, 0, 0};
                continue;
            }
            // Colour is scaled along with alpha, which keeps premultiplied pixels consistent.
            p[x] = cRGBAPixel{ScaleByte(p[x].b, m[x]), ScaleByte(p[x].g, m[x]), ScaleByte(p[x].r, m[x]),
                              ScaleByte(p[x].a, m[x])};
        }
    }
}

// Touches alpha alone and, unlike ApplyMaskToImage, works whether or not the stencil is on.
void MultiplyAlphaByMask(cRGBABlock* image, const cMask8Block* mask) {
    if (image == nullptr || mask == nullptr) {
        return;
    }
    const int32_t width = std::min(image->Width(), mask->mWidth);
    const int32_t height = std::min(image->Height(), mask->mHeight);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* m = mask->Row(y);
        cRGBAPixel* p = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            p[x].a = ScaleByte(p[x].a, m[x]);
        }
    }
}

void DrawSelectionOutline(cHudContext* overlay, const cSelectionMask* selection, int32_t firstRow, int32_t endRow,
                          int32_t phase) {
    const bool shown = gIsOutlineShown == nullptr || gIsOutlineShown();
    if (overlay == nullptr || selection == nullptr || selection->trivial != 0 || !shown || !IsPaintStencilOn()) {
        return;
    }
    const cMask8Block* source = selection->displayCopy != nullptr ? selection->displayCopy : selection->mask;
    if (source == nullptr) {
        return;
    }
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, source->mHeight);
    const int32_t width = source->mWidth;
    const int32_t last = source->mHeight - 1;
    for (int32_t y = firstRow; y < endRow; ++y) {
        const uint8_t* row = source->Row(y);
        // The neighbouring rows are read even when they lie outside the requested range, so an
        // outline drawn in bands gets no false edges where the bands meet.
        const uint8_t* above = y > 0 ? source->Row(y - 1) : nullptr;
        const uint8_t* below = y < last ? source->Row(y + 1) : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            if (row[x] == 0) {
                continue;
            }
            // Colours the lines in a pattern of 16 x 16 squares. At phase 0, row 0 is dark for x
            // from 0 to 15 and light from 16 to 31, and row 16 is the other way round. A growing
            // phase makes the pattern run to the left.
            const cHudStyle style(((phase + x + (y & ~15)) & 16) != 0 ? 0xFFF0F0F0u : 0xFF101010u);
            const double left = x, right = x + 1, top = y, bottom = y + 1;
            // A side is drawn where the neighbour is 0 or the mask ends. Any other value counts as
            // selected, so soft edges lie inside the outline.
            if (above == nullptr || above[x] == 0) {
                overlay->DrawLine(cPoint2D{left, top}, cPoint2D{right, top}, style);
            }
            if (below == nullptr || below[x] == 0) {
                overlay->DrawLine(cPoint2D{left, bottom}, cPoint2D{right, bottom}, style);
            }
            if (x == 0 || row[x - 1] == 0) {
                overlay->DrawLine(cPoint2D{left, top}, cPoint2D{left, bottom}, style);
            }
            if (x == width - 1 || row[x + 1] == 0) {
                overlay->DrawLine(cPoint2D{right, top}, cPoint2D{right, bottom}, style);
            }
        }
    }
}

void SetSelectionOutlineShownHook(bool (*isShown)()) {
    gIsOutlineShown = isShown;
}

// Lays the image, cut by the placed mask, over the kept picture from which the selected area has
// been taken out, and writes the result back to the image. Where the old mask is 255 and the
// placed one 0, the pixel becomes fully transparent.
void LayPlacedSelectionOver(const cRGBABlock& kept, const cMask8Block& keptMask, const cMask8Block& placedMask,
                            cRGBABlock& image) {
    const int32_t width = std::min({image.Width(), kept.Width(), keptMask.mWidth, placedMask.mWidth});
    const int32_t height = std::min({image.Height(), kept.Height(), keptMask.mHeight, placedMask.mHeight});
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* out = image.Row(y);
        const cRGBAPixel* stay = kept.Row(y);
        const uint8_t* placed = placedMask.Row(y);
        const uint8_t* selected = keptMask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel a{ScaleByte(out[x].b, placed[x]), ScaleByte(out[x].g, placed[x]),
                               ScaleByte(out[x].r, placed[x]), ScaleByte(out[x].a, placed[x])};
            const uint8_t keep = uint8_t(255 - selected[x]);
            const cRGBAPixel k{ScaleByte(stay[x].b, keep), ScaleByte(stay[x].g, keep), ScaleByte(stay[x].r, keep),
                               ScaleByte(stay[x].a, keep)};
            // What the placed pixel leaves open is filled from below. An opaque image pixel under
            // a placed value of 128 has alpha 128 and leaves 127, so an opaque kept pixel outside
            // the old selection brings alpha back to 255.
            const uint8_t under = uint8_t(255 - a.a);
            out[x] = {uint8_t(std::min(255, a.b + ScaleByte(k.b, under))),
                      uint8_t(std::min(255, a.g + ScaleByte(k.g, under))),
                      uint8_t(std::min(255, a.r + ScaleByte(k.r, under))),
                      uint8_t(std::min(255, a.a + ScaleByte(k.a, under)))};
        }
    }
}
