#pragma once
#include <cstdint>

class cMask8Block;
class cMask16Block;
class cRGBABlock;
struct cRGBAPixel;
struct cToolSpanContext;

// Stored routines of the masks: the delete routine ignores null, otherwise frees the samples, the row table and the
// record (made by new); the fill routine writes the value into every sample of the width x height area.
void MaskDeleteCallback(cMask8Block* mask);
void MaskDeleteCallback(cMask16Block* mask);
// Sets width x height bytes to the low byte of value.
void Mask8FillCallback(cMask8Block* mask, int32_t value);
// Sets width x height samples to the low 16 bits of value.
void Mask16FillCallback(cMask16Block* mask, int32_t value);

// Single-channel images: 8-bit samples (cMask8Block) and 16-bit samples (cMask16Block), with the same record layout.
// Sample (x, y) is at mSamples + y * mWidth + x. The block holds width x (height + 1) + 32 samples: one spare row and
// 32 spare samples after the last row, so readers may run a little past the end. Samples are uninitialised unless
// the clear flag is given (then the width x height area is zero). The row table is a heap array of height entries.
//
// Allocation never throws: a negative size, a block above 2 GiB, or an allocation that still fails after one
// ReleaseMemory and retry leaves a 0 x 0 mask with null samples and null row table (HasSamples() false).
class cMask8Block {
public:
    cMask8Block(int32_t width, int32_t height, uint8_t clear);
    ~cMask8Block();
    cMask8Block(const cMask8Block&) = delete;
    cMask8Block& operator=(const cMask8Block&) = delete;

    // Zeroes width x height samples.
    void Clear();
    bool HasSamples() const { return mSamples != nullptr; }
    uint8_t* Row(int32_t y) const { return mSamples + int64_t(y) * mWidth; }

    // Copies a width x height rectangle from source (sx, sy) to destination (dx, dy), clipped against the
    // destination only (the source rectangle must lie inside the source). Null masks are ignored.
    static void CopyRectTo(const cMask8Block* source, int32_t sx, int32_t sy, cMask8Block* destination, int32_t dx,
                           int32_t dy, int32_t width, int32_t height);
    // The same with no clipping: both rectangles must lie inside their masks.
    static void CopyRectUnclipped(const cMask8Block* source, int32_t sx, int32_t sy, cMask8Block* destination,
                                  int32_t dx, int32_t dy, int32_t width, int32_t height);

    // Selection moves, defined in image/selection_moves.cpp. ComposeMasked: the source's pixels under this mask
    // (width x height from (mx, my) of the mask, (sx, sy) of the source, (dx, dy) of the destination, the three
    // clipped together) are scaled by the mask byte and composed over the destination. PasteAt: this mask copied
    // into target at (x, y), the target cleared first; with tile, the position wrapped into the mask's size and
    // the mask copied at the nine neighbouring repeats. MoveSelection: destination = source with the selected pixels
    // cut out (or a plain copy), the moved mask pasted at (dx, dy) when asked, and the selected pixels composed at
    // (dx, dy) (with tile, at the eight repeats around too). Null images do nothing.
    void ComposeMasked(int32_t mx, int32_t my, const cRGBABlock* source, int32_t sx, int32_t sy,
                       cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width, int32_t height) const;
    void PasteAt(cMask8Block* target, int32_t x, int32_t y, bool tile) const;
    void MoveSelection(cMask8Block* moved, const cRGBABlock* source, cRGBABlock* destination, int32_t dx, int32_t dy,
                       bool cut, bool tile, bool moveMask) const;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint8_t* mSamples = nullptr;
    uint8_t** mRows = nullptr;
    void (*mDeleteRoutine)(cMask8Block* mask) = nullptr;
    void (*mFillRoutine)(cMask8Block* mask, int32_t value) = nullptr;
};

class cMask16Block {
public:
    cMask16Block(int32_t width, int32_t height, uint8_t clear);
    ~cMask16Block();
    cMask16Block(const cMask16Block&) = delete;
    cMask16Block& operator=(const cMask16Block&) = delete;

    // Zeroes width x height samples.
    void Clear();
    bool HasSamples() const { return mSamples != nullptr; }
    uint16_t* Row(int32_t y) const { return mSamples + int64_t(y) * mWidth; }

    // Every sample v of the rectangle becomes min(max(2 v - 65534, 0), 65535): the upper half of the range is
    // stretched over the whole of it. The rectangle is clipped to the mask.
    void Harden(int32_t x, int32_t y, int32_t width, int32_t height);
    // Gaussian blur of the rectangle (defined in image/fast_gauss.cpp): a row pass with radius x, then a column pass
    // with radius y, each clamped to half the mask's size - 1 and skipped when 0. Taps reach out to ceil(radius),
    // samples outside the mask count as 0, and the whole row or column of the mask is read while only the
    // rectangle's samples are written. Mode 0 replaces each sample with the blurred value, mode 1 adds twice the
    // blurred value to it (saturating at 65535); any other mode writes nothing. The rectangle is clipped to the mask.
    void GaussianBlur(double radiusX, double radiusY, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t mode);
    // Stamps the mask into the context's destination image in the paint colour (defined in image/stroke_options.cpp;
    // StampMaskAt clips and calls it): bilinear samples at the fraction of (x, y), mask sample (maskX + j, maskY + i)
    // going with pixel (trunc(x) + j, trunc(y) + i), the size cut to the mask.
    void StampAt(int32_t maskX, int32_t maskY, double x, double y, int32_t width, int32_t height,
                 const cToolSpanContext& context, double opacity) const;
    // Rectangle operations, defined in image/mask_fill.cpp (see image/mask_fill.h). Fill writes the width x height
    // samples. Resize keeps the content when the size is unchanged, otherwise reallocates without initialising and
    // tells whether the samples exist. CopyRectTo clips against the destination and the source and ignores null
    // masks. FillRect fills between two inclusive corners in any order, clipped.
    void Fill(uint16_t value);
    bool Resize(int32_t width, int32_t height);
    static void CopyRectTo(const cMask16Block* source, int32_t sx, int32_t sy, cMask16Block* destination, int32_t dx,
                           int32_t dy, int32_t width, int32_t height);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t value);
    // Dilation, defined in image/mask_morphology.cpp (see image/mask_morphology.h). MaxUnderElement: the largest
    // sample under the element's non-zero cells with its top-left corner at (x, y), clipped to the mask. DilateRect
    // writes the destination samples of the rectangle (clipped to this mask) in the given mode.
    uint16_t MaxUnderElement(int32_t x, int32_t y, const cMask8Block& element) const;
    void DilateRect(cMask16Block* destination, double rx, double ry, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t mode) const;
    // Coverage blits, defined in image/coverage_blits.cpp. This mask is a coverage buffer (0 none, 65535 full) whose
    // top byte (v / 256) weighs each pixel; pixels under coverage 0 are never touched. A channel c moves toward d by
    // weight w (0-255) as c + round((d - c) x w / 255).
    //
    // ClearRect zeroes the rectangle clipped to the mask; an empty or wholly outside rectangle does nothing.
    void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Blends the source's pixels into the destination, coverage sample (cx + i, cy + j) and source pixel
    // (sx + i, sy + j) going with destination pixel (dx + i, dy + j). The rectangle is clipped against the
    // destination (the coverage and source columns shift with it), and for safety against the coverage and the
    // source. Weight: opacity (0-256) x (v / 256) / 256; with a stencil (destination-sized, or it is ignored), the
    // stencil byte s first scales the coverage byte: round(s x (v / 256) / 255).
    void BlendImageThrough(int32_t cx, int32_t cy, const cRGBABlock& source, int32_t sx, int32_t sy,
                           cRGBABlock& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
                           const cMask8Block* stencil, int32_t opacity) const;
    // Fills the colour into the target through the coverage, coverage sample (cx + i, cy + j) going with pixel
    // (x + i, y + j), clipped to clipWidth x clipHeight and the target. Weight: a = v / 256, table[a] when there is a
    // table, w = opacity x a / 256, then with a stencil round(w x s / 255). A weight of 255 stores the colour exactly.
    void FillColourThrough(int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t width, int32_t height,
                           cRGBABlock& target, int32_t clipWidth, int32_t clipHeight, const cMask8Block* stencil,
                           cRGBAPixel colour, const uint8_t* table, int32_t opacity) const;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint16_t* mSamples = nullptr;
    uint16_t** mRows = nullptr;
    void (*mDeleteRoutine)(cMask16Block* mask) = nullptr;
    void (*mFillRoutine)(cMask16Block* mask, int32_t value) = nullptr;
};
